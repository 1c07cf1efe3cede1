// Faults from outside: a full disk, a program killed while it saves, a
// folder that cannot be read, a file another program holds open.
#include "platform/transfer/download.h"
#include "platform/widgets/tmemo.h"
#include "support/httpserver.h"
#include "support/testenv.h"
#include "text/errors.h"
#include "text/replacingfile.h"
#include "text/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QRandomGenerator>
#include <QTest>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace kv;
using kv::test::TestEnv;

namespace {

// Files of `folder` that a failed or killed write left behind: every file
// but `kept`.
QStringList temporaries(const QString &folder, const QStringList &kept)
{
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : kept)
        left.removeAll(name);
    return left;
}

// While it lives, `folder` takes no new file, for want of permission: an
// immutable folder for the superuser (whom modes do not bind), a folder
// without write permission for anyone else.
class FolderTakingNoNewFile
{
public:
    explicit FolderTakingNoNewFile(const QString &folder)
        : m_folder(QFile::encodeName(folder))
    {
        if (::geteuid() == 0)
            m_ready = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) == 0;
        else
            m_ready = ::chmod(m_folder.constData(), 0555) == 0;
    }
    ~FolderTakingNoNewFile()
    {
        if (::geteuid() == 0)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), QString::fromLocal8Bit(m_folder)});
        else
            ::chmod(m_folder.constData(), 0755);
    }
    bool ready() const { return m_ready; }

private:
    QByteArray m_folder;
    bool m_ready = false;
};

// Run in a child: the superuser without the capabilities that override
// file permissions, so that a folder without write permission refuses it as
// it refuses anyone else. Nothing for anyone else.
void obeyFilePermissions()
{
    // Out of the bounding set, so that the program run next has them not.
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
        ::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);
}

// A file-size limit stands in for a full disk while `work` runs.
template<class Work> void withFullDisk(rlim_t bytes, Work work)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limit = previous;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
    work();
    setrlimit(RLIMIT_FSIZE, &previous);
}

} // namespace

class TestFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fullDiskDuringDownload();
    void killedWhileSavingLeavesOldOrNew();
    void folderTakingNoNewFile_data();
    void folderTakingNoNewFile();
    void unreadableFolder();
    void fileHeldOpenByAnotherProgram();
    void twoProgramsRewritingInPlace();
    void fileLockedByAnotherProgramRewritingIt();
    void reasonsInEveryLocale_data();
    void reasonsInEveryLocale();
};

void TestFaults::fullDiskDuringDownload()
{
    TestEnv env(false);
    env.write(QStringLiteral("server/hdd/DB/codes.zip"), QByteArray(1 << 20, 'z'));
    kv::test::HttpServer server(env.path(QStringLiteral("server")), QStringLiteral("serve"));
    QVERIFY(server.isRunning());
    server.routeHost(QStringLiteral(KVARNIS_UPDATE_HOST));
    QDir().mkpath(env.driveRoot() + QStringLiteral("/temp"));
    env.write(QStringLiteral("drive_c/temp/codes.ZIP"), "earlier");

    bool stored = true;
    withFullDisk(64 * 1024, [&] {
        stored = downloadToFile(QStringLiteral("http://" KVARNIS_UPDATE_HOST "/hdd/DB/codes.zip"), QStringLiteral("C:\\temp\\codes.ZIP"));
    });
    QVERIFY(!stored);
    QCOMPARE(env.read(QStringLiteral("drive_c/temp/codes.ZIP")), QByteArray("earlier"));
    QCOMPARE(temporaries(env.driveRoot() + QStringLiteral("/temp"), {QStringLiteral("codes.ZIP")}), QStringList());
}

