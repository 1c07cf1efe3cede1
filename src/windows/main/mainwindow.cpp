/*
 * Builds the main window and routes its commands. The constructor makes the menu from the menuRows
 * table, then the toolbar, the page editor (Memo1), the side panel and the status bar, and wires
 * each button to a handler. Most handlers act on Memo1, show a window from registry(), or open a
 * file or address through services(). The find bar, the page check and the live view are made only
 * when first used, and the recovery journal watches Memo1 from the start. Start project (N34)
 * stays disabled until the prepare-to-run button (BitBtn9) or the compile item enables it.
 */
#include "windows/main/mainwindow.h"

#include "windows/main/recovery.h"

#include "platform/desktop/desktopservices.h"
#include "platform/liveview/liveview.h"
#include "platform/widgets/pictures.h"
#include "text/codepage.h"
#include "text/filenames.h"
#include "windows/about/aboutwindow.h"
#include "windows/component_installation/componentinstallationwindow.h"
#include "windows/main/findbar.h"
#include "windows/new_component/newcomponentwindow.h"
#include "windows/package_configuration/packageconfigurationwindow.h"
#include "windows/package_installation/packageinstallationwindow.h"
#include "windows/package_management/packagemanagementwindow.h"
#include "windows/page_check/pagecheckform.h"
#include "windows/page_composer/pagecomposer.h"
#include "windows/project/newpackagedialog.h"
#include "windows/project/newprojectdialog.h"
#include "windows/project/optionswindow.h"
#include "windows/project/parameterswindow.h"
#include "windows/registry.h"
#include "windows/tips/tipswindow.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace kv {
namespace {

using Handler = void (TForm1::*)();

// One row of the menu tree. A title has no parent; a separator has no caption.
struct MenuRow
{
    // The TForm1 member that receives the created item, so the handlers below can reach it by
    // name.
    TMenuItem *TForm1::*item;
    // Becomes the item's object name; a title's submenu is named this plus "Menu".
    const char *name;
    // The member holding the parent item. Its submenu must already exist when this row is read, so
    // every parent row comes earlier in menuRows.
    TMenuItem *TForm1::*parent;
    const char *caption;
    // An icon name for picture(); null leaves the item without an icon.
    const char *picture;
    // Called on choice; null leaves the item with no click handler.
    Handler handler;
};

// Rows are read in order, and only the title rows and N8 get submenus. For example, N8 gets its
// "Новый..." menu at its own row, so the N51 and N52 rows after it can add themselves to it.
const MenuRow menuRows[] = {
    {&TForm1::N1, "N1", nullptr, "Файл", nullptr, nullptr},
    {&TForm1::N8, "N8", &TForm1::N1, "Новый...", nullptr, nullptr},
    {&TForm1::N51, "N51", &TForm1::N8, "Проект", "document-new", &TForm1::N51Click},
    {&TForm1::N52, "N52", &TForm1::N8, "Пакет", "package-x-generic", &TForm1::N52Click},
    {&TForm1::N9, "N9", &TForm1::N1, "Открыть...", "help-faq", &TForm1::N9Click},
    {&TForm1::N10, "N10", &TForm1::N1, "Открыть проект...", "document-open", &TForm1::N10Click},
    {&TForm1::N11, "N11", &TForm1::N1, nullptr, nullptr, nullptr},
    {&TForm1::N12, "N12", &TForm1::N1, "Сохранить", "document-save", &TForm1::N12Click},
    {&TForm1::N13, "N13", &TForm1::N1, "Сохранить как...", "document-save-as", nullptr},
    {&TForm1::N14, "N14", &TForm1::N1, "Сохранить проект как...", "document-save-as", nullptr},
    {&TForm1::N15, "N15", &TForm1::N1, "Закрыть", "window-close", &TForm1::N15Click},
    {&TForm1::N16, "N16", &TForm1::N1, "Закрыть всё", "window-close", &TForm1::N16Click},
    {&TForm1::NRestorePage, "NRestorePage", &TForm1::N1, "Восстановить страницу", "document-revert", &TForm1::NRestorePageClick},
    {&TForm1::N17, "N17", &TForm1::N1, nullptr, nullptr, nullptr},
    {&TForm1::N18, "N18", &TForm1::N1, "Выход", "application-exit", &TForm1::N18Click},
    {&TForm1::N2, "N2", nullptr, "Правка", nullptr, nullptr},
    {&TForm1::N19, "N19", &TForm1::N2, "Вернуть назад", "edit-undo", &TForm1::N19Click},
    {&TForm1::N20, "N20", &TForm1::N2, "Вернуть обратно", "edit-redo", &TForm1::N20Click},
    {&TForm1::N21, "N21", &TForm1::N2, nullptr, nullptr, nullptr},
    {&TForm1::N22, "N22", &TForm1::N2, "Вырезать", "edit-cut", &TForm1::N22Click},
    {&TForm1::N23, "N23", &TForm1::N2, "Копировать", "edit-copy", &TForm1::N23Click},
    {&TForm1::N24, "N24", &TForm1::N2, "Вставить", "edit-paste", &TForm1::N24Click},
    {&TForm1::N25, "N25", &TForm1::N2, "Удалить", "edit-delete", &TForm1::N25Click},
    {&TForm1::N26, "N26", &TForm1::N2, "Выделить всё", "edit-select-all", &TForm1::N26Click},
    {&TForm1::NFindSeparator, "NFindSeparator", &TForm1::N2, nullptr, nullptr, nullptr},
    {&TForm1::NFind, "NFind", &TForm1::N2, "Найти...", "edit-find", &TForm1::NFindClick},
    {&TForm1::NFindNext, "NFindNext", &TForm1::N2, "Найти далее", "go-down", &TForm1::NFindNextClick},
    {&TForm1::NReplace, "NReplace", &TForm1::N2, "Заменить...", "edit-find-replace", &TForm1::NReplaceClick},
    {&TForm1::NGoToLine, "NGoToLine", &TForm1::N2, "Перейти к строке...", "go-jump", &TForm1::NGoToLineClick},
    {&TForm1::N3, "N3", nullptr, "Проект", nullptr, nullptr},
    {&TForm1::N27, "N27", &TForm1::N3, "Добавить в проект...", "list-add", nullptr},
    {&TForm1::N28, "N28", &TForm1::N3, "Удалить из проекта...", "list-remove", &TForm1::N28Click},
    {&TForm1::N29, "N29", &TForm1::N3, "Просмотр кода", "document-print-preview", &TForm1::N29Click},
    {&TForm1::NCheckPage, "NCheckPage", &TForm1::N3, "Проверить страницу", "tools-check-spelling", &TForm1::NCheckPageClick},
    {&TForm1::N30, "N30", &TForm1::N3, nullptr, nullptr, nullptr},
    {&TForm1::N31, "N31", &TForm1::N3, "Компилировать проект", "system-run", &TForm1::N31Click},
    {&TForm1::N32, "N32", &TForm1::N3, nullptr, nullptr, nullptr},
    {&TForm1::N33, "N33", &TForm1::N3, "Опции проекта...", "preferences-system", &TForm1::N33Click},
    {&TForm1::N4, "N4", nullptr, "Запуск", nullptr, nullptr},
    {&TForm1::N34, "N34", &TForm1::N4, "Старт проекта", "media-playback-start", &TForm1::N34Click},
    {&TForm1::N35, "N35", &TForm1::N4, "Параметры", "document-properties", &TForm1::N35Click},
    {&TForm1::NLiveView, "NLiveView", &TForm1::N4, "Живой просмотр", "view-refresh", &TForm1::NLiveViewClick},
    {&TForm1::N5, "N5", nullptr, "Компоненты", nullptr, nullptr},
    {&TForm1::N36, "N36", &TForm1::N5, "Новый компонент...", "insert-object", &TForm1::N36Click},
    {&TForm1::N37, "N37", &TForm1::N5, "Установка компонента...", "system-software-install", &TForm1::N37Click},
    {&TForm1::N38, "N38", &TForm1::N5, nullptr, nullptr, nullptr},
    {&TForm1::N39, "N39", &TForm1::N5, "Создание компонента", "text-html", &TForm1::N39Click},
    {&TForm1::N40, "N40", &TForm1::N5, nullptr, nullptr, nullptr},
    {&TForm1::N41, "N41", &TForm1::N5, "Установка пакета...", "system-software-update", &TForm1::N41Click},
    {&TForm1::N42, "N42", &TForm1::N5, "Конфигурация пакетов...", "preferences-other", &TForm1::N42Click},
    {&TForm1::N6, "N6", nullptr, "Опции", nullptr, nullptr},
    {&TForm1::N43, "N43", &TForm1::N6, "Изменение пакетной коллекции", "edit-find-replace", &TForm1::N43Click},
    {&TForm1::N7, "N7", nullptr, "Справка", nullptr, nullptr},
    {&TForm1::N44, "N44", &TForm1::N7, "Справочная информация", "help-contents", &TForm1::N44Click},
    {&TForm1::N45, "N45", &TForm1::N7, "Справочные опции", "help-browser", &TForm1::N45Click},
    {&TForm1::N46, "N46", &TForm1::N7, nullptr, nullptr, nullptr},
    {&TForm1::N47, "N47", &TForm1::N7, "Сайт программы", "internet-web-browser", &TForm1::N47Click},
    {&TForm1::N48, "N48", &TForm1::N7, "Тех. поддержка", "mail-message-new", &TForm1::N48Click},
    {&TForm1::N49, "N49", &TForm1::N7, nullptr, nullptr, nullptr},
    {&TForm1::N50, "N50", &TForm1::N7, "О программе...", nullptr, &TForm1::N50Click},
};

// The literal and the KVARNIS_SITE_HOST macro are joined at compile time. N47 opens this address,
// and N48 adds "/forum/2" to it.
QString siteAddress()
{
    return QStringLiteral("http://" KVARNIS_SITE_HOST);
}

} // namespace

