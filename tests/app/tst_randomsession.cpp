// A long random session over every window: clicks, menu commands, typing
// and closing windows, with every box answered at once. The program must
// not crash, must leave no half-written or temporary file, and must still
// do its work at the end.
#include "platform/transfer/download.h"
#include "support/httpserver.h"
#include "support/testenv.h"
#include "windows/main/mainwindow.h"
#include "windows/registry.h"

#include <QAbstractButton>
#include <QDir>
#include <QDirIterator>
#include <QMenu>
#include <QRandomGenerator>
#include <QTest>

using namespace kv;
using kv::test::TestEnv;

// One slot runs the whole session with its own local TestEnv, so the environment lives exactly as
// long as the steps and the final checks.
class TestRandomSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void thousandsOfRandomSteps();
};

namespace {

// Walks the folder and its subfolders, hidden files included, and returns the bare names of files
// that start with a dot or end in .part. An empty list means nothing was left behind.
QStringList leftoverTemporaryFiles(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        if (name.startsWith(u'.') || name.endsWith(QStringLiteral(".part")))
            found.append(name);
    }
    return found;
}

} // namespace

void TestRandomSession::thousandsOfRandomSteps()
{
    TestEnv env;
    // Downloads go to a port where nothing listens, so they fail at once.
    downloadSettings().connectTo = {QStringLiteral(KVARNIS_UPDATE_HOST ":80:127.0.0.1:%1").arg(kv::test::deadPort())};
    // The folders and files exist before the first step, so commands that read them find something
    // to read instead of a missing path.
    QDir().mkpath(QStringLiteral("update"));
    QDir().mkpath(QStringLiteral("help/info"));
    QDir().mkpath(env.driveRoot() + QStringLiteral("/temp"));
    for (int n = 1; n <= 10; ++n)
        env.write(QStringLiteral("update/Code%1.txt").arg(n), "<p>fragment</p>\r\n");
    env.write(QStringLiteral("help/info/help001.txt"), "tip\r\n");

    // Setting KVARNIS_RANDOM_SEED replays a chosen run; without it the fixed seed makes every run
    // take the same steps. A value that is not a number reads as 0.
    const quint32 seed = qEnvironmentVariableIsSet("KVARNIS_RANDOM_SEED")
                             ? quint32(qEnvironmentVariableIntValue("KVARNIS_RANDOM_SEED"))
                             : 20261211u;
    QRandomGenerator random(seed);
    const std::vector<TForm *> &forms = registry().forms();
    TForm1 &main = *registry().Form1;
    // Only leaf actions are kept: separators and items that open a submenu run no command, and N18
    // is left out by name.
    QList<QAction *> menuItems;
    for (QAction *a : main.findChildren<QAction *>())
        if (!a->isSeparator() && !a->menu() && a->objectName() != QStringLiteral("N18"))
            menuItems.append(a);

    const int steps = 3000;
    for (int step = 0; step < steps; ++step) {
        TForm *form = forms[random.bounded(int(forms.size()))];
        form->showForm();
        // Of the ten values, 0 to 4 click a button (half the steps), 5 and 6 run a menu item, and
        // 7 and 8 type. 9 closes the window unless it is the main one.
        const int what = random.bounded(10);
        if (what < 5) {
            QList<QAbstractButton *> buttons;
            for (QAbstractButton *b : form->findChildren<QAbstractButton *>())
                if (b->isVisible() && b->isEnabled())
                    buttons.append(b);
            if (!buttons.isEmpty())
                QTest::mouseClick(buttons[random.bounded(int(buttons.size()))], Qt::LeftButton);
        } else if (what < 7) {
            menuItems[random.bounded(int(menuItems.size()))]->trigger();
        } else if (what < 9) {
            const QList<QPlainTextEdit *> boxes = form->findChildren<QPlainTextEdit *>();
            QList<QPlainTextEdit *> editable;
            for (QPlainTextEdit *b : boxes)
                if (b->isVisible() && !b->isReadOnly())
                    editable.append(b);
            if (!editable.isEmpty()) {
                QPlainTextEdit *box = editable[random.bounded(int(editable.size()))];
                QString text;
                // From 0 to 11 characters, each space plus 0 to 94, so printable ASCII from space
                // to tilde.
                for (int i = random.bounded(12); i > 0; --i)
                    text.append(QChar(u' ' + char16_t(random.bounded(95))));
                QTest::keyClicks(box, text);
                if (random.bounded(3) == 0)
                    QTest::keyClick(box, Qt::Key_Return);
                if (random.bounded(5) == 0)
                    QTest::keyClick(box, Qt::Key_Backspace);
            }
        } else if (form != &main) {
            form->closeForm();
        }
        // Steps 0, 50, 100 and so on let queued events and timers run between bursts of input.
        if (step % 50 == 0)
            QCoreApplication::processEvents();
        // Checked after each step, so a leftover is reported at the step that made it.
        QVERIFY2(leftoverTemporaryFiles(env.folder()).isEmpty(), qPrintable(leftoverTemporaryFiles(env.folder()).join(u' ')));
    }

    // Still responding: the page editor compiles into complete files.
    main.showForm();
    main.Memo1->setText("<html>end</html>\r\n");
    main.N31->trigger();
    // Both files must hold exactly the editor text, so neither was cut short or left from an
    // earlier step.
    QCOMPARE(env.read(QStringLiteral("Web.html")), QByteArray("<html>end</html>\r\n"));
    QCOMPARE(env.read(QStringLiteral("SaveCode.txt")), QByteArray("<html>end</html>\r\n"));
    // The drive root is checked once at the end, which covers the temp folder made under it.
    QVERIFY(leftoverTemporaryFiles(env.driveRoot()).isEmpty());
}

QTEST_MAIN(TestRandomSession)
#include "tst_randomsession.moc"