void TestFaults::killedWhileSavingLeavesOldOrNew()
{
    TestEnv env(false);
    const qsizetype bytes = 8 * 1024 * 1024;
    QRandomGenerator random(7);
    for (int round = 0; round < 8; ++round) {
        QProcess saver;
        saver.start(QStringLiteral(KVARNIS_TEST_SAVER), {env.folder(), QString::number(bytes)});
        QVERIFY(saver.waitForStarted());
        QTest::qWait(30 + random.bounded(120));
        ::kill(pid_t(saver.processId()), SIGKILL);
        QVERIFY(saver.waitForFinished());
        const QByteArray page = env.read(QStringLiteral("page.txt"));
        if (page.isEmpty() && !env.exists(QStringLiteral("page.txt")))
            continue; // killed before its first save ended: nothing was there to damage
        QCOMPARE(page.size(), bytes);
        QVERIFY2(page == QByteArray(bytes, 'a') || page == QByteArray(bytes, 'b'), "a mix of two versions");
        // A killed program cannot tidy up: what it leaves is its temporary
        // file, never a damaged page, and the next start knows it for its
        // own and removes it.
        removeStrayTemporaries(env.folder());
        QCOMPARE(temporaries(env.folder(), {QStringLiteral("page.txt")}), QStringList());
    }
}

void TestFaults::folderTakingNoNewFile_data()
{
    QTest::addColumn<bool>("earlierFile");
    QTest::addColumn<bool>("diskFull");
    QTest::newRow("room on the disk") << true << false;
    QTest::newRow("disk full") << true << true;
    QTest::newRow("no earlier file") << false << false;
}

