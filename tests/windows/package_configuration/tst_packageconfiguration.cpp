// The package configuration window: which "Сохранить" lies on top after
// each step, and so which numbered code file a click there writes; the
// colour selection; and what a failing load or save leaves behind.
#include "platform/widgets/tmemo.h"
#include "support/testenv.h"
#include "windows/package_configuration/packageconfigurationwindow.h"
#include "windows/registry.h"

#include <QDir>
#include <QTest>

using namespace kv;
using kv::test::TestEnv;

namespace {

// The centre of the save stack's rectangle in client coordinates, where the stacked save buttons
// lie. Since right is 568+104=672 and bottom is 408+24=432, QRect::center gives (620, 420).
const QPoint savePlace = QRect(568, 408, 105, 25).center();

// The relative path of code file n, so n = 7 gives "update/Code7.txt".
QString fileOf(int n)
{
    return QStringLiteral("update/Code%1.txt").arg(n);
}

// A two-line CR LF text that differs per file, so reading a box or a file shows which number was
// loaded or written.
QByteArray contentOf(int n)
{
    return QByteArray("fragment ") + QByteArray::number(n) + "\r\nsecond line\r\n";
}

// The ten numbered code files, each with a text of its own.
void writeCodeFiles(const TestEnv &env)
{
    for (int n = 1; n <= 10; ++n)
        env.write(fileOf(n), contentOf(n));
}

// Waits for the window to be exposed because clickSaveStack sends its click through the form's
// native window. A timeout only warns, and the test goes on.
TForm10 *shownWindow()
{
    TForm10 *form = registry().Form10;
    form->showForm();
    if (!QTest::qWaitForWindowExposed(form))
        qWarning("window not exposed");
    return form;
}

// A mouse click at the place of the save stack, through the window as the
// desktop delivers it, so the button lying on top takes it.
void clickSaveStack(TForm10 *form)
{
    // savePlace is relative to the client widget, while the window handle belongs to the form, so
    // the point is mapped into the form's coordinates first.
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, form->client()->mapTo(form, savePlace));
}

TBitBtn *topSaveButton(TForm10 *form)
{
    // childAt gives the topmost child at savePlace, and the cast yields null when that widget is
    // not a TBitBtn.
    return dynamic_cast<TBitBtn *>(form->client()->childAt(savePlace));
}

// Steps as the user takes them: "tag N", "colour K", "apply", "save".
void run(TForm10 *form, const QStringList &steps)
{
    const std::array<TButton *, 10> tags = {form->Button1, form->Button2, form->Button3, form->Button4,
                                            form->Button5, form->Button6, form->Button7, form->Button8,
                                            form->Button9, form->Button10};
    for (const QString &step : steps) {
        const QStringList words = step.split(u' ');
        if (words[0] == u"tag")
            QTest::mouseClick(tags[words[1].toInt() - 1], Qt::LeftButton);
        else if (words[0] == u"colour")
            QTest::mouseClick(form->colourButtons()[words[1].toInt() - 1], Qt::LeftButton);
        else if (words[0] == u"apply")
            QTest::mouseClick(form->Frame121->Button9, Qt::LeftButton);
        else if (words[0] == u"save")
            clickSaveStack(form);
        else
            QFAIL(qPrintable(step));
    }
}

// The number of the one disabled colour button, 0 when all are enabled.
int disabledColour(TForm10 *form)
{
    int disabled = 0;
    const auto colours = form->colourButtons();
    for (int k = 1; k <= 8; ++k)
        if (!colours[k - 1]->isEnabled()) {
            // A second disabled button returns -1 at once, so a test expecting a single number or
            // 0 fails.
            if (disabled)
                return -1;
            disabled = k;
        }
    return disabled;
}

// For example, tag("0000FF") gives <font color="#0000FF"></font>, the text a colour click is
// expected to place in the box.
QByteArray tag(const char *hex)
{
    return QByteArray("<font color=\"#") + hex + "\"></font>";
}

} // namespace

class TestPackageConfiguration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsWithNothingToSave();
    void saveTarget_data();
    void saveTarget();
    void keyboardReachesCoveredButton();
    void editedTextIsSaved();
    void loadFailureKeepsState_data();
    void loadFailureKeepsState();
    void saveFailureChangesNothing();
    void tabOrderAndNames();
};

