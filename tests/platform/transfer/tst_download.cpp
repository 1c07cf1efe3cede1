// The download routine against a real HTTP server on 127.0.0.1: the whole
// resource or nothing, and never a damaged or half-written target.
#include "app/title.h"
#include "platform/desktop/realdesktopservices.h"
#include "platform/transfer/download.h"
#include "platform/widgets/controls.h"
#include "support/downloads.h"
#include "support/httpserver.h"
#include "support/testenv.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace kv;
using kv::test::HttpServer;
using kv::test::TestEnv;
using kv::test::readFile;
using kv::test::tempEntries;
using kv::test::tempFolder;

namespace {

const QString host = QStringLiteral(KVARNIS_UPDATE_HOST);
const QString url = QStringLiteral("http://" KVARNIS_UPDATE_HOST "/hdd/text/RU.txt");
// The routine is given this Windows path; the tests find the same file as `tempFolder(env) +
// "/RU.txt"`, and write an earlier copy there through "drive_c/temp/RU.txt".
const QString target = QStringLiteral("C:\\temp\\RU.txt");

// The server's files: "hdd/text/RU.txt" below the returned folder.
QString serverRoot(const TestEnv &env, const QByteArray &body)
{
    // Placed so that the path under the returned folder matches the path part of `url`,
    // "/hdd/text/RU.txt".
    env.write(QStringLiteral("server/hdd/text/RU.txt"), body);
    return env.path(QStringLiteral("server"));
}

QByteArray binaryBody(int size)
{
    // Every byte is set in the loop, so the array can start uninitialized. The pattern is `(i * 7
    // + i / 251) & 0xFF`. For example, i = 1 gives 7, and i = 251 gives (1757 + 1) & 0xFF = 222.
    // The `i / 251` term shifts the otherwise 256-periodic sequence, so a misplaced or repeated
    // block shows up as a mismatch.
    QByteArray body(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        body[i] = char((i * 7 + i / 251) & 0xFF);
    return body;
}


} // namespace

class TestDownload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storesWholeResource_data();
    void storesWholeResource();
    void failureKeepsEarlierFile_data();
    void failureKeepsEarlierFile();
    void onlyHttpAndHttps_data();
    void onlyHttpAndHttps();
    void linkAtTargetIsReplacedNotFollowed();
    void missingFolderIsNotCreated();
    void tricklingServerIsGivenUp_data();
    void tricklingServerIsGivenUp();
    void progressBoxCancels_data();
    void progressBoxCancels();
    void progressBoxFollowsTheTransfer();
    void commandsWaitForTheDownload_data();
    void commandsWaitForTheDownload();
};

void TestDownload::storesWholeResource_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("earlierFile");
    QTest::newRow("text") << QStringLiteral("serve") << QByteArray("line 1\r\nline 2\n") << false;
    QTest::newRow("replaces earlier file") << QStringLiteral("serve") << QByteArray("new") << true;
    // An empty body still counts as success: the earlier "old content" must become an empty file,
    // not be left in place.
    QTest::newRow("empty resource") << QStringLiteral("serve") << QByteArray() << true;
    // 3 << 20 is 3 MiB, large enough to arrive in many pieces.
    QTest::newRow("large binary") << QStringLiteral("serve") << binaryBody(3 << 20) << false;
    // The stored bytes must be the body behind the redirect, not the redirect response itself.
    QTest::newRow("redirect") << QStringLiteral("redirect") << QByteArray("moved body") << false;
    // Bytes that keep coming above the floor, however slowly, are no stalled transfer.
    QTest::newRow("slow but steady") << QStringLiteral("drip") << QByteArray("012345") << false;
}

void TestDownload::storesWholeResource()
{
    QFETCH(QString, mode);
    QFETCH(QByteArray, body);
    QFETCH(bool, earlierFile);
    TestEnv env(false);
    kv::test::ShortStall stall;
    // The temp folder must exist beforehand; `missingFolderIsNotCreated` shows that the routine
    // fails rather than creating it.
    QDir().mkpath(tempFolder(env));
    if (earlierFile)
        env.write(QStringLiteral("drive_c/temp/RU.txt"), "old content");
    HttpServer server(serverRoot(env, body), mode);
    QVERIFY(server.isRunning());
    server.routeHost(host);

    // Success means all three checks: the routine returns true, the file holds exactly the body,
    // and the folder holds nothing but RU.txt, so no partial or side file is left behind.
    QVERIFY(downloadToFile(url, target));
    QCOMPARE(readFile(tempFolder(env) + QStringLiteral("/RU.txt")), body);
    QCOMPARE(tempEntries(env), QStringList{QStringLiteral("RU.txt")});
}

