#include "platform/desktop/realdesktopservices.h"

#include "platform/desktop/placement.h"
#include "platform/desktop/progressbox.h"
#include "text/filenames.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#ifdef Q_OS_WIN
#include <windows.h>
#include <shellapi.h>
#else
#include <unistd.h>
#endif

namespace kv {
namespace {

// A box of the program's own: modal over all its windows, centred on the
// screen, and owned by none of them, so that it does not depend on which
// window (if any) happens to be active when it opens.
class CentredBox : public QMessageBox
{
public:
    CentredBox(Icon icon, const QString &text)
        : QMessageBox(icon, boxCaption(), text, QMessageBox::Ok)
    {
        setWindowModality(Qt::ApplicationModal);
        setEscapeButton(QMessageBox::Ok);
        setDefaultButton(QMessageBox::Ok);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event); // lays the box out at its final size
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            centreOn(this, screen->geometry());
    }
};

void showBox(QMessageBox::Icon icon, const QString &text)
{
    CentredBox box(icon, text);
    box.exec();
}

#ifndef Q_OS_WIN
// Runs `program` with `arguments` in the working folder, detached; never
// through a shell command line, so no file name is ever taken as a command.
void startDetached(const QString &program, const QStringList &arguments, bool quiet)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // Started in the process's own folder, which is the working folder
    // again, where it was removed and made anew (and whose name Qt might
    // not spell).
    fileNames::enterWorkingFolder();
    if (quiet) {
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    }
    process.startDetached();
}

// A terminal emulator to show a console in, or empty when none is installed.
QString terminalEmulator()
{
    for (const char *name : {"x-terminal-emulator", "xterm", "konsole", "gnome-terminal", "xfce4-terminal"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

// A file as a program started with it gets it: its path, or where Qt cannot
// spell that, its path relative to the working folder the program starts in.
QString argumentFor(const QString &path)
{
    const QString folder = fileNames::workingFolder() + u'/';
    if (fileNames::qtCanSpell(path) || !path.startsWith(folder) || !fileNames::qtCanSpell(path.mid(folder.size())))
        return path;
    return QStringLiteral("./") + path.mid(folder.size());
}

// The address of a local file, its bytes kept where they are not UTF-8.
QUrl fileUrl(const QString &path)
{
    if (fileNames::qtCanSpell(path))
        return QUrl::fromLocalFile(path);
    return QUrl::fromEncoded("file://" + fileNames::encodeName(path).toPercentEncoding("/"));
}
#endif

// Qt's file dialog reads a folder name that is not UTF-8 with U+FFFD and then
// finds nothing in it; it is shown the working folder through the process's
// own link to its current folder instead.
const QString workingFolderLink = QStringLiteral("/proc/self/cwd");

} // namespace

QString qtFileFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        entries.append(QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(u';', u' ')));
    return entries.join(QStringLiteral(";;"));
}

void RealDesktopServices::messageBox(const QString &text)
{
    showBox(QMessageBox::NoIcon, text);
}

void RealDesktopServices::errorBox(const QString &text)
{
    showBox(QMessageBox::Critical, text);
}

std::optional<QString> RealDesktopServices::openFileDialog(QWidget *owner, const QString &filter)
{
    // The default options: no title, no initial folder, and a typed name is
    // taken as it is, whether such a file exists or not.
    // It opens in the working folder, entered anew (it may have been made
    // again since the program started).
    const bool entered = fileNames::enterWorkingFolder();
    const bool throughLink = entered && !fileNames::qtCanSpell(fileNames::workingFolder()) && QFileInfo(workingFolderLink).isDir();
    QFileDialog dialog(owner, QString(), throughLink ? workingFolderLink : QString(), qtFileFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.constFirst().isEmpty())
        return std::nullopt;
    if (throughLink && chosen.constFirst().startsWith(workingFolderLink + u'/'))
        return fileNames::workingFolder() + chosen.constFirst().mid(workingFolderLink.size());
    return chosen.constFirst();
}

void RealDesktopServices::beep()
{
    QApplication::beep();
}

void RealDesktopServices::sleep(int milliseconds)
{
    QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void RealDesktopServices::shellOpen(const QString &target, ShowMode mode)
{
#ifdef Q_OS_WIN
    const QString file = target.contains(QStringLiteral("://")) ? target : QDir::toNativeSeparators(target);
    ShellExecuteW(nullptr, L"OPEN", reinterpret_cast<const wchar_t *>(file.utf16()), L"", nullptr, int(mode));
#else
    if (target.contains(QStringLiteral("://"))) {
        QDesktopServices::openUrl(QUrl(target));
        return;
    }
    const QString path = fileNames::resolve(target);
    if (!fileNames::status(path).file)
        return; // nothing to open; the program says nothing of its own
    const QString suffix = QFileInfo(path).suffix().toLower(); // of the name alone
    const QString argument = argumentFor(path);
    if (suffix == QStringLiteral("bat")) {
        const QString terminal = mode == ShowMode::Hide ? QString() : terminalEmulator();
        if (terminal.isEmpty())
            startDetached(QStringLiteral("/bin/sh"), {argument}, true);
        else
            startDetached(terminal, {QStringLiteral("-e"), QStringLiteral("/bin/sh"), argument}, false);
    } else if (suffix == QStringLiteral("exe") && ::access(fileNames::encodeName(path).constData(), X_OK) == 0) {
        startDetached(argument, {}, mode == ShowMode::Hide);
    } else {
        QDesktopServices::openUrl(fileUrl(path));
    }
#endif
}

bool RealDesktopServices::download(const QString &url, const QString &path)
{
    return downloadWithProgressBox(url, path, boxCaption());
}

} // namespace kv
