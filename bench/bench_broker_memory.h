/*
 * Constructing the object does all the work: it picks the model, resets and initialises the broker
 * singleton with one lock, then creates, loads and registers the fields in descriptor order. The
 * object keeps ownership and hands out raw pointers, so it must outlive their use. A failed step
 * does not stop the loop, so callers check result before using mixing().
 */
#pragma once
// The nineteen fields of the QZ6 built from the real definitions and
// registered with the broker, as the device-control thread does: the memory
// under the GUI benchmarks.

#include "ThreadRepository.h"
#include "ZorvanMMSFieldDescriptor.h"
#include "ZorvanProductInfo.h"
#include "devctrl_Broker.h"
#include "devctrl_MMSMutex.h"
#include "hlib_result.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "mmsf_FieldCollection.h"
#include "zv_source_dir.h"

#include <cstring>
#include <memory>
#include <string>

class BrokerQZ6Memory {
public:
    BrokerQZ6Memory()
    {
        result |= m_os.result();
        (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
        const std::string dir = zvDescriptorDir("QZ6");
        DeviceControl::Broker& broker = DeviceControl::Broker::getInstance();
        broker.reset();
        result |= broker.init(&m_lock, nullptr);
        MMS::Field* table[18] = {};
        for (std::uint32_t i = 0; i < ZORVAN::kMMSFieldCount; ++i) {
            const ZORVAN::MMSFieldDescriptor* row = ZORVAN::getMMSFieldDescriptor(i);
            m_fields[i] = std::make_unique<MMS::Field>(nullptr, &m_lock);
            // Lengths passed to the loader count the terminating NUL, so a five-letter name gives
            // 6.
            const auto n = static_cast<std::uint32_t>(std::strlen(row->name) + 1);
            const char* file = row->items[0].definitionFile;
            result |= MMS::loadDefinitionFile(m_fields[i].get(), row->name, n, row->name, n, dir.c_str(),
                                              static_cast<std::uint32_t>(dir.size() + 1), file,
                                              static_cast<std::uint32_t>(std::strlen(file) + 1), MMS::LOAD_START);
            result |= broker.registerField(m_fields[i].get(), row->name, 0, 0);
            // The table has 18 slots, so the nineteenth field, index 18, is registered with the
            // broker only.
            if (i < 18) {
                table[i] = m_fields[i].get();
            }
        }
        MMSFUNC::FieldCollectionForQZ::registerFields(table, 18);
    }
    BrokerQZ6Memory(const BrokerQZ6Memory&) = delete;
    BrokerQZ6Memory& operator=(const BrokerQZ6Memory&) = delete;

    MMS::Field* mixing() { return m_fields[0].get(); }
    HResult result = 0;

private:
    // Members are destroyed in reverse order: the fields first, then the lock they were given,
    // then this.
    TMS::TMSInitializer m_os;
    DeviceControl::MMSMutex m_lock;
    std::unique_ptr<MMS::Field> m_fields[ZORVAN::kMMSFieldCount];
};
