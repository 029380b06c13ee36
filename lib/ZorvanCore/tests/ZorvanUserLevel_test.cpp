/*
 * Follows one permission bit from the user level word in the Security field, through a user level
 * filter and the installed write check, to the answer of ModelCore::setValue in the Mixing field.
 * The fields are loaded from the QZ6 definition files, so addresses and defaults are the real
 * ones. A refused write must leave the value as it was and raise a warning, while a neighbouring
 * channel stays writable. The filter sees a changed word only after update, and removing the
 * filter lifts the refusal.
 */
#include "ZorvanUserLevel.h"
#include "zorvancore_warning_session.h"

#include "ModelCore.h"
#include "ThreadRepository.h"
#include "WritePermission.h"
#include "hlib_variant.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "mmsf_Exclusive.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_RecursiveMutex.h"
#include "mmsf_UserLevelImplForQZ.h"
#include "wmsg_WarningManager.h"
#include "wmsg_WarningMessageTable.h"
#include "zv_source_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The console's fields from the real QZ6 definitions, one root per field
// named like the field.
class ZulMemory : public MMSFUNC::FieldCollection {
public:
    ZulMemory()
    {
        const std::string folder = zvDescriptorDir("QZ6");
        for (std::uint32_t i = 0; i < MMSFUNC::FieldCollectionForQZ::kFieldCount; ++i) {
            const char* name = m_rows.getFieldInfo(i)->name;
            std::unique_ptr<MMS::Field> field(new MMS::Field(nullptr, nullptr));
            const std::string file = std::string("mms_") + name + ".xml";
            // The lengths handed to the loader include the terminating null.
            const auto n = static_cast<std::uint32_t>(std::strlen(name) + 1);
            // After a failed load the && skips the remaining files, but each field is still added
            // to the list, so an index keeps matching its row. A test has to check ok before it
            // uses the fields.
            ok = ok && hlib_succeeded(MMS::loadDefinitionFile(
                           field.get(), name, n, name, n, folder.c_str(), static_cast<std::uint32_t>(folder.size() + 1),
                           file.c_str(), static_cast<std::uint32_t>(file.size() + 1), MMS::LOAD_START));
            m_fields.push_back(std::move(field));
        }
    }
    MMS::Field* getField(std::uint32_t index) const override
    {
        // An index past the last field gives null.
        return index < m_fields.size() ? m_fields[index].get() : nullptr;
    }
    const MMSFUNC::FieldInfo* getFieldInfo(std::uint32_t index) const override { return m_rows.getFieldInfo(index); }
    std::uint32_t getCount() const override { return MMSFUNC::FieldCollectionForQZ::kFieldCount; }
    bool ok = true;

private:
    // Supplies only the descriptions of the fields; the fields handed out are the ones this class
    // loads and owns.
    MMSFUNC::FieldCollectionForQZ m_rows;
    std::vector<std::unique_ptr<MMS::Field>> m_fields;
};

class ZulWarnings : public WMSG::IWarningMessageCallback {
public:
    HResult onWarning(const char* identifier, int, int, const char*) override
    {
        ids.insert(identifier);
        return 0;
    }
    // Holds each identifier once, however often its warning is raised.
    std::set<std::string> ids;
};

