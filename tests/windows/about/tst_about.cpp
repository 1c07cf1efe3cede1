// The About window: its fixed texts, closing with "Закрыть", and the
// system-information tool.
#include "support/testenv.h"
#include "text/codepage.h"
#include "windows/about/aboutwindow.h"
#include "windows/main/mainwindow.h"
#include "windows/registry.h"

#include <QScrollBar>
#include <QTest>

using namespace kv;
using kv::test::TestEnv;

class TestAbout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void labels_data();
    void labels();
    void aboutText();
    void closeHidesAndMenuShowsSameText();
    void systemInformationTool();
};

// Each row gives an object name to look up under the About window and the exact string it must
// show, with the runs of spaces kept so that the values line up.
void TestAbout::labels_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("caption");
    QTest::newRow("version") << QStringLiteral("Label1") << QStringLiteral("Версия программы:   1.1.1.1.");
    QTest::newRow("interface") << QStringLiteral("Label2") << QStringLiteral("Язык интерфейса:      Русский");
    QTest::newRow("archiver") << QStringLiteral("Label3") << QStringLiteral("Язык архиватора:       Русский");
}

void TestAbout::labels()
{
    QFETCH(QString, label);
    QFETCH(QString, caption);
    TestEnv env;
    // The label is found by its object name among the window's descendants. A renamed label fails
    // the check below rather than crashing.
    auto *control = registry().Form17->findChild<TLabel *>(label);
    QVERIFY(control);
    QCOMPARE(control->caption(), caption);
    // caption() and text() must return the same string, so code that reads either one sees the
    // same value.
    QCOMPARE(control->text(), caption);
}

void TestAbout::aboutText()
{
    TestEnv env;
    const TForm17 *form = registry().Form17;
    // The memo's text is raw code-page bytes, not a QString. Byte lengths are therefore the same
    // as on-screen character counts.
    const QByteArray text = form->Memo1->text();
    QVERIFY(text.endsWith("\r\n"));
    // Dropping the final CRLF and splitting on LF leaves each line but the last ending in CR. For
    // example, "a \r\nb\r\n" becomes "a \r" and "b".
    const QList<QByteArray> lines = text.chopped(2).split('\n');
    QCOMPARE(lines.size(), 10);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const bool last = i == lines.size() - 1;
        const QByteArray line = last ? lines[i] : lines[i].chopped(1); // without its CR
        QVERIFY2(last || lines[i].endsWith('\r'), line.constData());
        // Width is counted without the CR. The failure message is decoded from CP1251 so the line
        // can be read.
        QVERIFY2(line.size() >= 40 && line.size() <= 54, qPrintable(fromCp1251(line)));
        // Every line but the last ends in a space, so the words stay apart if the breaks are
        // removed.
        QCOMPARE(line.endsWith(' '), !last);
    }
    const QString prose = fromCp1251(text);
    // "справк" and "поддержк" are word stems, so they match any grammatical ending.
    for (const char *needed : {"Кварнис", "1.1.1.1", "сентябре 2015", "Автор", "справк", "HTML", "поддержк"})
        QVERIFY2(prose.contains(QString::fromUtf8(needed)), needed);
    QCOMPARE(form->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(!form->Memo1->isReadOnly());
}

void TestAbout::closeHidesAndMenuShowsSameText()
{
    TestEnv env;
    TForm17 *form = registry().Form17;
    // The title bar carries no buttons.
    QVERIFY(!(form->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(form->windowFlags() & Qt::WindowSystemMenuHint));
    registry().Form1->N50->trigger();
    QVERIFY(form->isVisible());
    // Putting in a marker shows whether showing the window again rebuilds the memo.
    form->Memo1->setText("edited");
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    QVERIFY(!form->isVisible());
    registry().Form1->N50->trigger();
    QVERIFY(form->isVisible());
    QCOMPARE(form->Memo1->text(), QByteArray("edited"));
    // Neither closing nor reopening the window goes through the desktop services.
    QVERIFY(env.services.calls.isEmpty());
}

void TestAbout::systemInformationTool()
{
    TestEnv env;
    TForm17 *form = registry().Form17;
    form->showForm();
    const QByteArray before = form->Memo1->text();
    QCOMPARE(form->BitBtn2->text(), QStringLiteral("Информация о системе..."));
    // Missing beside the program here: nothing of the program's own shows.
    QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
    QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
    const RecordingDesktopServices::Call started{QStringLiteral("shell"), QStringLiteral("Tavrel.exe"), 5};
    // Each click records exactly one shell call with the same arguments, and nothing else, such as
    // an error message.
    QCOMPARE(env.services.calls, (QList<RecordingDesktopServices::Call>{started, started}));
    QVERIFY(form->isVisible());
    // Starting the tool leaves the window open and its text untouched.
    QCOMPARE(form->Memo1->text(), before);
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
