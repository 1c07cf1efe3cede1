// The update server's files, as the build lays them out in build/server, and
// scripts/update-server, which serves them on 127.0.0.1 both to plain
// requests and as an HTTP proxy, and nothing outside its folder. The package
// installation window reaches it, unchanged, through http_proxy.
#include "supplied.h"

#include "platform/transfer/download.h"
#include "support/httpserver.h"
#include "support/testenv.h"
#include "windows/package_installation/packageinstallationwindow.h"
#include "windows/registry.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>

using namespace kv::test::supplied;
using kv::test::TestEnv;

namespace {

const QString host = QStringLiteral(KVARNIS_UPDATE_HOST);
// The order counts: packageInstallationThroughTheProxy pairs entry i with Memo1 to Memo4 in turn,
// and servesTheBuiltFiles_data builds a plain row and a proxy row from each entry.
const char *const textFiles[] = {"RU", "RUa", "RUb", "RUc"};

QString serverDir()
{
    // The expected bytes are read from this folder, and the server is started with it as its root,
    // so what is served and what is compared come from one place.
    return buildDir() + QStringLiteral("/server");
}

// scripts/update-server on a free port, ended with the object.
struct UpdateServer : kv::test::ServerProcess
{
    // Port 0 lets the script take any free port; port() reports the one it took, and each test
    // checks that it is above zero before sending.
    explicit UpdateServer(const QString &root)
        : ServerProcess({sourceDir() + QStringLiteral("/scripts/update-server"), QStringLiteral("--port"),
                         QStringLiteral("0"), QStringLiteral("--root"), root})
    {
    }
};

// Status 0 with an empty body stands for no connection or an unreadable status line; it fails both
// the 200 check and the 4xx range check.
struct Reply
{
    int status = 0;
    QByteArray body;
};

// One request with `target` exactly as given, as a client or a proxy client sends it.
Reply request(int port, const QByteArray &target)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    // If nothing accepts within five seconds, the empty Reply with status 0 is returned.
    if (!socket.waitForConnected(5000))
        return {};
    // "Connection: close" makes the server close the socket after its reply, and that close is
    // what ends the read loop below; otherwise the loop ends only after five silent seconds.
    socket.write("GET " + target + " HTTP/1.1\r\nHost: " + host.toLatin1() + "\r\nConnection: close\r\n\r\n");
    QByteArray bytes;
    // The loop reads until the peer closes or five seconds pass with no data; bytesAvailable keeps
    // it going while data is still buffered even when the wait reported nothing new.
    while (socket.waitForReadyRead(5000) || socket.bytesAvailable())
        bytes += socket.readAll();
    bytes += socket.readAll();
    // The body is taken raw, as every byte after the first blank line, up to the close.
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    if (!bytes.startsWith("HTTP/1.") || end < 0)
        return {};
    // The status is the three bytes after "HTTP/1.x "; for "HTTP/1.1 404 Not Found", bytes 9 to 11
    // are "404", which gives 404.
    return {bytes.mid(9, 3).toInt(), bytes.mid(end + 4)};
}

// Windows-1251 text with CR LF line breaks, the last line ended too.
void verifyProgramText(const QString &name, const QByteArray &bytes)
{
    QVERIFY2(!bytes.isEmpty(), qPrintable(name));
    QVERIFY2(bytes.endsWith("\r\n"), qPrintable(name));
    // Dropping every CR LF pair first leaves only unpaired breaks: "a\r\nb\nc" becomes "ab\nc",
    // which still holds an LF and fails.
    QVERIFY2(!QByteArray(bytes).replace("\r\n", "").contains('\n'), qPrintable(name + QStringLiteral(": a lone LF")));
    QVERIFY2(!QByteArray(bytes).replace("\r\n", "").contains('\r'), qPrintable(name + QStringLiteral(": a lone CR")));
    // 0x98 is the one byte Windows-1251 leaves unassigned; Russian text kept
    // as UTF-8 would read as valid UTF-8.
    QVERIFY2(!bytes.contains('\x98'), qPrintable(name));
    // Pure ASCII passes as it is; any other file must fail to decode as UTF-8, which fromUtf8
    // shows with U+FFFD. Windows-1251 letters are bytes 0xC0 to 0xFF, and two of them in a row
    // never form valid UTF-8, because a UTF-8 lead byte needs a following byte in 0x80 to 0xBF.
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
    QVERIFY2(ascii || QString::fromUtf8(bytes).contains(QChar::ReplacementCharacter),
             qPrintable(name + QStringLiteral(" is UTF-8")));
}

