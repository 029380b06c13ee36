/*
 * Works out the values a fresh memory starts with and writes them. The table kZivRows ties a field
 * index and a node path to a rule function; getInitialValue finds the row of an address and runs
 * its rule, or falls back to the field's definition default. writeInitialValues walks the elements
 * of an address and stores a value in each, and initializeMemory does this for the table after
 * resetting whole fields, so that the rule values are the ones left standing. The lookup map is
 * shared between threads and has its own lock.
 */
#include "ZorvanInitialValue.h"

#include "ZorvanChInfo.h"
#include "ZorvanFxDefaultStrategy.h"
#include "ZorvanHUIFaderBank.h"
#include "ZorvanProductInfo.h"

#include "hlib_variant.h"
#include "mms_Field.h"
#include "mms_IField.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_MMSAddress.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ZORVAN {

namespace {

constexpr HResult kZivFail = 0x80000000u;

bool zivRack()
{
    return ZorvanProductInfo::getInstance().getModel(0) == ZorvanProductInfo::kModelQZRack;
}

// The length passed counts the terminating zero, so "A00" is passed with 4.
HVariant zivText(const char* text)
{
    return HVariant(text, static_cast<int>(std::strlen(text) + 1));
}

// Needs a field and at least one node. Errors from the field are folded into kZivFail, so callers
// see a single error code.
HResult zivDefinitionDefault(HVariant* out, const MMSFUNC::MMSAddress& address)
{
    MMS::IField* field = address.getField();
    if (field == nullptr || address.depth() == 0) {
        return kZivFail;
    }
    return hlib_failed(field->getDefault(out, address.getRootName(), address.getIds(), address.depth())) ? kZivFail
                                                                                                          : 0;
}

// Text rules over a list by the element index of a level: "???" beyond it.
HResult zivList(HVariant* out, const char* const* list, std::int32_t count, std::int32_t index)
{
    if (index < 0 || index >= count) {
        *out = zivText("???");
        return kZivFail;
    }
    *out = zivText(list[index]);
    return 0;
}

// Defines a rule whose text depends on the element index at one level of the address. The range
// comes from the number of texts given, so a new element needs a new text.
#define ZIV_LIST_RULE(fn, level, ...)                                                  \
    HResult fn(HVariant* out, const MMSFUNC::MMSAddress& address)                      \
    {                                                                                  \
        static const char* const kList[] = {__VA_ARGS__};                              \
        return zivList(out, kList, static_cast<std::int32_t>(sizeof(kList) / sizeof(kList[0])), \
                       address.getIndex(level));                                       \
    }

// Here format is a plain prefix printed through %s, so a percent sign in it has no effect. The
// range test is on index, while number is what gets printed; the two differ for groups.
HResult zivNumbered(HVariant* out, const char* format, std::int32_t number, std::int32_t index, std::int32_t count)
{
    if (index < 0 || index >= count) {
        *out = zivText("???");
        return kZivFail;
    }
    char buffer[32];
    (void)std::snprintf(buffer, sizeof(buffer), "%s%d", format, number);
    *out = zivText(buffer);
    return 0;
}

// The number is padded to two places: index 0 gives "ch 1" and index 9 gives "ch10".
HResult zivInputName(HVariant* out, const MMSFUNC::MMSAddress& address)
{
    const std::int32_t index = address.getIndex(0);
    if (index < 0 || index >= 40) {
        *out = zivText("???");
        return kZivFail;
    }
    char buffer[16];
    (void)std::snprintf(buffer, sizeof(buffer), "ch%2d", index + 1);
    *out = zivText(buffer);
    return 0;
}
ZIV_LIST_RULE(zivStInName, 0, "StIn 1", "StIn 1", "StIn 2", "StIn 2")
ZIV_LIST_RULE(zivFxRtnName, 0, "Rev", "Rev", "Delay", "Delay")
HResult zivGroupName(HVariant* out, const MMSFUNC::MMSAddress& address)
{
    // Two neighbouring elements share a number: indexes 4 and 5 both give 4 / 2 + 1 = 3, so "Group
    // 3".
    const std::int32_t index = address.getIndex(0);
    return zivNumbered(out, "Group ", index / 2 + 1, index, 16);
}
HResult zivMixName(HVariant* out, const MMSFUNC::MMSAddress& address)
{
    const std::int32_t index = address.getIndex(0);
    return zivNumbered(out, "Aux ", index + 1, index, 8);
}
// The space is dropped from Aux11/12 on, which keeps each text at eight characters.
ZIV_LIST_RULE(zivStMixName, 0, "Aux 9/10", "Aux 9/10", "Aux11/12", "Aux11/12", "Aux13/14", "Aux13/14", "Aux15/16",
              "Aux15/16", "Aux17/18", "Aux17/18", "Aux19/20", "Aux19/20")
HResult zivMatrixName(HVariant* out, const MMSFUNC::MMSAddress& address)
{
    const std::int32_t index = address.getIndex(0);
    return zivNumbered(out, "Matrix ", index + 1, index, 4);
}
ZIV_LIST_RULE(zivStereoName, 0, "Stereo", "Stereo")
ZIV_LIST_RULE(zivMonoName, 0, "Sub")
HResult zivDCAName(HVariant* out, const MMSFUNC::MMSAddress& address)
{
    const std::int32_t index = address.getIndex(0);
    return zivNumbered(out, "DCA ", index + 1, index, 8);
}
ZIV_LIST_RULE(zivStInIcon, 0, "Media3", "Media3", "Media2", "Media2")

HResult zivInputPatchSelect(HVariant* out, const MMSFUNC::MMSAddress& address)
{
    *out = HVariant(std::int32_t{address.getIndex(0) >= 32 ? 1 : 0});
    return 0;
}

HResult zivStInPatchSelect(HVariant* out, const MMSFUNC::MMSAddress& address)
{
    // On the rack the first two elements start at 1; other elements and other models start at 0.
    const std::int32_t index = address.getIndex(0);
    *out = HVariant(std::int32_t{zivRack() && (index == 0 || index == 1) ? 1 : 0});
    return 0;
}

// One-knob sets of the input channels: A for 0..31, B for 32 and above.
struct ZivOneKnobSet {
    std::int32_t on;
    const char* mode;
    std::int32_t depth;
    std::uint32_t hpf;
    std::uint32_t bandL;
    std::uint32_t band0;
    std::uint32_t band1;
    std::uint32_t bandH;
};
const ZivOneKnobSet kZivSetA = {0, "Vocal", 0, 80, 125, 1000, 4000, 10000};
const ZivOneKnobSet kZivSetB = {0, "Intensity", 50, 80, 125, 0, 0, 10000};

// The limit of 32 is the same as in InputChannel/Patch/Select, so indexes 32 to 39 differ from the
// rest in both patch and one-knob set.
const ZivOneKnobSet& zivSet(const MMSFUNC::MMSAddress& address)
{
    return address.getIndex(0) >= 32 ? kZivSetB : kZivSetA;
}

// Multiplies by the scaling of the address: 80 with a scaling of 10 is stored as 800. The factor
// starts at 1 so that it is defined even if getScaling sets nothing. The product is 32-bit; for
// the largest table value, 10000, it fits up to a scaling of 429496.
HResult zivFrequency(HVariant* out, const MMSFUNC::MMSAddress& address, std::uint32_t value)
{
    std::int32_t scaling = 1;
    (void)address.getScaling(&scaling);
    *out = HVariant(static_cast<std::uint32_t>(value * static_cast<std::uint32_t>(scaling)));
    return 0;
}

HResult zivOneKnobOn(HVariant* out, const MMSFUNC::MMSAddress& address)
{
    *out = HVariant(std::int32_t{zivSet(address).on});
    return 0;
}
HResult zivOneKnobMode(HVariant* out, const MMSFUNC::MMSAddress& address)
{
    *out = zivText(zivSet(address).mode);
    return 0;
}
HResult zivOneKnobDepth(HVariant* out, const MMSFUNC::MMSAddress& address)
{
    *out = HVariant(std::int32_t{zivSet(address).depth});
    return 0;
}
HResult zivInputHPF(HVariant* out, const MMSFUNC::MMSAddress& address)
{
    return zivFrequency(out, address, zivSet(address).hpf);
}
HResult zivInputBandL(HVariant* out, const MMSFUNC::MMSAddress& address)
{
    return zivFrequency(out, address, zivSet(address).bandL);
}
HResult zivInputBand(HVariant* out, const MMSFUNC::MMSAddress& address)
{
    const ZivOneKnobSet& set = zivSet(address);
    return zivFrequency(out, address, address.getIndex(3) == 0 ? set.band0 : set.band1);
}
HResult zivInputBandH(HVariant* out, const MMSFUNC::MMSAddress& address)
{
    return zivFrequency(out, address, zivSet(address).bandH);
}
// Level 3 is the band. The two frequencies are those of set A, without a split by channel index.
HResult zivBusBand(HVariant* out, const MMSFUNC::MMSAddress& address)
{
    return zivFrequency(out, address, address.getIndex(3) == 0 ? 1000u : 4000u);
}

// Even and odd elements go to opposite ends, so a pair starts at full width: index 2 gives -63 and
// index 3 gives 63.
HResult zivPan(HVariant* out, const MMSFUNC::MMSAddress& address)
{
    *out = HVariant(std::int32_t{address.getIndex(0) % 2 == 0 ? -63 : 63});
    return 0;
}

// Follows the stored Relation of the same mix, reached through the field and root of the given
// address, so Relation has to hold its value before this rule runs. Non-zero becomes 1; an unbound
// path, a refused index or a failed read gives 0.
HResult zivMixLink(HVariant* out, const MMSFUNC::MMSAddress& address)
{
    MMSFUNC::MMSAddress relation(address.getField(), address.getRootName(), "Mix/Signal/Relation");
    HVariant value;
    std::int32_t linked = 0;
    if (relation.isBound() && !hlib_failed(relation.setIndex(0, address.getIndex(0))) &&
        !hlib_failed(relation.getValue(&value))) {
        linked = value.toInt() != 0 ? 1 : 0;
    }
    *out = HVariant(linked);
    return 0;
}

struct ZivChannel {
    std::int32_t kind;
    std::int32_t index;
};

// Level 1 is the port. The two orders first differ at port 6, which is {13, 0} on the rack and {9,
// 6} elsewhere. The pair is stored as an encoded channel; a port outside 0 to 15 gives 0 and a
// failure.
HResult zivOutputPatch(HVariant* out, const MMSFUNC::MMSAddress& address)
{
    static const ZivChannel kRack[16] = {{9, 0},  {9, 1},  {9, 2},  {9, 3},  {9, 4},  {9, 5},  {13, 0}, {13, 1},
                                         {10, 0}, {10, 1}, {10, 2}, {10, 3}, {10, 4}, {10, 5}, {11, 0}, {11, 1}};
    static const ZivChannel kOthers[16] = {{9, 0},  {9, 1},  {9, 2},  {9, 3},  {9, 4},  {9, 5},  {9, 6},  {9, 7},
                                           {10, 0}, {10, 1}, {10, 2}, {10, 3}, {11, 0}, {11, 1}, {13, 0}, {13, 1}};
    const std::int32_t port = address.getIndex(1);
    if (port < 0 || port >= 16) {
        *out = HVariant(std::uint32_t{0});
        return kZivFail;
    }
    const ZivChannel& channel = zivRack() ? kRack[port] : kOthers[port];
    *out = HVariant(ZorvanChInfo(channel.kind, channel.index).encode());
    return 0;
}

// The FX and InsFX rules pass the address on unchanged and fetch the strategy anew on each call,
// so no reference to one is kept here.
HResult zivFxBypass(HVariant* out, const MMSFUNC::MMSAddress& a) { return getFxDefaultStrategy().getBypass(out, a); }
HResult zivFxBalance(HVariant* out, const MMSFUNC::MMSAddress& a)
{
    return getFxDefaultStrategy().getMixBalance(out, a);
}
HResult zivFxPlugin(HVariant* out, const MMSFUNC::MMSAddress& a)
{
    return getFxDefaultStrategy().getPluginName(out, a);
}
HResult zivFxLibrary(HVariant* out, const MMSFUNC::MMSAddress& a)
{
    return getFxDefaultStrategy().getLibraryName(out, a);
}
HResult zivFxValue(HVariant* out, const MMSFUNC::MMSAddress& a)
{
    return getFxDefaultStrategy().getParamValue(out, a);
}
HResult zivInsBypass(HVariant* out, const MMSFUNC::MMSAddress& a)
{
    return getInsFxDefaultStrategy().getBypass(out, a);
}
HResult zivInsBalance(HVariant* out, const MMSFUNC::MMSAddress& a)
{
    return getInsFxDefaultStrategy().getMixBalance(out, a);
}
HResult zivInsPlugin(HVariant* out, const MMSFUNC::MMSAddress& a)
{
    return getInsFxDefaultStrategy().getPluginName(out, a);
}
HResult zivInsLibrary(HVariant* out, const MMSFUNC::MMSAddress& a)
{
    return getInsFxDefaultStrategy().getLibraryName(out, a);
}
HResult zivInsValue(HVariant* out, const MMSFUNC::MMSAddress& a)
{
    return getInsFxDefaultStrategy().getParamValue(out, a);
}

HResult zivSelectedChannel(HVariant* out, const MMSFUNC::MMSAddress& /*address*/)
{
    *out = HVariant(ZorvanChInfo(ZorvanChInfo::kInput, 0).encode());
    return 0;
}

// Builds the surface bank named by level 1 and takes the leftmost strip that holds a valid
// channel; kinds up to kRollOut are passed over. An unknown bank or one without such a strip gives
// kInvalidCode and still returns 0. The bank is destroyed on return, which also unregisters the
// group and custom banks from DCAChList.
HResult zivBankSelectedChannel(HVariant* out, const MMSFUNC::MMSAddress& address)
{
    std::uint32_t code = ZorvanChInfo::kInvalidCode;
    std::unique_ptr<FaderBank::AbstractFaderBank> bank = createHUIFaderBank(address.getIndex(1));
    if (bank != nullptr) {
        const std::uint32_t count = bank->getCount();
        for (std::uint32_t strip = 0; strip < count; ++strip) {
            ZorvanChInfo channel;
            (void)bank->getChannel(&channel, strip);
            if (channel.isValid() && channel.getKind() > ZorvanChInfo::kRollOut) {
                code = channel.encode();
                break;
            }
        }
    }
    *out = HVariant(code);
    return 0;
}

HResult zivSceneA00(HVariant* out, const MMSFUNC::MMSAddress& /*address*/)
{
    *out = zivText("A00");
    return 0;
}

HResult zivMuteMasterName(HVariant* out, const MMSFUNC::MMSAddress& address)
{
    static const char* const kNames[] = {"INPUT", "FX", "MUTE 3", "MUTE 4", "MUTE 5", "MUTE 6"};
    const std::int32_t index = address.getIndex(0);
    *out = zivText(index >= 0 && index < 6 ? kNames[index] : "");
    return 0;
}

// Rows of the keys, knobs and foot switch: a value per element of level 2.
HResult zivPerItem(HVariant* out, const MMSFUNC::MMSAddress& address, std::int32_t count, const HVariant& value)
{
    const std::int32_t item = address.getIndex(2);
    // The fallback follows the type of the regular value, so a text node receives a text and a
    // number node a number.
    if (item < 0 || item >= count) {
        *out = value.getType() == HVariant::String ? zivText("") : HVariant(std::uint32_t{0});
        return kZivFail;
    }
    *out = value;
    return 0;
}

HResult zivKeyFunction(HVariant* out, const MMSFUNC::MMSAddress& a) { return zivPerItem(out, a, 6, zivText("SCENE")); }
HResult zivKeyParameter1(HVariant* out, const MMSFUNC::MMSAddress& a)
{
    return zivPerItem(out, a, 6, zivText("D RECALL STORE"));
}
// The first five keys get A01 to A05 and the sixth A00. The index is tested here as well, because
// the array is read before zivPerItem checks the range.
HResult zivKeyParameter2(HVariant* out, const MMSFUNC::MMSAddress& a)
{
    static const char* const kScenes[] = {"A01", "A02", "A03", "A04", "A05", "A00"};
    const std::int32_t key = a.getIndex(2);
    return zivPerItem(out, a, 6, zivText(key >= 0 && key < 6 ? kScenes[key] : ""));
}
HResult zivEmptyOfSixKeys(HVariant* out, const MMSFUNC::MMSAddress& a) { return zivPerItem(out, a, 6, zivText("")); }
HResult zivZeroOfSixKeys(HVariant* out, const MMSFUNC::MMSAddress& a)
{
    return zivPerItem(out, a, 6, HVariant(std::uint32_t{0}));
}
HResult zivKnobFunction(HVariant* out, const MMSFUNC::MMSAddress& a)
{
    return zivPerItem(out, a, 4, zivText("SELECTED CH"));
}
HResult zivKnobParameter1(HVariant* out, const MMSFUNC::MMSAddress& a)
{
    static const char* const kTargets[] = {"INPUT GAIN", "EQ 1-KNOB/GAIN", "GATE THRESHOLD", "COMP 1-KNOB/THR"};
    const std::int32_t knob = a.getIndex(2);
    return zivPerItem(out, a, 4, zivText(knob >= 0 && knob < 4 ? kTargets[knob] : ""));
}
HResult zivEmptyOfFourKnobs(HVariant* out, const MMSFUNC::MMSAddress& a) { return zivPerItem(out, a, 4, zivText("")); }
HResult zivFootFunction(HVariant* out, const MMSFUNC::MMSAddress& a)
{
    return zivPerItem(out, a, 1, zivText("MUTE MASTER"));
}
HResult zivFootParameter1(HVariant* out, const MMSFUNC::MMSAddress& a) { return zivPerItem(out, a, 1, zivText("FX")); }
HResult zivEmptyOfFoot(HVariant* out, const MMSFUNC::MMSAddress& a) { return zivPerItem(out, a, 1, zivText("")); }
HResult zivZeroOfFoot(HVariant* out, const MMSFUNC::MMSAddress& a)
{
    return zivPerItem(out, a, 1, HVariant(std::uint32_t{0}));
}

// Default custom fader banks, by the model the path names.
const std::vector<ZorvanChInfo>& zivCustomTable(std::uint32_t model)
{
    struct Tables {
        std::vector<ZorvanChInfo> t[4];
    };
    static const Tables tables = [] {
        Tables all;
        std::vector<ZorvanChInfo>* t = all.t;
        auto add = [](std::vector<ZorvanChInfo>& list, std::int32_t kind, std::int32_t first, std::int32_t count,
                      std::int32_t step) {
            for (std::int32_t i = 0; i < count; ++i) {
                list.emplace_back(kind, first + i * step);
            }
        };
        // 0 QZ6, 1 QZ4, 2 QZ2, 3 QZ-RACK
        const std::int32_t inputs[3] = {24, 20, 12};
        // This model order differs from the surface bank tables, where the rack is slot 0. The
        // lists come to 24 + 2 + 2 + 4 = 32 strips for QZ6, 24 for QZ4, 16 for QZ2 and 16 + 8 + 6
        // + 1 + 1 = 32 for the rack: one less than the custom bank of the same model, whose last
        // strip is the master.
        for (int m = 0; m < 3; ++m) {
            add(t[m], ZorvanChInfo::kInput, 0, inputs[m], 1);
            add(t[m], ZorvanChInfo::kStIn, 0, 2, 2);
            add(t[m], ZorvanChInfo::kFxRtn, 0, 2, 2);
        }
        add(t[0], ZorvanChInfo::kMix, 0, 4, 1);
        add(t[3], ZorvanChInfo::kInput, 0, 16, 1);
        add(t[3], ZorvanChInfo::kMix, 0, 8, 1);
        add(t[3], ZorvanChInfo::kStMix, 0, 6, 2);
        add(t[3], ZorvanChInfo::kMonitor, 0, 1, 1);
        add(t[3], ZorvanChInfo::kMono, 0, 1, 1);
        return all;
    }();
    // The model has to be 0 to 3; the four zivCustom rules pass constants in that range.
    return tables.t[model];
}

// The model comes from the path and not from the running product, so the custom banks of the other
// models get their defaults too. A strip outside the list gives 0 and a failure.
HResult zivCustomStrip(HVariant* out, const MMSFUNC::MMSAddress& address, std::uint32_t model)
{
    const std::vector<ZorvanChInfo>& table = zivCustomTable(model);
    const std::int32_t strip = address.getIndex(2);
    if (strip < 0 || static_cast<std::size_t>(strip) >= table.size()) {
        *out = HVariant(std::uint32_t{0});
        return kZivFail;
    }
    *out = HVariant(table[static_cast<std::size_t>(strip)].encode());
    return 0;
}
HResult zivCustomQZ6(HVariant* out, const MMSFUNC::MMSAddress& a) { return zivCustomStrip(out, a, 0); }
HResult zivCustomQZ4(HVariant* out, const MMSFUNC::MMSAddress& a) { return zivCustomStrip(out, a, 1); }
HResult zivCustomQZ2(HVariant* out, const MMSFUNC::MMSAddress& a) { return zivCustomStrip(out, a, 2); }
HResult zivCustomRack(HVariant* out, const MMSFUNC::MMSAddress& a) { return zivCustomStrip(out, a, 3); }

// Level 2 is the account. The three lists are parallel, so a new account needs an entry at the
// same place in each.
ZIV_LIST_RULE(zivUserName, 2, "Administrator", "Guest", "User1", "User2", "User3")
ZIV_LIST_RULE(zivUserType, 2, "Administrator", "Guest", "User", "User", "User")
ZIV_LIST_RULE(zivUserComment, 2, "All Operations are Permitted.", "", "", "", "")

HResult zivHomeKeyMode(HVariant* out, const MMSFUNC::MMSAddress& address)
{
    // Only the rack has a fixed value; other models take the definition default.
    // zivScreenBrightness works the same way.
    if (zivRack()) {
        *out = HVariant(std::int32_t{2});
        return 0;
    }
    return zivDefinitionDefault(out, address);
}

HResult zivScreenBrightness(HVariant* out, const MMSFUNC::MMSAddress& address)
{
    if (zivRack()) {
        *out = HVariant(std::int32_t{13});
        return 0;
    }
    return zivDefinitionDefault(out, address);
}

#undef ZIV_LIST_RULE

// Paths carry no element numbers: one row serves all elements of its path, and the rule reads the
// indexes from the address. initializeMemory writes the rows in this order. A path that does not
// bind is passed over without an error, both when the map is built and when values are written.
const InitialValueRow kZivRows[] = {
    {0, "InputChannel/Label/Name", zivInputName},
    {0, "StInChannel/Label/Name", zivStInName},
    {0, "FxRtnChannel/Label/Name", zivFxRtnName},
    {0, "Group/Label/Name", zivGroupName},
    {0, "Mix/Label/Name", zivMixName},
    {0, "StMix/Label/Name", zivStMixName},
    {0, "Matrix/Label/Name", zivMatrixName},
    {0, "Stereo/Label/Name", zivStereoName},
    {0, "Mono/Label/Name", zivMonoName},
    {0, "DCA/Label/Name", zivDCAName},
    {0, "StInChannel/Label/Icon", zivStInIcon},
    {0, "InputChannel/Patch/Select", zivInputPatchSelect},
    {0, "StInChannel/Patch/Select", zivStInPatchSelect},
    {0, "InputChannel/PEQ/Bank/OneKnob/On", zivOneKnobOn},
    {0, "InputChannel/PEQ/Bank/OneKnob/Mode", zivOneKnobMode},
    {0, "InputChannel/PEQ/Bank/OneKnob/Depth", zivOneKnobDepth},
    {0, "InputChannel/PEQ/Bank/HPF/Frequency", zivInputHPF},
    {0, "InputChannel/PEQ/Bank/BandL/Frequency", zivInputBandL},
    {0, "InputChannel/PEQ/Bank/Band/Frequency", zivInputBand},
    {0, "InputChannel/PEQ/Bank/BandH/Frequency", zivInputBandH},
    {0, "InputChannel/PEQ/OneKnobBackup/HPF/Frequency", zivInputHPF},
    {0, "InputChannel/PEQ/OneKnobBackup/BandL/Frequency", zivInputBandL},
    {0, "InputChannel/PEQ/OneKnobBackup/Band/Frequency", zivInputBand},
    {0, "InputChannel/PEQ/OneKnobBackup/BandH/Frequency", zivInputBandH},
    {0, "Group/PEQ/Bank/Band/Frequency", zivBusBand},
    {0, "Group/PEQ/OneKnobBackup/Band/Frequency", zivBusBand},
    {0, "Mix/PEQ/Bank/Band/Frequency", zivBusBand},
    {0, "Mix/PEQ/OneKnobBackup/Band/Frequency", zivBusBand},
    {0, "StMix/PEQ/Bank/Band/Frequency", zivBusBand},
    {0, "StMix/PEQ/OneKnobBackup/Band/Frequency", zivBusBand},
    {0, "Matrix/PEQ/Bank/Band/Frequency", zivBusBand},
    {0, "Matrix/PEQ/OneKnobBackup/Band/Frequency", zivBusBand},
    {0, "Stereo/PEQ/Bank/Band/Frequency", zivBusBand},
    {0, "Stereo/PEQ/OneKnobBackup/Band/Frequency", zivBusBand},
    {0, "StInChannel/ToStMix/Pan", zivPan},
    {0, "FxRtnChannel/ToStMix/Pan", zivPan},
    {0, "Group/ToStereo/Pan", zivPan},
    {0, "Mix/Signal/PanLink", zivMixLink},
    {0, "Mix/GEQ/LRLink", zivMixLink},
    {1, "BuiltIn/OutputPort/Patch/Source", zivOutputPatch},
    {2, "FX/Bypass", zivFxBypass},
    {2, "FX/MixBalance", zivFxBalance},
    {2, "FX/Param/PluginName", zivFxPlugin},
    {2, "FX/Param/LibraryName", zivFxLibrary},
    {2, "FX/Param/Bank/Value", zivFxValue},
    {2, "InsFX/Bypass", zivInsBypass},
    {2, "InsFX/MixBalance", zivInsBalance},
    {2, "InsFX/Param/PluginName", zivInsPlugin},
    {2, "InsFX/Param/LibraryName", zivInsLibrary},
    {2, "InsFX/Param/Bank/Value", zivInsValue},
    {15, "Common/SelectedCH", zivSelectedChannel},
    {15, "FaderBank/Bank/SelectedCH", zivBankSelectedChannel},
    {3, "Scene/LastScene", zivSceneA00},
    {15, "Scene/SelectedScene", zivSceneA00},
    {3, "MuteMaster/Name", zivMuteMasterName},
    {15, "UserDefinedKeys/Bank/Key/Function", zivKeyFunction},
    {15, "UserDefinedKeys/Bank/Key/Parameter1", zivKeyParameter1},
    {15, "UserDefinedKeys/Bank/Key/Parameter2", zivKeyParameter2},
    {15, "UserDefinedKeys/Bank/Key/Option", zivEmptyOfSixKeys},
    {15, "UserDefinedKeys/Bank/Key/FileName", zivEmptyOfSixKeys},
    {15, "UserDefinedKeys/Bank/Key/FileHash", zivZeroOfSixKeys},
    {15, "UserDefinedKnobs/Bank/Knob/Function", zivKnobFunction},
    {15, "UserDefinedKnobs/Bank/Knob/Parameter1", zivKnobParameter1},
    {15, "UserDefinedKnobs/Bank/Knob/Parameter2", zivEmptyOfFourKnobs},
    {15, "UserDefinedKnobs/Bank/Knob/Option", zivEmptyOfFourKnobs},
    {15, "FootSwitch/Bank/Port/Function", zivFootFunction},
    {15, "FootSwitch/Bank/Port/Parameter1", zivFootParameter1},
    {15, "FootSwitch/Bank/Port/Parameter2", zivEmptyOfFoot},
    {15, "FootSwitch/Bank/Port/Option", zivEmptyOfFoot},
    {15, "FootSwitch/Bank/Port/FileName", zivEmptyOfFoot},
    {15, "FootSwitch/Bank/Port/FileHash", zivZeroOfFoot},
    {15, "FaderBank/CustomBankQZ6/ChStrip/Source", zivCustomQZ6},
    {15, "FaderBank/CustomBankQZ4/ChStrip/Source", zivCustomQZ4},
    {15, "FaderBank/CustomBankQZ2/ChStrip/Source", zivCustomQZ2},
    {15, "FaderBank/CustomBankQZ-RACK/ChStrip/Source", zivCustomRack},
    {5, "UserAccount/QZ/Account/UserName", zivUserName},
    {5, "UserAccount/QZ/Account/UserType", zivUserType},
    {5, "UserAccount/QZ/Account/Comment", zivUserComment},
    {4, "Preference/HomeKey/Mode", zivHomeKeyMode},
    {4, "Brightness/Bank/ScreenBrightness", zivScreenBrightness},
};
constexpr std::uint32_t kZivRowCount = static_cast<std::uint32_t>(sizeof(kZivRows) / sizeof(kZivRows[0]));
// Adding or removing a row means changing this number too.
static_assert(kZivRowCount == 80, "the initial-value table has 80 rows");

// Lookup map: resolved node path (field, nodes) -> row. Kept for the set of
// registered fields it was built from; rebuilt when other fields are
// registered (a new memory).
struct ZivKey {
    const MMS::IField* field;
    // Node ids without element indexes, so that input 0 and input 7 of one path find the same row.
    std::vector<std::uint32_t> nodes;
    bool operator<(const ZivKey& other) const
    {
        return field != other.field ? field < other.field : nodes < other.nodes;
    }
};

struct ZivMap {
    // Guards the members below; zivFindRow holds it while it compares, rebuilds and searches.
    std::mutex lock;
    const MMS::IField* builtFor[MMSFUNC::FieldCollectionForQZ::kFieldCount] = {};
    bool built = false;
    std::map<ZivKey, const InitialValueRow*> rows;
};

ZivMap& zivMap()
{
    static ZivMap map;
    return map;
}

ZivKey zivKeyOf(const MMSFUNC::MMSAddress& address)
{
    ZivKey key{address.getField(), {}};
    key.nodes.assign(address.getIds(), address.getIds() + address.depth());
    return key;
}

// Compares the registered fields with those the map was built for and rebuilds on a difference,
// because the keys contain field pointers. Rows whose path does not bind are left out, and their
// addresses then take the definition default. The result points into the constant table, so it
// stays valid after the lock is released and after a later rebuild.
const InitialValueRow* zivFindRow(const MMSFUNC::MMSAddress& address)
{
    ZivMap& map = zivMap();
    std::lock_guard<std::mutex> guard(map.lock);
    MMSFUNC::FieldCollectionForQZ fields;
    const MMS::IField* current[MMSFUNC::FieldCollectionForQZ::kFieldCount] = {};
    bool same = map.built;
    for (std::uint32_t i = 0; i < MMSFUNC::FieldCollectionForQZ::kFieldCount; ++i) {
        current[i] = fields.getField(i);
        same = same && current[i] == map.builtFor[i];
    }
    if (!same) {
        map.rows.clear();
        for (const InitialValueRow& row : kZivRows) {
            MMSFUNC::MMSAddress resolved(&fields, row.fieldIndex, nullptr, row.path);
            if (resolved.isBound()) {
                map.rows[zivKeyOf(resolved)] = &row;
            }
        }
        for (std::uint32_t i = 0; i < MMSFUNC::FieldCollectionForQZ::kFieldCount; ++i) {
            map.builtFor[i] = current[i];
        }
        map.built = true;
    }
    const auto it = map.rows.find(zivKeyOf(address));
    return it != map.rows.end() ? it->second : nullptr;
}

HResult zivSource(HVariant* out, const MMSFUNC::MMSAddress& address)
{
    return getInitialValue(out, address);
}

// Matches the exact field name. zivResetClass is called for classes 1, 2 and 4, so a field of
// class 0 or 3 is not reset through it.
int zivFieldClass(const char* name)
{
    static const char* const kClass1[] = {"Mixing",    "Processing", "FX",         "Setup",
                                          "Security",  "SceneInfo",  "PresetInfo", "ConsoleSetup"};
    for (const char* n : kClass1) {
        if (std::strcmp(n, name) == 0) {
            return 1;
        }
    }
    if (std::strcmp(name, "SceneList") == 0) {
        return 2;
    }
    if (std::strcmp(name, "StaticSetup") == 0) {
        return 3;
    }
    if (std::strcmp(name, "Calibration") == 0) {
        return 4;
    }
    return 0;
}

// Compares path texts, so it needs no registered field and no lock. Null is a normal answer and
// makes zivWriteAll use the definition default.
const InitialValueRow* zivRowOf(std::uint32_t fieldIndex, const char* path)
{
    for (const InitialValueRow& row : kZivRows) {
        if (row.fieldIndex == fieldIndex && std::strcmp(row.path, path) == 0) {
            return &row;
        }
    }
    return nullptr;
}

// Starts at level 0 to cover all elements. If the path does not bind, nothing is written and the
// caller is not told.
void zivWriteAll(std::uint32_t fieldIndex, const char* path, const InitialValueRow* row)
{
    MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::MMSAddress address(&fields, fieldIndex, nullptr, path);
    if (address.isBound()) {
        (void)writeInitialValues(address, 0, row);
    }
}

// The flag full matters for class 1 alone, where a partial reset leaves Security as it is. Slots
// without a registered field are skipped.
void zivResetClass(int wanted, bool full)
{
    MMSFUNC::FieldCollectionForQZ fields;
    for (std::uint32_t i = 0; i < fields.getCount(); ++i) {
        MMS::Field* field = fields.getField(i);
        const char* name = fields.getFieldInfo(i)->name;
        if (field == nullptr || name == nullptr) {
            continue;
        }
        const int fieldClass = zivFieldClass(name);
        if (fieldClass != wanted) {
            continue;
        }
        if (wanted == 1 && !full && std::strcmp(name, "Security") == 0) {
            continue;
        }
        (void)field->resetToDefaults(name, 0, true, 0);
    }
}

}  // namespace