void TestDownload::failureKeepsEarlierFile_data()
{
    QTest::addColumn<QString>("mode"); // empty: nothing listens on the port
    QTest::newRow("404") << QStringLiteral("404");
    QTest::newRow("500") << QStringLiteral("500");
    QTest::newRow("redirect without a target") << QStringLiteral("302");
    QTest::newRow("missing resource") << QStringLiteral("serve-missing");
    QTest::newRow("truncated body") << QStringLiteral("truncate");
    QTest::newRow("truncated chunked body") << QStringLiteral("truncate-chunked");
    QTest::newRow("stalled body") << QStringLiteral("stall");
    QTest::newRow("no answer at all") << QStringLiteral("silent");
    QTest::newRow("redirect to a local file") << QStringLiteral("redirect-file");
    QTest::newRow("dead port") << QString();
}

void TestDownload::failureKeepsEarlierFile()
{
    QFETCH(QString, mode);
    TestEnv env(false);
    kv::test::ShortStall stall;
    env.write(QStringLiteral("drive_c/temp/RU.txt"), "earlier");
    const QByteArray body = binaryBody(64 << 10);
    const QString root = serverRoot(env, body);
    // The file is written and then removed, so the server runs in plain "serve" mode (see below)
    // but has nothing to serve.
    if (mode == QStringLiteral("serve-missing"))
        QFile::remove(root + QStringLiteral("/hdd/text/RU.txt"));
    std::unique_ptr<HttpServer> server;
    // An empty mode starts no server at all; the host is routed to a port where nothing listens.
    if (mode.isEmpty()) {
        kv::test::routeHost(host, kv::test::deadPort());
    } else {
        server = std::make_unique<HttpServer>(root, mode == QStringLiteral("serve-missing") ? QStringLiteral("serve") : mode);
        QVERIFY(server->isRunning());
        server->routeHost(host);
    }

    // Every failure row must end the same way: false, the earlier bytes unchanged, and no extra
    // file beside them.
    QVERIFY(!downloadToFile(url, target));
    QCOMPARE(readFile(tempFolder(env) + QStringLiteral("/RU.txt")), QByteArray("earlier"));
    QCOMPARE(tempEntries(env), QStringList{QStringLiteral("RU.txt")});
    // `downloadSettings()` is shared across rows, so its `connectTo` list is cleared and this
    // row's routing does not carry into the next one.
    downloadSettings().connectTo.clear();
}

void TestDownload::onlyHttpAndHttps_data()
{
    QTest::addColumn<QString>("address");
    // FOLDER and PORT are placeholders, filled in below once the env folder and the server's port
    // are known.
    QTest::newRow("file") << QStringLiteral("file://FOLDER/server/hdd/text/RU.txt");
    QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1:PORT/hdd/text/RU.txt");
    QTest::newRow("no scheme") << QStringLiteral("127.0.0.1:PORT/hdd/text/RU.txt");
}

void TestDownload::onlyHttpAndHttps()
{
    QFETCH(QString, address);
    TestEnv env(false);
    QDir().mkpath(tempFolder(env));
    // The server would serve "secret"; none of the three addresses may lead to it being stored.
    HttpServer server(serverRoot(env, "secret"), QStringLiteral("serve"));
    QVERIFY(server.isRunning());
    // Without a scheme libcurl would guess http; the routine refuses to guess.
    address.replace(QStringLiteral("FOLDER"), env.folder()).replace(QStringLiteral("PORT"), QString::number(server.port()));
    // Nothing is written when the address is refused, not even an empty file.
    QVERIFY(!downloadToFile(address, target));
    QVERIFY(tempEntries(env).isEmpty());
}

void TestDownload::linkAtTargetIsReplacedNotFollowed()
{
    TestEnv env(false);
    QDir().mkpath(tempFolder(env));
    env.write(QStringLiteral("outside.txt"), "keep me");
    const QString link = tempFolder(env) + QStringLiteral("/RU.txt");
    // The target path is a symbolic link pointing outside the temp folder.
    QVERIFY(QFile::link(env.path(QStringLiteral("outside.txt")), link));

    {
        // A failed download must leave the link itself in place, neither removed nor rewritten.
        HttpServer failing(env.folder(), QStringLiteral("404"));
        QVERIFY(failing.isRunning());
        failing.routeHost(host);
        QVERIFY(!downloadToFile(url, target));
        QVERIFY(QFileInfo(link).isSymLink());
    }
    HttpServer server(serverRoot(env, "downloaded"), QStringLiteral("serve"));
    QVERIFY(server.isRunning());
    server.routeHost(host);
    // A successful download puts a regular file where the link was; outside.txt still reading
    // "keep me" shows the bytes never went through the link.
    QVERIFY(downloadToFile(url, target));
    QVERIFY(!QFileInfo(link).isSymLink());
    QCOMPARE(readFile(link), QByteArray("downloaded"));
    QCOMPARE(env.read(QStringLiteral("outside.txt")), QByteArray("keep me"));
}

