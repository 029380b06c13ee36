/*
 * Gives tests a set of linked memory fields for one model. Construction selects the model, loads a
 * definition for each linked index, registers the fields, attaches the plug-ins, starts the fields
 * and finally builds the links. It goes on after a bad result, so a test has to look at the four
 * result members before relying on the fields. Values are then written and read by path through
 * the same fields, and destruction withdraws the registration.
 */
#pragma once

#include "ZorvanMMSLinkPlugin.h"
#include "ZorvanProductInfo.h"

#include "devctrl_MMSMutex.h"
#include "mmsf_FieldCollection.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "zv_os_layer.h"
#include "zv_source_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

namespace zvtest {

// The linked memory fields of one console model, built from the checked-in
// definition files, published in the field list and linked by a plug-in
// manager exactly as the device-control thread does it.
class LinkedMemory {
public:
    // Indices into the field list and, at the same time, slots of m_fields, so each has to stay
    // below 18. The slots not named here, such as 2 and 4, remain null.
    static constexpr std::uint32_t kLinked[] = {0, 1, 3, 5, 6, 12};

    explicit LinkedMemory(const char* model = "QZ6", std::uint32_t modelCode = ZORVAN::ZorvanProductInfo::kModelQZ6)
    {
        (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(modelCode);
        const std::string dir = zvDescriptorDir(model);
        MMSFUNC::FieldCollectionForQZ list;
        for (std::uint32_t index : kLinked) {
            const char* name = list.getFieldInfo(index)->name;
            const std::string file = std::string("mms_") + name + ".xml";
            m_fields[index] = std::make_unique<MMS::Field>(nullptr, &m_lock);
            // The lengths passed to the loader include the terminating zero: a name of three
            // characters gives 4.
            const auto n = static_cast<std::uint32_t>(std::strlen(name) + 1);
            // Results are OR-ed over the loop: the sum is 0 only if each load returned 0. After
            // several failures the codes are blended, so test it for failure and not for a
            // particular code.
            loadResult |= MMS::loadDefinitionFile(m_fields[index].get(), name, n, name, n, dir.c_str(),
                                                  static_cast<std::uint32_t>(dir.size() + 1), file.c_str(),
                                                  static_cast<std::uint32_t>(file.size() + 1), MMS::LOAD_FINISH);
        }
        MMS::Field* table[18] = {};
        for (std::uint32_t i = 0; i < 18; ++i) {
            table[i] = m_fields[i].get();
        }
        MMSFUNC::FieldCollectionForQZ::registerFields(table, 18);
        // Plug-ins are registered while the fields are defined, then the
        // fields start.
        for (std::uint32_t index : kLinked) {
            // Each field gets its plug-in before it starts, and the links are built only when the
            // whole loop is through.
            attachResult |= manager.attachToField(m_fields[index].get(), index);
            startResult |= m_fields[index]->start(true);
        }
        buildResult = manager.build(&m_list);
    }
    ~LinkedMemory()
    {
        // Withdraw the table first, so that the list no longer holds pointers to the fields
        // destroyed below.
        MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
        for (auto& f : m_fields) {
            f.reset();  // detaches the plug-ins, which the manager still holds
        }
    }
    LinkedMemory(const LinkedMemory&) = delete;
    LinkedMemory& operator=(const LinkedMemory&) = delete;

    MMS::Field* field(std::uint32_t index) { return m_fields[index].get(); }
    const char* root(std::uint32_t index) { return m_list.getFieldInfo(index)->name; }
    MMSFUNC::FieldCollection* list() { return &m_list; }
    DeviceControl::MMSMutex& lock() { return m_lock; }

    HResult set(std::uint32_t index, const char* path, HVariant value, std::initializer_list<std::uint32_t> indices)
    {
        // Five indices are passed on whatever the list holds, up to five; the rest are zero, so
        // {2, 1} becomes 2, 1, 0, 0, 0.
        std::uint32_t idx[5] = {};
        std::uint32_t n = 0;
        for (std::uint32_t i : indices) {
            idx[n++] = i;
        }
        return field(index)->setValueByPath(value, root(index), path, static_cast<std::uint32_t>(std::strlen(path)),
                                            idx, 5, 1, false, 0, 0, nullptr);
    }
    std::int32_t get(std::uint32_t index, const char* path, std::initializer_list<std::uint32_t> indices)
    {
        std::uint32_t idx[5] = {};
        std::uint32_t n = 0;
        for (std::uint32_t i : indices) {
            idx[n++] = i;
        }
        HVariant v;
        const HResult r = field(index)->getValueByPath(&v, nullptr, root(index), path,
                                                       static_cast<std::uint32_t>(std::strlen(path)), idx, 5, false, 0);
        // A failed read marks the test as failed and names the path, but the test carries on with
        // whatever the variant converts to.
        EXPECT_FALSE(hlib_failed(r)) << path;
        return v.toInt();
    }
    // Mixing shorthands.
    HResult mix(const char* path, HVariant value, std::initializer_list<std::uint32_t> indices)
    {
        return set(0, path, value, indices);
    }
    std::int32_t mix(const char* path, std::initializer_list<std::uint32_t> indices) { return get(0, path, indices); }

    HResult loadResult = 0;
    HResult attachResult = 0;
    HResult startResult = 0;
    HResult buildResult = 0;

private:
    // The fields hold its address. It is declared before them and is therefore destroyed after
    // them.
    DeviceControl::MMSMutex m_lock;

public:
    ZORVAN::ZorvanMMSLinkPluginManager manager;  // outlives the fields

private:
    std::unique_ptr<MMS::Field> m_fields[18];
    MMSFUNC::FieldCollectionForQZ m_list;
};

}  // namespace zvtest
