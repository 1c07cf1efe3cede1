// The new-component window: the listing of its nine fragments, the
// background button, the preview file and the hand-over to the page editor.
#include "support/testenv.h"
#include "windows/main/mainwindow.h"
#include "windows/new_component/newcomponentwindow.h"
#include "windows/registry.h"

#include <QDir>
#include <QTest>

using namespace kv;
using kv::test::crlfLines;
using kv::test::TestEnv;

namespace {

// The listing that BitBtn1 assembles from untouched fragments. Each of its 13 lines ends in CR LF,
// the last one included, and the trailing spaces after "Красный" and "первая" are part of the
// expected bytes.
const QByteArray startingListing = crlfLines({
    "<html>",
    "<head>",
    "<title></title>",
    "</head>",
    "<body text=\"#336699\">",
    "<font color=\"#CC0000\">Красный ",
    "шрифт</font>",
    "Здравствуйте, это моя первая ",
    "страница.",
    "<br>",
    "Добро пожаловать!",
    "</body>",
    "</html>",
});

// Takes the registry's Form7 and shows it before returning it, so each test starts from the window
// as showForm leaves it.
TForm7 *shownWindow()
{
    TForm7 *form = registry().Form7;
    form->showForm();
    return form;
}

} // namespace

// Each slot builds its own TestEnv. It checks results through the listing box Memo9, the preview
// file Code.html, the main editor and the calls recorded in env.services.
class TestNewComponent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void assemblesTheStartingListing();
    void fillBackground();
    void editedFragments_data();
    void editedFragments();
    void previewWritesTheListing();
    void previewFailure();
    void continueHandsOver_data();
    void continueHandsOver();
};

// The preview button BitBtn3 stays disabled until the first assembly, and assembling records no
// desktop call, neither a shell nor an error.
void TestNewComponent::assemblesTheStartingListing()
{
    TestEnv env;
    TForm7 *form = shownWindow();
    QVERIFY(!form->BitBtn3->isEnabled());
    QVERIFY(form->Memo9->text().isEmpty());

    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    QCOMPARE(form->Memo9->text(), startingListing);
    // Thirteen CR LF pairs, one per line, so the last line is terminated too.
    QCOMPARE(form->Memo9->text().count("\r\n"), 13);
    QVERIFY(form->BitBtn3->isEnabled());
    QVERIFY(env.services.calls.isEmpty());

    // A fresh assembly replaces edits made in the listing.
    form->Memo9->setFocus();
    QTest::keyClicks(form->Memo9, QStringLiteral("edit"));
    QVERIFY(form->Memo9->text() != startingListing);
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    QCOMPARE(form->Memo9->text(), startingListing);
}

// Button1 changes only the body fragment Memo5. After two clicks that fragment holds a single
// bgcolor attribute, so a repeat click does not add it twice.
void TestNewComponent::fillBackground()
{
    TestEnv env;
    TForm7 *form = shownWindow();
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QCOMPARE(form->Memo9->text(), QByteArray()); // the listing is not rebuilt
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QCOMPARE(form->Memo5->text(), QByteArray("<body text=\"#336699\" bgcolor=\"#000000\">"));

    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    // Splitting on LF alone leaves each line's CR in place and adds one empty piece after the
    // final LF. The 13 pieces therefore stand for 12 lines, one fewer than startingListing because
    // the body line with a background runs straight into the font line.
    const QList<QByteArray> lines = form->Memo9->text().split('\n');
    QCOMPARE(lines.size() - 1, 12);
    QCOMPARE(lines[4], QByteArray("<body text=\"#336699\" bgcolor=\"#000000\"><font color=\"#CC0000\">") +
                           kv::test::cp("Красный \r"));
    QVERIFY(form->Memo9->text().endsWith("</body>\r\n</html>\r\n"));
}

// Each row puts text into one fragment box, found by object name, and expects a piece of the
// assembled listing. An empty Memo3 leaves no line between head tags, Memo10's own CR LF is used
// as it stands, and a Memo7 without a break joins "</html>".
void TestNewComponent::editedFragments_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expectedPart");
    QTest::newRow("empty title") << QStringLiteral("Memo3") << QByteArray()
                                 << QByteArray("<head>\r\n</head>\r\n");
    QTest::newRow("font line last") << QStringLiteral("Memo10") << QByteArray("<font>x</font>\r\n")
                                    << QByteArray("<body text=\"#336699\">\r\n<font>x</font>\r\n") +
                                           kv::test::cp("Здравствуйте");
    QTest::newRow("closing body without break") << QStringLiteral("Memo7") << QByteArray("</body>")
                                                << QByteArray("</body></html>\r\n");
}

