#pragma once

#include <string>

// What a scene, library or project file that comes from outside the program
// must be before it replaces or joins anything in a data folder: a file a
// console sends into a bank and a file dropped onto the editor get the same
// check. Any thread: every file is opened through objects of its own.
namespace MMSFUNC {

// The kinds of file the console's banks and projects hold.
enum class BankFileKind { Scene, Library, Project };

// Whether folder/name opens as a file of that kind of this console, as the
// lists open theirs: a scene as the scene list opens its items (every image
// it carries fits its memory field); a library item as the library list
// does, holding the item information a library file always has (a "Preset"
// container); a project as the project list reads it (a "ProjectFile"
// container of this family with its information, naming a console model
// this program knows). Links and size are not looked at here.
[[nodiscard]] bool opensAsBankFile(BankFileKind kind, const std::string& folder, const std::string& name);

// The file name ending of each kind, without the dot: "qzs", "qzp", "qzf".
[[nodiscard]] const char* bankFileExtension(BankFileKind kind);
// Whether name ends in "." and the kind's extension (ASCII case ignored).
[[nodiscard]] bool hasBankFileExtension(BankFileKind kind, const std::string& name);

}  // namespace MMSFUNC
