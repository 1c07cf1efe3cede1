// The frames are panels of named controls with no behaviour of their own:
// each instance owns its children, and a button does only what the
// embedding window binds to it.
#include "support/testenv.h"
#include "windows/frames/codeframe.h"
#include "windows/frames/colourframe.h"

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace kv;
using kv::test::TestEnv;

class TestFrames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void colourFrameButtons_data();
    void colourFrameButtons();
    void instancesOwnTheirNames();
    void codeFrameBox();
    void captionsReadableInEveryPalette();
};

void TestFrames::colourFrameButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QPoint>("place");
    const std::tuple<const char *, const char *, QPoint> rows[] = {
        {"Button1", "Чёрный", {16, 32}},   {"Button2", "Серый", {16, 64}},   {"Button3", "Белый", {16, 96}},
        {"Button4", "Красный", {16, 128}}, {"Button5", "Зелёный", {104, 32}}, {"Button6", "Жёлтый", {104, 64}},
        {"Button7", "Синий", {104, 96}},   {"Button8", "Бирюзовый", {104, 128}},
        {"Button9", "Применить", {192, 128}},
    };
    for (const auto &[name, caption, place] : rows)
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(caption) << place;
}

void TestFrames::colourFrameButtons()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QPoint, place);
    TestEnv env(false);
    QWidget window;
    TFrame12 frame(&window, "Frame121", {8, 8, 294, 182});
    QCOMPARE(frame.GroupBox1->title(), QStringLiteral("Основной шифт"));
    auto *button = frame.GroupBox1->findChild<TButton *>(name);
    QVERIFY(button);
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->geometry(), QRect(place, QSize(75, 25)));
    QVERIFY(button->isEnabled());

    // Unbound, a click does nothing at all.
    window.show();
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(env.services.calls.isEmpty());
}

void TestFrames::instancesOwnTheirNames()
{
    TestEnv env(false);
    QWidget window;
    TFrame12 first(&window, "Frame121", {8, 8, 294, 182});
    TFrame12 second(&window, "Frame122", {8, 200, 294, 182});
    QCOMPARE(first.findChild<QWidget *>(QStringLiteral("Button4")), first.Button4);
    QCOMPARE(second.findChild<QWidget *>(QStringLiteral("Button4")), second.Button4);
    QVERIFY(first.Button4 != second.Button4);
    first.Button4->setEnabled(false);
    QVERIFY(second.Button4->isEnabled());
    QCOMPARE(second.geometry(), QRect(8, 200, 294, 182));
}

void TestFrames::codeFrameBox()
{
    TestEnv env(false);
    QWidget window;
    TFrame13 frame(&window, "Frame131", {360, 3, 320, 403});
    QCOMPARE(frame.GroupBox1->title(), QStringLiteral("Код"));
    QCOMPARE(frame.Memo1->objectName(), QStringLiteral("Memo1"));
    QCOMPARE(frame.Memo1->geometry(), QRect(8, 24, 289, 353));
    QVERIFY(frame.Memo1->text().isEmpty());
    QVERIFY(!frame.Memo1->isReadOnly());
    QCOMPARE(frame.Memo1->accessibleName(), QStringLiteral("Код"));
}

namespace {

// The contrast of two colours as WCAG 2 measures it: 1 (the same) to 21.
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The caption's strongest contrast with the face, as drawn: the face is the
// colour at the button's middle left, the caption's pixels lie around its middle.
double drawnContrast(QWidget *button)
{
    const QImage image = button->grab().toImage();
    const QColor face = image.pixelColor(6, image.height() / 2);
    double best = 1;
    for (int y = image.height() / 2 - 4; y <= image.height() / 2 + 4; ++y)
        for (int x = image.width() / 4; x < image.width() * 3 / 4; ++x)
            best = std::max(best, contrast(image.pixelColor(x, y), face));
    return best;
}

QPalette darkPalette()
{
    QPalette dark(QColor(0x35, 0x35, 0x35), QColor(0x35, 0x35, 0x35));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        dark.setColor(role, Qt::white);
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    return dark;
}

} // namespace

void TestFrames::captionsReadableInEveryPalette()
{
    // "Чёрный" has a black caption of its own. It stays black where that
    // reads, takes the palette's text colour on a dark desktop, and turns
    // back when the desktop does; disabled, it greys as the others do.
    TestEnv env(false);
    const QPalette light = QApplication::palette();
    TFrame12 frame(nullptr, "Frame121", {0, 0, 294, 182});
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    const auto captionOf = [&](QWidget *button) { return button->palette().color(QPalette::Active, QPalette::ButtonText); };
    QCOMPARE(captionOf(frame.Button1), QColor(Qt::black));

    QApplication::setPalette(darkPalette());
    const auto restore = qScopeGuard([&] { QApplication::setPalette(light); });
    QTRY_COMPARE(frame.Button1->palette().color(QPalette::Button), QColor(0x35, 0x35, 0x35));
    QCOMPARE(captionOf(frame.Button1), QColor(Qt::white));
    QVERIFY2(drawnContrast(frame.Button1) >= 4.5, qPrintable(QString::number(drawnContrast(frame.Button1))));
    QVERIFY(drawnContrast(frame.Button2) >= 4.5);
    frame.Button1->setEnabled(false);
    QCOMPARE(frame.Button1->palette().color(QPalette::Disabled, QPalette::ButtonText),
             frame.Button2->palette().color(QPalette::Disabled, QPalette::ButtonText));
    frame.Button1->setEnabled(true);

    QApplication::setPalette(light);
    QTRY_COMPARE(frame.Button1->palette().color(QPalette::Button), light.color(QPalette::Button));
    QCOMPARE(captionOf(frame.Button1), QColor(Qt::black));
    QVERIFY(drawnContrast(frame.Button1) >= 4.5);
}

QTEST_MAIN(TestFrames)
#include "tst_frames.moc"
