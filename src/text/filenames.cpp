/*
 * Turns the program's file names into host paths. A drive letter maps to a folder under the drive
 * root, and either slash separates components. On a host other than Windows, each component is
 * matched against the folder's entries exactly or without regard to ASCII case. A name whose bytes
 * are not UTF-8 travels in a QString with each stray byte as a character U+DC80..U+DCFF
 * (decodeName); encodeName turns such a name back into its bytes, and displayName shows those
 * bytes as Windows-1251. The working folder is captured once and held in static state until it is
 * set or captured again.
 */
#include "text/filenames.h"

#include "text/codepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#ifndef Q_OS_WIN
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kv::fileNames {
namespace {

// An empty setting means the default folder under the generic data location (driveRoot).
QString &driveRootSetting()
{
    static QString root;
    return root;
}

// Empty until workingFolder first captures the process's folder; after that, a change of the
// process's folder does not show until holdWorkingFolder or setWorkingFolder.
QString &heldFolder()
{
    static QString folder;
    return folder;
}

// Only an ASCII letter followed by ':' counts, so a name such as "C:" or "d:\x" qualifies but a
// non-ASCII letter does not.
bool isDriveName(const QString &name)
{
    return name.size() >= 2 && name.at(1) == u':' && name.at(0).isLetter() && name.at(0).unicode() < 0x80;
}

// A byte kept as it is, outside UTF-8: U+DC80..U+DCFF.
constexpr char16_t KeptByte = 0xDC00;
// Subtracting KeptByte gives the byte back, in 0x80..0xFF; bytes below 0x80 are always valid
// one-byte UTF-8, so they are never kept.
bool isKeptByte(char16_t c)
{
    return c >= 0xDC80 && c <= 0xDCFF;
}

// The length of the valid UTF-8 sequence at `p` (RFC 3629: no overlong
// forms, no surrogates, nothing above U+10FFFF), or 0.
int sequenceLength(const unsigned char *p, const unsigned char *end)
{
    const unsigned char lead = *p;
    if (lead < 0x80)
        return 1;
    int length;
    // The narrowed second-byte ranges below keep out overlong forms (after E0 and F0), surrogates
    // (after ED) and code points above U+10FFFF (after F4).
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        // This covers a continuation byte, the overlong leads C0 and C1, and leads F5 to FF.
        return 0;
    }
    // A sequence cut short by the end of the name is invalid, so each of its bytes is kept on its
    // own.
    if (end - p < length || p[1] < low || p[1] > high)
        return 0;
    for (int i = 2; i < length; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF)
            return 0;
    return length;
}

#ifndef Q_OS_WIN
// The folder the process is in. A folder removed under it still has its
// name in /proc, marked " (deleted)".
QString currentFolder()
{
    // The buffer is doubled on ERANGE up to about 1 MiB. Any other failure, or a longer path,
    // falls back to the /proc link, and if that cannot be read either, the link's own path is
    // returned.
    QByteArray buffer(4096, Qt::Uninitialized);
    while (!::getcwd(buffer.data(), size_t(buffer.size()))) {
        if (errno != ERANGE || buffer.size() > (1 << 20)) {
            QByteArray link(4096, Qt::Uninitialized);
            const ssize_t n = ::readlink("/proc/self/cwd", link.data(), size_t(link.size()));
            if (n <= 0)
                return QStringLiteral("/proc/self/cwd");
            link.truncate(n);
            // The ten bytes chopped are exactly " (deleted)".
            if (link.endsWith(" (deleted)"))
                link.chop(10);
            return decodeName(link);
        }
        buffer.resize(buffer.size() * 2);
    }
    // The view stops at the terminating zero that getcwd wrote.
    return decodeName(QByteArrayView(buffer.constData()));
}

// The entry of `folder` named `component`: matched exactly, else without
// regard to ASCII case; else an entry whose name is not UTF-8 by the name it
// reads as (in Windows-1251, as the program spells names and messages show
// them, or with U+FFFD, as Qt's file dialog hands it over). Empty when there
// is none; of several, the first in byte order.
QString matchInFolder(const QString &folder, const QString &component)
{
    // The exact spelling is tried first with one lstat before the folder is read.
    if (status(folder + u'/' + component).entry)
        return component;
    QList<QByteArray> entries;
    if (DIR *dir = ::opendir(encodeName(folder).constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                entries.append(QByteArray(entry->d_name));
        }
        ::closedir(dir);
    }
    // Sorting makes the first of several matches the one earliest in byte order.
    std::sort(entries.begin(), entries.end());
    // A U+FFFD in the component can only match a name that Qt's decoding also spelled with U+FFFD.
    const bool unreadable = component.contains(QChar::ReplacementCharacter);
    for (const QByteArray &entry : std::as_const(entries)) {
        const QString name = decodeName(entry);
        if (name.size() == component.size()) {
            bool same = true;
            for (qsizetype i = 0; same && i < name.size(); ++i) {
                const char16_t a = name.at(i).unicode(), b = component.at(i).unicode();
                // Case is ignored only when both characters are ASCII: "Readme.TXT" matches
                // "README.txt", but Cyrillic letters must match exactly.
                same = a == b || (a < 0x80 && b < 0x80 && QChar::toLower(a) == QChar::toLower(b));
            }
            if (same)
                return name;
        }
        // An entry that is not UTF-8 may match even when its decoded length differs, since it is
        // compared by its Windows-1251 spelling.
        if (!entry.isValidUtf8() && (displayName(name) == component || (unreadable && QFile::decodeName(entry) == component)))
            return name;
    }
    return {};
}
#endif

} // namespace

