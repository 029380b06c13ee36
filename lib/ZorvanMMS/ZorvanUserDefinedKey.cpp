/*
 * Looks up a control's Function and Parameter1 texts in one table, makes the key object named by
 * the matching row, and implements the base those objects share. The base constructor binds the
 * addresses of Parameter2 and Option, while the model collection arrives later through
 * setModelCollection. createUDKey therefore works in a fixed order: construct, ask isUsable, hand
 * over the collection, attach. Each base object also owns one observed model handle, which
 * bindParameter replaces and the destructor gives back.
 */
#include "ZorvanUserDefinedKey.h"

#include "ZorvanKeyFunctions.h"
#include "ZorvanKeyPages.h"
#include "ZorvanKeyServices.h"

#include "hlib_debug.h"

#include <cctype>
#include <cstring>

namespace ZORVAN {

namespace {

constexpr std::uint32_t kZvKeyConsoleSetupField = 15;

// Indexed by controlIndex(), so the order is that of the keys and the length must agree with the
// limit of 6 in zvKeyHasLamp.
const char* const kZvKeyLampNames[6] = {"UserDefinedKeyA", "UserDefinedKeyB", "UserDefinedKeyC",
                                        "UserDefinedKeyD", "UserDefinedKeyE", "UserDefinedKeyF"};
// Indexed by the lamp state that setLamp receives: states 0 to 3 map to themselves, state 4 is
// sent to the panel as 9.
const std::int32_t kZvKeyLedValues[5] = {0, 1, 2, 3, 9};

// A new enumerator also needs a case in zvKeyMake, otherwise its rows produce no key. The numbers
// are visible to callers through getUDKeyFunctionTable, so inserting one in the middle shifts what
// they see.
enum ZvKeyClass : std::int32_t {
    kZvAutomixer,
    kZvBrightness,
    kZvChOn,
    kZvChSelect,
    kZvCue,
    kZvEffect,
    kZvEQ,
    kZvHelp,
    kZvMeter,
    kZvMonitor,
    kZvOscillator,
    kZvBookmark,
    kZvClosePopup,
    kZvRecorder,
    kZvScene,
    kZvMuteMaster,
    kZvClearCue,
};

// The variant tells apart the rows that share a class and is handed to the constructor: "SCENE"
// with "RECALL" makes a scene key with variant 3. Numbering belongs to the class, not to the
// function text, so "CLOSE POPUP" starts again at 0 although "PAGE CHANGE" already has rows 0 and
// 1.
const UDKeyFunctionRow kZvKeyFunctionTable[] = {
    {"AUTOMIXER", "BYPASS", kZvAutomixer, 0},
    {"AUTOMIXER", "SPECIFIC CH", kZvAutomixer, 1},
    {"BRIGHTNESS", "BANK CHANGE", kZvBrightness, 0},
    {"CH ON", "SPECIFIC CH", kZvChOn, 0},
    {"CH SELECT", "INC", kZvChSelect, 0},
    {"CH SELECT", "DEC", kZvChSelect, 1},
    {"CH SELECT", "SPECIFIC CH", kZvChSelect, 2},
    {"CUE", "SPECIFIC CH", kZvCue, 0},
    {"EFFECT", "BYPASS", kZvEffect, 0},
    {"EQ", "BAND SELECT", kZvEQ, 0},
    {"HELP", "", kZvHelp, 0},
    {"METER", "PEAK HOLD ON", kZvMeter, 0},
    {"MONITOR", "OUTPUT", kZvMonitor, 0},
    {"MONITOR", "SOURCE SELECT", kZvMonitor, 1},
    {"OSCILLATOR", "OSCILLATOR ON", kZvOscillator, 0},
    {"OSCILLATOR", "SPECIFIC CH", kZvOscillator, 1},
    {"PAGE CHANGE", "BOOKMARK", kZvBookmark, 0},
    {"PAGE CHANGE", "BOOKMARK SEL", kZvBookmark, 1},
    {"PAGE CHANGE", "CLOSE POPUP", kZvClosePopup, 0},
    {"RECORDER", "TRANSPORT", kZvRecorder, 0},
    {"SCENE", "INC", kZvScene, 0},
    {"SCENE", "DEC", kZvScene, 1},
    {"SCENE", "STORE", kZvScene, 2},
    {"SCENE", "RECALL", kZvScene, 3},
    {"SCENE", "INC RECALL", kZvScene, 4},
    {"SCENE", "DEC RECALL", kZvScene, 5},
    {"SCENE", "D RECALL STORE", kZvScene, 6},
    {"MUTE MASTER", "INPUT", kZvMuteMaster, 0},
    {"MUTE MASTER", "FX", kZvMuteMaster, 1},
    {"MUTE MASTER", "GROUP 3", kZvMuteMaster, 2},
    {"MUTE MASTER", "GROUP 4", kZvMuteMaster, 3},
    {"MUTE MASTER", "GROUP 5", kZvMuteMaster, 4},
    {"MUTE MASTER", "GROUP 6", kZvMuteMaster, 5},
    {"MUTE MASTER", "ALL MUTE", kZvMuteMaster, 6},
    {"CLEAR CUE", "CLEAR CUE", kZvClearCue, 0},
};

// The index test also keeps accesses to kZvKeyLampNames within its six entries; callers rely on it
// before indexing.
bool zvKeyHasLamp(const ZORVAN::KeyPanelId& id)
{
    return id.controlType() == ZORVAN::KeyPanelId::kTypeUserDefinedKey && id.controlIndex() < 6;
}

// The setting text equals the row's text as a string value: a value that is
// not a string matches nothing.
bool zvKeyMatches(const HVariant& value, const char* text)
{
    // The length handed to HVariant counts the terminating zero, so "CUE" is passed with 4.
    return value.getType() == HVariant::String && value == HVariant(text, static_cast<int>(std::strlen(text)) + 1);
}

std::unique_ptr<ZorvanUDKey> zvKeyMake(std::int32_t keyClass, const ZORVAN::KeyPanelId& id, std::int32_t variant)
{
    switch (keyClass) {
    case kZvAutomixer: return std::make_unique<ZorvanUDKeyAutomixer>(id, variant);
    case kZvBrightness: return std::make_unique<ZorvanUDKeyBrightness>(id, variant);
    case kZvChOn: return std::make_unique<ZorvanUDKeyChOn>(id, variant);
    case kZvChSelect: return std::make_unique<ZorvanUDKeyChSelect>(id, variant);
    case kZvCue: return std::make_unique<ZorvanUDKeyCue>(id, variant);
    case kZvEffect: return std::make_unique<ZorvanUDKeyEffect>(id, variant);
    case kZvEQ: return std::make_unique<ZorvanUDKeyEQ>(id, variant);
    case kZvHelp: return std::make_unique<ZorvanUDKeyHelp>(id, variant);
    case kZvMeter: return std::make_unique<ZorvanUDKeyMeter>(id, variant);
    case kZvMonitor: return std::make_unique<ZorvanUDKeyMonitor>(id, variant);
    case kZvOscillator: return std::make_unique<ZorvanUDKeyOscillator>(id, variant);
    case kZvBookmark: return std::make_unique<ZorvanUDKeyBookmark>(id, variant);
    case kZvClosePopup: return std::make_unique<ZorvanUDKeyClosePopup>(id, variant);
    case kZvRecorder: return std::make_unique<ZorvanUDKeyRecorder>(id, variant);
    case kZvScene: return std::make_unique<ZorvanUDKeyScene>(id, variant);
    case kZvMuteMaster: return std::make_unique<ZorvanUDKeyMuteMaster>(id, variant);
    case kZvClearCue: return std::make_unique<ZorvanUDKeyClearCue>(id, variant);
    default: break;
    }
    // Reached only when a table row carries a class without a case above; createUDKey treats the
    // null like an unusable key.
    hlib_dbgbrk(__FILE__, __LINE__);
    return nullptr;
}

}  // namespace

ZorvanUDKey::ZorvanUDKey(const ZORVAN::KeyPanelId& id, std::int32_t variant) : m_variant(variant), m_panelId(id)
{
    const char* p2 = nullptr;
    const char* option = nullptr;
    if (id.controlType() == ZORVAN::KeyPanelId::kTypeUserDefinedKey) {
        p2 = "UserDefinedKeys/Bank/Key/Parameter2";
        option = "UserDefinedKeys/Bank/Key/Option";
    } else if (id.controlType() == ZORVAN::KeyPanelId::kTypeFootSwitch) {
        p2 = "FootSwitch/Bank/Port/Parameter2";
        option = "FootSwitch/Bank/Port/Option";
    }
    // Both paths are set together, so testing one is enough. For other control types both
    // addresses stay unbound.
    if (p2 == nullptr) {
        return;
    }
    // Level 2 is the Key (Port) level; bank 0 stays addressed.
    const auto index = static_cast<std::int32_t>(id.controlIndex());
    if (hlib_succeeded(keyBindAddress(m_parameter2, kZvKeyConsoleSetupField, p2))) {
        (void)m_parameter2.setIndex(2, index);
    }
    if (hlib_succeeded(keyBindAddress(m_option, kZvKeyConsoleSetupField, option))) {
        (void)m_option.setIndex(2, index);
    }
}

// The lamp is switched off directly because setLamp is virtual and would no longer reach an
// override during destruction. Only m_bound is released here; a derived class that keeps further
// handles from acquireHandle must release them itself.
ZorvanUDKey::~ZorvanUDKey()
{
    if (zvKeyHasLamp(m_panelId)) {
        (void)setPanelLEDState(kZvKeyLampNames[m_panelId.controlIndex()], 0, 0);
    }
    releaseHandle(m_bound);
}

// Neutral defaults that report success, so a derived key overrides just the events it reacts to.
HResult ZorvanUDKey::onChangeModelData(ModelFramework::IModelData* /*changed*/, unsigned /*reason*/) { return 0; }
HResult ZorvanUDKey::attach() { return 0; }
HResult ZorvanUDKey::press() { return 0; }
HResult ZorvanUDKey::hold() { return 0; }
HResult ZorvanUDKey::repeat() { return 0; }
HResult ZorvanUDKey::release() { return 0; }
HResult ZorvanUDKey::updateLamp() { return 0; }
// An override is asked before the factory sets the collection, so it cannot depend on
// getModelCollection().
bool ZorvanUDKey::isUsable() { return true; }

HResult ZorvanUDKey::setLamp(std::int32_t state)
{
    // The range check protects the five-entry value table. The panel call's own result is dropped,
    // so 0 means the state was accepted, not that the panel confirmed it.
    if (!zvKeyHasLamp(m_panelId) || state < 0 || state > 4) {
        return 0x80000000u;
    }
    (void)setPanelLEDState(kZvKeyLampNames[m_panelId.controlIndex()], kZvKeyLedValues[state], 0);
    return 0;
}

HResult ZorvanUDKey::setModelCollection(ModelFramework::IModelDataCollection* collection)
{
    m_collection = collection;
    return 0;
}

HResult ZorvanUDKey::bindParameter(const char* addressText)
{
    // The old handle goes first, so after a failed call nothing is bound rather than the previous
    // parameter.
    releaseHandle(m_bound);
    if (m_collection == nullptr) {
        return 0x80000000u;
    }
    m_bound = acquireHandle(addressText);
    return 0;
}

ModelFramework::IModelData* ZorvanUDKey::acquireHandle(const char* addressText)
{
    if (m_collection == nullptr || addressText == nullptr) {
        return nullptr;
    }
    ModelFramework::IModelData* handle = nullptr;
    const HResult r = m_collection->getModelDataByPath(&handle, addressText,
                                                       static_cast<unsigned>(std::strlen(addressText) + 1));
    // A successful call that yields no handle counts as a failure too, so callers have only null
    // to test. On success this object becomes an observer, which releaseHandle must undo.
    if (hlib_failed(r) || handle == nullptr) {
        return nullptr;
    }
    (void)handle->addObserver(this);
    return handle;
}

void ZorvanUDKey::releaseHandle(ModelFramework::IModelData*& handle)
{
    // Accepting null and clearing the caller's pointer makes repeated calls harmless. Observation
    // ends before the release, while the handle is still held.
    if (handle == nullptr) {
        return;
    }
    (void)handle->removeObserver(this);
    (void)handle->release();
    handle = nullptr;
}

ZorvanChInfo ZorvanUDKey::getChannelParameter() const
{
    // Read like atoi, but in 64 bits: a text that does not fit a 32-bit
    // number names no channel instead of an arbitrary one.
    const std::string text = readParameter2();
    const char* p = text.c_str();
    // The cast is needed because isspace is undefined for negative char values.
    while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p)) != 0) {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    std::int64_t number = 0;
    // Parsing stops at the first character that is not a digit: "12abc" gives 12, and "abc" leaves
    // 0.
    while (*p >= '0' && *p <= '9') {
        number = number * 10 + (*p - '0');
        // Leaving here keeps the 64-bit sum from overflowing on long digit strings, since the
        // number is at most 0xFFFFFFFF before each multiplication.
        if (number > 0xFFFFFFFFLL) {
            return ZorvanChInfo(0u);
        }
        ++p;
    }
    if (negative) {
        number = -number;
    }
    // The loop lets through values above the signed range: "3000000000" gets this far and ends as
    // code 0, while "-2147483648" still fits.
    if (number < INT32_MIN || number > INT32_MAX) {
        return ZorvanChInfo(0u);
    }
    // Negative numbers keep their bit pattern, so "-1" becomes 0xFFFFFFFF.
    return ZorvanChInfo(static_cast<std::uint32_t>(static_cast<std::int32_t>(number)));
}

