#pragma once

#include "ZorvanKeyPanelId.h"
#include "ZorvanKeyServices.h"
#include "ZorvanProductInfo.h"
#include "ZorvanUserDefinedKey.h"

#include "ModelCore.h"
#include "ModelCoreCollection.h"
#include "devctrl_MMSMutex.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "mmsf_FieldCollection.h"
#include "zv_os_layer.h"
#include "wmsg_WarningManager.h"
#include "wmsg_WarningMessageTable.h"
#include "zv_source_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace keystest {

// Each field registers this task and its model core is built with the same value, so the two must
// stay equal.
constexpr std::uint32_t kGuiTask = 0x80000000u;
// These numbers index the field table, the model cores and FieldCollectionForQZ::getFieldInfo()
// alike, so they must match that collection's numbering and stay below 18.
constexpr std::uint32_t kMixing = 0;
constexpr std::uint32_t kFX = 2;
constexpr std::uint32_t kSetup = 3;
constexpr std::uint32_t kStaticSetup = 4;
constexpr std::uint32_t kVolatile = 6;
constexpr std::uint32_t kConsoleSetup = 15;
constexpr std::uint32_t kConsoleStatus = 17;

// Records the warnings raised while a test runs.
class WarningRecorder : public WMSG::IWarningMessageCallback {
public:
    // A null id is kept as an empty string, so the call still leaves an entry. Repeated warnings
    // are stored again in order of arrival, which lets a test count them through ids.
    HResult onWarning(const char* id, int, int, const char*) override
    {
        ids.emplace_back(id != nullptr ? id : "");
        return 0;
    }
    HResult onWarningExpired(const char*, int, int, const char*) override { return 0; }
    // Compares text, not pointers. The id must not be null, because it is compared with a
    // std::string.
    [[nodiscard]] bool raised(const char* id) const
    {
        for (const auto& s : ids) {
            if (s == id) {
                return true;
            }
        }
        return false;
    }
    std::vector<std::string> ids;
};

// A static inside an inline function gives the whole program one recorder, whichever test file
// calls this. KeysEnvironment registers that same object as the callback, so what it hears is what
// tests read here.
inline WarningRecorder& warnings()
{
    static WarningRecorder recorder;
    return recorder;
}

// Shared in the same way as the recorder. It holds no rows from SetUp() until init() has run
// there.
inline WMSG::WarningMessageTableStatic& warningTable()
{
    static WMSG::WarningMessageTableStatic table;
    return table;
}

// The warning table with the recorder, once for the whole test program, on
// the program's OS layer (zv_os_layer.h, set up before this and taken down
// after it).
class KeysEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The table is filled before the manager receives it, and the recorder joins last. Each
        // ASSERT leaves SetUp() at the first failure, so a later step never runs on a table that
        // failed to initialise.
        ASSERT_EQ(warningTable().init("English", WMSG::systemWarningRows(), WMSG::systemWarningRowCount()), 0u);
        ASSERT_EQ(WMSG::WarningManager::getInstance().setTable(&warningTable()), 0u);
        ASSERT_EQ(WMSG::WarningManager::getInstance().addCallback(&warnings()), 0u);
    }
    void TearDown() override
    {
        (void)WMSG::WarningManager::getInstance().removeCallback(&warnings());
        (void)WMSG::WarningManager::getInstance().release();
    }
};

// Starts each test with no active warning and an empty record.
inline void resetWarnings()
{
    (void)WMSG::WarningManager::getInstance().setTable(&warningTable());
    // Clearing comes after setTable(), so anything recorded during that call is dropped too.
    warnings().ids.clear();
}

// The memory fields the keys touch, built from the checked-in definitions
// of one model, published in the field list, and the GUI-side model
// collection over them ("/Mixing", "/Setup", ... as the console GUI system
// joins them). deliver() plays the GUI system's change delivery timer.
class KeyMemory {
public:
    // The fields that get loaded. The remaining slots of the 18 stay null, so a test that needs
    // another field must add its index here first.
    static constexpr std::uint32_t kUsed[] = {kMixing, kFX, kSetup, kStaticSetup, kVolatile, kConsoleSetup,
                                              kConsoleStatus};