QString decodeName(QByteArrayView native)
{
#ifdef Q_OS_WIN
    return QFile::decodeName(native.toByteArray());
#else
    // Valid UTF-8 decodes as a whole; otherwise each valid sequence is decoded and each other byte
    // is kept, so encodeName gives the same bytes back.
    if (native.isValidUtf8())
        return QString::fromUtf8(native);
    QString name;
    name.reserve(native.size());
    const auto *p = reinterpret_cast<const unsigned char *>(native.data());
    const auto *end = p + native.size();
    while (p != end) {
        if (const int length = sequenceLength(p, end)) {
            name.append(QString::fromUtf8(reinterpret_cast<const char *>(p), length));
            p += length;
        } else {
            // For example, a lone byte 0xC0 becomes U+DCC0.
            name.append(QChar(char16_t(KeptByte + *p++)));
        }
    }
    return name;
#endif
}

QByteArray encodeName(QStringView path)
{
    // Without kept bytes, Qt's own encoding serves.
    if (qtCanSpell(path))
        return QFile::encodeName(path.toString());
    QByteArray native;
    native.reserve(path.size() * 3);
    qsizetype runStart = 0;
    // The loop runs one past the end so that the last run of ordinary characters is flushed. Each
    // run is written as UTF-8, and each kept character is written as its single byte.
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !isKeptByte(path.at(i).unicode()))
            continue;
        // A kept byte is kept only where it does not complete a surrogate pair.
        if (i < path.size() && i > 0 && path.at(i - 1).isHighSurrogate())
            continue;
        native.append(path.mid(runStart, i - runStart).toUtf8());
        if (i < path.size())
            native.append(char(path.at(i).unicode() - KeptByte));
        runStart = i + 1;
    }
    return native;
}

// The rule is the one encodeName and displayName use: a kept character right after a high
// surrogate is half of a pair, not a byte.
bool qtCanSpell(QStringView path)
{
    for (qsizetype i = 0; i < path.size(); ++i)
        if (isKeptByte(path.at(i).unicode()) && (i == 0 || !path.at(i - 1).isHighSurrogate()))
            return false;
    return true;
}

// Consecutive kept bytes are gathered into a run and decoded as Windows-1251, the way messages
// show names; other characters pass through unchanged.
QString displayName(const QString &path)
{
    if (qtCanSpell(path))
        return path;
    QString shown;
    QByteArray run;
    for (qsizetype i = 0; i <= path.size(); ++i) {
        const bool kept = i < path.size() && isKeptByte(path.at(i).unicode())
            && (i == 0 || !path.at(i - 1).isHighSurrogate());
        if (kept) {
            run.append(char(path.at(i).unicode() - KeptByte));
            continue;
        }
        if (!run.isEmpty())
            shown.append(fromCp1251(std::exchange(run, {})));
        if (i < path.size())
            shown.append(path.at(i));
    }
    return shown;
}

// lstat comes first, so a link whose target is missing still counts as an entry, with exists left
// false; stat then follows the link for the kind of the target.
Status status(const QString &path)
{
    Status result;
#ifdef Q_OS_WIN
    const QFileInfo info(path);
    result.link = info.isSymLink();
    result.exists = info.exists();
    result.entry = result.exists || result.link;
    result.folder = info.isDir();
    result.file = info.isFile();
#else
    const QByteArray native = encodeName(path);
    struct stat st{};
    if (::lstat(native.constData(), &st) != 0)
        return result;
    result.entry = true;
    result.link = S_ISLNK(st.st_mode);
    if (result.link && ::stat(native.constData(), &st) != 0)
        return result;
    result.exists = true;
    result.folder = S_ISDIR(st.st_mode);
    result.file = S_ISREG(st.st_mode);
#endif
    return result;
}

