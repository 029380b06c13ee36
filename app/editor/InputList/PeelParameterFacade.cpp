/*
 * Keeps a fixed table of parameters bound to live addresses and passes on changes to them. start()
 * binds each row and files it in two maps, one by key and value id for getAccessor() and hasKey(),
 * one by field and node ids for notifyChange(). notifyChange() finds the row, sets the changed
 * element's indices in a copy of its accessor and calls the observers whose key lists contain the
 * row's pair. Key lists can be filled only after start(), because add() checks the pair against
 * the first map. stop() empties the maps and the observer registry but keeps the state listeners.
 */
#include "InputList/PeelParameterFacade.h"

#include "mmsf_FieldCollection.h"

#include "TMSMutex.h"
#include "expr_ExpressionCollection.h"
#include "expr_StandardSet.h"
#include "hlib_debug.h"

#include <QDebug>
#include <QString>

#include <algorithm>

namespace PEEL {

namespace {

// Field numbers handed to setAddress() and stored first in the address key, so the fieldIndex
// given to notifyChange() must use the same numbering.
constexpr std::uint32_t kPpfMixing = 0;
constexpr std::uint32_t kPpfProcessing = 1;
constexpr std::uint32_t kPpfSetup = 3;
constexpr std::uint32_t kPpfStatus = 7;

// Expressions of these kinds are in the input list's collection.
constexpr std::uint32_t kPpfExpressionKinds = 44;

// One constant row. Its position in the table is also its index in m_entries, and both maps store
// that number, so one row number leads to the constants and to the bound entry.
struct PpfRow {
    std::uint32_t field;
    const char* path;
    std::int32_t keyId;
    std::int32_t valueId;
    std::int32_t firstIndexLevel;
    std::int32_t secondIndexLevel;
};

// Key ids: 0 ports and head-amp controls, 1 input channels, 2 stereo inputs,
// 3 effect returns, 4 mixes, 5 stereo mixes, 6 matrices, 7 mono, 8 stereo,
// 9 DCA groups. Value ids: 1 head-amp gain, 2 built-in port phantom power,
// 3 slot port phantom power, 4 category, 5 name, 6 colour, 7 icon, 8 input
// patch, 11 DCA assignment, 13 HPF on, 60 pan to stereo, 66 output port
// source, 67 signal relation, 68 head-amp control on, 69 slot head-amp
// enable. The index levels count the path's elements from 0: the element
// that selects the channel or port, and the one that selects the DCA group.
const PpfRow kPpfRows[PeelParameterFacade::kRowCount] = {
    {kPpfProcessing, "BuiltIn/InputPort/HeadAmp/Gain", 0, 1, 1, -1},
    {kPpfProcessing, "BuiltIn/InputPort/HeadAmp/48V", 0, 2, 1, -1},
    {kPpfProcessing, "BuiltIn/OutputPort/Patch/Source", 0, 66, 1, -1},
    {kPpfProcessing, "Slot/InputPort/HeadAmp/48V", 0, 3, 1, -1},
    {kPpfMixing, "InputChannel/Label/Name", 1, 5, 0, -1},
    {kPpfMixing, "InputChannel/Label/Color", 1, 6, 0, -1},
    {kPpfMixing, "InputChannel/Label/Icon", 1, 7, 0, -1},
    {kPpfMixing, "InputChannel/Patch/Select", 1, 8, 0, -1},
    {kPpfMixing, "InputChannel/PEQ/Bank/HPF/On", 1, 13, 0, -1},
    {kPpfMixing, "InputChannel/ToStereo/Pan", 1, 60, 0, -1},
    {kPpfMixing, "InputChannel/DCAGroup/Assign", 1, 11, 0, 1},
    {kPpfMixing, "StInChannel/Label/Name", 2, 5, 0, -1},
    {kPpfMixing, "StInChannel/Label/Color", 2, 6, 0, -1},
    {kPpfMixing, "StInChannel/Label/Icon", 2, 7, 0, -1},
    {kPpfMixing, "StInChannel/Patch/Select", 2, 8, 0, -1},
    {kPpfMixing, "StInChannel/DCAGroup/Assign", 2, 11, 0, 1},
    {kPpfMixing, "Mix/Label/Category", 4, 4, 0, -1},
    {kPpfMixing, "Mix/Label/Name", 4, 5, 0, -1},
    {kPpfMixing, "Mix/Label/Color", 4, 6, 0, -1},
    {kPpfMixing, "Mix/Label/Icon", 4, 7, 0, -1},
    {kPpfMixing, "StMix/Label/Category", 5, 4, 0, -1},
    {kPpfMixing, "StMix/Label/Name", 5, 5, 0, -1},
    {kPpfMixing, "StMix/Label/Color", 5, 6, 0, -1},
    {kPpfMixing, "StMix/Label/Icon", 5, 7, 0, -1},
    {kPpfMixing, "Matrix/Label/Name", 6, 5, 0, -1},
    {kPpfMixing, "Matrix/Label/Icon", 6, 7, 0, -1},
    {kPpfMixing, "Matrix/Label/Color", 6, 6, 0, -1},
    {kPpfMixing, "Stereo/Label/Category", 8, 4, 0, -1},
    {kPpfMixing, "Stereo/Label/Name", 8, 5, 0, -1},
    {kPpfMixing, "Stereo/Label/Color", 8, 6, 0, -1},
    {kPpfMixing, "Stereo/Label/Icon", 8, 7, 0, -1},
    {kPpfMixing, "Mono/Label/Name", 7, 5, 0, -1},
    {kPpfMixing, "Mono/Label/Icon", 7, 7, 0, -1},
    {kPpfMixing, "Mono/Label/Color", 7, 6, 0, -1},
    {kPpfMixing, "DCA/Label/Name", 9, 5, 0, -1},
    {kPpfMixing, "DCA/Label/Color", 9, 6, 0, -1},
    {kPpfMixing, "DCA/Label/Icon", 9, 7, 0, -1},
    {kPpfMixing, "FxRtnChannel/Label/Name", 3, 5, 0, -1},
    {kPpfMixing, "FxRtnChannel/Label/Icon", 3, 7, 0, -1},
    {kPpfMixing, "FxRtnChannel/Label/Color", 3, 6, 0, -1},
    {kPpfMixing, "FxRtnChannel/DCAGroup/Assign", 3, 11, 0, 1},
    {kPpfMixing, "InputChannel/Signal/Relation", 1, 67, 0, -1},
    {kPpfMixing, "Mix/Signal/Relation", 4, 67, 0, -1},
    {kPpfMixing, "Matrix/Signal/Relation", 6, 67, 0, -1},
    {kPpfSetup, "HAControl/On", 0, 68, 0, -1},
    {kPpfStatus, "Slot/InputPort/HeadAmp/Enable", 0, 69, 1, -1},
};

}  // namespace

// ---------------------------------------------------------------------------
// Key list and expressions

HResult ParameterKeyList::add(std::int32_t keyId, std::int32_t valueId)
{
    // Only rows bound by the current start() are known, so before it or after stop() each add is
    // refused.
    if (!PeelParameterFacade::instance().hasKey(keyId, valueId)) {
        return 0x80000000u;
    }
    m_pairs.emplace(keyId, valueId);
    return 0;
}

bool ParameterKeyList::contains(std::int32_t keyId, std::int32_t valueId) const
{
    // One key id can have several value ids, so the key's whole range is searched: for 4 and 7,
    // the pairs under 4 are checked for a value id of 7.
    const auto range = m_pairs.equal_range(keyId);
    return std::any_of(range.first, range.second, [valueId](const auto& pair) { return pair.second == valueId; });
}

Expression::ExpressionCollection& inputListExpressions()
{
    static Expression::ExpressionCollection collection;
    // The initialiser of a function-local static runs once, so the collection is filled on the
    // first call and later calls just return it.
    static const bool filled = [] {
        unsigned count = 0;
        const Expression::StandardExpression* rows = Expression::getStandardExpressions(&count);
        for (unsigned i = 0; rows != nullptr && i < count; ++i) {
            // The limit is exclusive: id 43 is taken and id 44 is left out, as are rows without an
            // expression.
            if (rows[i].id < kPpfExpressionKinds && rows[i].expression != nullptr) {
                (void)collection.addExpression(rows[i].id, rows[i].expression);
            }
        }
        return true;
    }();
    (void)filled;
    return collection;
}

// ---------------------------------------------------------------------------
// Facade

PeelParameterFacade& PeelParameterFacade::instance()
{
    static PeelParameterFacade facade;
    return facade;
}

PeelParameterFacade::PeelParameterFacade()
{
    // Gives each record integer zeros before the first start(); nothing is bound to an address
    // yet.
    for (Entry& entry : m_entries) {
        resetAttributes(entry.attributes);
    }
}

// Does not run stop(), so listeners hear onFacadeStopping() only from a call to stop() or from a
// restart.
PeelParameterFacade::~PeelParameterFacade() = default;

void PeelParameterFacade::resetAttributes(Expression::ParameterAttributes& attributes)
{
    // The casts make these 32-bit integer variants holding 0, which differ from the empty variant
    // of a default HVariant().
    attributes.minimum = HVariant(static_cast<std::int32_t>(0));
    attributes.maximum = HVariant(static_cast<std::int32_t>(0));
    attributes.nominal = HVariant(static_cast<std::int32_t>(0));
    attributes.defaultValue = HVariant(static_cast<std::int32_t>(0));
    attributes.step = HVariant(static_cast<std::int32_t>(0));
    attributes.unitLength = 0;
    std::fill(std::begin(attributes.unit), std::end(attributes.unit), '\0');
    attributes.scaling = 0;
}

HResult PeelParameterFacade::start()
{
    // A restart goes through the full stop(), which also drops the registered observers. They have
    // to register again after each start, for example from onFacadeStarted().
    if (isStarted()) {
        stop();
    }
    m_mutex = std::make_unique<TMS::TMSMutex>();
    // Must exist before the loop, since each row's address is bound to this collection.
    m_fields = std::make_unique<MMSFUNC::FieldCollectionForQZ>();
    Expression::ExpressionCollection& expressions = inputListExpressions();
    for (std::int32_t row = 0; row < kRowCount; ++row) {
        const PpfRow& constant = kPpfRows[row];
        Entry& entry = m_entries[static_cast<std::size_t>(row)];
        // A row that cannot be bound enters neither map: hasKey() answers false for it and
        // getAccessor() gives an empty accessor. The other rows go on and start() still answers 0.
        if (hlib_failed(entry.address.setAddress(m_fields.get(), constant.field, nullptr, constant.path))) {
            (void)H_DBGBRK();
            continue;
        }
        // The kind comes from the bound address, so this lookup has to follow setAddress().
        const Expression::IExpression* expression =
            expressions.findExpression(static_cast<std::uint32_t>(entry.address.getKind()));
        // The accessor and its copies point to this record in m_entries instead of holding their
        // own, so after stop() they would see its zeros.
        entry.attributes.minimum = entry.address.getMinimum();
        entry.attributes.maximum = entry.address.getMaximum();
        entry.attributes.nominal = entry.address.getNominal();
        entry.attributes.defaultValue = entry.address.getDefault();
        entry.attributes.step = entry.address.getStep();
        entry.attributes.unitLength = 0;
        std::fill(std::begin(entry.attributes.unit), std::end(entry.attributes.unit), '\0');
        entry.attributes.scaling = static_cast<std::uint32_t>(entry.address.getScaling());
        // Cleared first because init() changes nothing when the expression is null. Such a row
        // still enters both maps, but with an empty accessor.
        entry.accessor = ParameterAccessor();
        (void)entry.accessor.init(&entry.address, expression, &entry.attributes, constant.keyId, constant.valueId,
                                  constant.firstIndexLevel, constant.secondIndexLevel);
        (void)m_byKey.emplace(std::make_pair(constant.keyId, constant.valueId), row);
        // Layout: field, depth, then the node id of each level, with unused places left at 0.
        // Element indices are left out, so one row matches a change on any of its channels or
        // ports. A row in field 3 at depth 2 gives 3, 2, two node ids and zeros.
        AddressKey key{};
        key[0] = constant.field;
        key[1] = entry.address.depth();
        for (std::uint32_t level = 0; level < entry.address.depth() && level < MMSFUNC::MMSAddress::kMaxLevels;
             ++level) {
            key[2 + level] = entry.address.getIds()[level];
        }
        (void)m_byAddress.emplace(key, row);
    }
    // Copied so that a listener may add or remove listeners meanwhile.
    const std::vector<IFacadeStateListener*> listeners = m_listeners;
    // Runs last, with both maps filled, so a listener can already fetch accessors, build key lists
    // and register observers.
    for (IFacadeStateListener* listener : listeners) {
        // Looks the listener up again because an earlier one may have removed it, and it may no
        // longer exist. Listeners added during the round are not called in it.
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end()) {
            listener->onFacadeStarted();
        }
    }
    return 0;
}

