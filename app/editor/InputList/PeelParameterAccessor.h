#pragma once

#include "mmsf_MMSAddress.h"

#include "expr_IExpression.h"
#include "hlib_result.h"
#include "hlib_variant.h"

#include <QByteArray>

#include <cstdint>

// The input list's handle of one parameter and the callback through which the
// input-list parameter facade reports a changed one. Qt main thread only.
namespace PEEL {

// One parameter of the facade's table, as the input-list models use it: the
// bound address with the element indices the holder set, the value
// expression of the parameter's kind, the attribute record of the table row
// (both shared with the row, not owned), the parameter key and the positions
// of the two index levels (channel or port, DCA group; -1 when absent).
//
// A value type: a copy shares the expression and the attribute record with
// the table row. The empty accessor (default construction) is bound to
// nothing: reads give empty values and writes answer 0x80000000.
class ParameterAccessor {
public:
    ParameterAccessor() = default;
    virtual ~ParameterAccessor() = default;
    ParameterAccessor(const ParameterAccessor&) = default;
    ParameterAccessor& operator=(const ParameterAccessor&) = default;

    // 0x80000000 and no change when an argument is null; otherwise copies the
    // address, keeps the rest and answers 0.
    [[nodiscard]] HResult init(const MMSFUNC::MMSAddress* address, const Expression::IExpression* expression,
                               const Expression::ParameterAttributes* attributes, std::int32_t keyId,
                               std::int32_t valueId, std::int32_t firstIndexLevel, std::int32_t secondIndexLevel);

    // Key, value id, depth, node ids and element indices of every level,
    // level count, both index levels, expression and attribute record equal.
    [[nodiscard]] bool isEqual(const ParameterAccessor& other) const;
    [[nodiscard]] bool isEmpty() const { return m_expression == nullptr || !m_address.isBound(); }

    [[nodiscard]] std::int32_t keyId() const { return m_keyId; }
    [[nodiscard]] std::int32_t valueId() const { return m_valueId; }
    [[nodiscard]] std::int32_t indexLevelCount() const { return m_indexLevelCount; }
    [[nodiscard]] std::int32_t firstIndexLevel() const { return m_firstIndexLevel; }
    [[nodiscard]] std::int32_t secondIndexLevel() const { return m_secondIndexLevel; }
    [[nodiscard]] const MMSFUNC::MMSAddress& address() const { return m_address; }
    [[nodiscard]] const Expression::IExpression* expression() const { return m_expression; }
    [[nodiscard]] const Expression::ParameterAttributes* attributes() const { return m_attributes; }

    // The element index of the first (which 0) or second (which 1) index
    // level; -1 when the accessor has no such level.
    [[nodiscard]] std::int32_t index(std::int32_t which) const;
    // Sets the element index of the first (which 0) or second (which 1) index
    // level: the address's result (0x80000000 for an index out of the level's
    // range); another which, or a level the accessor lacks: 0x80000000 and no
    // change.
    [[nodiscard]] HResult setIndex(std::int32_t index, std::int32_t which);

    // The value at the address; empty when it cannot be read.
    [[nodiscard]] HVariant getValue() const;
    // The value as a 32-bit integer; 0 when it is no integer.
    [[nodiscard]] std::int32_t getInt() const;
    // The value's text; empty when it is no string.
    [[nodiscard]] QByteArray getString() const;

    // Writes through the address (0x8000000e when the user level forbids the
    // write); 0x80000000 for an empty accessor.
    [[nodiscard]] HResult setValue(const HVariant& value);
    [[nodiscard]] HResult setInt(std::int32_t value);
    // Writes the parameter's default as setValue does.
    [[nodiscard]] HResult resetToDefault();

private:
    MMSFUNC::MMSAddress m_address;
    const Expression::IExpression* m_expression = nullptr;
    const Expression::ParameterAttributes* m_attributes = nullptr;
    std::int32_t m_keyId = 0;
    std::int32_t m_valueId = 0;
    std::int32_t m_indexLevelCount = 0;
    std::int32_t m_firstIndexLevel = -1;
    std::int32_t m_secondIndexLevel = -1;
};

// Told by the facade of a changed parameter of its table: the accessor names
// the changed element (both levels set for a DCA assignment). Called in the
// Qt main thread while the facade walks its registry: an observer neither
// registers nor unregisters from inside the call, and unregisters before it
// is destroyed.
class IParameterObserver {
public:
    virtual ~IParameterObserver() = default;
    virtual void onParameterChanged(ParameterAccessor accessor) = 0;
};

}  // namespace PEEL
