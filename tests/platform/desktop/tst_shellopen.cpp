// Shell-open on Linux: batch files and programs are started directly, never
// through a command line built from a file name.
#include "platform/desktop/realdesktopservices.h"
#include "support/testenv.h"
#include "text/codepage.h"
#include "text/filenames.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QFile>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace kv;
using kv::test::TestEnv;

// Each test builds its files in a TestEnv folder, calls RealDesktopServices directly, and learns
// what was started only from the files those programs write.
class TestShellOpen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void batchFileRunsInWorkingFolder_data();
    void batchFileRunsInWorkingFolder();
    void executableStartsDirectly();
    void missingTargetDoesNothing();
    void filterForTheFileDialog();
    void fileDialogTakesTypedName_data();
    void fileDialogTakesTypedName();
    void workingFolderMadeAgainOrNamedInWindows1251_data();
    void workingFolderMadeAgainOrNamedInWindows1251();
};

void TestShellOpen::batchFileRunsInWorkingFolder_data()
{
    QTest::addColumn<QString>("name");
    // The file sits at bin/delcodes.bat, yet it must run in the working folder, not in bin.
    QTest::newRow("plain") << QStringLiteral("bin\\delcodes.bat");
    QTest::newRow("upper case") << QStringLiteral("DELWEB.BAT");
    // If this name ever reached a shell command line, one of the touch commands would make pwned,
    // pwned2 or pwned3; the leading "-x" would read as an option.
    QTest::newRow("hostile") << QStringLiteral("-x; touch pwned $(touch pwned2) `touch pwned3`.bat");
}

void TestShellOpen::batchFileRunsInWorkingFolder()
{
    QFETCH(QString, name);
    TestEnv env(false);
    QString onDisk = name;
    // replace changes onDisk in place, while name keeps its backslash for shellOpen.
    env.write(onDisk.replace(u'\\', u'/'), "pwd > ran.txt\n");
    RealDesktopServices().shellOpen(name, ShowMode::Hide);
    // shellOpen returns without waiting for the script, so ran.txt is polled for up to ten
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(env.read(QStringLiteral("ran.txt")).size() > 0, 10000);
    QCOMPARE(env.read(QStringLiteral("ran.txt")).trimmed(), QFile::encodeName(env.folder()));
    for (const char *injected : {"pwned", "pwned2", "pwned3"})
        QVERIFY(!env.exists(QString::fromLatin1(injected)));
}

