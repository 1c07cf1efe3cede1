// The main window: the page editor's commands, the menu tree and the files they write.
#include "support/testenv.h"
#include "text/codepage.h"
#include "text/filenames.h"
#include "windows/main/mainwindow.h"
#include "windows/new_component/newcomponentwindow.h"
#include "windows/project/newprojectdialog.h"
#include "windows/project/templatechangewindow.h"
#include "windows/registry.h"
#include "windows/tips/tipswindow.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace kv;
using kv::test::TestEnv;

namespace {

// The page the editor holds once a TestEnv is set up, built by kv::test::crlfLines from ten lines.
// Tests compare the page and every written file against it byte for byte, so it is also what
// compiling or saving an unedited page writes.
const QByteArray defaultPage = kv::test::crlfLines(
    {"<html>", "<head>", "<title>Заголовок окна</title>", "</head>", "<body>", "Здравствуйте, это моя первая страница.",
     "<br>", "Добро пожаловать!", "</body>", "</html>"});

// Returns the registry's main form by reference. Every test calls it only after its TestEnv is
// built.
TForm1 &main() { return *registry().Form1; }

// Finds a menu item among the main form's children by object name. Q_ASSERT stops a debug build at
// a misspelled name; in a build without asserts a null pointer comes back instead.
TMenuItem *item(const char *name)
{
    auto *found = main().findChild<TMenuItem *>(QString::fromLatin1(name));
    Q_ASSERT(found);
    return found;
}

// The status bar's simple text. Tests often preset a marker such as "kept" or "before" and compare
// against it afterwards to prove a command left the status alone.
QString status() { return main().StatusBar1->simpleText(); }

// The five project files in the order compiling writes them. Indexes 0 to 2 are what BitBtn8
// saves, and index 4, "Web.html", is written only when the project is started.
const QStringList projectFiles = {QStringLiteral("SaveWeb.txt"), QStringLiteral("WebProject.html"),
                                  QStringLiteral("Project.wp"), QStringLiteral("SaveCode.txt"), QStringLiteral("Web.html")};

} // namespace

// Each private slot is one Qt Test case. A slot ending in _data supplies the rows for the case of
// the same name, and that case reads its columns with QFETCH.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsWithDefaultPage();
    void menuTree();
    void compileWritesFiveFilesAndStarts();
    void compileStopsAtFileThatCannotBeCreated_data();
    void compileStopsAtFileThatCannotBeCreated();
    void startIsDisabledUntilFirstCompile();
    void saveAndLoadCommands();
    void loadFailureKeepsTextAndStatus_data();
    void loadFailureKeepsTextAndStatus();
    void hugeOneLinePageIsRefused();
    void notAFileIsRefusedAtOnce_data();
    void notAFileIsRefusedAtOnce();
    void closeCommands();
    void clearWholeTextEvenWithSelection_data();
    void clearWholeTextEvenWithSelection();
    void openProject_data();
    void openProject();
    void projectNameThatIsNotUtf8();
    void workingFolderRemovedAndMadeAgain();
    void projectInFolderNamedInWindows1251_data();
    void projectInFolderNamedInWindows1251();
    void shellOpens_data();
    void shellOpens();
    void showsWindows_data();
    void showsWindows();
    void commandsThatDoNothing();
    void editingThroughMenu();
    void pasteCommandsWithEmptyClipboard();
    void pastedZeroByteEndsSavedPage();
    void undoBringsReplacedPageBack_data();
    void undoBringsReplacedPageBack();
    void exitBeepsAndEnds();
    void fullDiskKeepsEarlierFile();
    void keyboardAndScreenReader();
};

void TestMainWindow::startsWithDefaultPage()
{
    // A fresh TestEnv per test gives the working folder, the recording services and a page that
    // starts as defaultPage; every test below builds one first.
    TestEnv env;
    QCOMPARE(main().windowTitle(), QStringLiteral("Кварнис"));
    QCOMPARE(main().Memo1->text(), defaultPage);
    QCOMPARE(status(), QString());
    // "Старт проекта" starts disabled, because nothing has been compiled yet, while "Просмотр
    // кода" is usable at once.
    QVERIFY(!main().N34->isEnabled());
    QVERIFY(main().N29->isEnabled());
    QVERIFY(main().Button1->isHidden());
    QVERIFY(main().ProgressBar1->isHidden());
    // The form is shown before measuring because a widget's geometry is only settled once it has
    // been laid out on screen.
    main().showForm();
    // 543 x 306 beside the side panel; the height depends a little on the desktop's menu bar.
    QCOMPARE(main().Memo1->width(), 543);
    // Allows 4 pixels either way: a height of 303 or 310 passes, 311 fails. The failure message
    // prints the height actually found.
    QVERIFY2(qAbs(main().Memo1->height() - 306) <= 4, qPrintable(QString::number(main().Memo1->height())));
}