// Every line with text, wrapped as on screen, lies inside the box's view:
// the end of each such line is placed above the view's bottom edge.
bool showsWhole(kv::TMemo *memo)
{
    // Blocks are paragraphs, not wrapped lines; the end of a block sits on its last wrapped line,
    // so one check per block covers all of the block's lines.
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
        // Empty blocks are skipped, so blank lines may lie outside the view without failing the
        // check.
        if (block.text().isEmpty())
            continue;
        QTextCursor end(block);
        end.movePosition(QTextCursor::EndOfBlock);
        // cursorRect is in viewport coordinates: a bottom at or past the viewport's height means
        // that line is cut off or hidden below the edge.
        if (memo->cursorRect(end).bottom() >= memo->viewport()->height())
            return false;
    }
    return true;
}

} // namespace

class TestUpdateServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void textsAreTheProgramsText_data();
    void textsAreTheProgramsText();
    void archiveUnpacksIntoUpdate();
    void servesTheBuiltFiles_data();
    void servesTheBuiltFiles();
    void refusesWhatIsNotBelowItsRoot_data();
    void refusesWhatIsNotBelowItsRoot();
    void refusesALinkOutOfItsRoot();
    void packageInstallationThroughTheProxy();
};

void TestUpdateServer::initTestCase()
{
    // The whole run stops here if the archive is absent, so a build that did not lay out
    // build/server is not reported as a failure of the server.
    QVERIFY2(QFileInfo(serverDir() + QStringLiteral("/hdd/DB/codes.zip")).isFile(), "the build lays out build/server");
}

void TestUpdateServer::cleanup()
{
    // packageInstallationThroughTheProxy sets http_proxy for the whole process; unsetting it after
    // each test keeps later tests from going through a server that has already stopped.
    qunsetenv("http_proxy");
}

void TestUpdateServer::textsAreTheProgramsText_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("oneLine");
    // The first two fill text boxes one line high.
    QTest::newRow("RU") << QStringLiteral("RU.txt") << true;
    QTest::newRow("RUa") << QStringLiteral("RUa.txt") << true;
    QTest::newRow("RUb") << QStringLiteral("RUb.txt") << false;
    QTest::newRow("RUc") << QStringLiteral("RUc.txt") << false;
}

void TestUpdateServer::textsAreTheProgramsText()
{
    QFETCH(QString, file);
    QFETCH(bool, oneLine);
    // The files are read straight from disk here; servesTheBuiltFiles then checks that the server
    // hands out these same bytes.
    const QByteArray bytes = readFile(serverDir() + QStringLiteral("/hdd/text/") + file);
    verifyProgramText(file, bytes);
    // verifyProgramText has already required a CR LF at the end, so exactly one pair means exactly
    // one line.
    if (oneLine)
        QCOMPARE(bytes.count("\r\n"), 1);
}

void TestUpdateServer::archiveUnpacksIntoUpdate()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString update = dir.path() + QStringLiteral("/update");
    QProcess unzip;
    unzip.setProcessChannelMode(QProcess::MergedChannels);
    // Python's zipfile module unpacks with -e, taking the archive and then the target folder,
    // which it creates; python3 must be on PATH.
    unzip.start(QStringLiteral("python3"), {QStringLiteral("-m"), QStringLiteral("zipfile"), QStringLiteral("-e"),
                                            serverDir() + QStringLiteral("/hdd/DB/codes.zip"), update});
    QVERIFY(unzip.waitForFinished(30000));
    // With MergedChannels, Python's error output is in the same stream, so a failed unpack shows
    // its message.
    QVERIFY2(unzip.exitCode() == 0, unzip.readAll().constData());

    // The numbered code files and nothing else, straight in the folder.
    QStringList expected;
    // The names are sorted as strings, which puts Code10.txt between Code1.txt and Code2.txt.
    for (int n = 1; n <= 10; ++n)
        expected.append(QStringLiteral("Code%1.txt").arg(n));
    expected.sort();
    QCOMPARE(filesBelow(update), expected);
    QByteArray page;
    // Joined in numeric order from 1 to 10, not in the sorted order above.
    for (int n = 1; n <= 10; ++n) {
        const QByteArray bytes = readFile(update + QStringLiteral("/Code%1.txt").arg(n));
        verifyProgramText(QStringLiteral("Code%1.txt").arg(n), bytes);
        page += bytes;
    }
    // Joined in order they make a whole page.
    QVERIFY2(page.startsWith("<html>\r\n") && page.endsWith("</html>\r\n"), page.constData());
    QVERIFY(page.contains("<body") && page.contains("</body>"));
}

