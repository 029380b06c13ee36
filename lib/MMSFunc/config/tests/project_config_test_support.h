/*
 * Gives project configuration tests a memory of real parameter fields, loaded from the QZ6
 * definition files. Constructing RealMemory loads one field per row of the QZ field table, and a
 * load that fails is recorded in ok. Tests then name a value by row, path and indices, which
 * address resolves for both set and get. capture and restore copy whole fields out and back, so
 * that repeated runs can start from the same contents.
 */
#pragma once

#include "mmsf_FieldCollection.h"

#include "hlib_variant.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "mmsf_FieldData.h"
#include "mmsf_MMSAddress.h"
#include "zv_source_dir.h"

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace ProjectConfigTest {

inline std::string descriptorFolder()
{
    return zvDescriptorDir("QZ6");
}

// The console's eighteen fields built from the real QZ6 definitions, each
// with one root named like the field.
class RealMemory : public MMSFUNC::FieldCollection {
public:
    // The row's name serves three times: as the field name, as its root and in the file name
    // "mms_<name>.xml". The lengths passed include the terminating zero, hence the + 1.
    RealMemory()
    {
        const std::string folder = descriptorFolder();
        for (std::uint32_t i = 0; i < MMSFUNC::FieldCollectionForQZ::kFieldCount; ++i) {
            const char* name = m_rows.getFieldInfo(i)->name;
            std::unique_ptr<MMS::Field> field(new MMS::Field(nullptr, nullptr));
            const std::string file = std::string("mms_") + name + ".xml";
            const auto n = static_cast<std::uint32_t>(std::strlen(name) + 1);
            const HResult r = MMS::loadDefinitionFile(field.get(), name, n, name, n, folder.c_str(),
                                                      static_cast<std::uint32_t>(folder.size() + 1), file.c_str(),
                                                      static_cast<std::uint32_t>(file.size() + 1), MMS::LOAD_START);
            ok = ok && hlib_succeeded(r);
            // The field is added even when its load failed, so that position i in m_fields stays
            // equal to row i of the table.
            m_fields.push_back(std::move(field));
        }
    }
    // The collection keeps ownership, so the pointer is valid only as long as this object. An
    // index past the end gives null.
    MMS::Field* getField(std::uint32_t index) const override
    {
        return index < m_fields.size() ? m_fields[index].get() : nullptr;
    }
    const MMSFUNC::FieldInfo* getFieldInfo(std::uint32_t index) const override { return m_rows.getFieldInfo(index); }
    std::uint32_t getCount() const override { return MMSFUNC::FieldCollectionForQZ::kFieldCount; }

    const char* rootOf(std::uint32_t row) const { return m_rows.getFieldInfo(row)->name; }

    // An address of path in the field of row with the given element indices.
    MMSFUNC::MMSAddress address(std::uint32_t row, const char* path, std::initializer_list<std::int32_t> indices) const
    {
        MMSFUNC::MMSAddress a;
        // If the path doesn't resolve, the address is returned without indices. set and get then
        // look at its field pointer to tell whether there is anything to access.
        if (hlib_succeeded(a.setAddress(getField(row), rootOf(row), path))) {
            std::uint32_t level = 0;
            for (std::int32_t index : indices) {
                (void)a.setIndex(level++, index);
            }
        }
        return a;
    }
    HResult set(std::uint32_t row, const char* path, std::initializer_list<std::int32_t> indices,
                const HVariant& value) const
    {
        const MMSFUNC::MMSAddress a = address(row, path, indices);
        if (a.getField() == nullptr) {
            return 0x80000000u;
        }
        // The address keeps its own index type, so the used levels are copied into the unsigned
        // array that the field call takes. Levels beyond the depth stay 0.
        std::uint32_t idx[MMS::MAX_LEVELS] = {};
        for (std::uint32_t i = 0; i < a.depth(); ++i) {
            idx[i] = static_cast<std::uint32_t>(a.getIndices()[i]);
        }
        return a.getField()->setValue(value, rootOf(row), a.getIds(), idx, a.depth(), 0, false, 0, 0, nullptr);
    }
    HVariant get(std::uint32_t row, const char* path, std::initializer_list<std::int32_t> indices) const
    {
        // The result of the read is dropped, so a path that doesn't resolve gives a
        // default-constructed variant. Callers can't tell the reason from the value.
        HVariant value;
        const MMSFUNC::MMSAddress a = address(row, path, indices);
        std::uint32_t idx[MMS::MAX_LEVELS] = {};
        for (std::uint32_t i = 0; i < a.depth(); ++i) {
            idx[i] = static_cast<std::uint32_t>(a.getIndices()[i]);
        }
        if (a.getField() != nullptr) {
            (void)a.getField()->getValue(&value, nullptr, rootOf(row), a.getIds(), idx, a.depth(), false, 0);
        }
        return value;
    }
    // The whole images of the fields of one backup kind, taken once and put
    // back the way a backup read applies them: a sweep that starts every run
    // from "the memory as loaded" restores it without reading and mapping a
    // backup file again each time.
    struct Images {
        // The two vectors run in parallel: data[k] is the image of the field in rows[k].
        std::vector<std::uint32_t> rows;
        std::vector<MMSFUNC::FieldData> data;
    };
    // Replaces whatever out held. It returns false if a field can't be captured, which leaves out
    // partly filled, and also if no field has the requested backup kind.
    bool capture(std::int32_t backupKind, Images* out) const
    {
        out->rows.clear();
        out->data.clear();
        for (std::uint32_t i = 0; i < getCount(); ++i) {
            if (getFieldInfo(i)->backupKind != backupKind) {
                continue;
            }
            out->rows.push_back(i);
            out->data.emplace_back();
            if (hlib_failed(out->data.back().captureWhole(getField(i), nullptr))) {
                return false;
            }
        }
        return !out->rows.empty();
    }
    // Stops applying at the first failure, because good && skips the later calls; fields restored
    // before that keep their new contents. Empty images count as a failure.
    bool restore(const Images& images) const
    {
        bool good = !images.rows.empty();
        for (std::size_t k = 0; k < images.rows.size(); ++k) {
            // Applying works on a copy, so the captured images stay as they were and can be
            // restored again for the next run.
            MMSFUNC::FieldData copy(images.data[k]);
            good = good && hlib_succeeded(copy.applyWhole(getField(images.rows[k]), nullptr, nullptr, 0, false,
                                                          false, true));
        }
        return good;
    }

    // Turns false if any definition failed to load and never returns to true, so check it before
    // relying on the fields.
    bool ok = true;

private:
    MMSFUNC::FieldCollectionForQZ m_rows;
    std::vector<std::unique_ptr<MMS::Field>> m_fields;
};

}  // namespace ProjectConfigTest