void TestMainWindow::menuTree()
{
    TestEnv env;
    // These four items are the only ones expected to carry keys. value() returns an empty
    // QKeySequence for any other name, so a shortcut on any other item fails the comparison.
    const QHash<QString, QKeySequence> toolKeys = {{QStringLiteral("NFind"), QKeySequence(Qt::CTRL | Qt::Key_F)},
                                                   {QStringLiteral("NFindNext"), QKeySequence(Qt::Key_F3)},
                                                   {QStringLiteral("NReplace"), QKeySequence(Qt::CTRL | Qt::Key_H)},
                                                   {QStringLiteral("NGoToLine"), QKeySequence(Qt::CTRL | Qt::Key_G)}};
    QStringList menus;
    // Builds one string per top-level menu: "name text" entries joined by '|'. The title comes
    // first, and each nesting level adds two spaces, so "N8 Новый..." sits at two spaces and its
    // "N51 Проект" at four.
    for (QAction *title : main().MainMenu1->actions()) {
        QStringList entries{title->objectName() + u' ' + title->text()};
        // std::function is used because a lambda cannot name itself; walk calls itself for
        // submenus through this variable.
        const std::function<void(QMenu *, const QString &)> walk = [&](QMenu *menu, const QString &indent) {
            for (QAction *a : menu->actions()) {
                // Separators are written as "-" so the expected tree does not depend on their
                // text.
                entries.append(indent + a->objectName() + u' ' + (a->isSeparator() ? QStringLiteral("-") : a->text()));
                // Every command item shows a picture, except "Новый..." and "О программе...".
                const bool pictured = !a->isSeparator() && a->objectName() != QStringLiteral("N8")
                                      && a->objectName() != QStringLiteral("N50");
                // The icon must be present exactly when the item is pictured. This means
                // separators, N8 and N50 must have none.
                QVERIFY2(a->icon().isNull() != pictured, qPrintable(a->objectName()));
                // Only the page editor's own tools, beyond the items of old, have keys.
                QCOMPARE(a->shortcut(), toolKeys.value(a->objectName()));
                if (a->menu())
                    walk(a->menu(), indent + QStringLiteral("  "));
            }
        };
        // Starting at two spaces sets the first-level entries apart from the unindented title.
        walk(title->menu(), QStringLiteral("  "));
        menus.append(entries.join(u'|'));
    }
    const QStringList expected = {
        QStringLiteral("N1 Файл|  N8 Новый...|    N51 Проект|    N52 Пакет|  N9 Открыть...|  N10 Открыть проект...|  N11 -|"
                       "  N12 Сохранить|  N13 Сохранить как...|  N14 Сохранить проект как...|  N15 Закрыть|  N16 Закрыть всё|"
                       "  NRestorePage Восстановить страницу|  N17 -|  N18 Выход"),
        QStringLiteral("N2 Правка|  N19 Вернуть назад|  N20 Вернуть обратно|  N21 -|  N22 Вырезать|  N23 Копировать|"
                       "  N24 Вставить|  N25 Удалить|  N26 Выделить всё|  NFindSeparator -|  NFind Найти...|"
                       "  NFindNext Найти далее|  NReplace Заменить...|  NGoToLine Перейти к строке..."),
        QStringLiteral("N3 Проект|  N27 Добавить в проект...|  N28 Удалить из проекта...|  N29 Просмотр кода|"
                       "  NCheckPage Проверить страницу|  N30 -|"
                       "  N31 Компилировать проект|  N32 -|  N33 Опции проекта..."),
        QStringLiteral("N4 Запуск|  N34 Старт проекта|  N35 Параметры|  NLiveView Живой просмотр"),
        QStringLiteral("N5 Компоненты|  N36 Новый компонент...|  N37 Установка компонента...|  N38 -|  N39 Создание компонента|"
                       "  N40 -|  N41 Установка пакета...|  N42 Конфигурация пакетов..."),
        QStringLiteral("N6 Опции|  N43 Изменение пакетной коллекции"),
        QStringLiteral("N7 Справка|  N44 Справочная информация|  N45 Справочные опции|  N46 -|  N47 Сайт программы|"
                       "  N48 Тех. поддержка|  N49 -|  N50 О программе..."),
    };
    // The whole tree is compared at once: order, object names and texts. Adding, moving or
    // renaming any item means editing expected.
    QCOMPARE(menus, expected);
}

void TestMainWindow::compileWritesFiveFilesAndStarts()
{
    TestEnv env;
    // Triggering "Компилировать проект" both prepares the project and starts it, as the checks
    // below show.
    item("N31")->trigger();
    // All five files hold the unedited page.
    for (const QString &file : projectFiles)
        QCOMPARE(env.read(file), defaultPage);
    // Exactly one service call: the shell opening "Web.html" with mode 1, the mode being compared
    // as given.
    QCOMPARE(env.services.calls, (QList<RecordingDesktopServices::Call>{{QStringLiteral("shell"), QStringLiteral("Web.html"), 1}}));
    QCOMPARE(status(), QStringLiteral("Веб-проект уже запущен"));
    // A finished compile enables "Старт проекта".
    QVERIFY(main().N34->isEnabled());

    // The toolbar's BitBtn9 alone prepares the project without starting it.
    QFile::remove(env.path(QStringLiteral("Web.html")));
    QTest::mouseClick(main().BitBtn9, Qt::LeftButton);
    QCOMPARE(status(), QStringLiteral("Нажмите \"Запуск\" вкладка \"Старт проекта\" для запуска веб-кода."));
    QVERIFY(!env.exists(QStringLiteral("Web.html")));
}

// One row per project file, named after it, holding that file's index.
void TestMainWindow::compileStopsAtFileThatCannotBeCreated_data()
{
    // A folder in the way of the n-th file: the files before it are written, none after it.
    QTest::addColumn<int>("blocked");
    for (int i = 0; i < projectFiles.size(); ++i)
        QTest::newRow(qPrintable(projectFiles[i])) << i;
}

