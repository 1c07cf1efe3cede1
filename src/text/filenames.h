#pragma once
// The one resolver from a file name as the program spells it
// ("update\Code1.txt", "code.txt", "C:\temp\RU.txt") to a path of the file
// system, and the one place that holds the working folder.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace kv::fileNames {

// Paths are the file system's bytes. A path that is valid UTF-8 reads as
// QFile::decodeName reads it; every byte that is not part of valid UTF-8
// becomes one character U+DC80..U+DCFF instead of U+FFFD, so that
// encodeName() gives back exactly the bytes the file system gave (Qt's own
// pair would lose them, and the file with them).
QString decodeName(QByteArrayView native);
QByteArray encodeName(QStringView path);
// Whether Qt's own file classes can spell `path` (it keeps no such byte).
bool qtCanSpell(QStringView path);
// `path` as a message shows it: bytes that are not UTF-8 read as
// Windows-1251, the code page of the program and of the archives such
// names come from.
QString displayName(const QString &path);

// What the file system says of a path.
struct Status
{
    bool entry = false;  // the name exists, a dangling link included
    bool link = false;   // it is a symbolic link
    bool exists = false; // it leads to something (links followed)
    bool folder = false; // ... that is a folder
    bool file = false;   // ... that is a regular file
};
Status status(const QString &path);
// The folder a path lies in ("/" for "/x").
QString folderOf(const QString &path);
// Where a symbolic link points, as an absolute path; empty for anything else.
QString linkTarget(const QString &path);

// The working folder: the folder the program started in, by its absolute
// path, for the whole run. Removed, it is not looked for elsewhere: every
// name below it then fails as a missing folder does, and once a folder of
// that name exists again the names lead there. Held at the first use
// unless set.
QString workingFolder();
// Holds the current folder as the working folder (the program does so as
// it starts).
void holdWorkingFolder();
// Holds `folder` as the working folder (tests and tools that move between
// folders); an empty one holds the current folder at the next use.
void setWorkingFolder(const QString &folder);
// Makes the process's current folder the working folder again (a folder of
// its name made anew), for the programs it starts and the file dialog;
// false where it does not exist.
bool enterWorkingFolder();

// "\" separates folders; a relative name is taken against the working
// folder; "C:\" is the drive root below. On a case-sensitive file system a
// component whose exact spelling does not exist is matched without regard
// to ASCII case (the first such entry in byte order); an entry whose name
// is not UTF-8 is also found by its name read as Windows-1251 and by the
// spelling with U+FFFD that Qt's file dialog hands over. A missing
// component keeps the given spelling.
QString resolve(const QString &name);

// The folder that stands for the drive root "C:\". Defaults to the per-user
// folder kvarnis/drive_c under the generic data location.
QString driveRoot();
void setDriveRoot(const QString &folder);

// The same file under a name that Qt's own file classes can spell: the path
// itself where they can, else its name in a descriptor of its folder
// ("/proc/self/fd/N/name"), held open while this object lives. Empty when
// neither works (the folder is gone, or the name itself is not UTF-8).
class QtSpelling
{
public:
    explicit QtSpelling(const QString &path);
    ~QtSpelling();
    QtSpelling(const QtSpelling &) = delete;
    QtSpelling &operator=(const QtSpelling &) = delete;
    const QString &path() const { return m_path; }

private:
    int m_folder = -1;
    QString m_path;
};

} // namespace kv::fileNames
