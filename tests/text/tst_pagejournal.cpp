// The page's recovery journals on disk: where they live, that each run keeps
// its own, which one a later run finds, and what tidying keeps; and their
// writer's thread, which keeps to the latest page however slow the disk.
#include "support/testenv.h"
#include "text/errors.h"
#include "text/pagejournal.h"
#include "text/replacingfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>

using namespace kv;
using kv::test::TestEnv;

namespace {

// A process number that no process has (beyond the kernel's pid_max).
constexpr qint64 deadPid = 99'999'999;

// A journal of another run, started at `started` (yyyyMMddTHHmmsszzz), last
// written at `written`.
QString plantJournal(const QString &folder, const QString &started, qint64 pid, const QByteArray &page,
                     const QDateTime &written = QDateTime::currentDateTime())
{
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/run-%1-%2-0.html").arg(started).arg(pid);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(page) != page.size() || !file.flush()
        || !file.setFileTime(written, QFileDevice::FileModificationTime))
        qFatal("cannot plant %s", qPrintable(path));
    return path;
}

QStringList namesIn(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A journal's writer on a slow disk, in fresh folders: each write waits at
// a door until the test opens it, and the pages written are noted in order.
// The journal holds "start" at first.
class SlowDisk
{
public:
    SlowDisk()
    {
        writer.emplace([this](const QByteArray &page) { return write(page); }, PageDigest::of("start"));
    }
    // Never leaves the writer's thread at a closed door, even after a failed check.
    ~SlowDisk()
    {
        open();
        if (m_opener.joinable())
            m_opener.join();
        writer.reset();
    }

    TestEnv env{false};
    PageJournal journal{env.folder(), env.stateHome() + QStringLiteral("/kvarnis")};
    // Gone first (see the destructor): it writes with all the rest.
    std::optional<JournalWriter> writer;

    // Until `count` writes have begun.
    void waitEntered(int count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_entered >= count; });
    }
    void open()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Opens the door a moment later, from another thread, while this one waits.
    void openSoon()
    {
        m_opener = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            open();
        });
    }
    QByteArrayList written()
    {
        const std::lock_guard lock(m_mutex);
        return m_written;
    }

private:
    QString write(const QByteArray &page)
    {
        std::unique_lock lock(m_mutex);
        ++m_entered;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
        const bool written = journal.write(page);
        m_written.append(page);
        return written ? QString() : journal.errorString();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_entered = 0;
    bool m_open = false;
    QByteArrayList m_written;
    std::thread m_opener;
};

// What the writer said of each write, as the thread that made it hears it.
struct Reports
{
    explicit Reports(JournalWriter &writer)
    {
        QObject::connect(&writer, &JournalWriter::written, &context, [this](const QString &reason) {
            reasons.append(reason);
            onOwnThread = onOwnThread && QThread::currentThread() == context.thread();
        });
    }
    QObject context;
    QStringList reasons;
    bool onOwnThread = true;
};

} // namespace

class TestPageJournal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stateFolder_data();
    void stateFolder();
    void oneFolderForEachWorkingFolder();
    void eachRunKeepsItsOwnJournal();
    void latestEarlierIsTheOneWrittenLast();
    void keepsTheLastTenRuns();
    void unwritableStateFolder();
    void writerKeepsToTheLatestPage_data();
    void writerKeepsToTheLatestPage();
    void writeNowLeavesTheLatestPage_data();
    void writeNowLeavesTheLatestPage();
    void writerEndsWithWhatWaits();
    void writerReportsFailure();
};

void TestPageJournal::stateFolder_data()
{
    QTest::addColumn<QByteArray>("xdgStateHome");
    QTest::addColumn<QString>("expected");
    const QString home = QDir::homePath();
    QTest::newRow("XDG_STATE_HOME") << QByteArray("/var/state") << QStringLiteral("/var/state/kvarnis");
    QTest::newRow("unset") << QByteArray() << home + QStringLiteral("/.local/state/kvarnis");
    // A relative path is no base directory.
    QTest::newRow("relative") << QByteArray("state") << home + QStringLiteral("/.local/state/kvarnis");
}