// The menu is built before anything else, because the widgets and handlers below use its items.
TForm1::TForm1()
    : TForm("Form1", "Кварнис")
{
    setBorder(Border::Sizeable, SystemMenu | Minimize | Maximize);
    setPlacement(Placement::DesktopCentre);
    buildMenu();

    // The toolbar's buttons sit at fixed places, 32 pixels apart.
    Panel1 = new TPanel(client(), "Panel1");
    Panel1->setFixedHeight(41);
    BitBtn1 = new TBitBtn(Panel1, "BitBtn1", {8, 8, 25, 25}, "", picture("document-new"));
    BitBtn2 = new TBitBtn(Panel1, "BitBtn2", {40, 8, 25, 25}, "", picture("document-open"));
    BitBtn3 = new TBitBtn(Panel1, "BitBtn3", {72, 8, 25, 25}, "", picture("document-save-as"));
    BitBtn4 = new TBitBtn(Panel1, "BitBtn4", {104, 8, 25, 25}, "", picture("document-print-preview"));
    BitBtn8 = new TBitBtn(Panel1, "BitBtn8", {136, 8, 25, 25}, "", picture("document-save"));
    BitBtn9 = new TBitBtn(Panel1, "BitBtn9", {168, 8, 25, 25}, "", picture("system-run"));
    BitBtn10 = new TBitBtn(Panel1, "BitBtn10", {200, 8, 25, 25}, "", picture("edit-delete"));
    StatusBar1 = new TStatusBar(this, "StatusBar1");
    StatusBar1->setFixedHeight(19);
    setStatusBar(StatusBar1);
    // The page starts with a small sample document. Its HTML is highlighted and shown with
    // character references.
    Memo1 = new TMemo(client(), "Memo1", {},
                      {"<html>", "<head>", "<title>Заголовок окна</title>", "</head>", "<body>",
                       "Здравствуйте, это моя первая страница.", "<br>", "Добро пожаловать!", "</body>", "</html>"});
    Memo1->setScrollBars(true);
    Memo1->setHtmlHighlighting(true);
    Memo1->setCharacterReferences(true);
    TabControl1 = new TTabControl(client(), "TabControl1");
    TabControl1->setFixedWidth(137);
    BitBtn5 = new TBitBtn(TabControl1, "BitBtn5", {6, 8, 123, 25}, "Загрузить код", picture("document-open"));
    BitBtn6 = new TBitBtn(TabControl1, "BitBtn6", {8, 40, 121, 25}, "Сохранить код", picture("document-save"));
    BitBtn7 = new TBitBtn(TabControl1, "BitBtn7", {8, 72, 121, 25}, "     Вставить...", picture("edit-paste"));
    // Stays hidden. It is reached only through N10Click's click(), which runs Button1Click.
    Button1 = new TButton(TabControl1, "Button1", {8, 104, 75, 25}, "Button1");
    Button1->hide();
    // Hidden, with a fixed place on the client area. Timer1Timer sets its value.
    ProgressBar1 = new TProgressBar(client(), "ProgressBar1", {392, 320, 150, 17});
    ProgressBar1->hide();
    // Calls Timer1Timer when it fires. FormCreate starts it.
    Timer1 = new TTimer(this, "Timer1", 1000, [this] { Timer1Timer(); });

    // The toolbar along the top; the page editor fills what the side panel leaves.
    auto *rows = new QVBoxLayout(client());
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(Panel1);
    auto *columns = new QHBoxLayout;
    columns->setSpacing(0);
    // The page editor's column, where the find bar goes under it once used.
    m_editorColumn = new QVBoxLayout;
    m_editorColumn->setSpacing(0);
    // Stretch 1 gives the editor all the height its column has; the find bar added later gets only
    // what it needs.
    m_editorColumn->addWidget(Memo1, 1);
    columns->addLayout(m_editorColumn, 1);
    columns->addWidget(TabControl1);
    rows->addLayout(columns, 1);

    // Names for the picture buttons, for screen readers and tooltips.
    const std::pair<TBitBtn *, const char *> toolbarNames[] = {
        {BitBtn1, "Новый проект"}, {BitBtn2, "Загрузить сохранённый код"}, {BitBtn3, "Сохранить как"},
        {BitBtn4, "Просмотр"}, {BitBtn8, "Сохранить файлы проекта"}, {BitBtn9, "Подготовить проект к запуску"},
        {BitBtn10, "Удалить весь текст"}};
    for (const auto &[button, name] : toolbarNames) {
        button->setAccessibleName(QString::fromUtf8(name));
        button->setToolTip(QString::fromUtf8(name));
        button->setIconSize({16, 16});
    }
    Memo1->setAccessibleName(QStringLiteral("Код страницы"));
    StatusBar1->setAccessibleDescription(QStringLiteral("Строка состояния; щелчок открывает советы"));

    // The New Project toolbar button shares the handler of the menu's Проект item. BitBtn3 and
    // BitBtn4 are given no handler here.
    BitBtn1->setOnClick([this] { N51Click(); });
    BitBtn2->setOnClick([this] { BitBtn2Click(); });
    BitBtn8->setOnClick([this] { BitBtn8Click(); });
    BitBtn9->setOnClick([this] { BitBtn9Click(); });
    BitBtn10->setOnClick([this] { BitBtn10Click(); });
    // A click on the status bar runs the same handler as the Открыть... item.
    StatusBar1->setOnClick([this] { N9Click(); });
    BitBtn5->setOnClick([this] { BitBtn5Click(); });
    BitBtn6->setOnClick([this] { BitBtn6Click(); });
    BitBtn7->setOnClick([this] { BitBtn7Click(); });
    Button1->setOnClick([this] { Button1Click(); });

    setClientSize(680, 366);
    // The limits are given as whole window sizes, less the frame, so FrameWidth and FrameHeight
    // turn them into client sizes.
    setMinimumSize(688 - FrameWidth, 420 - FrameHeight);
    setMaximumSize(1024 - FrameWidth, 768 - FrameHeight);

    // Nothing typed is lost: the page is journaled, and a character the code
    // page lacks, brought into a box that is no page, is said to be "?".
    m_recovery = new Recovery(this, Memo1, NRestorePage, [this](const QString &text) { StatusBar1->setSimpleText(text); });
    // Called when typed or pasted text had a character Windows-1251 lacks.
    setOnCharactersReplaced([this] { setStatus("Символ, которого нет в кодировке Windows-1251, заменён на «?»"); });
}

