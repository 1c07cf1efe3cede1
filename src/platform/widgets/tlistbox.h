#pragma once
// A list of texts of which the user chooses one.
#include "platform/widgets/controls.h"

#include <QListWidget>
#include <QStringList>

namespace kv {

class TListBox : public QListWidget, public ClickCommand
{
    Q_OBJECT

public:
    TListBox(QWidget *parent, const char *name, const QRect &geometry = {});
    // Replaces every item; nothing is chosen afterwards.
    void setItems(const QStringList &items);
    // The click command runs when the user chooses an item, with the mouse
    // or the arrow keys; the double-click command when an item is activated
    // (a double click, Enter).
    void setOnDblClick(std::function<void()> handler) { m_onDblClick = std::move(handler); }

private:
    std::function<void()> m_onDblClick;
    bool m_filling = false;
};

} // namespace kv
