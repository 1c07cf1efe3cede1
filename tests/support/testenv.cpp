/*
 * Gives each test its own temporary folder as working folder with a "drive_c" under it as drive
 * root, a private XDG_STATE_HOME, default memo capacities, the recording services, the program's
 * box caption and, if asked, the window registry. The destructor undoes these in reverse order and
 * deletes the folder. Free helpers type text key by key, click shown buttons, check file-error
 * messages, and read and write files by native byte paths. HangGuard bounds a test by an alarm and
 * an address-space limit and lifts both when destroyed.
 */
#include "support/testenv.h"

#include "app/title.h"
#include "platform/setup/desktopsetup.h"
#include "platform/widgets/tmemo.h"
#include "text/codepage.h"
#include "text/filenames.h"
#include "windows/main/mainwindow.h"
#include "windows/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

namespace kv::test {
namespace {

QtMessageHandler previousHandler = nullptr;

// The offscreen platform cannot raise windows or grab the keyboard; its
// warnings about it say nothing about the program.
void quietOffscreen(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QStringLiteral("This plugin does not support")))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

TestEnv::TestEnv(bool withWindows)
    : m_previousFolder(QDir::currentPath())
    , m_windows(withWindows)
{
    // The static initialiser runs once per process, so the handler and the face substitution stay
    // for every later TestEnv.
    static const bool quiet = [] {
        previousHandler = qInstallMessageHandler(quietOffscreen);
        // The face the program sets up at start-up, so that the windows
        // measure as they do for a user. Qt's own texts stay untranslated:
        // the tests compare the system's reasons in file errors in English.
        substituteDesignedFace();
        return true;
    }();
    Q_UNUSED(quiet);
    // On failure QVERIFY2 records it and returns from the constructor, leaving the later setup
    // undone.
    QVERIFY2(m_dir.isValid(), "no temporary folder");
    QDir::setCurrent(m_dir.path());
    fileNames::setWorkingFolder(m_dir.path());
    QDir().mkpath(QStringLiteral("drive_c"));
    fileNames::setDriveRoot(m_dir.path() + QStringLiteral("/drive_c"));
    // The page's journals go to a state folder of the test's own, never the user's.
    m_previousState = qgetenv("XDG_STATE_HOME");
    // Kept apart from the value, so the destructor can tell an unset variable from an empty one
    // and restore either.
    m_hadState = qEnvironmentVariableIsSet("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QFile::encodeName(stateHome()));
    TMemo::setCapacity(TMemo::TextCapacity);
    TMemo::setLineCapacity(TMemo::LineCapacity);
    setServices(&services);
    setBoxCaption(applicationTitle()); // as the program does at start-up
    if (m_windows)
        Registry::create();
}

TestEnv::~TestEnv()
{
    // Registry goes first, while the services and folders it was created with are still in place.
    if (m_windows)
        Registry::destroy();
    setServices(nullptr);
    fileNames::setDriveRoot(QString());
    if (m_hadState)
        qputenv("XDG_STATE_HOME", m_previousState);
    else
        qunsetenv("XDG_STATE_HOME");
    fileNames::setWorkingFolder(QString());
    QDir::setCurrent(m_previousFolder);
    // By its bytes: Qt cannot remove a name that is not UTF-8.
    std::error_code ignored;
    // The error_code overload reports failures into ignored instead of throwing from the
    // destructor.
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(m_dir.path()).toStdString()), ignored);
}

QString TestEnv::folder() const
{
    return m_dir.path();
}

QString TestEnv::driveRoot() const
{
    return m_dir.path() + QStringLiteral("/drive_c");
}

QString TestEnv::stateHome() const
{
    return m_state.path() + QStringLiteral("/state");
}

void TestEnv::write(const QString &relative, const QByteArray &bytes) const
{
    const QString full = path(relative);
    // Parent folders are made first, so write("a/b/c.txt", …) also creates a and a/b.
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(full));
    file.write(bytes);
}

