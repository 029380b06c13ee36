/*
 * Answers whether the current user may operate a channel's control group or a system function, by
 * reading permission words from the memory through addresses bound once at initialize. All bound
 * addresses and the filter live in one state object, built completely before it is published and
 * dropped by finalize. The facade's questions take the module mutex, find the current user's
 * number and read the word for that user. Writes take another path: the installed write check
 * passes them to the active filter, which is held in an atomic pointer outside the mutex.
 */
#include "ZorvanUserLevel.h"

#include "ZorvanDebugPrint.h"

#include "ZorvanAddressSupport.h"

#include "WritePermission.h"
#include "hlib_debug.h"
#include "hlib_variant.h"
#include "mms_types.h"
#include "mmsf_Exclusive.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_MMSAddress.h"
#include "mmsf_RecursiveMutex.h"
#include "wmsg_WarningManager.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace ZORVAN {

namespace {

constexpr std::uint32_t kZulStaticSetup = 4;
constexpr std::uint32_t kZulSecurity = 5;
constexpr std::uint32_t kZulVolatile = 6;
// Channel type numbers index the address arrays directly. The highest type in kZulTypes is 14,
// hence 15 slots; those without a row, such as 0 and 10 to 13, stay unbound.
constexpr std::uint32_t kZulTypeSlots = 15;
constexpr std::uint32_t kZulFunctionCount = 23;

// One row per channel type. Bit n of mask is set when control group n applies to the type,
// dumpCount is the number of channels that dump prints, and a null withSend means the type has no
// such flag.
struct ZulChannelType {
    std::uint32_t type;
    const char* label;
    std::uint32_t dumpCount;
    std::uint32_t mask;
    const char* target;
    const char* withSend;
};

// Example: 0x177 has bits 0, 1, 2, 4, 5, 6 and 8, so FX/GEQ (3) and GAIN/PHY (7) do not apply to
// an input; 0x141 leaves a DCA only NAME, FADER and OTHER.
const ZulChannelType kZulTypes[] = {
    {1, "Input", 40, 0x177, "UserAccount/QZ/UserLevel/InputChannel/Target", nullptr},
    {2, "StIn", 4, 0x177, "UserAccount/QZ/UserLevel/StInChannel/Target", nullptr},
    {3, "FxRtn", 4, 0x179, "UserAccount/QZ/UserLevel/FxRtnChannel/Target",
     "UserAccount/QZ/UserLevel/FxRtnChannel/WithSend"},
    {4, "Group", 16, 0x1FF, "UserAccount/QZ/UserLevel/Group/Target", nullptr},
    {5, "Mix", 8, 0x1D9, "UserAccount/QZ/UserLevel/Mix/Target", "UserAccount/QZ/UserLevel/Mix/WithSend"},
    {6, "StMix", 12, 0x1D9, "UserAccount/QZ/UserLevel/StMix/Target", "UserAccount/QZ/UserLevel/StMix/WithSend"},
    {7, "Stereo", 2, 0x1D9, "UserAccount/QZ/UserLevel/Stereo/Target", nullptr},
    {8, "Mono", 1, 0xD1, "UserAccount/QZ/UserLevel/Mono/Target", "UserAccount/QZ/UserLevel/Mono/WithSend"},
    {9, "DCA", 8, 0x141, "UserAccount/QZ/UserLevel/DCA/Target", nullptr},
    {14, "Matrix", 4, 0xD1, "UserAccount/QZ/UserLevel/Matrix/Target", "UserAccount/QZ/UserLevel/Matrix/WithSend"},
};

struct ZulFunction {
    const char* path;
    const char* label;
    std::uint32_t elements;
};

// The position of a row is the item number that isFunctionPermitted takes, so moving a row changes
// what its callers ask about. The element count serves dump alone.
const ZulFunction kZulFunctions[kZulFunctionCount] = {
    {"SceneList/Edit", "SceneList Edit", 2},
    {"SceneList/Recall", "SceneList Recall", 2},
    {"Library/Edit", "Library Edit", 2},
    {"Library/Recall", "Library Recall", 2},
    {"General/AutomixerGroupBypass", "General AutomixerGroupBypass", 1},
    {"General/StereoLink", "General StereoLink", 1},
    {"General/MonitorDelay", "General MonitorDelay", 1},
    {"General/MuteGroupName", "General MuteGroupName", 1},
    {"General/MuteGroupMaster", "General MuteGroupMaster", 1},
    {"General/Oscillator", "General Oscillator", 1},
    {"General/48V", "General 48V", 1},
    {"General/BusSetup", "General BusSetup", 1},
    {"General/MuteSafe", "General MuteSafe", 1},
    {"General/Network", "General Network", 1},
    {"General/OmniOut", "General OmniOut", 1},
    {"General/RecallSafe", "General RecallSafe", 1},
    {"General/SlotSetup", "General SlotSetup", 1},
    {"General/Time", "General Time", 1},
    {"General/Brightness", "General Brightness", 1},
    {"General/CustomFaderBank", "General CustomFB", 1},
    {"General/UserDefinedControls", "General UDControls", 1},
    {"General/FileLoad", "General FileLoad", 1},
    {"General/Preference", "General Preference", 1},
};

const ZulChannelType* zulType(std::uint32_t type)
{
    for (const ZulChannelType& row : kZulTypes) {
        if (row.type == type) {
            return &row;
        }
    }
    return nullptr;
}

// The module state, made by initialize.
struct ZulState {
    MMSFUNC::FieldCollectionForQZ fields;
    // Declared after fields and before userLevel and filter, which are given pointers to both.
    // Members are destroyed in reverse order, so the two users go first.
    std::unique_ptr<MMSFUNC::RecursiveMutex> lock;
    std::unique_ptr<MMSFUNC::ExclusiveUserLevel> userLevel;
    std::unique_ptr<MMSFUNC::ExclusiveUserLevelFilter> filter;
    MMSFUNC::MMSAddress currentUser;
    MMSFUNC::MMSAddress consoleLock;
    MMSFUNC::MMSAddress target[kZulTypeSlots];
    MMSFUNC::MMSAddress withSend[kZulTypeSlots];
    MMSFUNC::MMSAddress function[kZulFunctionCount];
    bool consoleLocked = false;
};

// Guards g_zulState and is held while a question reads through it, so finalize cannot drop the
// state midway. It is not recursive: code that holds it must use the zul helpers, not the public
// methods that lock it again.
std::mutex g_zulMutex;
std::unique_ptr<ZulState> g_zulState;
std::atomic<bool> g_zulInitialized{false};
// Kept apart from the state so that the write check can read it without the mutex. It may point to
// a filter that this module does not own.
std::atomic<MMSFUNC::ExclusiveUserLevelFilter*> g_zorvanUserLevelFilter{nullptr};

MMSFUNC::IUserLevelFilter* zulFilterSource()
{
    return g_zorvanUserLevelFilter.load();
}

// A path that cannot be bound causes a debug break and leaves the address unbound; binding then
// goes on with the next one, so each later reader has to cope with an unbound address.
void zulBind(MMSFUNC::MMSAddress& address, std::uint32_t field, const char* path)
{
    MMSFUNC::FieldCollectionForQZ fields;
    (void)address.setAddress(&fields, field, nullptr, path);
    if (!address.isBound()) {
        (void)H_DBGBRK();
    }
}

// A failed read gives 0, so a current-user number that cannot be read selects user 0.
std::int32_t zulRead(const MMSFUNC::MMSAddress& address)
{
    HVariant value;
    if (hlib_failed(address.getValue(&value))) {
        return 0;
    }
    return value.toInt();
}

std::int32_t zulCurrentUser(const ZulState& state)
{
    return zulRead(state.currentUser);
}

// Reads one text of an account, with the user number as the level 2 index. Each failure comes back
// as an empty string, the same as a text that is not set.
std::string zulAccountText(const char* leaf, std::int32_t user)
{
    MMSFUNC::FieldCollectionForQZ fields;
    const std::string path = std::string("UserAccount/QZ/Account/") + leaf;
    MMSFUNC::MMSAddress address(&fields, kZulSecurity, nullptr, path.c_str());
    HVariant value;
    if (!address.isBound() || hlib_failed(address.setIndex(2, user)) || hlib_failed(address.getValue(&value)) ||
        value.toString() == nullptr) {
        return std::string();
    }
    return value.toString();
}

// The value of an address at user (level 2) and index (level 3); -1 when it
// cannot be read.
std::int64_t zulValueAt(const MMSFUNC::MMSAddress& bound, std::int32_t user, std::int32_t index)
{
    // setIndex changes the address, so the indices go into a copy and the shared one in the state
    // stays as it was bound.
    MMSFUNC::MMSAddress address = bound;
    HVariant value;
    if (!address.isBound() || hlib_failed(address.setIndex(2, user)) || hlib_failed(address.setIndex(3, index)) ||
        hlib_failed(address.getValue(&value))) {
        return -1;
    }
    // An unsigned word is widened without its sign: 0xFFFFFFFF becomes 4294967295 and not -1,
    // which callers take for a failed read.
    return value.getType() == HVariant::UInt32 ? static_cast<std::int64_t>(static_cast<std::uint32_t>(value.toInt()))
                                               : static_cast<std::int64_t>(value.toInt());
}

// Adapts the model framework's write check to the user-level filter. The filter is fetched anew
// for each write, so one exchanged through setUserLevelFilter takes effect at the next write.
class ZorvanWritePermission : public ModelFramework::IWritePermission {
public:
    bool isPermitted(const char* accessName, const std::uint32_t* ids, const std::uint32_t* indices,
                     std::uint32_t count, std::uint32_t writer) override
    {
        MMSFUNC::ExclusiveUserLevelFilter* filter = ZorvanUserLevel::getUserLevelFilter();
        if (filter == nullptr) {
            return true;
        }
        // Without ids or indices there is no element to judge, so the filter is asked by access
        // name alone.
        if (ids == nullptr || indices == nullptr || count == 0) {
            return filter->isPermitted(accessName, nullptr, nullptr, 0, writer);
        }
        // The framework's element indices are unsigned (0xFFFFFFFF for every
        // element); the filter's are signed with -1 for every element. No
        // restriction reaches deeper than the memory's levels.
        const std::uint32_t depth = count < MMS::MAX_LEVELS ? count : MMS::MAX_LEVELS;
        std::int32_t signedIndices[MMS::MAX_LEVELS] = {};
        for (std::uint32_t level = 0; level < depth; ++level) {
            signedIndices[level] = static_cast<std::int32_t>(indices[level]);
        }
        return filter->isPermitted(accessName, ids, signedIndices, depth, writer);
    }
    void notifyPermissionDenied() override
    {
        ZorvanUserLevelFacade facade;
        (void)facade.notifyPermissionDenied();
    }
};

// Made at the first call and kept until the program ends. There is a single object, so
// removeWriteCheck can recognise its own check by address.
ZorvanWritePermission& zorvanWritePermission()
{
    static ZorvanWritePermission permission;
    return permission;
}

}  // namespace

