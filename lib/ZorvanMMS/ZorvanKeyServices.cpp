/*
 * Keeps one process-wide set of service pointers and gives the user-defined keys their helpers for
 * scene texts, memory elements and panel lamps. An address is first bound to a field by
 * keyBindAddress; keyReadAddress or keyWriteAddress then hands its names and indices to that
 * field. keyReadInt and keyReadText build on keyReadAddress and turn a failed read into 0 or an
 * empty text. A lamp write has makePanelLEDStateAddress bind and index the address, then uses the
 * address's own setValue instead of keyWriteAddress.
 */
#include "ZorvanKeyServices.h"

#include "hlib_debug.h"
#include "hlib_string.h"
#include "mms_Field.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_MMSAddress.h"

#include <cstring>

namespace ZORVAN {

namespace {

KeyServices& zvKeyServicesStore()
{
    // Built on the first call with null pointers, then overwritten in place by setKeyServices, so
    // a reference kept from getKeyServices shows later changes too.
    static KeyServices services;
    return services;
}

constexpr std::uint32_t kZvKeyConsoleStatusField = 17;

// Unsigned element indices of an address; -1 ("every element") is not a
// single element and is refused.
bool zvKeyIndices(const MMSFUNC::MMSAddress& address, std::uint32_t* out)
{
    for (std::uint32_t i = 0; i < address.depth(); ++i) {
        // Tested before the cast, because -1 would become 4294967295 and pass as an index.
        if (address.getIndices()[i] < 0) {
            return false;
        }
        out[i] = static_cast<std::uint32_t>(address.getIndices()[i]);
    }
    return true;
}

}  // namespace

void setKeyServices(const KeyServices& services) { zvKeyServicesStore() = services; }

const KeyServices& getKeyServices() { return zvKeyServicesStore(); }

bool parseSceneText(const char* text, std::int32_t* bank, std::int32_t* number)
{
    if (text == nullptr || bank == nullptr || number == nullptr) {
        return false;
    }
    // Exactly a bank letter and two digits: "A100", "A-1", "A5x" are refused
    // rather than read as another scene.
    if (std::strlen(text) != 3) {
        return false;
    }
    // Held in a local so that a bad digit after a good letter leaves the caller's bank untouched.
    std::int32_t b = -1;
    if (text[0] == 'A') {
        b = 0;
    } else if (text[0] == 'B') {
        b = 1;
    } else {
        return false;
    }
    // The length test above makes both digit positions readable. "B07" passes and gives bank 1 and
    // number 0 * 10 + 7 = 7.
    if (text[1] < '0' || text[1] > '9' || text[2] < '0' || text[2] > '9') {
        return false;
    }
    *bank = b;
    *number = (text[1] - '0') * 10 + (text[2] - '0');
    return true;
}

// Clamping keeps the text at three characters, the length parseSceneText demands: bank 1 with 120
// gives "B99", bank 0 with -3 gives "A00". A bank other than 1 is written as A.
std::string composeSceneText(std::int32_t bank, std::int32_t number)
{
    char buffer[16] = {};
    int written = 0;
    (void)hlib_snprintf(buffer, sizeof(buffer), &written, "%c%02d", bank == 1 ? 'B' : 'A',
                        number < 0 ? 0 : (number > 99 ? 99 : number));
    return std::string(buffer);
}

HResult keyBindAddress(MMSFUNC::MMSAddress& address, std::uint32_t fieldIndex, const char* path)
{
    MMSFUNC::FieldCollectionForQZ list;
    MMS::Field* field = list.getField(fieldIndex);
    if (field == nullptr) {
        // Cleared so that a caller who ignores the result does not go on using the previous
        // target.
        address.clear();
        return 0x80000000u;
    }
    return address.setAddress(field, list.getFieldInfo(fieldIndex)->name, path);
}

HResult keyReadAddress(const MMSFUNC::MMSAddress& address, HVariant* out)
{
    if (out == nullptr) {
        return 0x80000000u;
    }
    *out = HVariant();
    MMS::IField* field = address.getField();
    std::uint32_t indices[MMS::MAX_LEVELS] = {};
    // The output was emptied before this test, so a refused address leaves an empty variant and
    // not an old value.
    if (field == nullptr || address.depth() == 0 || !zvKeyIndices(address, indices)) {
        return 0x80000000u;
    }
    std::uint8_t writer = 0;
    const HResult r = field->getValue(out, &writer, address.getRootName(), address.getIds(), indices,
                                      address.depth(), false, 0);
    return hlib_failed(r) ? 0x80000000u : 0u;
}

HResult keyWriteAddress(const MMSFUNC::MMSAddress& address, const HVariant& value, std::uint8_t writer)
{
    MMS::IField* field = address.getField();
    std::uint32_t indices[MMS::MAX_LEVELS] = {};
    if (field == nullptr || address.depth() == 0 || !zvKeyIndices(address, indices)) {
        return 0x80000000u;
    }
    const HResult r = field->setValue(value, address.getRootName(), address.getIds(), indices, address.depth(),
                                      writer, false, 0, 0, nullptr);
    return hlib_failed(r) ? 0x80000000u : 0u;
}

std::int32_t keyReadInt(const MMSFUNC::MMSAddress& address)
{
    HVariant value;
    if (hlib_failed(keyReadAddress(address, &value))) {
        return 0;
    }
    return value.toInt();
}

std::string keyReadText(const MMSFUNC::MMSAddress& address)
{
    HVariant value;
    if (hlib_failed(keyReadAddress(address, &value))) {
        return std::string();
    }
    // The text pointer can be null, which std::string must not be built from.
    const char* text = value.toString();
    return text != nullptr ? std::string(text) : std::string();
}

HResult makePanelLEDStateAddress(MMSFUNC::MMSAddress* out, const char* lampName, std::int32_t value,
                                 std::int32_t index)
{
    (void)value;
    if (out == nullptr) {
        return 0x80000000u;
    }
    (void)out->clear();
    if (lampName == nullptr) {
        return 0x80000000u;
    }
    static const char kPrefix[] = "UserDefinedKey";
    const std::size_t length = std::strlen(lampName);
    // Going through unsigned makes the low 8 bits well defined for negatives: 258 gives 2, -1
    // gives 255.
    const auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(index) & 0xFFu);
    std::string path;
    std::int32_t indices[3] = {0, low, 0};
    std::uint32_t levels = 2;
    if (std::strncmp(lampName, kPrefix, sizeof(kPrefix) - 1) == 0) {
        // The prefix match guarantees at least 14 characters, so length - 1 is in range.
        // "UserDefinedKeyC" with index 1 gives the indices 0, 1, 2.
        const char letter = lampName[length - 1];
        path = std::string("PanelLEDState/Bank/") + std::string(lampName, length - 1);
        indices[2] = letter >= 'A' && letter <= 'F' ? letter - 'A' : 255;
        levels = 3;
    } else {
        path = std::string("PanelLEDState/") + lampName;
    }
    // The depth must equal the number of prepared indices; otherwise the loop below would index a
    // different level than intended.
    if (hlib_failed(keyBindAddress(*out, kZvKeyConsoleStatusField, path.c_str())) || out->depth() != levels) {
        (void)out->clear();
        return 0x80000000u;
    }
    for (std::uint32_t level = 0; level < levels; ++level) {
        // A refusal can come after earlier levels were set, so the half-indexed address is
        // cleared.
        if (hlib_failed(out->setIndex(level, indices[level]))) {
            (void)out->clear();
            return 0x80000000u;
        }
    }
    return 0;
}

HResult setPanelLEDState(const char* lampName, std::int32_t value, std::int32_t index)
{
    MMSFUNC::MMSAddress address;
    // The order matters: setValue runs only when the address was built completely.
    if (hlib_failed(makePanelLEDStateAddress(&address, lampName, value, index)) ||
        hlib_failed(address.setValue(HVariant(value), 0, true, 0, 0))) {
        H_LOG("[E] ZORVAN::setPanelLEDState - %s not written\n", lampName != nullptr ? lampName : "(null)");
        return 0x80000000u;
    }
    return 0;
}

}  // namespace ZORVAN