TForm1::~TForm1()
{
    // The callback set in the constructor captures this. Clearing it here keeps it from running on
    // a window that is being destroyed.
    setOnCharactersReplaced({});
}

void TForm1::buildMenu()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    setMenuBar(MainMenu1);
    for (const MenuRow &row : menuRows) {
        // A null caption gives an empty text, and the item becomes a separator.
        TMenuItem *item = new TMenuItem(this, row.name, row.caption ? QString::fromUtf8(row.caption) : QString());
        this->*row.item = item;
        if (!row.caption)
            item->setSeparator(true);
        if (row.picture)
            item->setIcon(picture(row.picture));
        if (row.handler)
            item->setOnClick([this, handler = row.handler] { (this->*handler)(); });
        // Only title rows and N8 are given submenus, and only those rows can be parents.
        if (!row.parent || row.item == &TForm1::N8) {
            auto *menu = new QMenu(item->text(), this);
            menu->setObjectName(QString::fromLatin1(row.name) + QStringLiteral("Menu"));
            item->setMenu(menu);
        }
        // Adds the item to its parent's submenu if the row has a parent, else puts it on the menu
        // bar.
        if (row.parent)
            (this->*row.parent)->menu()->addAction(item);
        else
            MainMenu1->addAction(item);
    }
    // Start project waits until BitBtn9Click has saved the files that N34Click opens.
    N34->setEnabled(false);
    // Only the page editor's own tools have keys; the items above have none.
    NFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    NFindNext->setShortcut(QKeySequence(Qt::Key_F3));
    NReplace->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    NGoToLine->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
}

