/*
 * Sets up the device memory of one model for a test and tears it down again. The constructor loads
 * the field definitions, publishes the fields in process-wide tables and gathers errors in result;
 * set, get, num and text then reach single elements by path. elementAddress goes through the
 * published table instead, so a CoreMemory must be alive when it is called. Because model, table
 * and broker are process-wide, two CoreMemory objects must not overlap.
 */
#pragma once

#include "ZorvanChInfo.h"
#include "ZorvanMMSFieldDescriptor.h"
#include "ZorvanProductInfo.h"

#include "devctrl_Broker.h"
#include "devctrl_MMSMutex.h"
#include "hlib_variant.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_MMSAddress.h"
#include "ThreadRepository.h"
#include "os_support.h"
#include "zv_source_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

namespace zctest {

// The nineteen memory fields of one model, built from the checked-in
// definitions as the device-control thread builds them, published in the
// field list and, when asked, registered with the memory broker.
class CoreMemory {
public:
    // Nothing is thrown or returned on failure, so a test should check result before it uses the
    // fields.
    CoreMemory(const char* model, std::uint32_t modelCode, bool withBroker = false) : m_withBroker(withBroker)
    {
        // Results are ORed together: a failure bit from one step survives later successes, though
        // the exact codes may blend.
        result |= m_os.result();
        (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(modelCode);
        const std::string dir = zvDescriptorDir(model);
        for (std::uint32_t i = 0; i < ZORVAN::kMMSFieldCount; ++i) {
            const ZORVAN::MMSFieldDescriptor* row = ZORVAN::getMMSFieldDescriptor(i);
            const char* name = row->name;
            const char* file = row->items[0].definitionFile;
            // All fields are given the same lock, the one in this object.
            m_fields[i] = std::make_unique<MMS::Field>(nullptr, &m_lock);
            // The lengths passed to the loader count the closing zero byte; the path calls in set
            // and get pass plain strlen.
            const auto n = static_cast<std::uint32_t>(std::strlen(name) + 1);
            result |= MMS::loadDefinitionFile(m_fields[i].get(), name, n, name, n, dir.c_str(),
                                              static_cast<std::uint32_t>(dir.size() + 1), file,
                                              static_cast<std::uint32_t>(std::strlen(file) + 1), MMS::LOAD_START);
        }
        // The collection receives the first 18 fields only, while the broker loop below runs to
        // kMMSFieldCount.
        MMS::Field* table[18] = {};
        for (std::uint32_t i = 0; i < 18; ++i) {
            table[i] = m_fields[i].get();
        }
        MMSFUNC::FieldCollectionForQZ::registerFields(table, 18);
        if (m_withBroker) {
            DeviceControl::Broker& broker = DeviceControl::Broker::getInstance();
            // The broker is a singleton, so what an earlier test registered is dropped before
            // init.
            broker.reset();
            result |= broker.init(&m_lock, nullptr);
            for (std::uint32_t i = 0; i < ZORVAN::kMMSFieldCount; ++i) {
                result |= broker.registerField(m_fields[i].get(), ZORVAN::getMMSFieldDescriptor(i)->name, 0, 0);
            }
        }
    }
    ~CoreMemory()
    {
        // The destructor body runs before the members go, so the table is emptied while the fields
        // it points to still exist.
        MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
        if (m_withBroker) {
            DeviceControl::Broker::getInstance().reset();
        }
        (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
    }
    CoreMemory(const CoreMemory&) = delete;
    CoreMemory& operator=(const CoreMemory&) = delete;

    // The index is not checked and must be below kMMSFieldCount; the field stays owned by this
    // object.
    MMS::Field* field(std::uint32_t index) { return m_fields[index].get(); }
    DeviceControl::MMSMutex& lock() { return m_lock; }
    static const char* root(std::uint32_t index) { return ZORVAN::getMMSFieldDescriptor(index)->name; }

    // Takes at most five indices, the size of idx. Levels not given are 0: {3, 1} is passed on as
    // 3, 1, 0, 0, 0.
    HResult set(std::uint32_t index, const char* path, const HVariant& value,
                std::initializer_list<std::uint32_t> indices)
    {
        std::uint32_t idx[5] = {};
        std::uint32_t n = 0;
        for (std::uint32_t i : indices) {
            idx[n++] = i;
        }
        const HResult r = field(index)->setValueByPath(value, root(index), path,
                                                       static_cast<std::uint32_t>(std::strlen(path)), idx, 5, 1, false,
                                                       0, 0, nullptr);
        // A result of 0x100 thus becomes 0, and a failure is returned unchanged, so tests can
        // compare with 0.
        return hlib_failed(r) ? r : 0;  // bit 8 only says that the value changed
    }
    HVariant get(std::uint32_t index, const char* path, std::initializer_list<std::uint32_t> indices)
    {
        std::uint32_t idx[5] = {};
        std::uint32_t n = 0;
        for (std::uint32_t i : indices) {
            idx[n++] = i;
        }
        HVariant v;
        const HResult r = field(index)->getValueByPath(&v, nullptr, root(index), path,
                                                       static_cast<std::uint32_t>(std::strlen(path)), idx, 5, false, 0);
        // Marks the test as failed but does not stop it; the caller still gets v back.
        EXPECT_FALSE(hlib_failed(r)) << path;
        return v;
    }
    std::int64_t num(std::uint32_t index, const char* path, std::initializer_list<std::uint32_t> indices)
    {
        const HVariant v = get(index, path, indices);
        // Unsigned values are widened without sign: 0xFFFFFFFF reads as 4294967295, while a signed
        // -1 stays -1.
        return v.getType() == HVariant::UInt32 ? static_cast<std::int64_t>(static_cast<std::uint32_t>(v.toInt()))
                                               : static_cast<std::int64_t>(v.toInt());
    }
    std::string text(std::uint32_t index, const char* path, std::initializer_list<std::uint32_t> indices)
    {
        const HVariant v = get(index, path, indices);
        // A value without text gives a visible marker, as building a std::string from null is not
        // allowed.
        return v.toString() != nullptr ? std::string(v.toString()) : std::string("<not text>");
    }

    HResult result = 0;

private:
    // The OS layer and thread repository behind the memory lock, first made
    // and last gone.
    TMS::TMSInitializer m_os;
    bool m_withBroker;
    // Declared before m_fields and so destroyed after them, since the fields were given its
    // address.
    DeviceControl::MMSMutex m_lock;
    std::unique_ptr<MMS::Field> m_fields[ZORVAN::kMMSFieldCount];
};

// An address of one element of a registered field.
inline MMSFUNC::MMSAddress elementAddress(std::uint32_t field, const char* path,
                                          std::initializer_list<std::int32_t> indices)
{
    MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::MMSAddress address(&fields, field, nullptr, path);
    std::uint32_t level = 0;
    for (std::int32_t i : indices) {
        // The message is built after level++ has run, so a failure on the first index reads "level
        // 1".
        EXPECT_EQ(0u, address.setIndex(level++, i)) << path << " level " << level;
    }
    return address;
}

}  // namespace zctest
