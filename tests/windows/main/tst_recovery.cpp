// The page is not lost: the main window journals it after a pause, after a
// command that replaces it and when the program ends, and a later run brings
// it back with "Восстановить страницу".
#include "support/testenv.h"
#include "text/codepage.h"
#include "text/pagejournal.h"
#include "windows/main/mainwindow.h"
#include "windows/main/recovery.h"
#include "windows/registry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace kv;
using kv::test::StartedEnv;
using kv::test::TestEnv;

namespace {

const QByteArray defaultPage = kv::test::crlfLines(
    {"<html>", "<head>", "<title>Заголовок окна</title>", "</head>", "<body>", "Здравствуйте, это моя первая страница.",
     "<br>", "Добро пожаловать!", "</body>", "</html>"});

TForm1 &main() { return *registry().Form1; }
QString status() { return main().StatusBar1->simpleText(); }

// The journals of the test's working folder, oldest run first.
QStringList journals(const TestEnv &env)
{
    const QDir folder(PageJournal::folderFor(env.folder(), env.stateHome() + QStringLiteral("/kvarnis")));
    QStringList paths;
    for (const QString &name : folder.entryList({QStringLiteral("run-*.html")}, QDir::Files, QDir::Name))
        paths.append(folder.filePath(name));
    return paths;
}

// A page large enough that its journal takes a while to write.
QByteArray largePage()
{
    return kv::test::cp("<p>Строка длинной страницы, записанной в журнал.</p>\r\n").repeated(100'000);
}

// The journal folder of the test's working folder, hidden files included.
QStringList journalFolder(const TestEnv &env)
{
    return QDir(PageJournal::folderFor(env.folder(), env.stateHome() + QStringLiteral("/kvarnis")))
        .entryList(QDir::Files | QDir::Hidden);
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ino_t inodeOf(const QString &path)
{
    struct stat st{};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// The program ends as it does when its main window closes: the event loop
// ends and the application says it quits.
void endByMainWindow(const std::function<void()> &close)
{
    QTimer::singleShot(0, &main(), close);
    QApplication::exec();
}

// A new run of the program in the same working and state folders.
void restart()
{
    Registry::destroy();
    Registry::create();
    main().Timer1->stop();
}

Recovery &recovery()
{
    return *main().findChild<Recovery *>();
}

// Everything the journal does after a whole-page command has happened: the
// page handed to the journal's thread, written, and the window told.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    recovery().waitForWrites();
    QCoreApplication::processEvents();
}

} // namespace

class TestRecovery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writtenAfterPauseAndWholePageCommands();
    void writtenWhenProgramEnds_data();
    void writtenWhenProgramEnds();
    void endDuringWriteLeavesLatestPage_data();
    void endDuringWriteLeavesLatestPage();
    void pausesInARowLeaveLatestPage();
    void untouchedRunWritesNone();
    void restoreBringsBackEarlierRun();
    void startNoticeOnlyWhenEarlierPageDiffers_data();
    void startNoticeOnlyWhenEarlierPageDiffers();
    void laterRunKeepsEarlierRunsJournal();
    void unwritableJournalIsSaidOnce_data();
    void unwritableJournalIsSaidOnce();
    void startRemovesWhatKilledSavesLeft();
};

void TestRecovery::writtenAfterPauseAndWholePageCommands()
{
    StartedEnv env;
    main().Memo1->setFocus();
    main().Memo1->moveCursor(QTextCursor::End);
    kv::test::typeText(main().Memo1, QStringLiteral("Привет"));
    // Not while the user types; about a second after.
    QTest::qWait(Recovery::PauseMs / 2);
    QVERIFY(journals(env).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(journals(env).size(), 1, 3 * Recovery::PauseMs);
    const QString journal = journals(env).first();
    QCOMPARE(contentOf(journal), defaultPage + kv::test::cp("Привет"));

    // A whole-page command is written as soon as it is over.
    main().N15->trigger();
    settle();
    QCOMPARE(contentOf(journal), kv::test::cp("Файл закрыт."));
    main().N19->trigger(); // "Вернуть назад"
    QTRY_COMPARE_WITH_TIMEOUT(contentOf(journal), defaultPage + kv::test::cp("Привет"), 3 * Recovery::PauseMs);

    // Nothing is written when the page has not changed.
    const ino_t written = inodeOf(journal);
    main().Memo1->setText(main().Memo1->text(), TMemo::Undo::Step);
    settle();
    QTest::qWait(Recovery::PauseMs + 200);
    QCOMPARE(inodeOf(journal), written);
    QCOMPARE(journals(env).size(), 1);
}

void TestRecovery::writtenWhenProgramEnds_data()
{
    QTest::addColumn<bool>("exitItem");
    QTest::newRow("close box") << false;
    QTest::newRow("Выход") << true;
}

void TestRecovery::writtenWhenProgramEnds()
{
    // Typed a moment before the end, before the pause is over.
    QFETCH(bool, exitItem);
    StartedEnv env;
    main().Memo1->setFocus();
    main().Memo1->moveCursor(QTextCursor::End);
    kv::test::typeText(main().Memo1, QStringLiteral("<p>last</p>"));
    endByMainWindow([exitItem] {
        if (exitItem)
            main().N18->trigger();
        else
            main().close();
    });
    QCOMPARE(journals(env).size(), 1);
    QCOMPARE(contentOf(journals(env).first()), defaultPage + "<p>last</p>");
}

void TestRecovery::endDuringWriteLeavesLatestPage_data()
{
    // Typed before the pause whose write is under way ("" for a whole-page
    // command's write), and typed after it began, right before the end.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("a whole-page command's write") << QString() << QString();
    QTest::newRow("a whole-page command's write, then typed") << QString() << QStringLiteral("<p>конец</p>");
    QTest::newRow("a pause's write, then typed") << QStringLiteral("<p>пауза</p>") << QStringLiteral("<p>конец</p>");
}

void TestRecovery::endDuringWriteLeavesLatestPage()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    StartedEnv env;
    const QByteArray large = largePage();
    main().Memo1->setText(large, TMemo::Undo::Step);
    main().Memo1->setFocus();
    if (before.isEmpty()) {
        settle();
        main().Memo1->setText(large + "<p>whole</p>", TMemo::Undo::Step);
        QCoreApplication::processEvents(); // its write begins
    } else {
        main().Memo1->moveCursor(QTextCursor::End);
        kv::test::typeText(main().Memo1, before);
        QTest::qWait(Recovery::PauseMs + 20); // the pause is over, its write begins
    }
    main().Memo1->moveCursor(QTextCursor::End);
    kv::test::typeText(main().Memo1, after);
    const QByteArray latest = main().Memo1->text();
    endByMainWindow([] { main().close(); });
    // The latest page, whole, and nothing half written beside it.
    QCOMPARE(journals(env).size(), 1);
    QCOMPARE(contentOf(journals(env).first()), latest);
    QCOMPARE(journalFolder(env), QStringList{QFileInfo(journals(env).first()).fileName()});
}

void TestRecovery::pausesInARowLeaveLatestPage()
{
    // A pause while the journal of the one before is still being written.
    StartedEnv env;
    const QByteArray large = largePage();
    main().Memo1->setText(large, TMemo::Undo::Step);
    QCoreApplication::processEvents();
    main().Memo1->setFocus();
    main().Memo1->moveCursor(QTextCursor::End);
    kv::test::typeText(main().Memo1, QStringLiteral("a"));
    recovery().writeSoon(); // as the pause does
    kv::test::typeText(main().Memo1, QStringLiteral("b"));
    recovery().writeSoon();
    settle();
    QCOMPARE(contentOf(journals(env).first()), large + "ab");
    QCOMPARE(journalFolder(env), QStringList{QFileInfo(journals(env).first()).fileName()});
    // And nothing older comes after it.
    QTest::qWait(Recovery::PauseMs + 200);
    settle();
    QCOMPARE(contentOf(journals(env).first()), large + "ab");
}

void TestRecovery::untouchedRunWritesNone()
{
    StartedEnv env;
    main().N26->trigger(); // "Выделить всё" changes nothing
    QTest::qWait(Recovery::PauseMs + 200);
    endByMainWindow([] { main().close(); });
    QVERIFY(!QFileInfo::exists(env.stateHome()));
}

void TestRecovery::restoreBringsBackEarlierRun()
{
    StartedEnv env;
    QVERIFY(!main().NRestorePage->isEnabled());
    // The earlier run's page, with a lone CR and LF that only the journal's
    // exact bytes keep.
    const QByteArray earlier = kv::test::cp("<p>Страница\rпрошлого\nзапуска\xA0</p>");
    main().Memo1->setText(earlier, TMemo::Undo::Step);
    settle();
    QCOMPARE(journals(env).size(), 1);

    restart();
    QCOMPARE(main().Memo1->text(), defaultPage);
    QCOMPARE(status(), QStringLiteral("Есть страница прошлого запуска: Файл > Восстановить страницу"));
    QVERIFY(main().NRestorePage->isEnabled());
    main().StatusBar1->setSimpleText(QString());
    main().NRestorePage->trigger();
    QCOMPARE(main().Memo1->text(), earlier);
    const QDateTime written = QFileInfo(journals(env).first()).lastModified();
    QCOMPARE(status(), QStringLiteral("Восстановлена страница от %1").arg(written.toString(QStringLiteral("dd.MM.yyyy HH:mm"))));
    QVERIFY(QRegularExpression(QStringLiteral("^Восстановлена страница от \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$")).match(status()).hasMatch());
    QVERIFY(!main().NRestorePage->isEnabled());

    // One step of undo.
    main().N19->trigger();
    QCOMPARE(main().Memo1->text(), defaultPage);
    QVERIFY(main().NRestorePage->isEnabled());
    main().N20->trigger(); // "Вернуть обратно"
    QCOMPARE(main().Memo1->text(), earlier);
    QTRY_VERIFY_WITH_TIMEOUT(!main().NRestorePage->isEnabled(), 3 * Recovery::PauseMs);

    // And it is the page the commands save.
    main().N12->trigger();
    QCOMPARE(env.read(QStringLiteral("SaveCode.txt")), earlier);
}

void TestRecovery::startNoticeOnlyWhenEarlierPageDiffers_data()
{
    QTest::addColumn<QByteArray>("earlier");
    QTest::addColumn<bool>("offered");
    QTest::newRow("a changed page") << QByteArray("<p>changed</p>") << true;
    // Changed, then changed back: the same page as at start.
    QTest::newRow("the page as it starts") << defaultPage << false;
    QTest::newRow("an empty page") << QByteArray() << true;
}

void TestRecovery::startNoticeOnlyWhenEarlierPageDiffers()
{
    QFETCH(QByteArray, earlier);
    QFETCH(bool, offered);
    StartedEnv env;
    QCOMPARE(status(), QString()); // no earlier run at all
    main().Memo1->setText("something else", TMemo::Undo::Step);
    settle();
    main().Memo1->setText(earlier, TMemo::Undo::Step);
    settle();
    restart();
    QCOMPARE(main().NRestorePage->isEnabled(), offered);
    QCOMPARE(status(), offered ? QStringLiteral("Есть страница прошлого запуска: Файл > Восстановить страницу") : QString());
    // Choosing it while disabled does nothing.
    main().NRestorePage->click();
    QCOMPARE(main().Memo1->text(), offered ? earlier : defaultPage);
}

void TestRecovery::laterRunKeepsEarlierRunsJournal()
{
    StartedEnv env;
    main().Memo1->setText("first run", TMemo::Undo::Step);
    settle();
    restart();
    main().Memo1->setText("second run", TMemo::Undo::Step);
    settle();
    const QStringList written = journals(env);
    QCOMPARE(written.size(), 2);
    QCOMPARE(contentOf(written[0]), QByteArray("first run"));
    QCOMPARE(contentOf(written[1]), QByteArray("second run"));

    // The next run brings back the latest.
    restart();
    main().NRestorePage->trigger();
    QCOMPARE(main().Memo1->text(), QByteArray("second run"));
}

void TestRecovery::unwritableJournalIsSaidOnce_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("no state folder can be made") << false;
    QTest::newRow("full disk") << true;
}

