// A model handle keeps its parameter's element located: its writes and reads
// answer exactly as the model's writes and reads by index address, and after
// a reload of the memory or a new definition they reach the element where it
// now is (or fail as a lookup would while it is gone).
#include "ModelCore.h"
#include "ModelFrameworkResult.h"

#include "mf_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using ModelFramework::IModelData;
using ModelFramework::ModelCore;

// A field with its model core and the handles taken from it, so each test works on memory of its
// own. Setup success is kept in ok, because GoogleTest's ASSERT macros cannot be used in a
// constructor; tests assert ok before anything else, as core stays null when the setup fails.
struct LocatedModel {
    LocatedModel()
    {
        // Starts as a failure, so a setup that never writes the result is not taken for success.
        HResult r = 1;
        field = MfTest::makeSetupField(&r);
        ok = r == 0;
        if (ok) {
            core = std::make_unique<ModelCore>(field.get(), true, nullptr, MfTest::kGuiKey);
        }
    }
    ~LocatedModel()
    {
        // The handles go back while the core that issued them still exists. The core is reset
        // next, and the field it was built on goes last, as a member.
        for (IModelData* data : held) {
            (void)data->release();
        }
        core.reset();
    }
    LocatedModel(const LocatedModel&) = delete;
    LocatedModel& operator=(const LocatedModel&) = delete;

    IModelData* handle(const char* text)
    {
        IModelData* data = nullptr;
        EXPECT_EQ(0u, core->getModelDataByPath(&data, text, static_cast<unsigned>(std::strlen(text)))) << text;
        // Each successful request adds one entry, even when it answers a handle already in the
        // list, so requests and releases stay balanced. On failure the caller gets null and has to
        // check for it.
        if (data != nullptr) {
            held.push_back(data);
        }
        return data;
    }
    std::vector<std::uint32_t> address(const char* text)
    {
        // Room for two levels: word 0 holds the level count, words 1 and 2 the ids, words 3 and 4
        // the indices. That is why stored passes data() + 1 and data() + 3 to the field.
        std::vector<std::uint32_t> words(5, 0);
        EXPECT_EQ(0u, core->parseAddress(words.data(), 5, text, 64)) << text;
        return words;
    }
    // The value as the field holds it, read by ids and indices.
    HVariant stored(const char* text, std::uint8_t* writer = nullptr)
    {
        const std::vector<std::uint32_t> words = address(text);
        HVariant out;
        if (hlib_failed(field->getValue(&out, writer, "Setup", words.data() + 1, words.data() + 3, words[0], false,
                                        0))) {
            return HVariant();
        }
        return out;
    }

    // Drops the error code, so it suits only reads that are expected to succeed.
    std::int32_t read(IModelData* data) { return data->getValue(false, nullptr, nullptr).toInt(); }

    bool ok = false;
    std::unique_ptr<MMS::Field> field;
    std::unique_ptr<ModelCore> core;
    std::vector<IModelData*> held;
};

// Loads the root "Setup" anew from text, as a memory reload does: the old
// root and all its nodes go.
HResult locatedReload(MMS::Field* field, const std::string& text)
{
    // The codes are combined by OR, so the result is 0 only when all three steps answered 0. A
    // nonzero result says that something failed, but need not be the code of one step.
    HResult r = field->stop();
    r |= field->deleteRoot("Setup");
    r |= MMS::loadDefinitionText(field, "Setup", 24, "Setup", 24, text.c_str(), static_cast<std::uint32_t>(text.size()),
                                 MMS::LOAD_START);
    return r;
}

// The test root with `inside` added behind MuteMaster's parameters (every id
// kept, every master after the first moved).
std::string locatedDefinition(const std::string& inside)
{
    // The insertion goes behind the first occurrence of this exact text, so the wording here and
    // in MfTest::setupDefinition must change together.
    std::string text = MfTest::setupDefinition();
    const std::string behindLevel = "<default>-10</default></parameter>";
    text.insert(text.find(behindLevel) + behindLevel.size(), inside);
    return text;
}

