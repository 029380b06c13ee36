#pragma once

#include "hlib_result.h"

#include <cstdint>
#include <string>

// The handle by which every list names its items, the list observers and the
// list numbering rule.
namespace MMSFUNC {

class ILibraryList;
class IFileList;
class ISceneList;

// index -1 = none. Valid when the index is not -1 and the name not empty;
// two handles are equal only when both are valid with equal index and name.
class ListItemHandle {
public:
    ListItemHandle() = default;
    ListItemHandle(std::int32_t index, std::string name) : m_index(index), m_name(std::move(name)) {}
    virtual ~ListItemHandle() = default;
    ListItemHandle(const ListItemHandle&) = default;
    ListItemHandle& operator=(const ListItemHandle&) = default;

    [[nodiscard]] bool isValid() const { return m_index != -1 && !m_name.empty(); }
    [[nodiscard]] std::int32_t getIndex() const { return m_index; }
    [[nodiscard]] const std::string& getName() const { return m_name; }
    void clear()
    {
        m_index = -1;
        m_name.clear();
    }
    bool operator==(const ListItemHandle& other) const
    {
        return isValid() && other.isValid() && m_index == other.m_index && m_name == other.m_name;
    }
    bool operator!=(const ListItemHandle& other) const { return !(*this == other); }

private:
    std::int32_t m_index = -1;
    std::string m_name;
};

// List actions: 0 values set / file changed, 1 before recall or load, 2 after
// recall or load, 3 before store, 4 after store, 5 entry removed or appeared,
// 6 folder as a whole changed.
enum ListAction : int {
    kActionChanged = 0,
    kActionBeforeRecall = 1,
    kActionAfterRecall = 2,
    kActionBeforeStore = 3,
    kActionAfterStore = 4,
    kActionEntrySet = 5,
    kActionFolder = 6,
};

// Observer of the lists; called on the thread that uses the list, inside the
// list's operation (and its lock when the list is used through a wrapper).
class ILibraryListObserver {
public:
    virtual HResult onSceneAction(ISceneList* list, const ListItemHandle& handle, int action, int flag) = 0;
    virtual HResult onLibraryAction(ILibraryList* list, const ListItemHandle& handle, int action, int flag) = 0;
    virtual HResult onFileAction(IFileList* list, const ListItemHandle& handle, int action, int flag) = 0;
    // Asked by a scene list while it opens (inside initialize): false when
    // the memory's record of the list's slots was not restored from its
    // backup at this start. Such a list deletes nothing in its folder as
    // garbage: it takes the scene files its slots do not name back into free
    // slots instead. The default answers true (the slots were restored).
    virtual bool areListSlotsRestored(ISceneList* /*list*/) { return true; }
    virtual ~ILibraryListObserver() = default;
};

// What a list item tells its list.
class ILibraryActionObserver {
public:
    virtual ~ILibraryActionObserver() = default;
    virtual HResult onLibraryAction(const char* name, int action, int flag) = 0;
};

// The numbering rule: an empty stem is refused (0x80000000); a stem ending in
// " (n)" with n all digits gets n + 1; any other stem gets " (2)".
[[nodiscard]] HResult makeNumberedName(std::string& stem);

// Makes fileName unique against taken(name) by numbering its stem (the part
// before the last "." when that dot is neither first nor last).
template <class Taken>
[[nodiscard]] HResult makeUniqueFileName(std::string& fileName, Taken taken)
{
    for (int guard = 0; guard < 100000 && taken(fileName); ++guard) {
        const std::size_t dot = fileName.rfind('.');
        const bool split = dot != std::string::npos && dot != 0 && dot + 1 != fileName.size();
        std::string stem = split ? fileName.substr(0, dot) : fileName;
        const std::string ext = split ? fileName.substr(dot) : std::string();
        if (hlib_failed(makeNumberedName(stem))) {
            return 0x80000000u;
        }
        fileName = stem + ext;
    }
    return taken(fileName) ? 0x80000000u : 0;
}

// The storage flush request: asks the device-control thread to flush the
// storage after a change on disk. The application installs the sender (a
// post of {"CommandName": "FlushStorage"} to "DeviceControl"); without one the
// request answers 0. Any thread.
using StorageFlushSender = HResult (*)();
void setStorageFlushSender(StorageFlushSender sender);
HResult requestStorageFlush();

}  // namespace MMSFUNC
