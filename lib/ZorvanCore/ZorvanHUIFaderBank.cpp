/*
 * Builds the five fader banks of the hardware surface from strip tables, one table per model slot.
 * The tables are built on first use, live until exit and reach the base constructor as a pointer.
 * The input and output banks add nothing to their table. The group and custom banks also register
 * with DCAChList, show members of the DCA kept in m_memberDCA in part of their strips, and so
 * depend on stored data as well.
 */
#include "ZorvanHUIFaderBank.h"

#include "ZorvanProductInfo.h"

#include "hlib_variant.h"

#include <string>

namespace ZORVAN {

namespace {

using ZhfList = std::vector<ZorvanChInfo>;

// Appends count strips whose channel indexes rise by step. A step of 2 gives one strip to two
// indexes: first 0, count 6, step 2 yields 0, 2, 4, 6, 8 and 10.
void zhfAdd(ZhfList& list, std::int32_t kind, std::int32_t first, std::int32_t count, std::int32_t step = 1)
{
    for (std::int32_t i = 0; i < count; ++i) {
        list.emplace_back(kind, first + i * step);
    }
}

void zhfNone(ZhfList& list, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i) {
        list.emplace_back(ZorvanChInfo::kNone, -1);
    }
}

// The master goes last, because ZorvanHUIFaderBankCustom::reloadChannels takes the final table
// entry for it.
void zhfMaster(ZhfList& list)
{
    list.emplace_back(ZorvanChInfo::kStereo, 0);
}

// The four model slots of one bank: 0 QZ-RACK, 1 QZ6, 2 QZ4, 3 QZ2.
struct ZhfBankTables {
    ZhfList lists[4];
    FaderBank::DefaultChannelTable rows[4];
    // Points the rows at the vectors' storage, so it must run after the last append: a later one
    // may reallocate and leave a row dangling. Returning the tables by value keeps the pointers
    // valid because moving a vector keeps its storage.
    void seal()
    {
        for (int i = 0; i < 4; ++i) {
            rows[i] = {lists[i].data(), static_cast<std::uint32_t>(lists[i].size())};
        }
    }
};

const ZhfBankTables& zhfInput1()
{
    static const ZhfBankTables tables = [] {
        ZhfBankTables t;
        const std::int32_t inputs[4] = {32, 32, 24, 16};
        for (int s = 0; s < 4; ++s) {
            zhfAdd(t.lists[s], ZorvanChInfo::kInput, 0, inputs[s]);
            zhfMaster(t.lists[s]);
        }
        t.seal();
        return t;
    }();
    return tables;
}

void zhfStInFx(ZhfList& list)
{
    zhfAdd(list, ZorvanChInfo::kStIn, 0, 2, 2);
    zhfAdd(list, ZorvanChInfo::kFxRtn, 0, 2, 2);
}

// On QZ4 and QZ2 this layer goes on with the inputs from index 24 and 16, where the first layer
// stops. Padding keeps both layers equally wide: QZ4 has 8 + 8 + 2 + 2 + 4 + 1 = 25 strips in
// either.
const ZhfBankTables& zhfInput2()
{
    static const ZhfBankTables tables = [] {
        ZhfBankTables t;
        zhfNone(t.lists[0], 8);
        zhfAdd(t.lists[1], ZorvanChInfo::kInput2, 0, 8);
        zhfStInFx(t.lists[1]);
        zhfNone(t.lists[1], 20);
        zhfMaster(t.lists[1]);
        zhfAdd(t.lists[2], ZorvanChInfo::kInput, 24, 8);
        zhfAdd(t.lists[2], ZorvanChInfo::kInput2, 0, 8);
        zhfStInFx(t.lists[2]);
        zhfNone(t.lists[2], 4);
        zhfMaster(t.lists[2]);
        zhfAdd(t.lists[3], ZorvanChInfo::kInput, 16, 16);
        zhfMaster(t.lists[3]);
        t.seal();
        return t;
    }();
    return tables;
}

void zhfOutputs(ZhfList& list)
{
    zhfAdd(list, ZorvanChInfo::kMix, 0, 8);
    zhfAdd(list, ZorvanChInfo::kStMix, 0, 6, 2);
    list.emplace_back(ZorvanChInfo::kMonitor, 0);
    list.emplace_back(ZorvanChInfo::kMono, 0);
}

const ZhfBankTables& zhfOutput()
{
    static const ZhfBankTables tables = [] {
        ZhfBankTables t;
        zhfOutputs(t.lists[0]);
        zhfMaster(t.lists[0]);
        zhfNone(t.lists[1], 8);
        zhfOutputs(t.lists[1]);
        zhfAdd(t.lists[1], ZorvanChInfo::kMatrix, 0, 4);
        zhfNone(t.lists[1], 4);
        zhfMaster(t.lists[1]);
        zhfOutputs(t.lists[2]);
        zhfAdd(t.lists[2], ZorvanChInfo::kMatrix, 0, 4);
        zhfNone(t.lists[2], 4);
        zhfMaster(t.lists[2]);
        zhfOutputs(t.lists[3]);
        zhfMaster(t.lists[3]);
        t.seal();
        return t;
    }();
    return tables;
}

// The empty strips on the left are the places getChannelAt fills with DCA members. isDynamicStrip
// finds them by counting back from the right, so the DCAs and the master must stay last.
const ZhfBankTables& zhfGroup()
{
    static const ZhfBankTables tables = [] {
        ZhfBankTables t;
        const std::int32_t empty[4] = {8, 24, 16, 8};
        for (int s = 0; s < 4; ++s) {
            zhfNone(t.lists[s], empty[s]);
            zhfAdd(t.lists[s], ZorvanChInfo::kDCA, 0, 8);
            zhfMaster(t.lists[s]);
        }
        t.seal();
        return t;
    }();
    return tables;
}

const ZhfBankTables& zhfCustom()
{
    static const ZhfBankTables tables = [] {
        ZhfBankTables t;
        const std::int32_t empty[4] = {32, 32, 24, 16};
        for (int s = 0; s < 4; ++s) {
            zhfNone(t.lists[s], empty[s]);
            zhfMaster(t.lists[s]);
        }
        t.seal();
        return t;
    }();
    return tables;
}

// Keeps the previous DCA while another kind of channel is selected. For a selected group, the
// group's own index serves as the DCA index.
std::int32_t zhfMemberDCA(FaderBank::AbstractFaderBank& bank, std::int32_t current)
{
    ZorvanChInfo selected;
    (void)bank.getSelectedChannel(&selected);
    if (selected.getKind() == ZorvanChInfo::kDCA || selected.getKind() == ZorvanChInfo::kGroup) {
        return selected.getIndex();
    }
    return current;
}

// A negative index means no DCA has been chosen yet and gives an empty list.
std::vector<ZorvanChInfo> zhfMembers(std::int32_t dca)
{
    std::vector<ZorvanChInfo> members;
    if (dca >= 0) {
        FaderBank::DCAChList::getInstance().getMembers(&members, static_cast<std::uint32_t>(dca));
    }
    return members;
}

}  // namespace