std::int32_t ZorvanUDKey::readBound() const
{
    if (m_bound == nullptr) {
        return 0;
    }
    return m_bound->getValue(false, nullptr, nullptr).toInt();
}

void ZorvanUDKey::writeBound(const HVariant& value)
{
    if (m_bound != nullptr) {
        (void)m_bound->setValue(value, 0);
    }
}

std::string ZorvanUDKey::readParameter2() const { return keyReadText(m_parameter2); }

std::string ZorvanUDKey::readOption() const { return keyReadText(m_option); }

std::unique_ptr<ZorvanUDKey> createUDKey(ModelFramework::IModelDataCollection* collection,
                                         const ZORVAN::KeyPanelId& id, const HVariant& functionValue,
                                         const HVariant& parameter1Value)
{
    for (const UDKeyFunctionRow& row : kZvKeyFunctionTable) {
        if (!zvKeyMatches(functionValue, row.function) || !zvKeyMatches(parameter1Value, row.parameter1)) {
            continue;
        }
        // The first matching row decides: if its key cannot be made or used, the search does not
        // go on. A rejected key is destroyed on return, and its destructor switches the control's
        // lamp off. The result of attach is ignored, so a key whose attach fails is still
        // returned.
        std::unique_ptr<ZorvanUDKey> key = zvKeyMake(row.keyClass, id, row.variant);
        if (!key || !key->isUsable()) {
            return nullptr;
        }
        (void)key->setModelCollection(collection);
        (void)key->attach();
        return key;
    }
    return nullptr;
}

// The table has static storage, so the pointer stays valid and must not be freed; count may be
// null.
const UDKeyFunctionRow* getUDKeyFunctionTable(std::uint32_t* count)
{
    if (count != nullptr) {
        *count = static_cast<std::uint32_t>(sizeof(kZvKeyFunctionTable) / sizeof(kZvKeyFunctionTable[0]));
    }
    return kZvKeyFunctionTable;
}

}  // namespace ZORVAN