void TForm1::FormCreate()
{
    Timer1->start();
}

void TForm1::setCaption(const QByteArray &title)
{
    // Window titles arrive as Windows-1251 bytes and are decoded here.
    setWindowTitle(fromCp1251(title));
}

void TForm1::setStatus(const char *text)
{
    // Expects UTF-8 text, as in the literals passed in this file.
    StatusBar1->setSimpleText(QString::fromUtf8(text));
}

void TForm1::N51Click()
{
    registry().Form2->showForm();
    setStatus("Создание нового проекта...");
}

void TForm1::N52Click()
{
    registry().Form3->showForm();
    setStatus("Создание нового пакета...");
}

void TForm1::N9Click()
{
    registry().Form14->showForm();
}

void TForm1::N10Click()
{
    // Runs Button1Click through the hidden button.
    Button1->click();
}

void TForm1::Button1Click()
{
    // Only .wp files are offered.
    OpenDialog1.filter = QStringLiteral("Проект|*.wp");
    // If the dialog is cancelled, nothing changes.
    if (!OpenDialog1.execute(this))
        return;
    // The chosen name is resolved first, and the page loads only if that names a file. The load is
    // one undo step.
    if (fileNames::status(fileNames::resolve(OpenDialog1.fileName)).file)
        Memo1->loadLines(OpenDialog1.fileName, TMemo::Undo::Step);
}

