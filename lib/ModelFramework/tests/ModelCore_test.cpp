/*
 * Checks one core on top of a field: text is parsed into a five-word address, the address yields a
 * shared handle, and reads and writes go through that handle or the address directly. Handles are
 * counted, one hold for each request, and observers can keep them alive as well. Writes pass a
 * permission gate and take effect immediately, but their notices wait for processChanges().
 * Loading a file and destroying the core notify without that call, and a handle that outlives its
 * core stays callable but answers with an error.
 */
#include "ModelCore.h"
#include "ModelFrameworkResult.h"
#include "Private_ModelData.h"
#include "TempModelData.h"

#include "mf_test_support.h"
#include "zv_temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

using ModelFramework::IModelData;
using ModelFramework::ModelCore;

class ModelCoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HResult r = 0;
        field = MfTest::makeSetupField(&r);
        ASSERT_EQ(r, 0u);
        core = std::make_unique<ModelCore>(field.get(), true, nullptr, MfTest::kGuiKey);
        // Later tests size their buffers as five words, so a change in the definition's depth has
        // to stop here first.
        ASSERT_EQ(core->getAddressLength(nullptr), 5u);
    }
    // The check is non-fatal because a fatal one needs a function returning void. On failure the
    // result can be null, which is why callers test it before use. Each successful call adds a
    // hold that the caller must release.
    IModelData* resolve(const char* text)
    {
        IModelData* data = nullptr;
        EXPECT_EQ(core->getModelDataByPath(&data, text, static_cast<unsigned>(std::strlen(text))), 0u) << text;
        return data;
    }
    // Gives the value as it stands now, including a write whose notice is still waiting for
    // processChanges().
    std::int32_t read(IModelData* data) { return data->getValue(false, nullptr, nullptr).toInt(); }

    std::unique_ptr<MMS::Field> field;
    std::unique_ptr<ModelCore> core;
};

TEST_F(ModelCoreTest, ResolvesOneHandleWhateverTheSpellingOfTheIndex)
{
    std::uint32_t words[5] = {};
    // Words 3 and 4 receive the indices of the two path steps, 1 for MuteMaster and 0 for On. The
    // length 64 only bounds the text, which ends earlier at its terminator.
    ASSERT_EQ(core->parseAddress(words, 5, "MuteMaster:1/On:0", 64), 0u);
    EXPECT_EQ(words[0], 2u);
    EXPECT_EQ(words[3], 1u);
    EXPECT_EQ(words[4], 0u);
    EXPECT_EQ(core->getName(), std::string("Setup"));

    IModelData* data = resolve("MuteMaster:1/On:0");
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(data->getAddress(), "/Setup/MuteMaster:1/On:0");
    EXPECT_EQ(data->getAddressSize(), std::strlen("/Setup/MuteMaster:1/On:0") + 1);
    // Leading zeros, a plus sign and a leading blank all read as the numbers 1 and 0, so no
    // spelling may create a second handle.
    for (const char* spelling : {"MuteMaster:01/On:000", "MuteMaster:+1/On:0", "MuteMaster: 1/On:0"}) {
        SCOPED_TRACE(spelling);
        IModelData* again = resolve(spelling);
        EXPECT_EQ(again, data);
        if (again != nullptr) {
            EXPECT_EQ(again->release(), 0u);  // each request holds the handle once
        }
    }
    std::vector<unsigned> indices;
    // One index comes back for each step of the path, outermost first.
    EXPECT_EQ(data->getIndices(indices), 0u);
    EXPECT_EQ(indices, (std::vector<unsigned>{1, 0}));
    EXPECT_EQ(data->getStatus(), 3);

    // Same node, other element.
    std::uint32_t other[5] = {};
    ASSERT_EQ(core->parseAddress(other, 5, "MuteMaster:7/On:0", 64), 0u);
    // The index words do not count in this comparison: elements 7 and 1 of MuteMaster are the same
    // node.
    EXPECT_TRUE(core->isSameNode(words, other));
    // Steps are counted from 1, so 1 means MuteMaster and gives 7. Once that index is set to 1,
    // the address matches the first one byte for byte.
    EXPECT_EQ(core->getAddressIndex(other, 5, 1, nullptr), 7u);
    EXPECT_EQ(core->setAddressIndex(other, 5, 1, 1), 0u);
    EXPECT_EQ(std::memcmp(other, words, sizeof(words)), 0);
    HResult err = 0;
    EXPECT_EQ(core->getIndexCount(words, 5, 1, &err), 8u);
    EXPECT_EQ(err, 0u);
    // The path has two steps, so there is no third. The returned 0 would also be a valid index;
    // only the error tells them apart.
    EXPECT_EQ(core->getAddressIndex(words, 5, 3, &err), 0u);
    EXPECT_EQ(err, 0x80000002u);
    EXPECT_EQ(data->release(), 0u);
}

