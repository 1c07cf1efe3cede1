#pragma once
// A new version of a file, written beside it and put in its place only when
// complete and on the disk: a failure at any point (a full disk, a crash, a
// power failure, a broken transfer) leaves the earlier file or the new one,
// whole, and nothing else behind but, after a crash, a temporary file whose
// name says it is the program's own, which the next start removes.
#include <QFile>
#include <QString>

namespace kv {

class ReplacingFile
{
public:
    // `target` is the path whose directory entry is replaced; a symbolic
    // link there is replaced itself (resolve links first to write through
    // them).
    explicit ReplacingFile(const QString &target);
    // Without a commit (or when it fails) the new version is removed.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    // Creates the new version beside the target; false when the folder
    // takes no new file (then folderRefused() tells whether for want of
    // permission, and device().errorString() why).
    bool open();
    bool folderRefused() const { return m_folderRefused; }
    // The system's error number of a failed open(), 0 where there was none.
    int error() const { return m_error; }
    QFileDevice &device() { return m_file; }
    // Flushes the new version to the disk, renames it over the target and
    // flushes the folder. An earlier file's permissions (and owner, where
    // allowed) carry over; a new file gets the usual ones for the user.
    bool commit();

private:
    QString m_target;
    QFile m_file;
    bool m_folderRefused = false;
    bool m_created = false;
    bool m_committed = false;
    int m_error = 0;
};

// Flushes a folder's entries (a rename in it) to the disk.
void syncFolder(const QString &folder);

// Whether the process `pid` of this machine still runs (one of another user
// included).
bool processRuns(qint64 pid);

// Removes from `folder` the temporary files of ReplacingFile that a program
// killed while writing left behind: files whose name is one the program
// gives its temporary files and whose program no longer runs. Nothing else
// is touched, nor the temporary file of a save going on in another copy of
// the program.
void removeStrayTemporaries(const QString &folder);

} // namespace kv
