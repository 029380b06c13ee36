#pragma once

#include "ZorvanChInfo.h"
#include "hlib_result.h"
#include "hlib_variant.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <string>

namespace MMSFUNC {
class MMSAddress;
}

// What the user-defined keys use outside the memory: the console GUI system
// (views, bookmarks, module pages, the GUI-side scene cache), the two scene
// banks, the user-level rights and the recorder. Each is a small interface;
// the owning subsystem implements it and publishes it with setKeyServices.
// A missing service is answered as the keys' rules say for a missing object.
//
// Threads: the Qt main thread only, like the keys themselves.
namespace ZORVAN {

// View arguments: "_Reason", "_Bank", "_Number" ... -> integer or text.
using KeyViewArguments = QVariantMap;

// A view holder of the GUI system: whether the view may open, its layer and
// its view properties.
class IConsoleViewHolder {
public:
    virtual ~IConsoleViewHolder() = default;
    virtual bool canOpen(const KeyViewArguments& arguments) = 0;
    virtual QString layerName() = 0;
    // An invalid QVariant when the view has no such property.
    virtual QVariant property(const QString& key) = 0;
};

// Told when the GUI-side scene list caches change.
class IKeySceneCallback {
public:
    virtual ~IKeySceneCallback() = default;
    virtual void onSceneListChanged() = 0;
};

// The console GUI system's own operations that the keys call. Every view
// operation is called with posted = true: the view reacts after the key's
// operation has returned.
class IConsoleGUISystem {
public:
    virtual ~IConsoleGUISystem() = default;
    // Result codes as the GUI system answers them; negative on failure.
    virtual HResult openView(const QString& viewName, const KeyViewArguments& arguments, bool posted) = 0;
    // name: a view name or a layer name such as "LayerLibrary".
    virtual HResult closeView(const QString& name, const QString& reason, bool posted) = 0;
    virtual HResult notifyView(const KeyViewArguments& arguments, const QString& layerName, const QString& viewName,
                               bool posted) = 0;
    // Null when the GUI system has no holder of that view. Owned by the GUI
    // system.
    virtual IConsoleViewHolder* viewHolder(const QString& viewName) = 0;
    // Closes the topmost pop-up; negative when nothing was closed.
    virtual std::int32_t closeTopPopup() = 0;
    // True and the name when a layer shows a view.
    virtual bool getTopmostViewName(QString& viewName) = 0;
    // 0 and the text for a console view that allows bookmarks (empty view
    // name: the topmost view); 0x80000000 otherwise.
    virtual HResult makeBookmark(QString& bookmark, const QString& viewName, const KeyViewArguments& arguments) = 0;
    // Reads a text made by makeBookmark; fills title, view name and adds the
    // stored arguments. 0 when a view name was found, else 0x80000000.
    virtual HResult parseBookmark(QString& title, QString& viewName, KeyViewArguments& arguments,
                                  const QString& bookmark) = 0;
    // The module id of a module page; kNoModule for other views.
    virtual std::int32_t moduleIdFromViewName(const QString& viewName, const KeyViewArguments& arguments) = 0;
    virtual bool hasChModule(const ZorvanChInfo& channel, std::int32_t moduleId) = 0;
    // The GUI-side scene facade: whether the bank named by the text's first
    // letter holds a scene of that name ("A05").
    virtual bool isSceneStored(const QString& sceneText) = 0;
    virtual void addSceneCallback(IKeySceneCallback* callback) = 0;
    virtual void removeSceneCallback(IKeySceneCallback* callback) = 0;

