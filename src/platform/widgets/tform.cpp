#include "platform/widgets/tform.h"

#include "platform/desktop/placement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace kv {
namespace {
TForm *theMainForm = nullptr;
// How long a window shown without activating takes to appear.
constexpr int AppearingMs = 500;
} // namespace

TForm::TForm(const char *name, const char *caption)
    : QMainWindow(nullptr)
    , m_client(new QWidget(this))
{
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(QString::fromUtf8(caption));
    m_client->setObjectName(QStringLiteral("client"));
    setCentralWidget(m_client);
    // "MS Sans Serif" at 11 pixels; the desktop substitutes its nearest sans face.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    setFont(font);
}

TForm::~TForm()
{
    if (theMainForm == this)
        theMainForm = nullptr;
}

void TForm::setMainForm(TForm *form)
{
    theMainForm = form;
}

TForm *TForm::mainForm()
{
    return theMainForm;
}

void TForm::setClientSize(int width, int height)
{
    const int extra = menuWidget() ? menuWidget()->sizeHint().height() : 0;
    if (m_fixed)
        setFixedSize(width, height + extra);
    else
        resize(width, height + extra);
}

void TForm::setOuterSize(int width, int height)
{
    setClientSize(width - FrameWidth, height - FrameHeight);
}

void TForm::setBorder(Border border, int icons)
{
    m_fixed = border != Border::Sizeable;
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (border == Border::ToolWindow)
        flags |= Qt::Tool;
    if (border == Border::Dialog)
        flags |= Qt::Dialog;
    if (icons & SystemMenu) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if ((icons & Minimize) && border != Border::Dialog && border != Border::ToolWindow)
            flags |= Qt::WindowMinimizeButtonHint;
        if ((icons & Maximize) && border == Border::Sizeable)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    setWindowFlags(flags);
}

void TForm::setPlacement(Placement placement, QPoint designed)
{
    m_placement = placement;
    m_designed = designed;
    if (placement == Placement::Designed)
        move(designed);
}

void TForm::placeWhenFirstShown()
{
    if (!m_shownBefore) {
        m_shownBefore = true;
        QRect area;
        switch (m_placement) {
        case Placement::Designed:
            break;
        case Placement::ScreenCentre:
        case Placement::DesktopCentre:
            if (const QScreen *screen = QGuiApplication::primaryScreen())
                area = m_placement == Placement::ScreenCentre ? screen->geometry() : screen->availableGeometry();
            break;
        case Placement::MainFormCentre:
            if (const TForm *main = mainForm(); main && main != this)
                area = main->frameGeometry();
            break;
        }
        if (area.isValid())
            centreOn(this, area);
        keepWithinScreen();
    }
}

void TForm::keepWithinScreen()
{
    // Within the available area of the screen it is placed on, frame and
    // title bar included (until the desktop has drawn them, as the layout
    // assumes them): a screen too small for the place moves the window in,
    // up and left, and never past the area's top left; its size stays.
    const QScreen *screen = QGuiApplication::screenAt(pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize outer = frameGeometry().size() != size() ? frameGeometry().size() : size() + QSize(FrameWidth, FrameHeight);
    const QPoint placed(std::max(area.left(), std::min(x(), area.left() + area.width() - outer.width())),
                        std::max(area.top(), std::min(y(), area.top() + area.height() - outer.height())));
    if (placed != pos())
        move(placed);
}

void TForm::showForm()
{
    m_keyboardStaysWith = nullptr;
    placeWhenFirstShown();
    show();
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void TForm::showFormWithoutActivating()
{
    QWidget *active = QApplication::activeWindow();
    if (!active || active == this) {
        showForm();
        return;
    }
    placeWhenFirstShown();
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    show();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    // A desktop that activates every window as it appears, whatever it is
    // asked, does so at once: until then the keyboard goes back.
    m_keyboardStaysWith = active;
    QTimer::singleShot(AppearingMs, this, [this] { m_keyboardStaysWith = nullptr; });
}

bool TForm::event(QEvent *event)
{
    // A click of the user's activates the window too, with the button still
    // down: then it keeps the keyboard (handing it back would take the
    // click from the button under the mouse).
    if (event->type() == QEvent::WindowActivate && m_keyboardStaysWith) {
        QWidget *typing = std::exchange(m_keyboardStaysWith, nullptr);
        if (typing->isVisible() && QGuiApplication::mouseButtons() == Qt::NoButton)
            typing->activateWindow();
    }
    return QMainWindow::event(event);
}

void TForm::closeForm()
{
    close();
}

void TForm::keyPressEvent(QKeyEvent *event)
{
    // Esc closes a window as its close box does, once no control in it has
    // taken the key; never the main window, whose closing ends the program.
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & ~Qt::KeypadModifier) && !isMainForm()) {
        closeForm();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TForm::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (isMainForm()) {
        // Closing the main window ends the program at once: nothing is asked or
        // saved. No other window, box or dialog ever ends it (see main.cpp).
        QCoreApplication::exit(0);
    }
}

} // namespace kv
