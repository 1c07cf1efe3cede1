/*
 * Places a single-choice list whose change of current row dispatches the click command and whose
 * activated item runs the double-click handler, if one is set.
 */
#include "platform/widgets/tlistbox.h"

#include "platform/desktop/dispatch.h"

namespace kv {

TListBox::TListBox(QWidget *parent, const char *name, const QRect &geometry)
    : QListWidget(parent)
{
    place(this, name, geometry);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(true);
    setUniformItemSizes(false);
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && !m_filling)
            dispatchClick();
    });
    connect(this, &QListWidget::itemActivated, this, [this] {
        if (m_onDblClick)
            runCommand(m_onDblClick);
    });
}

void TListBox::setItems(const QStringList &items)
{
    // Clearing and refilling change the current row; this flag keeps those changes from
    // dispatching clicks.
    m_filling = true;
    clear();
    addItems(items);
    setCurrentRow(-1);
    m_filling = false;
}

} // namespace kv