// The test root without its masters.
std::string locatedDefinitionWithoutMasters()
{
    // The root keeps its name and Gain, so a lookup below MuteMaster fails because the element is
    // missing and not because the root is.
    return "<function name=\"Setup\" stringsize=\"512\"><collections>"
           "<parameter name=\"Gain\" type=\"double\"><minimum>-10</minimum><maximum>10</maximum></parameter>"
           "</collections></function>";
}

HVariant locatedReal(float value)
{
    HVariant out;
    out = value;
    return out;
}

// One row of the comparison: the same write is done once through a handle and once by index
// address.
struct LocatedWrite {
    const char* address;
    HVariant value;
    unsigned writer;
};

// Two separate models get the same writes, one by handle and one by address. With a single shared
// model the first write would already have changed what the second one meets.
TEST(HandleLocatedElement, WritesAndReadsAnswerAsByIndexAddress)
{
    LocatedModel byHandle;
    LocatedModel byAddress;
    ASSERT_TRUE(byHandle.ok && byAddress.ok);
    // The rows build on each other, since the models are kept between them: the second row repeats
    // a value only because the first has written it. The writers vary so that the stored writer is
    // compared too.
    const LocatedWrite writes[] = {
        {"MuteMaster:3/On:0", HVariant(std::int32_t(1)), 2},
        {"MuteMaster:3/On:0", HVariant(std::int32_t(1)), 3},      // the same value again
        {"MuteMaster:3/On:0", HVariant(std::int32_t(7)), 2},      // above the maximum
        {"MuteMaster:7/Level:0", HVariant(std::int32_t(-50)), 250},
        {"MuteMaster:7/Level:0", HVariant(std::int32_t(-500)), 4},  // below the minimum
        {"MuteMaster:0/Level:0", locatedReal(2.75f), 5},                 // a real into an integer
        {"Gain:0", locatedReal(2.5f), 6},
        {"Gain:0", HVariant(std::int32_t(-3)), 7},
        {"Gain:0", locatedReal(99.0f), 8},
    };
    // The loop never clears the recorded reasons, so the comparison at the end of a row covers the
    // rows before it as well.
    MfTest::RecordingObserver handleObserver;
    MfTest::RecordingObserver addressObserver;
    for (const LocatedWrite& w : writes) {
        IModelData* data = byHandle.handle(w.address);
        ASSERT_NE(nullptr, data);
        (void)data->addObserver(&handleObserver);
        IModelData* watched = byAddress.handle(w.address);
        ASSERT_NE(nullptr, watched);
        (void)watched->addObserver(&addressObserver);
        const std::vector<std::uint32_t> words = byAddress.address(w.address);

        // Each side is written exactly once per row, and the return codes have to match, refusals
        // and adjusted values included.
        EXPECT_EQ(byAddress.core->setValue(words.data(), 5, w.value, w.writer), data->setValue(w.value, w.writer))
            << w.address << " by writer " << w.writer;

        std::uint8_t handleWriter = 0;
        std::uint8_t addressWriter = 0;
        EXPECT_TRUE(byAddress.stored(w.address, &addressWriter).isEqual(byHandle.stored(w.address, &handleWriter)))
            << w.address;
        EXPECT_EQ(addressWriter, handleWriter) << w.address;
        // The plain read is compared first, before a read with clear set can have an effect. Both
        // error codes start at 1, so a path that leaves its code unwritten differs from one that
        // stores 0.
        for (bool clear : {false, true}) {
            unsigned char fromHandle = 0;
            unsigned char fromAddress = 0;
            HResult handleErr = 1;
            HResult addressErr = 1;
            const HVariant a = data->getValue(clear, &fromHandle, &handleErr);
            const HVariant b = byAddress.core->getValue(words.data(), 5, clear, &fromAddress, &addressErr);
            EXPECT_TRUE(a.isEqual(b)) << w.address;
            EXPECT_EQ(addressErr, handleErr) << w.address;
            EXPECT_EQ(fromAddress, fromHandle) << w.address;
        }
        // Both cores process their changes before the reasons are compared, so that neither
        // observer is ahead of the other.
        byHandle.core->processChanges();
        byAddress.core->processChanges();
        EXPECT_EQ(addressObserver.reasons, handleObserver.reasons) << w.address;
        (void)data->removeObserver(&handleObserver);
        (void)watched->removeObserver(&addressObserver);
    }
}