void PeelParameterFacade::stop()
{
    // Listeners are told before anything is cleared, so they can still use accessors and
    // unregister. This is their moment to drop accessor copies, whose addresses are about to lose
    // their field collection.
    if (isStarted()) {
        const std::vector<IFacadeStateListener*> listeners = m_listeners;
        for (IFacadeStateListener* listener : listeners) {
            if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end()) {
                listener->onFacadeStopping();
            }
        }
    }
    m_byKey.clear();
    m_byAddress.clear();
    for (Entry& entry : m_entries) {
        (void)entry.address.clear();
        // Nothing keeps pointing into the released memory.
        entry.accessor = ParameterAccessor();
        resetAttributes(entry.attributes);
    }
    // Released only after the loop has cleared each entry's address and accessor, which refer to
    // it.
    m_fields.reset();
    if (m_mutex != nullptr) {
        TMS::TMSMutexLocker lock(m_mutex.get());
        m_registry.clear();
    } else {
        m_registry.clear();
    }
    // The locker's scope has ended by now, so the mutex is unlocked before it is destroyed.
    m_mutex.reset();
}

ParameterAccessor PeelParameterFacade::getAccessor(std::int32_t keyId, std::int32_t valueId) const
{
    const auto it = m_byKey.find(std::make_pair(keyId, valueId));
    if (it == m_byKey.end()) {
        // The message says that this combination of key and value does not exist. It also appears
        // for valid pairs while the facade is stopped, since the map is then empty.
        qDebug().noquote() << QString::fromUtf8("Key & Valueの組み合わせはありません。");
        return ParameterAccessor();
    }
    // Returns a copy, so the caller can set indices on it without moving the table's own accessor.
    return m_entries[static_cast<std::size_t>(it->second)].accessor;
}

