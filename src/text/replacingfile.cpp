#include "text/replacingfile.h"

#include "text/filenames.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {
namespace {

// The name of a new version while it is written: hidden, and the program's
// own by its form, ".kvarnis-PID-RANDOM.new", so that a later start can tell
// what a killed program left from anything else in the folder, and whether
// the program that is writing it still runs.
QString temporaryName()
{
    return QStringLiteral(".kvarnis-%1-%2.new")
        .arg(qint64(::getpid()))
        .arg(QString::number(QRandomGenerator::global()->generate64(), 36));
}

// The number of the process that writes a temporary file so named; 0 for
// any other name.
qint64 writerOf(const QString &name)
{
    static const QRegularExpression form(QStringLiteral("^\\.kvarnis-([1-9][0-9]{0,9})-[0-9a-z]{1,13}\\.new$"));
    const QRegularExpressionMatch match = form.match(name);
    const qint64 pid = match.hasMatch() ? match.captured(1).toLongLong() : 0;
    return pid <= std::numeric_limits<pid_t>::max() ? pid : 0;
}

} // namespace

bool processRuns(qint64 pid)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    // A process of another user answers EPERM.
    return pid == qint64(::getpid()) || ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

void syncFolder(const QString &folder)
{
    // A folder that cannot be opened for reading (write and search only)
    // cannot be flushed; its rename still stands.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

void removeStrayTemporaries(const QString &folder)
{
    // A folder whose name Qt cannot spell is listed through a descriptor of it.
    const fileNames::QtSpelling spelled(folder + QStringLiteral("/."));
    if (spelled.path().isEmpty())
        return;
    const QDir dir(spelled.path());
    for (const QString &name : dir.entryList({QStringLiteral(".kvarnis-*.new")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        const qint64 writer = writerOf(name);
        if (writer != 0 && !processRuns(writer))
            QFile::remove(dir.filePath(name));
    }
}

ReplacingFile::ReplacingFile(const QString &target)
    : m_target(target)
{
}

ReplacingFile::~ReplacingFile()
{
    m_file.close();
    if (m_created && !m_committed)
        QFile::remove(m_file.fileName());
}

bool ReplacingFile::open()
{
    // The new version is written under a fresh name beside the target; the
    // rename that puts it in place replaces a symbolic link there itself.
    m_file.setFileName(QFileInfo(m_target).path() + u'/' + temporaryName());
    // Its owner's alone until commit gives it its permissions.
    errno = 0;
    m_created = m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (m_created)
        return true;
    m_error = errno; // the reason in the system's words, as every other file error gives it
    const QString folder = QFileInfo(m_target).path();
    // EACCES for a folder without write permission, EPERM for an immutable one.
    m_folderRefused = ::access(QFile::encodeName(folder).constData(), W_OK) != 0 && (errno == EACCES || errno == EPERM);
    return false;
}

bool ReplacingFile::commit()
{
    if (!m_file.isOpen() || !m_file.flush())
        return false;
    const int fd = int(m_file.handle());
    struct stat earlier{};
    if (::stat(QFile::encodeName(m_target).constData(), &earlier) == 0) {
        if (::fchown(fd, earlier.st_uid, earlier.st_gid) != 0) {
            // Not ours to give away: the new version stays the user's own.
        }
        ::fchmod(fd, earlier.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    // On the disk before it takes the target's place.
    if (::fdatasync(fd) != 0)
        return false;
    m_file.close();
    if (m_file.error() != QFileDevice::NoError)
        return false;
    if (::rename(QFile::encodeName(m_file.fileName()).constData(), QFile::encodeName(m_target).constData()) != 0)
        return false;
    m_committed = true;
    syncFolder(QFileInfo(m_target).path());
    return true;
}

} // namespace kv
