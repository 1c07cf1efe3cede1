/*
 * Shows the findings of a page check for the page editor it was given, and leads from each finding
 * to its place there. checkPage() runs the check under the progress box. showResult() stores the
 * findings in m_findings and fills the list and the labels. The list's handlers map a row back to
 * m_findings by index and pass that finding to showPlace(). Button1Click() inserts a charset
 * declaration when the page has none, then checks again and selects the inserted line.
 */
#include "windows/page_check/pagecheckform.h"

#include "platform/desktop/desktopservices.h"
#include "platform/desktop/progressbox.h"
#include "text/pagefacts.h"
#include "text/textsearch.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

namespace kv {
namespace {

const char *const charsetFix = "Кодировка страницы не указана. «Добавить» вставит после <head> строку "
                               "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">.";
const char *const charsetWithoutHead = "На странице нет тэга <head>. Напишите после <html> строку <head>, за ней "
                                       "строку <meta http-equiv=\"Content-Type\" content=\"text/html; "
                                       "charset=windows-1251\"> и строку </head>.";

// True when any finding is of kind NoCharset; an empty list gives false, which hides the fix.
bool lacksCharset(const QList<PageFinding> &findings)
{
    return std::any_of(findings.cbegin(), findings.cend(),
                       [](const PageFinding &f) { return f.kind == PageFinding::Kind::NoCharset; });
}

} // namespace

TPageCheckForm::TPageCheckForm(TMemo *page)
    : TForm("PageCheckForm", "Проверка страницы")
    , m_page(page)
{
    setBorder(Border::Sizeable, SystemMenu | Minimize | Maximize);

    // No geometry is given here; the layouts below place the controls and share out the space when
    // the window is resized.
    Label1 = new TLabel(client(), "Label1", QRect(), "");
    ListBox1 = new TListBox(client(), "ListBox1");
    Label2 = new TLabel(client(), "Label2", QRect(), charsetFix);
    Button1 = new TButton(client(), "Button1", {}, "Добавить");
    Button2 = new TButton(client(), "Button2", {}, "Проверить снова");
    Button3 = new TButton(client(), "Button3", {}, "Закрыть");
    Label1->setWordWrap(true);
    Label2->setWordWrap(true);
    ListBox1->setAccessibleName(QStringLiteral("Замечания"));
    Button1->setAccessibleDescription(QStringLiteral("Указать кодировку страницы windows-1251"));

    auto *fix = new QHBoxLayout;
    // Label2 takes the row's spare width, and Button1 stays at the top when the long text wraps
    // onto several lines.
    fix->addWidget(Label2, 1);
    fix->addWidget(Button1, 0, Qt::AlignTop);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    auto *rows = new QVBoxLayout(client());
    rows->addWidget(Label1);
    // The list alone takes the spare height.
    rows->addWidget(ListBox1, 1);
    rows->addLayout(fix);
    rows->addLayout(buttons);

    ListBox1->setOnClick([this] { ListBox1Click(); });
    ListBox1->setOnDblClick([this] { ListBox1DblClick(); });
    Button1->setOnClick([this] { Button1Click(); });
    Button2->setOnClick([this] { Button2Click(); });
    Button3->setOnClick([this] { Button3Click(); });

    setClientSize(560, 300);
    setMinimumSize(360, 200);
}

void TPageCheckForm::checkPage()
{
    // The check reads this copy of the text, taken before the work starts.
    const QByteArray page = m_page->text();
    WorkControl control;
    PageCheckResult result;
    runWithProgressBox({boxCaption(), QStringLiteral("Проверка страницы"), QStringLiteral("Проверка страницы...")},
                       control, [&] { result = kv::checkPage(page, &control); }, progressBoxDelay());
    // A cancel counts whether the check reported it or the progress box set control.cancel; a
    // hidden window stays hidden and shows nothing.
    if (result.cancelled || control.cancel) {
        // What the window showed before may no longer hold.
        if (isVisible()) {
            showResult({});
            Label1->setText(QStringLiteral("Проверка отменена."));
        }
        return;
    }
    showResult(result);
    if (!isVisible()) {
        // Beside the main window where the screen has room, so that the
        // page editor stays in sight while the findings lead through it.
        const QWidget *main = m_page->window();
        const QScreen *screen = main->screen() ? main->screen() : QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect();
        // Example: with an available area from 0,0 to 1919,1079 and a 560 by 300 frame, a place
        // that would reach past the area moves to 1359,779, which is the area's bottom-right
        // corner less the frame size. With no screen the area is invalid, and the place beside the
        // main window is kept.
        QPoint place = main->frameGeometry().topRight() + QPoint(4, 0);
        if (area.isValid() && !area.contains(QRect(place, frameGeometry().size())))
            place = area.bottomRight() - QPoint(frameGeometry().width(), frameGeometry().height());
        move(place);
    }
    showForm();
}

void TPageCheckForm::showResult(const PageCheckResult &result)
{
    // Kept so that list row n stays finding n for the click handlers until the next result.
    m_findings = result.findings;
    QStringList lines;
    for (const PageFinding &finding : m_findings)
        lines.append(finding.display());
    ListBox1->setItems(lines);
    if (m_findings.isEmpty())
        Label1->setText(result.cancelled ? QString() : QStringLiteral("Замечаний нет: страница написана верно."));
    else if (result.total > m_findings.size())
        Label1->setText(QStringLiteral("Замечаний: %1, здесь первые %2. Выберите замечание, и курсор встанет на его "
                                       "место в коде страницы.")
                            .arg(result.total)
                            .arg(m_findings.size()));
    else
        Label1->setText(QStringLiteral("Замечаний: %1. Выберите замечание, и курсор встанет на его место в коде "
                                       "страницы.")
                            .arg(m_findings.size()));
    const bool fixable = lacksCharset(m_findings);
    // Set back every time, because Button1Click() may have replaced it with the instruction for a
    // page without <head>.
    Label2->setText(QString::fromUtf8(charsetFix));
    Label2->setVisible(fixable);
    Button1->setVisible(fixable);
}

void TPageCheckForm::showPlace(const PageFinding &finding)
{
    // A finding without a line number leads nowhere; a line past the end goes to the last block.
    if (finding.line <= 0)
        return;
    QTextDocument *document = m_page->document();
    QTextBlock block = document->findBlockByNumber(finding.line - 1);
    if (!block.isValid())
        block = document->lastBlock();
    // The cursor goes to the place; what stands there (a tag, else one
    // character) is selected, so that it shows while the list has the keyboard.
    const QString line = block.text();
    // Example: the line "ab<br>cd" with column 3 gives start 2. The character there is '<' and '>'
    // is at 5, so end is 6 and "<br>" is selected. A column below 1 clamps to 0. A column past the
    // end gives start and end equal to the length, which is an empty selection at the line end.
    const int start = std::clamp(finding.column - 1, 0, int(line.size()));
    int end = std::min(start + 1, int(line.size()));
    if (start < line.size() && line.at(start) == u'<') {
        const int close = line.indexOf(u'>', start);
        // With no '>', or with one more than 200 characters away, the one-character selection
        // stays.
        if (close >= 0 && close - start < 200)
            end = close + 1;
    }
    QTextCursor cursor(block);
    // The anchor is at the end and the position at the start, so the caret stands at the start of
    // the place and the selection reaches right.
    cursor.setPosition(block.position() + end);
    cursor.setPosition(block.position() + start, QTextCursor::KeepAnchor);
    m_page->setTextCursor(cursor);
    m_page->centerCursor();
}

void TPageCheckForm::ListBox1Click()
{
    const int row = ListBox1->currentRow();
    // The bounds check covers the case of no selection, where the row is -1.
    if (row >= 0 && row < m_findings.size())
        showPlace(m_findings[row]);
}

void TPageCheckForm::ListBox1DblClick()
{
    // Runs first, so the selection is in place before the editor takes the keyboard.
    ListBox1Click();
    // The page editor takes the keyboard, there, for the correction.
    QWidget *main = m_page->window();
    main->raise();
    main->activateWindow();
    m_page->setFocus();
}

void TPageCheckForm::Button1Click()
{
    const QByteArray page = m_page->text();
    // Only a page without a declaration is changed; otherwise this is a plain re-check that then
    // shows the existing declaration.
    if (readPageFacts(page).charsetAt < 0) {
        const std::optional<QByteArray> declared = withCharsetDeclared(page);
        // With no place to insert it, the label changes to the manual instruction, and the page is
        // neither changed nor checked again.
        if (!declared) {
            Label2->setText(QString::fromUtf8(charsetWithoutHead));
            return;
        }
        // One undo step, so a single undo removes the inserted line.
        m_page->setText(*declared, TMemo::Undo::Step);
    }
    // If the new check no longer reports NoCharset, showResult() hides Label2 and Button1 again.
    checkPage();
    // The new line is shown where it went in.
    PageFinding added;
    const QByteArray fixed = m_page->text();
    const PageFacts facts = readPageFacts(fixed);
    if (facts.charsetAt >= 0) {
        // linePositionOf counts lines from 0 and showPlace() counts from 1, hence the +1. Column 1
        // selects the tag that opens the line, if the line starts with '<'.
        added.line = int(linePositionOf(fixed, facts.charsetAt).line + 1);
        added.column = 1;
        showPlace(added);
    }
}

void TPageCheckForm::Button2Click()
{
    checkPage();
}

void TPageCheckForm::Button3Click()
{
    closeForm();
}

} // namespace kv
