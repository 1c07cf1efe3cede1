// "Живой просмотр": the live view, started from the main window's menu as a
// user starts it, and asked over HTTP as a browser (or a hostile client)
// asks it: the page editor's exact bytes, the working folder's files, the
// reload after a pause, and every request it refuses.
#include "platform/liveview/liveserver.h"
#include "platform/liveview/liveview.h"
#include "support/testenv.h"
#include "windows/main/mainwindow.h"
#include "windows/new_component/newcomponentwindow.h"
#include "windows/project/templatechangewindow.h"
#include "windows/registry.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <sys/stat.h>

using namespace kv;
using kv::test::TestEnv;

namespace {

// Dereferences registry().Form1 without a check, so the main window must already exist in the
// registry. Every test drives the main window through this reference.
TForm1 &main() { return *registry().Form1; }

// The marker the tests look for in served bodies. Reply::page cuts from here to the next
// "</script>", and servesThePageAsItIs compares its byte offset with the scriptAt column.
const QByteArray ScriptStart = "<script>/* Kvarnis: live view */";

// One answer of the server as a client sees it.
struct Reply
{
    // Taken from the three characters at offset 9 of the head. For example, "HTTP/1.1 404 Not
    // Found" gives 404. It stays 0 when no blank line ever arrived.
    int status = 0;   // 0: no answer
    // Excludes the blank line "\r\n\r\n", but each line still ends in '\r'. header() trims that
    // away.
    QByteArray head;  // the status line and the headers
    QByteArray body;
    // Set by a disconnect or by a socket error alike, as seen when answer() returned.
    bool closed = false; // the server closed the connection

    // Splits the head on '\n' and compares the text before each line's first colon with the name,
    // ignoring case. It returns the trimmed text after that colon from the first matching line.
    // For example, "content-length: 12\r" gives "12" for "Content-Length". When no line matches,
    // it returns an empty array, and answer() reads that as "no length given".
    QByteArray header(const QByteArray &name) const
    {
        for (const QByteArray &line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.first(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                return line.sliced(colon + 1).trimmed();
        }
        return {};
    }
    // The page as served, without the script the live view puts into it.
    QByteArray page() const
    {
        // The closing tag is searched for only after the script's start, so an earlier "</script>"
        // in the page itself is not taken as the end.
        const qsizetype start = body.indexOf(ScriptStart);
        const qsizetype end = body.indexOf("</script>", start);
        // Nine is the length of "</script>", so the script and its closing tag are both cut out.
        // For example, "<p>" + script + "x" gives "<p>x". A body without the script yields a
        // marker text that never equals a real page.
        return start < 0 || end < 0 ? QByteArray("(no script)") : body.first(start) + body.sliced(end + 9);
    }
};

// A client connection of its own, driven while the event loop runs (the
// server lives in this thread, as in the program).
class Client
{
public:
    // Connects, then waits up to 5 s for the connection or its failure. The wait's result is
    // dropped, so a failed connection shows only through closed() or an empty answer().
    explicit Client(quint16 port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        // Bytes are appended and never cleared, so answer() always parses the first response in
        // the buffer. The tests therefore make a new Client for each request.
        QObject::connect(&m_socket, &QIODevice::readyRead, [this] { m_received += m_socket.readAll(); });
        QObject::connect(&m_socket, &QAbstractSocket::disconnected, [this] { m_closed = true; });
        QObject::connect(&m_socket, &QAbstractSocket::errorOccurred, [this] { m_closed = true; });
        (void)QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::ConnectedState || m_closed; }, 5000);
    }
    // Writes raw bytes unchanged, so a test can send requests that are malformed, partial or not
    // HTTP at all.
    void send(const QByteArray &bytes) { m_socket.write(bytes); }
    bool closed() const { return m_closed; }
    QByteArray received() const { return m_received; }