// "a/b" gives "a", "/a" gives "/", and a name without a slash gives ".".
QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString linkTarget(const QString &path)
{
#ifdef Q_OS_WIN
    return QFileInfo(path).symLinkTarget();
#else
    QByteArray target(4096, Qt::Uninitialized);
    // A relative target is taken from the link's own folder and cleaned; an unreadable link gives
    // an empty name.
    const ssize_t n = ::readlink(encodeName(path).constData(), target.data(), size_t(target.size()));
    if (n <= 0)
        return {};
    target.truncate(n);
    const QString decoded = decodeName(target);
    return QDir::cleanPath(decoded.startsWith(u'/') ? decoded : folderOf(path) + u'/' + decoded);
#endif
}

QString workingFolder()
{
    // The folder is captured on first use and returned unchanged from then on.
    QString &held = heldFolder();
    if (held.isEmpty()) {
#ifdef Q_OS_WIN
        held = QDir::currentPath();
#else
        held = currentFolder();
#endif
    }
    return held;
}

void holdWorkingFolder()
{
    // Clearing first forces a fresh capture of the process's current folder.
    heldFolder().clear();
    workingFolder();
}

void setWorkingFolder(const QString &folder)
{
    // An empty folder clears the held one, so the next workingFolder call captures the process's
    // folder again.
    heldFolder() = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}

bool enterWorkingFolder()
{
#ifdef Q_OS_WIN
    return QDir::setCurrent(workingFolder());
#else
    // Returns false when the change of folder fails; the held folder is kept either way.
    return ::chdir(encodeName(workingFolder()).constData()) == 0;
#endif
}

QString driveRoot()
{
    const QString &root = driveRootSetting();
    if (!root.isEmpty())
        return root;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/kvarnis/drive_c");
}

void setDriveRoot(const QString &folder)
{
    driveRootSetting() = folder;
}

QString resolve(const QString &name)
{
    // A name that already exists as spelled (a path chosen in the file
    // dialog, say) is taken as it stands: a "\" there is part of a name.
    if (!name.isEmpty() && !isDriveName(name)) {
        const QString asIs = QDir::isAbsolutePath(name) ? name : workingFolder() + u'/' + name;
        if (status(asIs).entry)
            return QDir::cleanPath(asIs);
    }

    QString base;
    QString rest = name;
    if (isDriveName(name)) {
        const QChar drive = name.at(0).toUpper();
        // If the drive root is ".../drive_c", then "D:" maps to the sibling ".../drive_d", and
        // "C:" maps to the root itself.
        base = drive == u'C' ? driveRoot() : folderOf(driveRoot()) + QStringLiteral("/drive_") + drive.toLower();
        rest = name.mid(2);
    } else if (name.startsWith(u'/') || name.startsWith(u'\\')) {
        // A leading "/" or "\" with no drive starts from the root of the host's file system.
        base = QDir::rootPath();
    } else {
        base = workingFolder();
    }
#ifdef Q_OS_WIN
    return QDir::cleanPath(base + u'/' + QString(rest).replace(u'\\', u'/'));
#else
    // (Split by hand: a regular expression finds nothing in a name that
    // keeps bytes which are not UTF-8.)
    QStringList components;
    // Both separators split, and empty parts drop out, so "a\\b//c" gives a, b and c.
    for (const QString &part : rest.split(u'/', Qt::SkipEmptyParts))
        components += part.split(u'\\', Qt::SkipEmptyParts);
    QString path = QDir::cleanPath(base);
    bool matching = true; // once a folder is missing, nothing below it can be matched
    for (const QString &component : components) {
        if (component == u'.')
            continue;
        if (component == QStringLiteral("..")) {
            // ".." goes up by the path's text alone, with no lookup.
            path = folderOf(path);
            continue;
        }
        QString spelled = component;
        // Once a component is not found, it and every component after it are kept as spelled,
        // because nothing below a missing folder can be listed.
        if (matching) {
            const QString found = matchInFolder(path, component);
            if (found.isEmpty())
                matching = false;
            else
                spelled = found;
        }
        // At "/" the slash is not doubled.
        path = path == u'/' ? path + spelled : path + u'/' + spelled;
    }
    return path;
#endif
}

QtSpelling::QtSpelling(const QString &path)
{
    // When Qt cannot spell the path, but only its folder is at fault, the folder is opened and its
    // entry is reached through /proc/self/fd. When the last name itself has kept bytes, m_path
    // stays empty.
    if (qtCanSpell(path)) {
        m_path = path;
        return;
    }
#ifndef Q_OS_WIN
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString name = path.mid(slash + 1);
    if (slash < 0 || !qtCanSpell(name))
        return;
    // O_PATH opens the folder for reference only, and O_CLOEXEC keeps the descriptor out of child
    // processes. The descriptor lives as long as the object, since m_path names it.
    m_folder = ::open(encodeName(folderOf(path)).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_folder >= 0)
        m_path = QStringLiteral("/proc/self/fd/%1/%2").arg(m_folder).arg(name);
#endif
}

QtSpelling::~QtSpelling()
{
#ifndef Q_OS_WIN
    if (m_folder >= 0)
        ::close(m_folder);
#endif
}

} // namespace kv::fileNames
