// The page editor's find bar: finding as the user types (letter case of
// Cyrillic too), going on past the end, the marks on the lines shown,
// replacing one match or all of them as one step of undo, and going to a
// line as the saved file counts lines.
#include "support/downloads.h"
#include "support/testenv.h"
#include "text/codepage.h"
#include "windows/main/findbar.h"
#include "windows/main/mainwindow.h"
#include "windows/registry.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using namespace kv;
using kv::test::TestEnv;

namespace {

TForm1 &main() { return *registry().Form1; }
TMemo &page() { return *main().Memo1; }
QString status() { return main().StatusBar1->simpleText(); }

// The main window shown and active, as a user has it, so that its keys work.
void showMain()
{
    main().showForm();
    QApplication::setActiveWindow(&main());
    QVERIFY(QTest::qWaitForWindowActive(&main()));
}

QString selected()
{
    return page().textCursor().selectedText();
}

// The background marks on the page's shown lines: (line, start, length).
QList<QList<int>> marks()
{
    QList<QList<int>> found;
    for (QTextBlock block = page().document()->begin(); block.isValid(); block = block.next())
        for (const QTextLayout::FormatRange &range : block.layout()->formats())
            if (range.format.hasProperty(QTextFormat::BackgroundBrush))
                found.append({block.blockNumber(), range.start, range.length});
    return found;
}

bool coloured()
{
    for (QTextBlock block = page().document()->begin(); block.isValid(); block = block.next())
        for (const QTextLayout::FormatRange &range : block.layout()->formats())
            if (range.format.hasProperty(QTextFormat::ForegroundBrush))
                return true;
    return false;
}

// Lets the page editor paint, which is when the lines shown take their marks.
void paint()
{
    page().viewport()->repaint();
    QCoreApplication::processEvents();
}

} // namespace

class TestFindBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keysOpenTheBarUnderThePage();
    void escGivesThePageTheKeyboard();
    void findsAsTyped_data();
    void findsAsTyped();
    void findNextGoesOnFromTheStart();
    void matchesAreMarkedNotWritten();
    void replaceOne();
    void replaceAll_data();
    void replaceAll();
    void cancelledReplacementLeavesThePage();
    void replacementBeyondTheCapacityIsRefused();
    void goToLine_data();
    void goToLine();
    void nothingIsBuiltBeforeFirstUse();
};

void TestFindBar::keysOpenTheBarUnderThePage()
{
    TestEnv env;
    showMain();
    QTest::keyClick(&page(), Qt::Key_F, Qt::ControlModifier);
    FindBar *bar = main().findBar();
    QVERIFY(bar->isVisible());
    QVERIFY(bar->Edit1->isVisible() && !bar->Edit2->isVisible() && !bar->Edit3->isVisible());
    QCOMPARE(QApplication::focusWidget(), bar->Edit1);
    // Under the page editor, as wide as it, not a window of its own.
    QVERIFY(!bar->isWindow());
    const QRect pageArea = page().geometry();
    QCOMPARE(bar->geometry().left(), pageArea.left());
    QCOMPARE(bar->geometry().width(), pageArea.width());
    QVERIFY(bar->geometry().top() >= pageArea.bottom());

    QTest::keyClick(bar->Edit1, Qt::Key_H, Qt::ControlModifier);
    QVERIFY(bar->Edit1->isVisible() && bar->Edit2->isVisible() && !bar->Edit3->isVisible());
    QTest::keyClick(bar->Edit1, Qt::Key_G, Qt::ControlModifier);
    QVERIFY(!bar->Edit1->isVisible() && bar->Edit3->isVisible());
    QCOMPARE(bar->Label4->text(), QStringLiteral("из 11"));
    QCOMPARE(QApplication::focusWidget(), bar->Edit3);

    // F3 with nothing sought opens the bar for finding.
    bar->close();
    QTest::keyClick(&page(), Qt::Key_F3);
    QVERIFY(bar->isVisible() && bar->Edit1->isVisible());
}

void TestFindBar::escGivesThePageTheKeyboard()
{
    TestEnv env;
    showMain();
    QTest::keyClick(&page(), Qt::Key_F, Qt::ControlModifier);
    kv::test::typeText(main().findBar()->Edit1, QStringLiteral("дравст"));
    QCOMPARE(selected(), QStringLiteral("дравст"));
    QTest::keyClick(main().findBar()->Edit1, Qt::Key_Escape);
    QVERIFY(!main().findBar()->isVisible());
    QCOMPARE(QApplication::focusWidget(), &page());
    // The match stays selected, and typing goes into the page.
    QCOMPARE(selected(), QStringLiteral("дравст"));
    QVERIFY(marks().isEmpty());
}