void TestPageJournal::stateFolder()
{
    QFETCH(QByteArray, xdgStateHome);
    QFETCH(QString, expected);
    TestEnv env(false);
    if (xdgStateHome.isEmpty())
        qunsetenv("XDG_STATE_HOME");
    else
        qputenv("XDG_STATE_HOME", xdgStateHome);
    QCOMPARE(PageJournal::defaultStateFolder(), expected);
}

void TestPageJournal::oneFolderForEachWorkingFolder()
{
    const QString state = QStringLiteral("/state/kvarnis");
    const QString site = PageJournal::folderFor(QStringLiteral("/home/anna/Мой сайт"), state);
    // Readable, and its own: the working folder's name and a hash of its path.
    QVERIFY2(QRegularExpression(QStringLiteral("^/state/kvarnis/Мой_сайт-[0-9a-f]{16}$")).match(site).hasMatch(), qPrintable(site));
    QCOMPARE(PageJournal::folderFor(QStringLiteral("/home/anna/Мой сайт/"), state), site);
    // Another folder of the same name is another folder.
    QVERIFY(PageJournal::folderFor(QStringLiteral("/home/boris/Мой сайт"), state) != site);
    // Nothing of the working folder's name leaves the state folder or hides it.
    for (const QString &working : {QStringLiteral("/"), QStringLiteral("/home/.."), QStringLiteral("/home/.hidden"),
                                   QStringLiteral("/tmp/a\\b*?")}) {
        const QString folder = PageJournal::folderFor(working, state);
        QCOMPARE(QFileInfo(folder).path(), state);
        QVERIFY2(!QFileInfo(folder).fileName().startsWith(u'.'), qPrintable(folder));
    }
}

void TestPageJournal::eachRunKeepsItsOwnJournal()
{
    // Two runs in one working folder, at once or one after the other.
    TestEnv env(false);
    const QString state = env.stateHome() + QStringLiteral("/kvarnis");
    PageJournal first(env.folder(), state);
    QTest::qWait(2); // the second run starts later
    PageJournal second(env.folder(), state);
    QVERIFY(first.path() != second.path());
    QCOMPARE(QFileInfo(first.path()).path(), PageJournal::folderFor(env.folder(), state));

    QVERIFY(first.write("first\r\n"));
    // Exact bytes: a lone CR, a lone LF, no-break space, 0x98.
    const QByteArray odd = "a\rb\nc\xA0\x98";
    QVERIFY(second.write(odd));
    QVERIFY(first.write("first, later\r\n"));
    QCOMPARE(contentOf(first.path()), QByteArray("first, later\r\n"));
    QCOMPARE(contentOf(second.path()), odd);

    // The second run finds the first one's; the first finds none of a later run.
    const auto earlier = second.latestEarlier();
    QVERIFY(earlier);
    QCOMPARE(earlier->path, first.path());
    QCOMPARE(PageJournal::read(*earlier, 1000), QByteArray("first, later\r\n"));
    QVERIFY(!first.latestEarlier());
    QVERIFY_THROWS_EXCEPTION(Error, PageJournal::read(*earlier, 5));
    // Nothing else was left in the folder.
    QCOMPARE(namesIn(first.folder()).size(), 2);
}