void TestDownload::missingFolderIsNotCreated()
{
    TestEnv env(false);
    HttpServer server(serverRoot(env, "body"), QStringLiteral("serve"));
    QVERIFY(server.isRunning());
    server.routeHost(host);
    // Without the temp folder the download fails, and the routine does not create the folder.
    QVERIFY(!downloadToFile(url, target));
    QVERIFY(!QFileInfo::exists(tempFolder(env)));

    // A folder where the file should be stays a folder.
    QDir().mkpath(tempFolder(env) + QStringLiteral("/RU.txt"));
    QVERIFY(!downloadToFile(url, target));
    QVERIFY(QFileInfo(tempFolder(env) + QStringLiteral("/RU.txt")).isDir());
}

void TestDownload::tricklingServerIsGivenUp_data()
{
    QTest::addColumn<long>("floor"); // bytes a second; 0: the routine's own
    QTest::addColumn<QString>("pause"); // between two bytes, in seconds
    QTest::addColumn<int>("size");
    // Each server would deliver the whole resource (in 4 s and 18 s) if
    // left alone; the gaps are shorter than the 2 s the transfer may stay
    // below the floor, so only the rate gives them away.
    QTest::newRow("five bytes a second, the routine's floor") << 0L << QStringLiteral("0.2") << 20;
    // One byte every 1.5 s is about 0.67 bytes a second, below the floor of 1. The 12 bytes would
    // take 18 s in all.
    QTest::newRow("a byte every 1.5 s, a floor of one") << 1L << QStringLiteral("1.5") << 12;
}

void TestDownload::tricklingServerIsGivenUp()
{
    QFETCH(long, floor);
    QFETCH(QString, pause);
    QFETCH(int, size);
    TestEnv env(false);
    kv::test::ShortStall limits;
    // Zero selects the routine's own constant; the setting is written either way, because it is
    // shared and a row may have left another value behind.
    if (floor == 0)
        downloadSettings().lowSpeedBytesPerSecond = LowSpeedBytesPerSecond;
    else
        downloadSettings().lowSpeedBytesPerSecond = floor;
    env.write(QStringLiteral("drive_c/temp/RU.txt"), "earlier");
    HttpServer server(serverRoot(env, QByteArray(size, 't')), QStringLiteral("trickle:") + pause);
    QVERIFY(server.isRunning());
    server.routeHost(host);

    QVERIFY(!downloadToFile(url, target));
    QCOMPARE(readFile(tempFolder(env) + QStringLiteral("/RU.txt")), QByteArray("earlier"));
    QCOMPARE(tempEntries(env), QStringList{QStringLiteral("RU.txt")});
}

void TestDownload::progressBoxCancels_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Отмена") << QStringLiteral("button");
    QTest::newRow("Esc") << QStringLiteral("escape");
    QTest::newRow("close box") << QStringLiteral("close");
}