void TestMainWindow::compileStopsAtFileThatCannotBeCreated()
{
    QFETCH(int, blocked);
    TestEnv env;
    // QDir() is the process's current folder, which here is the working folder. A directory of
    // that name makes creating the file fail with "Is a directory."
    QDir().mkdir(projectFiles[blocked]);
    // Marker to see whether the failed compile touched the status.
    main().StatusBar1->setSimpleText(QStringLiteral("before"));
    item("N31")->trigger();

    // The blocked index itself is skipped, since it is the directory. For example, blocked 2
    // expects SaveWeb.txt and WebProject.html written, and SaveCode.txt and Web.html absent.
    for (int i = 0; i < projectFiles.size(); ++i) {
        if (i < blocked)
            QCOMPARE(env.read(projectFiles[i]), defaultPage);
        else if (i > blocked)
            QVERIFY2(!env.exists(projectFiles[i]), qPrintable(projectFiles[i]));
    }
    const QStringList errors = env.services.textsOf(QStringLiteral("error"));
    // Exactly one error is reported, naming the absolute path of the blocked file.
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors[0], QStringLiteral("Cannot create file \"%1\". Is a directory.").arg(env.path(projectFiles[blocked])));
    // No shell call is made in any row, because starting is never reached.
    QVERIFY(env.services.callsOf(QStringLiteral("shell")).isEmpty());
    // "Старт проекта" is enabled only once all four project files are written.
    QCOMPARE(main().N34->isEnabled(), blocked == 4);
    QCOMPARE(status(), blocked == 4 ? QStringLiteral("Нажмите \"Запуск\" вкладка \"Старт проекта\" для запуска веб-кода.")
                                    : QStringLiteral("before"));
}

void TestMainWindow::startIsDisabledUntilFirstCompile()
{
    TestEnv env;
    // With N34 still disabled, triggering it neither writes Web.html nor makes any service call.
    item("N34")->trigger();
    QVERIFY(!env.exists(QStringLiteral("Web.html")));
    QVERIFY(env.services.calls.isEmpty());
    // BitBtn9 prepares the project, after which "Старт проекта" writes Web.html from the page.
    QTest::mouseClick(main().BitBtn9, Qt::LeftButton);
    item("N34")->trigger();
    QCOMPARE(env.read(QStringLiteral("Web.html")), defaultPage);
}

void TestMainWindow::saveAndLoadCommands()
{
    TestEnv env;
    main().StatusBar1->setSimpleText(QStringLiteral("kept"));
    // "Сохранить" writes SaveCode.txt and nothing else, and keeps the status.
    item("N12")->trigger();
    QCOMPARE(env.read(QStringLiteral("SaveCode.txt")), defaultPage);
    QCOMPARE(QDir(env.folder()).entryList(QDir::Files), QStringList{QStringLiteral("SaveCode.txt")});
    QCOMPARE(status(), QStringLiteral("kept"));

    // BitBtn8 writes the first three project files and names them in the status.
    QTest::mouseClick(main().BitBtn8, Qt::LeftButton);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(env.read(projectFiles[i]), defaultPage);
    QCOMPARE(status(), QStringLiteral("Сохранение файлов: SaveWeb.txt, WebProject.html, Project.wp"));

    // "Загрузить код" reads the "Code.txt" other windows write, and empties the status.
    env.write(QStringLiteral("Code.txt"), "composed\n");
    // The LF written to Code.txt comes back as CR LF in the page.
    QTest::mouseClick(main().BitBtn5, Qt::LeftButton);
    QCOMPARE(main().Memo1->text(), QByteArray("composed\r\n"));
    QCOMPARE(status(), QString());

    QTest::mouseClick(main().BitBtn2, Qt::LeftButton);
    QCOMPARE(main().Memo1->text(), defaultPage);
    QCOMPARE(status(), QStringLiteral("Загружен сохранённый код. Файл SaveCode.txt"));
}

void TestMainWindow::loadFailureKeepsTextAndStatus_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("file");
    // Each row names a load button and the file whose absolute path must appear in the error.
    QTest::newRow("Загрузить код") << QStringLiteral("BitBtn5") << QStringLiteral("code.txt");
    QTest::newRow("saved code") << QStringLiteral("BitBtn2") << QStringLiteral("SaveCode.txt");
}

void TestMainWindow::loadFailureKeepsTextAndStatus()
{
    QFETCH(QString, button);
    QFETCH(QString, file);
    TestEnv env;
    // Marker page and status; after a failed load both must be unchanged.
    main().Memo1->setText("mine");
    main().StatusBar1->setSimpleText(QStringLiteral("kept"));
    QTest::mouseClick(main().findChild<TBitBtn *>(button), Qt::LeftButton);
    // Exactly one error is shown, carrying the absolute path and the system's reason.
    QCOMPARE(env.services.textsOf(QStringLiteral("error")),
             QStringList{QStringLiteral("Cannot open file \"%1\". No such file or directory.").arg(env.path(file))});
    QCOMPARE(main().Memo1->text(), QByteArray("mine"));
    QCOMPARE(status(), QStringLiteral("kept"));
}

void TestMainWindow::hugeOneLinePageIsRefused()
{
    // 300 MB on one line is far beyond what the page editor can show: the
    // load is refused (without reading the file to its end) and the page stays.
    TestEnv env;
    {
        // 300 writes of 1 MiB of 'x' with no line end give 314,572,800 bytes on a single line.
        QFile big(env.path(QStringLiteral("Code.txt")));
        // The inner block closes the file before the click, so the whole content is on disk when
        // it is loaded.
        QVERIFY(big.open(QIODevice::WriteOnly));
        const QByteArray chunk(1 << 20, 'x');
        for (int i = 0; i < 300; ++i)
            QCOMPARE(big.write(chunk), chunk.size());
    }
    main().StatusBar1->setSimpleText(QStringLiteral("kept"));
    QTest::mouseClick(main().BitBtn5, Qt::LeftButton);
    // The refusal is one error with this fixed text; the page and status stay as they were.
    QCOMPARE(env.services.textsOf(QStringLiteral("error")), QStringList{QStringLiteral("Text exceeds memo capacity.")});
    QCOMPARE(main().Memo1->text(), defaultPage);
    QCOMPARE(status(), QStringLiteral("kept"));
}

// The kinds of non-regular file a load or save is pointed at; each case of the switch below makes
// one of them.
enum class NotAFile { Pipe, LinkToPipe, LinkToDevice, Socket };