HResult ZorvanUserLevel::initialize()
{
    std::lock_guard<std::mutex> guard(g_zulMutex);
    // A second call is refused and leaves the running state untouched.
    if (g_zulState != nullptr) {
        return 0x80000000u;
    }
    // Everything is built in this local object and moved to g_zulState only at the end, so no
    // question ever sees a half-bound state.
    auto state = std::make_unique<ZulState>();
    state->lock = std::make_unique<MMSFUNC::RecursiveMutex>("UserLevelFilter");
    state->userLevel = std::make_unique<MMSFUNC::ExclusiveUserLevel>();
    state->filter = std::make_unique<MMSFUNC::ExclusiveUserLevelFilter>();
    if (hlib_failed(state->userLevel->initialize(&state->fields, state->lock.get())) ||
        hlib_failed(state->filter->initialize(&state->fields, state->lock.get()))) {
        return 0x80000000u;  // the state is dropped: nothing stays made
    }
    zulBind(state->currentUser, kZulStaticSetup, "UserAccount/CurrentUserIndex");
    for (const ZulChannelType& row : kZulTypes) {
        zulBind(state->target[row.type], kZulSecurity, row.target);
        if (row.withSend != nullptr) {
            zulBind(state->withSend[row.type], kZulSecurity, row.withSend);
        }
    }
    for (std::uint32_t item = 0; item < kZulFunctionCount; ++item) {
        const std::string path = std::string("UserAccount/QZ/UserLevel/") + kZulFunctions[item].path;
        zulBind(state->function[item], kZulSecurity, path.c_str());
    }
    zulBind(state->consoleLock, kZulVolatile, "ConsoleLock/Lock");

    // Needs currentUser bound above, since the password looked up is that of the current user.
    const std::string password = zulAccountText("Password", zulCurrentUser(*state));
    state->consoleLocked = !password.empty();
    if (state->consoleLocked) {
        // The write goes through a copy, so that setUnrestricted is not applied to the address
        // kept in the state.
        MMSFUNC::MMSAddress lock = state->consoleLock;
        (void)lock.setUnrestricted();
        (void)lock.setValue(HVariant(std::uint32_t{1}));
    }
    // The filter is stored before its source is installed, so the first query through
    // zulFilterSource already finds it. Moving the state afterwards moves only the owning pointer;
    // the filter's address stays the same.
    g_zorvanUserLevelFilter.store(state->filter.get());
    MMSFUNC::setUserLevelFilterSource(&zulFilterSource);
    g_zulState = std::move(state);
    g_zulInitialized.store(true);
    return 0;
}