TEST_F(ModelCoreTest, AddressRefusals)
{
    std::uint32_t words[5] = {};
    struct Row {
        const char* text;
        HResult expected;
    };
    // MuteMaster has eight elements, so 7 is the last valid index and 8 the first refused. On is a
    // single element and accepts 0 alone. A negative index is refused, not wrapped around.
    const Row rows[] = {{"MuteMaster:8/On:0", 0x8000000du},
                        {"MuteMaster:1/On:1", 0x8000000du},
                        {"MuteMaster:-1/On:0", 0x8000000du}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(core->parseAddress(words, 5, row.text, 64), row.expected);
    }
    EXPECT_TRUE(hlib_failed(core->parseAddress(words, 5, "Nothing:0", 64)));
    EXPECT_EQ(core->parseAddress(words, 4, "MuteMaster:1/On:0", 64), 0x80000005u);
    EXPECT_EQ(core->parseAddress(nullptr, 5, "MuteMaster:1/On:0", 64), 0x8000000bu);
    // With length 0 none of the text counts, and an empty path is no valid parameter address.
    EXPECT_EQ(core->parseAddress(words, 5, "MuteMaster:1/On:0", 0), 0x8000000du);
    IModelData* data = nullptr;
    // Too few words is an invalid address when passed in, but a too small buffer, with a code of
    // its own, when parseAddress() has to fill it.
    EXPECT_EQ(core->getModelData(&data, words, 4), 0x8000000du);
    EXPECT_EQ(core->getModelData(&data, nullptr, 5), 0x8000000bu);
}

TEST_F(ModelCoreTest, TypesAndAttributes)
{
    // This path stops at a collection element, which has an address but no value. Type and write
    // are both refused with 0x80000004, and the returned type 0 has no meaning then.
    IModelData* node = resolve("MuteMaster:2");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getStatus(), 19);
    HResult err = 0;
    EXPECT_EQ(node->getType(&err), 0);
    EXPECT_EQ(err, 0x80000004u);
    EXPECT_EQ(node->setValue(HVariant(static_cast<std::int32_t>(1)), 0), 0x80000004u);
    EXPECT_STREQ(node->getAddress(), "/Setup/MuteMaster:2");

    IModelData* gain = resolve("Gain:0");
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->getType(&err), 0x80);
    EXPECT_EQ(err, 0u);
    IModelData* level = resolve("MuteMaster:3/Level:0");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->getType(), 0x2);
    EXPECT_EQ(level->getMinimum().toInt(), -100);
    EXPECT_EQ(level->getMaximum().toInt(), 10);
    EXPECT_EQ(level->getDefault().toInt(), -10);
    // Nothing was written before, so the core already holds the default from the definition.
    EXPECT_EQ(read(level), -10);
    (void)node->release();
    (void)gain->release();
    (void)level->release();
}