    // The two arguments must describe the same model: the name picks the definition directory,
    // while the code sets the product information singleton. Load failures don't stop
    // construction; they collect in loadResult, which a test should check before relying on the
    // memory.
    explicit KeyMemory(const char* model = "QZ6", std::uint32_t modelCode = ZORVAN::ZorvanProductInfo::kModelQZ6)
    {
        (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(modelCode);
        const std::string dir = zvDescriptorDir(model);
        MMSFUNC::FieldCollectionForQZ list;
        for (std::uint32_t index : kUsed) {
            const char* name = list.getFieldInfo(index)->name;
            const std::string file = std::string("mms_") + name + ".xml";
            // All fields share one mutex, which therefore has to outlive them.
            m_fields[index] = std::make_unique<MMS::Field>(nullptr, &m_lock);
            // Lengths passed to the loader count the terminating zero, unlike the path lengths
            // given to setValueByPath() and getValueByPath() further down.
            const auto n = static_cast<std::uint32_t>(std::strlen(name) + 1);
            loadResult |= MMS::loadDefinitionFile(m_fields[index].get(), name, n, name, n, dir.c_str(),
                                                  static_cast<std::uint32_t>(dir.size() + 1), file.c_str(),
                                                  static_cast<std::uint32_t>(file.size() + 1), MMS::LOAD_START);
            loadResult |= m_fields[index]->addTask(0, kGuiTask, 1, false);
        }
        // Value-initialised and then copied from all 18 slots, so an index that was not loaded is
        // published as null.
        MMS::Field* table[18] = {};
        for (std::uint32_t i = 0; i < 18; ++i) {
            table[i] = m_fields[i].get();
        }
        MMSFUNC::FieldCollectionForQZ::registerFields(table, 18);
        // A second pass, so the full field list is registered before the first model core is
        // built. Each path is added to the collection before the core is joined under it.
        for (std::uint32_t index : kUsed) {
            const char* name = list.getFieldInfo(index)->name;
            m_cores[index] = std::make_unique<ModelFramework::ModelCore>(m_fields[index].get(), true, name, kGuiTask);
            const std::string path = std::string("/") + name;
            loadResult |= models.addPath(path.c_str());
            loadResult |= models.addCore(m_cores[index].get(), path.c_str());
        }
    }
    // Cores leave the collection while both still exist, and the published list is emptied before
    // the fields are destroyed, so it doesn't keep pointers to dead fields.
    ~KeyMemory()
    {
        for (std::uint32_t index : kUsed) {
            (void)models.removeCore(m_cores[index].get());
        }
        MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
    }
    KeyMemory(const KeyMemory&) = delete;
    KeyMemory& operator=(const KeyMemory&) = delete;

    // Null for an index outside kUsed; set() and getValue() dereference the result unchecked.
    MMS::Field* field(std::uint32_t index) { return m_fields[index].get(); }

    // Writes one element straight into the field (as a view or the console
    // would), with a change tag.
    HResult set(std::uint32_t index, const char* path, const HVariant& value,
                std::initializer_list<std::uint32_t> indices, std::uint8_t tag = 1)
    {
        // Holds at most five indices, and the loop doesn't check, so callers must not pass more.
        // For {0, 0, 3} the array becomes 0, 0, 3, 0, 0 with n = 3.
        std::uint32_t idx[5] = {};
        std::uint32_t n = 0;
        for (std::uint32_t i : indices) {
            idx[n++] = i;
        }
        MMSFUNC::FieldCollectionForQZ list;
        const HResult r = field(index)->setValueByPath(value, list.getFieldInfo(index)->name, path,
                                                       static_cast<std::uint32_t>(std::strlen(path)), idx, n, tag,
                                                       false, 0, 0, nullptr);
        return hlib_failed(r) ? r : 0u;  // success may carry flags (changed, limited)
    }
    HResult setText(std::uint32_t index, const char* path, const char* text,
                    std::initializer_list<std::uint32_t> indices, std::uint8_t tag = 1)
    {
        return set(index, path, HVariant(text, static_cast<int>(std::strlen(text)) + 1), indices, tag);
    }
    HVariant getValue(std::uint32_t index, const char* path, std::initializer_list<std::uint32_t> indices)
    {
        // The same limit of five indices as in set().
        std::uint32_t idx[5] = {};
        std::uint32_t n = 0;
        for (std::uint32_t i : indices) {
            idx[n++] = i;
        }
        MMSFUNC::FieldCollectionForQZ list;
        HVariant v;
        const HResult r = field(index)->getValueByPath(&v, nullptr, list.getFieldInfo(index)->name, path,
                                                       static_cast<std::uint32_t>(std::strlen(path)), idx, n, false, 0);
        // A failed read marks the test as failed but doesn't end it; the caller then goes on with
        // whatever v holds.
        EXPECT_FALSE(hlib_failed(r)) << path;
        return v;
    }
    std::int32_t get(std::uint32_t index, const char* path, std::initializer_list<std::uint32_t> indices)
    {
        return getValue(index, path, indices).toInt();
    }
    std::string text(std::uint32_t index, const char* path, std::initializer_list<std::uint32_t> indices)
    {
        const HVariant v = getValue(index, path, indices);
        // A value without text reads as an empty string, since building a std::string from null is
        // not allowed.
        return v.toString() != nullptr ? std::string(v.toString()) : std::string();
    }

    // A user-defined key's (slot 0-5) or the foot switch's (slot 6) setting.
    HResult setKey(std::uint32_t slot, const char* item, const char* text, std::uint8_t tag = 1)
    {
        // Slot 2 writes the key path with indices {0, 0, 2, 0}; slot 6 takes the foot switch path
        // with {0, 0, 0, 0}, because the slot number serves there just to choose the path.
        const std::string path = slot < 6 ? std::string("UserDefinedKeys/Bank/Key/") + item
                                          : std::string("FootSwitch/Bank/Port/") + item;
        return setText(kConsoleSetup, path.c_str(), text, {0, 0, slot < 6 ? slot : 0, 0}, tag);
    }
    // The LED value of user-defined key lamp 0-5 (bank 0).
    std::int32_t led(std::uint32_t keyIndex)
    {
        return get(kConsoleStatus, "PanelLEDState/Bank/UserDefinedKey", {0, 0, keyIndex});
    }
    void setLed(std::uint32_t keyIndex, std::int32_t value)
    {
        EXPECT_FALSE(hlib_failed(set(kConsoleStatus, "PanelLEDState/Bank/UserDefinedKey", HVariant(value), {0, 0, keyIndex})));
    }

    // The console GUI system's delivery of memory changes to the observers.
    void deliver()
    {
        // One pass in kUsed order, with each core processed once. A change made during delivery to
        // a field whose core has already had its turn may need another call.
        for (std::uint32_t index : kUsed) {
            m_cores[index]->processChanges();
        }
    }

    // Results of loading, task registration and model joining combined with OR: 0 means each of
    // them returned 0, while a nonzero value doesn't tell which one failed.
    HResult loadResult = 0;
    ModelFramework::ModelCoreCollection models;

private:
    // Declaration order matters: members are destroyed in reverse, so the cores go before the
    // fields they point to, and the fields before the lock they share.
    DeviceControl::MMSMutex m_lock;
    std::unique_ptr<MMS::Field> m_fields[18];
    std::unique_ptr<ModelFramework::ModelCore> m_cores[18];
};

// Key factory shorthands on the live memory.
inline std::unique_ptr<ZORVAN::ZorvanUDKey> makeKey(KeyMemory& memory, std::uint32_t slot, const char* function,
                                                    const char* parameter1)
{
    // Slots follow the same split as setKey(): 0-5 are user-defined keys, 6 the foot switch. The
    // factory gets the address of memory.models, so keep the memory alive longer than the key.
    const ZORVAN::KeyPanelId id = slot < 6 ? ZORVAN::KeyPanelId::make(11, slot) : ZORVAN::KeyPanelId::make(15, 0);
    return ZORVAN::createUDKey(&memory.models, id, HVariant(function, static_cast<int>(std::strlen(function)) + 1),
                               HVariant(parameter1, static_cast<int>(std::strlen(parameter1)) + 1));
}

inline std::string channelCode(std::int32_t kind, std::int32_t index)
{
    return std::to_string(ZORVAN::ZorvanChInfo(kind, index).encode());
}

// The console GUI system as the keys see it.
class MockGUISystem : public ZORVAN::IConsoleGUISystem {
public:
    // Without an action set by the test, gmock answers with the return type's default: 0 for an
    // HResult, which reads as success, false for a bool and null for viewHolder().
    MOCK_METHOD(HResult, openView, (const QString&, const ZORVAN::KeyViewArguments&, bool), (override));
    MOCK_METHOD(HResult, closeView, (const QString&, const QString&, bool), (override));
    MOCK_METHOD(HResult, notifyView, (const ZORVAN::KeyViewArguments&, const QString&, const QString&, bool),
                (override));
    MOCK_METHOD(ZORVAN::IConsoleViewHolder*, viewHolder, (const QString&), (override));
    MOCK_METHOD(std::int32_t, closeTopPopup, (), (override));
    MOCK_METHOD(bool, getTopmostViewName, (QString&), (override));
    MOCK_METHOD(HResult, makeBookmark, (QString&, const QString&, const ZORVAN::KeyViewArguments&), (override));
    MOCK_METHOD(HResult, parseBookmark, (QString&, QString&, ZORVAN::KeyViewArguments&, const QString&), (override));
    MOCK_METHOD(std::int32_t, moduleIdFromViewName, (const QString&, const ZORVAN::KeyViewArguments&), (override));
    MOCK_METHOD(bool, hasChModule, (const ZORVAN::ZorvanChInfo&, std::int32_t), (override));
    MOCK_METHOD(bool, isSceneStored, (const QString&), (override));
    MOCK_METHOD(void, addSceneCallback, (ZORVAN::IKeySceneCallback*), (override));
    MOCK_METHOD(void, removeSceneCallback, (ZORVAN::IKeySceneCallback*), (override));
};

class MockViewHolder : public ZORVAN::IConsoleViewHolder {
public:
    MOCK_METHOD(bool, canOpen, (const ZORVAN::KeyViewArguments&), (override));
    MOCK_METHOD(QString, layerName, (), (override));
    MOCK_METHOD(QVariant, property, (const QString&), (override));
};

// A scene bank in memory: scene texts that hold a scene, with their
// information values; recalls and stores are recorded.
class FakeSceneList : public ZORVAN::IKeySceneList {
public:
    struct Scene {
        std::int32_t protect = 0;
        std::string title;
        std::string comment;
    };
    // An unknown or null text gives a default handle. The index is the position in the map's
    // sorted order: with "A" and "B" stored, "B" gets 1, and adding "AA" later moves it to 2. The
    // name doesn't shift, and getValue() looks scenes up by it.
    ZORVAN::KeySceneHandle findItem(const char* sceneText) override
    {
        ZORVAN::KeySceneHandle handle;
        if (sceneText == nullptr) {
            return handle;
        }
        const auto it = scenes.find(sceneText);
        if (it != scenes.end()) {
            handle.index = static_cast<std::int32_t>(std::distance(scenes.begin(), it));
            handle.name = it->first;
        }
        return handle;
    }
    HResult recall(const ZORVAN::KeySceneHandle& handle) override
    {
        // Recorded before the result is returned, so an attempt shows up even when recallResult is
        // set to a failure. The handle isn't checked against scenes.
        recalled.push_back(handle.name);
        return recallResult;
    }
    HResult store(const char* sceneText, const QString& title, const QString& comment) override
    {
        // Just records the request; scenes stays as it was, so findItem() won't find a scene
        // stored this way. sceneText must not be null.
        stored.push_back({sceneText, title.toStdString(), comment.toStdString()});
        return 0;
    }
    HResult getValue(const ZORVAN::KeySceneHandle& handle, const char* path, HVariant* out) override
    {
        const auto it = scenes.find(handle.name);
        if (it == scenes.end() || path == nullptr) {
            // On both failure paths out is left untouched.
            return 0x80000000u;
        }
        const std::string p = path;
        if (p == "Info/Protect") {
            *out = HVariant(it->second.protect);
        } else if (p == "Info/Title") {
            *out = HVariant(it->second.title.c_str(), static_cast<int>(it->second.title.size()) + 1);
        } else if (p == "Info/Comment") {
            *out = HVariant(it->second.comment.c_str(), static_cast<int>(it->second.comment.size()) + 1);
        } else {
            return 0x80000000u;
        }
        return 0;
    }

