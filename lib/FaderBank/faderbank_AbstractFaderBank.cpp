/*
 * Keeps the list of channels that one fader bank's strips show and adjusts it as the console's
 * state changes. Binding a model data collection makes the bank an observer of the selected bank,
 * the selected channel and the sends-on-fader target bus. Their notices reload the strips, switch
 * stereo strips to the selected side or replace the last strip. When the display may have changed,
 * the bank marks the running thread's redraw callbacks in DCAChList and has them called. Notices
 * are ignored while another bank is selected, so a bank catches up when it becomes the selected
 * one.
 */
#include "faderbank_AbstractFaderBank.h"

#include "ZorvanMMSLinkControl.h"
#include "ZorvanProductInfo.h"

#include "hlib_debug.h"
#include "hlib_variant.h"

#include <cstring>

namespace FaderBank {

namespace {

constexpr std::uint32_t kFbaConsoleSetup = 15;
const char* const kFbaSelectedBank = "/ConsoleSetup/FaderBank:0/SelectedBank:0";
const char* const kFbaSelectedChannel = "/ConsoleSetup/Common:0/SelectedCH:0";
const char* const kFbaTargetBus = "/ConsoleSetup/Common:0/SendsOnFader:0/TargetBus:0";

ModelFramework::IModelData* fbaGetData(ModelFramework::IModelDataCollection* collection, const char* path)
{
    ModelFramework::IModelData* data = nullptr;
    if (hlib_failed(collection->getModelDataByPath(&data, path, static_cast<unsigned>(std::strlen(path))))) {
        return nullptr;
    }
    return data;
}

// Banks 1 to 4 remember their channel under their own number; other ids use entry 0.
std::int32_t fbaRememberSlot(std::int32_t bankId)
{
    return bankId >= 1 && bankId <= 4 ? bankId : 0;
}

}  // namespace

HResult AbstractChStripCollection::getChannel(ZORVAN::ZorvanChInfo* out, std::uint32_t /*strip*/)
{
    if (out != nullptr) {
        *out = getNoneChannel();
    }
    return 0;
}

ZORVAN::ZorvanChInfo AbstractChStripCollection::getNoneChannel() const
{
    return ZORVAN::ZorvanChInfo(ZORVAN::ZorvanChInfo::kNone, -1);
}

// Numbers out of range collapse to 0, which is also a real bank id: a stored 7 reads as bank 0, a
// stored 4 stays 4.
std::int32_t bankFromValue(std::int32_t value)
{
    return value >= 1 && value <= 5 ? value : 0;
}

// The result indexes the tables handed to the constructor, so their rows must keep this order. A
// model not listed here gets row 1.
std::uint32_t defaultTableRowOfModel(std::uint32_t model)
{
    switch (model) {
    case ZORVAN::ZorvanProductInfo::kModelQZRack:
        return 0;
    case ZORVAN::ZorvanProductInfo::kModelQZ4:
        return 2;
    case ZORVAN::ZorvanProductInfo::kModelQZ2:
        return 3;
    default:
        return 1;
    }
}

// While this constructor runs, the virtual calls inside reloadChannels reach this class's
// versions, not a subclass's overrides. A subclass with its own getCount or getChannelAt passes
// deferLoad and reloads once it is constructed itself. The tables pointer is kept as it is, so the
// array must outlive the bank.
AbstractFaderBank::AbstractFaderBank(std::int32_t bankId, const DefaultChannelTable* tables,
                                     std::uint32_t tableCount, bool deferLoad)
    : m_bankId(bankId),
      m_linkControl(std::make_unique<ZORVAN::ZorvanMMSLinkControl>()),
      m_rememberedChannelAddress(&m_fields, kFbaConsoleSetup, nullptr, "FaderBank/Bank/SelectedCH"),
      m_memorizeSelAddress(&m_fields, kFbaConsoleSetup, nullptr, "Preference/FaderBank/MemorizeSel"),
      m_tables(tables),
      m_tableCount(tableCount)
{
    (void)m_linkControl->init(&m_fields);
    if (!deferLoad) {
        (void)AbstractFaderBank::reloadChannels();
        ZORVAN::ZorvanChInfo selected;
        (void)getSelectedChannel(&selected);
        (void)AbstractFaderBank::selectChannel(selected);
    }
}

// Stops the notices before giving up the reference. Nulling the member turns a second call into a
// no-op and makes the null checks elsewhere see the item as unbound.
void AbstractFaderBank::releaseData(ModelFramework::IModelData*& data)
{
    if (data != nullptr) {
        (void)data->removeObserver(this);
        (void)data->release();
        data = nullptr;
    }
}

AbstractFaderBank::~AbstractFaderBank()
{
    releaseData(m_selectedBankData);
    releaseData(m_selectedChannelData);
    releaseData(m_extraData);
    releaseData(m_targetBusData);
}

// Null without tables, or when too few rows were passed: a QZ2 needs row 3, so an array of three
// rows gives null and the bank has no strips.
const DefaultChannelTable* AbstractFaderBank::getDefaultChannelTable()
{
    if (m_tables == nullptr) {
        return nullptr;
    }
    const std::uint32_t row = defaultTableRowOfModel(ZORVAN::ZorvanProductInfo::getInstance().getModel(0));
    return row < m_tableCount ? &m_tables[row] : nullptr;
}

std::uint32_t AbstractFaderBank::getCount()
{
    const DefaultChannelTable* table = getDefaultChannelTable();
    return table != nullptr ? table->count : 0;
}

HResult AbstractFaderBank::getChannelAt(ZORVAN::ZorvanChInfo* out, std::uint32_t strip)
{
    if (out == nullptr) {
        return 0x80000000u;
    }
    const DefaultChannelTable* table = getDefaultChannelTable();
    // getCount is virtual and may differ from the table's length, so both limits are checked; the
    // second keeps the index inside the array.
    if (table == nullptr || strip >= getCount() || strip >= table->count) {
        *out = ZORVAN::ZorvanChInfo(ZORVAN::ZorvanChInfo::kNone, -1);
        return 0;
    }
    *out = table->channels[strip];
    return 0;
}

HResult AbstractFaderBank::getChannel(ZORVAN::ZorvanChInfo* out, std::uint32_t strip)
{
    if (out == nullptr) {
        return 0x80000000u;
    }
    *out = strip < m_channels.size() ? m_channels[strip] : ZORVAN::ZorvanChInfo(ZORVAN::ZorvanChInfo::kNone, -1);
    return 0;
}

// Goes through the virtual getCount and getChannelAt, so a subclass can supply its own strips.
// Sides set by selectChannel are lost here, which is why the handlers for a bank change and for
// DCA members select the channel again afterwards.
HResult AbstractFaderBank::reloadChannels()
{
    m_channels.clear();
    const std::uint32_t count = getCount();
    m_channels.reserve(count);
    for (std::uint32_t strip = 0; strip < count; ++strip) {
        ZORVAN::ZorvanChInfo channel;
        (void)getChannelAt(&channel, strip);
        m_channels.push_back(channel);
    }
    return 0;
}

// Writes to the console's model and leaves this object alone; strips react when the selected-bank
// notice arrives. The result is 0 even without a collection, so it does not tell whether a write
// took place.
HResult AbstractFaderBank::selectBank(std::int32_t bankId)
{
    if (m_collection == nullptr) {
        return 0;
    }
    std::uint32_t indices[16] = {};
    if (!hlib_failed(m_collection->parseAddress(indices, 16, kFbaSelectedBank,
                                                static_cast<unsigned>(std::strlen(kFbaSelectedBank))))) {
        (void)m_collection->setValue(indices, 16, HVariant(static_cast<std::uint8_t>(bankFromValue(bankId))), 0);
    }
    return 0;
}

std::int32_t AbstractFaderBank::getSelectedBank()
{
    if (m_collection == nullptr) {
        return 0;
    }
    std::uint32_t indices[16] = {};
    if (hlib_failed(m_collection->parseAddress(indices, 16, kFbaSelectedBank,
                                               static_cast<unsigned>(std::strlen(kFbaSelectedBank))))) {
        return 0;
    }
    HResult err = 0;
    const HVariant value = m_collection->getValue(indices, 16, false, nullptr, &err);
    return hlib_failed(err) ? 0 : bankFromValue(value.toInt());
}

bool AbstractFaderBank::isMemorizeSelOn()
{
    HVariant value;
    if (!m_memorizeSelAddress.isBound() || hlib_failed(m_memorizeSelAddress.getValue(&value))) {
        return false;
    }
    return value.toInt() != 0;
}

// On a failed read, out gets the none channel before the error is returned, so callers that ignore
// the result still have a defined channel.
HResult AbstractFaderBank::getRememberedChannel(ZORVAN::ZorvanChInfo* out)
{
    if (out == nullptr) {
        return 0x80000000u;
    }
    MMSFUNC::MMSAddress address = m_rememberedChannelAddress;
    HVariant value;
    if (!address.isBound() || hlib_failed(address.setIndex(1, fbaRememberSlot(m_bankId))) ||
        hlib_failed(address.getValue(&value))) {
        *out = ZORVAN::ZorvanChInfo(ZORVAN::ZorvanChInfo::kNone, -1);
        return 0x80000000u;
    }
    *out = ZORVAN::ZorvanChInfo(static_cast<std::uint32_t>(value.toInt()));
    return 0;
}

// Does not look at MemorizeSel, so the bank's memory is kept up to date while the setting is off.
HResult AbstractFaderBank::rememberSelectedChannel(const ZORVAN::ZorvanChInfo& channel)
{
    MMSFUNC::MMSAddress address = m_rememberedChannelAddress;
    if (!address.isBound() || hlib_failed(address.setIndex(1, fbaRememberSlot(m_bankId)))) {
        return 0x80000000u;
    }
    return address.setValue(HVariant(channel.encode()));
}

// Being unbound is no error here, whereas getRememberedChannel fails when its address is unbound.
HResult AbstractFaderBank::getConsoleSelectedChannel(ZORVAN::ZorvanChInfo* out)
{
    if (out == nullptr) {
        return 0x80000000u;
    }
    if (m_selectedChannelData == nullptr) {
        *out = ZORVAN::ZorvanChInfo(ZORVAN::ZorvanChInfo::kNone, -1);
        return 0;
    }
    *out = ZORVAN::ZorvanChInfo(static_cast<std::uint32_t>(m_selectedChannelData->getValue().toInt()));
    return 0;
}

HResult AbstractFaderBank::getSelectedChannel(ZORVAN::ZorvanChInfo* out)
{
    if (isMemorizeSelOn()) {
        return getRememberedChannel(out);
    }
    return getConsoleSelectedChannel(out);
}

std::int32_t AbstractFaderBank::getSendsOnFaderTargetBus()
{
    return m_targetBusData != nullptr ? m_targetBusData->getValue().toInt() : 0;
}

// An item that can't be found is logged and the others are still bound, but onChangeModelData
// ignores notices until the three of them are present.
HResult AbstractFaderBank::setModelDataCollection(ModelFramework::IModelDataCollection* collection)
{
    if (m_bindingDisabled) {
        return 0;
    }
    m_collection = collection;
    if (collection == nullptr) {
        return 0;
    }
    releaseData(m_selectedBankData);
    releaseData(m_selectedChannelData);
    releaseData(m_targetBusData);
    m_selectedBankData = fbaGetData(collection, kFbaSelectedBank);
    if (m_selectedBankData != nullptr) {
        (void)m_selectedBankData->addObserver(this);
    } else {
        (void)H_DBGBRK();
        (void)H_LOG("[E] AbstractFaderBank::setModelDataCollection - Don't get model data of selected bank.\n");
    }
    m_selectedChannelData = fbaGetData(collection, kFbaSelectedChannel);
    if (m_selectedChannelData != nullptr) {
        (void)m_selectedChannelData->addObserver(this);
    } else {
        (void)H_DBGBRK();
        (void)H_LOG("[E] AbstractFaderBank::setModelDataCollection - Don't get model data of selected Channel.\n");
    }
    m_targetBusData = fbaGetData(collection, kFbaTargetBus);
    if (m_targetBusData != nullptr) {
        (void)m_targetBusData->addObserver(this);
        (void)onSendsOnFaderTargetBusChanged(getSendsOnFaderTargetBus());
    } else {
        (void)H_DBGBRK();
        (void)H_LOG("[E] AbstractFaderBank::setModelDataCollection - Don't get model data of SendsOnFader "
                    "TargetBus.\n");
    }
    // Comes after the target bus has set the last strip, so a stereo channel placed there can be
    // switched to the selected side too.
    ZORVAN::ZorvanChInfo selected;
    (void)getSelectedChannel(&selected);
    (void)selectChannel(selected);
    return 0;
}

// For a stereo pair A and B, a strip showing A is replaced when B is selected, because A's partner
// is B. Selecting B again returns false, since the strip's partner is now A. Channels that are not
// stereo leave the list unchanged.
bool AbstractFaderBank::selectChannel(const ZORVAN::ZorvanChInfo& channel)
{
    if (!channel.isValid() || !channel.isStereo() || channel.getKind() == ZORVAN::ZorvanChInfo::kNone) {
        return false;
    }
    bool changed = false;
    for (ZORVAN::ZorvanChInfo& strip : m_channels) {
        if (!strip.isValid() || !strip.isStereo()) {
            continue;
        }
        ZORVAN::ZorvanChInfo partner;
        if (hlib_failed(m_linkControl->getPartnerChannel(strip, &partner))) {
            continue;
        }
        if (partner.isSameChannel(channel)) {
            strip = channel;
            changed = true;
        }
    }
    return changed;
}

HResult AbstractFaderBank::onSendsOnFaderTargetBusChanged(std::int32_t bus)
{
    // A bank without a default table has no strips, and back() on an empty vector is undefined.
    if (m_channels.empty()) {
        return 0;
    }
    ZORVAN::ZorvanChInfo& last = m_channels.back();
    if (bus == 0) {
        last = ZORVAN::ZorvanChInfo(ZORVAN::ZorvanChInfo::kStereo, 0);
    } else if (bus >= 1 && bus <= 8) {
        last = ZORVAN::ZorvanChInfo(ZORVAN::ZorvanChInfo::kMix, bus - 1);
    } else if (bus >= 9 && bus <= 14) {
        // Stereo mixes are numbered two apart: bus 9 gives channel 0, bus 10 gives 2 and bus 14
        // gives 10.
        last = ZORVAN::ZorvanChInfo(ZORVAN::ZorvanChInfo::kStMix, 2 * bus - 18);
    } else {
        last = ZORVAN::ZorvanChInfo(ZORVAN::ZorvanChInfo::kNone, -1);
    }
    return 0;
}

// Marking and delivery both go by the calling thread's task id, because update() runs just the
// callbacks registered by the thread it is called on.
void AbstractFaderBank::markThreadChanged()
{
    std::uint16_t task = 0;
    if (DCAChList::currentTaskId(&task)) {
        DCAChList& list = DCAChList::getInstance();
        (void)list.markFaderBankChanged(task);
        (void)list.update();
    }
}

HResult AbstractFaderBank::onChangeModelData(ModelFramework::IModelData* sender, unsigned /*reason*/)
{
    if (m_selectedBankData == nullptr || m_selectedChannelData == nullptr || m_targetBusData == nullptr) {
        return 0;
    }
    // On a bank switch the model already holds the new number, so the bank being entered goes on
    // and the one being left returns.
    if (bankFromValue(m_selectedBankData->getValue().toInt()) != m_bankId) {
        return 0;
    }
    if (sender == m_selectedBankData) {
        // Entering a bank restores its remembered channel as the console's selection. The write
        // carries kBankSelectReason, so the notice it causes is recognised in the branch below and
        // not handled as a new selection.
        if (isMemorizeSelOn()) {
            ZORVAN::ZorvanChInfo remembered;
            (void)getRememberedChannel(&remembered);
            (void)m_selectedChannelData->setValue(HVariant(remembered.encode()), kBankSelectReason);
        }
        (void)reloadChannels();
        ZORVAN::ZorvanChInfo selected;
        (void)getSelectedChannel(&selected);
        (void)selectChannel(selected);
        markThreadChanged();
    } else if (sender == m_selectedChannelData) {
        unsigned char writer = 0;
        const HVariant value = m_selectedChannelData->getValue(false, &writer, nullptr);
        if (writer == kBankSelectReason) {
            return 0;
        }
        const ZORVAN::ZorvanChInfo channel(static_cast<std::uint32_t>(value.toInt()));
        // A selection that came over the console link (a synchronisation or
        // the console's own choice) is not written back into the bank's
        // memory: that would make this side's memory differ from the
        // console's right after a synchronisation.
        if (writer < kFirstLinkWriter) {
            (void)rememberSelectedChannel(channel);
        }
        // A DCA selection has no stereo side to switch. Group and custom banks reload instead,
        // since an overridden getChannelAt may depend on the selected DCA.
        if (channel.getKind() == ZORVAN::ZorvanChInfo::kDCA) {
            if (m_bankId == kBankGroup || m_bankId == kBankCustom) {
                (void)reloadChannels();
                markThreadChanged();
            }
        } else if (selectChannel(channel)) {
            markThreadChanged();
        }
    } else if (sender == m_targetBusData) {
        (void)onSendsOnFaderTargetBusChanged(m_targetBusData->getValue().toInt());
        ZORVAN::ZorvanChInfo selected;
        (void)getSelectedChannel(&selected);
        (void)selectChannel(selected);
        markThreadChanged();
    }
    return 0;
}

// Called by DCAChList::update with that list's lock held and the member lists already rebuilt.
// Nothing is marked for redraw here, because update marks the bank callbacks itself after these
// calls. A bank that is not selected skips the work and reloads when it is next selected.
HResult AbstractFaderBank::onDCAMembersChanged()
{
    if (m_selectedBankData == nullptr) {
        return 0x80000002u;
    }
    if (bankFromValue(m_selectedBankData->getValue().toInt()) == m_bankId) {
        (void)reloadChannels();
        ZORVAN::ZorvanChInfo selected;
        (void)getSelectedChannel(&selected);
        (void)selectChannel(selected);
    }
    return 0;
}

}  // namespace FaderBank
