// A text box as the user edits it: pasting, dropping and typing into it.
#include "platform/widgets/controls.h"
#include "platform/widgets/tmemo.h"
#include "support/testenv.h"
#include "text/codepage.h"
#include "text/errors.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QScopeGuard>

#include <tuple>
#include <QTest>

using namespace kv;

namespace {

// What a clipboard may hold that is no text: nothing at all, an empty
// offer (what a desktop's clipboard gives when no program owns it), data of
// another kind, or a text that is empty.
enum class Clipboard { Cleared, EmptyOffer, OtherData, EmptyText };

void fillClipboard(Clipboard content, QClipboard::Mode mode)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear(mode);
    if (content == Clipboard::EmptyOffer) {
        clipboard->setMimeData(new QMimeData, mode);
    } else if (content == Clipboard::OtherData) {
        auto *data = new QMimeData;
        data->setData(QStringLiteral("application/octet-stream"), "\x01\x02");
        clipboard->setMimeData(data, mode);
    } else if (content == Clipboard::EmptyText) {
        clipboard->setText(QString(), mode);
    }
}

enum class PastePath { PasteCommand, CtrlV, ShiftInsert, MiddleClick, Drop };

void pasteThrough(TMemo &memo, PastePath path)
{
    switch (path) {
    case PastePath::PasteCommand:
        memo.paste();
        break;
    case PastePath::CtrlV:
        QTest::keyClick(&memo, Qt::Key_V, Qt::ControlModifier);
        break;
    case PastePath::ShiftInsert:
        QTest::keyClick(&memo, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case PastePath::MiddleClick:
        QTest::mouseClick(memo.viewport(), Qt::MiddleButton, {}, QPoint(20, 10));
        break;
    case PastePath::Drop: {
        // A drag that carries no data at all.
        QMimeData empty;
        const QMimeData *data = &empty;
        const QPoint at(20, 10);
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(memo.viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(memo.viewport(), &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(memo.viewport(), &drop);
        break;
    }
    }
}

// The roads by which text comes into a box other than setting it, each at
// the box's cursor: typed (a key a character, a pair of surrogates
// included), from an input method, pasted, dropped, inserted by an
// accessibility client, or set whole by one.
enum class Way { Typing, InputMethod, Paste, Drop, AccessibleInsert, AccessibleValue };

void bringText(QWidget *box, Way way, const QString &text)
{
    auto *memo = qobject_cast<QPlainTextEdit *>(box);
    auto *line = qobject_cast<QLineEdit *>(box);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(box);
    switch (way) {
    case Way::Typing:
        for (qsizetype i = 0; i < text.size(); ++i) {
            const qsizetype length = text.at(i).isHighSurrogate() ? 2 : 1;
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, text.mid(i, length), {});
            i += length - 1;
        }
        break;
    case Way::InputMethod: {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(box, &event);
        break;
    }
    case Way::Paste:
        QGuiApplication::clipboard()->setText(text);
        if (line)
            line->paste();
        else
            memo->paste();
        break;
    case Way::Drop: {
        QMimeData data;
        data.setText(text);
        QWidget *target = line ? box : memo->viewport();
        const QPoint at = line ? QPoint(line->width() - 4, line->height() / 2) : memo->cursorRect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &drop);
        break;
    }
    case Way::AccessibleInsert:
        QVERIFY(accessible && accessible->editableTextInterface());
        accessible->editableTextInterface()->insertText(line ? line->cursorPosition() : memo->textCursor().position(), text);
        break;
    case Way::AccessibleValue:
        QVERIFY(accessible);
        accessible->setText(QAccessible::Value, text);
        break;
    }
}

} // namespace

class TestTMemo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pasteWithoutTextPastesNothing_data();
    void pasteWithoutTextPastesNothing();
    void pasteTakesText_data();
    void pasteTakesText();
    void zeroByteEndsText_data();
    void zeroByteEndsText();
    void beyondCapacityKeepsText_data();
    void beyondCapacityKeepsText();
    void capacityHoldsTheBenchmarkPage();
    void charactersOutsideCodePage_data();
    void charactersOutsideCodePage();
};