ZorvanHUIFaderBankInput1::ZorvanHUIFaderBankInput1() : AbstractFaderBank(kBankInput1, zhfInput1().rows, 4, false) {}
HResult ZorvanHUIFaderBankInput1::onSendsOnFaderTargetBusChanged(std::int32_t /*bus*/) { return 0; }

ZorvanHUIFaderBankInput2::ZorvanHUIFaderBankInput2() : AbstractFaderBank(kBankInput2, zhfInput2().rows, 4, false) {}
HResult ZorvanHUIFaderBankInput2::onSendsOnFaderTargetBusChanged(std::int32_t /*bus*/) { return 0; }

ZorvanHUIFaderBankOutput::ZorvanHUIFaderBankOutput() : AbstractFaderBank(kBankOutput, zhfOutput().rows, 4, false) {}
HResult ZorvanHUIFaderBankOutput::onSendsOnFaderTargetBusChanged(std::int32_t /*bus*/) { return 0; }

// The member DCA is read before the strips are loaded, as they depend on it. The current selection
// is then passed through selectChannel once the strips are in place.
ZorvanHUIFaderBankGroup::ZorvanHUIFaderBankGroup() : AbstractFaderBank(kBankGroup, zhfGroup().rows, 4, true)
{
    (void)FaderBank::DCAChList::getInstance().addDataChangeCallback(this);
    refreshMemberDCA();
    (void)ZorvanHUIFaderBankGroup::reloadChannels();
    ZorvanChInfo selected;
    (void)getSelectedChannel(&selected);
    (void)AbstractFaderBank::selectChannel(selected);
}

ZorvanHUIFaderBankGroup::~ZorvanHUIFaderBankGroup()
{
    (void)FaderBank::DCAChList::getInstance().removeDataChangeCallback(this);
}

HResult ZorvanHUIFaderBankGroup::onSendsOnFaderTargetBusChanged(std::int32_t /*bus*/) { return 0; }

void ZorvanHUIFaderBankGroup::refreshMemberDCA()
{
    m_memberDCA = zhfMemberDCA(*this, m_memberDCA);
}

// With 8 DCAs, fixed is 9, so a 33-strip bank shows members in strips 0 to 23 and a 17-strip bank
// in 0 to 7. The first test keeps count - fixed from wrapping below zero.
bool ZorvanHUIFaderBankGroup::isDynamicStrip(std::uint32_t strip)
{
    const std::uint32_t count = getCount();
    const std::uint32_t fixed = static_cast<std::uint32_t>(ZorvanChInfo::getDCACount()) + 1;
    return count > fixed && strip < count - fixed;
}

// Fetches the members anew on each call; member strips past the end of the list become kNone.
HResult ZorvanHUIFaderBankGroup::getChannelAt(ZorvanChInfo* out, std::uint32_t strip)
{
    if (out == nullptr) {
        return 0x80000000u;
    }
    if (isDynamicStrip(strip)) {
        const std::vector<ZorvanChInfo> members = zhfMembers(m_memberDCA);
        *out = strip < members.size() ? members[strip] : ZorvanChInfo(ZorvanChInfo::kNone, -1);
        return 0;
    }
    return AbstractFaderBank::getChannelAt(out, strip);
}