void TestDownload::progressBoxCancels()
{
    QFETCH(QString, how);
    TestEnv env(false);
    kv::test::ShortStall limits;
    env.write(QStringLiteral("drive_c/temp/RU.txt"), "earlier");
    // Left alone, the whole resource arrives after 10 s.
    HttpServer server(serverRoot(env, QByteArray(20, 'c')), QStringLiteral("trickle:0.5"));
    QVERIFY(server.isRunning());
    server.routeHost(host);
    // Closing the progress box must not count as the application's last window closing; the box is
    // checked below to have `WA_QuitOnClose` off.
    QSignalSpy lastWindowClosed(qApp, &QGuiApplication::lastWindowClosed);

    bool seen = false;
    // The timer can only fire if `real.download` keeps the event loop running while it waits.
    // `seen` records that the box was found, because a failed QVERIFY inside the lambda only
    // leaves the lambda.
    QTimer::singleShot(300, [&] {
        QDialog *box = kv::test::shownProgressBox();
        QVERIFY(box);
        seen = true;
        QCOMPARE(box->windowTitle(), applicationTitle());
        QCOMPARE(box->windowModality(), Qt::ApplicationModal);
        QVERIFY(!box->parentWidget());
        QVERIFY(!box->testAttribute(Qt::WA_QuitOnClose));
        const QList<QPushButton *> buttons = box->findChildren<QPushButton *>();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.first()->text(), QString::fromUtf8("Отмена"));
        // The three rows cancel by the button, by Esc, and by closing the window; all three must
        // end the download the same way.
        if (how == QStringLiteral("button"))
            QTest::mouseClick(buttons.first(), Qt::LeftButton);
        else if (how == QStringLiteral("escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->close();
    });
    RealDesktopServices real;
    // A cancelled download returns false.
    QVERIFY(!real.download(url, target));
    // Without this check, a box that never appeared would pass unnoticed.
    QVERIFY(seen);
    // The box is gone once the download returns.
    QVERIFY(!kv::test::shownProgressBox());
    QCOMPARE(readFile(tempFolder(env) + QStringLiteral("/RU.txt")), QByteArray("earlier"));
    QCOMPARE(tempEntries(env), QStringList{QStringLiteral("RU.txt")});
    QCOMPARE(lastWindowClosed.count(), 0);
}

void TestDownload::progressBoxFollowsTheTransfer()
{
    TestEnv env(false);
    kv::test::ShortStall limits;
    QDir().mkpath(tempFolder(env));
    const QByteArray body(8, 'p');
    // 8 bytes at one every 0.25 s take about 2 s, so the read at 1200 ms falls roughly halfway.
    HttpServer server(serverRoot(env, body), QStringLiteral("trickle:0.25"));
    QVERIFY(server.isRunning());
    server.routeHost(host);

    // Halfway, the bar shows part of the announced size, and the UI thread
    // is free: this timer fires at all.
    int shownPart = -1;
    // `shownPart` is in thousandths of the bar: a value of 4 out of a maximum of 8 gives 500. It
    // stays -1 if no box is shown or the maximum is 0, and that fails the check below.
    QTimer::singleShot(1200, [&] {
        if (QDialog *box = kv::test::shownProgressBox()) {
            const QProgressBar *bar = box->findChild<QProgressBar *>();
            shownPart = bar->maximum() > 0 ? bar->value() * 1000 / bar->maximum() : -1;
        }
    });
    RealDesktopServices real;
    QVERIFY(real.download(url, target));
    // The check needs a strictly partial bar. Empty or full at the halfway point means the bar
    // does not follow the bytes received.
    QVERIFY2(shownPart > 0 && shownPart < 1000, qPrintable(QString::number(shownPart)));
    QCOMPARE(readFile(tempFolder(env) + QStringLiteral("/RU.txt")), body);
    QVERIFY(!kv::test::shownProgressBox());
}

void TestDownload::commandsWaitForTheDownload_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("timer") << QStringLiteral("timer");
    QTest::newRow("menu item") << QStringLiteral("menu");
}

void TestDownload::commandsWaitForTheDownload()
{
    QFETCH(QString, source);
    TestEnv env(false);
    kv::test::ShortStall limits;
    QDir().mkpath(tempFolder(env));
    // 6 bytes at one every 0.2 s take about 1.2 s, so the command is due at 300 ms, while the
    // download is still running.
    HttpServer server(serverRoot(env, QByteArray(6, 'w')), QStringLiteral("trickle:0.2"));
    QVERIFY(server.isRunning());
    server.routeHost(host);

    int runs = 0;
    bool ranDuringDownload = false;
    // Counts runs, and records whether the progress box was still shown when a run happened.
    const auto command = [&] {
        ++runs;
        ranDuringDownload = ranDuringDownload || kv::test::shownProgressBox();
    };
    // A single-shot `TTimer` of 300 ms: the "timer" row starts it; the "menu" row triggers the
    // item at the same delay instead.
    TTimer timer(nullptr, "Timer1", 300, command);
    timer.setSingleShot(true);
    TMenuItem item(nullptr, "N1", QStringLiteral("Item"));
    item.setOnClick(command);
    if (source == QStringLiteral("timer"))
        timer.start();
    else
        QTimer::singleShot(300, &item, &QAction::trigger);

    RealDesktopServices real;
    QVERIFY(real.download(url, target));
    // No run has happened by the time the download returns. QTRY then waits for the held-back
    // command to run exactly once, and `ranDuringDownload` shows it ran only after the box closed.
    QCOMPARE(runs, 0);
    QTRY_COMPARE(runs, 1);
    QVERIFY(!ranDuringDownload);
}

QTEST_MAIN(TestDownload)
#include "tst_download.moc"
