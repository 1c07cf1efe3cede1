/*
 * Implements the control kinds declared in the header, each a Qt widget named and placed by
 * place(), with the click command run by ClickCommand. A user's click, toggle, status-bar release,
 * menu trigger or timer tick goes through dispatchClick() or runCommand() to the command
 * dispatcher, while the header's click() runs the command directly. Text boxes hold code-page
 * bytes, and their validator rewrites any character the code page lacks as it arrives, telling the
 * single listener when it becomes a "?". Button captions keep their own colour only while it
 * contrasts enough with the button face.
 */
#include "platform/widgets/controls.h"

#include "platform/desktop/desktopservices.h"
#include "platform/desktop/dispatch.h"
#include "text/codepage.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QValidator>

#include <algorithm>
#include <cmath>

namespace kv {
namespace {

// A function-local static, so it exists before its first use; it holds one listener at a time, and
// setOnCharactersReplaced replaces it.
std::function<void()> &charactersReplacedListener()
{
    static std::function<void()> listener;
    return listener;
}

// Every edit of a line box passes its validator, whatever brought it (keys,
// an input method, paste, drop, an accessibility client).
class CodePageValidator : public QValidator
{
public:
    CodePageValidator(Stand stand, QObject *parent)
        : QValidator(parent)
        , m_stand(stand)
    {
    }
    State validate(QString &input, int &position) const override
    {
        if (fitsCodePage(input))
            return Acceptable;
        const QString before = input.left(position);
        // The cursor moves to the length of the rewritten text before it, so it stays after the
        // same characters. If one character before it becomes a reference of six characters, the
        // cursor moves five further on.
        position = int(standInFor(before, m_stand).size());
        input = standInFor(input, m_stand);
        // Only the "?" form is reported; boxes that write references tell no one.
        if (m_stand == Stand::Question)
            tellCharactersReplaced();
        return Acceptable;
    }

private:
    Stand m_stand;
};

// Enter presses the focused button as Space does, in every window and not
// only in dialogs; the click enters through the dispatcher like a mouse click.
bool pressWithEnter(QPushButton *button, const QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad modifier is allowed so that the numeric keypad's Enter counts too. Shift, Ctrl or
    // Alt with Enter are left to Qt.
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) || !button->isEnabled())
        return false;
    // Qualified, because the control's own click() const would run the command directly. This call
    // emits clicked(), which the constructors connect to dispatchClick().
    button->QAbstractButton::click();
    return true;
}

// The contrast of two colours as the accessibility guidelines (WCAG 2) measure
// it, from 1 (the same) to 21 (black on white); 4.5 reads as normal text.
constexpr double ReadableContrast = 4.5;

double luminance(const QColor &colour)
{
    // Turns an sRGB channel from 0 to 1 into linear light; white gives 1 and black gives 0.
    const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    // White against black gives (1 + 0.05) / (0 + 0.05) = 21, and two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

void ClickCommand::dispatchClick() const
{
    // A control without a command does nothing on a click.
    if (m_onClick)
        runCommand(m_onClick);
}

void place(QWidget *control, const char *name, const QRect &geometry)
{
    control->setObjectName(QString::fromLatin1(name));
    // An invalid rectangle, such as the empty QRect() passed by the TLabel position constructor,
    // leaves the geometry to Qt.
    if (geometry.isValid())
        control->setGeometry(geometry);
}

TButton::TButton(QWidget *parent, const char *name, const QRect &geometry, const char *caption)
    : QPushButton(QString::fromUtf8(caption), parent)
{
    place(this, name, geometry);
    // Without auto-default, Enter is handled only by pressWithEnter on the focused button.
    setAutoDefault(false);
    connect(this, &QAbstractButton::clicked, this, [this] { dispatchClick(); });
}

void TButton::keyPressEvent(QKeyEvent *event)
{
    if (!pressWithEnter(this, event))
        QPushButton::keyPressEvent(event);
}

void TButton::setCaptionColour(const QColor &colour)
{
    m_captionColour = colour;
    showCaptionColour();
}

void TButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    // setPalette inside showCaptionColour sends a PaletteChange itself, and the flag stops that
    // change from recursing. A later change of the desktop's palette recomputes the choice.
    if (event->type() == QEvent::PaletteChange && m_captionColour.isValid() && !m_colouring)
        showCaptionColour();
}

void TButton::showCaptionColour()
{
    // The face the button has, and the text colour it would have without a
    // colour of its own: the desktop's (the program sets no other palette).
    const QPalette inherited = QApplication::palette(this);
    // The face follows the desktop, because the palette set below assigns only ButtonText roles.
    const QColor face = palette().color(QPalette::Active, QPalette::Button);
    const QColor text = contrastRatio(m_captionColour, face) >= ReadableContrast
        ? m_captionColour
        : inherited.color(QPalette::Active, QPalette::ButtonText);
    QPalette own; // only these colours are the button's own; the rest follow the desktop
    own.setColor(QPalette::Active, QPalette::ButtonText, text);
    own.setColor(QPalette::Inactive, QPalette::ButtonText, text);
    // The disabled role is taken from the desktop's palette, so a disabled button greys like the
    // others.
    own.setColor(QPalette::Disabled, QPalette::ButtonText, inherited.color(QPalette::Disabled, QPalette::ButtonText));
    m_colouring = true;
    setPalette(own);
    m_colouring = false;
}

TBitBtn::TBitBtn(QWidget *parent, const char *name, const QRect &geometry, const char *caption, const QIcon &glyph)
    : QPushButton(glyph, QString::fromUtf8(caption), parent)
{
    place(this, name, geometry);
    setAutoDefault(false);
    connect(this, &QAbstractButton::clicked, this, [this] { dispatchClick(); });
}