void TestMainWindow::notAFileIsRefusedAtOnce_data()
{
    QTest::addColumn<NotAFile>("kind");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    const QString load = QStringLiteral("Cannot open file \"%1\". %2.");
    const QString save = QStringLiteral("Cannot create file \"%1\". %2.");
    const QString pipe = QStringLiteral("Is a named pipe, not a file");
    QTest::newRow("load a pipe") << NotAFile::Pipe << QStringLiteral("BitBtn5") << QStringLiteral("code.txt") << load.arg(u"%1", pipe);
    // A link is reported by what it points to, so a link to a pipe gives the same text as the pipe
    // itself.
    QTest::newRow("load a link to a pipe") << NotAFile::LinkToPipe << QStringLiteral("BitBtn5") << QStringLiteral("code.txt")
                                           << load.arg(u"%1", pipe);
    QTest::newRow("load a link to a device") << NotAFile::LinkToDevice << QStringLiteral("BitBtn5") << QStringLiteral("code.txt")
                                             << load.arg(u"%1", QStringLiteral("Is a device, not a file"));
    QTest::newRow("load a socket") << NotAFile::Socket << QStringLiteral("BitBtn2") << QStringLiteral("SaveCode.txt")
                                   << load.arg(u"%1", QStringLiteral("Is a socket, not a file"));
    QTest::newRow("save to a pipe") << NotAFile::Pipe << QStringLiteral("BitBtn6") << QStringLiteral("SaveCode.txt") << save.arg(u"%1", pipe);
    QTest::newRow("save to a link to a pipe") << NotAFile::LinkToPipe << QStringLiteral("BitBtn6") << QStringLiteral("SaveCode.txt")
                                              << save.arg(u"%1", pipe);
    QTest::newRow("save to a socket") << NotAFile::Socket << QStringLiteral("BitBtn6") << QStringLiteral("SaveCode.txt")
                                      << save.arg(u"%1", QStringLiteral("Is a socket, not a file"));
}