// BitBtn11 is the stack's bottom layer, visible but disabled, while the ten file buttons and
// BitBtn12 are hidden. The click at savePlace therefore lands on BitBtn11.
void TestPackageConfiguration::startsWithNothingToSave()
{
    TestEnv env;
    TForm10 *form = shownWindow();
    QVERIFY(form->BitBtn11->isVisible());
    QVERIFY(!form->BitBtn11->isEnabled());
    for (TBitBtn *button : form->fileSaveButtons())
        QVERIFY(!button->isVisible());
    QVERIFY(!form->BitBtn12->isVisible());
    QCOMPARE(topSaveButton(form), form->BitBtn11);
    QCOMPARE(disabledColour(form), 0);
    QVERIFY(form->Frame131->Memo1->text().isEmpty());

    // The stack's own bottom button does nothing; no folder or file appears.
    clickSaveStack(form);
    QVERIFY(!env.exists(QStringLiteral("update")));
    QVERIFY(env.services.calls.isEmpty());
}

// A tag row puts BitBtnN on top and writes file N with its own text. A colour row puts BitBtn12 on
// top, writes file 8 with the font tag and disables that colour's button. In mixed rows the last
// effective step decides the top button.
void TestPackageConfiguration::saveTarget_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("top");
    QTest::addColumn<int>("written");       // the file a click on "Сохранить" writes
    QTest::addColumn<QByteArray>("content"); // what it then holds
    QTest::addColumn<int>("disabled");      // the disabled colour button, 0 for none

    for (int n = 1; n <= 10; ++n)
        QTest::addRow("tag %d", n) << QStringList{QStringLiteral("tag %1").arg(n)}
                                   << QStringLiteral("BitBtn%1").arg(n) << n << contentOf(n) << 0;
    // The hexes follow colourButtons order, so row k uses hexes[k-1].
    const char *hexes[] = {"000000", "C0C0C0", "FFFFFF", "FF0000", "00F000", "FFFF00", "0000FF", "00FFFF"};
    for (int k = 1; k <= 8; ++k)
        QTest::addRow("colour %d", k) << QStringList{QStringLiteral("colour %1").arg(k)}
                                      << QStringLiteral("BitBtn12") << 8 << tag(hexes[k - 1]) << k;

    QTest::newRow("<font> then Красный")
        << QStringList{QStringLiteral("tag 6"), QStringLiteral("colour 4")} << QStringLiteral("BitBtn12") << 8
        << tag("FF0000") << 4;
    QTest::newRow("Чёрный then Белый")
        << QStringList{QStringLiteral("colour 1"), QStringLiteral("colour 3")} << QStringLiteral("BitBtn12") << 8
        << tag("FFFFFF") << 3;
    QTest::newRow("<code> then Применить")
        << QStringList{QStringLiteral("tag 7"), QStringLiteral("apply")} << QStringLiteral("BitBtn12") << 8
        << contentOf(7) << 0;
    QTest::newRow("colour then Применить")
        << QStringList{QStringLiteral("colour 2"), QStringLiteral("apply")} << QStringLiteral("BitBtn12") << 8
        << tag("C0C0C0") << 0;
    // Applying with nothing chosen still puts BitBtn12 on top, and a click then writes an empty
    // file 8.
    QTest::newRow("Применить at start")
        << QStringList{QStringLiteral("apply")} << QStringLiteral("BitBtn12") << 8 << QByteArray() << 0;
    // A tag after a colour changes the top button but leaves colour 5 disabled; only "apply"
    // re-enables the colours.
    QTest::newRow("colour then tag")
        << QStringList{QStringLiteral("colour 5"), QStringLiteral("tag 2")} << QStringLiteral("BitBtn2") << 2
        << contentOf(2) << 5;
    QTest::newRow("tag then tag")
        << QStringList{QStringLiteral("tag 9"), QStringLiteral("tag 4")} << QStringLiteral("BitBtn4") << 4
        << contentOf(4) << 0;
    QTest::newRow("saving changes nothing")
        << QStringList{QStringLiteral("tag 3"), QStringLiteral("save"), QStringLiteral("save")}
        << QStringLiteral("BitBtn3") << 3 << contentOf(3) << 0;
    // Trace: tag 1, then colour 6 disables button 6, then tag 1 again. The final "colour 6" clicks
    // a disabled button and does nothing, so BitBtn1 stays on top with file 1's text.
    QTest::newRow("pressed colour button is disabled")
        << QStringList{QStringLiteral("tag 1"), QStringLiteral("colour 6"), QStringLiteral("tag 1"),
                       QStringLiteral("colour 6")}
        << QStringLiteral("BitBtn1") << 1 << contentOf(1) << 6;
}

