/*
 * Keeps one process-wide list of files to paste, with its origin; set() replaces it whole and
 * clear() drops only the items.
 */
#include "ZorvanEditorFileClipboard.h"

namespace ZORVAN {

ZorvanEditorFileClipboard& ZorvanEditorFileClipboard::instance()
{
    static ZorvanEditorFileClipboard clipboard;
    return clipboard;
}

void ZorvanEditorFileClipboard::set(const QList<Item>& items, bool cut, int sourceKind, int bank)
{
    m_items = items;
    m_cut = cut;
    m_sourceKind = sourceKind;
    m_bank = bank;
}

void ZorvanEditorFileClipboard::clear() { m_items.clear(); }

}  // namespace ZORVAN