void TestPageJournal::latestEarlierIsTheOneWrittenLast()
{
    TestEnv env(false);
    const QString state = env.stateHome() + QStringLiteral("/kvarnis");
    const QString folder = PageJournal::folderFor(env.folder(), state);
    const QDateTime now = QDateTime::currentDateTime();
    plantJournal(folder, QStringLiteral("20200101T000000000"), deadPid, "oldest run, written last", now.addSecs(-60));
    plantJournal(folder, QStringLiteral("20200102T000000000"), deadPid, "newer run, written before", now.addSecs(-3600));
    // A run that starts later than this one, and names that are no journal.
    plantJournal(folder, QStringLiteral("29990101T000000000"), deadPid, "a later run", now);
    QFile(folder + QStringLiteral("/run-notes.html")).open(QIODevice::WriteOnly);
    PageJournal journal(env.folder(), state);
    const auto earlier = journal.latestEarlier();
    QVERIFY(earlier);
    QCOMPARE(PageJournal::read(*earlier, 1000), QByteArray("oldest run, written last"));
    QCOMPARE(earlier->size, qint64(24));
    QCOMPARE(earlier->written.toSecsSinceEpoch(), now.addSecs(-60).toSecsSinceEpoch());

    TestEnv empty(false);
    QVERIFY(!PageJournal(empty.folder(), empty.stateHome() + QStringLiteral("/kvarnis")).latestEarlier());
}

void TestPageJournal::keepsTheLastTenRuns()
{
    TestEnv env(false);
    const QString state = env.stateHome() + QStringLiteral("/kvarnis");
    const QString folder = PageJournal::folderFor(env.folder(), state);
    QStringList runs;
    for (int day = 10; day < 24; ++day)
        runs.append(QFileInfo(plantJournal(folder, QStringLiteral("202001%1T000000000").arg(day), deadPid, "page")).fileName());
    // The oldest of all, of a program that still runs (this one): kept.
    const QString running = QFileInfo(plantJournal(folder, QStringLiteral("20190101T000000000"), ::getpid(), "mine")).fileName();
    // Files no run of the program wrote as journals, and what a killed write left.
    const QStringList others = {QStringLiteral("notes.txt"), QStringLiteral("run-x.html"), QStringLiteral(".kvarnis-1-abc.new"),
                                QStringLiteral("page.html.wLbFwj")};
    for (const QString &name : others)
        QFile(folder + u'/' + name).open(QIODevice::WriteOnly);
    QFile(folder + QStringLiteral("/.kvarnis-99999999-abc.new")).open(QIODevice::WriteOnly);

    PageJournal journal(env.folder(), state);
    QVERIFY(journal.write("this run"));
    QStringList expected = runs.mid(runs.size() - (PageJournal::KeptRuns - 1)) + others;
    expected << running << QFileInfo(journal.path()).fileName();
    expected.sort();
    QCOMPARE(namesIn(folder), expected);
}

void TestPageJournal::unwritableStateFolder()
{
    // The state folder's place is taken by a file: nothing can be written,
    // and the reason is told.
    TestEnv env(false);
    QFile file(env.stateHome());
    QVERIFY(file.open(QIODevice::WriteOnly));
    PageJournal journal(env.folder(), env.stateHome() + QStringLiteral("/kvarnis"));
    QVERIFY(!journal.write("page"));
    QCOMPARE(journal.errorString(), systemReason(ENOTDIR));
    QVERIFY(!journal.latestEarlier());
}

void TestPageJournal::writerKeepsToTheLatestPage_data()
{
    // Pages handed to the writer, the first one's write held up until all
    // are handed over; "start" is what the journal holds at first.
    QTest::addColumn<QByteArrayList>("handed");
    QTest::addColumn<QByteArrayList>("written");
    QTest::newRow("one page") << QByteArrayList{"A"} << QByteArrayList{"A"};
    QTest::newRow("the same page twice") << QByteArrayList{"A", "A"} << QByteArrayList{"A"};
    QTest::newRow("the page the journal holds") << QByteArrayList{"start"} << QByteArrayList{};
    QTest::newRow("a newer page replaces the one waiting") << QByteArrayList{"A", "B", "C", "D"} << QByteArrayList{"A", "D"};
    QTest::newRow("back to the page being written") << QByteArrayList{"A", "B", "A"} << QByteArrayList{"A"};
    QTest::newRow("back to the page held before") << QByteArrayList{"A", "B", "start"} << QByteArrayList{"A", "start"};
}