// After the steps it checks the top button, the disabled colour and the box text. It then saves
// once with all ten files marked, and finally closes and reshows the window to check that the
// stack and colour state survive.
void TestPackageConfiguration::saveTarget()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, top);
    QFETCH(int, written);
    QFETCH(QByteArray, content);
    QFETCH(int, disabled);
    TestEnv env;
    writeCodeFiles(env);
    TForm10 *form = shownWindow();
    run(form, steps);

    QVERIFY(env.services.calls.isEmpty());
    QCOMPARE(topSaveButton(form)->objectName(), top);
    QVERIFY(form->BitBtn11->isVisible() && !form->BitBtn11->isEnabled());
    QCOMPARE(disabledColour(form), disabled);
    QCOMPARE(form->Frame131->Memo1->text(), content);

    // Which file the click writes: every file is marked first.
    for (int n = 1; n <= 10; ++n)
        env.write(fileOf(n), "untouched");
    clickSaveStack(form);
    for (int n = 1; n <= 10; ++n)
        QCOMPARE(env.read(fileOf(n)), n == written ? content : QByteArray("untouched"));
    QVERIFY(env.services.calls.isEmpty());

    // Closing and showing again changes nothing.
    form->closeForm();
    form->showForm();
    QCOMPARE(topSaveButton(form)->objectName(), top);
    QCOMPARE(disabledColour(form), disabled);
}

// After "tag 7" then "apply", BitBtn7 stays visible beneath BitBtn12. Through the keyboard it
// saves file 7 from the box's current text, even though a click at savePlace would write file 8,
// and file 8 keeps its loaded text.
void TestPackageConfiguration::keyboardReachesCoveredButton()
{
    TestEnv env;
    writeCodeFiles(env);
    TForm10 *form = shownWindow();
    run(form, {QStringLiteral("tag 7"), QStringLiteral("apply")});
    QVERIFY(form->BitBtn7->isVisible());
    QCOMPARE(topSaveButton(form), form->BitBtn12);

    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    form->Button10->setFocus(Qt::TabFocusReason);
    QVERIFY(form->Button10->hasFocus());
    // From the last tag button, Tab passes the disabled and the hidden
    // buttons and lands on the covered BitBtn7.
    QTest::keyClick(form->Button10, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->BitBtn7);
    QTest::keyClick(form->BitBtn7, Qt::Key_Space);
    QCOMPARE(env.read(fileOf(7)), contentOf(7));
    // File 7 is marked and the box is set to "typed", so the second Space must write again from
    // the box rather than leave the earlier save in place.
    env.write(fileOf(7), "marked");
    form->Frame131->Memo1->setText("typed");
    QTest::keyClick(form->BitBtn7, Qt::Key_Space);
    QCOMPARE(env.read(fileOf(7)), QByteArray("typed"));
    QCOMPARE(env.read(fileOf(8)), contentOf(8));

    // Tab from BitBtn7 reaches BitBtn12, the next entry in the chain that tabOrderAndNames
    // expects.
    QTest::keyClick(form->BitBtn7, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->BitBtn12);
}

// File 3 holds a bare LF. Loading it and saving unchanged writes CR LF, and the "!" typed at the
// end shows a save takes the box's current text.
void TestPackageConfiguration::editedTextIsSaved()
{
    TestEnv env;
    writeCodeFiles(env);
    env.write(fileOf(3), "<title>\nTitle</title>");
    TForm10 *form = shownWindow();
    run(form, {QStringLiteral("tag 3"), QStringLiteral("save")});
    // Loaded and saved without edits: the line breaks come back as CR LF.
    QCOMPARE(env.read(fileOf(3)), QByteArray("<title>\r\nTitle</title>"));

    form->Frame131->Memo1->setFocus();
    form->Frame131->Memo1->moveCursor(QTextCursor::End);
    QTest::keyClicks(form->Frame131->Memo1, QStringLiteral("!"));
    clickSaveStack(form);
    QCOMPARE(env.read(fileOf(3)), QByteArray("<title>\r\nTitle</title>!"));
}

// Three starting states times three problems give nine rows. Each expects the top button, the box
// text and the disabled colour after a failed "tag 5" to equal those from before it.
void TestPackageConfiguration::loadFailureKeepsState_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("top");
    QTest::addColumn<QByteArray>("box");
    QTest::addColumn<int>("disabled");
    const QStringList problems = {QStringLiteral("missing file"), QStringLiteral("missing folder"),
                                  QStringLiteral("too large")};
    for (const QString &problem : problems) {
        QTest::addRow("start, %s", qPrintable(problem))
            << QStringList{} << problem << QStringLiteral("BitBtn11") << QByteArray() << 0;
        QTest::addRow("after <title>, %s", qPrintable(problem))
            << QStringList{QStringLiteral("tag 3")} << problem << QStringLiteral("BitBtn3") << contentOf(3) << 0;
        QTest::addRow("after Красный, %s", qPrintable(problem))
            << QStringList{QStringLiteral("colour 4")} << problem << QStringLiteral("BitBtn12") << tag("FF0000") << 4;
    }
}