void TForm1::N12Click()
{
    BitBtn6->click();
}

// Every command that replaces or empties the whole page is one step of the
// page editor's undo, so "Вернуть назад" right after it brings the page back.
// Clearing the page and then setting its text is one replacement.
void TForm1::N15Click()
{
    // cp() turns the message into the page's bytes.
    Memo1->setText(cp("Файл закрыт."), TMemo::Undo::Step);
}

void TForm1::N16Click()
{
    Memo1->setText(cp("Файл закрыт."), TMemo::Undo::Step);
    // Also closes the window that Открыть... shows (Form14).
    registry().Form14->closeForm();
}

void TForm1::N18Click()
{
    // The beep comes before the window closes.
    services().beep();
    closeForm();
}

void TForm1::N19Click()
{
    Memo1->undo();
}

void TForm1::N20Click()
{
    // Lowers the page editor (nothing overlaps it, so nothing changes on
    // screen) and redoes the last undone edit, as users expect of this item.
    Memo1->lower();
    Memo1->redo();
}

void TForm1::N22Click()
{
    Memo1->cut();
}

void TForm1::N23Click()
{
    Memo1->copy();
}

void TForm1::N24Click()
{
    Memo1->paste();
}

void TForm1::BitBtn7Click()
{
    Memo1->paste();
}