void TestPageJournal::writerKeepsToTheLatestPage()
{
    QFETCH(QByteArrayList, handed);
    QFETCH(QByteArrayList, written);
    SlowDisk disk;
    Reports reports(*disk.writer);
    for (const QByteArray &page : handed) {
        disk.writer->writeSoon(page);
        if (!written.isEmpty())
            disk.waitEntered(1); // the first write is under way
    }
    disk.open();
    disk.writer->waitForWrites();
    QCOMPARE(disk.written(), written);
    if (written.isEmpty())
        QVERIFY(!QFileInfo::exists(disk.journal.path()));
    else
        QCOMPARE(contentOf(disk.journal.path()), written.last());
    // Each write is told, on the thread that owns the writer.
    QCoreApplication::processEvents();
    QCOMPARE(reports.reasons, QStringList(written.size(), QString()));
    QVERIFY(reports.onOwnThread);
}

void TestPageJournal::writeNowLeavesTheLatestPage_data()
{
    // Pages handed to the writer's thread, the first one's write under way
    // on a slow disk, then the page written at once, as at the end.
    QTest::addColumn<QByteArrayList>("handed");
    QTest::addColumn<QByteArray>("last");
    QTest::newRow("nothing handed over") << QByteArrayList{} << QByteArray("C");
    QTest::newRow("a write under way") << QByteArrayList{"A"} << QByteArray("C");
    QTest::newRow("a write under way and one waiting") << QByteArrayList{"A", "B"} << QByteArray("C");
    QTest::newRow("the page being written") << QByteArrayList{"A"} << QByteArray("A");
    QTest::newRow("the page waiting") << QByteArrayList{"A", "B"} << QByteArray("B");
}

void TestPageJournal::writeNowLeavesTheLatestPage()
{
    QFETCH(QByteArrayList, handed);
    QFETCH(QByteArray, last);
    SlowDisk disk;
    for (const QByteArray &page : handed) {
        disk.writer->writeSoon(page);
        disk.waitEntered(1);
    }
    disk.openSoon();
    disk.writer->writeNow(last);
    // When it returns, the journal holds the page, whole, and nothing is
    // half written.
    QCOMPARE(contentOf(disk.journal.path()), last);
    QCOMPARE(namesIn(disk.journal.folder()), QStringList{QFileInfo(disk.journal.path()).fileName()});
    const QByteArrayList written = disk.written();
    QCOMPARE(written.first(), handed.value(0, last));
    QCOMPARE(written.last(), last);
    // Nothing older is written after it.
    disk.writer->waitForWrites();
    QCOMPARE(disk.written(), written);
    QCOMPARE(contentOf(disk.journal.path()), last);
}

void TestPageJournal::writerEndsWithWhatWaits()
{
    SlowDisk disk;
    disk.writer->writeSoon("A");
    disk.waitEntered(1);
    disk.writer->writeSoon("B");
    disk.openSoon();
    disk.writer.reset();
    QCOMPARE(disk.written(), QByteArrayList({"A", "B"}));
    QCOMPARE(contentOf(disk.journal.path()), QByteArray("B"));
}

void TestPageJournal::writerReportsFailure()
{
    SlowDisk disk;
    disk.open();
    Reports reports(*disk.writer);
    // The state folder's place is taken by a file.
    QFile blocker(disk.env.stateHome());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    disk.writer->writeSoon("A");
    disk.writer->waitForWrites();
    QCoreApplication::processEvents();
    QCOMPARE(reports.reasons, QStringList{systemReason(ENOTDIR)});
    QVERIFY(reports.onOwnThread);

    // The journal does not hold the page: it is tried again when next handed over.
    QVERIFY(blocker.remove());
    disk.writer->writeSoon("A");
    disk.writer->waitForWrites();
    QCoreApplication::processEvents();
    QCOMPARE(reports.reasons, QStringList({systemReason(ENOTDIR), QString()}));
    QCOMPARE(contentOf(disk.journal.path()), QByteArray("A"));
}

QTEST_MAIN(TestPageJournal)
#include "tst_pagejournal.moc"