void TestMainWindow::notAFileIsRefusedAtOnce()
{
    // A named pipe with no writer, /dev/zero or a socket never ends a read
    // or a write: each is refused before anything waits.
    QFETCH(NotAFile, kind);
    QFETCH(QString, button);
    QFETCH(QString, file);
    QFETCH(QString, message);
    TestEnv env;
    // Native bytes of the file's absolute path, as the POSIX calls below need them. pipe is a
    // separate name used as a link target.
    const QByteArray where = QFile::encodeName(env.path(file));
    const QByteArray pipe = QFile::encodeName(env.path(QStringLiteral("pipe")));
    switch (kind) {
    case NotAFile::Pipe:
        QCOMPARE(::mkfifo(where.constData(), 0644), 0);
        break;
    case NotAFile::LinkToPipe:
        QCOMPARE(::mkfifo(pipe.constData(), 0644), 0);
        // The link target "pipe" is relative, so it resolves inside the link's own folder, to the
        // FIFO just made.
        QVERIFY(QFile::link(QStringLiteral("pipe"), env.path(file)));
        break;
    case NotAFile::LinkToDevice:
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), env.path(file)));
        break;
    case NotAFile::Socket: {
        // Binding a Unix socket to the path leaves a socket node on disk; closing the descriptor
        // does not remove it.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path is a fixed buffer. Keeping the path strictly shorter leaves room for the
        // terminating zero, which the zero-initialised address already holds.
        QVERIFY(size_t(where.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, where.constData(), size_t(where.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
        break;
    }
    }
    main().Memo1->setText("mine");
    main().StatusBar1->setSimpleText(QStringLiteral("kept"));
    {
        // The click happens inside the HangGuard's scope, which ends right after it.
        kv::test::HangGuard guard;
        QTest::mouseClick(main().findChild<TBitBtn *>(button), Qt::LeftButton);
    }
    // Exactly one error, with the path now filled into the row's template.
    QCOMPARE(env.services.textsOf(QStringLiteral("error")), QStringList{message.arg(env.path(file))});
    QCOMPARE(main().Memo1->text(), QByteArray("mine"));
    QCOMPARE(status(), QStringLiteral("kept"));
    // Nothing took the place of what was there.
    struct stat st{};
    // lstat, not stat, so a link is checked as itself. The node must still exist and must not have
    // become a regular file, for example through a save that removed it and wrote a new file.
    QCOMPARE(::lstat(where.constData(), &st), 0);
    QVERIFY(!S_ISREG(st.st_mode));
}

void TestMainWindow::closeCommands()
{
    TestEnv env;
    // Form14 is the window "Открыть" shows. It is opened here to see which close command hides it.
    registry().Form14->showForm();
    // "Закрыть" replaces the page with a fixed text and leaves other windows open.
    item("N15")->trigger();
    QCOMPARE(main().Memo1->text(), cp("Файл закрыт."));
    QVERIFY(registry().Form14->isVisible());
    item("N12")->trigger();
    // The saved page is 12 bytes: one byte for each of the 12 characters of "Файл закрыт.", with
    // no line end added.
    QCOMPARE(QFileInfo(env.path(QStringLiteral("SaveCode.txt"))).size(), 12);

    main().Memo1->setText("x");
    // "Закрыть всё" also replaces the page, and hides Form14 as well.
    item("N16")->trigger();
    QCOMPARE(main().Memo1->text(), cp("Файл закрыт."));
    QVERIFY(!registry().Form14->isVisible());
    item("N16")->trigger(); // hidden already: nothing more happens to it
    QVERIFY(!registry().Form14->isVisible());
}

void TestMainWindow::clearWholeTextEvenWithSelection_data()
{
    QTest::addColumn<bool>("toolbar");
    QTest::newRow("Удалить") << false;
    QTest::newRow("BitBtn10") << true;
}

void TestMainWindow::clearWholeTextEvenWithSelection()
{
    QFETCH(bool, toolbar);
    TestEnv env;
    // Selects positions 2 to 5. The command must still empty the whole page, not only the three
    // selected characters.
    QTextCursor cursor = main().Memo1->textCursor();
    cursor.setPosition(2);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    main().Memo1->setTextCursor(cursor);
    if (toolbar)
        QTest::mouseClick(main().BitBtn10, Qt::LeftButton);
    else
        item("N25")->trigger();
    QCOMPARE(main().Memo1->text(), QByteArray());
}

void TestMainWindow::openProject_data()
{
    // A null QString queued as the dialog's answer stands for cancelling.
    QTest::addColumn<QString>("answer"); // relative to the working folder; "" cancels
    QTest::addColumn<bool>("loads");
    QTest::newRow("project") << QStringLiteral("my.wp") << true;
    QTest::newRow("cancel") << QString() << false;
    QTest::newRow("missing") << QStringLiteral("nothing.wp") << false;
    QTest::newRow("folder") << QStringLiteral("folder.wp") << false;
    // A name with a space, a leading dash, quotes, a semicolon, $( ) and backticks in a subfolder.
    // It must load like any other, and the call count below shows nothing else was run.
    QTest::newRow("hostile name") << QStringLiteral("sub dir/-x \"q\"; $(rm -rf ~) `id`.wp") << true;
}

void TestMainWindow::openProject()
{
    QFETCH(QString, answer);
    QFETCH(bool, loads);
    TestEnv env;
    // Three targets: a real project, the same content at the odd name, and a directory named like
    // a project that must not load.
    env.write(QStringLiteral("my.wp"), "project\n");
    env.write(QStringLiteral("sub dir/-x \"q\"; $(rm -rf ~) `id`.wp"), "project\n");
    QDir().mkdir(QStringLiteral("folder.wp"));
    main().StatusBar1->setSimpleText(QStringLiteral("kept"));
    // Answers other than cancel are made absolute within the working folder before being queued.
    env.services.dialogAnswers.enqueue(answer.isEmpty() ? QString() : env.path(answer));

    item("N10")->trigger();
    // The first recorded call is the file dialog, filtered to "Проект|*.wp".
    QCOMPARE(env.services.calls.value(0).kind, QStringLiteral("dialog"));
    QCOMPARE(env.services.calls.value(0).text, QStringLiteral("Проект|*.wp"));
    // A loaded project turns LF into CR LF; cancel, a missing file or a folder leave the default
    // page.
    QCOMPARE(main().Memo1->text(), loads ? QByteArray("project\r\n") : defaultPage);
    QCOMPARE(env.services.calls.size(), 1); // no message, no error, nothing started
    QCOMPARE(status(), QStringLiteral("kept"));
    // Loading a project does not change the window title.
    QCOMPARE(main().windowTitle(), QStringLiteral("Кварнис"));
}

void TestMainWindow::projectNameThatIsNotUtf8()
{
    TestEnv env;
    // Qt's file dialog reads a name that is not UTF-8 with U+FFFD; the file
    // it was read from is still the one opened, and nothing is run.
    const QByteArray raw = QFile::encodeName(env.folder()) + "/\xff\xfe; -x.wp";
    // Writing through raw bytes creates the file under exactly that native name, without any
    // conversion through QString.
    QVERIFY(kv::test::writeNative(raw, "project\n"));
    env.services.dialogAnswers.enqueue(QFile::decodeName(raw));
    item("N10")->trigger();
    QCOMPARE(main().Memo1->text(), QByteArray("project\r\n"));
    // Only the dialog call is recorded: no error and nothing started.
    QCOMPARE(env.services.calls.size(), 1);
}

void TestMainWindow::workingFolderRemovedAndMadeAgain()
{
    // The user removes the working folder to start afresh while the program
    // runs: "Сохранить" names the file in that folder and writes nothing
    // anywhere else; once the folder is there again, it saves there.
    TestEnv env;
    const QString folder = env.folder();
    // Notes whether a /SaveCode.txt already existed, so the check cannot blame this save for it
    // and the cleanup never deletes it.
    const bool rootHadOne = QFile::exists(QStringLiteral("/SaveCode.txt"));
    QVERIFY(QDir(folder).removeRecursively());
    item("N12")->trigger();
    // The save must report a "create" error naming SaveCode.txt in the removed folder.
    kv::test::verifyFileError(env, QStringLiteral("create"), QStringLiteral("SaveCode.txt"));
    const bool writtenAtRoot = !rootHadOne && QFile::exists(QStringLiteral("/SaveCode.txt"));
    // A stray root file is removed before the assert fails, so a failing run leaves nothing
    // behind.
    if (writtenAtRoot)
        QFile::remove(QStringLiteral("/SaveCode.txt"));
    QVERIFY2(!writtenAtRoot, "saved at the root of the file system");
    // Saving must not have made the folder again.
    QVERIFY(!QFile::exists(folder));

    QVERIFY(QDir().mkpath(folder));
    // Calls are cleared so the next check sees only what the second save does: no error.
    env.services.calls.clear();
    item("N12")->trigger();
    QVERIFY(env.services.calls.isEmpty());
    QCOMPARE(env.read(QStringLiteral("SaveCode.txt")), defaultPage);
    // "Загрузить код" reads from there too.
    env.write(QStringLiteral("Code.txt"), "<p>again</p>");
    main().BitBtn5->click();
    QCOMPARE(main().Memo1->text(), QByteArray("<p>again</p>"));
}

void TestMainWindow::projectInFolderNamedInWindows1251_data()
{
    QTest::addColumn<QString>("project"); // "" for the default "Project.wp"
    QTest::newRow("Project.wp") << QString();
    QTest::newRow("Проект.wp in Windows-1251") << QStringLiteral("Проект.wp");
}

void TestMainWindow::projectInFolderNamedInWindows1251()
{
    // The working folder is "Проект" in Windows-1251 bytes, as on an old
    // archive or a Windows disk: a project chosen in it loads, and
    // "Компилировать проект" writes its files there.
    QFETCH(QString, project);
    TestEnv env;
    // Folder name as raw bytes: the test folder, '/', then the code-page bytes of "Проект".
    // ::mkdir takes them as they are.
    const QByteArray folder = QFile::encodeName(env.folder()) + '/' + kv::cp("Проект");
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    // The working folder is set from the decoded byte name, so the program has to find its way
    // back to those bytes when it opens and writes files.
    fileNames::setWorkingFolder(fileNames::decodeName(folder));
    // The project file is either the ASCII "Project.wp" or the code-page bytes of "Проект.wp".
    const QByteArray file = folder + '/' + (project.isEmpty() ? QByteArray("Project.wp") : kv::cp("Проект.wp"));
    QVERIFY(kv::test::writeNative(file, "<b>project</b>\n"));
    // As a file dialog hands the name over: spelled as it reads.
    env.services.dialogAnswers.enqueue(fileNames::workingFolder() + u'/' + (project.isEmpty() ? QStringLiteral("Project.wp") : project));
    item("N10")->trigger();
    QCOMPARE(main().Memo1->text(), QByteArray("<b>project</b>\r\n"));
    item("N31")->trigger();
    // After loading and compiling, the only calls are the dialog and the browser start; no error
    // was raised.
    QCOMPARE(env.services.calls.size(), 2); // the dialog and the browser
    for (const QString &name : projectFiles) {
        // Each project file is read back through its raw byte path inside the code-page folder.
        QCOMPARE(kv::test::readNative(folder + '/' + QFile::encodeName(name)), QByteArray("<b>project</b>\r\n"));
        QVERIFY(!env.exists(name)); // the process's current folder
    }
}

void TestMainWindow::shellOpens_data()
{
    QTest::addColumn<QString>("menuItem");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("mode");
    // Each row pairs a menu item with the shell target and mode it must pass. Targets keep their
    // backslashes, and modes are compared as plain numbers.
    QTest::newRow("Удалить из проекта") << QStringLiteral("N28") << QStringLiteral("DELWEB.BAT") << 0;
    QTest::newRow("Просмотр кода") << QStringLiteral("N29") << QStringLiteral("Web.html") << 1;
    QTest::newRow("Справочная информация") << QStringLiteral("N44") << QStringLiteral("help\\help.chm") << 5;
    QTest::newRow("Справочные опции") << QStringLiteral("N45") << QStringLiteral("help\\helpOptions.chm") << 5;
    QTest::newRow("Сайт программы") << QStringLiteral("N47") << QStringLiteral("http://" KVARNIS_SITE_HOST) << 1;
    QTest::newRow("Тех. поддержка") << QStringLiteral("N48") << QStringLiteral("http://" KVARNIS_SITE_HOST "/forum/2") << 1;
}

void TestMainWindow::shellOpens()
{
    QFETCH(QString, menuItem);
    QFETCH(QString, target);
    QFETCH(int, mode);
    TestEnv env;
    item(qPrintable(menuItem))->trigger();
    QCOMPARE(env.services.calls, (QList<RecordingDesktopServices::Call>{{QStringLiteral("shell"), target, mode}}));
}

void TestMainWindow::showsWindows_data()
{
    QTest::addColumn<QString>("menuItem");
    QTest::addColumn<QString>("window");
    // A status of "-" means the command must leave the marker unchanged.
    QTest::addColumn<QString>("status"); // "-" leaves it alone
    QTest::newRow("Проект") << QStringLiteral("N51") << QStringLiteral("Form2") << QStringLiteral("Создание нового проекта...");
    QTest::newRow("Пакет") << QStringLiteral("N52") << QStringLiteral("Form3") << QStringLiteral("Создание нового пакета...");
    QTest::newRow("Открыть") << QStringLiteral("N9") << QStringLiteral("Form14") << QStringLiteral("-");
    QTest::newRow("Опции проекта") << QStringLiteral("N33") << QStringLiteral("Form15") << QStringLiteral("-");
    QTest::newRow("Параметры") << QStringLiteral("N35") << QStringLiteral("Form4") << QStringLiteral("Параметры...");
    QTest::newRow("Новый компонент") << QStringLiteral("N36") << QStringLiteral("Form7") << QStringLiteral("Новый компонент...");
    QTest::newRow("Установка компонента") << QStringLiteral("N37") << QStringLiteral("Form8") << QStringLiteral("Установка компонента");
    QTest::newRow("Создание компонента") << QStringLiteral("N39") << QStringLiteral("Form9") << QStringLiteral("Создание компонента");
    QTest::newRow("Установка пакета") << QStringLiteral("N41") << QStringLiteral("Form11") << QStringLiteral("Установка пакета...");
    QTest::newRow("Конфигурация пакетов") << QStringLiteral("N42") << QStringLiteral("Form10") << QStringLiteral("Конфигурация пакетов...");
    QTest::newRow("Изменение пакетной коллекции") << QStringLiteral("N43") << QStringLiteral("Form16") << QStringLiteral("-");
    QTest::newRow("О программе") << QStringLiteral("N50") << QStringLiteral("Form17") << QStringLiteral("-");
}

void TestMainWindow::showsWindows()
{
    QFETCH(QString, menuItem);
    QFETCH(QString, window);
    QFETCH(QString, status);
    TestEnv env;
    main().showForm();
    // The marker matches the "-" rows, so those rows pass only if the status is untouched.
    main().StatusBar1->setSimpleText(QStringLiteral("-"));
    item(qPrintable(menuItem))->trigger();
    // Every registered form except the main one and the row's window must be hidden after the
    // command.
    for (TForm *form : registry().forms())
        QCOMPARE(form->isVisible(), form == &main() || form->objectName() == window);
    // The scope operator reaches the namespace helper, because the local QString status hides it.
    QCOMPARE(::status(), status);
}

void TestMainWindow::commandsThatDoNothing()
{
    TestEnv env;
    // "Сохранить как...", "Сохранить проект как...", "Добавить в проект..." and BitBtn3 and
    // BitBtn4 must make no call, write no file, and leave page and status as they were.
    for (const char *name : {"N13", "N14", "N27"})
        item(name)->trigger();
    QTest::mouseClick(main().BitBtn3, Qt::LeftButton);
    QTest::mouseClick(main().BitBtn4, Qt::LeftButton);
    QVERIFY(env.services.calls.isEmpty());
    QVERIFY(QDir(env.folder()).entryList(QDir::Files).isEmpty());
    QCOMPARE(main().Memo1->text(), defaultPage);
    QCOMPARE(status(), QString());
}

void TestMainWindow::editingThroughMenu()
{
    TestEnv env;
    main().showForm();
    TMemo *memo = main().Memo1;
    memo->setText("one\r\n");
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, QStringLiteral("two"));
    QCOMPARE(memo->text(), QByteArray("one\r\ntwo"));
    // The three typed characters are undone as one step, leaving "one\r\n", and redo brings all
    // three back.
    item("N19")->trigger();
    QCOMPARE(memo->text(), QByteArray("one\r\n"));
    item("N20")->trigger();
    QCOMPARE(memo->text(), QByteArray("one\r\ntwo"));

    // Cut and paste through the clipboard keep a no-break space (byte 0xA0).
    memo->setText("a\xA0" "b\r\n");
    // Select all, then cut, empties the page. The menu's paste and BitBtn7 then each insert the
    // cut text, giving it twice.
    item("N26")->trigger();
    item("N22")->trigger();
    QCOMPARE(memo->text(), QByteArray());
    item("N24")->trigger();
    QTest::mouseClick(main().BitBtn7, Qt::LeftButton);
    QCOMPARE(memo->text(), QByteArray("a\xA0" "b\r\na\xA0" "b\r\n"));
    item("N26")->trigger();
    item("N23")->trigger();
    // On the clipboard the same text is Unicode: byte 0xA0 appears as U+00A0 and CR LF as LF.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("a\u00A0b\na\u00A0b\n"));
}

