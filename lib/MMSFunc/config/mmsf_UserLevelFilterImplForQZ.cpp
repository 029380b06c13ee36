/*
 * Decides whether the current user may write a parameter, by keeping for each field root a list of
 * the addresses closed to that user. The static tables pair permission values with the parameters
 * they guard, and initialize binds both to addresses once and then calls update. That call reads
 * the user's permission values and refills the lists, while isPermitted and isWritable only scan
 * them. A change of user, permission or input patch therefore takes effect at the next update. The
 * lists themselves are created in initialize, and later code looks them up without adding roots.
 */
#include "mmsf_UserLevelFilterImplForQZ.h"

#include "ZorvanAddressSupport.h"
#include "mmsf_FieldCollection.h"

#include "hlib_debug.h"
#include "hlib_variant.h"
#include "mms_Field.h"

#include <cstring>

namespace MMSFUNC {

namespace {

constexpr HResult kUlfFail = 0x80000000u;

// Field rows of the console's field list.
constexpr std::uint32_t kUlfMixing = 0;
constexpr std::uint32_t kUlfProcessing = 1;
constexpr std::uint32_t kUlfFX = 2;
constexpr std::uint32_t kUlfSetup = 3;
constexpr std::uint32_t kUlfStaticSetup = 4;
constexpr std::uint32_t kUlfSecurity = 5;
constexpr std::uint32_t kUlfVolatile = 6;
constexpr std::uint32_t kUlfConsoleSetup = 15;

// Levels of the permission paths "UserAccount/QZ/UserLevel/<Type>/<Value>".
constexpr std::uint32_t kUlfUserLevelLevel = 2;
// Levels count from 0: in "UserAccount/QZ/UserLevel/Mix/Target" level 2 is UserLevel, whose index
// is the user, and level 3 is Mix, whose index is the channel. The general flags have the same
// shape, with General at level 3.
constexpr std::uint32_t kUlfChannelLevel = 3;

// Permission values of one channel type. The type picks two slots of m_permission, target at 2 *
// type and withSend at 2 * type + 1, so Mix (type 5) uses 10 and 11. Target is a word of bits, one
// for each category from 0 to 8, and a set bit permits. WithSend answers for category 9. Types
// with a null withSend have no category 9 entries in kUlfGuarded, and a new entry of that kind
// needs a path here as well.
struct UlfPermissionPath {
    std::uint32_t type;
    const char* target;
    const char* withSend;
};

const UlfPermissionPath kUlfPermissionPaths[] = {
    {1, "UserAccount/QZ/UserLevel/InputChannel/Target", nullptr},
    {2, "UserAccount/QZ/UserLevel/StInChannel/Target", nullptr},
    {3, "UserAccount/QZ/UserLevel/FxRtnChannel/Target", "UserAccount/QZ/UserLevel/FxRtnChannel/WithSend"},
    {4, "UserAccount/QZ/UserLevel/Group/Target", nullptr},
    {5, "UserAccount/QZ/UserLevel/Mix/Target", "UserAccount/QZ/UserLevel/Mix/WithSend"},
    {6, "UserAccount/QZ/UserLevel/StMix/Target", "UserAccount/QZ/UserLevel/StMix/WithSend"},
    {7, "UserAccount/QZ/UserLevel/Stereo/Target", nullptr},
    {8, "UserAccount/QZ/UserLevel/Mono/Target", "UserAccount/QZ/UserLevel/Mono/WithSend"},
    {9, "UserAccount/QZ/UserLevel/DCA/Target", nullptr},
    {14, "UserAccount/QZ/UserLevel/Matrix/Target", "UserAccount/QZ/UserLevel/Matrix/WithSend"},
};

// One guarded parameter of a channel type: the category whose permission
// bit guards it, its path, field row and how the channel index selects the
// restricted elements (mode 1 to 6).
struct UlfGuardedEntry {
    std::uint32_t type;
    // 0 to 8 is the bit number in the Target word, and 9 stands for the WithSend value.
    std::uint32_t category;
    const char* path;
    std::uint32_t row;
    // Modes 1 and 3 put the channel at level 0, mode 2 puts half the channel there, mode 4 uses
    // level 1, and modes 5 and 6 put the channel's patched input port at level 1. The other levels
    // stay open to all elements.
    std::uint32_t mode;
};

// In table order per type: entry n of type t goes into slot 27t + n.
const UlfGuardedEntry kUlfGuarded[] = {
    {1, 0, "InputChannel/Label", kUlfMixing, 1},
    {1, 1, "InputChannel/Input/Phase", kUlfMixing, 1},
    {1, 1, "InputChannel/Input/Gain", kUlfMixing, 1},
    {1, 1, "BuiltIn/InputPort", kUlfProcessing, 5},
    {1, 1, "Slot/InputPort", kUlfProcessing, 6},
    {1, 1, "InputChannel", kUlfVolatile, 1},
    {1, 2, "InputChannel/Patch", kUlfMixing, 1},
    {1, 4, "InputChannel/PEQ", kUlfMixing, 1},
    {1, 4, "InputChannel/Gate", kUlfMixing, 1},
    {1, 4, "InputChannel/Comp", kUlfMixing, 1},
    {1, 4, "InputChannel/AutoMixer", kUlfMixing, 1},
    {1, 5, "InputChannel/ToMix/Level", kUlfMixing, 3},
    {1, 5, "InputChannel/ToMix/On", kUlfMixing, 3},
    {1, 5, "InputChannel/ToMix/Pre", kUlfMixing, 3},
    {1, 5, "InputChannel/ToStMix/Level", kUlfMixing, 3},
    {1, 5, "InputChannel/ToStMix/On", kUlfMixing, 3},
    {1, 5, "InputChannel/ToStMix/Pre", kUlfMixing, 3},
    {1, 5, "InputChannel/ToFX", kUlfMixing, 3},
    {1, 5, "InputChannel/ToMono", kUlfMixing, 3},
    {1, 6, "InputChannel/Fader", kUlfMixing, 1},
    {1, 8, "InputChannel/DirectOut", kUlfMixing, 1},
    {1, 8, "InputChannel/ToMix/Pan", kUlfMixing, 3},
    {1, 8, "InputChannel/ToStMix/Pan", kUlfMixing, 3},
    {1, 8, "InputChannel/ToStereo", kUlfMixing, 3},
    {1, 8, "InputChannel/SubGroup", kUlfMixing, 3},
    {1, 8, "InputChannel/DCAGroup", kUlfMixing, 3},
    {1, 8, "InputChannel/MuteGroup", kUlfMixing, 3},
    {2, 0, "StInChannel/Label", kUlfMixing, 1},
    {2, 1, "StInChannel/Input/Phase", kUlfMixing, 1},
    {2, 1, "StInChannel/Input/Gain", kUlfMixing, 1},
    {2, 1, "Slot/InputPort", kUlfProcessing, 6},
    {2, 1, "StInChannel", kUlfVolatile, 1},
    {2, 2, "StInChannel/Patch", kUlfMixing, 1},
    {2, 4, "StInChannel/PEQ", kUlfMixing, 1},
    {2, 4, "StInChannel/Delay", kUlfMixing, 1},
    {2, 4, "StInChannel/Leveler", kUlfMixing, 1},
    {2, 4, "StInChannel/Ducker", kUlfMixing, 1},
    {2, 5, "StInChannel/ToMix/Level", kUlfMixing, 3},
    {2, 5, "StInChannel/ToMix/On", kUlfMixing, 3},
    {2, 5, "StInChannel/ToMix/Pre", kUlfMixing, 3},
    {2, 5, "StInChannel/ToStMix/Level", kUlfMixing, 3},
    {2, 5, "StInChannel/ToStMix/On", kUlfMixing, 3},
    {2, 5, "StInChannel/ToStMix/Pre", kUlfMixing, 3},
    {2, 5, "StInChannel/ToFX", kUlfMixing, 3},
    {2, 5, "StInChannel/ToMono", kUlfMixing, 3},
    {2, 6, "StInChannel/Fader", kUlfMixing, 1},
    {2, 8, "StInChannel/ToMix/Pan", kUlfMixing, 3},
    {2, 8, "StInChannel/ToStMix/Pan", kUlfMixing, 3},
    {2, 8, "StInChannel/ToStereo", kUlfMixing, 3},
    {2, 8, "StInChannel/DCAGroup", kUlfMixing, 3},
    {2, 8, "StInChannel/MuteGroup", kUlfMixing, 3},
    {3, 0, "FxRtnChannel/Label", kUlfMixing, 1},
    {3, 3, "FX", kUlfFX, 2},
    {3, 4, "FxRtnChannel/PEQ", kUlfMixing, 1},
    {3, 5, "FxRtnChannel/ToMix/Level", kUlfMixing, 3},
    {3, 5, "FxRtnChannel/ToMix/On", kUlfMixing, 3},
    {3, 5, "FxRtnChannel/ToMix/Pre", kUlfMixing, 3},
    {3, 5, "FxRtnChannel/ToStMix/Level", kUlfMixing, 3},
    {3, 5, "FxRtnChannel/ToStMix/On", kUlfMixing, 3},
    {3, 5, "FxRtnChannel/ToStMix/Pre", kUlfMixing, 3},
    {3, 5, "FxRtnChannel/ToMono", kUlfMixing, 3},
    {3, 6, "FxRtnChannel/Fader", kUlfMixing, 1},
    {3, 8, "FxRtnChannel/ToMix/Pan", kUlfMixing, 3},
    {3, 8, "FxRtnChannel/ToStMix/Pan", kUlfMixing, 3},
    {3, 8, "FxRtnChannel/ToStereo", kUlfMixing, 3},
    {3, 8, "FxRtnChannel/DCAGroup", kUlfMixing, 3},
    {3, 8, "FxRtnChannel/MuteGroup", kUlfMixing, 3},
    {3, 9, "InputChannel/ToFX", kUlfMixing, 4},
    {3, 9, "StInChannel/ToFX", kUlfMixing, 4},
    {5, 0, "Mix/Label", kUlfMixing, 1},
    {5, 3, "Mix/GEQ", kUlfMixing, 1},
    {5, 4, "Mix/PEQ", kUlfMixing, 1},
    {5, 4, "Mix/Comp", kUlfMixing, 1},
    {5, 6, "Mix/Fader", kUlfMixing, 1},
    {5, 7, "Mix/Output/Phase", kUlfMixing, 1},
    {5, 7, "Mix/Output/Gain", kUlfMixing, 1},
    {5, 8, "Mix/Output/Balance", kUlfMixing, 1},
    {5, 9, "InputChannel/ToMix", kUlfMixing, 4},
    {5, 9, "StInChannel/ToMix", kUlfMixing, 4},
    {5, 9, "FxRtnChannel/ToMix", kUlfMixing, 4},
    {6, 0, "StMix/Label", kUlfMixing, 1},
    {6, 3, "InsFX", kUlfFX, 2},
    {6, 4, "StMix/PEQ", kUlfMixing, 1},
    {6, 4, "StMix/Comp", kUlfMixing, 1},
    {6, 6, "StMix/Fader", kUlfMixing, 1},
    {6, 7, "StMix/Output/Phase", kUlfMixing, 1},
    {6, 7, "StMix/Output/Gain", kUlfMixing, 1},
    {6, 8, "StMix/ToMono", kUlfMixing, 1},
    {6, 8, "StMix/ToStereo", kUlfMixing, 1},
    {6, 8, "StMix/Output/Balance", kUlfMixing, 1},
    {6, 9, "InputChannel/ToStMix", kUlfMixing, 4},
    {6, 9, "StInChannel/ToStMix", kUlfMixing, 4},
    {6, 9, "FxRtnChannel/ToStMix", kUlfMixing, 4},
    {7, 0, "Stereo/Label", kUlfMixing, 1},
    {7, 3, "Stereo/GEQ", kUlfMixing, 1},
    {7, 4, "Stereo/PEQ", kUlfMixing, 1},
    {7, 4, "Stereo/Comp", kUlfMixing, 1},
    {7, 6, "Stereo/Fader", kUlfMixing, 1},
    {7, 7, "Stereo/Output/Phase", kUlfMixing, 1},
    {7, 7, "Stereo/Output/Gain", kUlfMixing, 1},
    {7, 8, "Stereo/Output/Balance", kUlfMixing, 1},
    {8, 0, "Mono/Label", kUlfMixing, 1},
    {8, 4, "Mono/PEQ", kUlfMixing, 1},
    {8, 4, "Mono/Comp", kUlfMixing, 1},
    {8, 6, "Mono/Fader/Level", kUlfMixing, 1},
    {8, 6, "Mono/Fader/On", kUlfMixing, 1},
    {8, 7, "Mono/Output", kUlfMixing, 1},
    {8, 9, "InputChannel/ToMono", kUlfMixing, 4},
    {8, 9, "StInChannel/ToMono", kUlfMixing, 4},
    {8, 9, "FxRtnChannel/ToMono", kUlfMixing, 4},
    {8, 9, "StMix/ToMono", kUlfMixing, 4},
    {9, 0, "DCA/Label", kUlfMixing, 1},
    {9, 6, "DCA/Fader", kUlfMixing, 1},
    {9, 8, "InputChannel/DCAGroup", kUlfMixing, 4},
    {9, 8, "StInChannel/DCAGroup", kUlfMixing, 4},
    {9, 8, "FxRtnChannel/DCAGroup", kUlfMixing, 4},
    {14, 0, "Matrix/Label", kUlfMixing, 1},
    {14, 4, "Matrix/PEQ", kUlfMixing, 1},
    {14, 4, "Matrix/Delay", kUlfMixing, 1},
    {14, 6, "Matrix/Fader", kUlfMixing, 1},
    {14, 7, "Matrix/Output/Phase", kUlfMixing, 1},
    {14, 7, "Matrix/Output/Gain", kUlfMixing, 1},
    {14, 8, "Matrix/Output/Balance", kUlfMixing, 1},
    {14, 9, "Mix/ToMatrix", kUlfMixing, 4},
    {14, 9, "StMix/ToMatrix", kUlfMixing, 4},
    {14, 9, "Stereo/ToMatrix", kUlfMixing, 4},
    {14, 9, "Mono/ToMatrix", kUlfMixing, 4},
};

// A null path marks an unused place, which the loops skip. Places that a table row does not fill
// are null through aggregate initialization.
struct UlfGeneralParameter {
    const char* path;
    std::uint32_t row;
};

// One flag and the parameters that close when it is refused. The list may be empty, as for
// FileLoad, and a refusal then adds no restriction here.
struct UlfGeneralPermission {
    const char* flag;
    UlfGeneralParameter guarded[UserLevelFilterImplForQZ::kGuardedPerGeneral];
};

// The position g in this table is also the slot number: the flag goes to m_generalFlags[g] and its
// parameters start at m_generalGuarded[kGuardedPerGeneral * g]. Entry 0 is a placeholder, which
// the loops avoid by starting at 1.
const UlfGeneralPermission kUlfGeneral[UserLevelFilterImplForQZ::kGeneralPermissions] = {
    {nullptr, {}},
    {"UserAccount/QZ/UserLevel/General/AutomixerGroupBypass", {{"Automixer/Master/Bypass", kUlfSetup}}},
    {"UserAccount/QZ/UserLevel/General/StereoLink", {{"InputChannel/Signal", kUlfMixing}}},
    {"UserAccount/QZ/UserLevel/General/MonitorDelay", {{"Monitor/Delay", kUlfSetup}}},
    {"UserAccount/QZ/UserLevel/General/MuteGroupName", {{"MuteMaster/Name", kUlfSetup}}},
    {"UserAccount/QZ/UserLevel/General/MuteGroupMaster", {{"MuteMaster/On", kUlfSetup}}},
    {"UserAccount/QZ/UserLevel/General/Oscillator", {{"Oscillator", kUlfSetup}, {"Oscillator", kUlfVolatile}}},
    {"UserAccount/QZ/UserLevel/General/48V", {{"PhantomMaster", kUlfSetup}}},
    {"UserAccount/QZ/UserLevel/General/BusSetup",
     {{"Mix/Signal", kUlfMixing},
      {"Mix/SendPoint", kUlfMixing},
      {"StMix/Signal", kUlfMixing},
      {"StMix/SendPoint", kUlfMixing},
      {"Matrix/Signal", kUlfMixing},
      {"Mono/Fader/LevelLinkWithSt", kUlfMixing}}},
    {"UserAccount/QZ/UserLevel/General/MuteSafe", {{"MuteSafe", kUlfSetup}}},
    {"UserAccount/QZ/UserLevel/General/Network", {{"CommSession", kUlfSetup}, {"Network", kUlfStaticSetup}}},
    {"UserAccount/QZ/UserLevel/General/OmniOut", {{"BuiltIn/OutputPort", kUlfProcessing}}},
    {"UserAccount/QZ/UserLevel/General/RecallSafe", {{"RecallSafe", kUlfSetup}}},
    {"UserAccount/QZ/UserLevel/General/SlotSetup",
     {{"QuickConfig", kUlfSetup}, {"QuickConfigWzOutput", kUlfSetup}, {"HAControl", kUlfSetup}}},
    {"UserAccount/QZ/UserLevel/General/Time", {{"DateTime", kUlfStaticSetup}}},
    {"UserAccount/QZ/UserLevel/General/Brightness", {{"Brightness", kUlfStaticSetup}}},
    {"UserAccount/QZ/UserLevel/General/CustomFaderBank",
     {{"FaderBank/CustomBankQZ6", kUlfConsoleSetup},
      {"FaderBank/CustomBankQZ4", kUlfConsoleSetup},
      {"FaderBank/CustomBankQZ2", kUlfConsoleSetup},
      {"FaderBank/CustomBankQZ-RACK", kUlfConsoleSetup}}},
    {"UserAccount/QZ/UserLevel/General/UserDefinedControls",
     {{"UserDefinedKeys", kUlfConsoleSetup}, {"UserDefinedKnobs", kUlfConsoleSetup}, {"FootSwitch", kUlfConsoleSetup}}},
    {"UserAccount/QZ/UserLevel/General/FileLoad", {}},
    {"UserAccount/QZ/UserLevel/General/Preference",
     {{"Preference", kUlfStaticSetup}, {"Preference", kUlfConsoleSetup}}},
};

// The roots that keep a list of restricted addresses.
const char* const kUlfRoots[] = {"Mixing", "Processing", "FX", "Setup", "StaticSetup", "Volatile", "ConsoleSetup"};

// Limits which fields the channel table may guard. An entry in another row still uses up its slot
// number in initialize but is not bound. The rows now in kUlfGuarded all pass.
bool ulfIsChannelRow(std::uint32_t row)
{
    return row == kUlfMixing || row == kUlfProcessing || row == kUlfFX || row == kUlfVolatile;
}

// Binds address to path in the field of the row under the field's own name as
// root (null root: the field's first root). A failure is a debug break and
// leaves the address unbound.
void ulfBind(MMSAddress& address, const FieldCollection& fields, std::uint32_t row, const char* path,
             bool defaultRoot)
{
    MMS::Field* field = fields.getField(row);
    const char* root = defaultRoot ? nullptr : fields.getFieldInfo(row)->name;
    if (field == nullptr || hlib_failed(address.setAddress(field, root, path))) {
        address.clear();
        (void)H_DBGBRK();
    }
}

// Whether the field of the row defines path under its own name as root. A
// general permission may guard a parameter that this layout keeps in
// another field: the network session settings ("CommSession") that the
// Network permission guards in Setup live in the Property field here, which
// is the console's to write. Such a parameter cannot be written in the field
// named, so there is nothing to guard there, and it is no fault.
bool ulfIsDefined(const FieldCollection& fields, std::uint32_t row, const char* path)
{
    MMS::Field* field = fields.getField(row);
    if (field == nullptr) {
        return false;
    }
    // A throwaway address asks the question without the debug break that ulfBind makes on a
    // failure.
    MMSAddress probe;
    return !hlib_failed(probe.setAddress(field, fields.getFieldInfo(row)->name, path));
}

// Tested before getField() is dereferenced and before an address is put to use, because a failed
// binding is tolerated and merely leaves its slot out.
bool ulfIsBound(const MMSAddress& address)
{
    return address.getField() != nullptr;
}

}  // namespace

// Compares only as many levels as the record has, so a record also covers everything below its
// node. With record indices {3, all}, an address with indices {3, 1} and the same ids matches, and
// {4, 1} does not. A record of depth 0 would match every address.
bool UserLevelRestriction::matches(const std::uint32_t* addressIds, const std::int32_t* addressIndices,
                                   std::uint32_t addressDepth) const
{
    for (std::uint32_t level = 0; level < depth && level < MMS::MAX_LEVELS; ++level) {
        // Levels that the address lacks count as id 0 and index 0, so the caller's arrays are not
        // read past their depth.
        const std::uint32_t id = level < addressDepth ? addressIds[level] : 0;
        const std::int32_t index = level < addressDepth ? addressIndices[level] : 0;
        if (id != ids[level]) {
            return false;
        }
        // The wildcard works from both sides: a record for all elements covers each single one,
        // and a write to all elements is caught by a record for just one of them.
        if (index != indices[level] && index != MMSAddress::kAllElements &&
            indices[level] != MMSAddress::kAllElements) {
            return false;
        }
    }
    return true;
}

// Succeeds once per object. m_fields is set only after the data format has been confirmed, so an
// attempt that failed can be repeated, while a call after a success is refused. Later binding
// failures and the outcome of update do not change the result.
HResult UserLevelFilterImplForQZ::initialize(const FieldCollection* fields)
{
    if (m_fields != nullptr || fields == nullptr) {
        return kUlfFail;
    }
    MMS::Field* security = fields->getField(kUlfSecurity);
    if (security == nullptr) {
        return kUlfFail;
    }
    MMSAddress format;
    HVariant text;
    const std::uint32_t zero[MMS::MAX_LEVELS] = {};
    // The order matters, since the ids and depth passed to getValue exist only once setAddress has
    // succeeded, and the text is compared only after it is known not to be null.
    if (hlib_failed(format.setAddress(security, nullptr, "UserAccount/DataFormat")) ||
        hlib_failed(security->getValue(&text, nullptr, nullptr, format.getIds(), zero, format.depth(), false, 0)) ||
        text.toString() == nullptr || std::strcmp(text.toString(), "QZ") != 0) {
        return kUlfFail;
    }
    // Has to be set before update runs, which fails while m_fields is null.
    m_fields = fields;

    for (const UlfPermissionPath& row : kUlfPermissionPaths) {
        ulfBind(m_permission[2 * row.type], *fields, kUlfSecurity, row.target, true);
        if (row.withSend != nullptr) {
            ulfBind(m_permission[2 * row.type + 1], *fields, kUlfSecurity, row.withSend, true);
        }
    }
    std::uint32_t perType[kChannelTypes] = {};
    // Counts the bound table entries per root as a starting capacity. It is no upper limit,
    // because one entry can give a record for each channel.
    std::map<std::string, std::size_t> reserve;
    for (const UlfGuardedEntry& entry : kUlfGuarded) {
        // Counted before anything is skipped, because restrictCategory numbers the entries the
        // same way, and a skipped entry must still take its number.
        const std::uint32_t n = perType[entry.type]++;
        // Input channels (type 1) already fill their 27 places. A further entry would get slot 27
        // * 1 + 27 = 54, which is the first slot of type 2, so it is dropped here.
        if (n >= kGuardedPerType) {
            (void)H_DBGBRK();
            continue;
        }
        if (!ulfIsChannelRow(entry.row)) {
            continue;
        }
        ulfBind(m_guarded[kGuardedPerType * entry.type + n], *fields, entry.row, entry.path, false);
        ++reserve[fields->getFieldInfo(entry.row)->name];
    }
    for (std::uint32_t g = 1; g < kGeneralPermissions; ++g) {
        ulfBind(m_generalFlags[g], *fields, kUlfSecurity, kUlfGeneral[g].flag, true);
        for (std::uint32_t n = 0; n < kGuardedPerGeneral; ++n) {
            const UlfGeneralParameter& parameter = kUlfGeneral[g].guarded[n];
            if (parameter.path == nullptr) {
                continue;
            }
            MMSAddress& address = m_generalGuarded[kGuardedPerGeneral * g + n];
            if (!ulfIsDefined(*fields, parameter.row, parameter.path)) {
                address.clear();
                continue;
            }
            ulfBind(address, *fields, parameter.row, parameter.path, false);
            if (ulfIsBound(address)) {
                // A general permission is not tied to a channel, so its parameters are opened to
                // all elements at every level, once, and update can append them as they are.
                for (std::uint32_t level = 0; level < MMS::MAX_LEVELS; ++level) {
                    (void)address.setIndex(level, MMSAddress::kAllElements);
                }
            }
            ++reserve[fields->getFieldInfo(parameter.row)->name];
        }
    }
    ulfBind(m_currentUser, *fields, kUlfStaticSetup, "UserAccount/CurrentUserIndex", true);

    m_lists.clear();
    // Creates a list even for a root without restrictions. appendRestriction rejects roots that
    // are not found, and getRestrictions can return an empty list in place of null.
    for (const char* root : kUlfRoots) {
        m_lists[root].reserve(reserve[root]);
    }
    (void)update();
    return 0;
}

// Reads one permission value for a user and an element, with index 0 at the other levels. On
// failure *out is 0, which update takes as not permitted, so it can ignore the result: a value
// that cannot be read closes its parameters.
bool UserLevelFilterImplForQZ::readInt(const MMSAddress& address, std::uint32_t user, std::uint32_t element,
                                       std::int32_t* out) const
{
    *out = 0;
    if (!ulfIsBound(address)) {
        return false;
    }
    std::uint32_t indices[MMS::MAX_LEVELS] = {};
    indices[kUlfUserLevelLevel] = user;
    indices[kUlfChannelLevel] = element;
    HVariant value;
    if (hlib_failed(address.getField()->getValue(&value, nullptr, address.getRootName(), address.getIds(), indices,
                                                 address.depth(), false, 0))) {
        return false;
    }
    bool ok = false;
    const std::int32_t v = value.toInt(&ok);
    *out = ok ? v : 0;
    return ok;
}

// Rebuilds all lists for the current user, first from the channel permissions and then from the
// general ones. It returns a failure, with the lists untouched, when the user index cannot be read
// or lies outside 0 to kUserCount - 1.
HResult UserLevelFilterImplForQZ::update()
{
    if (m_fields == nullptr || !ulfIsBound(m_currentUser)) {
        return kUlfFail;
    }
    HVariant value;
    const std::uint32_t zero[MMS::MAX_LEVELS] = {};
    bool ok = false;
    if (hlib_failed(m_currentUser.getField()->getValue(&value, nullptr, m_currentUser.getRootName(),
                                                       m_currentUser.getIds(), zero, m_currentUser.depth(), false,
                                                       0))) {
        return kUlfFail;
    }
    const std::int32_t user = value.toInt(&ok);
    if (!ok || user < 0 || static_cast<std::uint32_t>(user) >= kUserCount) {
        return kUlfFail;
    }
    const auto u = static_cast<std::uint32_t>(user);
    // Emptied only now that the user is known, so the failures above leave the former restrictions
    // standing. The vectors are cleared and not the map, which keeps the roots findable and the
    // reserved capacity in place.
    for (auto& list : m_lists) {
        list.second.clear();
    }

    for (std::uint32_t type = 0; type < kChannelTypes; ++type) {
        MMSAddress& target = m_permission[2 * type];
        if (!ulfIsBound(target)) {
            continue;
        }
        (void)target.setIndex(kUlfUserLevelLevel, static_cast<std::int32_t>(u));
        MMSAddress& withSend = m_permission[2 * type + 1];
        if (ulfIsBound(withSend)) {
            (void)withSend.setIndex(kUlfUserLevelLevel, static_cast<std::int32_t>(u));
        }
        // The channel level must exist before its highest index is asked for.
        if (target.depth() <= kUlfChannelLevel) {
            continue;
        }
        const std::int32_t highest = target.getHighestIndex(kUlfChannelLevel);
        for (std::int32_t c = 0; c <= highest; ++c) {
            const auto channel = static_cast<std::uint32_t>(c);
            std::int32_t word = 0;
            std::int32_t send = 0;
            (void)readInt(target, u, channel, &word);
            (void)readInt(withSend, u, channel, &send);
            // A clear bit closes its category. For an input channel with the word 0x1EF only bit 4
            // is clear, so category 4 is restricted: PEQ, Gate, Comp and AutoMixer of that
            // channel.
            for (std::uint32_t category = 0; category <= 8; ++category) {
                if ((static_cast<std::uint32_t>(word) & (1u << category)) == 0) {
                    restrictCategory(type, channel, category);
                }
            }
            // For types without a WithSend path the value is 0 as well, and the call then finds no
            // category 9 entry and adds nothing.
            if (send == 0) {
                restrictCategory(type, channel, 9);
            }
        }
    }

    for (std::uint32_t g = 1; g < kGeneralPermissions; ++g) {
        MMSAddress& flag = m_generalFlags[g];
        if (!ulfIsBound(flag)) {
            continue;
        }
        (void)flag.setIndex(kUlfUserLevelLevel, static_cast<std::int32_t>(u));
        // Without an element level the highest index is -1, the loop below does not run, and the
        // permission counts as not refused.
        const std::int32_t highest = flag.depth() > kUlfChannelLevel ? flag.getHighestIndex(kUlfChannelLevel) : -1;
        bool refused = false;
        // One refused element is enough to refuse the whole permission, so the search stops at the
        // first zero.
        for (std::int32_t e = 0; e <= highest && !refused; ++e) {
            std::int32_t permitted = 0;
            (void)readInt(flag, u, static_cast<std::uint32_t>(e), &permitted);
            refused = permitted == 0;
        }
        if (!refused) {
            continue;
        }
        for (std::uint32_t n = 0; n < kGuardedPerGeneral; ++n) {
            const MMSAddress& guarded = m_generalGuarded[kGuardedPerGeneral * g + n];
            // Unbound slots are unused places of the table or parameters that this layout does not
            // define in the named field.
            if (ulfIsBound(guarded)) {
                appendRestriction(guarded);
            }
        }
    }
    return 0;
}

// Walks the table for one type and appends a record for each bound entry of the category, narrowed
// to the channel. For type 3, channel 5, category 3 the match is "FX", entry 1 of its type: slot
// 27 * 3 + 1 = 82, mode 2, so element 5 / 2 = 2 is closed.
void UserLevelFilterImplForQZ::restrictCategory(std::uint32_t type, std::uint32_t channel, std::uint32_t category)
{
    std::uint32_t n = 0;
    for (const UlfGuardedEntry& entry : kUlfGuarded) {
        if (entry.type != type) {
            continue;
        }
        // n must advance for each entry of the type, before the category is tested. Otherwise the
        // slots would no longer agree with those that initialize filled.
        const std::uint32_t slot = kGuardedPerType * type + n++;
        if (entry.category != category || !ulfIsBound(m_guarded[slot])) {
            continue;
        }
        // Works on a copy, so the bound address in the slot stays unchanged for the next channel.
        MMSAddress address = m_guarded[slot];
        // Opens all levels first, and the switch then narrows exactly one. For a send such as
        // "InputChannel/ToMix/Level" in mode 3 this closes the channel's sends to all mixes.
        for (std::uint32_t level = 0; level < MMS::MAX_LEVELS; ++level) {
            (void)address.setIndex(level, MMSAddress::kAllElements);
        }
        const auto c = static_cast<std::int32_t>(channel);
        switch (entry.mode) {
        case 1:
            (void)address.setIndex(0, c);
            break;
        // Two neighbouring channels share one element: channels 4 and 5 both give 2, so a
        // restriction on either one closes it for both.
        case 2:
            (void)address.setIndex(0, c / 2);
            break;
        case 3:
            (void)address.setIndex(0, c);
            break;
        // The reverse of mode 3: the sources stay open to all and the destination at level 1 is
        // fixed. For type 3 the destination is shared by a pair, so channels 6 and 7 both close
        // the sends to FX 3.
        case 4:
            (void)address.setIndex(1, type == 3 ? c / 2 : c);
            break;
        // The port belongs to the channel only through its patch. Mode 5 accepts port kind 1 and
        // mode 6 kind 5, so at most one of an input channel's two port entries gives a record.
        // When the kind differs or the lookup fails, the entry is passed over.
        case 5:
        case 6: {
            ZorvanAddressSupport::InputPort port;
            const ZorvanAddressSupport::ChannelId id(type, channel);
            // The address support reads the patch select through the field
            // list; it changes nothing.
            auto* fields = const_cast<FieldCollection*>(m_fields);
            if (hlib_failed(ZorvanAddressSupport::getDefaultInputPort(fields, &port, id)) ||
                port.kind != (entry.mode == 5 ? 1u : 5u)) {
                continue;
            }
            (void)address.setIndex(1, static_cast<std::int32_t>(port.index));
            break;
        }
        // An unknown mode must not reach the append, since the address still has all levels open
        // and would close the parameter for every channel.
        default:
            continue;
        }
        appendRestriction(address);
    }
}

// Files the address under its root name as a record with its own copy of ids and indices, so later
// changes to the address do not reach the list. A root without a list is a debug break and nothing
// is stored.
void UserLevelFilterImplForQZ::appendRestriction(const MMSAddress& address)
{
    const char* root = address.getRootName();
    auto list = root != nullptr ? m_lists.find(root) : m_lists.end();
    if (list == m_lists.end()) {
        (void)H_DBGBRK();
        return;
    }
    UserLevelRestriction record;
    record.depth = address.depth();
    for (std::uint32_t level = 0; level < MMS::MAX_LEVELS; ++level) {
        record.ids[level] = address.getIds()[level];
        record.indices[level] = address.getIndices()[level];
    }
    list->second.push_back(record);
}

// Refuses at the first record that matches. Incomplete arguments and roots without a list are
// permitted, since there is nothing to compare them with. The write option has no part in the
// decision.
bool UserLevelFilterImplForQZ::isPermitted(const char* rootName, const std::uint32_t* ids,
                                           const std::int32_t* indices, std::uint32_t depth, std::uint32_t)
{
    if (rootName == nullptr || ids == nullptr || indices == nullptr || depth == 0) {
        return true;
    }
    const auto list = m_lists.find(rootName);
    if (list == m_lists.end()) {
        return true;
    }
    for (const UserLevelRestriction& record : list->second) {
        if (record.matches(ids, indices, depth)) {
            return false;
        }
    }
    return true;
}

bool UserLevelFilterImplForQZ::isWritable(const MMSAddress& address, std::uint32_t writeOption)
{
    const char* root = address.getRootName();
    char defaultRoot[25] = {};
    // An address bound with a null root means the field's first root, while the lists are kept by
    // name, so the name of root 0 is fetched. If that fails, the root stays null and isPermitted
    // answers true.
    if (root == nullptr && address.getField() != nullptr &&
        hlib_succeeded(address.getField()->getRootName(defaultRoot, 0))) {
        root = defaultRoot;
    }
    return isPermitted(root, address.getIds(), address.getIndices(), address.depth(), writeOption);
}

// Returns null for a root without a list, and an empty vector for a listed root with no
// restrictions. The vector still belongs to this object, and update replaces its contents, so a
// caller should not hold on to its elements across that call.
const std::vector<UserLevelRestriction>* UserLevelFilterImplForQZ::getRestrictions(const char* rootName) const
{
    if (rootName == nullptr) {
        return nullptr;
    }
    const auto list = m_lists.find(rootName);
    return list != m_lists.end() ? &list->second : nullptr;
}

}  // namespace MMSFUNC
