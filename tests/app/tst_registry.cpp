// Start-up, the window registry, the end of the program, and how errors reach the user.
#include "platform/desktop/dispatch.h"
#include "platform/desktop/realdesktopservices.h"
#include "platform/widgets/controls.h"
#include "support/testenv.h"
#include "text/codepage.h"
#include "text/errors.h"
#include "windows/main/mainwindow.h"
#include "windows/page_composer/pagecomposer.h"
#include "windows/registry.h"
#include "windows/tips/tipswindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace kv;
using kv::test::TestEnv;

// Each test builds its own TestEnv and works on the windows the registry holds.
class TestRegistry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowsInCreationOrder();
    void startupTimerShowsTipsOnce();
    void showAndCloseKeepState();
    void centredOnlyTheFirstTime();
    void closingMainWindowEndsProgram();
    void errorsEndTheCommandAndAreShown();
    void boxesCarryTheApplicationTitle_data();
    void boxesCarryTheApplicationTitle();
    void tipsLeaveTheKeyboardToTheTypist();
    void escClosesEveryWindowButTheMain();
};

void TestRegistry::windowsInCreationOrder()
{
    TestEnv env;
    QStringList created;
    // forms() lists the windows in the order they were created, and none is shown before a test
    // shows it.
    for (TForm *form : registry().forms()) {
        created.append(form->objectName() + u' ' + form->windowTitle());
        QVERIFY2(!form->isVisible(), qPrintable(form->objectName()));
    }
    QCOMPARE(created, (QStringList{
                          QStringLiteral("Form1 Кварнис"),
                          QStringLiteral("Form14 Советы"),
                          QStringLiteral("Form2 Создание нового проекта"),
                          QStringLiteral("Form3 Создание нового пакета"),
                          QStringLiteral("Form4 Параметры проекта"),
                          QStringLiteral("Form5 Проект: Изменение шаблона"),
                          QStringLiteral("Form6 Проект:Замена шаблона"),
                          QStringLiteral("Form7 Компоненты: Новый компонент, создание нового компонента"),
                          QStringLiteral("Form8 Компоненты: Установка компонента"),
                          QStringLiteral("Form9 Компоненты: Создание нового компонента"),
                          QStringLiteral("Form10 Компоненты: Конфигурация пакетов"),
                          QStringLiteral("Form11 Компоненты: Установка компонента"),
                          QStringLiteral("Form15 Опции проекта"),
                          QStringLiteral("Form16 Управление пакетами, шаблонами, тэгами"),
                          QStringLiteral("Form17 О программе..."),
                      }));
    QCOMPARE(registry().mainForm(), registry().Form1);
    // Only the main window's close box ends the program.
    for (TForm *form : registry().forms())
        QCOMPARE(form->isMainForm(), form == registry().Form1);
}

// showForm starts Timer1 at 1000 ms. Once it fires, the tips window appears, one sleep call is
// recorded, and the progress bar ends at 100 and is hidden. The timer then stops.
void TestRegistry::startupTimerShowsTipsOnce()
{
    TestEnv env;
    TForm1 &main = *registry().Form1;
    main.showForm();
    QVERIFY(main.Timer1->isActive());
    QCOMPARE(main.Timer1->interval(), 1000);
    QVERIFY(!registry().Form14->isVisible());

    QTRY_VERIFY_WITH_TIMEOUT(registry().Form14->isVisible(), 5000);
    QCOMPARE(env.services.calls, (QList<RecordingDesktopServices::Call>{{QStringLiteral("sleep"), QString(), 10}}));
    QCOMPARE(main.ProgressBar1->value(), 100);
    QVERIFY(main.ProgressBar1->isHidden());
    QVERIFY(!main.Timer1->isActive());

    registry().Form14->closeForm();
    // Waiting 1.5 s, longer than one timer interval, shows that the stopped timer does not open
    // the tips window a second time.
    QTest::qWait(1500);
    QVERIFY(!registry().Form14->isVisible());
}