TEST_F(ModelCoreTest, ObserversAreCalledOnlyInProcessChanges)
{
    IModelData* on = resolve("MuteMaster:1/On:0");
    ASSERT_NE(on, nullptr);
    MfTest::RecordingObserver observer;
    EXPECT_EQ(on->addObserver(&observer), 0u);
    // Adding the same observer twice answers 1, which is not a failure, and does not register it
    // again: one change below produces one call, and one removal is enough.
    EXPECT_EQ(on->addObserver(&observer), 1u);
    MfTest::RecordingNodeObserver nodeObserver;
    std::uint32_t nodeAddress[5] = {};
    // Registered through element 5, while the write below goes to element 1.
    ASSERT_EQ(core->parseAddress(nodeAddress, 5, "MuteMaster:5/On:0", 64), 0u);
    ASSERT_EQ(core->addNodeObserver(&nodeObserver, nodeAddress, 5), 0u);

    core->processChanges();  // nothing written yet
    EXPECT_TRUE(observer.reasons.empty());

    EXPECT_FALSE(hlib_failed(on->setValue(HVariant(static_cast<std::uint32_t>(1)), 0)));
    EXPECT_EQ(read(on), 1);
    EXPECT_TRUE(observer.reasons.empty());  // not inside the write
    EXPECT_TRUE(nodeObserver.reasons.empty());

    core->processChanges();
    ASSERT_EQ(observer.reasons.size(), 1u);
    EXPECT_EQ(observer.reasons[0], 1u);
    EXPECT_EQ(observer.senders[0], on);
    // The node observer hears of any element of the node.
    ASSERT_EQ(nodeObserver.reasons.size(), 1u);
    EXPECT_EQ(nodeObserver.addresses[0][3], 1u);

    core->processChanges();  // the flags were consumed
    EXPECT_EQ(observer.reasons.size(), 1u);

    // The holder's release inside the notification gives its request back;
    // the observed handle survives it.
    observer.releaseInside = true;
    // Only the top bit is tested, so a nonzero success code passes as well.
    ASSERT_EQ(on->setValue(HVariant(static_cast<std::uint32_t>(0)), 0) & 0x80000000u, 0u);
    core->processChanges();
    EXPECT_EQ(observer.reasons.size(), 2u);
    // The release inside the notice took the hold from 1 to 0, and the observer alone kept the
    // handle. This request brings it back to 1, which the last line gives up after the observer
    // has gone.
    EXPECT_EQ(resolve("MuteMaster:1/On:0"), on);  // held again
    EXPECT_EQ(on->removeObserver(&observer), 0u);
    EXPECT_EQ(core->removeNodeObserver(&nodeObserver, nodeAddress, 5), 0u);
    EXPECT_EQ(on->release(), 0u);
}

TEST_F(ModelCoreTest, RefusedWriteAnswersDeniedAndWarnsOnlyOnAChange)
{
    IModelData* level = resolve("MuteMaster:1/Level:0");
    ASSERT_NE(level, nullptr);
    std::uint32_t address[5] = {};
    ASSERT_EQ(core->parseAddress(address, 5, "MuteMaster:1/Level:0", 64), 0u);

    MfTest::RefusingPermission permission("Setup");
    EXPECT_FALSE(level->isWritable(0));
    // The value it holds already: refused without a warning.
    EXPECT_EQ(level->setValue(HVariant(static_cast<std::int32_t>(-10)), 0), 0x8000000bu);
    EXPECT_EQ(permission.denied, 0);
    // A change: refused with the warning, nothing written.
    EXPECT_EQ(level->setValue(HVariant(static_cast<std::int32_t>(5)), 0), 0x8000000bu);
    EXPECT_EQ(permission.denied, 1);
    EXPECT_EQ(read(level), -10);
    // The write by index address passes the same gate.
    EXPECT_EQ(core->setValue(address, 5, HVariant(static_cast<std::int32_t>(5)), 0), 0x8000000bu);
    EXPECT_EQ(permission.denied, 2);
    EXPECT_EQ(read(level), -10);
    core->processChanges();

    // There is one installed permission at a time, so this one replaces the refusal for "Setup".
    // It blocks only "Mixing", and the same write now succeeds.
    MfTest::RefusingPermission other("Mixing");
    EXPECT_TRUE(level->isWritable(0));
    EXPECT_FALSE(hlib_failed(level->setValue(HVariant(static_cast<std::int32_t>(5)), 0)));
    EXPECT_EQ(read(level), 5);
    EXPECT_EQ(level->release(), 0u);
}

