/*
 * Reads and writes one parameter through its own copy of an address, with the row's expression and
 * attribute record kept as plain pointers. After init() binds it, the holder picks the element
 * with setIndex() and then calls the read and write methods, which work on whatever indices the
 * address carries at that moment. setInt() and resetToDefault() both end in setValue(), so its
 * checks apply to them too.
 */
#include "InputList/PeelParameterAccessor.h"

namespace PEEL {

HResult ParameterAccessor::init(const MMSFUNC::MMSAddress* address, const Expression::IExpression* expression,
                                const Expression::ParameterAttributes* attributes, std::int32_t keyId,
                                std::int32_t valueId, std::int32_t firstIndexLevel, std::int32_t secondIndexLevel)
{
    if (address == nullptr || expression == nullptr || attributes == nullptr) {
        return 0x80000000u;
    }
    m_address = *address;
    m_expression = expression;
    m_attributes = attributes;
    m_keyId = keyId;
    m_valueId = valueId;
    m_firstIndexLevel = firstIndexLevel;
    m_secondIndexLevel = secondIndexLevel;
    // Positions start at 0 and -1 means absent: levels 0 and 1 give 2, levels 1 and -1 give 1.
    m_indexLevelCount = (firstIndexLevel >= 0 ? 1 : 0) + (secondIndexLevel >= 0 ? 1 : 0);
    return 0;
}

bool ParameterAccessor::isEqual(const ParameterAccessor& other) const
{
    // The pointers are compared by identity, so two attribute records with the same contents still
    // count as different.
    if (m_keyId != other.m_keyId || m_valueId != other.m_valueId || m_indexLevelCount != other.m_indexLevelCount ||
        m_firstIndexLevel != other.m_firstIndexLevel || m_secondIndexLevel != other.m_secondIndexLevel ||
        m_expression != other.m_expression || m_attributes != other.m_attributes) {
        return false;
    }
    const std::uint32_t depth = m_address.depth();
    if (depth != other.m_address.depth()) {
        return false;
    }
    const std::uint32_t* ids = m_address.getIds();
    const std::uint32_t* otherIds = other.m_address.getIds();
    const std::int32_t* indices = m_address.getIndices();
    const std::int32_t* otherIndices = other.m_address.getIndices();
    for (std::uint32_t level = 0; level < depth && level < MMSFUNC::MMSAddress::kMaxLevels; ++level) {
        if (ids[level] != otherIds[level] || indices[level] != otherIndices[level]) {
            return false;
        }
    }
    return true;
}

std::int32_t ParameterAccessor::index(std::int32_t which) const
{
    // Maps which to a position in the path. With a first level of 1, which 0 reads the index of
    // the path's second element.
    const std::int32_t level = which == 0 ? m_firstIndexLevel : (which == 1 ? m_secondIndexLevel : -1);
    if (level < 0 || isEmpty()) {
        return -1;
    }
    return m_address.getIndex(static_cast<std::uint32_t>(level));
}

HResult ParameterAccessor::setIndex(std::int32_t index, std::int32_t which)
{
    // A default-constructed accessor has both positions at -1, so it fails the next test without
    // an isEmpty() check.
    const std::int32_t level = which == 0 ? m_firstIndexLevel : (which == 1 ? m_secondIndexLevel : -1);
    if (level < 0) {
        return 0x80000000u;
    }
    return m_address.setIndex(static_cast<std::uint32_t>(level), index);
}

HVariant ParameterAccessor::getValue() const
{
    if (isEmpty()) {
        return HVariant();
    }
    // The result code is dropped, so a failed read shows only in the returned variant.
    HResult result = 0;
    return m_address.getValue(&result);
}

std::int32_t ParameterAccessor::getInt() const
{
    // A stored 0 and a failed conversion look the same to the caller.
    bool ok = false;
    const std::int32_t value = getValue().toInt(&ok);
    return ok ? value : 0;
}

QByteArray ParameterAccessor::getString() const
{
    // The variant stays in a local because the text pointer may refer into it until QByteArray has
    // copied the characters.
    const HVariant value = getValue();
    const char* text = value.toString();
    return text != nullptr ? QByteArray(text) : QByteArray();
}

HResult ParameterAccessor::setValue(const HVariant& value)
{
    if (isEmpty()) {
        return 0x80000000u;
    }
    return m_address.setValue(value, 0, true, 0, 0);
}

HResult ParameterAccessor::setInt(std::int32_t value) { return setValue(HVariant(value)); }

HResult ParameterAccessor::resetToDefault()
{
    if (isEmpty()) {
        return 0x80000000u;
    }
    HResult result = 0;
    const HVariant value = m_address.getDefault(&result);
    // Stops here so that a default which could not be read is not written over the current value.
    if (hlib_failed(result)) {
        return result;
    }
    return setValue(value);
}

}  // namespace PEEL