// Closing hides a window rather than rebuilding it. The visibility of every child and any text
// typed in the memo must be the same after it is shown again.
void TestRegistry::showAndCloseKeepState()
{
    TestEnv env;
    TForm14 &tips = *registry().Form14;
    tips.showForm();
    const QList<QWidget *> children = tips.client()->findChildren<QWidget *>();
    QList<bool> visible;
    for (QWidget *child : children)
        visible.append(child->isVisible());
    auto *memo = tips.client()->findChild<TMemo *>();
    // findChild may return null; then the text part of the check is skipped.
    if (memo)
        memo->setText("typed");
    tips.closeForm();
    QVERIFY(!tips.isVisible());
    QVERIFY(registry().Form1->Memo1); // the program goes on
    tips.showForm();
    tips.showForm(); // shown already: only brought to the front
    QVERIFY(tips.isVisible());
    for (int i = 0; i < children.size(); ++i)
        QCOMPARE(children[i]->isVisible(), visible[i]);
    if (memo)
        QCOMPARE(memo->text(), QByteArray("typed"));
}

// On first show a window is centred on the main window, within 2 pixels. After the user moves it
// by (37, 23), closing and reopening keeps the moved position.
void TestRegistry::centredOnlyTheFirstTime()
{
    TestEnv env;
    TForm1 &main = *registry().Form1;
    main.showForm();
    TForm &composer = *registry().Form9;
    composer.showForm();
    QVERIFY((composer.frameGeometry().center() - main.frameGeometry().center()).manhattanLength() <= 2);
    composer.move(composer.pos() + QPoint(37, 23));
    const QPoint moved = composer.pos();
    composer.closeForm();
    composer.showForm();
    QCOMPARE(composer.pos(), moved);
}

void TestRegistry::closingMainWindowEndsProgram()
{
    TestEnv env;
    registry().Form1->showForm();
    registry().Form9->showForm();
    registry().Form1->Memo1->setText("unsaved");
    // Posted with a zero delay so the close runs inside the loop exec starts. exec returning 0
    // shows the loop ended normally, with another window open and unsaved text in the editor.
    QTimer::singleShot(0, registry().Form1, [] { registry().Form1->close(); });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(env.services.calls.isEmpty()); // nothing asked
}

void TestRegistry::errorsEndTheCommandAndAreShown()
{
    TestEnv env;
    // A step that fails ends its command and every command that ran it; the
    // steps before stay done, the error box shows it once, the program goes on.
    QStringList steps;
    // inner has no parent and an empty geometry; it exists only to be clicked by outer's command.
    TButton inner(nullptr, "Inner", {}, "inner");
    inner.setOnClick([&] {
        steps.append(QStringLiteral("inner"));
        throw Error(QStringLiteral("Disk full"));
    });
    TMenuItem outer(nullptr, "Outer", QStringLiteral("outer"));
    outer.setOnClick([&] {
        steps.append(QStringLiteral("before"));
        inner.click();
        steps.append(QStringLiteral("after"));
    });
    // The throw in inner ends outer as well, so "after" never runs. The error list holds the
    // message once, with a full stop added.
    outer.trigger();
    QCOMPARE(steps, (QStringList{QStringLiteral("before"), QStringLiteral("inner")}));
    QCOMPARE(env.services.textsOf(QStringLiteral("error")), QStringList{QStringLiteral("Disk full.")});

    // A disabled menu item runs nothing, also when another command clicks it.
    outer.setEnabled(false);
    outer.trigger();
    outer.click();
    QCOMPARE(steps.size(), 2);

    // Anything thrown is caught at the dispatcher.
    runCommand([] { throw 42; });
    runCommand([] { throw std::runtime_error("boom"); });
    QCOMPARE(env.services.textsOf(QStringLiteral("error")).mid(1),
             (QStringList{QStringLiteral("Unknown error."), QStringLiteral("boom.")}));
}

void TestRegistry::boxesCarryTheApplicationTitle_data()
{
    QTest::addColumn<bool>("error");
    QTest::newRow("message box") << false;
    QTest::newRow("error box") << true;
}