bool PeelParameterFacade::hasKey(std::int32_t keyId, std::int32_t valueId) const
{
    // Unlike getAccessor(), logs nothing for an unknown pair, so it suits plain tests.
    return m_byKey.find(std::make_pair(keyId, valueId)) != m_byKey.end();
}

HResult PeelParameterFacade::registerObserver(IParameterObserver* observer, const ParameterKeyList& keys)
{
    if (observer == nullptr) {
        return 0x80000000u;
    }
    TMS::TMSMutexLocker lock(m_mutex.get());
    // There is no test for duplicates: an observer registered twice is called twice for a change
    // that both key lists contain.
    m_registry.push_back({observer, keys});
    return 0;
}

HResult PeelParameterFacade::unregisterObserver(IParameterObserver* observer)
{
    if (observer == nullptr) {
        return 0x80000000u;
    }
    TMS::TMSMutexLocker lock(m_mutex.get());
    // Removes all registrations of the observer, however many there are. An observer that was not
    // registered also gives 0.
    m_registry.erase(std::remove_if(m_registry.begin(), m_registry.end(),
                                    [observer](const Registration& r) { return r.observer == observer; }),
                     m_registry.end());
    return 0;
}

HResult PeelParameterFacade::addStateListener(IFacadeStateListener* listener)
{
    if (listener == nullptr) {
        return 0x80000000u;
    }
    // A listener is kept once however often it is added, and it stays through stop() and start()
    // until it is removed.
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end()) {
        m_listeners.push_back(listener);
    }
    return 0;
}

