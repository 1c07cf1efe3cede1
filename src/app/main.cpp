#include "app/title.h"
#include "platform/desktop/realdesktopservices.h"
#include "platform/setup/desktopsetup.h"
#include "platform/setup/memory.h"
#include "text/filenames.h"
#include "windows/main/mainwindow.h"
#include "windows/registry.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    // The working folder is the folder the program starts in, for the whole run.
    kv::fileNames::holdWorkingFolder();
    kv::keepLargeBlocksForReuse();
    QApplication app(argc, argv);
    kv::setUpDesktop();
    QApplication::setApplicationName(QStringLiteral("kvarnis"));
    QApplication::setApplicationVersion(QStringLiteral(KVARNIS_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/resources/kvarnis.png")));
    QApplication::setDesktopFileName(QStringLiteral("kvarnis"));
    // The program ends when, and only when, its main window closes (TForm):
    // closing any other window, box or dialog, in any order, never ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    kv::setBoxCaption(kv::applicationTitle());
    // The desktop as it is: real boxes, dialogs, shell-open and downloads.
    // They outlive the windows, which go first (below).
    kv::RealDesktopServices desktop;
    kv::setServices(&desktop);

    kv::Registry::create();
    kv::registry().Form1->showForm();
    const int code = QApplication::exec();
    kv::Registry::destroy();
    return code;
}
