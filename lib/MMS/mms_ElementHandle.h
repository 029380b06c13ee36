#pragma once

#include "mms_Root.h"
#include "mms_types.h"

#include <cstdint>

// One parameter element of a field, located once for repeated access (a
// fader moved again and again, a value polled on every delivery pass).
namespace MMS {

class Base;

// Made by Field::resolveElement and used by Field::setValueAt and
// Field::getValueAt, always under the field lock. It keeps the element's root,
// node ids and indices and the place they lead to. Every stop, start or root
// change of its field (a reload of the memory, a new definition) makes the
// kept place stale: the next use locates the element again from its root name,
// ids and indices and answers as a fresh locate would when that fails. The
// levels of the element's path that hold a link plug-in are kept with the
// place and renewed with it. A handle belongs to the field that made it
// (another field answers MMS_E_ARGUMENT).
class ElementHandle {
public:
    ElementHandle() = default;

    [[nodiscard]] bool isResolved() const { return m_base != nullptr; }
    [[nodiscard]] std::uint32_t depth() const { return m_count; }
    [[nodiscard]] const std::uint32_t* ids() const { return m_ids; }
    [[nodiscard]] const std::uint32_t* indices() const { return m_indices; }

private:
    friend class Base;

    const Base* m_base = nullptr;
    std::uint64_t m_stamp = 0;  // the field's layout stamp when located; 0 = stale
    Root* m_root = nullptr;
    bool m_firstRoot = false;  // made for the field's first root (no name given)
    char m_rootName[NAME_SIZE] = {};
    std::uint32_t m_ids[MAX_LEVELS] = {};
    std::uint32_t m_indices[MAX_LEVELS] = {};
    std::uint32_t m_count = 0;
    // The levels of the element's path that hold a link plug-in and their
    // plug-ins, so that a write visits only those. Links change only while
    // the field is stopped, which renews its layout stamp.
    LinkedLevels m_links;
    // What the writes through the handle last marked for the element.
    KeptMarking m_marked;
    ElementPosition m_pos{};
};

}  // namespace MMS