    struct Stored {
        std::string scene;
        std::string title;
        std::string comment;
    };
    std::map<std::string, Scene> scenes;
    std::vector<std::string> recalled;
    std::vector<Stored> stored;
    HResult recallResult = 0;
};

class FakeSceneBanks : public ZORVAN::IKeySceneBanks {
public:
    ZORVAN::IKeySceneList* getSceneList(std::int32_t bank) override
    {
        // Banks other than 0 and 1 give null, which lets a test cover a missing bank.
        return bank == 0 ? &a : (bank == 1 ? &b : nullptr);
    }
    FakeSceneList a;
    FakeSceneList b;
};

// Publishes services for one test and withdraws them at its end.
class ScopedServices {
public:
    explicit ScopedServices(const ZORVAN::KeyServices& services) { ZORVAN::setKeyServices(services); }
    // Publishes an empty set, not the one that was there before, so nested scopes would leave the
    // outer one without services.
    ~ScopedServices() { ZORVAN::setKeyServices(ZORVAN::KeyServices()); }
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;
};

// The panel input source: turns a key held down over time into press, hold
// and repeat events, and the key coming up into release. Time comes from
// the test (advance), never from a clock: hold after holdMs, then a repeat
// every repeatMs.
class FakePanelSource {
public:
    // All four must be set before use: calling an empty std::function throws.
    struct Sink {
        std::function<void(const ZORVAN::KeyPanelId&)> press, hold, repeat, release;
    };
    FakePanelSource(Sink sink, std::uint32_t holdMs, std::uint32_t repeatMs)
        : m_sink(std::move(sink)), m_holdMs(holdMs), m_repeatMs(repeatMs)
    {
    }
    // State is reset before press is sent, so a press handler already sees the new key as down
    // with its time at zero. A second down() without up() starts over without sending a release.
    void down(const ZORVAN::KeyPanelId& id)
    {
        m_id = id;
        m_down = true;
        m_elapsed = 0;
        m_held = false;
        m_nextRepeat = 0;
        m_sink.press(id);
    }
    void advance(std::uint32_t ms)
    {
        // Steps one millisecond at a time, so two calls of 50 equal one of 100, and a handler that
        // calls up() ends the loop. With holdMs 500 and repeatMs 100, advance(750) sends hold at
        // 500 and repeats at 600 and 700.
        for (std::uint32_t i = 0; i < ms && m_down; ++i) {
            ++m_elapsed;
            if (!m_held && m_elapsed >= m_holdMs) {
                m_held = true;
                m_nextRepeat = m_elapsed + m_repeatMs;
                m_sink.hold(m_id);
            } else if (m_held && m_elapsed >= m_nextRepeat) {
                // Counts on from the planned time, not from the current one, which keeps the
                // repeats evenly spaced. The else branch means hold and the first repeat never
                // fall in the same step, even when repeatMs is 0.
                m_nextRepeat += m_repeatMs;
                m_sink.repeat(m_id);
            }
        }
    }
    void up()
    {
        // Cleared before release is sent, so a handler that calls advance() gets no more events.
        // Release goes out for the last id even if the key was not down.
        m_down = false;
        m_sink.release(m_id);
    }

private:
    Sink m_sink;
    std::uint32_t m_holdMs;
    std::uint32_t m_repeatMs;
    ZORVAN::KeyPanelId m_id;
    bool m_down = false;
    bool m_held = false;
    std::uint32_t m_elapsed = 0;
    // In elapsed milliseconds since down(), and meaningful only once m_held is true.
    std::uint32_t m_nextRepeat = 0;
};

}  // namespace keystest