void TestFaults::folderTakingNoNewFile()
{
    // Where the folder refuses new files, an existing file is rewritten in
    // place; a disk too full for the new page leaves the earlier one whole.
    QFETCH(bool, earlierFile);
    QFETCH(bool, diskFull);
    TestEnv env(false);
    const QByteArray earlier(40 * 1024, 'o');
    const QByteArray page(200 * 1024, 'n');
    env.write(QStringLiteral("locked/Code1.txt"), earlier);
    if (!earlierFile)
        QVERIFY(QFile::remove(env.path(QStringLiteral("locked/Code1.txt"))));
    TMemo memo(nullptr, "Memo1", {});
    memo.setText(page);
    QString failure;
    {
        FolderTakingNoNewFile locked(env.path(QStringLiteral("locked")));
        if (!locked.ready())
            QSKIP("this file system cannot make a folder refuse new files");
        const auto save = [&] {
            try {
                memo.saveLines(QStringLiteral("locked\\code1.txt"));
            } catch (const Error &error) {
                failure = error.message();
            }
        };
        if (diskFull)
            withFullDisk(100 * 1024, save);
        else
            save();
    }
    if (!earlierFile) {
        // Nothing to rewrite: the new file cannot be made.
        const QString reason = systemReason(::geteuid() == 0 ? EPERM : EACCES);
        QCOMPARE(failure, QStringLiteral("Cannot create file \"%1\". %2").arg(env.path(QStringLiteral("locked/code1.txt")), reason));
        QVERIFY(QDir(env.path(QStringLiteral("locked"))).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
        return;
    }
    QCOMPARE(failure, diskFull ? QStringLiteral("Stream write error") : QString());
    QCOMPARE(env.read(QStringLiteral("locked/Code1.txt")), diskFull ? earlier : page);
    QCOMPARE(temporaries(env.path(QStringLiteral("locked")), {QStringLiteral("Code1.txt")}), QStringList());
}

void TestFaults::unreadableFolder()
{
    if (::geteuid() == 0)
        QSKIP("permissions do not bind the superuser");
    TestEnv env(false);
    env.write(QStringLiteral("locked/Code1.txt"), "x");
    QFile::setPermissions(env.path(QStringLiteral("locked")), QFileDevice::Permissions());
    TMemo memo(nullptr, "Memo1", {}, {"kept"});
    QVERIFY_THROWS_EXCEPTION(Error, memo.loadLines(QStringLiteral("locked\\Code1.txt")));
    QVERIFY_THROWS_EXCEPTION(Error, memo.saveLines(QStringLiteral("locked\\Code1.txt")));
    QCOMPARE(memo.text(), QByteArray("kept\r\n"));
    QFile::setPermissions(env.path(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestFaults::fileHeldOpenByAnotherProgram()
{
    TestEnv env(false);
    env.write(QStringLiteral("Web.html"), "old page");
    // Another program holds the file open for reading while we save it.
    QProcess holder;
    holder.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec 3<Web.html; echo open; read line; cat <&3")});
    QVERIFY(holder.waitForStarted());
    QVERIFY(holder.waitForReadyRead());
    QCOMPARE(holder.readLine(), QByteArray("open\n"));
    saveBytes("new page", QStringLiteral("Web.html"));
    QCOMPARE(env.read(QStringLiteral("Web.html")), QByteArray("new page"));
    // The reader goes on seeing the version it opened, whole.
    holder.write("go\n");
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished());
    QCOMPARE(holder.readAllStandardOutput(), QByteArray("old page"));
}

void TestFaults::twoProgramsRewritingInPlace()
{
    // Where the folder takes no new file, two programs saving one file both
    // rewrite it in place: one after the other, never into each other, and
    // a third reading it meanwhile reads one page whole.
    TestEnv env(false);
    env.write(QStringLiteral("shared/page.txt"), "earlier");
    FolderTakingNoNewFile locked(env.path(QStringLiteral("shared")));
    if (!locked.ready())
        QSKIP("this file system cannot make a folder refuse new files");
    // The first saves pages of 6 MB of "a" or "b", the second of 4 MB of "c" or "d".
    const qsizetype sizes[2] = {6 << 20, 4 << 20};
    const char *letters[2] = {"ab", "cd"};
    const auto whole = [&](const QByteArray &page) {
        if (page == "earlier")
            return true;
        for (int i = 0; i < 2; ++i)
            if (page.size() == sizes[i] && (page.front() == letters[i][0] || page.front() == letters[i][1]))
                return page.count(page.front()) == page.size();
        return false;
    };
    QProcess savers[2];
    for (int i = 0; i < 2; ++i) {
        savers[i].start(QStringLiteral(KVARNIS_TEST_SAVER), {env.path(QStringLiteral("shared")), QString::number(sizes[i]),
                                                            QStringLiteral("24"), QString::fromLatin1(letters[i])});
        QVERIFY(savers[i].waitForStarted());
    }
    int reads = 0;
    while (savers[0].state() != QProcess::NotRunning || savers[1].state() != QProcess::NotRunning) {
        const QByteArray page = loadBytes(QStringLiteral("shared\\page.txt"), {64 << 20, 64 << 20});
        QVERIFY2(whole(page), qPrintable(QStringLiteral("a page of %1 bytes, not whole").arg(page.size())));
        ++reads;
        QCoreApplication::processEvents();
    }
    for (QProcess &saver : savers) {
        QCOMPARE(saver.exitStatus(), QProcess::NormalExit);
        QCOMPARE(saver.exitCode(), 0);
    }
    QVERIFY(reads > 0);
    const QByteArray last = env.read(QStringLiteral("shared/page.txt"));
    QVERIFY2(whole(last) && last != "earlier", qPrintable(QStringLiteral("%1 bytes").arg(last.size())));
    QCOMPARE(temporaries(env.path(QStringLiteral("shared")), {QStringLiteral("page.txt")}), QStringList());
}

void TestFaults::fileLockedByAnotherProgramRewritingIt()
{
    // Another program holds the file while it rewrites it in place (here a
    // descriptor of its own holding the lock such a program takes): the save
    // waits a short while, then reports the file in use and leaves it whole,
    // and so does loading it; a holder that lets go within the wait is
    // waited for.
    TestEnv env(false);
    env.write(QStringLiteral("shared/page.txt"), "earlier");
    FolderTakingNoNewFile locked(env.path(QStringLiteral("shared")));
    if (!locked.ready())
        QSKIP("this file system cannot make a folder refuse new files");
    const QString path = env.path(QStringLiteral("shared/page.txt"));
    const int holder = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(holder >= 0);
    QCOMPARE(::flock(holder, LOCK_EX), 0);
    const auto failureOf = [](const std::function<void()> &work) {
        try {
            work();
        } catch (const Error &error) {
            return error.message();
        }
        return QString();
    };
    QCOMPARE(failureOf([] { saveBytes("new page", QStringLiteral("shared\\page.txt")); }),
             QStringLiteral("Cannot create file \"%1\". %2").arg(path, systemReason(EWOULDBLOCK)));
    QCOMPARE(failureOf([] { loadBytes(QStringLiteral("shared\\page.txt"), {1024, 1024}); }),
             QStringLiteral("Cannot open file \"%1\". %2").arg(path, systemReason(EWOULDBLOCK)));
    QCOMPARE(env.read(QStringLiteral("shared/page.txt")), QByteArray("earlier"));

    std::thread letGo([holder] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        ::close(holder);
    });
    saveBytes("new page", QStringLiteral("shared\\page.txt"));
    letGo.join();
    QCOMPARE(env.read(QStringLiteral("shared/page.txt")), QByteArray("new page"));
}

void TestFaults::reasonsInEveryLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("reasons"); // of a missing file, and of a folder without write permission
    QTest::newRow("C.UTF-8") << QStringLiteral("C.UTF-8")
                             << QStringList{QStringLiteral("No such file or directory"), QStringLiteral("Permission denied")};
    QTest::newRow("ru_RU.UTF-8") << QStringLiteral("ru_RU.UTF-8")
                                 << QStringList{QStringLiteral("Нет такого файла или каталога"), QStringLiteral("Отказано в доступе")};
    QTest::newRow("ru_RU.CP1251") << QStringLiteral("ru_RU.CP1251")
                                  << QStringList{QStringLiteral("Нет такого файла или каталога"), QStringLiteral("Отказано в доступе")};
}

void TestFaults::reasonsInEveryLocale()
{
    // The reason in the error box comes from one source in one language,
    // the system's in the locale's, and reads right in the locale's encoding.
    // The Russian locales are made here, as a user makes them with localedef.
    QFETCH(QString, locale);
    QFETCH(QStringList, reasons);
    static QTemporaryDir locales;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), locale);
    environment.remove(QStringLiteral("LANGUAGE"));
    if (locale.startsWith(QStringLiteral("ru_RU"))) {
        const QString made = locales.path() + u'/' + locale;
        if (!QFileInfo::exists(made)) {
            if (!QFileInfo::exists(QStringLiteral("/usr/share/i18n/locales/ru_RU")))
                QSKIP("the locale sources are missing (Debian package locales)");
            QProcess localedef;
            localedef.start(QStringLiteral("localedef"), {QStringLiteral("-f"), locale.section(u'.', 1), QStringLiteral("-i"), QStringLiteral("ru_RU"), made});
            QVERIFY(localedef.waitForFinished(60000));
            QVERIFY2(QFileInfo::exists(made), localedef.readAllStandardError().constData());
        }
        environment.insert(QStringLiteral("LOCPATH"), locales.path());
        // glibc keeps the list of languages for its messages in a Russian
        // locale for good: a leak to LeakSanitizer, not one of the program's.
        QFile suppressions(locales.path() + QStringLiteral("/leaks.supp"));
        QVERIFY(suppressions.open(QIODevice::WriteOnly));
        suppressions.write("leak:__argz_add_sep\n");
        suppressions.close();
        environment.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=") + suppressions.fileName());
    }
    TestEnv env(false);
    QVERIFY(QDir().mkpath(env.path(QStringLiteral("locked"))));
    QVERIFY(QFile::setPermissions(env.path(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QProcess saver;
    saver.setProcessEnvironment(environment);
    // The superuser, whom permissions do not bind, gives up the powers to override them.
    saver.setChildProcessModifier(obeyFilePermissions);
    saver.start(QStringLiteral(KVARNIS_TEST_SAVER), {QStringLiteral("--reasons"), env.folder()});
    QVERIFY(saver.waitForFinished());
    QFile::setPermissions(env.path(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(saver.exitCode(), 0);
    const QStringList messages = QString::fromUtf8(saver.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(messages, (QStringList{QStringLiteral("Cannot open file \"%1/SaveCode.txt\". %2").arg(env.folder(), reasons[0]),
                                    QStringLiteral("Cannot create file \"%1/locked/SaveCode.txt\". %2").arg(env.folder(), reasons[1])}));
}

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
