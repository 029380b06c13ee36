#pragma once

#include "hlib_result.h"

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>

// The model of a console screen's context menu: up to ten entries, each an
// item or a gap (null). A view fills it once from a static entry table and
// later changes the items' texts and flags; the context menu view shows it
// and emits the chosen item's invoke(). Qt main thread only.
namespace ZORVAN {

// Entry table record; a table ends with type 3.
struct ZorvanContextMenuEntry {
    std::int32_t type;  // 0 gap, 1 item, 2 item with compact text, 3 end; other types are skipped
    const char* text;
    std::uint8_t enabled;
    std::uint8_t closeOnPress;
    const char* icon;
    const char* slot;  // slot text as SLOT() gives it ("1menuCopy()"), or null
};

class ZorvanContextMenuItem : public QObject {
    Q_OBJECT
public:
    ZorvanContextMenuItem() : QObject(nullptr) {}

    bool enabled = true;
    bool closeOnPress = true;
    QString text;
    QString icon;
    bool compactText = false;

Q_SIGNALS:
    void invoke();
};

class ZorvanContextMenu {
public:
    static constexpr int kMaxEntries = 10;

    ZorvanContextMenu() = default;
    ZorvanContextMenu(const ZorvanContextMenu&) = delete;
    ZorvanContextMenu& operator=(const ZorvanContextMenu&) = delete;
    // Deletes the items left (an owner normally clears first).
    virtual ~ZorvanContextMenu();

    // Appends the table's entries; entries beyond the tenth are skipped.
    // 0x80000000 for a null table or when an item cannot be made (entries
    // appended so far stay).
    HResult setItems(QObject* receiver, const ZorvanContextMenuEntry* table);
    // Deletes every item and empties the list; 0.
    HResult clear();
    // The entry at index; null for a gap or an index outside the list.
    ZorvanContextMenuItem* item(int index) const;
    int count() const { return m_items.size(); }
    const QList<ZorvanContextMenuItem*>& items() const { return m_items; }

private:
    QList<ZorvanContextMenuItem*> m_items;
};

}  // namespace ZORVAN