// Checks that a handle's write passes the permission check, and that a warning is raised only for
// a write that would change the value or whose current value cannot be read.
TEST(HandleLocatedElement, TheUserLevelGateRunsFirst)
{
    LocatedModel model;
    ASSERT_TRUE(model.ok);
    IModelData* level = model.handle("MuteMaster:2/Level:0");
    ASSERT_NE(nullptr, level);
    // Written before the permission object exists; afterwards this write would be refused as well.
    // It fixes the current value at -20 for the comparisons below.
    ASSERT_EQ(0x100u, level->setValue(HVariant(std::int32_t(-20)), 1));

    MfTest::RefusingPermission permission("Setup");
    EXPECT_EQ(ModelFramework::MF_E_DENIED, level->setValue(HVariant(std::int32_t(-20)), 1));
    EXPECT_EQ(0, permission.denied);  // no change: no warning
    EXPECT_EQ(ModelFramework::MF_E_DENIED, level->setValue(HVariant(std::int32_t(3)), 1));
    // The value 3 differs from the stored -20, so this refusal notifies, whereas writing -20 over
    // -20 did not.
    EXPECT_EQ(1, permission.denied);
    EXPECT_EQ(-20, model.stored("MuteMaster:2/Level:0").toInt());

    // Refused while the element is gone: nothing to compare with, so the
    // refusal warns (as a write by index address does).
    const std::vector<std::uint32_t> words = model.address("MuteMaster:2/Level:0");
    // The address was taken before this reload, because its text can no longer be resolved once
    // the masters are gone.
    ASSERT_EQ(0u, locatedReload(model.field.get(), locatedDefinitionWithoutMasters()));
    EXPECT_EQ(model.core->setValue(words.data(), 5, HVariant(std::int32_t(3)), 1),
              level->setValue(HVariant(std::int32_t(3)), 1));
    // One warning from before, one from the write by address and one from the write by handle make
    // 3.
    EXPECT_EQ(3, permission.denied);
}

// The reload replaces the root and its nodes under an existing handle, which must then work on the
// new memory without being requested again.
TEST(HandleLocatedElement, AfterAReloadWritesReachTheNewMemory)
{
    LocatedModel model;
    ASSERT_TRUE(model.ok);
    IModelData* level = model.handle("MuteMaster:4/Level:0");
    ASSERT_NE(nullptr, level);
    // Moves the value away from the default of -10, so that a read still reaching the old memory
    // would show -40 below.
    ASSERT_EQ(0x100u, level->setValue(HVariant(std::int32_t(-40)), 1));

    ASSERT_EQ(0u, locatedReload(model.field.get(), MfTest::setupDefinition()));
    EXPECT_EQ(-10, model.stored("MuteMaster:4/Level:0").toInt());  // the new memory's default
    EXPECT_EQ(-10, model.read(level));
    // Both the value and the writer differ from the earlier write. The check after it asks the
    // field directly, so it does not depend on the handle's own idea of where the element lies.
    EXPECT_EQ(0x100u, level->setValue(HVariant(std::int32_t(-41)), 3));
    std::uint8_t writer = 0;
    EXPECT_EQ(-41, model.stored("MuteMaster:4/Level:0", &writer).toInt());
    EXPECT_EQ(3u, writer);
    EXPECT_EQ(-41, model.read(level));
}