QByteArray TestEnv::read(const QString &relative) const
{
    QFile file(path(relative));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool TestEnv::exists(const QString &relative) const
{
    return QFileInfo::exists(path(relative));
}

StartedEnv::StartedEnv()
{
    registry().Form1->Timer1->stop();
}

void typeText(QWidget *box, const QString &text)
{
    // One key a character, a character outside the BMP (a surrogate pair)
    // included, as a keyboard or an input method brings it.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        // A newline becomes the Return key rather than text.
        if (text.at(i) == u'\n')
            QTest::keyClick(box, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, text.mid(i, length), {});
        i += length - 1;
    }
}

void clickShown(QWidget *button)
{
    QVERIFY2(button->isVisible() && button->isEnabled(), qPrintable(button->objectName()));
    QTest::mouseClick(button, Qt::LeftButton);
}

void verifyFileError(const TestEnv &env, const QString &kind, const QString &relative)
{
    const QStringList errors = env.services.textsOf(QStringLiteral("error"));
    QCOMPARE(errors.size(), 1);
    // For kind "open" and "a.txt" the message has to begin 'Cannot open file "<path of a.txt>". ',
    // followed by a reason of at least two characters ending in exactly one period.
    const QString prefix = QStringLiteral("Cannot %1 file \"%2\". ").arg(kind, env.path(relative));
    QVERIFY2(errors.first().startsWith(prefix), qPrintable(errors.first()));
    QVERIFY(errors.first().size() > prefix.size() + 1);
    QVERIFY(errors.first().endsWith(u'.') && !errors.first().endsWith(QStringLiteral("..")));
}

bool writeNative(const QByteArray &path, const QByteArray &bytes)
{
    FILE *file = std::fopen(path.constData(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file) == size_t(bytes.size());
    // fclose is the left operand, so the file is closed even when the write fell short; success
    // needs both.
    return std::fclose(file) == 0 && written;
}

QByteArray readNative(const QByteArray &path)
{
    QByteArray bytes;
    if (FILE *file = std::fopen(path.constData(), "rb")) {
        char chunk[4096];
        // Reads in 4096-byte chunks until fread gives 0; a file that cannot be opened yields empty
        // bytes.
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
            bytes.append(chunk, qsizetype(n));
        std::fclose(file);
    }
    return bytes;
}

QByteArray cp(const char *utf8)
{
    return kv::cp(utf8);
}

QByteArray crlfLines(std::initializer_list<const char *> lines)
{
    return initialText(lines);
}

HangGuard::HangGuard(unsigned seconds, unsigned long long extraBytes)
{
    // With the default action SIGALRM ends the process, so a test that hangs past `seconds` is
    // killed.
    std::signal(SIGALRM, SIG_DFL);
    ::alarm(seconds);
    rlimit limit{};
    ::getrlimit(RLIMIT_AS, &limit);
    m_previousLimit[0] = limit.rlim_cur;
    m_previousLimit[1] = limit.rlim_max;
    unsigned long long pages = 0;
    // The first field of /proc/self/statm is the process's total size in pages; if it cannot be
    // read the limit stays as it was.
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%llu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    if (pages) {
        // The bound is the present size plus extraBytes, e.g. 50000 pages of 4096 bytes plus 1 MiB
        // gives 205848576 bytes.
        const rlim_t bound = pages * ::sysconf(_SC_PAGESIZE) + rlim_t(extraBytes);
        // The soft limit is only ever lowered, never raised above its value before.
        if (bound < limit.rlim_cur) {
            limit.rlim_cur = bound;
            ::setrlimit(RLIMIT_AS, &limit);
        }
    }
}

HangGuard::~HangGuard()
{
    ::alarm(0);
    // Both the soft and the hard limit are restored as saved in the constructor.
    const rlimit previous{m_previousLimit[0], m_previousLimit[1]};
    ::setrlimit(RLIMIT_AS, &previous);
}

} // namespace kv::test
