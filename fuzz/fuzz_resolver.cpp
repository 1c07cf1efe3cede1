// The file-name resolver against a small folder tree with case variants:
// the result lies below the base, an exact spelling wins, otherwise the
// first variant in byte order, and a missing component keeps its spelling.
#include "text/filenames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The temporary folder tree, made on the first input and kept for the whole run, so every input is
// resolved against the same files.
QTemporaryDir *tree = nullptr;

// Creates each listed file empty, with its folders, then makes the tree both the process's current
// folder and the resolver's working folder, and its drive_c folder the drive root;
// "update/Code1.txt", "update/code1.txt" and "Update/x.txt" give names that differ only in case.
void makeTree()
{
    tree = new QTemporaryDir;
    QDir root(tree->path());
    for (const char *path : {"update/Code1.txt", "update/code1.txt", "Update/x.txt", "help/info/help001.txt",
                             "Code.txt", "a b/c;d.txt", "drive_c/temp/RU.txt"}) {
        const QString full = root.filePath(QString::fromLatin1(path));
        QDir().mkpath(QFileInfo(full).path());
        QFile f(full);
        (void)f.open(QIODevice::WriteOnly);
    }
    QDir::setCurrent(tree->path());
    kv::fileNames::setWorkingFolder(tree->path());
    kv::fileNames::setDriveRoot(root.filePath(QStringLiteral("drive_c")));
}

// Case is folded only for ASCII letters; a byte at or above 0x80 must match exactly, so
// "CODE1.TXT" equals "code1.txt" but two different non-ASCII bytes never match.
bool asciiCaseEqual(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const unsigned char x = a[i], y = b[i];
        if (x == y)
            continue;
        if (x >= 0x80 || y >= 0x80 || std::tolower(x) != std::tolower(y))
            return false;
    }
    return true;
}

// Walks `components` below `base` by the resolver's rules.
std::string reference(std::string base, const std::vector<std::string> &components)
{
    // Once a component has no match on disk, the ones after it are appended as spelled without
    // looking, since nothing below a missing folder can be found.
    bool matching = true;
    for (const std::string &c : components) {
        if (c == ".")
            continue;
        if (c == "..") {
            // ".." drops the last component of the path built so far, so "update/../help" looks up
            // "help" in the base again.
            base = fs::path(base).parent_path().string();
            continue;
        }
        std::string spelled = c;
        if (matching) {
            std::error_code ec;
            // An entry that exists as spelled wins over any case variant; symlink_status makes a
            // dangling link count as existing too.
            if (fs::exists(fs::symlink_status(fs::path(base) / c, ec))) {
                spelled = c;
            } else {
                std::vector<std::string> names;
                for (const auto &entry : fs::directory_iterator(base, ec))
                    names.push_back(entry.path().filename().string());
                // Sorting by bytes makes the first case-insensitive match fixed: for "UPDATE" both
                // "Update" and "update" match, and "Update" comes first because 'U' (0x55) sorts
                // before 'u' (0x75).
                std::sort(names.begin(), names.end());
                const auto it = std::find_if(names.begin(), names.end(), [&](const std::string &n) { return asciiCaseEqual(n, c); });
                if (it == names.end())
                    matching = false;
                else
                    spelled = *it;
            }
        }
        // Keeps a single slash when the base is the root.
        base = base == "/" ? base + spelled : base + "/" + spelled;
    }
    return base;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    if (!tree)
        makeTree();
    // Names of printable ASCII only, relative, with "\" or "/" between folders.
    std::string name;
    // At most 64 bytes are read; control bytes, bytes from 127 up and ':' are dropped, so a name
    // can never carry a drive letter.
    for (size_t i = 0; i < size && i < 64; ++i) {
        const unsigned char c = data[i];
        if (c >= 32 && c < 127 && c != ':')
            name += char(c);
    }
    // Absolute names are skipped, since the reference only walks below the base.
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return 0;
    const QString qname = QString::fromLatin1(name.data(), qsizetype(name.size()));
    // A name that exists as spelled is taken as it stands.
    if (QFileInfo::exists(qname) || QFileInfo(qname).isSymLink())
        return 0;
    // Splits at either separator and drops empty components, so "help\\\\info" gives "help" and
    // "info".
    std::vector<std::string> components;
    std::string current;
    for (char c : name) {
        if (c == '\\' || c == '/') {
            if (!current.empty())
                components.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        components.push_back(current);
    // The walk starts from the cleaned current folder, which makeTree set to the tree's root.
    const std::string want = reference(QDir::cleanPath(QDir::currentPath()).toStdString(), components);
    const std::string got = kv::fileNames::resolve(qname).toStdString();
    if (got != want)
        std::abort();
    return 0;
}