void TForm1::N25Click()
{
    // Emptying the page is one undo step, so Вернуть назад brings the text back.
    Memo1->clear(TMemo::Undo::Step);
}

void TForm1::BitBtn10Click()
{
    // Goes through the menu item, so the toolbar button and Удалить run the same code.
    N25->click();
}

void TForm1::N26Click()
{
    Memo1->selectAll();
}

void TForm1::N28Click()
{
    // Runs the batch file with its window hidden.
    services().shellOpen(QStringLiteral("DELWEB.BAT"), ShowMode::Hide);
}

void TForm1::N29Click()
{
    services().shellOpen(QStringLiteral("Web.html"), ShowMode::Normal);
}

void TForm1::N31Click()
{
    // Order matters. BitBtn9's handler saves the files and enables N34 before N34 is clicked.
    BitBtn9->click();
    N34->click();
}

void TForm1::N33Click()
{
    registry().Form15->showForm();
    // Code preview is enabled once the project options have been shown.
    N29->setEnabled(true);
}

void TForm1::N34Click()
{
    // The page is written out first, so the browser opens the current text.
    Memo1->saveLines(QStringLiteral("Web.html"));
    services().shellOpen(QStringLiteral("Web.html"), ShowMode::Normal);
    setStatus("Веб-проект уже запущен");
}

void TForm1::N35Click()
{
    registry().Form4->showForm();
    setStatus("Параметры...");
}

// The page in the desktop's browser, following the page editor. The first
// choice starts the live view, which lives until the program ends; each
// choice opens its address.
void TForm1::NLiveViewClick()
{
    // Made once and kept. Later choices reuse it and its address.
    if (!m_liveView)
        m_liveView = new LiveView(Memo1);
    services().shellOpen(m_liveView->address(), ShowMode::Normal);
    StatusBar1->setSimpleText(QStringLiteral("Живой просмотр: ") + m_liveView->address());
}

void TForm1::N36Click()
{
    registry().Form7->showForm();
    setStatus("Новый компонент...");
}

void TForm1::N37Click()
{
    // Unlike most handlers here, the status is set before the window opens.
    setStatus("Установка компонента");
    registry().Form8->showForm();
}

void TForm1::N39Click()
{
    setStatus("Создание компонента");
    registry().Form9->showForm();
}

void TForm1::N41Click()
{
    registry().Form11->showForm();
    setStatus("Установка пакета...");
}

void TForm1::N42Click()
{
    registry().Form10->showForm();
    setStatus("Конфигурация пакетов...");
}

