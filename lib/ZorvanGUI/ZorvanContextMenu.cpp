/*
 * Fills a menu model from an entry table and owns the resulting items. They have no QObject
 * parent, so clear(), which the destructor also calls, is what deletes them, and pointers obtained
 * from item() end there.
 */
#include "ZorvanContextMenu.h"

#include <new>

namespace ZORVAN {

ZorvanContextMenu::~ZorvanContextMenu() { (void)clear(); }

HResult ZorvanContextMenu::setItems(QObject* receiver, const ZorvanContextMenuEntry* table)
{
    if (table == nullptr) {
        return 0x80000000u;
    }
    for (const ZorvanContextMenuEntry* e = table; e->type != 3; ++e) {
        // The limit counts gaps and entries from earlier calls: with eight present, a table of
        // four adds two. The loop still runs on to the end record.
        if (m_items.size() >= kMaxEntries) {
            continue;
        }
        if (e->type == 0) {
            m_items.append(nullptr);
            continue;
        }
        if (e->type != 1 && e->type != 2) {
            continue;
        }
        auto* item = new (std::nothrow) ZorvanContextMenuItem;
        if (item == nullptr) {
            return 0x80000000u;
        }
        item->compactText = e->type == 2;
        item->text = e->text != nullptr ? QString::fromUtf8(e->text) : QString();
        item->icon = e->icon != nullptr ? QString::fromLatin1(e->icon) : QString();
        item->enabled = e->enabled != 0;
        item->closeOnPress = e->closeOnPress != 0;
        // The slot is known only as text, hence the string-based connect. It cannot take
        // arguments, as invoke() has none.
        if (e->slot != nullptr && receiver != nullptr) {
            (void)QObject::connect(item, SIGNAL(invoke()), receiver, e->slot);
        }
        m_items.append(item);
    }
    return 0;
}

HResult ZorvanContextMenu::clear()
{
    // Gaps are null, and deleting null does nothing.
    for (ZorvanContextMenuItem* item : m_items) {
        delete item;
    }
    m_items.clear();
    return 0;
}

ZorvanContextMenuItem* ZorvanContextMenu::item(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

}  // namespace ZORVAN