void TestFindBar::findsAsTyped_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QString>("found");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("status");
    const QByteArray text = kv::cp("<p>Привет</p>\r\n<p>ЁЛКА и мир</p>\r\n<P>ПРИВЕТ, ёлка</P>\r\n");
    QTest::newRow("cyrillic, any case") << text << QStringLiteral("привет") << false << QStringLiteral("Привет") << 0
                                        << QString();
    QTest::newRow("yo, any case") << text << QStringLiteral("ёлка") << false << QStringLiteral("ЁЛКА") << 1 << QString();
    QTest::newRow("upper typed") << text << QStringLiteral("МИР") << false << QStringLiteral("мир") << 1 << QString();
    QTest::newRow("latin tag") << text << QStringLiteral("</p") << false << QStringLiteral("</p") << 0 << QString();
    QTest::newRow("with case") << text << QStringLiteral("ПРИВЕТ") << true << QStringLiteral("ПРИВЕТ") << 2 << QString();
    QTest::newRow("with case, yo") << text << QStringLiteral("ёлка") << true << QStringLiteral("ёлка") << 2 << QString();
    QTest::newRow("not there") << text << QStringLiteral("пока") << false << QString() << 0
                               << QStringLiteral("Не найдено: «пока»");
    // A character the code page lacks is in no page.
    QTest::newRow("not in the code page") << text << QStringLiteral("при\u20ACвет") << false << QString() << 0
                                          << QStringLiteral("Не найдено: «при\u20ACвет»");
}

void TestFindBar::findsAsTyped()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, typed);
    QFETCH(bool, matchCase);
    QFETCH(QString, found);
    QFETCH(int, line);
    QFETCH(QString, status);
    TestEnv env;
    showMain();
    page().setText(text);
    main().NFind->trigger();
    FindBar *bar = main().findBar();
    bar->CheckBox1->setChecked(matchCase);
    kv::test::typeText(bar->Edit1, typed);
    QCOMPARE(selected(), found);
    QCOMPARE(page().textCursor().blockNumber(), line);
    QCOMPARE(::status(), status);
    QCOMPARE(page().text(), text);
}

void TestFindBar::findNextGoesOnFromTheStart()
{
    TestEnv env;
    showMain();
    page().setText(kv::cp("кот\r\nКОТ\r\nпёс\r\nКот"));
    main().StatusBar1->setSimpleText(QStringLiteral("Веб-проект уже запущен"));
    main().NFind->trigger();
    FindBar *bar = main().findBar();
    kv::test::typeText(bar->Edit1, QStringLiteral("кот"));
    QCOMPARE(page().textCursor().blockNumber(), 0);
    // A match found without going round leaves what another command said.
    QCOMPARE(status(), QStringLiteral("Веб-проект уже запущен"));
    QList<int> lines;
    QStringList statuses;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(bar->Edit1, Qt::Key_F3);
        lines.append(page().textCursor().blockNumber());
        statuses.append(status());
    }
    QCOMPARE(lines, (QList<int>{1, 3, 0, 1}));
    QCOMPARE(statuses.at(2), QStringLiteral("Поиск продолжен с начала страницы"));
    QCOMPARE(statuses.at(3), QString());
    // Enter in the box and the button do the same.
    QTest::keyClick(bar->Edit1, Qt::Key_Return);
    QCOMPARE(page().textCursor().blockNumber(), 3);
    kv::test::clickShown(bar->Button1);
    QCOMPARE(page().textCursor().blockNumber(), 0);
    // With the bar closed F3 still finds the next one.
    bar->close();
    QTest::keyClick(&page(), Qt::Key_F3);
    QCOMPARE(page().textCursor().blockNumber(), 1);
    QCOMPARE(selected(), QStringLiteral("КОТ"));
}

void TestFindBar::matchesAreMarkedNotWritten()
{
    TestEnv env;
    showMain();
    const QByteArray text = kv::cp("<b>Мир</b> и мир\r\n<i>МИР</i>\r\n");
    page().setText(text);
    main().NFind->trigger();
    kv::test::typeText(main().findBar()->Edit1, QStringLiteral("мир"));
    paint();
    QCOMPARE(marks(), (QList<QList<int>>{{0, 3, 3}, {0, 13, 3}, {1, 3, 3}}));
    // The colours are still there: the marks lie over them.
    QVERIFY(coloured());
    QCOMPARE(page().text(), text);
    QVERIFY(!page().document()->isUndoAvailable());
    // With regard to case only the lower-case one is marked.
    main().findBar()->CheckBox1->setChecked(true);
    paint();
    QCOMPARE(marks(), (QList<QList<int>>{{0, 13, 3}}));
    // Typing in the page marks what the edit makes.
    page().moveCursor(QTextCursor::End);
    kv::test::typeText(&page(), QStringLiteral("мир"));
    paint();
    QCOMPARE(marks(), (QList<QList<int>>{{0, 13, 3}, {2, 0, 3}}));
    main().findBar()->close();
    paint();
    QVERIFY(marks().isEmpty());
    QVERIFY(coloured());
}