void TForm1::N43Click()
{
    registry().Form16->showForm();
}

void TForm1::N44Click()
{
    services().shellOpen(QStringLiteral("help\\help.chm"), ShowMode::Show);
}

void TForm1::N45Click()
{
    services().shellOpen(QStringLiteral("help\\helpOptions.chm"), ShowMode::Show);
}

void TForm1::N47Click()
{
    services().shellOpen(siteAddress(), ShowMode::Normal);
}

void TForm1::N48Click()
{
    services().shellOpen(siteAddress() + QStringLiteral("/forum/2"), ShowMode::Normal);
}

void TForm1::N50Click()
{
    registry().Form17->showForm();
}

void TForm1::BitBtn2Click()
{
    // Replaces the whole page as one undo step. Save code (BitBtn6) writes this same file.
    Memo1->loadLines(QStringLiteral("SaveCode.txt"), TMemo::Undo::Step);
    setStatus("Загружен сохранённый код. Файл SaveCode.txt");
}

void TForm1::BitBtn5Click()
{
    Memo1->loadLines(QStringLiteral("code.txt"), TMemo::Undo::Step);
    // Clears the status bar.
    setStatus("");
}

void TForm1::BitBtn6Click()
{
    Memo1->saveLines(QStringLiteral("SaveCode.txt"));
}

// Writes the same page to all three files. Both the Save Files button and the prepare-to-run
// button call this.
void TForm1::saveProjectFiles()
{
    Memo1->saveLines(QStringLiteral("SaveWeb.txt"));
    Memo1->saveLines(QStringLiteral("WebProject.html"));
    Memo1->saveLines(QStringLiteral("Project.wp"));
}

void TForm1::BitBtn8Click()
{
    saveProjectFiles();
    setStatus("Сохранение файлов: SaveWeb.txt, WebProject.html, Project.wp");
}

void TForm1::BitBtn9Click()
{
    saveProjectFiles();
    // Also writes SaveCode.txt through BitBtn6's handler, before N34 is enabled.
    BitBtn6->click();
    N34->setEnabled(true);
    setStatus("Нажмите \"Запуск\" вкладка \"Старт проекта\" для запуска веб-кода.");
}

void TForm1::NRestorePageClick()
{
    // Recovery enables and disables this item itself, since it was given NRestorePage.
    m_recovery->restore();
}

void TForm1::NFindClick()
{
    findBar()->open(FindBar::Mode::Find);
}

void TForm1::NFindNextClick()
{
    // With nothing sought yet, the bar opens instead (see FindBar::findNext).
    findBar()->findNext();
}

void TForm1::NReplaceClick()
{
    findBar()->open(FindBar::Mode::Replace);
}

void TForm1::NGoToLineClick()
{
    findBar()->open(FindBar::Mode::GoToLine);
}

void TForm1::NCheckPageClick()
{
    pageCheckForm()->checkPage();
}

FindBar *TForm1::findBar()
{
    // Made on first use and put under Memo1 in the editor's column, so all four find and line
    // commands share one bar.
    if (!m_findBar) {
        m_findBar = new FindBar(client(), Memo1, StatusBar1);
        m_editorColumn->addWidget(m_findBar);
    }
    return m_findBar;
}

TPageCheckForm *TForm1::pageCheckForm()
{
    // Owned by the unique_ptr and made only when a page is first checked.
    if (!m_pageCheckForm)
        m_pageCheckForm = std::make_unique<TPageCheckForm>(Memo1);
    return m_pageCheckForm.get();
}

void TForm1::Timer1Timer()
{
    // The timer stops itself on its first tick, so this runs once for each start of Timer1.
    services().sleep(10);
    ProgressBar1->setValue(100);
    Timer1->stop();
    // Shown, as ever, but a user already typing keeps the keyboard.
    registry().Form14->showFormWithoutActivating();
}

} // namespace kv