void TBitBtn::keyPressEvent(QKeyEvent *event)
{
    if (!pressWithEnter(this, event))
        QPushButton::keyPressEvent(event);
}

TLabel::TLabel(QWidget *parent, const char *name, const QPoint &position, const char *caption)
    : TLabel(parent, name, QRect(), caption)
{
    // Sizes the label to its caption, already set by the delegated constructor, and only then
    // moves it.
    adjustSize();
    move(position);
}

TLabel::TLabel(QWidget *parent, const char *name, const QRect &geometry, const char *caption)
    : QLabel(parent)
    , m_caption(QString::fromUtf8(caption))
{
    place(this, name, geometry);
    // The caption is kept with its CRs, so caption() returns it unchanged.
    setText(QString(m_caption).replace(u'\r', u'\n'));
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
}

void TLabel::labels(QWidget *control)
{
    setBuddy(control);
    // For screen readers each CR becomes a space, and the ends are trimmed.
    control->setAccessibleName(QString(m_caption).replace(u'\r', u' ').trimmed());
}

void setOnCharactersReplaced(std::function<void()> listener)
{
    charactersReplacedListener() = std::move(listener);
}

void tellCharactersReplaced()
{
    if (const auto &listener = charactersReplacedListener())
        listener();
}

TEdit::TEdit(QWidget *parent, const char *name, const QRect &geometry, const char *initialText)
    : QLineEdit(QString::fromUtf8(initialText), parent)
{
    place(this, name, geometry);
    setValidator(new CodePageValidator(Stand::Question, this));
}

void TEdit::setCharacterReferences(bool on)
{
    // The old validator is deleted before the new one is set, so only one stays a child of the
    // box.
    delete validator();
    setValidator(new CodePageValidator(on ? Stand::Reference : Stand::Question, this));
}

QByteArray TEdit::text() const
{
    return toCp1251(QLineEdit::text());
}

void TEdit::setText(const QByteArray &bytes)
{
    QLineEdit::setText(fromCp1251(bytes));
}

TCheckBox::TCheckBox(QWidget *parent, const char *name, const QRect &geometry, const char *caption, bool checked)
    : QCheckBox(QString::fromUtf8(caption), parent)
{
    place(this, name, geometry);
    setChecked(checked);
    // Connected after setChecked, so the initial state does not run the command.
    connect(this, &QAbstractButton::toggled, this, [this] { dispatchClick(); });
}

TGroupBox::TGroupBox(QWidget *parent, const char *name, const QRect &geometry, const char *caption)
    : QGroupBox(QString::fromUtf8(caption), parent)
{
    place(this, name, geometry);
}

TPanel::TPanel(QWidget *parent, const char *name, const QRect &geometry)
    : QFrame(parent)
{
    place(this, name, geometry);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
}

TTabControl::TTabControl(QWidget *parent, const char *name, const QRect &geometry)
    : QFrame(parent)
{
    place(this, name, geometry);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
}

TProgressBar::TProgressBar(QWidget *parent, const char *name, const QRect &geometry)
    : QProgressBar(parent)
{
    place(this, name, geometry);
    setRange(0, 100);
    setValue(0);
    setTextVisible(false); // a bare bar, without a percentage written on it
}

TStatusBar::TStatusBar(QWidget *parent, const char *name)
    : QStatusBar(parent)
    , m_text(new QLabel(this))
{
    setObjectName(QString::fromLatin1(name));
    m_text->setTextFormat(Qt::PlainText);
    // A stretch of 1 lets the text label take the bar's free width.
    addWidget(m_text, 1);
}

void TStatusBar::setSimpleText(const QString &text)
{
    m_text->setText(text);
    setAccessibleName(text);
}

void TStatusBar::mouseReleaseEvent(QMouseEvent *event)
{
    QStatusBar::mouseReleaseEvent(event);
    // A release of any mouse button runs the command, after Qt's own handling.
    dispatchClick();
}

TImage::TImage(QWidget *parent, const char *name, const QRect &geometry, const QString &description)
    : QWidget(parent)
{
    place(this, name, geometry);
    setAccessibleName(description);
    setAccessibleDescription(description);
}

void TImage::setPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

void TImage::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    // A picture larger than the widget is cut off at the right and bottom edges.
    painter.setClipRect(rect());
    painter.drawImage(QPoint(0, 0), m_picture);
}

TTimer::TTimer(QObject *parent, const char *name, int intervalMs, std::function<void()> onTimer)
    : QTimer(parent)
{
    setObjectName(QString::fromLatin1(name));
    setInterval(intervalMs);
    // The handler moves into the lambda, and each timeout runs it through the dispatcher. The
    // timer is not started here.
    connect(this, &QTimer::timeout, this, [handler = std::move(onTimer)] { runCommand(handler); });
}

TMenuItem::TMenuItem(QObject *parent, const char *name, const QString &caption)
    : QAction(caption, parent)
{
    setObjectName(QString::fromLatin1(name));
    // Skips the command while the item is disabled, the same rule as click().
    connect(this, &QAction::triggered, this, [this] {
        if (isEnabled())
            dispatchClick();
    });
}

bool TOpenDialog::execute(QWidget *owner)
{
    const std::optional<QString> chosen = services().openFileDialog(owner, filter);
    if (!chosen)
        return false;
    // On cancel, fileName keeps its earlier value.
    fileName = *chosen;
    return true;
}

} // namespace kv