HResult ZorvanUserLevel::finalize()
{
    std::lock_guard<std::mutex> guard(g_zulMutex);
    g_zulInitialized.store(false);
    // Only the module's own filter is taken out, and before the reset below destroys it. One put
    // in place by setUserLevelFilter stays active, together with the source that returns it.
    if (g_zulState != nullptr && g_zorvanUserLevelFilter.load() == g_zulState->filter.get()) {
        g_zorvanUserLevelFilter.store(nullptr);
        MMSFUNC::setUserLevelFilterSource(nullptr);
    }
    g_zulState.reset();
    return 0;
}

bool ZorvanUserLevel::isInitialized()
{
    return g_zulInitialized.load();
}

// The pointer belongs to the module state and is valid only until finalize.
MMSFUNC::ExclusiveUserLevel* ZorvanUserLevel::getUserLevel()
{
    std::lock_guard<std::mutex> guard(g_zulMutex);
    return g_zulState != nullptr ? g_zulState->userLevel.get() : nullptr;
}

void ZorvanUserLevel::setUserLevelFilter(MMSFUNC::ExclusiveUserLevelFilter* filter)
{
    g_zorvanUserLevelFilter.store(filter);
}

MMSFUNC::ExclusiveUserLevelFilter* ZorvanUserLevel::getUserLevelFilter()
{
    return g_zorvanUserLevelFilter.load();
}