    // Waits for one whole answer (a HEAD request's has no body) or the end.
    Reply answer(bool head = false, int milliseconds = 10000)
    {
        Reply reply;
        (void)QTest::qWaitFor([&] {
            const qsizetype end = m_received.indexOf("\r\n\r\n");
            if (end >= 0) {
                reply.head = m_received.first(end);
                // toLongLong gives 0 for a missing header, which is why the check below also tests
                // for an empty header explicitly.
                const qsizetype length = reply.header("Content-Length").toLongLong();
                if (head || m_received.size() - end - 4 >= length || reply.header("Content-Length").isEmpty())
                    return true;
            }
            return m_closed;
        }, milliseconds);
        // Parsed again after the wait, because the wait may have ended on a timeout or a close
        // before the lambda filled in the head.
        const qsizetype end = m_received.indexOf("\r\n\r\n");
        if (end >= 0) {
            reply.head = m_received.first(end);
            reply.status = reply.head.mid(9, 3).toInt();
            // Everything after the blank line. Bytes beyond Content-Length would stay in the body
            // and make the body comparisons fail.
            reply.body = m_received.sliced(end + 4);
        }
        reply.closed = m_closed;
        return reply;
    }

private:
    QTcpSocket m_socket;
    QByteArray m_received;
    bool m_closed = false;
};

// The live view started by its menu item, and the parts of its address.
struct Live
{
    QString address;
    quint16 port = 0;
    // The path of the opened address, with both slashes.
    QByteArray prefix; // "/TOKEN/"
    QByteArray host;   // "127.0.0.1:PORT"

    // Uses one new Client per request. Extra headers must each end in "\r\n"; the blank line that
    // ends the head is added here. For HEAD, the answer is taken without waiting for a body.
    Reply get(const QByteArray &target, const QByteArray &method = "GET", const QByteArray &headers = {}) const
    {
        Client client(port);
        client.send(method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n" + headers + "\r\n");
        return client.answer(method == "HEAD");
    }
    Reply page() const { return get(prefix); }
    // The version of the page that the served copy's script follows.
    QByteArray version(const Reply &page) const
    {
        return QRegularExpression(QStringLiteral("kvarnis-live=(\\d+)")).match(QString::fromLatin1(page.body)).captured(1).toLatin1();
    }
};

Live startLiveView(TestEnv &env)
{
    main().NLiveView->trigger();
    const QList<RecordingDesktopServices::Call> shells = env.services.callsOf(QStringLiteral("shell"));
    Live live;
    if (shells.isEmpty())
        return live;
    live.address = shells.last().text;
    const QUrl url(live.address);
    live.port = quint16(url.port());
    live.prefix = url.path().toLatin1();
    live.host = "127.0.0.1:" + QByteArray::number(url.port());
    return live;
}

// A browser's change events: the page's address with the version it shows.
class Follower
{
public:
    // Asks for the page with the version it shows and an event-stream Accept header, then waits up
    // to 5 s for the answer's head. The connection stays open, and later events keep collecting in
    // the client's buffer.
    Follower(const Live &live, const QByteArray &version)
        : m_client(live.port)
    {
        m_client.send("GET " + live.prefix + "?kvarnis-live=" + version + " HTTP/1.1\r\nHost: " + live.host
                      + "\r\nAccept: text/event-stream\r\n\r\n");
        (void)QTest::qWaitFor([this] { return m_client.received().contains("\r\n\r\n") || m_client.closed(); }, 5000);
    }
    // Requires a newline before "data: ", so it matches an event line sent after the head.
    bool told() const { return m_client.received().contains("\ndata: "); }
    bool waitTold(int milliseconds) { return QTest::qWaitFor([this] { return told(); }, milliseconds); }
    QByteArray received() const { return m_client.received(); }
    bool closed() const { return m_client.closed(); }

private:
    Client m_client;
};

} // namespace

// Qt Test runs these slots in the order they are declared. Each _data slot supplies the rows for
// the slot of the same name, and each test builds its own TestEnv.
class TestLiveView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void startsOnceAndOpensItsAddress();
    void withoutTheModuleSaysSo();
    void servesThePageAsItIs_data();
    void servesThePageAsItIs();
    void browserReloadsAfterThePause_data();
    void browserReloadsAfterThePause();
    void typingReloadsOnceAfterTheLastKey();
    void pageOlderThanTheLastChangeReloadsAtOnce();
    void servesFilesOfTheWorkingFolder_data();
    void servesFilesOfTheWorkingFolder();
    void refusesEverythingElse_data();
    void refusesEverythingElse();
    void hugeStalledAndMalformedRequestsNeverStopIt();
    void tooManyConnectionsAreRefused();
    void listensOnLoopbackOnly();
};

// Runs before every other test. withoutTheModuleSaysSo clears this entry and sets it back.
void TestLiveView::initTestCase()
{
    // The test links the server's code; the program loads it as a module.
    LiveView::setServerEntry(&kvarnisStartLiveServer);
}

