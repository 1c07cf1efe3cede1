/*
 * Implements the find bar under the page editor: finding, replacing and going to a line within the
 * page. Searches run on the page's code-page bytes from m_page->text(), while selecting and
 * scrolling work on the QTextDocument. viewPosition and byteOffset translate between the two
 * through line number and column, assuming one byte for each character within a line. m_anchor is
 * where search-as-you-type starts from: open() sets it from the selection and every match moves
 * it. Messages go to the shared status bar, and m_lastStatus lets the bar clear only what it wrote
 * itself.
 */
#include "windows/main/findbar.h"

#include "platform/desktop/desktopservices.h"
#include "platform/desktop/dispatch.h"
#include "platform/desktop/progressbox.h"
#include "text/codepage.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace kv {
namespace {

// Marks on one line at most: a line of thousands of matches shows the
// first of them, and colouring it stays quick.
constexpr int MaxMarksPerLine = 512;

// One row of the bar: its controls side by side, the box taking the room left.
QWidget *row(QWidget *parent, std::initializer_list<QWidget *> controls, QWidget *stretching)
{
    auto *line = new QWidget(parent);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    for (QWidget *control : controls) {
        // The controls were created as children of the bar and are moved onto the row before being
        // laid out.
        control->setParent(line);
        // Only the stretching control gets stretch factor 1, so all the extra width goes to it.
        layout->addWidget(control, control == stretching ? 1 : 0);
    }
    return line;
}

} // namespace

