/*
 * Builds the default channel rows of the editor's fader banks and the banks that use them. Each
 * row set is a static built on first use, handed to the bank constructors and to callers of
 * editorDefaultTables. A bank loads its channels while it is constructed, then reads the selected
 * channel and selects it again. The group and custom banks also follow a current DCA, taken from
 * the selection at each reload, whose members fill some of their strips. Every reload ends by
 * applying the sends-on-fader target to the fresh channels.
 */
#include "Strip/faderbank_EditorFaderBank.h"

#include "ZorvanProductInfo.h"

#include "faderbank_DCAChList.h"
#include "hlib_variant.h"

#include <new>
#include <string>
#include <vector>

namespace ZORVAN {

namespace {

using Ch = ZorvanChInfo;

// One bank's four rows, built once.
struct EfbRows {
    std::vector<Ch> lists[4];
    FaderBank::DefaultChannelTable rows[4];
    // Call after the last append, because the rows hold raw pointers into the lists and a growing
    // vector may move its storage. Returning the struct from the builder lambdas moves the vectors
    // at most, which keeps their buffers, so the pointers stay good; a real copy would still point
    // into the source.
    void seal()
    {
        for (int i = 0; i < 4; ++i) {
            rows[i] = {lists[i].data(), static_cast<std::uint32_t>(lists[i].size())};
        }
    }
};

// Adds count channels of one kind with indexes first, first + step and so on: 0, 6, 2 gives 0, 2,
// 4, 6, 8, 10.
void efbAppend(std::vector<Ch>& list, std::int32_t kind, std::int32_t first, std::int32_t count, std::int32_t step)
{
    for (std::int32_t i = 0; i < count; ++i) {
        list.emplace_back(kind, first + i * step);
    }
}

void efbNone(std::vector<Ch>& list, int count)
{
    for (int i = 0; i < count; ++i) {
        list.emplace_back(Ch::kNone, -1);
    }
}

// Always adds 8 entries: four stereo-in and effect-return channels, three empty ones and the
// stereo channel. The group and custom banks subtract this 8 from their strip count, so a change
// in length must be made there too.
void efbTail(std::vector<Ch>& list)
{
    list.emplace_back(Ch::kStIn, 0);
    list.emplace_back(Ch::kStIn, 2);
    list.emplace_back(Ch::kFxRtn, 0);
    list.emplace_back(Ch::kFxRtn, 2);
    efbNone(list, 3);
    list.emplace_back(Ch::kStereo, 0);
}

// Row order: QZ-RACK, QZ6, QZ4, QZ2.
const EfbRows& efbInput()
{
    static const EfbRows rows = [] {
        EfbRows r;
        for (int row = 0; row < 4; ++row) {
            efbAppend(r.lists[row], Ch::kInput, 0, 32, 1);
            // Rows 1 and 2 come to 32 + 8 + 8 = 48 channels, rows 0 and 3 to 40.
            if (row == 1 || row == 2) {
                efbAppend(r.lists[row], Ch::kInput2, 0, 8, 1);
            }
            efbTail(r.lists[row]);
        }
        r.seal();
        return r;
    }();
    return rows;
}

const EfbRows& efbOutput()
{
    static const EfbRows rows = [] {
        EfbRows r;
        for (int row = 0; row < 4; ++row) {
            std::vector<Ch>& l = r.lists[row];
            // Each row comes to 8 + 6 + 1 + 1 + 4 + 4 + 8 = 32 entries, the same for all four.
            efbAppend(l, Ch::kMix, 0, 8, 1);
            efbAppend(l, Ch::kStMix, 0, 6, 2);
            l.emplace_back(Ch::kMonitor, 0);
            l.emplace_back(Ch::kMono, 0);
            efbAppend(l, Ch::kMatrix, 0, 4, 1);
            efbNone(l, 4);
            efbTail(l);
        }
        r.seal();
        return r;
    }();
    return rows;
}

const EfbRows& efbGroup()
{
    static const EfbRows rows = [] {
        EfbRows r;
        // Empty places for DCA members, ahead of 8 DCAs and the tail of 8, so the rows have 24,
        // 40, 32 and 24 entries. ZorvanEditorFaderBankGroup::getChannelAt fills these places by
        // subtracting 16 from the strip count.
        const int members[4] = {8, 24, 16, 8};
        for (int row = 0; row < 4; ++row) {
            efbNone(r.lists[row], members[row]);
            efbAppend(r.lists[row], Ch::kDCA, 0, 8, 1);
            efbTail(r.lists[row]);
        }
        r.seal();
        return r;
    }();
    return rows;
}

const EfbRows& efbCustom()
{
    static const EfbRows rows = [] {
        EfbRows r;
        // Places for the user's own sources; with the tail the rows have 40, 40, 32 and 24
        // entries. ZorvanEditorFaderBankCustom::reloadChannels replaces these empty entries strip
        // by strip.
        const int places[4] = {32, 32, 24, 16};
        for (int row = 0; row < 4; ++row) {
            efbNone(r.lists[row], places[row]);
            efbTail(r.lists[row]);
        }
        r.seal();
        return r;
    }();
    return rows;
}

// The DCA number after reading the bank's selected channel: a DCA or group
// channel gives its index, anything else keeps the current number.
std::int32_t efbDcaNumber(FaderBank::AbstractFaderBank& bank, std::int32_t current)
{
    Ch selected;
    (void)bank.getSelectedChannel(&selected);
    if (selected.getKind() == Ch::kDCA || selected.getKind() == Ch::kGroup) {
        return selected.getIndex();
    }
    return current;
}

// A number outside 0 to 7 gives an empty list, which the banks show as empty strips. The test
// comes before the cast, as -1 would turn into a huge unsigned index.
std::vector<Ch> efbMembers(std::int32_t dca)
{
    std::vector<Ch> members;
    if (dca >= 0 && dca < 8) {
        FaderBank::DCAChList::getInstance().getMembers(&members, static_cast<std::uint32_t>(dca));
    }
    return members;
}

constexpr std::uint32_t kEfbConsoleSetup = 15;

}  // namespace

// Gives the first of four rows, which live until the program ends, so callers must not free them.
// Both input bank ids share one table, and an unknown id gives nullptr.
const FaderBank::DefaultChannelTable* editorDefaultTables(std::int32_t bankId)
{
    switch (bankId) {
    case FaderBank::AbstractFaderBank::kBankInput1:
    case FaderBank::AbstractFaderBank::kBankInput2:
        return efbInput().rows;
    case FaderBank::AbstractFaderBank::kBankOutput:
        return efbOutput().rows;
    case FaderBank::AbstractFaderBank::kBankGroup:
        return efbGroup().rows;
    case FaderBank::AbstractFaderBank::kBankCustom:
        return efbCustom().rows;
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------

ZorvanEditorFaderBankInput::ZorvanEditorFaderBankInput()
    : ZorvanEditorFaderBankInput(kBankInput1, efbInput().rows)
{
}

ZorvanEditorFaderBankInput::ZorvanEditorFaderBankInput(std::int32_t bankId,
                                                       const FaderBank::DefaultChannelTable* tables)
    : FaderBank::AbstractFaderBank(bankId, tables, 4, true)
{
    // Loaded here rather than by the base so that the editor's reload (with
    // the sends-on-fader rule) is the one that runs.
    (void)ZorvanEditorFaderBankInput::reloadChannels();
    Ch selected;
    (void)getSelectedChannel(&selected);
    (void)selectChannel(selected);
}

ZorvanEditorFaderBankInput::~ZorvanEditorFaderBankInput() = default;

// The base load runs first, and the current sends-on-fader target is then applied to what it
// loaded. The output bank inherits this and differs only in its id and rows.
HResult ZorvanEditorFaderBankInput::reloadChannels()
{
    (void)FaderBank::AbstractFaderBank::reloadChannels();
    return onSendsOnFaderTargetBusChanged(getSendsOnFaderTargetBus());
}

ZorvanEditorFaderBankOutput::ZorvanEditorFaderBankOutput()
    : ZorvanEditorFaderBankInput(kBankOutput, efbOutput().rows)
{
}

ZorvanEditorFaderBankOutput::~ZorvanEditorFaderBankOutput() = default;

// ---------------------------------------------------------------------------

ZorvanEditorFaderBankGroup::ZorvanEditorFaderBankGroup()
    : FaderBank::AbstractFaderBank(kBankGroup, efbGroup().rows, 4, true)
{
    (void)FaderBank::DCAChList::getInstance().addDataChangeCallback(this);
    (void)ZorvanEditorFaderBankGroup::reloadChannels();
    Ch selected;
    (void)getSelectedChannel(&selected);
    (void)selectChannel(selected);
}

// The callback list holds this object's address from the constructor on, so it has to be taken out
// before the bank is gone.
ZorvanEditorFaderBankGroup::~ZorvanEditorFaderBankGroup()
{
    (void)FaderBank::DCAChList::getInstance().removeDataChangeCallback(this);
}

// The strips before the last 16 show the members of m_dca, and the rest come from the base. In a
// row of 40, strips 0 to 23 are members, 24 to 31 DCAs and 32 to 39 the tail. Members are fetched
// at each call, while m_dca changes only on reload. Places beyond the last member are empty.
HResult ZorvanEditorFaderBankGroup::getChannelAt(ZorvanChInfo* out, std::uint32_t strip)
{
    if (out == nullptr) {
        return 0x80000000u;
    }
    const std::uint32_t count = getCount();
    const std::uint32_t dcaCount = 8;
    // Compared without sign: a row shorter than 16 has no member strips.
    const std::uint32_t limit = count - dcaCount - 8;
    // For a count of 10 the subtraction wraps to 4294967290, so the strip test alone would let
    // every strip pass.
    if (count >= dcaCount + 8 && strip < limit) {
        const std::vector<Ch> members = efbMembers(m_dca);
        *out = strip < members.size() ? members[strip] : Ch(Ch::kNone, -1);
        return 0;
    }
    return FaderBank::AbstractFaderBank::getChannelAt(out, strip);
}

HResult ZorvanEditorFaderBankGroup::reloadChannels()
{
    m_dca = efbDcaNumber(*this, m_dca);
    (void)FaderBank::AbstractFaderBank::reloadChannels();
    return onSendsOnFaderTargetBusChanged(getSendsOnFaderTargetBus());
}

// ---------------------------------------------------------------------------

ZorvanEditorFaderBankCustom::ZorvanEditorFaderBankCustom()
    : FaderBank::AbstractFaderBank(kBankCustom, efbCustom().rows, 4, true)
{
    const ZorvanProductInfo& product = ZorvanProductInfo::getInstance();
    const std::uint32_t model = product.getModel(0);
    // Model numbers outside 1 to 4 fall back to QZ6, giving
    // FaderBank/CustomBankQZ6/ChStrip/Source. The address is set before the first reload, since
    // readSource returns an empty strip for an unbound one.
    const std::string name = model >= 1 && model <= 4 ? product.getModelName(0) : "QZ6";
    const std::string path = "FaderBank/CustomBank" + name + "/ChStrip/Source";
    (void)m_source.setAddress(&fields(), kEfbConsoleSetup, nullptr, path.c_str());
    (void)FaderBank::DCAChList::getInstance().addDataChangeCallback(this);
    (void)ZorvanEditorFaderBankCustom::reloadChannels();
    Ch selected;
    (void)getSelectedChannel(&selected);
    (void)selectChannel(selected);
}

ZorvanEditorFaderBankCustom::~ZorvanEditorFaderBankCustom()
{
    (void)FaderBank::DCAChList::getInstance().removeDataChangeCallback(this);
    (void)m_source.clear();
}

ZorvanChInfo ZorvanEditorFaderBankCustom::readSource(std::uint32_t strip)
{
    MMSFUNC::MMSAddress address = m_source;
    HVariant value;
    // The order matters: the address must be bound before it is indexed, and indexed by strip
    // before it is read. A failure at any step ends the chain and gives an empty strip.
    if (!address.isBound() || hlib_failed(address.setIndex(2, static_cast<std::int32_t>(strip))) ||
        hlib_failed(address.getValue(&value))) {
        return Ch(Ch::kNone, -1);
    }
    const Ch decoded(static_cast<std::uint32_t>(value.toInt()));
    // A code that names no channel (or a kind above Matrix) is an empty strip.
    if (decoded.getKind() < 0 || decoded.getKind() > Ch::kMatrix) {
        return Ch(Ch::kNone, -1);
    }
    return decoded;
}

// Rebuilds the channel list itself instead of calling the base reload. All strips but the last 8
// come from their stored source, and the last 8 from the base.
HResult ZorvanEditorFaderBankCustom::reloadChannels()
{
    m_dca = efbDcaNumber(*this, m_dca);
    const std::vector<Ch> members = efbMembers(m_dca);
    std::size_t cursor = 0;
    std::vector<Ch>& list = channels();
    list.clear();
    const std::uint32_t count = getCount();
    list.reserve(count);
    for (std::uint32_t strip = 0; strip < count; ++strip) {
        Ch channel;
        // The count test keeps count - 8 from wrapping below zero in a short row.
        if (count >= 8 && strip < count - 8) {
            channel = readSource(strip);
            // Roll-out strips take the DCA's members in strip order, and only they move the
            // cursor. With two members and roll-outs at strips 1, 4 and 5, strip 1 gets the first,
            // strip 4 the second and strip 5 stays empty.
            if (channel.getKind() == Ch::kRollOut) {
                channel = cursor < members.size() ? members[cursor++] : Ch(Ch::kNone, -1);
            }
        } else {
            (void)FaderBank::AbstractFaderBank::getChannelAt(&channel, strip);
        }
        list.push_back(channel);
    }
    return onSendsOnFaderTargetBusChanged(getSendsOnFaderTargetBus());
}

// ---------------------------------------------------------------------------

ZorvanChStripCollection* ZorvanEditorChStripCollectionFactory::create()
{
    auto* collection = new (std::nothrow) ZorvanChStripCollection();
    if (collection == nullptr) {
        return nullptr;
    }
    // Each constructor runs its own first reload, so the banks have loaded their channels before
    // they join the collection. The two input banks are separate objects over the same static
    // rows.
    auto* input = new ZorvanEditorFaderBankInput();
    auto* input2 = new ZorvanEditorFaderBankInput();
    auto* output = new ZorvanEditorFaderBankOutput();
    auto* group = new ZorvanEditorFaderBankGroup();
    auto* custom = new ZorvanEditorFaderBankCustom();
    (void)collection->addBank(0, input);
    (void)collection->addBank(1, input2);
    (void)collection->addBank(2, output);
    (void)collection->addBank(3, group);
    (void)collection->addBank(4, custom);
    return collection;
}

}  // namespace ZORVAN