void TestLiveView::startsOnceAndOpensItsAddress()
{
    TestEnv env;
    const Live live = startLiveView(env);
    // A random prefix of 128 bits, on the loopback address.
    QVERIFY2(QRegularExpression(QStringLiteral("^http://127\\.0\\.0\\.1:\\d+/[0-9a-f]{32}/$")).match(live.address).hasMatch(),
             qPrintable(live.address));
    // Compares the whole list of recorded calls, so any extra service call, such as an error,
    // fails this test.
    QCOMPARE(env.services.calls, (QList<RecordingDesktopServices::Call>{{QStringLiteral("shell"), live.address, 1}}));
    QCOMPARE(main().StatusBar1->simpleText(), QStringLiteral("Живой просмотр: ") + live.address);
    QCOMPARE(live.page().status, 200);

    // Again: the same server, its address opened again.
    main().NLiveView->trigger();
    // A second trigger must reuse the same server: the same address is opened twice.
    QCOMPARE(env.services.textsOf(QStringLiteral("shell")), (QStringList{live.address, live.address}));
    QCOMPARE(live.page().status, 200);
    QVERIFY(env.services.textsOf(QStringLiteral("error")).isEmpty());
}

void TestLiveView::withoutTheModuleSaysSo()
{
    // This test program has no module beside it: the command ends with the
    // reason, opens nothing, and the next choice tries again.
    TestEnv env;
    // The entry is restored before the first check runs. A failing QCOMPARE returns from the test,
    // and it must not leave the entry null for the tests after it.
    LiveView::setServerEntry(nullptr);
    main().NLiveView->trigger();
    LiveView::setServerEntry(&kvarnisStartLiveServer);
    const QStringList errors = env.services.textsOf(QStringLiteral("error"));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(QStringLiteral("Живой просмотр недоступен: ")), qPrintable(errors.first()));
    QVERIFY2(errors.first().contains(QStringLiteral("kvarnis-liveview")), qPrintable(errors.first()));
    QVERIFY(env.services.callsOf(QStringLiteral("shell")).isEmpty());
    // The failed start leaves nothing behind that stops the next start from working.
    const Live live = startLiveView(env);
    QCOMPARE(live.page().status, 200);
}

// A null text keeps the editor's default page. The "empty" row sets the text to an empty but
// non-null array, which is different. scriptAt is the byte offset where the script must begin. For
// example, "<!DOCTYPE html>" is 15 bytes, so the script goes right after it and before the "\r\n".
// " \r\n<!-- x -->" is 13 bytes and the doctype 15 more, which gives 28.
void TestLiveView::servesThePageAsItIs_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("scriptAt");
    QByteArray everyByte;
    // Starts at 1, so every byte value except zero appears once, including a lone 13 and a lone
    // 10.
    for (int b = 1; b < 256; ++b)
        everyByte.append(char(b));
    QTest::newRow("the default page") << QByteArray() << 0;
    QTest::newRow("every byte but zero, lone CR and LF") << everyByte << 0;
    QTest::newRow("empty") << QByteArray("") << 0;
    QTest::newRow("a comment left open") << QByteArray("<!-- <p>Да") << 0;
    QTest::newRow("a title being typed") << QByteArray("<html><head><title>Да") << 0;
    QTest::newRow("document type") << QByteArray("<!DOCTYPE html>\r\n<p>Да</p>") << 15;
    QTest::newRow("blanks and a comment before it") << QByteArray(" \r\n<!-- x --><!doctype html><p>") << 28;
    QTest::newRow("an XML declaration before it") << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE html><p>") << 36;
}

