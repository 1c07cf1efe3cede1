#pragma once
// The page's recovery journal: copies of the page editor's exact bytes, so
// that a page is not lost when the program ends without saving (a close, a
// crash, a kill, a power cut).
//
// The journals live in the user's state folder ($XDG_STATE_HOME/kvarnis,
// else ~/.local/state/kvarnis), in a folder of their own for each working
// folder, named after it: its last component, made safe, and a hash of its
// whole absolute path ("work-1f3a9c0e52b7d468"). Each run writes a journal
// of its own there, named after the moment it started (UTC) and its process
// ("run-20261213T140512345-4711-0.html"), so a run never overwrites the
// journal of another, earlier or still running. The journals of the last
// ten runs are kept.
//
// JournalWriter writes them off the user-interface thread, so that the
// window never waits for the disk.
#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace kv {

// What tells a changed page from the same one without keeping a copy of it:
// its size and a 64-bit hash of its bytes.
struct PageDigest
{
    qsizetype size = 0;
    size_t hash = 0;

    static PageDigest of(const QByteArray &bytes);
    bool operator==(const PageDigest &) const = default;
};

class PageJournal
{
public:
    // The journals of `workingFolder` (an absolute path) in `stateFolder`.
    explicit PageJournal(const QString &workingFolder, const QString &stateFolder = defaultStateFolder());

    // $XDG_STATE_HOME/kvarnis where XDG_STATE_HOME is an absolute path, else
    // ~/.local/state/kvarnis.
    static QString defaultStateFolder();
    // The folder of the journals of `workingFolder`.
    static QString folderFor(const QString &workingFolder, const QString &stateFolder);
    // How many runs keep their journals.
    static constexpr int KeptRuns = 10;

    QString folder() const { return m_folder; }
    // This run's journal.
    QString path() const;

    // Writes `page` as this run's journal, replacing it whole (flushed to
    // the disk, renamed into place). False, with errorString(), when it
    // cannot be written; the page is never touched.
    bool write(const QByteArray &page);
    QString errorString() const { return m_error; }

    // A journal of a run that started before this one.
    struct Earlier
    {
        QString path;
        QDateTime written;
        qint64 size = 0;
    };
    // The one written last of them: one look at the folder.
    std::optional<Earlier> latestEarlier() const;
    // Its bytes, exactly. Throws "Cannot open file ...", or "Text exceeds
    // memo capacity" beyond `limit` bytes.
    static QByteArray read(const Earlier &journal, qsizetype limit);

private:
    // Once per run, with the first journal: removes the journals of all but
    // the last KeptRuns runs, never one whose program still runs, and what
    // a killed write left.
    void tidyFolder();

    QString m_folder;
    QString m_name;
    QString m_error;
    bool m_tidied = false;
};

// Writes a journal on a thread of its own: one page at a time, in the order
// they were handed over, and a page handed over while an older one still
// waits takes its place, so a slow disk never builds a queue. A page the
// journal holds already is not written again.
class JournalWriter : public QObject
{
    Q_OBJECT

public:
    // Writes one page whole; returns the reason it could not, or nothing.
    using Write = std::function<QString(const QByteArray &page)>;
    // `holds`: what the journal holds at first.
    JournalWriter(Write write, PageDigest holds);
    // Writes what was handed over before it returns.
    ~JournalWriter() override;
    JournalWriter(const JournalWriter &) = delete;
    JournalWriter &operator=(const JournalWriter &) = delete;

    // Hands `page` to the thread; returns at once.
    void writeSoon(const QByteArray &page);
    // Writes `page` on this thread before it returns: a page still waiting
    // is dropped for it, a write under way is waited for. For the end of
    // the program.
    void writeNow(const QByteArray &page);
    // Waits until every page handed over has been written (or failed).
    void waitForWrites();

Q_SIGNALS:
    // After each write, queued to the writer's own thread when written on
    // the other: `reason` is empty when the page was written.
    void written(const QString &reason);

private:
    void run();
    // With the lock held and no write under way: writes `page` with the
    // lock released unless the journal holds it, says how it went, and
    // notes what the journal then holds.
    void write(std::unique_lock<std::mutex> &lock, const QByteArray &page);

    Write m_write;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // What the journal holds, whether a page is being written, the page
    // waiting.
    PageDigest m_holds;
    bool m_writing = false;
    std::optional<QByteArray> m_waiting;
    bool m_ending = false;
    std::thread m_thread;
};

} // namespace kv