void TestRecovery::unwritableJournalIsSaidOnce()
{
    QFETCH(bool, fullDisk);
    StartedEnv env;
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    if (fullDisk) {
        // A file-size limit stands in for a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous;
        limit.rlim_cur = 64 * 1024;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    } else {
        QFile file(env.stateHome());
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QByteArray large(100 * 1024, 'x');
    main().Memo1->setText(large, TMemo::Undo::Step);
    settle();
    const QString said = status();
    QVERIFY2(said.startsWith(QStringLiteral("Страница не сохраняется для восстановления: ")), qPrintable(said));
    QVERIFY(said.size() > 45);

    // Editing goes on; the failure is not said again.
    main().StatusBar1->setSimpleText(QStringLiteral("other"));
    main().Memo1->setFocus();
    main().Memo1->moveCursor(QTextCursor::End);
    kv::test::typeText(main().Memo1, QStringLiteral("yz"));
    QTest::qWait(Recovery::PauseMs + 300);
    settle();
    QCOMPARE(main().Memo1->text(), large + "yz");
    QCOMPARE(status(), QStringLiteral("other"));
    ::setrlimit(RLIMIT_FSIZE, &previous);
    // Nothing half-written was left.
    const QString folder = PageJournal::folderFor(env.folder(), env.stateHome() + QStringLiteral("/kvarnis"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestRecovery::startRemovesWhatKilledSavesLeft()
{
    TestEnv env(false);
    const QStringList folders = {QString(), QStringLiteral("update/"), QStringLiteral("drive_c/temp/")};
    for (const QString &folder : folders) {
        // A killed save's temporary file; one of a save going on in a
        // program that runs (this one); files that only look alike.
        env.write(folder + QStringLiteral(".kvarnis-99999999-k1.new"), "left");
        env.write(folder + QStringLiteral(".kvarnis-%1-k2.new").arg(::getpid()), "saving");
        env.write(folder + QStringLiteral("Web.html.wLbFwj"), "not ours");
        env.write(folder + QStringLiteral(".kvarnis-notes.new"), "not ours");
    }
    Registry::create();
    registry().Form1->Timer1->stop();
    settle();
    for (const QString &folder : folders) {
        QVERIFY2(!env.exists(folder + QStringLiteral(".kvarnis-99999999-k1.new")), qPrintable(folder));
        QVERIFY(env.exists(folder + QStringLiteral(".kvarnis-%1-k2.new").arg(::getpid())));
        QVERIFY(env.exists(folder + QStringLiteral("Web.html.wLbFwj")));
        QVERIFY(env.exists(folder + QStringLiteral(".kvarnis-notes.new")));
    }
    Registry::destroy();
}

QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