void TestLiveView::servesThePageAsItIs()
{
    QFETCH(QByteArray, text);
    QFETCH(int, scriptAt);
    TestEnv env;
    if (!text.isNull())
        main().Memo1->setText(text);
    // Read back from the editor rather than taken from the row, so the default-page row also has
    // an exact expectation.
    const QByteArray expected = main().Memo1->text();
    // Hidden entries are listed as well, so any file written while serving shows up in the
    // comparison at the end.
    const QStringList before = QDir(env.folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const Live live = startLiveView(env);

    const Reply reply = live.page();
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.header("Content-Type"), QByteArray("text/html; charset=windows-1251"));
    // The length must match the bytes actually sent, which include the added script.
    QCOMPARE(reply.header("Content-Length").toLongLong(), reply.body.size());
    QCOMPARE(reply.header("Cache-Control"), QByteArray("no-store"));
    // The exact bytes, the script added to the served copy only.
    QCOMPARE(reply.page(), expected);
    QCOMPARE(reply.body.indexOf(ScriptStart), scriptAt);
    // Serving must leave the editor's text unchanged.
    QCOMPARE(main().Memo1->text(), expected);
    QVERIFY(!reply.closed);

    // HEAD: the same head, no body.
    const Reply head = live.get(live.prefix, "HEAD");
    QCOMPARE(head.status, 200);
    // HEAD must report the same length as GET, even though no body follows.
    QCOMPARE(head.header("Content-Length"), reply.header("Content-Length"));
    QCOMPARE(head.body, QByteArray());
    // Nothing was written to the disk to serve it.
    QCOMPARE(QDir(env.folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

void TestLiveView::browserReloadsAfterThePause_data()
{
    QTest::addColumn<QString>("command");
    // Each row is matched by its text in the test below. Most rows name a menu command; two are
    // plain names.
    for (const char *command : {"typing", "Загрузить код", "Открыть проект...", "Удалить", "Закрыть", "Вернуть назад",
                                "Вставить", "template change", "new component"})
        QTest::newRow(command) << QString::fromUtf8(command);
}

void TestLiveView::browserReloadsAfterThePause()
{
    // Typing and every command that changes the page: a browser that shows
    // the page is told to reload half a second after the change, and then
    // gets the page as the editor holds it.
    QFETCH(QString, command);
    TestEnv env;
    main().showForm();
    env.write(QStringLiteral("Code.txt"), "<p>code</p>\r\n");
    env.write(QStringLiteral("my.wp"), "<p>project</p>\r\n");
    const Live live = startLiveView(env);
    // N25 is the same action the "Удалить" row uses. It gives N19 something to bring back. The
    // wait longer than the pause lets that first change's reload pass before the follower
    // connects.
    if (command == u"Вернуть назад") {
        main().N25->trigger();
        QTest::qWait(LiveView::PauseMilliseconds + 200);
    }
    // Only the "Вставить" row reads the clipboard; setting it does nothing for the other rows.
    QApplication::clipboard()->setText(QStringLiteral("<b>вставка</b>"));
    // The follower shows the current version, so it must not be told anything until the command
    // runs.
    Follower follower(live, live.version(live.page()));
    QVERIFY(!follower.told());

    QElapsedTimer sinceChange;
    sinceChange.start();
    if (command == u"typing") {
        main().Memo1->setFocus();
        main().Memo1->moveCursor(QTextCursor::End);
        kv::test::typeText(main().Memo1, QStringLiteral("<p>Привет</p>"));
    } else if (command == u"Загрузить код") {
        QTest::mouseClick(main().BitBtn5, Qt::LeftButton);
    } else if (command == u"Открыть проект...") {
        env.services.dialogAnswers.enqueue(env.path(QStringLiteral("my.wp")));
        main().N10->trigger();
    } else if (command == u"Удалить") {
        main().N25->trigger();
    } else if (command == u"Закрыть") {
        main().N15->trigger();
    } else if (command == u"Вернуть назад") {
        main().N19->trigger();
    } else if (command == u"Вставить") {
        main().N24->trigger();
    } else if (command == u"template change") {
        registry().Form5->showForm();
        kv::test::clickShown(registry().Form5->BitBtn2);
    } else if (command == u"new component") {
        registry().Form7->showForm();
        registry().Form7->Memo9->setText("<p>listing</p>");
        kv::test::clickShown(registry().Form7->BitBtn2);
    }
    // The pause is measured from the moment the command returns. The check below allows 50 ms of
    // slack. For example, with a command that takes 30 ms, the event must arrive no earlier than
    // 30 + pause − 50 ms after the timer started.
    const qint64 changed = sinceChange.elapsed();
    QVERIFY(env.services.textsOf(QStringLiteral("error")).isEmpty());
    QVERIFY(follower.waitTold(5000));
    QVERIFY2(sinceChange.elapsed() - changed >= LiveView::PauseMilliseconds - 50,
             qPrintable(QString::number(sinceChange.elapsed() - changed)));
    // After the event is sent, the server must close the stream as well.
    QTRY_VERIFY(follower.closed());
    const Reply reloaded = live.page();
    // The page served after the reload must match the editor byte for byte.
    QCOMPARE(reloaded.page(), main().Memo1->text());
}

void TestLiveView::typingReloadsOnceAfterTheLastKey()
{
    // Keys a little apart, each within the pause: no reload while typing,
    // one after the last key.
    TestEnv env;
    main().showForm();
    const Live live = startLiveView(env);
    Follower follower(live, live.version(live.page()));
    QElapsedTimer sinceKey;
    // The timer restarts after every key, so it always measures the time since the last key. Each
    // wait is a third of the pause, which keeps every gap between keys shorter than the pause.
    for (const QChar c : QStringLiteral("слово")) {
        kv::test::typeText(main().Memo1, QString(c));
        sinceKey.start();
        QTest::qWait(LiveView::PauseMilliseconds / 3);
        // If the machine overslept past the whole pause, a reload is allowed; otherwise none may
        // come yet.
        QVERIFY(sinceKey.elapsed() >= LiveView::PauseMilliseconds || !follower.told());
    }
    QVERIFY(follower.waitTold(5000));
    // Only the last key's timer counts, minus the same 50 ms slack.
    QVERIFY(sinceKey.elapsed() >= LiveView::PauseMilliseconds - 50);
    QVERIFY(live.page().page().contains(QByteArray("\xF1\xEB\xEE\xE2\xEE"))); // "слово"
}

void TestLiveView::pageOlderThanTheLastChangeReloadsAtOnce()
{
    // A browser whose copy was served before a change it has not been told
    // of (it connected late) reloads at once; one that is up to date waits.
    TestEnv env;
    const Live live = startLiveView(env);
    // The version is taken before the change and is sent only after the change's pause has run out
    // with no follower connected.
    const QByteArray version = live.version(live.page());
    main().Memo1->setText("<p>new</p>");
    QTest::qWait(LiveView::PauseMilliseconds + 200);
    Follower late(live, version);
    // The late follower must be told within 2 s, far less than it would wait for another pause.
    QVERIFY(late.waitTold(2000));
    QVERIFY2(late.received().startsWith("HTTP/1.1 200 OK\r\n") && late.received().contains("\r\nContent-Type: text/event-stream\r\n"),
             late.received().constData());
    // A follower with the fresh version gets nothing within 200 ms, and its stream stays open.
    Follower current(live, live.version(live.page()));
    QTest::qWait(200);
    QVERIFY(!current.told());
    QVERIFY(!current.closed());
}

void TestLiveView::servesFilesOfTheWorkingFolder_data()
{
    // A name of the form "name->target" makes a symbolic link called "name" that points at
    // "target".
    QTest::addColumn<QString>("file");      // as it lies in the working folder
    QTest::addColumn<QByteArray>("target"); // the rest of the address
    QTest::addColumn<QByteArray>("type");
    QTest::newRow("any case, as the page spells it") << QStringLiteral("images/logo.gif") << QByteArray("Images/Logo.GIF")
                                                     << QByteArray("image/gif");
    QTest::newRow("a page of the folder") << QStringLiteral("Other.htm") << QByteArray("other.HTM")
                                          << QByteArray("text/html; charset=windows-1251");
    QTest::newRow("a text") << QStringLiteral("Code.txt") << QByteArray("code.txt")
                            << QByteArray("text/plain; charset=windows-1251");
    QTest::newRow("a style sheet") << QStringLiteral("css/site.css") << QByteArray("css/site.css") << QByteArray("text/css");
    QTest::newRow("a script, with a query") << QStringLiteral("app.js") << QByteArray("app.js?v=2")
                                            << QByteArray("text/javascript");
    QTest::newRow("a picture") << QStringLiteral("photo.jpeg") << QByteArray("PHOTO.JPEG") << QByteArray("image/jpeg");
    QTest::newRow("Cyrillic names, in UTF-8") << QStringLiteral("Картинки/Кот.PNG")
                                              << QUrl::toPercentEncoding(QStringLiteral("Картинки/Кот.png"), "/")
                                              << QByteArray("image/png");
    QTest::newRow("blanks in a name") << QStringLiteral("my page.html") << QByteArray("my%20page.html")
                                      << QByteArray("text/html; charset=windows-1251");
    QTest::newRow("an unknown kind") << QStringLiteral("data.bin") << QByteArray("data.bin")
                                     << QByteArray("application/octet-stream");
    // A link name with no extension gets the type of an unknown kind.
    QTest::newRow("a link inside the folder") << QStringLiteral("link->images/logo.gif") << QByteArray("link")
                                              << QByteArray("application/octet-stream");
    QTest::newRow("a large file, sent a piece at a time") << QStringLiteral("big.mp4") << QByteArray("big.mp4")
                                                          << QByteArray("video/mp4");
}

void TestLiveView::servesFilesOfTheWorkingFolder()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, type);
    TestEnv env;
    // The explicit length of 12 takes exactly the literal's bytes. They include values above 127
    // and CR LF, so the body comparison shows that bytes pass through unchanged.
    QByteArray bytes("GIF89a\x01\x02\xE4\xE0\r\n", 12);
    // 5 MiB / 64 gives 81920 pieces of 64 bytes each, about 5 MiB in all. Each piece is its own
    // number padded with dots on the left; for example, i = 7 gives 63 dots and then "7". A piece
    // that is lost or out of order therefore changes the bytes.
    if (file == u"big.mp4")
        for (int i = 0; i < 5 * 1024 * 1024 / 64; ++i)
            bytes.append(QByteArray::number(i).rightJustified(64, '.'));
    if (file.contains(QStringLiteral("->"))) {
        QDir().mkpath(env.path(QStringLiteral("images")));
        env.write(QStringLiteral("images/logo.gif"), bytes);
        // The link's target is relative, so it resolves from the link's own folder, which is the
        // working folder.
        QVERIFY(QFile::link(QStringLiteral("images/logo.gif"), env.path(file.section(QStringLiteral("->"), 0, 0))));
    } else {
        QDir().mkpath(QFileInfo(env.path(file)).path());
        env.write(file, bytes);
    }
    const Live live = startLiveView(env);

    const Reply reply = live.get(live.prefix + target);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.header("Content-Type"), type);
    QCOMPARE(reply.header("Content-Length").toLongLong(), bytes.size());
    // A file that happens to be HTML-like, or a GIF, must still get no script.
    QVERIFY(reply.body == bytes); // never a script in a file
    const Reply head = live.get(live.prefix + target, "HEAD");
    QCOMPARE(head.status, 200);
    QCOMPARE(head.header("Content-Length").toLongLong(), bytes.size());
    QVERIFY(head.body.isEmpty());
    // Read-only: the file is as it was.
    QCOMPARE(env.read(file.section(QStringLiteral("->"), -1)), bytes);
}

