/*
 * Fits a QListWidget into a panel widget by passing its selection and press signals on and keeping
 * it at the panel's size, with a menu variant that scrolls on those passed-on selection changes.
 */
#include "gui_PAList.h"

#include "hlib_debug.h"

#include <QScrollBar>

namespace UIWidgets {

PAListCore::PAListCore(QWidget* parent) : QListWidget(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(this, &QListWidget::itemSelectionChanged, this, &PAListCore::slotitemSelectionChanged);
}

void PAListCore::slotitemSelectionChanged()
{
    H_LOG("PAListCore::current row: %d\n", currentRow());
}

PAList::PAList(QWidget* parent) : PAWidget(parent), m_core(new PAListCore(this))
{
    setFocusPolicy(Qt::NoFocus);
    setDebuggable(false);
    connect(m_core, &QListWidget::itemSelectionChanged, this, &PAList::itemSelectionChanged);
    connect(m_core, &QListWidget::itemPressed, this, &PAList::itemPressed);
}

void PAList::addItemWidget(QWidget* row)
{
    if (m_core == nullptr || row == nullptr) {
        return;
    }
    auto* item = new QListWidgetItem();
    // A list item does not take its size from the row widget, so the hint is copied here once,
    // when the row is added.
    item->setSizeHint(row->sizeHint());
    m_core->addItem(item);
    // The item must already be in the list, which then owns the row widget.
    m_core->setItemWidget(item, row);
}

int PAList::currentRow() const
{
    return m_core != nullptr ? m_core->currentRow() : 0;
}

bool PAList::event(QEvent* e)
{
    if (e != nullptr && e->type() == QEvent::Resize && m_core != nullptr) {
        m_core->setGeometry(rect());
    }
    return PAWidget::event(e);
}

PAMenu::PAMenu(QWidget* parent) : PAList(parent)
{
    core()->verticalScrollBar()->setEnabled(false);
    connect(this, &PAList::itemSelectionChanged, this, &PAMenu::slotitemSelectionChanged);
}

void PAMenu::slotitemSelectionChanged()
{
    H_LOG("PAMenu::current row: %d\n", currentRow());
    // With no current row, currentRow() is -1 and item() gives null, so nothing scrolls.
    if (QListWidgetItem* item = core()->item(currentRow())) {
        core()->scrollToItem(item, QAbstractItemView::EnsureVisible);
    }
}

}  // namespace UIWidgets