// Uses the real services, so a real QMessageBox opens and runs its own loop, in which the
// zero-delay timer reads its properties and closes it with Esc. Form1's caption is set to
// "project" to show that the box title does not follow it.
void TestRegistry::boxesCarryTheApplicationTitle()
{
    QFETCH(bool, error);
    TestEnv env;
    registry().Form1->setCaption("project");
    // A window of the program is the active one: the box still belongs to none.
    registry().Form9->showForm();
    QApplication::setActiveWindow(registry().Form9);
    RealDesktopServices real;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::Question;
    int buttons = 0;
    // Owner, modality, icon and button count start at values the compares below reject, so a box
    // the timer never found cannot pass on them.
    const QWidget *owner = registry().Form9;
    Qt::WindowModality modality = Qt::NonModal;
    QPoint offCentre(-1, -1);
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = int(box->buttons().size());
        owner = box->parentWidget();
        modality = box->windowModality();
        offCentre = box->frameGeometry().center() - QGuiApplication::primaryScreen()->geometry().center();
        QTest::keyClick(box, Qt::Key_Escape); // Esc answers "OK"
    });
    if (error)
        real.errorBox(QStringLiteral("Stream write error."));
    else
        real.messageBox(QStringLiteral("Новый проект создан успешно!"));
    QCOMPARE(title, QStringLiteral("Кварнис"));
    QCOMPARE(icon, error ? QMessageBox::Critical : QMessageBox::NoIcon);
    QCOMPARE(buttons, 1);
    QCOMPARE(owner, nullptr);
    QCOMPARE(modality, Qt::ApplicationModal);
    QVERIFY2(offCentre.manhattanLength() <= 2, "the box is centred on the screen");
    QCOMPARE(text, error ? QStringLiteral("Stream write error.") : QStringLiteral("Новый проект создан успешно!"));
}

void TestRegistry::tipsLeaveTheKeyboardToTheTypist()
{
    // The user types in the page editor from the start: the tips window
    // the start-up timer opens does not take the keyboard. Opened by
    // command, it does.
    TestEnv env;
    TForm1 &main = *registry().Form1;
    main.showForm();
    // The main window is made active before typing, so the later compare tests that the tips
    // window left it active.
    QVERIFY(QTest::qWaitForWindowActive(&main));
    main.Memo1->setFocus();
    kv::test::typeText(main.Memo1, QStringLiteral("Добро"));
    QTRY_VERIFY_WITH_TIMEOUT(registry().Form14->isVisible(), 5000);
    // The short wait gives the tips window time to take activation or focus if it would.
    QTest::qWait(100);
    QCOMPARE(QApplication::activeWindow(), &main);
    QCOMPARE(QApplication::focusWidget(), main.Memo1);
    kv::test::typeText(QApplication::focusWidget(), QStringLiteral(" пожаловать"));
    // The text begins with both typed pieces, so no keystroke went to the tips window.
    QVERIFY(main.Memo1->text().startsWith(kv::cp("Добро пожаловать")));

    registry().Form14->closeForm();
    main.N9->trigger(); // "Открыть..."
    // Opened by menu command after being closed, the tips window does become active.
    QTRY_COMPARE(QApplication::activeWindow(), registry().Form14);
}

// For each window but the main one, Esc is sent first to the window itself, then to every visible,
// enabled control that can take focus. The window is shown again before each press and must be
// hidden after it.
void TestRegistry::escClosesEveryWindowButTheMain()
{
    // Esc closes each window of the program's own as its close box does,
    // wherever the keyboard is in it; the main window stays.
    TestEnv env;
    TForm1 &main = *registry().Form1;
    main.showForm();
    for (TForm *form : registry().forms()) {
        if (form == &main)
            continue;
        form->showForm();
        QList<QWidget *> controls;
        for (QWidget *control : form->findChildren<QWidget *>())
            if (control->isVisibleTo(form) && control->isEnabled() && control->focusPolicy() != Qt::NoFocus)
                controls.append(control);
        controls.prepend(form);
        for (QWidget *control : controls) {
            form->showForm();
            QVERIFY(form->isVisible());
            QTest::keyClick(control, Qt::Key_Escape);
            QVERIFY2(!form->isVisible(), qPrintable(form->objectName() + u' ' + control->objectName() + u' '
                                                    + QString::fromLatin1(control->metaObject()->className())));
        }
    }
    // On the main window, Esc from the editor or from the window itself changes nothing: it stays
    // shown, and after a short wait no box or other service call has happened.
    main.Memo1->setFocus();
    QTest::keyClick(main.Memo1, Qt::Key_Escape);
    QTest::keyClick(&main, Qt::Key_Escape);
    QVERIFY(main.isVisible());
    QTest::qWait(50);
    QVERIFY(env.services.calls.isEmpty());
}

QTEST_MAIN(TestRegistry)
#include "tst_registry.moc"