void TestNewComponent::editedFragments()
{
    QFETCH(QString, box);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expectedPart);
    TestEnv env;
    TForm7 *form = shownWindow();
    // Searches under the form's client widget, and the QVERIFY stops the row on a misspelt box
    // name before the null memo is used.
    auto *memo = form->client()->findChild<TMemo *>(box);
    QVERIFY(memo);
    memo->setText(text);
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    QVERIFY2(form->Memo9->text().contains(expectedPart), form->Memo9->text().constData());
}

// BitBtn3 writes Memo9 exactly as it stands, typed edits included, over any older Code.html in the
// working folder. It then records one shell call with the relative name and 1.
void TestNewComponent::previewWritesTheListing()
{
    TestEnv env;
    TForm7 *form = shownWindow();
    // Unavailable before assembling.
    QTest::mouseClick(form->BitBtn3, Qt::LeftButton);
    QVERIFY(!env.exists(QStringLiteral("Code.html")));
    QVERIFY(env.services.calls.isEmpty());

    env.write(QStringLiteral("Code.html"), "older");
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    form->Memo9->setFocus();
    form->Memo9->moveCursor(QTextCursor::End);
    QTest::keyClicks(form->Memo9, QStringLiteral("<!-- mine -->"));
    QTest::mouseClick(form->BitBtn3, Qt::LeftButton);

    QCOMPARE(env.read(QStringLiteral("Code.html")), startingListing + "<!-- mine -->");
    QCOMPARE(env.services.calls,
             (QList<RecordingDesktopServices::Call>{{QStringLiteral("shell"), QStringLiteral("Code.html"), 1}}));
}

// A folder named Code.html makes the file impossible to create. One error text is expected: the
// prefix with the full path, then a non-empty reason ending in a single full stop. No shell call
// follows, and the listing and the enabled preview button stay for another try.
void TestNewComponent::previewFailure()
{
    TestEnv env;
    QVERIFY(QDir(env.folder()).mkdir(QStringLiteral("Code.html")));
    TForm7 *form = shownWindow();
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    QTest::mouseClick(form->BitBtn3, Qt::LeftButton);

    const QStringList errors = env.services.textsOf(QStringLiteral("error"));
    QCOMPARE(errors.size(), 1);
    const QString prefix = QStringLiteral("Cannot create file \"%1\". ").arg(env.path(QStringLiteral("Code.html")));
    QVERIFY2(errors.first().startsWith(prefix), qPrintable(errors.first()));
    QVERIFY(errors.first().size() > prefix.size() + 1);
    QVERIFY(errors.first().endsWith(u'.') && !errors.first().endsWith(QStringLiteral("..")));
    QVERIFY(env.services.textsOf(QStringLiteral("shell")).isEmpty());
    QCOMPARE(form->Memo9->text(), startingListing);
    QVERIFY(form->BitBtn3->isEnabled());
}

// Steps run before the final click on BitBtn2, and page is what the main editor must then hold. In
// "second time in a row" the first hand-over has already emptied Memo9, so the second one hands
// over an empty page.
void TestNewComponent::continueHandsOver_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArray>("page");
    QTest::newRow("before assembling") << QStringList{} << QByteArray();
    QTest::newRow("after assembling") << QStringList{QStringLiteral("assemble")} << startingListing;
    QTest::newRow("edited listing") << QStringList{QStringLiteral("assemble"), QStringLiteral("type")}
                                    << startingListing + "!";
    QTest::newRow("second time in a row")
        << QStringList{QStringLiteral("assemble"), QStringLiteral("continue")} << QByteArray();
}

void TestNewComponent::continueHandsOver()
{
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, page);
    TestEnv env;
    TForm7 *form = shownWindow();
    for (const QString &step : steps) {
        if (step == u"assemble") {
            QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
        } else if (step == u"type") {
            form->Memo9->setFocus();
            form->Memo9->moveCursor(QTextCursor::End);
            QTest::keyClicks(form->Memo9, QStringLiteral("!"));
        } else {
            // Handing over hides the window, so it is shown again before the next click.
            QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
            form->showForm();
        }
    }
    // The main editor is checked as non-empty first, so that rows expecting an empty page prove
    // the hand-over replaced its text.
    QVERIFY(!registry().Form1->Memo1->text().isEmpty());
    QTest::mouseClick(form->BitBtn2, Qt::LeftButton);

    QCOMPARE(registry().Form1->Memo1->text(), page);
    QVERIFY(form->Memo9->text().isEmpty());
    QVERIFY(!form->BitBtn3->isEnabled());
    QVERIFY(!form->isVisible());
    QVERIFY(env.services.calls.isEmpty());

    // Shown again: not assembled, the fragments as they were left.
    form->showForm();
    QVERIFY(form->Memo9->text().isEmpty());
    QVERIFY(!form->BitBtn3->isEnabled());
    // Memo1 still holds its starting fragment; handing over clears only the assembled listing.
    QCOMPARE(form->Memo1->text(), QByteArray("<html>\r\n"));
}

QTEST_MAIN(TestNewComponent)
#include "tst_newcomponent.moc"
