/*
 * Keeps one journal file of a page per run, in a subfolder of the state folder chosen per working
 * folder, and writes it from a background thread. PageJournal names its file from the run's start
 * time, process id and a per-process counter, and writes it through ReplacingFile. After its first
 * successful write, it prunes journals beyond KeptRuns whose processes no longer run.
 * latestEarlier picks the most recently written journal of an earlier run, and read loads it up to
 * a size limit. JournalWriter owns one thread that writes the latest page handed to writeSoon and
 * skips a page whose digest matches what the journal last held; writeNow and waitForWrites
 * coordinate with it through one mutex and one condition variable.
 */
#include "text/pagejournal.h"

#include "text/errors.h"
#include "text/replacingfile.h"

#include <QAtomicInt>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kv {
namespace {

// When a run started (UTC, to the millisecond), which process it is, and a
// number that tells apart journals one process keeps at once. Runs compare
// in the order they started.
struct Run
{
    QString started;
    qint64 pid = 0;
    int number = 0;

    bool operator<(const Run &other) const
    {
        // The start time is a fixed-width string of digits, so string order is time order. Process
        // id and counter break ties.
        return std::tie(started, pid, number) < std::tie(other.started, other.pid, other.number);
    }
};

QString journalName(const Run &run)
{
    return QStringLiteral("run-%1-%2-%3.html").arg(run.started).arg(run.pid).arg(run.number);
}

// The run whose journal has this name; nothing for any other name.
std::optional<Run> runOf(const QString &name)
{
    // The exact form keeps other files in the folder, such as temporaries, from ever being taken
    // for journals.
    static const QRegularExpression form(QStringLiteral("^run-(\\d{8}T\\d{9})-([1-9]\\d{0,9})-(\\d{1,6})\\.html$"));
    const QRegularExpressionMatch match = form.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    return Run{match.captured(1), match.captured(2).toLongLong(), match.captured(3).toInt()};
}

Run thisRun()
{
    // Shared by every PageJournal in the process. Two made in the same millisecond still get
    // different names.
    static QAtomicInt journals;
    return Run{QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz")), qint64(::getpid()),
               journals.fetchAndAddRelaxed(1)};
}

// Makes `folder` and every missing folder above it, for its owner alone,
// as the state folder should be; the reason when it cannot.
QString makeFolder(const QString &folder)
{
    // Folders are made top-down by recursion, each with mode 0700 (subject to the umask).
    if (QFileInfo(folder).isDir())
        return {};
    const QString parent = QFileInfo(folder).path();
    // A root's parent is itself, which stops the recursion.
    if (parent != folder) {
        const QString reason = makeFolder(parent);
        if (!reason.isEmpty())
            return reason;
    }
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) == 0)
        return {};
    // A folder made meanwhile by someone else also lands here, and counts as success.
    if (errno == EEXIST) // something that is no folder stands in its place
        return QFileInfo(folder).isDir() ? QString() : systemReason(ENOTDIR);
    return systemReason(errno);
}

} // namespace

PageDigest PageDigest::of(const QByteArray &bytes)
{
    // Two pages with the same size and hash are taken as the same page, without comparing their
    // bytes.
    return {bytes.size(), qHash(bytes)};
}

// Folder and name are fixed here, so every write of this journal replaces the same file.
PageJournal::PageJournal(const QString &workingFolder, const QString &stateFolder)
    : m_folder(folderFor(workingFolder, stateFolder))
    , m_name(journalName(thisRun()))
{
}

QString PageJournal::defaultStateFolder()
{
    // XDG_STATE_HOME is used only when it is absolute, as the XDG base directory rules ask.
    // Otherwise ~/.local/state is used.
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    return (QDir::isAbsolutePath(state) ? state : QDir::homePath() + QStringLiteral("/.local/state")) + QStringLiteral("/kvarnis");
}

QString PageJournal::folderFor(const QString &workingFolder, const QString &stateFolder)
{
    // cleanPath makes "/a/b/" and "/a/b" share one folder.
    const QString folder = QDir::cleanPath(workingFolder);
    // Readable: the working folder's own name, only letters, digits, '.',
    // '_' and '-', at most 40 of them; unique: a hash of the whole path.
    QString readable = QFileInfo(folder).fileName().left(40);
    // isLetterOrNumber is not limited to ASCII, so non-ASCII letters stay. "/home/u/My Site" gives
    // "My_Site".
    for (QChar &c : readable)
        if (!c.isLetterOrNumber() && c != u'.' && c != u'_' && c != u'-')
            c = u'_';
    // Root has no name and gets "_". A leading "." is prefixed so the folder is not hidden.
    if (readable.isEmpty() || readable.startsWith(u'.'))
        readable.prepend(u'_');
    const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(folder), QCryptographicHash::Sha256).toHex().left(16);
    return stateFolder + u'/' + readable + u'-' + QString::fromLatin1(hash);
}

QString PageJournal::path() const
{
    return m_folder + u'/' + m_name;
}