void TestPackageConfiguration::loadFailureKeepsState()
{
    QFETCH(QStringList, before);
    QFETCH(QString, problem);
    QFETCH(QString, top);
    QFETCH(QByteArray, box);
    QFETCH(int, disabled);
    TestEnv env;
    writeCodeFiles(env);
    TForm10 *form = shownWindow();
    run(form, before);

    // For "too large" the capacity is one byte below contentOf(5): "fragment 5\r\nsecond line\r\n"
    // is 25 bytes, so the limit is 24.
    if (problem == u"missing file")
        QVERIFY(QFile::remove(env.path(fileOf(5))));
    else if (problem == u"missing folder")
        QVERIFY(QDir(env.path(QStringLiteral("update"))).removeRecursively());
    else
        TMemo::setCapacity(contentOf(5).size() - 1);
    run(form, {QStringLiteral("tag 5")}); // "<body>"

    // A capacity failure gives exactly one error text, and the other two go through
    // verifyFileError as a failed open of update/Code5.txt.
    if (problem == u"too large")
        QCOMPARE(env.services.textsOf(QStringLiteral("error")), QStringList{QStringLiteral("Text exceeds memo capacity.")});
    else
        kv::test::verifyFileError(env, QStringLiteral("open"), fileOf(5));
    QCOMPARE(form->Frame131->Memo1->text(), box);
    QCOMPARE(topSaveButton(form)->objectName(), top);
    QCOMPARE(disabledColour(form), disabled);
}

// No code files are written, so the update folder is absent. Saving colour 7's tag to file 8 fails
// to create the file, and the save does not make the folder either. The box, the top button and
// the disabled colour 7 stay as they were.
void TestPackageConfiguration::saveFailureChangesNothing()
{
    TestEnv env;
    TForm10 *form = shownWindow();
    run(form, {QStringLiteral("colour 7"), QStringLiteral("save")});

    kv::test::verifyFileError(env, QStringLiteral("create"), fileOf(8));
    QVERIFY(!env.exists(QStringLiteral("update")));
    QCOMPARE(form->Frame131->Memo1->text(), tag("0000FF"));
    QCOMPARE(topSaveButton(form), form->BitBtn12);
    QCOMPARE(disabledColour(form), 7);
}

void TestPackageConfiguration::tabOrderAndNames()
{
    TestEnv env;
    TForm10 *form = shownWindow();
    // The frame's names belong to the frame: the window has a Button1 of
    // its own beside Frame121's.
    QCOMPARE(form->Frame121->findChild<QWidget *>(QStringLiteral("Button1")), form->Frame121->Button1);
    QCOMPARE(form->GroupBox1->findChild<QWidget *>(QStringLiteral("Button1")), form->Button1);
    // Three widgets named GroupBox1 lie under the client, so name lookups must start from the
    // right parent, as the two checks above do.
    QCOMPARE(form->client()->findChildren<QWidget *>(QStringLiteral("GroupBox1")).size(), 3);
    QCOMPARE(form->Frame121->geometry(), QRect(8, 8, 294, 182));
    QCOMPARE(form->Frame131->geometry(), QRect(360, 3, 320, 403));
    // "Чёрный" has a font of its own that looks like its neighbours'.
    QCOMPARE(form->Frame121->Button1->font().pixelSize(), form->Frame121->Button2->font().pixelSize());
    QCOMPARE(form->Frame121->Button1->font().weight(), form->Frame121->Button2->font().weight());

    // Every focusable control in tab order, whether visible or not.
    QList<QWidget *> expected;
    for (TButton *button : form->colourButtons())
        expected.append(button);
    expected << form->Frame121->Button9 << form->Frame131->Memo1 << form->Button1 << form->Button2
             << form->Button3 << form->Button4 << form->Button5 << form->Button6 << form->Button7 << form->Button8
             << form->Button9 << form->Button10 << form->BitBtn11;
    for (TBitBtn *button : form->fileSaveButtons())
        expected.append(button);
    expected << form->BitBtn12;

    // Walks nextInFocusChain once around from the first expected widget back to it. It keeps every
    // widget whose policy includes TabFocus, so hidden and disabled controls count as well.
    QList<QWidget *> chain;
    QWidget *w = expected.first();
    do {
        if (w->focusPolicy() & Qt::TabFocus)
            chain.append(w);
        w = w->nextInFocusChain();
    } while (w != expected.first());
    QCOMPARE(chain, expected);
}

QTEST_MAIN(TestPackageConfiguration)
#include "tst_packageconfiguration.moc"