void TestMainWindow::pasteCommandsWithEmptyClipboard()
{
    // A clipboard that offers nothing (as a desktop's does when no program
    // owns it) pastes nothing through the menu item and the button.
    TestEnv env;
    main().showForm();
    main().Memo1->setText("keep\r\n");
    // An empty QMimeData, owned by the clipboard from here on, offers no format at all.
    QApplication::clipboard()->setMimeData(new QMimeData);
    item("N24")->trigger();
    QTest::mouseClick(main().BitBtn7, Qt::LeftButton);
    // Both paste commands leave the page and status untouched.
    QCOMPARE(main().Memo1->text(), QByteArray("keep\r\n"));
    QCOMPARE(status(), QString());
}

void TestMainWindow::pastedZeroByteEndsSavedPage()
{
    TestEnv env;
    main().showForm();
    TMemo *memo = main().Memo1;
    memo->moveCursor(QTextCursor::End);
    // Clipboard text with a zero character between "<p>" and "</p>", pasted at the page's end.
    QApplication::clipboard()->setText(QStringLiteral("<p>") + QChar(0) + QStringLiteral("</p>"));
    item("N24")->trigger();
    QTest::mouseClick(main().BitBtn6, Qt::LeftButton);
    // BitBtn6 saves to SaveCode.txt, and the file ends at "<p>": nothing from the zero character
    // on is written.
    QCOMPARE(env.read(QStringLiteral("SaveCode.txt")), defaultPage + "<p>");
    memo->setText("other");
    // Loading the saved file brings back exactly what was written, and no error or other call
    // occurs.
    QTest::mouseClick(main().BitBtn2, Qt::LeftButton);
    QCOMPARE(memo->text(), defaultPage + "<p>");
    QVERIFY(env.services.calls.isEmpty());
}