bool PageJournal::write(const QByteArray &page)
{
    // The folder is checked on every write, so one removed during the run is made again.
    m_error = makeFolder(m_folder);
    if (!m_error.isEmpty())
        return false;
    ReplacingFile journal(path());
    if (!journal.open()) {
        m_error = journal.device().errorString();
        return false;
    }
    if (journal.device().write(page) != page.size() || !journal.commit()) {
        // errno is saved before any other call can change it.
        const int error = errno;
        m_error = journal.device().error() != QFileDevice::NoError ? journal.device().errorString() : systemReason(error);
        return false;
    }
    // Pruning happens once, after this run's own file is in place.
    if (!m_tidied) {
        m_tidied = true;
        tidyFolder();
    }
    return true;
}

void PageJournal::tidyFolder()
{
    removeStrayTemporaries(m_folder);
    std::vector<std::pair<Run, QString>> runs;
    for (const QString &name : QDir(m_folder).entryList({QStringLiteral("run-*.html")}, QDir::Files | QDir::NoSymLinks))
        if (const auto run = runOf(name))
            runs.emplace_back(*run, name);
    // Sorted newest first. The first KeptRuns are kept whatever their state.
    std::sort(runs.begin(), runs.end(), [](const auto &a, const auto &b) { return b.first < a.first; });
    for (size_t i = KeptRuns; i < runs.size(); ++i) {
        const auto &[run, name] = runs[i];
        if (name != m_name && !processRuns(run.pid))
            QFile::remove(m_folder + u'/' + name);
    }
}

std::optional<PageJournal::Earlier> PageJournal::latestEarlier() const
{
    const std::optional<Run> self = runOf(m_name);
    std::optional<Earlier> latest;
    std::optional<Run> latestRun;
    const QFileInfoList entries = QDir(m_folder).entryInfoList({QStringLiteral("run-*.html")}, QDir::Files, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        const std::optional<Run> run = runOf(entry.fileName());
        // Only runs that started before this one count.
        if (!run || !(*run < *self))
            continue;
        const QDateTime written = entry.lastModified();
        // The newest by modification time wins. On a tie, the later run wins.
        if (latest && (written < latest->written || (written == latest->written && *run < *latestRun)))
            continue;
        latest = Earlier{entry.filePath(), written, entry.size()};
        latestRun = run;
    }
    return latest;
}

QByteArray PageJournal::read(const Earlier &journal, qsizetype limit)
{
    QFile file(journal.path);
    if (!file.open(QIODevice::ReadOnly))
        throw cannotOpenFile(journal.path, trimmedReason(file.errorString()));
    // The size is checked before reading and again after, for a file that grows in between.
    if (file.size() > limit)
        throw textExceedsCapacity();
    const QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit)
        throw textExceedsCapacity();
    return bytes;
}

JournalWriter::JournalWriter(Write write, PageDigest holds)
    : m_write(std::move(write))
    , m_holds(holds)
    , m_thread([this] { run(); })
{
}

JournalWriter::~JournalWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        // The thread still writes a page waiting at this point before it returns, because run
        // prefers a waiting page to ending.
        m_ending = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void JournalWriter::writeSoon(const QByteArray &page)
{
    {
        const std::lock_guard lock(m_mutex);
        m_waiting = page; // in place of an older one still waiting
    }
    m_changed.notify_all();
}

void JournalWriter::writeNow(const QByteArray &page)
{
    std::unique_lock lock(m_mutex);
    // A page that was waiting is dropped in favour of this one. The wait lets a write already
    // under way finish first, and then this one is written on the caller's thread.
    m_waiting.reset();
    m_changed.wait(lock, [this] { return !m_writing; });
    write(lock, page);
}

void JournalWriter::waitForWrites()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_waiting && !m_writing; });
}

void JournalWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Wakes for a waiting page once no write is under way, or for the end.
        m_changed.wait(lock, [this] { return (m_waiting && !m_writing) || m_ending; });
        // What was handed over is written before the end.
        if (m_waiting && !m_writing)
            write(lock, *std::exchange(m_waiting, std::nullopt));
        else if (m_ending)
            return;
    }
}

void JournalWriter::write(std::unique_lock<std::mutex> &lock, const QByteArray &page)
{
    // Only the one writing changes what the journal holds.
    m_writing = true;
    const PageDigest holds = m_holds;
    // The file is written without the lock, so writeSoon never waits on disk.
    lock.unlock();
    const PageDigest digest = PageDigest::of(page);
    const bool changed = digest != holds;
    QString reason;
    if (changed) {
        reason = m_write(page);
        // Said before anyone waiting for the write goes on.
        Q_EMIT written(reason);
    }
    lock.lock();
    m_writing = false;
    // Only a successful write updates the digest. After a failure, the same page is written again
    // the next time it comes.
    if (changed && reason.isEmpty())
        m_holds = digest;
    // Wakes run, anyone in writeNow, and anyone in waitForWrites.
    m_changed.notify_all();
}

} // namespace kv
