#pragma once

#include "ZorvanEditorChangeRecords.h"

#include <string>

// The text of the manager's change records (ZorvanEditorChangeRecords): one
// file "<id>.manager" in the record folder, written whole and renamed into
// place (Record::toText, fromText), and what each change is (its name in the
// record, whether it acts on a tree, whether it moves). Any thread.
namespace ZORVAN {
namespace EditorChangeRecordFormat {

// A record's name in the record folder: "<id>" and this.
constexpr char kRecordSuffix[] = ".manager";

// A change's name in its record ("copy-tree").
[[nodiscard]] const char* changeName(ZorvanEditorChangeRecords::Change change);
// Whether the change acts on a tree (a copy, a move or a removal of one).
[[nodiscard]] bool isTree(ZorvanEditorChangeRecords::Change change);
// Whether the change moves (a file, a tree, a console item to the PC).
[[nodiscard]] bool isMove(ZorvanEditorChangeRecords::Change change);
// Reads the record at path into *record: false for anything but a regular
// file of this user's, no larger than a record can be, that reads whole.
[[nodiscard]] bool readRecord(const std::string& path, ZorvanEditorChangeRecords::Record* record);

}  // namespace EditorChangeRecordFormat
}  // namespace ZORVAN