void TestMainWindow::undoBringsReplacedPageBack_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("typed");
    // Every command that replaces the page. Each gets one row after setText and one after typing,
    // since typing builds the editor's own undo history.
    const char *commands[] = {"Удалить", "BitBtn10", "Закрыть", "Закрыть всё", "Загрузить код", "BitBtn2",
                              "Открыть проект...", "template change", "new component"};
    for (const char *command : commands) {
        QTest::addRow("%s after set text", command) << QString::fromUtf8(command) << false;
        QTest::addRow("%s after typing", command) << QString::fromUtf8(command) << true;
    }
}

void TestMainWindow::undoBringsReplacedPageBack()
{
    // Every command that replaces or empties the whole page is one step of
    // undo: "Вернуть назад" right after it brings the earlier page back byte
    // for byte (a no-break space, CR LF and a lone CR or LF included), and
    // "Вернуть обратно" brings the command's page again.
    QFETCH(QString, command);
    QFETCH(bool, typed);
    TestEnv env;
    main().showForm();
    TMemo *memo = main().Memo1;
    env.write(QStringLiteral("Code.txt"), "code\r\n");
    env.write(QStringLiteral("SaveCode.txt"), "saved\r\n");
    env.write(QStringLiteral("my.wp"), "project\r\n");
    // The page holds a no-break byte, CR LF, a lone CR, a lone LF, an empty line and no final line
    // end.
    memo->setText("a\xA0" "b\r\nc\rd\ne\r\n\r\nf");
    if (typed) {
        memo->moveCursor(QTextCursor::End);
        kv::test::typeText(memo, QStringLiteral("Я\u00A0x\ny"));
    }
    const QByteArray before = memo->text();
    // After typing, the earlier lone CR and lone LF both read as CR LF, and the typed LF comes out
    // as CR LF too.
    QCOMPARE(before, typed ? QByteArray("a\xA0" "b\r\nc\r\nd\r\ne\r\n\r\nf\xDF\xA0x\r\ny") : QByteArray("a\xA0" "b\r\nc\rd\ne\r\n\r\nf"));

    if (command == u"Удалить") {
        item("N25")->trigger();
    } else if (command == u"BitBtn10") {
        QTest::mouseClick(main().BitBtn10, Qt::LeftButton);
    } else if (command == u"Закрыть") {
        item("N15")->trigger();
    } else if (command == u"Закрыть всё") {
        item("N16")->trigger();
    } else if (command == u"Загрузить код") {
        QTest::mouseClick(main().BitBtn5, Qt::LeftButton);
    } else if (command == u"BitBtn2") {
        QTest::mouseClick(main().BitBtn2, Qt::LeftButton);
    } else if (command == u"Открыть проект...") {
        env.services.dialogAnswers.enqueue(env.path(QStringLiteral("my.wp")));
        item("N10")->trigger();
    } else if (command == u"template change") {
        // "template change" and "new component" replace the page from other windows, through their
        // BitBtn2 once shown; Form7 is given a listing first.
        registry().Form5->showForm();
        kv::test::clickShown(registry().Form5->BitBtn2);
    } else if (command == u"new component") {
        registry().Form7->showForm();
        registry().Form7->Memo9->setText("listing");
        kv::test::clickShown(registry().Form7->BitBtn2);
    }
    // No error was raised and the page really changed, so the undo below has something to undo.
    QVERIFY(env.services.textsOf(QStringLiteral("error")).isEmpty());
    const QByteArray after = memo->text();
    QVERIFY(after != before);

    // Undo, redo, undo: the first and last must bring back before exactly, and redo must bring
    // back after.
    item("N19")->trigger();
    QCOMPARE(memo->text(), before);
    item("N20")->trigger();
    QCOMPARE(memo->text(), after);
    item("N19")->trigger();
    QCOMPARE(memo->text(), before);
    // The earlier page is saved as it was.
    item("N12")->trigger();
    QCOMPARE(env.read(QStringLiteral("SaveCode.txt")), before);
}