FindBar::FindBar(QWidget *parent, TMemo *page, TStatusBar *status)
    : QFrame(parent)
    , m_page(page)
    , m_status(status)
{
    setObjectName(QStringLiteral("FindBar"));
    setAccessibleName(QStringLiteral("Поиск по странице"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);

    // The controls are given no geometry; the row layouts place and size them.
    Label1 = new TLabel(this, "Label1", QRect(), "Найти:");
    Edit1 = new TEdit(this, "Edit1", {});
    Button1 = new TButton(this, "Button1", {}, "Найти далее");
    // The box starts unchecked, so searches ignore letter case until it is ticked; finder() passes
    // its state as matchCase.
    CheckBox1 = new TCheckBox(this, "CheckBox1", {}, "Учитывать регистр", false);
    Button2 = new TButton(this, "Button2", {}, "Закрыть");
    Label2 = new TLabel(this, "Label2", QRect(), "Заменить на:");
    Edit2 = new TEdit(this, "Edit2", {});
    Button3 = new TButton(this, "Button3", {}, "Заменить");
    Button4 = new TButton(this, "Button4", {}, "Заменить всё");
    Label3 = new TLabel(this, "Label3", QRect(), "Строка:");
    Edit3 = new TEdit(this, "Edit3", {});
    Button5 = new TButton(this, "Button5", {}, "Перейти");
    Label4 = new TLabel(this, "Label4", QRect(), "");
    Label1->labels(Edit1);
    Label2->labels(Edit2);
    Label3->labels(Edit3);
    // A character the code page lacks stands in the page as its numeric
    // character reference, so it is sought and put in as one.
    Edit1->setCharacterReferences(true);
    Edit2->setCharacterReferences(true);

    m_findRow = row(this, {Label1, Edit1, Button1, CheckBox1, Button2}, Edit1);
    m_replaceRow = row(this, {Label2, Edit2, Button3, Button4}, Edit2);
    m_lineRow = row(this, {Label3, Edit3, Label4, Button5}, Edit3);
    // The boxes line up under each other.
    const int labelWidth = std::max({Label1->sizeHint().width(), Label2->sizeHint().width(), Label3->sizeHint().width()});
    for (TLabel *label : {Label1, Label2, Label3}) {
        label->setFixedWidth(labelWidth);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    Label4->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Tab goes from the text sought to its replacement, then to the buttons.
    QWidget::setTabOrder(Edit1, Edit2);
    QWidget::setTabOrder(Edit2, Button1);
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(4, 3, 4, 3);
    rows->setSpacing(3);
    rows->addWidget(m_findRow);
    rows->addWidget(m_replaceRow);
    rows->addWidget(m_lineRow);

    Button1->setOnClick([this] { findNext(); });
    // Toggling case searches again from m_anchor as if typing, so the current match stays where it
    // is when it still fits instead of jumping to the next one.
    CheckBox1->setOnClick([this] { findFrom(m_anchor, true); });
    Button2->setOnClick([this] { close(); });
    Button3->setOnClick([this] { replaceOne(); });
    Button4->setOnClick([this] { replaceAll(); });
    Button5->setOnClick([this] { goToLine(); });
    // textEdited fires only on user edits, never on setText, so filling Edit1 in open() does not
    // start a search.
    connect(Edit1, &QLineEdit::textEdited, this, [this] { runCommand([this] { searchAsTyped(); }); });
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { runCommand([this] { findNext(); }); });
    connect(Edit2, &QLineEdit::returnPressed, this, [this] { runCommand([this] { replaceOne(); }); });
    connect(Edit3, &QLineEdit::returnPressed, this, [this] { runCommand([this] { goToLine(); }); });
    // With WidgetWithChildrenShortcut, Escape acts only while focus is inside the bar, so the page
    // editor keeps its own handling of Escape.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { runCommand([this] { close(); }); });
    // The bar starts hidden. While it is hidden, showMarks draws nothing.
    hide();
}

void FindBar::open(Mode mode)
{
    // Find shows the find row only; Replace adds the replace row; GoToLine shows only the line
    // row.
    m_findRow->setVisible(mode != Mode::GoToLine);
    m_replaceRow->setVisible(mode == Mode::Replace);
    m_lineRow->setVisible(mode == Mode::GoToLine);
    show();
    const QTextCursor cursor = m_page->textCursor();
    if (mode == Mode::GoToLine) {
        // Lines are counted as document blocks and shown from 1, for example "из 120" next to the
        // current block number plus one.
        Label4->setText(QStringLiteral("из %1").arg(m_page->document()->blockCount()));
        Edit3->QLineEdit::setText(QString::number(cursor.blockNumber() + 1));
        Edit3->selectAll();
        Edit3->setFocus();
        return;
    }
    // A selection within one line is what the user wants to find.
    const QString selected = cursor.selectedText();
    // Qt's selectedText marks block breaks with U+2029, so a selection spanning lines is not taken
    // as the text to find.
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
        Edit1->QLineEdit::setText(selected);
    // Search-as-you-type starts at the selection's start, so the selected text itself is the first
    // match found.
    m_anchor = cursor.selectionStart();
    Edit1->selectAll();
    Edit1->setFocus();
    // This runs after show(), because showMarks draws nothing while the bar is hidden.
    showMarks();
}

void FindBar::close()
{
    hide();
    m_page->setMarks({});
    m_page->setFocus();
}

// Gives no finder when the text is empty or does not come back unchanged from the code page, which
// means a character it cannot hold. Callers treat the absence of a finder as no match. The shared
// pointer lets showMarks' painter keep the finder alive after this call.
std::shared_ptr<const ByteFinder> FindBar::finder() const
{
    const QString sought = Edit1->QLineEdit::text();
    const QByteArray bytes = toCp1251(sought);
    if (bytes.isEmpty() || fromCp1251(bytes) != sought)
        return nullptr;
    return std::make_shared<const ByteFinder>(bytes, CheckBox1->isChecked());
}

void FindBar::findNext()
{
    // With nothing to find, the command opens the bar so the user can type.
    if (Edit1->QLineEdit::text().isEmpty()) {
        open(Mode::Find);
        return;
    }
    // Searching from the selection's end skips the match already selected.
    findFrom(m_page->textCursor().selectionEnd(), false);
}

void FindBar::searchAsTyped()
{
    // Marks are refreshed first, so clearing the box also clears them.
    showMarks();
    if (Edit1->QLineEdit::text().isEmpty()) {
        // Nothing sought: back to where the search began.
        QTextCursor cursor = m_page->textCursor();
        cursor.setPosition(m_anchor);
        m_page->setTextCursor(cursor);
        setStatus(QString());
        return;
    }
    // Every keystroke searches from the same anchor. With the anchor at 10, typing "к" and then
    // "ко" keeps the match at 10 as long as it still matches there.
    findFrom(m_anchor, true);
}

bool FindBar::findFrom(int position, bool typing)
{
    showMarks();
    const std::shared_ptr<const ByteFinder> sought = finder();
    const QByteArray bytes = m_page->text();
    // The caret position is turned into a byte offset before the search, and the search wraps past
    // the end to the start.
    const FoundText found = sought ? findWrapping(bytes, *sought, byteOffset(bytes, position)) : FoundText();
    if (found.position < 0) {
        if (typing) {
            QTextCursor cursor = m_page->textCursor();
            // QTextDocument's last valid position is characterCount() - 1; the clamp keeps an
            // anchor from a longer earlier text inside the document.
            cursor.setPosition(std::min(m_anchor, m_page->document()->characterCount() - 1));
            m_page->setTextCursor(cursor);
        }
        notFound();
        return false;
    }
    // select() also moves m_anchor to the match.
    select(bytes, found.position, sought->size());
    setStatus(found.wrapped ? QStringLiteral("Поиск продолжен с начала страницы") : QString());
    return true;
}

void FindBar::replaceOne()
{
    const std::shared_ptr<const ByteFinder> sought = finder();
    const QTextCursor cursor = m_page->textCursor();
    // Only a selection that is exactly one match, with the current case rule applied, is replaced,
    // so a selection the user moved elsewhere is never overwritten. findNext then searches on from
    // after the inserted text.
    if (sought && cursor.hasSelection() && sought->matches(toCp1251(cursor.selectedText())))
        m_page->replaceSelection(Edit2->QLineEdit::text());
    findNext();
}

void FindBar::replaceAll()
{
    const std::shared_ptr<const ByteFinder> sought = finder();
    if (!sought) {
        notFound();
        return;
    }
    // Counting starts here, before the replacement runs.
    const QByteArray bytes = m_page->text();
    // The replacement as the page editor keeps typed text.
    const QByteArray replacement = textOfView(Edit2->QLineEdit::text());
    WorkControl control;
    // Progress is measured in bytes of the page: replaceAll updates done as it copies.
    control.total = bytes.size();
    ReplacedText replaced;
    runWithProgressBox({boxCaption(), QStringLiteral("Замена"), QStringLiteral("Замена по всей странице...")}, control,
                       [&] { replaced = kv::replaceAll(bytes, *sought, replacement, &control.cancel, &control.done); },
                       progressBoxDelay());
    // Either flag means the page must stay as it was.
    if (control.cancel || replaced.cancelled) {
        setStatus(QStringLiteral("Замена отменена"));
        return;
    }
    // kv::replaceAll returns an empty text when nothing matched, so this return is what keeps the
    // page from being emptied.
    if (replaced.count == 0) {
        notFound();
        return;
    }
    // The page is shown afresh; the place the user was at stays in view.
    const int position = m_page->textCursor().position();
    const int scrolled = m_page->verticalScrollBar()->value();
    m_page->setText(replaced.text, TMemo::Undo::Step);
    QTextCursor cursor = m_page->textCursor();
    // The new text may be shorter, so the old caret position is clamped to the last valid
    // position. The scroll value is restored after setText.
    cursor.setPosition(std::min(position, m_page->document()->characterCount() - 1));
    m_page->setTextCursor(cursor);
    m_page->verticalScrollBar()->setValue(scrolled);
    setStatus(QStringLiteral("Заменено: %1").arg(replaced.count));
}

void FindBar::goToLine()
{
    bool number = false;
    const int line = Edit3->QLineEdit::text().toInt(&number);
    const int lines = m_page->document()->blockCount();
    // Text that is not a number, or a number outside 1 to blockCount(), is rejected; "0", "abc"
    // and 121 of 120 lines all give the message.
    if (!number || line < 1 || line > lines) {
        setStatus(QStringLiteral("Нет такой строки: номер строки от 1 до %1").arg(lines));
        return;
    }
    QTextCursor cursor(m_page->document()->findBlockByNumber(line - 1));
    m_page->setTextCursor(cursor);
    m_page->centerCursor();
    // An earlier "Нет такой строки" is cleared before close() hides the bar and gives focus back
    // to the page.
    setStatus(QString());
    close();
}

void FindBar::showMarks()
{
    // A hidden bar, or text that cannot be searched, leaves the page with no marks.
    const std::shared_ptr<const ByteFinder> sought = isVisible() ? finder() : nullptr;
    if (!sought) {
        m_page->setMarks({});
        return;
    }
    QTextCharFormat mark;
    // A base colour darker than the middle of the lightness range gets a dark mark, so marked text
    // stays readable.
    const bool dark = m_page->palette().color(QPalette::Base).lightness() < 128;
    mark.setBackground(dark ? QColor(0x7a, 0x62, 0x00) : QColor(0xff, 0xe0, 0x6e));
    m_page->setMarks([sought, mark](const QTextBlock &block, QList<QTextLayout::FormatRange> &formats) {
        // A block holds one line: one character for each byte.
        const QByteArray line = toCp1251(block.text());
        int marks = 0;
        // Each search starts after the previous match, so marks do not overlap: "аа" in "аааа" is
        // marked at 0 and 2. The count stops at MaxMarksPerLine.
        for (qsizetype at = sought->indexIn(line); at >= 0 && marks < MaxMarksPerLine;
             at = sought->indexIn(line, at + sought->size()), ++marks)
            formats.append({int(at), int(sought->size()), mark});
    });
}

void FindBar::select(const QByteArray &bytes, qsizetype offset, qsizetype length)
{
    // The byte offset becomes a document position. length is used unchanged because a line has one
    // character for each byte.
    const int start = viewPosition(bytes, offset);
    QTextCursor cursor(m_page->document());
    cursor.setPosition(start);
    cursor.setPosition(start + int(length), QTextCursor::KeepAnchor);
    m_page->setTextCursor(cursor);
    // A match far away comes to the middle of the page editor.
    if (!m_page->viewport()->rect().contains(m_page->cursorRect()))
        m_page->centerCursor();
    // Typing next grows the search from this match.
    m_anchor = start;
}

int FindBar::viewPosition(const QByteArray &bytes, qsizetype offset) const
{
    // Line and column come from the bytes, where a CR LF pair ends a single line.
    const LinePosition place = linePositionOf(bytes, offset);
    const QTextBlock block = m_page->document()->findBlockByNumber(int(place.line));
    // When the bytes have more lines than the document has blocks, the end of the document is
    // used.
    if (!block.isValid())
        return m_page->document()->characterCount() - 1;
    // block.length() counts the block's separator, so the clamp keeps the position on this line:
    // column 7 in a block of length 5 gives the block's position plus 4.
    return block.position() + int(std::min<qsizetype>(place.column, block.length() - 1));
}

qsizetype FindBar::byteOffset(const QByteArray &bytes, int position) const
{
    // The block's number is the line number in the bytes, and the distance into the block is the
    // byte column.
    const QTextBlock block = m_page->document()->findBlock(position);
    const qsizetype start = lineStart(bytes, block.blockNumber());
    // When the bytes have fewer lines than the document has blocks, the search starts at the end
    // of the bytes.
    if (start < 0)
        return bytes.size();
    // For example, position 25 in a block that starts at 20, with its byte line starting at 23,
    // gives byte 28, kept no larger than the size of the bytes.
    return std::min(bytes.size(), start + (position - block.position()));
}

void FindBar::setStatus(const QString &text)
{
    // An empty text takes away only what the bar itself said.
    if (text.isEmpty() && m_status->simpleText() != m_lastStatus)
        return;
    m_status->setSimpleText(text);
    // The text is remembered so a later empty call can tell this bar's message apart from one
    // written since by something else.
    m_lastStatus = text;
}

void FindBar::notFound()
{
    const QString sought = Edit1->QLineEdit::text();
    // The text sought is quoted in the message; an empty box just clears the bar's own message.
    setStatus(sought.isEmpty() ? QString() : QStringLiteral("Не найдено: «%1»").arg(sought));
}

} // namespace kv