// Here the element keeps its address but moves in memory, so a handle that kept the old place
// would write into something else.
TEST(HandleLocatedElement, AfterANewDefinitionWritesFollowTheElement)
{
    LocatedModel model;
    ASSERT_TRUE(model.ok);
    IModelData* level = model.handle("MuteMaster:5/Level:0");
    ASSERT_NE(nullptr, level);
    ASSERT_EQ(0x100u, level->setValue(HVariant(std::int32_t(-30)), 1));
    const std::vector<std::uint32_t> before = model.address("MuteMaster:5/Level:0");

    // Every master grows by an array behind its parameters, so that master
    // 5's level lies elsewhere.
    ASSERT_EQ(0u, locatedReload(model.field.get(),
                                locatedDefinition("<parameter name=\"Pad\" type=\"int32_t\" arraysize=\"16\">"
                                                  "<minimum>-5</minimum><maximum>5</maximum><default>3</default>"
                                                  "</parameter>")));
    // Equal addresses show that only the place has changed, so the handle's address still names
    // the right element.
    ASSERT_EQ(before, model.address("MuteMaster:5/Level:0"));

    EXPECT_EQ(0x100u, level->setValue(HVariant(std::int32_t(-77)), 1));
    EXPECT_EQ(-77, model.read(level));
    // Looks at each master's level and its 16 pad elements, 128 pads in all, because a misplaced
    // write would land in a neighbour. Only master 5 may show -77; the other levels keep -10 and
    // the pads keep 3.
    for (std::uint32_t master = 0; master < 8; ++master) {
        const std::string text = "MuteMaster:" + std::to_string(master) + "/Level:0";
        EXPECT_EQ(master == 5 ? -77 : -10, model.stored(text.c_str()).toInt()) << text;
        for (std::uint32_t i = 0; i < 16; ++i) {
            const std::string pad = "MuteMaster:" + std::to_string(master) + "/Pad:" + std::to_string(i);
            EXPECT_EQ(3, model.stored(pad.c_str()).toInt()) << pad;
        }
    }
}

// Takes one handle through removal and return of its element. In between, the write by address
// gives the reference answer that the handle has to match.
TEST(HandleLocatedElement, AfterAReloadWithoutTheElementItFailsAsALookupWouldUntilItReturns)
{
    LocatedModel model;
    ASSERT_TRUE(model.ok);
    IModelData* on = model.handle("MuteMaster:6/On:0");
    ASSERT_NE(nullptr, on);
    // Resolved while the element exists, so the same words can still be used after it is gone.
    const std::vector<std::uint32_t> words = model.address("MuteMaster:6/On:0");
    ASSERT_EQ(0x100u, on->setValue(HVariant(std::int32_t(1)), 1));

    ASSERT_EQ(0u, locatedReload(model.field.get(), locatedDefinitionWithoutMasters()));
    EXPECT_EQ(ModelFramework::MF_E_REFUSED_BY_FIELD, model.core->setValue(words.data(), 5, HVariant(std::int32_t(0)), 1));
    EXPECT_EQ(ModelFramework::MF_E_REFUSED_BY_FIELD, on->setValue(HVariant(std::int32_t(0)), 1));
    // Both codes start at 0, so the expected failure has to be written by the calls themselves.
    HResult byAddress = 0;
    HResult byHandle = 0;
    (void)model.core->getValue(words.data(), 5, false, nullptr, &byAddress);
    (void)on->getValue(false, nullptr, &byHandle);
    EXPECT_EQ(ModelFramework::MF_E_REFUSED_BY_FIELD, byAddress);
    EXPECT_EQ(byAddress, byHandle);

    ASSERT_EQ(0u, locatedReload(model.field.get(), MfTest::setupDefinition()));
    // The handle from before the removal is used as it is, with no new request. The field is then
    // read directly to show that the 1 arrived in the new memory, as the 1 written earlier went
    // with the old root.
    EXPECT_EQ(0x100u, on->setValue(HVariant(std::int32_t(1)), 2));
    EXPECT_EQ(1, model.stored("MuteMaster:6/On:0").toInt());
    EXPECT_EQ(1, model.read(on));
}

}  // namespace
