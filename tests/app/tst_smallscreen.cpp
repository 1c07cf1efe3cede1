// On a small screen (800 x 600) every window of the program lies wholly
// within the area the desktop leaves free, at its own size.
#include "platform/widgets/tform.h"
#include "support/testenv.h"
#include "windows/registry.h"

#include <QApplication>
#include <QScreen>
#include <QTemporaryFile>
#include <QTest>

using namespace kv;
using kv::test::TestEnv;

class TestSmallScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyWindowWithinTheScreen();
};

void TestSmallScreen::everyWindowWithinTheScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    if (screen->availableGeometry() != QRect(0, 0, 800, 600))
        QSKIP("the screen is not 800 x 600");
    TestEnv env;
    const QRect area = screen->availableGeometry();
    for (TForm *form : registry().forms()) {
        const QSize size = form->size();
        form->showForm();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // The frame and title bar the desktop draws, as the layout assumes
        // them where this platform draws none.
        const QSize outer = form->frameGeometry().size() != size ? form->frameGeometry().size()
                                                                  : size + QSize(TForm::FrameWidth, TForm::FrameHeight);
        QVERIFY2(area.contains(QRect(form->frameGeometry().topLeft(), outer)),
                 qPrintable(QStringLiteral("%1 at %2, %3").arg(form->objectName()).arg(form->x()).arg(form->y())));
        QCOMPARE(form->size(), size);
    }
}

int main(int argc, char **argv)
{
    // Qt's offscreen platform with one screen of 800 x 600.
    QTemporaryFile config;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && config.open()) {
        config.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 800, "height": 600,
                        "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        config.flush();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
    }
    QApplication app(argc, argv);
    TestSmallScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_smallscreen.moc"