void TestLiveView::refusesEverythingElse_data()
{
    // {PREFIX} is the live view's prefix, {HOST} its host and port, {OUT} a
    // folder outside the working folder holding secret.txt.
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    // The parts that every out-of-folder row shares: the method with the prefix, and the protocol,
    // Host and blank line that close the request.
    const QByteArray get = "GET {PREFIX}";
    const QByteArray end = " HTTP/1.1\r\nHost: {HOST}\r\n\r\n";
    // Outside the prefix.
    QTest::newRow("no prefix") << "GET /" + end << 404;
    QTest::newRow("a file without the prefix") << "GET /index.html" + end << 404;
    QTest::newRow("another prefix") << "GET /00000000000000000000000000000000/" + end << 404;
    QTest::newRow("the prefix less one character") << "GET {PREFIX-1}" + end << 404;
    QTest::newRow("the prefix without its slash") << "GET {BARE}" + end << 404;
    // Out of the folder.
    QTest::newRow("..") << get + "../../../../../../../../..{OUT}/secret.txt" + end << 404;
    QTest::newRow("%2e%2e") << get + "%2e%2e/%2e%2e/%2e%2e/%2e%2e/%2e%2e/%2e%2e/%2e%2e/%2e%2e{OUT}/secret.txt" + end << 404;
    QTest::newRow("%2E%2E and encoded slashes") << get + "%2E%2E%2F%2E%2E%2F%2E%2E%2F%2E%2E%2F%2E%2E%2F%2E%2E%2F%2E%2E{OUT}/secret.txt" + end << 404;
    QTest::newRow("backslashes") << get + "..%5C..%5C..%5C..%5C..%5C..%5C..%5C..{OUT}/secret.txt" + end << 404;
    QTest::newRow("an absolute path") << get + "{OUT}/secret.txt" + end << 404;
    // {OUTENC} is the outside path without its leading slash, percent-encoded, so the leading
    // "%2F" makes it an encoded absolute path.
    QTest::newRow("an encoded absolute path") << get + "%2F{OUTENC}%2Fsecret.txt" + end << 404;
    QTest::newRow("a drive") << get + "C:/secret.txt" + end << 404;
    QTest::newRow("a dot step") << get + "./inside.txt" + end << 404;
    QTest::newRow("a zero byte") << get + "inside.txt%00.png" + end << 404;
    QTest::newRow("a link to a file outside") << get + "outlink.txt" + end << 404;
    QTest::newRow("a link to a folder outside") << get + "outfolder/secret.txt" + end << 404;
    QTest::newRow("a link to a device") << get + "zero" + end << 404;
    QTest::newRow("the drive folder's file by its own name") << get + "C:%5Csecret.txt" + end << 404;
    // No folders, pipes, sockets or missing files.
    QTest::newRow("a folder") << get + "images/" + end << 404;
    QTest::newRow("a folder without a slash") << get + "images" + end << 404;
    QTest::newRow("a pipe") << get + "pipe" + end << 404;
    QTest::newRow("a socket") << get + "socket" + end << 404;
    QTest::newRow("a missing file") << get + "missing.png" + end << 404;
    // Only GET and HEAD.
    for (const char *method : {"POST", "PUT", "DELETE", "OPTIONS", "PATCH"})
        QTest::newRow(method) << QByteArray(method) + " {PREFIX}" + end << 405;
    QTest::newRow("POST with a body") << QByteArray("POST {PREFIX} HTTP/1.1\r\nHost: {HOST}\r\nContent-Length: 5\r\n\r\nhello") << 405;
    // Only its own host name: no DNS rebinding.
    QTest::newRow("another host") << QByteArray("GET {PREFIX} HTTP/1.1\r\nHost: evil.example\r\n\r\n") << 403;
    QTest::newRow("another host, same port") << QByteArray("GET {PREFIX} HTTP/1.1\r\nHost: evil.example:{PORT}\r\n\r\n") << 403;
    QTest::newRow("localhost") << QByteArray("GET {PREFIX} HTTP/1.1\r\nHost: localhost:{PORT}\r\n\r\n") << 403;
    QTest::newRow("another port") << QByteArray("GET {PREFIX} HTTP/1.1\r\nHost: 127.0.0.1:1\r\n\r\n") << 403;
    // An HTTP/1.0 request with no Host header at all must also be refused.
    QTest::newRow("no host") << QByteArray("GET {PREFIX} HTTP/1.0\r\n\r\n") << 403;
    QTest::newRow("another host, a file") << QByteArray("GET {PREFIX}inside.txt HTTP/1.1\r\nHost: evil.example\r\n\r\n") << 403;
}

