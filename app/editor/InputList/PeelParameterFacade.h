#pragma once

#include "InputList/PeelParameterAccessor.h"
#include "ZorvanClientGUI.h"

#include "hlib_result.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace Expression {
class ExpressionCollection;
}
namespace MMSFUNC {
class FieldCollectionForQZ;
}
namespace TMS {
class TMSMutex;
}

// The input list's one road to the parameter memory: a fixed table of the 46
// parameters that the input-list tables show or edit, each named by a
// parameter key (key id: the kind of channel or port, 0-9; value id: the
// parameter, 1-69). While started, the facade hands out accessors by key and
// reports every changed parameter of its table to the observers interested
// in its key.
//
// The editor's client GUI installs the facade as its input-list change sink
// at start-up: it starts the facade when the memory becomes ready
// ("MMSState" 1), stops it before the memory goes ("MMSState" 2) and at
// shutdown, and offers it every changed parameter of the first 18 memory
// fields in its 30 ms delivery pass.
//
// Qt main thread only. The facade's mutex guards only the observer registry
// and is held while observers are called.
namespace PEEL {

// Told when the facade lets go of the memory and when it has bound its table
// to the memory again. Accessors taken before a stop point into memory that
// is released after it: a listener drops them in onFacadeStopping and takes
// new ones (and registers its observers again: a stop forgets every
// registration) in onFacadeStarted. The listener list survives a stop;
// listeners are called in the Qt main thread with no lock held and may add
// or remove listeners from inside the call.
class IFacadeStateListener {
public:
    virtual ~IFacadeStateListener() = default;
    virtual void onFacadeStopping() = 0;
    virtual void onFacadeStarted() = 0;
};

// An observer's interest: parameter keys, a key id with several value ids
// (a pair may occur twice).
class ParameterKeyList {
public:
    // Adds the pair when the facade's table holds it bound (so only while the
    // facade is started): 0, else 0x80000000 and no change.
    [[nodiscard]] HResult add(std::int32_t keyId, std::int32_t valueId);
    [[nodiscard]] bool contains(std::int32_t keyId, std::int32_t valueId) const;
    [[nodiscard]] bool isEmpty() const { return m_pairs.empty(); }
    [[nodiscard]] std::size_t size() const { return m_pairs.size(); }

private:
    std::multimap<std::int32_t, std::int32_t> m_pairs;
};

// The value expressions the facade's accessors use: the standard expressions
// of kinds 0-43, filled on first use and kept until the program ends.
Expression::ExpressionCollection& inputListExpressions();

class PeelParameterFacade : public ZORVAN::IInputListChangeSink {
public:
    static constexpr std::int32_t kRowCount = 46;

    // The process-wide facade, made on first use.
    static PeelParameterFacade& instance();

    // Binds the table to the memory of the current model: 0, or 0x80000000.
    // A row whose path does not resolve gives a debug-break report and stays
    // out of both lookups; a row whose parameter kind has no expression keeps
    // an empty accessor. Started again without a stop, the facade stops
    // first. The state listeners are told once the table is bound.
    HResult start() override;
    // Tells the state listeners, then unbinds every row, empties both lookups
    // and forgets every observer registration.
    void stop() override;
    // One changed parameter of the memory: calls, in registration order,
    // every observer whose key list holds the row's key, with an accessor set
    // to the changed element. 0x80000000 when a pointer is null, the depth is
    // 0 or no row of the table names the parameter (then nobody is called).
    HResult notifyChange(std::uint32_t fieldIndex, const char* root, const std::uint32_t* nodeIds,
                         const std::uint32_t* indices, std::uint32_t depth) override;

    [[nodiscard]] bool isStarted() const { return m_mutex != nullptr; }
    // A copy of the row's accessor (element index 0 on every level); for a
    // key the table lacks or has not bound, the debug line
    // "Key & Valueの組み合わせはありません。" and an empty accessor.
    [[nodiscard]] ParameterAccessor getAccessor(std::int32_t keyId, std::int32_t valueId) const;
    // True while the key's row is bound.
    [[nodiscard]] bool hasKey(std::int32_t keyId, std::int32_t valueId) const;

    // Registers a copy of the key list; a twice-registered observer is called
    // twice per change. 0, or 0x80000000 for a null observer.
    [[nodiscard]] HResult registerObserver(IParameterObserver* observer, const ParameterKeyList& keys);
    // Removes every registration of the observer (none is no error). 0, or
    // 0x80000000 for a null observer.
    [[nodiscard]] HResult unregisterObserver(IParameterObserver* observer);

    // State listeners (not owned), kept across stops. A listener added twice
    // is kept once. 0, or 0x80000000 for a null listener.
    [[nodiscard]] HResult addStateListener(IFacadeStateListener* listener);
    [[nodiscard]] HResult removeStateListener(IFacadeStateListener* listener);

    PeelParameterFacade(const PeelParameterFacade&) = delete;
    PeelParameterFacade& operator=(const PeelParameterFacade&) = delete;
    ~PeelParameterFacade() override;

private:
    struct Entry {
        ParameterAccessor accessor;
        MMSFUNC::MMSAddress address;
        Expression::ParameterAttributes attributes;
    };
    struct Registration {
        IParameterObserver* observer;
        ParameterKeyList keys;
    };
    // Field index, depth, then the node ids of every level.
    using AddressKey = std::array<std::uint32_t, 2 + MMSFUNC::MMSAddress::kMaxLevels>;

    PeelParameterFacade();
    static void resetAttributes(Expression::ParameterAttributes& attributes);

    std::array<Entry, kRowCount> m_entries;
    std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> m_byKey;
    std::map<AddressKey, std::int32_t> m_byAddress;
    std::vector<Registration> m_registry;
    std::vector<IFacadeStateListener*> m_listeners;
    std::unique_ptr<TMS::TMSMutex> m_mutex;
    std::unique_ptr<MMSFUNC::FieldCollectionForQZ> m_fields;
};

}  // namespace PEEL
