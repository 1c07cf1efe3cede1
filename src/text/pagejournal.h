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
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace kv {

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

} // namespace kv