void TestTMemo::pasteWithoutTextPastesNothing_data()
{
    QTest::addColumn<Clipboard>("content");
    QTest::addColumn<PastePath>("path");
    const std::pair<const char *, Clipboard> contents[] = {
        {"cleared", Clipboard::Cleared}, {"empty offer", Clipboard::EmptyOffer}, {"other data", Clipboard::OtherData}, {"empty text", Clipboard::EmptyText}};
    const std::pair<const char *, PastePath> paths[] = {{"paste", PastePath::PasteCommand},
                                                        {"Ctrl+V", PastePath::CtrlV},
                                                        {"Shift+Insert", PastePath::ShiftInsert},
                                                        {"middle click", PastePath::MiddleClick},
                                                        {"drop", PastePath::Drop}};
    for (const auto &[contentName, content] : contents)
        for (const auto &[pathName, path] : paths)
            QTest::addRow("%s, %s", contentName, pathName) << content << path;
}

void TestTMemo::pasteWithoutTextPastesNothing()
{
    QFETCH(Clipboard, content);
    QFETCH(PastePath, path);
    kv::test::TestEnv env(false);
    TMemo memo(nullptr, "Memo1", {0, 0, 300, 200}, {"keep"});
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    fillClipboard(content, QClipboard::Clipboard);
    if (QGuiApplication::clipboard()->supportsSelection())
        fillClipboard(content, QClipboard::Selection);
    pasteThrough(memo, path);
    QCOMPARE(memo.text(), QByteArray("keep\r\n"));
}

void TestTMemo::pasteTakesText_data()
{
    QTest::addColumn<PastePath>("path");
    QTest::newRow("paste") << PastePath::PasteCommand;
    QTest::newRow("Ctrl+V") << PastePath::CtrlV;
}

void TestTMemo::pasteTakesText()
{
    // Text beside other kinds of data is pasted as text.
    QFETCH(PastePath, path);
    kv::test::TestEnv env(false);
    TMemo memo(nullptr, "Memo1", {0, 0, 300, 200});
    memo.show();
    auto *data = new QMimeData;
    data->setHtml(QStringLiteral("<b>bold</b>"));
    data->setText(QStringLiteral("Я\u00A0b\nc"));
    QGuiApplication::clipboard()->setMimeData(data);
    pasteThrough(memo, path);
    QCOMPARE(memo.text(), QByteArray("\xDF\xA0" "b\r\nc"));
}

void TestTMemo::zeroByteEndsText_data()
{
    QTest::addColumn<Way>("arrival");
    QTest::addColumn<QByteArray>("expected");
    // "ab", a zero, "cd" arrive after "one" of "one\r\ntwo\r\n".
    QTest::newRow("paste") << Way::Paste << QByteArray("oneab");
    QTest::newRow("drop") << Way::Drop << QByteArray("oneab");
    QTest::newRow("input method") << Way::InputMethod << QByteArray("oneab");
    QTest::newRow("accessibility insert") << Way::AccessibleInsert << QByteArray("oneab");
    // An accessibility client setting the value replaces the whole text.
    QTest::newRow("accessibility value") << Way::AccessibleValue << QByteArray("ab");
}