void TestLiveView::refusesEverythingElse()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    // The setup makes every kind of entry the rows ask for: a secret file outside the folder,
    // files inside it, a folder, links out of it, a link to a device, a pipe and a socket.
    TestEnv env;
    QTemporaryDir outside;
    QFile secret(outside.path() + QStringLiteral("/secret.txt"));
    QVERIFY(secret.open(QIODevice::WriteOnly) && secret.write("secret") == 6);
    secret.close();
    env.write(QStringLiteral("inside.txt"), "inside");
    env.write(QStringLiteral("drive_c/secret.txt"), "drive");
    QDir().mkpath(env.path(QStringLiteral("images")));
    QVERIFY(QFile::link(secret.fileName(), env.path(QStringLiteral("outlink.txt"))));
    QVERIFY(QFile::link(outside.path(), env.path(QStringLiteral("outfolder"))));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), env.path(QStringLiteral("zero"))));
    // mkfifo returns 0 on success.
    QCOMPARE(::mkfifo(QFile::encodeName(env.path(QStringLiteral("pipe"))).constData(), 0600), 0);
    QLocalServer socketFile;
    // Listening creates a socket entry at that path. It lasts as long as socketFile, which lives
    // until the test ends.
    QVERIFY(socketFile.listen(env.path(QStringLiteral("socket"))));
    const Live live = startLiveView(env);

    // For a prefix "/<32 hex>/", chopped(2) plus a slash drops the last hex digit, and chopped(1)
    // leaves the prefix without its final slash.
    request.replace("{PREFIX-1}", live.prefix.chopped(2) + '/')
        .replace("{BARE}", live.prefix.chopped(1))
        .replace("{PREFIX}", live.prefix)
        .replace("{HOST}", live.host)
        .replace("{PORT}", QByteArray::number(live.port))
        .replace("{OUTENC}", QUrl::toPercentEncoding(outside.path().mid(1)))
        .replace("{OUT}", outside.path().toUtf8());
    Client client(live.port);
    client.send(request);
    const Reply reply = client.answer();
    QCOMPARE(reply.status, status);
    // Every refusal must come with an empty body.
    QCOMPARE(reply.body, QByteArray());
    if (status == 405)
        QCOMPARE(reply.header("Allow"), QByteArray("GET, HEAD"));
    // The server goes on answering.
    QCOMPARE(live.page().status, 200);
}