void TestShellOpen::executableStartsDirectly()
{
    TestEnv env(false);
    // A shell script under the .exe name; it can start directly only after the execute bit is set
    // on the next line.
    env.write(QStringLiteral("Tavrel.exe"), "#!/bin/sh\necho started > started.txt\n");
    QFile::setPermissions(env.path(QStringLiteral("Tavrel.exe")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    RealDesktopServices().shellOpen(QStringLiteral("Tavrel.exe"), ShowMode::Show);
    QTRY_COMPARE_WITH_TIMEOUT(env.read(QStringLiteral("started.txt")), QByteArray("started\n"), 10000);
}

void TestShellOpen::missingTargetDoesNothing()
{
    TestEnv env(false);
    RealDesktopServices real;
    real.shellOpen(QStringLiteral("update\\create.bat"), ShowMode::Show);
    real.shellOpen(QStringLiteral("Tavrel.exe"), ShowMode::Show);
    QTest::qWait(200);
    // Neither target exists, so 200 ms later the folder must still hold no file at all.
    QVERIFY(QDir(env.folder()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}

void TestShellOpen::filterForTheFileDialog()
{
    QCOMPARE(qtFileFilter(QStringLiteral("Проект|*.wp")), QStringLiteral("Проект (*.wp)"));
    // Within a pair, the patterns split by semicolons become space-separated; pairs are then
    // joined with ";;".
    QCOMPARE(qtFileFilter(QStringLiteral("A|*.a;*.b|B|*.*")), QStringLiteral("A (*.a *.b);;B (*.*)"));
}

void TestShellOpen::fileDialogTakesTypedName_data()
{
    QTest::addColumn<QString>("typed"); // "" cancels with Esc
    QTest::addColumn<bool>("chosen");
    QTest::newRow("existing project") << QStringLiteral("my.wp") << true;
    // A name of no file must still come back, so the dialog must not insist on an existing file.
    QTest::newRow("name of no file") << QStringLiteral("nothing.wp") << true;
    QTest::newRow("cancel") << QString() << false;
}

void TestShellOpen::fileDialogTakesTypedName()
{
    QFETCH(QString, typed);
    QFETCH(bool, chosen);
    TestEnv env(false);
    env.write(QStringLiteral("my.wp"), "project\n");
    bool refused = false;
    // openFileDialog runs the dialog in its own event loop; this timer fires inside that loop and
    // drives the dialog.
    QTimer::singleShot(100, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        if (typed.isEmpty()) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            return;
        }
        // The dialog starts in the folder it last showed, which an earlier row removed.
        dialog->setDirectory(env.folder());
        // "fileNameEdit" is the name field in Qt's own, non-native file dialog.
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        QTest::keyClicks(edit, typed);
        // A warning of the dialog's own would open on Return and wait for an answer.
        QTimer::singleShot(200, dialog, [&refused] {
            if (QWidget *warning = QApplication::activeModalWidget(); qobject_cast<QMessageBox *>(warning)) {
                refused = true;
                warning->close();
            }
        });
        QTest::keyClick(edit, Qt::Key_Return);
        // A dialog still shown after Return has refused the name; rejecting it lets openFileDialog
        // return instead of waiting forever.
        if (dialog->isVisible()) {
            refused = true;
            dialog->reject();
        }
    });
    const std::optional<QString> answer = RealDesktopServices().openFileDialog(nullptr, QStringLiteral("Проект|*.wp"));
    QVERIFY(!refused);
    QCOMPARE(answer.has_value(), chosen);
    // Compared as absolute paths, since the answer may be spelled differently from env.path.
    if (chosen)
        QCOMPARE(QFileInfo(*answer).absoluteFilePath(), QFileInfo(env.path(typed)).absoluteFilePath());
}

void TestShellOpen::workingFolderMadeAgainOrNamedInWindows1251_data()
{
    QTest::addColumn<bool>("madeAgain");
    QTest::addColumn<bool>("windows1251");
    QTest::newRow("removed and made again") << true << false;
    QTest::newRow("named in Windows-1251") << false << true;
    QTest::newRow("both") << true << true;
}

void TestShellOpen::workingFolderMadeAgainOrNamedInWindows1251()
{
    // The batch files, the programs and the file dialog start in the working
    // folder: the one made again where the first was removed, and one whose
    // name Qt cannot spell.
    QFETCH(bool, madeAgain);
    QFETCH(bool, windows1251);
    TestEnv env(false);
    const QByteArray folder = QFile::encodeName(env.folder()) + (windows1251 ? "/" + kv::cp("Проект") : QByteArray("/work"));
    // The folder is made and entered by raw bytes, so a name Qt cannot spell never passes through
    // a QString.
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    QCOMPARE(::chdir(folder.constData()), 0);
    fileNames::holdWorkingFolder();
    if (madeAgain) {
        // The remade folder is a new one at the same path, while the process's current folder is
        // still the removed one.
        QCOMPARE(::rmdir(folder.constData()), 0);
        QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    }
    const auto write = [&](const char *name, const QByteArray &bytes, mode_t mode) {
        QVERIFY(kv::test::writeNative(folder + '/' + name, bytes));
        QCOMPARE(::chmod((folder + '/' + name).constData(), mode), 0);
    };
    const auto read = [&](const char *name) { return kv::test::readNative(folder + '/' + name); };
    // pwd -P prints the physical path; since the removed folder has no path any more, a match
    // proves the script ran in the remade folder.
    write("DELWEB.BAT", "pwd -P > ran.txt\n", 0644);
    write("Tavrel.exe", "#!/bin/sh\npwd -P > started.txt\n", 0755);
    write("Project.wp", "project\n", 0644);
    RealDesktopServices real;
    real.shellOpen(QStringLiteral("DELWEB.BAT"), ShowMode::Hide);
    real.shellOpen(QStringLiteral("Tavrel.exe"), ShowMode::Hide);
    QTRY_COMPARE_WITH_TIMEOUT(read("ran.txt"), folder + '\n', 10000);
    QTRY_COMPARE_WITH_TIMEOUT(read("started.txt"), folder + '\n', 10000);

    // The file dialog opens in the working folder, entered anew (unless the
    // user went elsewhere in it before); a name typed there is a file of it.
    QTimer::singleShot(100, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        struct stat here{}, working{};
        QCOMPARE(::stat(".", &here), 0);
        QCOMPARE(::stat(folder.constData(), &working), 0);
        // Equal inodes prove that by now the process itself sits in the remade folder.
        QCOMPARE(here.st_ino, working.st_ino);
        if (windows1251)
            QCOMPARE(dialog->directory().path(), QStringLiteral("/proc/self/cwd"));
        else
            dialog->setDirectory(QDir::currentPath());
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        QTest::keyClicks(edit, QStringLiteral("Project.wp"));
        QTest::keyClick(edit, Qt::Key_Return);
        if (dialog->isVisible())
            dialog->reject();
    });
    const std::optional<QString> answer = real.openFileDialog(nullptr, QStringLiteral("Проект|*.wp"));
    QVERIFY(answer);
    // The answer must give back the exact bytes of the folder's path plus the file name, both as
    // it is and once resolved.
    QCOMPARE(fileNames::encodeName(fileNames::resolve(*answer)), folder + "/Project.wp");
    QCOMPARE(fileNames::encodeName(*answer), folder + "/Project.wp");
}

QTEST_MAIN(TestShellOpen)
#include "tst_shellopen.moc"