void TestFindBar::replaceOne()
{
    TestEnv env;
    showMain();
    page().setText(kv::cp("кот и КОТ и кот"));
    main().NReplace->trigger();
    FindBar *bar = main().findBar();
    kv::test::typeText(bar->Edit1, QStringLiteral("кот"));
    kv::test::typeText(bar->Edit2, QStringLiteral("пёс"));
    kv::test::clickShown(bar->Button3);
    QCOMPARE(page().text(), kv::cp("пёс и КОТ и кот"));
    QCOMPARE(selected(), QStringLiteral("КОТ"));
    QTest::keyClick(bar->Edit2, Qt::Key_Return);
    QCOMPARE(page().text(), kv::cp("пёс и пёс и кот"));
    // Each replacement is a step of undo of its own.
    main().N19->trigger();
    QCOMPARE(page().text(), kv::cp("пёс и КОТ и кот"));
}

void TestFindBar::replaceAll_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("sought");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<QString>("status");
    // A no-break space, a lone CR, a lone LF and no final line break, all kept.
    const QByteArray odd = QByteArray("<font color=\"red\">\xA0</font>\r<font color=\"RED\">\n") + kv::cp("Ёж\r\nёж");
    QTest::newRow("latin, any case") << odd << QStringLiteral("red") << false << QStringLiteral("#0000FF")
                                     << QByteArray("<font color=\"#0000FF\">\xA0</font>\r<font color=\"#0000FF\">\n")
                                            + kv::cp("Ёж\r\nёж")
                                     << QStringLiteral("Заменено: 2");
    QTest::newRow("cyrillic yo, any case") << odd << QStringLiteral("ёж") << false << QStringLiteral("Уж")
                                           << QByteArray("<font color=\"red\">\xA0</font>\r<font color=\"RED\">\n")
                                                  + kv::cp("Уж\r\nУж")
                                           << QStringLiteral("Заменено: 2");
    QTest::newRow("with case") << odd << QStringLiteral("ёж") << true << QString()
                               << QByteArray("<font color=\"red\">\xA0</font>\r<font color=\"RED\">\n") + kv::cp("Ёж\r\n")
                               << QStringLiteral("Заменено: 1");
    QTest::newRow("none") << odd << QStringLiteral("кот") << false << QStringLiteral("пёс") << odd
                          << QStringLiteral("Не найдено: «кот»");
    // A character the code page lacks stands in the page as its reference,
    // and so it is put in and sought: never as "?".
    QTest::newRow("put in as its reference") << kv::cp("кафе cafe") << QStringLiteral("cafe") << false
                                             << QStringLiteral("café 😀") << kv::cp("кафе caf&#233; &#128512;")
                                             << QStringLiteral("Заменено: 1");
    QTest::newRow("sought as its reference") << kv::cp("caf&#233; и caf&#233;") << QStringLiteral("café") << true
                                             << QStringLiteral("кафе") << kv::cp("кафе и кафе")
                                             << QStringLiteral("Заменено: 2");
}

void TestFindBar::replaceAll()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, sought);
    QFETCH(bool, matchCase);
    QFETCH(QString, replacement);
    QFETCH(QByteArray, result);
    QFETCH(QString, status);
    TestEnv env;
    showMain();
    page().setText(text);
    main().NReplace->trigger();
    FindBar *bar = main().findBar();
    bar->CheckBox1->setChecked(matchCase);
    kv::test::typeText(bar->Edit1, sought);
    kv::test::typeText(bar->Edit2, replacement);
    kv::test::clickShown(bar->Button4);
    QCOMPARE(page().text(), result);
    QCOMPARE(::status(), status);
    QVERIFY(env.services.calls.isEmpty());
    if (result == text) {
        QVERIFY(!page().document()->isUndoAvailable());
        return;
    }
    // One step of undo brings every byte back, and redo the replacement.
    main().N19->trigger();
    QCOMPARE(page().text(), text);
    QVERIFY(!page().document()->isUndoAvailable());
    main().N20->trigger();
    QCOMPARE(page().text(), result);
}