std::uint32_t getInitialValueRowCount()
{
    return kZivRowCount;
}

const InitialValueRow* getInitialValueRow(std::uint32_t index)
{
    return index < kZivRowCount ? &kZivRows[index] : nullptr;
}

HResult getInitialValue(HVariant* out, const MMSFUNC::MMSAddress& address)
{
    if (out == nullptr) {
        return kZivFail;
    }
    const InitialValueRow* row = address.isBound() ? zivFindRow(address) : nullptr;
    if (row != nullptr) {
        return row->rule(out, address);
    }
    if (address.getField() == nullptr) {
        return kZivFail;
    }
    return zivDefinitionDefault(out, address);
}

// Recurses one index level at a time and writes when the last level has its index, so levels of 2,
// 1 and 4 elements give 8 writes. A null row selects the definition default. Failed rules and
// writes are not reported: the result is 0 either way.
HResult writeInitialValues(const MMSFUNC::MMSAddress& address, std::uint32_t level, const InitialValueRow* row)
{
    MMSFUNC::MMSAddress copy = address;
    if (level < copy.depth()) {
        // Every element from the lowest to the highest index of the level
        // (the range is the given address's, which may narrow it).
        const std::int32_t low = address.getMinIndex(level);
        const std::int32_t high = address.getMaxIndex(level);
        // A negative low index skips the loop, so nothing beneath that level is written. An index
        // the copy refuses skips just its own branch.
        for (std::int32_t i = low; i <= high && low >= 0; ++i) {
            if (hlib_failed(copy.setIndex(level, i))) {
                continue;
            }
            (void)writeInitialValues(copy, level + 1, row);
        }
        return 0;
    }
    HVariant value;
    if (row != nullptr && row->rule != nullptr) {
        (void)row->rule(&value, copy);
    } else {
        (void)zivDefinitionDefault(&value, copy);
    }
    (void)copy.setUnrestricted();
    (void)copy.setValue(value);
    return 0;
}