HResult ZorvanHUIFaderBankGroup::reloadChannels()
{
    refreshMemberDCA();
    return AbstractFaderBank::reloadChannels();
}

// A model outside 1 to 4 uses the QZ6 sources, FaderBank/CustomBankQZ6/ChStrip/Source. The address
// must be set before reloadChannels, which reads the sources through it.
ZorvanHUIFaderBankCustom::ZorvanHUIFaderBankCustom() : AbstractFaderBank(kBankCustom, zhfCustom().rows, 4, true)
{
    const std::uint32_t model = ZorvanProductInfo::getInstance().getModel(0);
    const char* name = model >= 1 && model <= 4 ? ZorvanProductInfo::modelName(model) : "QZ6";
    const std::string path = std::string("FaderBank/CustomBank") + name + "/ChStrip/Source";
    (void)m_source.setAddress(&fields(), 15, nullptr, path.c_str());
    (void)FaderBank::DCAChList::getInstance().addDataChangeCallback(this);
    (void)ZorvanHUIFaderBankCustom::reloadChannels();
    ZorvanChInfo selected;
    (void)getSelectedChannel(&selected);
    (void)AbstractFaderBank::selectChannel(selected);
}

ZorvanHUIFaderBankCustom::~ZorvanHUIFaderBankCustom()
{
    (void)FaderBank::DCAChList::getInstance().removeDataChangeCallback(this);
    (void)m_source.clear();
}

HResult ZorvanHUIFaderBankCustom::onSendsOnFaderTargetBusChanged(std::int32_t /*bus*/) { return 0; }

void ZorvanHUIFaderBankCustom::refreshMemberDCA()
{
    m_memberDCA = zhfMemberDCA(*this, m_memberDCA);
}

// Works on a copy, so that choosing the strip at index level 2 leaves m_source untouched. An
// unbound address, refused index or failed read gives kNone.
ZorvanChInfo ZorvanHUIFaderBankCustom::readSource(std::uint32_t strip)
{
    MMSFUNC::MMSAddress address = m_source;
    HVariant value;
    if (!address.isBound() || hlib_failed(address.setIndex(2, static_cast<std::int32_t>(strip))) ||
        hlib_failed(address.getValue(&value))) {
        return ZorvanChInfo(ZorvanChInfo::kNone, -1);
    }
    return ZorvanChInfo(static_cast<std::uint32_t>(value.toInt()));
}

bool ZorvanHUIFaderBankCustom::isDynamicStrip(std::uint32_t strip)
{
    const std::uint32_t count = getCount();
    return count > 0 && strip + 1 < count && readSource(strip).getKind() == ZorvanChInfo::kRollOut;
}

// Hands out members in order, one per placeholder. With the sources placeholder, input 3,
// placeholder and the members A, B, the strips become A, input 3, B; a further placeholder gets
// kNone. The last strip comes from the default table instead of the sources.
HResult ZorvanHUIFaderBankCustom::reloadChannels()
{
    refreshMemberDCA();
    const std::vector<ZorvanChInfo> members = zhfMembers(m_memberDCA);
    std::vector<ZorvanChInfo>& strips = channels();
    strips.clear();
    const std::uint32_t count = getCount();
    strips.reserve(count);
    std::size_t nextMember = 0;
    for (std::uint32_t column = 0; column + 1 < count; ++column) {
        ZorvanChInfo channel = readSource(column);
        if (channel.getKind() == ZorvanChInfo::kRollOut) {
            channel = nextMember < members.size() ? members[nextMember++] : ZorvanChInfo(ZorvanChInfo::kNone, -1);
        }
        strips.push_back(channel);
    }
    if (count > 0) {
        const FaderBank::DefaultChannelTable* table = getDefaultChannelTable();
        strips.push_back(table != nullptr && table->count > 0 ? table->channels[table->count - 1]
                                                              : ZorvanChInfo(ZorvanChInfo::kStereo, 0));
    }
    return 0;
}

// The caller owns the bank and must test for null. zivBankSelectedChannel passes the element index
// of the bank node, so the case numbers must match that order.
std::unique_ptr<FaderBank::AbstractFaderBank> createHUIFaderBank(std::int32_t bankIndex)
{
    switch (bankIndex) {
    case 0:
        return std::make_unique<ZorvanHUIFaderBankInput1>();
    case 1:
        return std::make_unique<ZorvanHUIFaderBankInput2>();
    case 2:
        return std::make_unique<ZorvanHUIFaderBankOutput>();
    case 3:
        return std::make_unique<ZorvanHUIFaderBankGroup>();
    case 4:
        return std::make_unique<ZorvanHUIFaderBankCustom>();
    default:
        return nullptr;
    }
}

}  // namespace ZORVAN