bool ZorvanUserLevel::isConsoleLocked()
{
    std::lock_guard<std::mutex> guard(g_zulMutex);
    return g_zulState != nullptr && g_zulState->consoleLocked;
}

// Once the lock is released, further calls write nothing and still answer 0.
HResult ZorvanUserLevel::releaseConsoleLock()
{
    std::lock_guard<std::mutex> guard(g_zulMutex);
    if (g_zulState == nullptr) {
        return 0x80000000u;
    }
    if (g_zulState->consoleLocked) {
        MMSFUNC::MMSAddress lock = g_zulState->consoleLock;
        (void)lock.setUnrestricted();
        (void)lock.setValue(HVariant(std::uint32_t{0}));
        g_zulState->consoleLocked = false;
    }
    return 0;
}

// Holds the module mutex during the whole printout, so the console's print must not call back into
// methods that take it.
HResult ZorvanUserLevel::dump(IDebugPrint* console, std::int32_t user)
{
    std::lock_guard<std::mutex> guard(g_zulMutex);
    if (g_zulState == nullptr || console == nullptr) {
        return 0x80000000u;
    }
    const ZulState& state = *g_zulState;
    const std::string password = zulAccountText("Password", user);
    (void)console->print("%*s: %s\n", -10, "UserName", zulAccountText("UserName", user).c_str());
    (void)console->print("%*s: %s\n", -10, "UserType", zulAccountText("UserType", user).c_str());
    (void)console->print("%*s: %s\n", -10, "Comment", zulAccountText("Comment", user).c_str());
    // The password is never shown: only whether one is set.
    (void)console->print("%*s: %s\n", -10, "Password", password.empty() ? "" : "********");
    (void)console->print("-------------------------------\n");
    (void)console->print("%*s: %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s\n", -10, "", -4, "NAME", -2, "HA", -5,
                         "INSEL", -6, "FX/GEQ", -4, "PROC", -4, "SEND", -5, "FADER", -8, "GAIN/PHY", -5, "OTHER",
                         -8, "WITHSEND");
    // The widths match the heading above. A negative width aligns to the left, so each mark stands
    // under the first letter of its column.
    static const int kWidths[10] = {-4, -2, -5, -6, -4, -4, -5, -8, -5, -8};
    for (const ZulChannelType& row : kZulTypes) {
        for (std::uint32_t index = 0; index < row.dumpCount; ++index) {
            const std::int64_t word = zulValueAt(state.target[row.type], user, static_cast<std::int32_t>(index));
            // Marks 0 to 8 are the control groups, mark 9 the with-send flag. A DCA (mask 0x141)
            // whose word is 0x41 prints 1 - - - - - 1 - 0 -.
            char marks[10];
            for (int bit = 0; bit < 9; ++bit) {
                if ((row.mask & (1u << bit)) == 0) {
                    marks[bit] = '-';
                } else {
                    // The sign test is needed because -1, a failed read, has every bit set and
                    // would otherwise print as fully permitted.
                    marks[bit] = word >= 0 && (static_cast<std::uint64_t>(word) & (1u << bit)) != 0 ? '1' : '0';
                }
            }
            if (row.withSend == nullptr) {
                marks[9] = '-';
            } else {
                marks[9] = zulValueAt(state.withSend[row.type], user, static_cast<std::int32_t>(index)) > 0 ? '1'
                                                                                                              : '0';
            }
            (void)console->print("%*s %*u: %*c %*c %*c %*c %*c %*c %*c %*c %*c %*c\n", -7, row.label, 2, index,
                                 kWidths[0], marks[0], kWidths[1], marks[1], kWidths[2], marks[2], kWidths[3],
                                 marks[3], kWidths[4], marks[4], kWidths[5], marks[5], kWidths[6], marks[6],
                                 kWidths[7], marks[7], kWidths[8], marks[8], kWidths[9], marks[9]);
        }
    }
    for (std::uint32_t item = 0; item < kZulFunctionCount; ++item) {
        for (std::uint32_t element = 0; element < kZulFunctions[item].elements; ++element) {
            // The label is printed for the first element only. A value that cannot be read is -1
            // and shows as 0.
            const std::int64_t value =
                zulValueAt(state.function[item], user, static_cast<std::int32_t>(element));
            (void)console->print("%*s: %u\n", -20, element == 0 ? kZulFunctions[item].label : "",
                                 static_cast<unsigned>(value > 0 ? value : 0));
        }
    }
    return 0;
}