TEST_F(ModelCoreTest, HeldHandlesOutliveChangeNoticesAndTempModelDataReleases)
{
    MfTest::RecordingObserver observer;
    {
        // The wrapper takes over the hold that resolve() obtained and gives it back at the closing
        // brace, so no release() is written here.
        ModelFramework::TempModelData temp(resolve("MuteMaster:0/On:0"));
        ASSERT_TRUE(temp.isValid());
        EXPECT_EQ(temp.addObserver(&observer), 0u);
        EXPECT_EQ(temp.removeObserver(&observer), 0u);
    }
    // Ended with its only holder: a new request makes a handle that knows
    // nothing of the old observer.
    IModelData* fresh = resolve("MuteMaster:0/On:0");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->setValue(HVariant(static_cast<std::uint32_t>(1)), 0) & 0x80000000u, 0u);
    core->processChanges();
    EXPECT_TRUE(observer.reasons.empty());
    // Held without observers: the change notice left it alone.
    EXPECT_EQ(read(fresh), 1);
    {
        // A holder that takes over a second request of its own handle keeps
        // one hold; the other holder's handle stays.
        ModelFramework::TempModelData temp(resolve("MuteMaster:0/On:0"));
        // The holds run as follows: fresh has 1, the wrapper makes 2, and the new request makes 3
        // before reset() starts. reset() gives one back and the wrapper's end another, leaving 1
        // for fresh. Giving back none or both would leak the handle or end it under fresh.
        temp.reset(resolve("MuteMaster:0/On:0"));
        EXPECT_EQ(temp.get(), fresh);
        EXPECT_EQ(temp.getValue().toInt(), 1);
    }
    EXPECT_EQ(read(fresh), 1);
    // Kept only by an observer after its holder let go, the handle ends at
    // the change notice after the observer left.
    EXPECT_EQ(fresh->addObserver(&observer), 0u);
    EXPECT_EQ(fresh->release(), 0u);
    EXPECT_EQ(read(fresh), 1);
    // From here the handle has neither holder nor observer, yet the next write still goes through
    // it. It ends in processChanges(), so fresh must not be used after that call.
    EXPECT_EQ(fresh->removeObserver(&observer), 0u);
    EXPECT_EQ(fresh->setValue(HVariant(static_cast<std::uint32_t>(0)), 0) & 0x80000000u, 0u);
    core->processChanges();
    EXPECT_TRUE(observer.reasons.empty());

    // An empty wrapper can be called without a check: it reports 0x8000000c and gives substitutes
    // such as a step and scaling of 1.
    ModelFramework::TempModelData empty;
    HResult err = 0;
    EXPECT_FALSE(empty.isValid());
    EXPECT_EQ(empty.getStatus(), -1);
    EXPECT_EQ(empty.getStep(&err).toInt(), 1);
    EXPECT_EQ(err, 0x8000000cu);
    EXPECT_EQ(empty.getScaling(), 1);
    EXPECT_EQ(empty.setValue(HVariant(static_cast<std::int32_t>(1))), 0x8000000cu);
    EXPECT_EQ(empty.release(), 0x8000000cu);
    // The 9 put in beforehand shows that a failing getIndices() still clears the list.
    std::vector<unsigned> list{9};
    EXPECT_EQ(empty.getIndices(list), 0x8000000cu);
    EXPECT_TRUE(list.empty());
}

TEST_F(ModelCoreTest, DestroyingTheCoreDetachesObservedHandles)
{
    IModelData* on = resolve("MuteMaster:1/On:0");
    ASSERT_NE(on, nullptr);
    MfTest::RecordingObserver observer;
    ASSERT_EQ(on->addObserver(&observer), 0u);
    // Observers hear of the core's end during its destruction, with reason 16 and without
    // processChanges().
    core.reset();
    ASSERT_EQ(observer.reasons.size(), 1u);
    EXPECT_EQ(observer.reasons[0], 16u);
    EXPECT_EQ(on->getStatus(), -1);
    HResult err = 0;
    EXPECT_FALSE(on->getValue(false, nullptr, &err).isValid());
    EXPECT_EQ(err, 0x8000000cu);
    // The address text survives the core, and the error is reported along with it.
    EXPECT_STREQ(on->getAddress(&err), "/Setup/MuteMaster:1/On:0");
    EXPECT_EQ(err, 0x8000000cu);
    EXPECT_EQ(on->setValue(HVariant(static_cast<std::uint32_t>(1)), 0), 0x8000000cu);
    EXPECT_EQ(on->removeObserver(&observer), 0u);
    EXPECT_EQ(on->release(), 0u);
}

// A holder may keep its handle past the model: detached, it answers "no
// source" until released. The debug checks report it.
TEST_F(ModelCoreTest, AHandleHeldWhenItsModelGoesStaysUsableUntilReleased)
{
    IModelData* level = resolve("MuteMaster:4/Level:0");
    ASSERT_NE(level, nullptr);
    // The check setting is shared by the whole program, so it is saved and put back. The findings
    // counter is compared with its earlier value because it may already be above 0; one held
    // handle adds one.
    const bool checks = ModelFramework::handleChecksEnabled();
    ModelFramework::setHandleChecks(true);
    const std::uint32_t findings = ModelFramework::handleCheckFindings();
    core.reset();
    EXPECT_EQ(ModelFramework::handleCheckFindings(), findings + 1);
    ModelFramework::setHandleChecks(checks);
    EXPECT_EQ(level->getStatus(), -1);
    HResult err = 0;
    EXPECT_FALSE(level->getValue(false, nullptr, &err).isValid());
    EXPECT_EQ(err, 0x8000000cu);
    EXPECT_EQ(level->release(), 0u);
}