// Four misbehaving clients stay connected at the same time while a normal client is served.
void TestLiveView::hugeStalledAndMalformedRequestsNeverStopIt()
{
    TestEnv env;
    const Live live = startLiveView(env);

    // A client that sends half a request and stalls.
    Client slow(live.port);
    // The head stops in the middle of a header name, so the server never sees the blank line that
    // ends it.
    slow.send("GET " + live.prefix + " HTTP/1.1\r\nHo");
    // A request line of 1 MB: closed as soon as it has gone past the bound.
    Client huge(live.port);
    huge.send("GET " + live.prefix + QByteArray(1024 * 1024, 'a') + " HTTP/1.1\r\nHost: " + live.host + "\r\n\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(huge.closed(), 5000);
    // With zero milliseconds, answer() only parses what has already arrived. Status 0 means no
    // response head came before the close.
    QCOMPARE(huge.answer(false, 0).status, 0);
    // Garbage: closed.
    Client garbage(live.port);
    static const char notHttp[] = "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03 not http\r\n\r\n";
    // sizeof − 1 drops only the terminating zero of the literal. The zero bytes inside the string
    // rule out any length taken up to the first zero.
    garbage.send(QByteArray(notHttp, sizeof notHttp - 1));
    QTRY_VERIFY_WITH_TIMEOUT(garbage.closed(), 5000);
    // A body that never comes, promised as very large.
    Client promise(live.port);
    // The request promises a body of 2,000,000,000 bytes but sends only three of them.
    promise.send("POST " + live.prefix + " HTTP/1.1\r\nHost: " + live.host + "\r\nContent-Length: 2000000000\r\n\r\nabc");

    // Meanwhile the page is served, while those still wait, and the editor goes on.
    QCOMPARE(live.page().status, 200);
    main().Memo1->setText("<p>still here</p>");
    QCOMPARE(live.page().page(), QByteArray("<p>still here</p>"));
    // Neither waiting client has been closed yet; they are still within their time.
    QVERIFY(!slow.closed() && !promise.closed());

    // The stalled client and the missing body are closed once their time is up.
    QTRY_VERIFY_WITH_TIMEOUT(slow.closed() && promise.closed(), 15000);
    QCOMPARE(slow.answer(false, 0).status, 0);
    QCOMPARE(live.page().status, 200);
}

void TestLiveView::tooManyConnectionsAreRefused()
{
    TestEnv env;
    const Live live = startLiveView(env);
    // The clients are held through pointers because each one owns a QTcpSocket, which cannot be
    // copied or moved.
    std::vector<std::unique_ptr<Client>> idle;
    for (int i = 0; i < 80; ++i)
        idle.push_back(std::make_unique<Client>(live.port));
    QTest::qWait(100);
    const auto open = std::count_if(idle.begin(), idle.end(), [](const auto &c) { return !c->closed(); });
    // Of the 80 clients, the test passes only if 60 to 64 are still open, so at least 16 must have
    // been closed by the server.
    QVERIFY2(open <= 64 && open >= 60, qPrintable(QString::number(open)));
    // Destroying the clients closes their sockets. QTRY_COMPARE then retries until the server
    // serves the page again.
    idle.clear();
    QTRY_COMPARE(live.page().status, 200);
}

void TestLiveView::listensOnLoopbackOnly()
{
    TestEnv env;
    const Live live = startLiveView(env);
    int tried = 0;
    // Tries every IPv4 address of this machine other than loopback on the live view's port. No
    // connection may succeed within 2 s. IPv6 addresses are not tried.
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.isLoopback() || address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        QTcpSocket other;
        other.connectToHost(address, live.port);
        QVERIFY2(!other.waitForConnected(2000), qPrintable(address.toString()));
        ++tried;
    }
    if (!tried)
        QSKIP("this machine has no address but the loopback one");
}

QTEST_MAIN(TestLiveView)
#include "tst_liveview.moc"
