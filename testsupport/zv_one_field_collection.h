#pragma once

// A field collection of one field (index 0, backup kind 1) under the name it
// is given: what a test of a backup, a layout or an import of one field
// hands the reader.

#include "mmsf_FieldCollection.h"

namespace zvtest {

class OneFieldCollection : public MMSFUNC::FieldCollection {
public:
    // name must outlive the collection (a literal).
    OneFieldCollection(MMS::Field* field, const char* name) : m_field(field), m_info{0, name, name, 1, 1} {}
    MMS::Field* getField(std::uint32_t index) const override { return index == 0 ? m_field : nullptr; }
    const MMSFUNC::FieldInfo* getFieldInfo(std::uint32_t index) const override
    {
        return index == 0 ? &m_info : &MMSFUNC::kEmptyFieldInfo;
    }
    std::uint32_t getCount() const override { return 1; }

private:
    MMS::Field* m_field;
    MMSFUNC::FieldInfo m_info;
};

}  // namespace zvtest
