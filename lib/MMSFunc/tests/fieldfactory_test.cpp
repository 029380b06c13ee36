/*
 * Tests the console's field table and the factory that makes and releases fields. The table has 18
 * fixed rows, while the field pointers behind them live in a process-wide table that
 * registerFields replaces. The factory works either from a source field, whose current values it
 * copies, or from an XML definition, whose template it shares between live fields and drops with
 * the last release. The descriptor folder is process-wide too, so the tests that change it put it
 * back at the end.
 */
#include "mmsf_FieldCollection.h"
#include "mmsf_FieldFactory.h"

#include "mmsf_test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using MmsfTest::getInt;
using MmsfTest::setInt;

TEST(FieldCollectionTest, EmptyRowAtAndBeyondCountAndQzRows)
{
    MMSFUNC::FieldCollectionForQZ fields;
    ASSERT_EQ(18u, fields.getCount());
    // Valid rows are 0 to 17, so 18 is the first index beyond them. Such an index yields a
    // placeholder row, not a null pointer; a caller recognises it by index -1 or the null name.
    for (std::uint32_t index : {18u, 19u, 1000u}) {
        SCOPED_TRACE(index);
        const MMSFUNC::FieldInfo* row = fields.getFieldInfo(index);
        ASSERT_NE(nullptr, row);
        EXPECT_EQ(-1, row->index);
        EXPECT_EQ(nullptr, row->name);
        EXPECT_EQ(nullptr, row->shortName);
        EXPECT_EQ(0, row->inScene);
        EXPECT_EQ(0, row->backupKind);
    }
    EXPECT_STREQ("Process", fields.getFieldInfo(1)->shortName);
    EXPECT_EQ(3, fields.getFieldInfo(4)->backupKind);
    EXPECT_EQ(0u, fields.getReserved());
}

TEST(FieldCollectionTest, FieldsAppearOnlyAfterRegistration)
{
    MMSFUNC::FieldCollectionForQZ fields;
    // Clears the process-wide table first, so that the null check does not depend on tests that
    // ran before.
    MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
    EXPECT_EQ(nullptr, fields.getField(0));
    auto f = MmsfTest::makeField("Mixing", MmsfTest::smallDefinition());
    // The table borrows the pointer and f keeps ownership, so the registration has to be undone
    // before f goes out of scope.
    MMS::Field* table[1] = {f.get()};
    MMSFUNC::FieldCollectionForQZ::registerFields(table, 1);
    EXPECT_EQ(f.get(), fields.getField(0));
    EXPECT_EQ(nullptr, fields.getField(1));
    EXPECT_EQ(nullptr, fields.getField(18));
    MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
    EXPECT_EQ(nullptr, fields.getField(0));
}

TEST(FieldFactoryTest, SourceModeCopiesValuesAtTheMomentOfTheCall)
{
    HResult r = 0;
    auto source = MmsfTest::makeField("Mixing", MmsfTest::smallDefinition(), &r);
    ASSERT_EQ(0u, r);
    const std::uint32_t idx[2] = {2, 1};
    ASSERT_FALSE(hlib_failed(setInt(source.get(), "InCh/Fader", 123, idx, 2)));

    MMSFUNC::FieldFactory factory(source.get());
    MMS::Field* made = factory.createField("Copy", nullptr, false);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(123, getInt(made, "InCh/Fader", idx, 2, "Copy"));
    char name[24] = {};
    ASSERT_EQ(0u, made->getRootName(name, 0));
    EXPECT_STREQ("Copy", name);

    // Changing the source after the copy must not show in the made field, which keeps 123.
    ASSERT_FALSE(hlib_failed(setInt(source.get(), "InCh/Fader", 456, idx, 2)));
    EXPECT_EQ(123, getInt(made, "InCh/Fader", idx, 2, "Copy"));

    ASSERT_FALSE(hlib_failed(setInt(made, "InCh/Fader", 7, idx, 2, "Copy")));
    // A reset copies from the source as it is now: the result is 456, neither the 7 just written
    // nor the 123 from creation.
    EXPECT_EQ(0u, factory.resetField(made, nullptr, nullptr));
    EXPECT_EQ(456, getInt(made, "InCh/Fader", idx, 2, "Copy"));

    // The caller's pointer is passed by address and set to null on success, so releasing through
    // it a second time is refused instead of touching a dead field.
    EXPECT_EQ(0u, factory.releaseField(&made));
    EXPECT_EQ(nullptr, made);
    EXPECT_EQ(0x80000000u, factory.releaseField(&made));
    EXPECT_EQ(0x80000000u, factory.releaseField(nullptr));
}

TEST(FieldFactoryTest, SourceModeWithoutSourceGivesNull)
{
    // The cast gives the null a field pointer type, which selects the source-field constructor.
    MMSFUNC::FieldFactory factory(static_cast<MMS::Field*>(nullptr));
    EXPECT_EQ(nullptr, factory.createField("Root", nullptr, false));
    EXPECT_EQ(0x80000000u, factory.resetField(nullptr, nullptr, nullptr));
}

