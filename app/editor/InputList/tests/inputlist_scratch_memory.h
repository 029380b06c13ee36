/*
 * Builds one field for each descriptor row, loads its definition under a shared lock, then
 * registers the field pointers with the process-wide field collection. Reads and writes afterwards
 * go straight to a field by descriptor index and path. The registration and the product model are
 * global state which the destructor resets, so two of these objects must not be alive at once.
 */
#pragma once

// The memory of one console model built from the source tree's definitions
// and published in the console's field list, with no broker and no GUI
// system: what the input-list scene, benchmark and fuzz target run the
// facade and the models on. Brings the OS layer up and down with it.

#include "ZorvanMMSFieldDescriptor.h"
#include "ZorvanProductInfo.h"

#include "ThreadRepository.h"
#include "devctrl_MMSMutex.h"
#include "hlib_variant.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "mmsf_FieldCollection.h"
#include "zv_source_dir.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

namespace InputListScratch {

class Memory {
public:
    Memory(const char* model, std::uint32_t modelCode)
    {
        result |= m_os.result();
        (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(modelCode);
        const std::string dir = zvDescriptorDir(model);
        for (std::uint32_t i = 0; i < ZORVAN::kMMSFieldCount; ++i) {
            const ZORVAN::MMSFieldDescriptor* row = ZORVAN::getMMSFieldDescriptor(i);
            const char* name = row->name;
            const char* file = row->items[0].definitionFile;
            m_fields[i] = std::make_unique<MMS::Field>(nullptr, &m_lock);
            // These lengths count the terminating zero, unlike the path and text lengths in set()
            // and setText().
            const auto n = static_cast<std::uint32_t>(std::strlen(name) + 1);
            result |= MMS::loadDefinitionFile(m_fields[i].get(), name, n, name, n, dir.c_str(),
                                              static_cast<std::uint32_t>(dir.size() + 1), file,
                                              static_cast<std::uint32_t>(std::strlen(file) + 1), MMS::LOAD_START);
        }
        // The table is filled from the front of m_fields, so the collection's field count must not
        // exceed kMMSFieldCount.
        MMS::Field* table[MMSFUNC::FieldCollectionForQZ::kFieldCount] = {};
        for (std::uint32_t i = 0; i < MMSFUNC::FieldCollectionForQZ::kFieldCount; ++i) {
            table[i] = m_fields[i].get();
        }
        MMSFUNC::FieldCollectionForQZ::registerFields(table, MMSFUNC::FieldCollectionForQZ::kFieldCount);
    }
    ~Memory()
    {
        // The destructor body runs before the members are destroyed, so the collection lets go of
        // the field pointers while the fields still exist.
        MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
        (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
    }
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;

    MMS::Field* field(std::uint32_t index) { return m_fields[index].get(); }

    // Writes one parameter by path (relative to the field's root) and the
    // element index of each level.
    HResult set(std::uint32_t index, const char* path, const HVariant& value,
                std::initializer_list<std::uint32_t> indices)
    {
        // Levels the caller leaves out stay 0 and a sixth or later index is dropped: {0, 11}
        // becomes 0, 11, 0, 0, 0.
        std::uint32_t idx[5] = {};
        std::uint32_t n = 0;
        for (std::uint32_t i : indices) {
            if (n < 5) {
                idx[n++] = i;
            }
        }
        const char* root = ZORVAN::getMMSFieldDescriptor(index)->name;
        const HResult r = field(index)->setValueByPath(value, root, path, static_cast<std::uint32_t>(std::strlen(path)),
                                                       idx, 5, 1, false, 0, 0, nullptr);
        // Only codes with the top bit set count as failures; a nonzero success code such as 1
        // comes back as 0, so callers can compare with 0.
        return (r & 0x80000000u) != 0 ? r : 0;
    }
    HResult setText(std::uint32_t index, const char* path, const char* text,
                    std::initializer_list<std::uint32_t> indices)
    {
        return set(index, path, HVariant(text, static_cast<int>(std::strlen(text))), indices);
    }
    HVariant get(std::uint32_t index, const char* path, std::initializer_list<std::uint32_t> indices)
    {
        std::uint32_t idx[5] = {};
        std::uint32_t n = 0;
        for (std::uint32_t i : indices) {
            if (n < 5) {
                idx[n++] = i;
            }
        }
        const char* root = ZORVAN::getMMSFieldDescriptor(index)->name;
        HVariant v;
        (void)field(index)->getValueByPath(&v, nullptr, root, path, static_cast<std::uint32_t>(std::strlen(path)), idx,
                                           5, false, 0);
        return v;
    }

    // Codes from the OS start and every load are ORed together, so only a test against 0 is
    // meaningful, not the exact value.
    HResult result = 0;

private:
    // Members are destroyed in reverse order: the fields go first, then the lock they point to,
    // and the OS layer last.
    TMS::TMSInitializer m_os;
    DeviceControl::MMSMutex m_lock;
    std::unique_ptr<MMS::Field> m_fields[ZORVAN::kMMSFieldCount];
};

}  // namespace InputListScratch