void TestFindBar::cancelledReplacementLeavesThePage()
{
    TestEnv env;
    showMain();
    const QByteArray text = QByteArray("<p>a</p>\r\n").repeated(100000);
    page().setText(text);
    main().NReplace->trigger();
    FindBar *bar = main().findBar();
    kv::test::typeText(bar->Edit1, QStringLiteral("a"));
    kv::test::typeText(bar->Edit2, QStringLiteral("b"));
    {
        kv::test::CancelEveryProgressBox cancel;
        kv::test::clickShown(bar->Button4);
        QCOMPARE(cancel.cancelled, 1);
    }
    QVERIFY(page().text() == text);
    QVERIFY(!page().document()->isUndoAvailable());
    QCOMPARE(status(), QStringLiteral("Замена отменена"));
    // Without "Отмена" the same replacement is done.
    kv::test::clickShown(bar->Button4);
    QCOMPARE(status(), QStringLiteral("Заменено: 100000"));
}

void TestFindBar::replacementBeyondTheCapacityIsRefused()
{
    TestEnv env;
    showMain();
    page().setText("aaaaaaaaaa\r\n");
    TMemo::setCapacity(20);
    main().NReplace->trigger();
    FindBar *bar = main().findBar();
    kv::test::typeText(bar->Edit1, QStringLiteral("a"));
    kv::test::typeText(bar->Edit2, QStringLiteral("bb"));
    kv::test::clickShown(bar->Button4);
    QCOMPARE(env.services.textsOf(QStringLiteral("error")), QStringList{QStringLiteral("Text exceeds memo capacity.")});
    QCOMPARE(page().text(), QByteArray("aaaaaaaaaa\r\n"));
    QVERIFY(!page().document()->isUndoAvailable());
    // One at a time, up to the capacity and no further: the first click
    // finds, the next eight replace, the last is refused.
    page().moveCursor(QTextCursor::Start);
    for (int i = 0; i < 10; ++i)
        kv::test::clickShown(bar->Button3);
    QCOMPARE(page().text(), QByteArray(16, 'b') + "aa\r\n");
    QCOMPARE(env.services.textsOf(QStringLiteral("error")).size(), 2);
}

void TestFindBar::goToLine_data()
{
    // Lines as the saved file has them: long lines wrap into many on the
    // screen, and count as one each.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("block");
    QTest::addColumn<QString>("status");
    const QByteArray wrapped = "first\r\n" + QByteArray("long words ").repeated(600) + "\r\nthird\r\n"
                               + QByteArray("x").repeated(20000) + "\r\nfifth";
    QTest::newRow("after a long line") << wrapped << QStringLiteral("3") << 2 << QString();
    QTest::newRow("after two long lines") << wrapped << QStringLiteral("5") << 4 << QString();
    QTest::newRow("the first") << wrapped << QStringLiteral("1") << 0 << QString();
    QTest::newRow("a lone CR and LF end lines too") << QByteArray("a\rb\nc\r\nd") << QStringLiteral("4") << 3 << QString();
    QTest::newRow("beyond the last") << wrapped << QStringLiteral("6") << -1
                                     << QStringLiteral("Нет такой строки: номер строки от 1 до 5");
    QTest::newRow("nothing typed") << wrapped << QString() << -1 << QStringLiteral("Нет такой строки: номер строки от 1 до 5");
}

void TestFindBar::goToLine()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, typed);
    QFETCH(int, block);
    QFETCH(QString, status);
    TestEnv env;
    showMain();
    page().setText(text);
    page().moveCursor(QTextCursor::End);
    const int before = page().textCursor().position();
    QTest::keyClick(&page(), Qt::Key_G, Qt::ControlModifier);
    FindBar *bar = main().findBar();
    QCOMPARE(bar->Edit3->QLineEdit::text(), QString::number(page().document()->blockCount()));
    bar->Edit3->clear();
    kv::test::typeText(bar->Edit3, typed);
    QTest::keyClick(bar->Edit3, Qt::Key_Return);
    QCOMPARE(::status(), status);
    if (block < 0) {
        QCOMPARE(page().textCursor().position(), before);
        QVERIFY(bar->isVisible());
        return;
    }
    const QTextBlock target = page().document()->findBlockByNumber(block);
    QCOMPARE(page().textCursor().position(), target.position());
    QVERIFY(!bar->isVisible());
    QCOMPARE(QApplication::focusWidget(), &page());
    // Shown: the line is in the page editor's view.
    QVERIFY(page().viewport()->rect().contains(page().cursorRect()));
    QCOMPARE(page().text(), text);
}

void TestFindBar::nothingIsBuiltBeforeFirstUse()
{
    TestEnv env;
    QVERIFY(!main().findChild<FindBar *>());
    main().NFindNext->trigger();
    QVERIFY(main().findChild<FindBar *>());
}

QTEST_MAIN(TestFindBar)
#include "tst_findbar.moc"