// A user level that forbids a parameter makes the model framework's write
// answer 0x8000000b, from the Security field to ModelCore.
TEST(ZorvanUserLevelFilter, ForbiddenParameterRefusesTheModelWrite)
{
    ZulMemory memory;
    ASSERT_TRUE(memory.ok);
    MMS::Field* security = memory.getField(5);
    std::uint32_t target[16] = {};
    // Works on the same Security field that the filter reads through memory, so words written here
    // reach the filter.
    ModelFramework::ModelCore securityCore(security, false, "Security", 0x40000000u);
    ASSERT_EQ(securityCore.parseAddress(target, 16, "UserAccount:0/QZ:0/UserLevel:0/InputChannel:3/Target:0", 128),
              0u);
    // Bit 6 (fader) clear for input channel 3 of user level 0.
    ASSERT_FALSE(hlib_failed(securityCore.setValue(target, 16, HVariant(~(std::uint32_t{1} << 6)), 0)));

    MMSFUNC::installUserLevelImplsForQZ();
    MMSFUNC::RecursiveMutex lock("UserLevelFilter");
    // Declared after the memory and the lock it is given by address, so it is destroyed before
    // them.
    MMSFUNC::ExclusiveUserLevelFilter filter;
    ASSERT_EQ(filter.initialize(&memory, &lock), 0u);
    // The makers are needed only while initialize builds the filter, and they are process-wide, so
    // they are taken out at once.
    MMSFUNC::setUserLevelImplMaker(nullptr);
    MMSFUNC::setUserLevelFilterImplMaker(nullptr);

    TMS::TMSInitializer init;
    ASSERT_EQ(init.result(), 0u);
    WMSG::WarningMessageTableStatic table;
    ASSERT_EQ(table.init("English", WMSG::systemWarningRows(), WMSG::systemWarningRowCount()), 0u);
    ZulWarnings recorder;
    const zctest::WarningSession session(&table, &recorder);
    ASSERT_EQ(session.result, 0u);

    // The filter and the write check are process-wide: taken away again at
    // the end of the test, an early return included.
    struct ZulInstalled {
        ~ZulInstalled()
        {
            // Runs before filter is destroyed, as installed is declared later, so the process-wide
            // pointer is gone before its target.
            ZORVAN::ZorvanUserLevel::setUserLevelFilter(nullptr);
            ZORVAN::ZorvanUserLevel::removeWriteCheck();
        }
    } installed;
    ZORVAN::ZorvanUserLevel::setUserLevelFilter(&filter);
    ZORVAN::ZorvanUserLevel::installWriteCheck();
    EXPECT_EQ(ZORVAN::ZorvanUserLevel::getUserLevelFilter(), &filter);

    ModelFramework::ModelCore mixing(memory.getField(0), false, "Mixing", 0x40000000u);
    std::uint32_t fader3[16] = {};
    std::uint32_t fader4[16] = {};
    ASSERT_EQ(mixing.parseAddress(fader3, 16, "InputChannel:3/Fader:0/Level:0", 64), 0u);
    // Channel 4 is the control case: its word was not touched, so the same kind of write has to
    // pass.
    ASSERT_EQ(mixing.parseAddress(fader4, 16, "InputChannel:4/Fader:0/Level:0", 64), 0u);
    HResult err = 1;
    const std::int32_t before = mixing.getValue(fader3, 16, false, nullptr, &err).toInt();
    // The new value is picked to differ from the old one (-100 when it was 0, otherwise 0), so a
    // write that slipped through would show in the next read.
    EXPECT_EQ(mixing.setValue(fader3, 16, HVariant(before == 0 ? std::int32_t{-100} : std::int32_t{0}), 0),
              0x8000000bu);
    EXPECT_EQ(mixing.getValue(fader3, 16, false, nullptr, &err).toInt(), before);
    // The warning comes from the refused setValue itself; the test makes no separate call to raise
    // it.
    EXPECT_EQ(recorder.ids.count("WMID_PERMISSION_DENIED"), 1u);
    EXPECT_FALSE(hlib_failed(mixing.setValue(fader4, 16, HVariant(std::int32_t{-100}), 0)));
    EXPECT_EQ(mixing.getValue(fader4, 16, false, nullptr, &err).toInt(), -100);

    // The permission restored in the Security field takes effect at the next
    // update; without an active filter everything is permitted again.
    ASSERT_FALSE(hlib_failed(securityCore.setValue(target, 16, HVariant(~std::uint32_t{0}), 0)));
    ASSERT_EQ(filter.update(), 0u);
    EXPECT_FALSE(hlib_failed(mixing.setValue(fader3, 16, HVariant(std::int32_t{-200}), 0)));
    // Clears the whole word, bit 6 with it, to show that update also takes permissions away and
    // not only gives them back.
    ASSERT_FALSE(hlib_failed(securityCore.setValue(target, 16, HVariant(std::uint32_t{0}), 0)));
    ASSERT_EQ(filter.update(), 0u);
    EXPECT_EQ(mixing.setValue(fader3, 16, HVariant(std::int32_t{-300}), 0), 0x8000000bu);
    ZORVAN::ZorvanUserLevel::setUserLevelFilter(nullptr);
    // The write refused two steps before now passes while the write check is still installed, so
    // the refusal depended on the filter.
    EXPECT_FALSE(hlib_failed(mixing.setValue(fader3, 16, HVariant(std::int32_t{-300}), 0)));
}

}  // namespace