void ZorvanUserLevel::installWriteCheck()
{
    ModelFramework::setWritePermission(&zorvanWritePermission());
}

void ZorvanUserLevel::removeWriteCheck()
{
    // Another check installed in the meantime is left in place.
    if (ModelFramework::getWritePermission() == &zorvanWritePermission()) {
        ModelFramework::setWritePermission(nullptr);
    }
}

// Groups 0 to 8 test one bit of the target word, 9 reads the separate with-send flag and 10 asks
// for all groups that apply. Channels that no permission covers are permitted.
bool ZorvanUserLevelFacade::isChannelOperationPermitted(const ZorvanChInfo& channel, std::int32_t group)
{
    std::lock_guard<std::mutex> guard(g_zulMutex);
    if (g_zulState == nullptr) {
        return true;
    }
    const ZulState& state = *g_zulState;
    const MMSFUNC::ZorvanAddressSupport::ChannelId id = MMSFUNC::ZorvanAddressSupport::ChannelId::fromChInfo(channel);
    // The type indexes arrays of 15, so it has to be checked before the lookup below.
    if (!id.isValid() || id.getType() >= kZulTypeSlots) {
        return true;
    }
    const MMSFUNC::MMSAddress& bound = group == 9 ? state.withSend[id.getType()] : state.target[id.getType()];
    // Also the way out for group 9 on a type without a with-send flag, such as an input: the
    // question is answered with true.
    if (!bound.isBound()) {
        return true;
    }
    const std::int64_t value =
        zulValueAt(bound, zulCurrentUser(state), static_cast<std::int32_t>(id.getIndex()));
    if (group == 9) {
        return value > 0;
    }
    const ZulChannelType* row = zulType(id.getType());
    const std::uint32_t mask = row != nullptr ? row->mask : 0;
    // Bits of groups that do not apply are dropped, so asking for group 3 on an input gives false
    // even when the stored bit is set. A failed read counts as no permission at all.
    const std::uint32_t word = value >= 0 ? static_cast<std::uint32_t>(value) & mask : 0;
    if (group == 10) {
        // Example: a mono channel has mask 0xD1. A stored 0x1FF is cut to 0xD1 and passes; a
        // stored 0x51 lacks bit 7 and fails.
        return word == mask;
    }
    // Keeps the shift below inside 32 bits, beyond which its result is undefined.
    if (group < 0 || group > 31) {
        return false;
    }
    return (word & (1u << group)) != 0;
}

bool ZorvanUserLevelFacade::isFunctionPermitted(std::uint32_t item, std::uint32_t element)
{
    std::lock_guard<std::mutex> guard(g_zulMutex);
    if (g_zulState == nullptr || item >= kZulFunctionCount) {
        return true;
    }
    const ZulState& state = *g_zulState;
    // A failed read is -1 and therefore not permitted, while an item above 22 was already answered
    // with true.
    return zulValueAt(state.function[item], zulCurrentUser(state), static_cast<std::int32_t>(element)) > 0;
}

HResult ZorvanUserLevelFacade::notifyPermissionDenied()
{
    (void)WMSG::showWarning("WMID_PERMISSION_DENIED");
    return 0;
}

}  // namespace ZORVAN