// A full run also resets the scene list, the Security field, the field 4 paths listed here and the
// account rows of field 5; a partial run leaves these out. Field resets come before the table
// rows, which then put their own values on top.
HResult initializeMemory(bool full)
{
    zivResetClass(1, full);
    if (full) {
        zivResetClass(2, full);
        static const char* const kStaticSetup[] = {
            "Brightness/Select",
            "Brightness/Bank/PowerSavingSecond",
            "Brightness/Bank/ScreenBrightness",
            "Brightness/Bank/NameBrightness",
            "Brightness/Bank/ChColorBrightness",
            "Brightness/Bank/PanelBrightness",
            "Preference/Help/Language",
            "Preference/Help/ShowAtStartup",
            "Preference/TouchPanel/EyesightLevel",
            "Preference/HomeKey/Mode",
            "UserAccount/CurrentUserIndex",
        };
        // Goes path by path, so other values of field 4 are not touched here. ScreenBrightness and
        // HomeKey/Mode have a rule; for the other paths zivRowOf returns null and the definition
        // default is written.
        for (const char* path : kStaticSetup) {
            zivWriteAll(4, path, zivRowOf(4, path));
        }
    }
    // The table has no rows for field 6, so both values come from the definition. Each is written
    // once at the address as resolved, and is left as it was if no default can be read.
    for (const char* path : {"Cue/ActiveCategory", "Oscillator/On"}) {
        MMSFUNC::FieldCollectionForQZ fields;
        MMSFUNC::MMSAddress address(&fields, 6, nullptr, path);
        HVariant value;
        if (address.isBound() && !hlib_failed(zivDefinitionDefault(&value, address))) {
            (void)address.setUnrestricted();
            (void)address.setValue(value);
        }
    }
    // Lives until the function returns and so spans the FX and InsFX rules run by the loop; a
    // temporary would be gone before the first row.
    FxDefaultSelection channelRules(false);
    for (const InitialValueRow& row : kZivRows) {
        // Field 4 has been handled above in a full run and is kept in a partial one. The accounts
        // of field 5 are rewritten in a full run alone.
        if (row.fieldIndex == 4 || (!full && row.fieldIndex == 5)) {
            continue;
        }
        zivWriteAll(row.fieldIndex, row.path, &row);
    }
    return 0;
}

// Class 4 is the Calibration field, which initializeMemory does not reset in either mode. The
// second argument has no effect here, as full is looked at for class 1 alone.
HResult resetCalibrationMemory()
{
    zivResetClass(4, true);
    return 0;
}

// Hands MMSFUNC a plain function pointer, through which it can ask this table for initial values.
// zivSource is a free function, so there is no object whose lifetime matters, and a repeated call
// passes the same pointer.
void installInitialValueSource()
{
    MMSFUNC::setInitialValueSource(&zivSource);
}

}  // namespace ZORVAN
