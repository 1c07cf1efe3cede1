/*
 * Moves a window so that the middle of its outer frame sits on the area's centre.
 */
#include "platform/desktop/placement.h"

#include <QWidget>

namespace kv {

void centreOn(QWidget *window, const QRect &area)
{
    const QSize outer = window->frameGeometry().size();
    window->move(area.center() - QPoint(outer.width() / 2, outer.height() / 2));
}

} // namespace kv