void TestUpdateServer::servesTheBuiltFiles_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QString>("file");
    for (const char *text : textFiles) {
        const QByteArray path = QByteArray("/hdd/text/") + text + ".txt";
        // Each file gets two rows: an origin-form path as a plain client sends it, and an absolute
        // URL as a proxy client sends it; both must map to the same file.
        QTest::addRow("%s", path.constData()) << path << serverDir() + QString::fromLatin1(path);
        QTest::addRow("proxy %s", path.constData())
            << QByteArray("http://" + host.toLatin1() + path) << serverDir() + QString::fromLatin1(path);
    }
    const QByteArray archive = "/hdd/DB/codes.zip";
    QTest::addRow("%s", archive.constData()) << archive << serverDir() + QString::fromLatin1(archive);
    QTest::addRow("proxy %s", archive.constData())
        << QByteArray("http://" + host.toLatin1() + archive) << serverDir() + QString::fromLatin1(archive);
    // A proxy client may spell the host in capitals; a query is not part of the file name.
    QTest::addRow("proxy, host in capitals")
        << QByteArray("http://" + host.toUpper().toLatin1() + "/hdd/text/RU.txt") << serverDir() + QStringLiteral("/hdd/text/RU.txt");
    QTest::addRow("with a query") << QByteArray("/hdd/text/RUa.txt?x=1") << serverDir() + QStringLiteral("/hdd/text/RUa.txt");
}

void TestUpdateServer::servesTheBuiltFiles()
{
    QFETCH(QByteArray, target);
    QFETCH(QString, file);
    // A fresh server for each row; it stops when `server` goes out of scope.
    UpdateServer server(serverDir());
    QVERIFY(server.port() > 0);
    const Reply reply = request(server.port(), target);
    QCOMPARE(reply.status, 200);
    const QByteArray expected = readFile(file);
    // An empty file would let a failed, empty body pass the comparison below.
    QVERIFY(!expected.isEmpty());
    // Compared byte for byte, so any change the server made to line endings or encoding would
    // fail.
    QVERIFY(reply.body == expected);
}

void TestUpdateServer::refusesWhatIsNotBelowItsRoot_data()
{
    // build/CMakeCache.txt lies one folder above build/server.
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("dot-dot") << QByteArray("/../CMakeCache.txt");
    QTest::newRow("dot-dot inside") << QByteArray("/hdd/../../CMakeCache.txt");
    // %2e decodes to '.', in either case of the hex digits, so these segments are ".." once
    // decoded.
    QTest::newRow("encoded dot-dot") << QByteArray("/hdd/%2e%2e/%2E%2E/CMakeCache.txt");
    // %2f decodes to '/' and %5c to '\', so a server that decoded before splitting would find ".."
    // segments.
    QTest::newRow("encoded slash") << QByteArray("/..%2fCMakeCache.txt");
    QTest::newRow("backslash") << QByteArray("/hdd/..%5c..%5cCMakeCache.txt");
    QTest::newRow("proxy dot-dot") << QByteArray("http://" + host.toLatin1() + "/../CMakeCache.txt");
    // absolutePath already begins with '/', so the target starts "///" followed by the full path
    // of the build folder.
    QTest::newRow("absolute path") << QByteArray("//" + QDir(buildDir()).absolutePath().toLatin1() + "/CMakeCache.txt");
    QTest::newRow("not a path") << QByteArray("CMakeCache.txt");
    // %00 is a zero byte placed after a real file name.
    QTest::newRow("zero byte") << QByteArray("/hdd/text/RU.txt%00");
    QTest::newRow("another scheme") << QByteArray("file:///etc/passwd");
    // Folders, the root among them, must not be listed.
    QTest::newRow("a folder") << QByteArray("/hdd/text/");
    QTest::newRow("the root") << QByteArray("/");
}

void TestUpdateServer::refusesWhatIsNotBelowItsRoot()
{
    QFETCH(QByteArray, target);
    UpdateServer server(serverDir());
    QVERIFY(server.port() > 0);
    const Reply reply = request(server.port(), target);
    // Any 4xx passes; no reply (status 0) or a 5xx fails.
    QVERIFY2(reply.status >= 400 && reply.status < 500, qPrintable(QString::number(reply.status)));
    // Each string marks one kind of leak: CMAKE_COMMAND appears in CMakeCache.txt, "root:" opens
    // the superuser's line of /etc/passwd, and RU.txt would appear in a listing of /hdd/text/.
    QVERIFY(!reply.body.contains("CMAKE_COMMAND") && !reply.body.contains("root:") && !reply.body.contains("RU.txt"));
}