TEST_F(ModelCoreTest, ChildBrowsing)
{
    HResult err = 1;
    EXPECT_EQ(core->getChildCount("", 1, &err), 2u);
    EXPECT_EQ(err, 0u);
    EXPECT_EQ(core->getChildCount("MuteMaster", 64, &err), 2u);
    unsigned size = 0;
    // Length 10 covers "MuteMaster" exactly. The size 6 is the five characters of "Level" and the
    // terminator.
    EXPECT_STREQ(core->getChildName("MuteMaster", 10, 1, &size, &err), "Level");
    EXPECT_EQ(size, 6u);
    // On failure the name is an empty string, not null.
    EXPECT_STREQ(core->getChildName("MuteMaster", 0, 1, &size, &err), "");
    EXPECT_EQ(err, 0x80000005u);
    // Child 1 is MuteMaster with its eight elements, although the definition lists it before Gain:
    // parameters are numbered ahead of collections.
    EXPECT_EQ(core->getChildArraySize("/", 1, 1, &err), 8u);  // the sub-collection after the parameter
    EXPECT_EQ(err, 0u);
}

TEST_F(ModelCoreTest, FileRoundTripNotifiesAndMissingFileFails)
{
    const std::string dir = zvMakeTempDir("mfcore");
    ASSERT_FALSE(dir.empty());
    const std::string file = dir + "/setup.bin";
    EXPECT_EQ(core->readFile((dir + "/missing.bin").c_str()), 0x800000ffu);
    EXPECT_EQ(core->readFile(nullptr), 0x80000002u);

    IModelData* level = resolve("MuteMaster:2/Level:0");
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->setValue(HVariant(static_cast<std::int32_t>(7)), 0) & 0x80000000u, 0u);
    core->processChanges();
    // A link planted where the image's temporary file was made of old,
    // pointing at a file of the user's, is never written through.
    const std::string victim = dir + "/victim.txt";
    {
        FILE* f = std::fopen(victim.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("the user's own file", f);
        std::fclose(f);
    }
    ASSERT_EQ(::symlink(victim.c_str(), (file + ".tmp").c_str()), 0);
    ASSERT_EQ(core->writeFile(file.c_str()), 0u);
    {
        char text[64] = {};
        FILE* f = std::fopen(victim.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        EXPECT_STREQ(std::fgets(text, sizeof text, f), "the user's own file");
        std::fclose(f);
    }
    (void)std::remove((file + ".tmp").c_str());
    (void)std::remove(victim.c_str());
    // The file holds 7 and memory now -50, so reading 7 later proves the load. The pending notice
    // is used up before the observer is added, so what it records comes from readFile() alone.
    ASSERT_EQ(level->setValue(HVariant(static_cast<std::int32_t>(-50)), 0) & 0x80000000u, 0u);
    core->processChanges();

    MfTest::RecordingObserver observer;
    ASSERT_EQ(level->addObserver(&observer), 0u);
    EXPECT_EQ(core->readFile(file.c_str()), 0u);
    EXPECT_EQ(read(level), 7);
    // No processChanges() is called after the load; readFile() delivers the notice itself.
    ASSERT_FALSE(observer.reasons.empty());
    EXPECT_EQ(observer.reasons[0], 1u);
    EXPECT_EQ(level->removeObserver(&observer), 0u);
    EXPECT_EQ(level->release(), 0u);
    (void)std::remove(file.c_str());
    (void)rmdir(dir.c_str());
}

// A core may be built on a null field. Its calls then answer 0x8000000c, and processChanges() has
// to cope with having nothing to process.
TEST(ModelCoreWithoutField, AnswersNoSource)
{
    ModelCore core(nullptr, true, "X", 0);
    IModelData* data = nullptr;
    EXPECT_EQ(core.getModelDataByPath(&data, "A:0", 3), 0x8000000cu);
    HResult err = 0;
    EXPECT_EQ(core.getAddressLength(&err), 0u);
    EXPECT_EQ(err, 0x8000000cu);
    const std::uint32_t words[3] = {0, 0, 0};
    EXPECT_EQ(core.setValue(words, 3, HVariant(static_cast<std::int32_t>(1)), 0), 0x8000000cu);
    core.processChanges();
}

}  // namespace