void TestTMemo::zeroByteEndsText()
{
    QFETCH(Way, arrival);
    QFETCH(QByteArray, expected);
    kv::test::TestEnv env(false);
    TMemo memo(nullptr, "Memo1", {0, 0, 300, 200}, {"one", "two"});
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    memo.setFocus();
    QTextCursor at = memo.textCursor();
    at.setPosition(3);
    memo.setTextCursor(at);
    bringText(&memo, arrival, QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"));
    QCOMPARE(memo.text(), expected);
    // The view ends there too, once the edit is over.
    QTRY_COMPARE(memo.toPlainText(), QString::fromLatin1(expected));

    memo.saveLines(QStringLiteral("SaveCode.txt"));
    QCOMPARE(env.read(QStringLiteral("SaveCode.txt")), expected);
    TMemo loaded(nullptr, "Memo2", {});
    loaded.loadLines(QStringLiteral("SaveCode.txt"));
    QCOMPARE(loaded.text(), expected);
}

enum class Growth { SetText, LoadLines, AppendLine, Paste, Typing };

void TestTMemo::beyondCapacityKeepsText_data()
{
    // The box holds "1234567890" CR LF "abc" (15 bytes); the capacity is
    // lowered to 40 bytes and lines of 12. Each way of adding text goes one
    // byte beyond one of the limits, or takes the largest text within both
    // ("\n" in what is pasted or typed is a line break, CR LF in the text).
    QTest::addColumn<Growth>("growth");
    QTest::addColumn<QByteArray>("added");
    QTest::addColumn<bool>("fits");
    const QByteArray lines = "1234567890\r\n1234567890\r\n1234567890\r\n1234";
    const std::tuple<const char *, Growth, QByteArray, QByteArray, QByteArray> growths[] = {
        // name, how, a line too long, a text too large, the most that fits
        {"set text", Growth::SetText, QByteArray(13, 'x'), lines + "5", lines},
        {"load lines", Growth::LoadLines, QByteArray(13, 'x'), lines + "5", lines},
        // Append line puts CR LF before the line here.
        {"append line", Growth::AppendLine, QByteArray(13, 'x'), "yyyyyyyyyy\r\nyyyyyyyyyy\r\ny", "yyyyyyyyyy\r\nyyyyyyyyyyy"},
        // Pasted and typed text goes after "abc".
        {"paste", Growth::Paste, QByteArray(10, 'x'), "yyyyyyyy\nyyyyyyyyyyyy\nyyy", "yyyyyyyy\nyyyyyyyyyyyy\ny"},
        {"typing", Growth::Typing, QByteArray(10, 'x'), "yyyyyyyy\nyyyyyyyyyyyy\nyyy", "yyyyyyyy\nyyyyyyyyyyyy\ny"},
    };
    for (const auto &[name, growth, longLine, largeText, fitting] : growths) {
        QTest::addRow("%s, line too long", name) << growth << longLine << false;
        QTest::addRow("%s, text too large", name) << growth << largeText << false;
        QTest::addRow("%s, largest that fits", name) << growth << fitting << true;
    }
}

void TestTMemo::beyondCapacityKeepsText()
{
    QFETCH(Growth, growth);
    QFETCH(QByteArray, added);
    QFETCH(bool, fits);
    kv::test::TestEnv env(false);
    const QByteArray before = "1234567890\r\nabc";
    TMemo memo(nullptr, "Memo1", {0, 0, 300, 200});
    memo.setText(before);
    memo.show();
    memo.setFocus();
    memo.moveCursor(QTextCursor::End);
    TMemo::setCapacity(40);
    TMemo::setLineCapacity(12);
    QString thrown;
    try {
        switch (growth) {
        case Growth::SetText:
            memo.setText(added);
            break;
        case Growth::LoadLines:
            env.write(QStringLiteral("Code.txt"), added);
            memo.loadLines(QStringLiteral("code.txt"));
            break;
        case Growth::AppendLine:
            memo.appendLine(added);
            break;
        case Growth::Paste:
            QGuiApplication::clipboard()->setText(QString::fromLatin1(added));
            QTest::keyClick(&memo, Qt::Key_V, Qt::ControlModifier);
            break;
        case Growth::Typing:
            kv::test::typeText(&memo, QString::fromLatin1(added));
            break;
        }
    } catch (const Error &error) {
        thrown = error.message();
    }
    // Pasting and typing happen in the box's own events: the error box tells.
    const QStringList boxes = env.services.textsOf(QStringLiteral("error"));
    const bool inEvents = growth == Growth::Paste || growth == Growth::Typing;
    if (fits) {
        QCOMPARE(thrown, QString());
        QVERIFY(boxes.isEmpty());
        QByteArray expected = before;
        if (growth == Growth::SetText || growth == Growth::LoadLines)
            expected = added;
        else if (growth == Growth::AppendLine)
            expected += "\r\n" + added;
        else
            expected += QByteArray(added).replace("\n", "\r\n");
        QCOMPARE(memo.text(), expected);
        return;
    }
    if (inEvents) {
        QCOMPARE(thrown, QString());
        // Typing refuses each key beyond the limit; the keys before it went in.
        QVERIFY(!boxes.isEmpty());
        QCOMPARE(boxes.first(), QStringLiteral("Text exceeds memo capacity."));
        if (growth == Growth::Paste)
            QCOMPARE(boxes.size(), 1);
        const QByteArray text = memo.text();
        QVERIFY(text.size() <= 40);
        QVERIFY(growth == Growth::Typing || text == before);
        QVERIFY(text.startsWith(before));
    } else {
        QCOMPARE(thrown, QStringLiteral("Text exceeds memo capacity"));
        QCOMPARE(memo.text(), before);
    }
}

void TestTMemo::capacityHoldsTheBenchmarkPage()
{
    // A page of 20 MB in 400,000 lines is well inside both limits.
    kv::test::TestEnv env(false);
    QVERIFY(TMemo::capacity() >= 30'000'000);
    QVERIFY(TMemo::lineCapacity() >= 1'000'000);
    QByteArray page;
    const QByteArray line = QByteArray(48, 'p') + "\r\n";
    page.reserve(400'000 * line.size());
    for (int i = 0; i < 400'000; ++i)
        page += line;
    env.write(QStringLiteral("Code.txt"), page);
    TMemo memo(nullptr, "Memo1", {0, 0, 543, 306}, {"keep"});
    memo.loadLines(QStringLiteral("Code.txt"));
    QCOMPARE(memo.text().size(), page.size());

}

// The boxes a character may arrive in: a text box whose text becomes part of
// a page, any other text box, a single-line box.
enum class Box { Page, Plain, Line };

void TestTMemo::charactersOutsideCodePage_data()
{
    // What arrives after "one" (of "one" CR LF "two" CR LF in a text box, of
    // "one" in a line box), and what stands for it in the box's bytes.
    QTest::addColumn<Box>("box");
    QTest::addColumn<Way>("way");
    QTest::addColumn<QString>("arriving");
    QTest::addColumn<QByteArray>("taken");
    const struct
    {
        const char *name;
        QString text;
        QByteArray page;
        QByteArray elsewhere;
    } characters[] = {
        {"e acute", QString::fromUtf8("é"), "&#233;", "?"},
        // One reference for the whole code point, not one for each half of its pair.
        {"emoji", QString::fromUtf8("😀"), "&#128512;", "?"},
        {"between letters", QString::fromUtf8("a≈→b"), "a&#8776;&#8594;b", "a??b"},
        {"the code page's own", QString::fromUtf8("«»—№€\u00A0Ж"), "\xAB\xBB\x97\xB9\x88\xA0\xC6", "\xAB\xBB\x97\xB9\x88\xA0\xC6"},
    };
    const std::pair<const char *, Way> ways[] = {
        {"typing", Way::Typing}, {"input method", Way::InputMethod}, {"paste", Way::Paste}, {"drop", Way::Drop},
        {"accessibility insert", Way::AccessibleInsert}, {"accessibility value", Way::AccessibleValue}};
    const std::pair<const char *, Box> boxes[] = {{"page box", Box::Page}, {"other box", Box::Plain}, {"line box", Box::Line}};
    for (const auto &[boxName, box] : boxes)
        for (const auto &[wayName, way] : ways)
            for (const auto &c : characters)
                QTest::addRow("%s, %s, %s", boxName, wayName, c.name)
                    << box << way << c.text << (box == Box::Page ? c.page : c.elsewhere);
}

void TestTMemo::charactersOutsideCodePage()
{
    QFETCH(Box, box);
    QFETCH(Way, way);
    QFETCH(QString, arriving);
    QFETCH(QByteArray, taken);
    kv::test::TestEnv env(false);
    int told = 0;
    setOnCharactersReplaced([&] { ++told; });
    const auto forget = qScopeGuard([] { setOnCharactersReplaced({}); });

    TMemo memo(nullptr, "Memo1", {0, 0, 300, 200}, {"one", "two"});
    memo.setCharacterReferences(box == Box::Page);
    TEdit line(nullptr, "Edit1", {0, 0, 300, 21}, "one");
    QWidget *widget = box == Box::Line ? static_cast<QWidget *>(&line) : &memo;
    const auto text = [&] { return box == Box::Line ? line.text() : memo.text(); };
    const QByteArray before = text();
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget));
    widget->setFocus();
    QTextCursor at = memo.textCursor();
    at.setPosition(3);
    memo.setTextCursor(at);
    line.setCursorPosition(3);

    bringText(widget, way, arriving);

    // Bytes exact around it; shown in the box as they are held.
    const QByteArray expected = way == Way::AccessibleValue ? taken : before.left(3) + taken + before.mid(3);
    QTRY_COMPARE(text(), expected);
    if (box == Box::Line)
        QTRY_COMPARE(line.QLineEdit::text(), fromCp1251(expected));
    else
        QTRY_COMPARE(memo.document()->toRawText().replace(QChar::ParagraphSeparator, u'\n'), viewOfText(expected));
    // Only a "?" is told of.
    QCOMPARE(told > 0, box != Box::Page && !fitsCodePage(arriving));
    // The reference is one step of undo with the edit that brought it.
    if (box != Box::Line && way != Way::AccessibleValue) {
        memo.undo();
        QCOMPARE(memo.text(), before);
    }
}

QTEST_MAIN(TestTMemo)
#include "tst_tmemo.moc"