HResult PeelParameterFacade::removeStateListener(IFacadeStateListener* listener)
{
    if (listener == nullptr) {
        return 0x80000000u;
    }
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
    return 0;
}

HResult PeelParameterFacade::notifyChange(std::uint32_t fieldIndex, const char* root, const std::uint32_t* nodeIds,
                                          const std::uint32_t* indices, std::uint32_t depth)
{
    // The depth limit also bounds the loop below, which writes one key place per level.
    if (root == nullptr || nodeIds == nullptr || indices == nullptr || depth == 0 ||
        depth > MMSFUNC::MMSAddress::kMaxLevels) {
        return 0x80000000u;
    }
    // Has to be built exactly as in start(), including the zeros in unused places, or the lookup
    // finds nothing.
    AddressKey key{};
    key[0] = fieldIndex;
    key[1] = depth;
    for (std::uint32_t level = 0; level < depth; ++level) {
        key[2 + level] = nodeIds[level];
    }
    const auto it = m_byAddress.find(key);
    // Changes to parameters outside the table end here, as do all changes while the facade is
    // stopped.
    if (it == m_byAddress.end()) {
        return 0x80000000u;
    }
    const PpfRow& constant = kPpfRows[it->second];
    // Picks the element index at a level of the path, or 0 where the row has no such level or the
    // path is too short. For a head-amp gain row with first level 1, indices 0, 7, 0, 0 give 7.
    // For a DCA assignment with levels 0 and 1, indices 12, 3 give channel 12 and group 3.
    const auto levelIndex = [&](std::int32_t level) -> std::int32_t {
        return level >= 0 && static_cast<std::uint32_t>(level) < depth
                   ? static_cast<std::int32_t>(indices[level])
                   : 0;
    };
    // Works on a copy so that the row's own accessor, from which getAccessor() serves its callers,
    // keeps its indices.
    ParameterAccessor accessor = m_entries[static_cast<std::size_t>(it->second)].accessor;
    (void)accessor.setIndex(levelIndex(constant.firstIndexLevel), 0);
    if (constant.secondIndexLevel >= 0) {
        (void)accessor.setIndex(levelIndex(constant.secondIndexLevel), 1);
    }
    // Held for the whole walk, so another thread that registers or unregisters waits until the
    // last observer has returned. Slow observers therefore delay it.
    TMS::TMSMutexLocker lock(m_mutex.get());
    // By position: an observer that breaks the rule and changes the registry
    // from inside its call costs a missed or repeated call, never a crash.
    for (std::size_t i = 0; i < m_registry.size(); ++i) {
        IParameterObserver* observer = m_registry[i].observer;
        // The filter uses the row's key and value id only; an observer interested in a single
        // channel has to check the accessor's index itself.
        if (observer != nullptr && m_registry[i].keys.contains(constant.keyId, constant.valueId)) {
            observer->onParameterChanged(accessor);
        }
    }
    // Also the answer when no observer asked for this pair.
    return 0;
}

}  // namespace PEEL
