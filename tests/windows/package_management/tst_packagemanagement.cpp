// The package management window starts the three package batch files.
#include "support/testenv.h"
#include "windows/package_management/packagemanagementwindow.h"
#include "windows/registry.h"

#include <QTest>

using namespace kv;
using kv::test::TestEnv;

class TestPackageManagement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buttonStartsItsBatchFile_data();
    void buttonStartsItsBatchFile();
};

void TestPackageManagement::buttonStartsItsBatchFile_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("batchFile");
    QTest::addColumn<bool>("present");
    // Only "create" has its batch file present, yet every row expects the same two starts, so a
    // missing file changes nothing.
    QTest::newRow("create") << QStringLiteral("BitBtn1") << QStringLiteral("Создать копию пакетов")
                            << QStringLiteral("update\\create.bat") << true;
    QTest::newRow("extract") << QStringLiteral("BitBtn2") << QStringLiteral("Извлечь копию пакетов")
                             << QStringLiteral("update\\extract.bat") << false;
    QTest::newRow("recovery") << QStringLiteral("BitBtn3")
                              << QStringLiteral("Резервное восстановление по умолчанию")
                              << QStringLiteral("update\\recovery.bat") << false;
}

void TestPackageManagement::buttonStartsItsBatchFile()
{
    QFETCH(QString, button);
    QFETCH(QString, caption);
    QFETCH(QString, batchFile);
    QFETCH(bool, present);
    TestEnv env;
    // The window passes the path with backslashes, and the file is written at the matching path
    // with forward slashes.
    if (present)
        env.write(QString(batchFile).replace(u'\\', u'/'), "@echo off\r\n");
    TForm16 *form = registry().Form16;
    form->showForm();
    // The row names the button by its object name, so a renamed button fails here rather than at
    // the click.
    auto *control = form->findChild<QPushButton *>(button);
    QVERIFY(control);
    QCOMPARE(control->text(), caption);

    // Two quick clicks start it twice; nothing else happens, the window stays.
    QTest::mouseClick(control, Qt::LeftButton);
    QTest::mouseClick(control, Qt::LeftButton);
    // Each start is a shell call with the batch path unchanged and mode 5.
    const RecordingDesktopServices::Call started{QStringLiteral("shell"), batchFile, 5};
    // Exactly these two calls: no message box or download comes with them.
    QCOMPARE(env.services.calls, (QList<RecordingDesktopServices::Call>{started, started}));
    QVERIFY(form->isVisible());
}

QTEST_MAIN(TestPackageManagement)
#include "tst_packagemanagement.moc"