void TestUpdateServer::refusesALinkOutOfItsRoot()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The root is a subfolder, so secret.txt lies beside it in the temporary folder, outside the
    // root.
    const QString root = dir.path() + QStringLiteral("/root");
    QVERIFY(writeFile(dir.path() + QStringLiteral("/secret.txt"), "secret"));
    QVERIFY(writeFile(root + QStringLiteral("/hdd/text/RU.txt"), "RU\r\n"));
    // Two ways out: RUa.txt links to a file outside the root, and hdd/up links to the folder that
    // holds the root.
    QVERIFY(QFile::link(dir.path() + QStringLiteral("/secret.txt"), root + QStringLiteral("/hdd/text/RUa.txt")));
    QVERIFY(QFile::link(dir.path(), root + QStringLiteral("/hdd/up")));
    UpdateServer server(root);
    QVERIFY(server.port() > 0);
    // The plain file must still be served, so the refusals below cannot come from a server that
    // serves nothing.
    QCOMPARE(request(server.port(), "/hdd/text/RU.txt").body, QByteArray("RU\r\n"));
    for (const QByteArray target : {QByteArray("/hdd/text/RUa.txt"), QByteArray("/hdd/up/secret.txt")}) {
        const Reply reply = request(server.port(), target);
        QVERIFY2(reply.status >= 400 && reply.status < 500, target.constData());
        QVERIFY(!reply.body.contains("secret"));
    }
}

void TestUpdateServer::packageInstallationThroughTheProxy()
{
    // The program as it is built, pointed at the server only through the
    // environment variable libcurl honours.
    UpdateServer server(serverDir());
    QVERIFY(server.port() > 0);
    TestEnv env;
    // Emptied so that only http_proxy leads the program to the server.
    kv::downloadSettings().connectTo.clear();
    // libcurl reads the exemption list under either spelling; leaving one set could send the host
    // around the proxy.
    qunsetenv("no_proxy");
    qunsetenv("NO_PROXY");
    // libcurl takes the proxy for http URLs only from the lower-case http_proxy; the port is the
    // one the server took.
    qputenv("http_proxy", QByteArray("http://127.0.0.1:") + QByteArray::number(server.port()));
    // The archive is saved into temp under the drive root, so that folder has to exist first.
    QDir().mkpath(env.driveRoot() + QStringLiteral("/temp"));
    kv::TForm11 *form = kv::registry().Form11;
    form->showForm();

    QTest::mouseClick(form->BitBtn4, Qt::LeftButton); // "Обновить"
    QTest::mouseClick(form->BitBtn8, Qt::LeftButton); // "Показать"
    QCOMPARE(env.services.textsOf(QStringLiteral("error")), QStringList());
    const QString success = QString::fromUtf8("Информация успешно загружена с сервера <") + host + u'>';
    // Exactly four success messages, all alike and naming the update host rather than 127.0.0.1.
    QCOMPARE(env.services.textsOf(QStringLiteral("message")), QStringList(4, success));
    const QList<kv::TMemo *> memos{form->Memo1, form->Memo2, form->Memo3, form->Memo4};
    for (int i = 0; i < 4; ++i) {
        const QString file = QStringLiteral("/hdd/text/%1.txt").arg(QLatin1String(textFiles[i]));
        // text() is compared with the file's raw bytes, so the box keeps the Windows-1251 bytes
        // and the CR LF breaks.
        QCOMPARE(memos.at(i)->text(), readFile(serverDir() + file));
        // The boxes have no scroll bars: the texts are written to be read whole.
        QVERIFY2(showsWhole(memos.at(i)), textFiles[i]);
    }

    QTest::mouseClick(form->BitBtn1, Qt::LeftButton); // "Загрузить"
    QCOMPARE(env.services.textsOf(QStringLiteral("message")).last(),
             QString::fromUtf8("Соединение с сервером <") + host + QStringLiteral("> = SUCCESFUL!"));
    // The saved file matches the build's archive byte for byte, under the name codes.ZIP.
    QVERIFY(readFile(env.driveRoot() + QStringLiteral("/temp/codes.ZIP")) == readFile(serverDir() + QStringLiteral("/hdd/DB/codes.zip")));
}

QTEST_MAIN(TestUpdateServer)
#include "tst_updateserver.moc"
