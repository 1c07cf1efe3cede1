#pragma once
// Where the program's windows and boxes appear.
#include <QRect>

class QWidget;

namespace kv {

// Moves the top-level `window` so that its outer frame (title bar and
// border, once the desktop has drawn them) is centred on `area`: a screen,
// its available part, or another window.
void centreOn(QWidget *window, const QRect &area);

} // namespace kv