void TestMainWindow::exitBeepsAndEnds()
{
    TestEnv env;
    main().showForm();
    registry().Form14->showForm();
    main().Memo1->setText("unsaved");
    // "Выход" must first beep, then hide the main form.
    item("N18")->trigger();
    QCOMPARE(env.services.calls.value(0).kind, QStringLiteral("beep"));
    QVERIFY(!main().isVisible());
    QVERIFY(QDir(env.folder()).entryList(QDir::Files).isEmpty()); // nothing saved, nothing asked
    // The beep is the only call: no prompt about the unsaved page.
    QCOMPARE(env.services.calls.size(), 1);
}

void TestMainWindow::fullDiskKeepsEarlierFile()
{
    TestEnv env;
    env.write(QStringLiteral("SaveCode.txt"), "earlier");
    // A 64 KiB page, far larger than the 4096-byte limit set below.
    main().Memo1->setText(QByteArray(64 * 1024, 'x'));
    // A file-size limit stands in for a full disk: writes past it fail.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limit = previous;
    // Only the soft limit is lowered, so the previous limits can be put back later.
    limit.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &limit);
    item("N12")->trigger();
    // The limit is restored straight after the save, before any QCOMPARE that could return early
    // and leave it in force.
    setrlimit(RLIMIT_FSIZE, &previous);

    // One "Stream write error." is reported, the earlier content survives, and the listing, hidden
    // files included, shows nothing left over beside SaveCode.txt.
    QCOMPARE(env.services.textsOf(QStringLiteral("error")), QStringList{QStringLiteral("Stream write error.")});
    QCOMPARE(env.read(QStringLiteral("SaveCode.txt")), QByteArray("earlier"));
    QCOMPARE(QDir(env.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("SaveCode.txt")});
}

void TestMainWindow::keyboardAndScreenReader()
{
    TestEnv env;
    // Every button and the page editor can take the keyboard focus and are
    // announced by a name; hidden Button1 is never offered.
    for (QAbstractButton *button : main().findChildren<QAbstractButton *>()) {
        // Button1 is skipped as stated, and so are buttons Qt creates itself, whose names start
        // with "qt_".
        if (button == main().Button1 || button->objectName().startsWith(QStringLiteral("qt_")))
            continue;
        // Only the TabFocus bit is checked, so both TabFocus and StrongFocus pass.
        QVERIFY2(button->focusPolicy() & Qt::TabFocus, qPrintable(button->objectName()));
        QVERIFY2(!button->text().isEmpty() || !button->accessibleName().isEmpty(), qPrintable(button->objectName()));
    }
    QVERIFY(main().Memo1->focusPolicy() & Qt::TabFocus);
    QVERIFY(!main().Memo1->accessibleName().isEmpty());
    // Every menu item that is not a separator must have text to be read aloud.
    for (QAction *a : main().findChildren<TMenuItem *>())
        QVERIFY2(a->isSeparator() || !a->text().isEmpty(), qPrintable(a->objectName()));

    // The keyboard reaches the menu: Alt then Enter opens "Файл".
    main().showForm();
    // Waits until the window is active, so the keys below reach it.
    QVERIFY(QTest::qWaitForWindowActive(&main()));
    QTest::keyClick(&main(), Qt::Key_Alt);
    QTest::keyClick(main().MainMenu1, Qt::Key_Return);
    // QTRY_VERIFY polls until the "Файл" menu shows or its timeout runs out. Escape then closes
    // the menu so it does not stay open.
    QTRY_VERIFY(main().N1->menu()->isVisible());
    QTest::keyClick(main().N1->menu(), Qt::Key_Escape);
}

// QTEST_MAIN creates the application and runs every slot in turn, once per data row. The moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
