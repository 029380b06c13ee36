/*
 * Stores a drag's item list together with its kind; a second call replaces both.
 */
#include "ZorvanEditorFileManagerMimeData.h"

namespace ZORVAN {

ZorvanEditorFileManagerMimeData::~ZorvanEditorFileManagerMimeData() = default;

bool ZorvanEditorFileManagerMimeData::setItems(int newKind, const QList<FileManagerDragItem>& list)
{
    m_items = list;
    kind = newKind;
    return true;
}

}  // namespace ZORVAN