TEST(FieldFactoryTest, DefinitionModeSharesTemplateAndReloadsAfterLastRelease)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    MMSFUNC::FieldFactory::setDescriptorFolder(folder.c_str());

    MMSFUNC::FieldFactory factory("ProjectInfo", "mms_Test.xml");
    // Missing file: null on every call, and the load is retried each time.
    EXPECT_EQ(nullptr, factory.createField("Root", nullptr, false));
    EXPECT_FALSE(factory.hasTemplate());

    {
        // The scope closes and flushes the file before the factory reads it.
        QFile file(dir.filePath("mms_Test.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const std::string xml = MmsfTest::smallDefinition("ProjectInfo");
        file.write(xml.data(), static_cast<qint64>(xml.size()));
    }
    MMS::Field* a = factory.createField("Root", nullptr, false);
    ASSERT_NE(nullptr, a);
    MMS::Field* b = factory.createField("Root", nullptr, true);
    ASSERT_NE(nullptr, b);
    // Both fields come from one loaded template, which the live count keeps alive.
    EXPECT_EQ(2, factory.getLiveCount());
    const std::uint32_t idx[2] = {0, 0};
    EXPECT_EQ(-300, getInt(a, "InCh/Fader", idx, 2, "Root"));

    // Without a template file a reload must fail: proves the third call loads again.
    QFile::remove(dir.filePath("mms_Test.xml"));
    // The live count goes 2, 1 after this release, 2 with c, then 1 and 0. The template must
    // survive at 1, and c can be made although the file is gone. At 0 the template is dropped, so
    // the next create has to load and fails.
    EXPECT_EQ(0u, factory.releaseField(&a));
    EXPECT_TRUE(factory.hasTemplate());
    MMS::Field* c = factory.createField("Root", nullptr, false);
    ASSERT_NE(nullptr, c);  // template still loaded
    EXPECT_EQ(0u, factory.releaseField(&c));
    EXPECT_EQ(0u, factory.releaseField(&b));
    EXPECT_FALSE(factory.hasTemplate());
    EXPECT_EQ(0, factory.getLiveCount());
    EXPECT_EQ(nullptr, factory.createField("Root", nullptr, false));
    // A release with no live field is refused.
    auto other = MmsfTest::makeField("Mixing", MmsfTest::smallDefinition());
    MMS::Field* raw = other.get();
    EXPECT_EQ(0x80000000u, factory.releaseField(&raw));
    // A refused release leaves the caller's pointer as it was, unlike a successful one.
    EXPECT_EQ(other.get(), raw);
    MMSFUNC::FieldFactory::setDescriptorFolder("./Descriptor");
}

// The process-wide factories serve the GUI thread, the manager's reading
// thread and the link's thread at once: fields made and released side by side
// (the template loaded and dropped again and again as the live count passes
// through 0) all carry the template's values, and the factory ends with no
// live field and no template, nothing leaked.
TEST(FieldFactoryTest, FieldsMadeAndReleasedFromSeveralThreadsAtOnceLeaveTheFactoryEmpty)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        QFile file(dir.filePath("mms_Test.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const std::string xml = MmsfTest::smallDefinition("ProjectInfo");
        file.write(xml.data(), static_cast<qint64>(xml.size()));
    }
    const std::string folder = dir.path().toStdString();
    MMSFUNC::FieldFactory::setDescriptorFolder(folder.c_str());
    MMSFUNC::FieldFactory factory("ProjectInfo", "mms_Test.xml");

    constexpr int kThreads = 4;
    constexpr int kRounds = 60;
    std::mutex gateLock;
    std::condition_variable gate;
    // Guarded by gateLock. The two counters below are atomic because the threads raise them
    // without the lock.
    int ready = 0;
    std::atomic<int> wrong{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The lambda captures the locals by reference, which is valid because the threads are
        // joined before these go out of scope.
        threads.emplace_back([&] {
            {
                std::unique_lock<std::mutex> hold(gateLock);
                ++ready;
                gate.notify_all();
                // Holds the threads until the fourth has arrived, so that they start together. The
                // predicate is tested under the lock, so an early notify or a spurious wake-up
                // cannot let one through too soon.
                gate.wait(hold, [&] { return ready == kThreads; });
            }
            const std::uint32_t idx[2] = {0, 0};
            for (int round = 0; round < kRounds; ++round) {
                MMS::Field* made = factory.createField("Root", nullptr, (round % 2) != 0);
                if (made == nullptr) {
                    ++failed;
                    // Skips the read and the release, as there is no field to use.
                    continue;
                }
                if (getInt(made, "InCh/Fader", idx, 2, "Root") != -300) {
                    ++wrong;
                }
                if (factory.releaseField(&made) != 0u) {
                    ++failed;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Restored after the joins, when no thread can still be loading from the folder.
    MMSFUNC::FieldFactory::setDescriptorFolder("./Descriptor");
    // Counts failed creations as well as failed releases, 240 rounds in total.
    EXPECT_EQ(0, failed.load());
    EXPECT_EQ(0, wrong.load());
    EXPECT_EQ(0, factory.getLiveCount());
    EXPECT_FALSE(factory.hasTemplate());
}

}  // namespace