    static constexpr std::int32_t kNoModule = 0x7fffffff;
};

// One scene as a scene bank names it.
struct KeySceneHandle {
    std::int32_t index = -1;
    std::string name;
    [[nodiscard]] bool isValid() const { return index != -1 && !name.empty(); }
};

// One scene bank, as the scene keys use it. The device-control side adapts
// its scene list to this.
class IKeySceneList {
public:
    virtual ~IKeySceneList() = default;
    // The item whose name equals the scene text; invalid when none.
    virtual KeySceneHandle findItem(const char* sceneText) = 0;
    // Recalls the item into the live memory. Negative on failure.
    virtual HResult recall(const KeySceneHandle& handle) = 0;
    // Stores the live memory as the scene of that text. Negative on failure.
    virtual HResult store(const char* sceneText, const QString& title, const QString& comment) = 0;
    // One value of the item's information ("Info/Protect", "Info/Title",
    // "Info/Comment"). Negative on failure.
    virtual HResult getValue(const KeySceneHandle& handle, const char* path, HVariant* out) = 0;
};

class IKeySceneBanks {
public:
    virtual ~IKeySceneBanks() = default;
    // Bank 0 A, 1 B; null for another bank or a missing list.
    virtual IKeySceneList* getSceneList(std::int32_t bank) = 0;
};

// The user-level rights of functions: item 0 scene store, 1 scene recall,
// sub-index the bank.
class IKeyRights {
public:
    virtual ~IKeyRights() = default;
    virtual bool isFunctionPermitted(std::int32_t item, std::int32_t subIndex) = 0;
};

// The recorder/player status as the recorder key reads it.
class IKeyRecorderStatus {
public:
    virtual ~IKeyRecorderStatus() = default;
    virtual std::int32_t getFirstState() = 0;
    virtual std::int32_t getSecondState() = 0;
    virtual bool isAvailable() = 0;
    virtual std::int32_t getTransportState() = 0;
};

class IKeyRecorderCallback {
public:
    virtual ~IKeyRecorderCallback() = default;
    virtual HResult onRecPlayEvent(std::int32_t event) = 0;
};

// The recorder/player object behind the recorder facade.
class IKeyRecorder {
public:
    virtual ~IKeyRecorder() = default;
    virtual void addCallback(IKeyRecorderCallback* callback) = 0;
    virtual void removeCallback(IKeyRecorderCallback* callback) = 0;
    // Null when no status interface exists.
    virtual IKeyRecorderStatus* getStatus() = 0;
};

// The recorder item list: recording stage and transport requests.
class IKeyRecorderList {
public:
    virtual ~IKeyRecorderList() = default;
    virtual std::int32_t getRecordingStage() = 0;
    // Negative when refused.
    virtual std::int32_t requestTransport(std::int32_t command, const QString& argument) = 0;
};

// Every pointer may be null; none is owned.
struct KeyServices {
    IConsoleGUISystem* gui = nullptr;
    IKeySceneBanks* scenes = nullptr;
    IKeyRights* rights = nullptr;
    IKeyRecorder* recorder = nullptr;
    IKeyRecorderList* recorderList = nullptr;
};

// Publishes the services (a copy of the pointers); Qt main thread.
void setKeyServices(const KeyServices& services);
[[nodiscard]] const KeyServices& getKeyServices();

// Scene texts: "A05" (bank 0) to "B99" (bank 1). Only a letter A or B
// followed by exactly two decimal digits parses; anything else is refused
// and leaves bank and number untouched.
[[nodiscard]] bool parseSceneText(const char* text, std::int32_t* bank, std::int32_t* number);
[[nodiscard]] std::string composeSceneText(std::int32_t bank, std::int32_t number);

// Reads and writes one element through a bound parameter address straight
// into its memory field. writer: the change tag the write carries (first
// write option). 0x80000000 for an unbound address or a failed field call.
[[nodiscard]] HResult keyReadAddress(const MMSFUNC::MMSAddress& address, HVariant* out);
[[nodiscard]] HResult keyWriteAddress(const MMSFUNC::MMSAddress& address, const HVariant& value, std::uint8_t writer);
// Binds a relative path of the field of that index of the console's field
// list (root = the field's name), all indices 0.
[[nodiscard]] HResult keyBindAddress(MMSFUNC::MMSAddress& address, std::uint32_t fieldIndex, const char* path);
// Reads an address as an integer (0 when empty or unreadable) or as text
// (empty when not a text).
[[nodiscard]] std::int32_t keyReadInt(const MMSFUNC::MMSAddress& address);
[[nodiscard]] std::string keyReadText(const MMSFUNC::MMSAddress& address);

// The address of a panel lamp in the ConsoleStatus field (root
// "ConsoleStatus"). A name whose first 14 characters are "UserDefinedKey"
// names "PanelLEDState/Bank/UserDefinedKey" (the name without its last
// character after "PanelLEDState/Bank/") with the indices 0, the bank and the
// key: the last character "A" to "F" is key 0 to 5, any other key 255. Any
// other name is "PanelLEDState/<name>" with the indices 0 and the lamp index.
// The bank or lamp index is taken modulo 256 (its low 8 bits). value is not
// used. 0 when out is bound to that element; 0x80000000 (out cleared, so
// that nothing can be written through it) for a null argument, a path the
// field does not have or an index outside its array.
[[nodiscard]] HResult makePanelLEDStateAddress(MMSFUNC::MMSAddress* out, const char* lampName, std::int32_t value,
                                               std::int32_t index);
// Writes the lamp's value as a signed 32-bit integer through the address that
// makePanelLEDStateAddress builds (an ordinary memory write: user-level rule,
// field lock, change notification). 0, or 0x80000000 when there is no such
// lamp or the write fails (logged; nothing is written).
HResult setPanelLEDState(const char* lampName, std::int32_t value, std::int32_t index);

}  // namespace ZORVAN
