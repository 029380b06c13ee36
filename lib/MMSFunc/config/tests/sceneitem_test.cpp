/*
 * Exercises a single scene item, from storing the memory into a file to recalling it, with
 * filters, refusals and failures in between. A store captures the memory's fields into a file in
 * the bank folder, an open takes the scene's information from the file, and a recall writes the
 * fields back except where a filter protects them. The tests usually store one value, change the
 * memory and recall, so the value left behind tells whether the recall reached it. Several compare
 * whole files or field images before and after, because an operation that fails must leave both as
 * they were.
 */
#include "scenes_test_support.h"

#include "mmsf_SceneFilterImplForQZ.h"
#include "mmsf_RecallSafeImplForQZ.h"
#include "mmsf_SceneItemImplForQZ.h"

#include "fcache_FileAccessor.h"
#include "fcache_MBDF.h"
#include "mmsf_FieldBlocks.h"

#include <QDir>
#include <QFile>

namespace {

using scenetest::SceneMemory;

// Returns an empty vector when the file cannot be opened, so a missing file and an empty one look
// the same to the caller.
std::vector<std::uint8_t> fileBytes(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray data = file.readAll();
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

class SceneItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0u, mem.loadResult);
        ASSERT_TRUE(dir.isValid());
        folder = dir.path().toStdString() + "/BankA";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    }
    // Items made here share one memory and one folder, so a second item can open what the first
    // one stored. The check is an EXPECT because an ASSERT cannot be used in a function that
    // returns a value.
    std::unique_ptr<MMSFUNC::SceneItemImplForQZ> makeItem()
    {
        auto item = std::make_unique<MMSFUNC::SceneItemImplForQZ>();
        EXPECT_EQ(0u, item->initialize(&mem, folder.c_str()));
        return item;
    }
    std::string path(const std::string& name) const { return folder + "/" + name; }
    std::string title(MMSFUNC::SceneItemImplForQZ& item)
    {
        HVariant v;
        // Asks the item itself and not the memory, so it shows which scene the item currently
        // holds.
        EXPECT_EQ(0u, item.getValue("Info/Title", nullptr, 0, v, 0));
        return v.toString() != nullptr ? v.toString() : "";
    }

    SceneMemory mem;
    QTemporaryDir dir;
    std::string folder;
};

TEST_F(SceneItemTest, StoreOpenAndRecallRoundTrip)
{
    ASSERT_EQ(0u, mem.set(0, "InputChannel/Fader/Level", HVariant(std::int32_t{-1500}), {5, 0, 0}));
    ASSERT_EQ(0u, mem.set(3, "MixerConfiguration/Mode", HVariant(std::int32_t{2}), {0, 0}));
    auto item = makeItem();
    EXPECT_EQ(0x80000001u, item->initialize(&mem, folder.c_str()));
    // A null file name is refused before anything is stored, with the same code as a second
    // initialize.
    EXPECT_EQ(0x80000001u, item->store(nullptr, "A01", "Title", "", "", 0));
    ASSERT_EQ(0u, item->store("one.qzs", "A01", "Opening", "first", "me", 3));
    EXPECT_TRUE(item->isValid());
    EXPECT_TRUE(item->hasData());
    EXPECT_FALSE(item->isModified(false));
    EXPECT_EQ("Opening", title(*item));
    HVariant v;
    // The mixer mode set to 2 in field 3 above is copied into the scene's own information by the
    // store.
    ASSERT_EQ(0u, item->getValue("QZ/MixerConfiguration", nullptr, 0, v, 0));
    EXPECT_EQ(2, v.toInt());
    ASSERT_EQ(0u, item->getValue("Info/ProductSubName", nullptr, 0, v, 0));
    EXPECT_STREQ("QZ6", v.toString());

    // The image is copied before the memory changes, so it can be compared with what the file
    // holds.
    const std::vector<std::uint8_t> stored = mem.image(0);
    ASSERT_EQ(0u, mem.set(0, "InputChannel/Fader/Level", HVariant(std::int32_t{0}), {5, 0, 0}));
    // A second field is changed as well, so the recall has to restore more than the mixing field.
    ASSERT_EQ(0u, mem.set(1, "BuiltIn/InputPort/GainOffset", HVariant(std::int32_t{300}), {0, 2, 0}));

    auto reader = makeItem();
    // With false as the last argument the information is read but the field data is not kept,
    // hence hasData is false.
    ASSERT_EQ(0u, reader->open("A01", "one.qzs", false));
    EXPECT_FALSE(reader->hasData());
    EXPECT_EQ("Opening", title(*reader));
    EXPECT_TRUE(reader->getFileId().matches(item->getFileId()));
    MMSFUNC::FieldData mixing;
    // The field data can still be fetched although the item holds none, and it equals the image
    // captured at the store.
    ASSERT_EQ(0u, reader->getFieldData(0, mixing));
    EXPECT_EQ(stored, std::vector<std::uint8_t>(mixing.getData(), mixing.getData() + mixing.getSize()));

    // The recall reads the file again and restores every scene field.
    ASSERT_EQ(0u, reader->recall(nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(-1500, mem.get(0, "InputChannel/Fader/Level", {5, 0, 0}));
    EXPECT_EQ(0, mem.get(1, "BuiltIn/InputPort/GainOffset", {0, 2, 0}));
    // The recall also writes the scene's information into field 12 of the memory.
    EXPECT_EQ("Opening", mem.text(12, "Info/Title", {0, 0}));
}

TEST_F(SceneItemTest, ExpectedIdDecidesTheRecall)
{
    ASSERT_EQ(0u, mem.set(0, "InputChannel/Fader/Level", HVariant(std::int32_t{-700}), {1, 0, 0}));
    auto item = makeItem();
    ASSERT_EQ(0u, item->store("id.qzs", "A02", "Id", "", "", 0));
    ASSERT_EQ(0u, mem.set(0, "InputChannel/Fader/Level", HVariant(std::int32_t{100}), {1, 0, 0}));
    const std::vector<std::uint8_t> before = mem.image(0);

    MMSFUNC::DataHash other;
    const std::uint8_t bytes[16] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    ASSERT_EQ(0u, other.set(bytes, 16));
    // The expected id does not match the file's, so the recall stops with 6 and the mixing image
    // stays as it was, with the level at 100.
    EXPECT_EQ(6u, item->recall(nullptr, nullptr, &other, 0));
    EXPECT_EQ(before, mem.image(0));

    MMSFUNC::DataHash zero;
    const std::uint8_t zeros[16] = {};
    ASSERT_EQ(0u, zero.set(zeros, 16));
    ASSERT_EQ(0u, item->recall(nullptr, nullptr, &zero, 0));
    EXPECT_EQ(-700, mem.get(0, "InputChannel/Fader/Level", {1, 0, 0}));
}

TEST_F(SceneItemTest, RecallSafeAndFocusProtect)
{
    ASSERT_EQ(0u, mem.set(0, "InputChannel/Fader/Level", HVariant(std::int32_t{-1000}), {5, 0, 0}));
    ASSERT_EQ(0u, mem.set(0, "InputChannel/Fader/Level", HVariant(std::int32_t{-1000}), {6, 0, 0}));
    ASSERT_EQ(0u, mem.set(0, "Group/Fader/Level", HVariant(std::int32_t{-1000}), {2, 0, 0}));
    auto item = makeItem();
    ASSERT_EQ(0u, item->store("safe.qzs", "A03", "Safe", "", "", 0));
    // The scene holds -1000 and the memory now -200, so after the recall -200 means protected and
    // -1000 means recalled.
    for (std::uint32_t ch : {5u, 6u}) {
        ASSERT_EQ(0u, mem.set(0, "InputChannel/Fader/Level", HVariant(std::int32_t{-200}), {ch, 0, 0}));
    }
    ASSERT_EQ(0u, mem.set(0, "Group/Fader/Level", HVariant(std::int32_t{-200}), {2, 0, 0}));
    ASSERT_EQ(0u, mem.set(3, "RecallSafe/QZ/InputChannel/SafeOn", HVariant(std::uint32_t{1}), {0, 0, 5}));
    ASSERT_EQ(0u, mem.set(3, "RecallSafe/QZ/InputChannel/Target", HVariant(std::uint32_t{0x100}), {0, 0, 5}));
    MMSFUNC::RecallSafe safe;
    // The recall safe settings are written before create, which reads them when it builds the
    // masks.
    ASSERT_EQ(0u, safe.create(MMSFUNC::kSceneFilterRecallSafe, &mem, 0, nullptr));
    ASSERT_EQ(0u, item->recall(&safe, nullptr, nullptr, 0));
    EXPECT_EQ(-200, mem.get(0, "InputChannel/Fader/Level", {5, 0, 0}));
    // Channel 6 and the group are recalled in the same pass, so the protection is limited to
    // channel 5.
    EXPECT_EQ(-1000, mem.get(0, "InputChannel/Fader/Level", {6, 0, 0}));
    EXPECT_EQ(-1000, mem.get(0, "Group/Fader/Level", {2, 0, 0}));

    // A focus on groups and DCAs: input channels stay as they are.
    ASSERT_EQ(0u, item->setValue("Focus/QZ/Target", nullptr, 0, HVariant(std::uint32_t{0x10}), 0));
    EXPECT_TRUE(item->isModified(false));
    ASSERT_EQ(0u, item->save());
    // A third value, -300, tells the present memory apart from both the stored -1000 and the
    // earlier -200.
    for (std::uint32_t ch : {5u, 6u}) {
        ASSERT_EQ(0u, mem.set(0, "InputChannel/Fader/Level", HVariant(std::int32_t{-300}), {ch, 0, 0}));
    }
    ASSERT_EQ(0u, mem.set(0, "Group/Fader/Level", HVariant(std::int32_t{-300}), {2, 0, 0}));
    auto reader = makeItem();
    ASSERT_EQ(0u, reader->open("A03", "safe.qzs", true));
    EXPECT_TRUE(reader->focusRecall().isActive());
    // No recall safe filter is passed, so it is the focus read from the file that keeps channel 6
    // at -300 while the group goes back to -1000.
    ASSERT_EQ(0u, reader->recall(nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(-300, mem.get(0, "InputChannel/Fader/Level", {6, 0, 0}));
    EXPECT_EQ(-1000, mem.get(0, "Group/Fader/Level", {2, 0, 0}));
}

TEST_F(SceneItemTest, ProtectedSceneRefusesChanges)
{
    auto item = makeItem();
    ASSERT_EQ(0u, item->store("p.qzs", "A04", "Kept", "", "", 0));
    const std::vector<std::uint8_t> file = fileBytes(path("p.qzs"));
    // The flag is set in the item without a save, so the file on disk still equals the bytes read
    // above.
    ASSERT_EQ(0u, item->setValue("Info/Protect", nullptr, 0, HVariant(std::uint32_t{1}), 0));
    EXPECT_TRUE(item->isProtected());
    EXPECT_EQ(0x80000007u, item->store("p.qzs", "A04", "Other", "", "", 0));
    EXPECT_EQ(0x80000007u, item->setValueText("Info/Title", nullptr, 0, "Other", 0));
    EXPECT_EQ("Kept", title(*item));
    EXPECT_EQ(file, fileBytes(path("p.qzs")));
    // Clearing the flag has to be allowed on a protected scene, otherwise the protection could
    // never be lifted.
    EXPECT_EQ(0u, item->setValue("Info/Protect", nullptr, 0, HVariant(std::uint32_t{0}), 0));
    EXPECT_EQ(0u, item->setValueText("Info/Title", nullptr, 0, "Other", 0));
}

TEST_F(SceneItemTest, ForeignAndDamagedFilesChangeNothing)
{
    auto item = makeItem();
    ASSERT_EQ(0u, item->store("good.qzs", "A05", "Good", "", "", 0));

    // A "Preset" container and a scene of another family.
    for (const auto& kind : {std::make_pair("Preset", "QZ"), std::make_pair("Scene", "XY")}) {
        FILECACHE::MBDF other;
        std::uint8_t id[16] = {1};
        ASSERT_EQ(0u, other.create(kind.first, kind.second, 0, id, 16));
        // The container gets a proper scene block, so its kind or its family is what makes the
        // open fail.
        MMSFUNC::MBDFMMSFieldBlock block;
        ASSERT_EQ(0u, block.initFromField("Scene", mem.field(12), nullptr));
        ASSERT_EQ(0u, other.addBlock<MMSFUNC::MBDFMMSFieldBlock>(FILECACHE::MBDF::npos, block));
        ASSERT_EQ(0u, other.save(path("foreign.qzs").c_str(), nullptr, nullptr));
        EXPECT_EQ(0x80000009u, item->open("B00", "foreign.qzs", false));
        // The failed open must leave the name and the title of the scene that was open before.
        std::string name;
        item->getName(name);
        EXPECT_EQ("A05", name);
        EXPECT_EQ("Good", title(*item));
    }

    // A scene file cut short: nothing of the item or the memory changes.
    std::vector<std::uint8_t> bytes = fileBytes(path("good.qzs"));
    // The cut below removes the last 300 bytes, so a size above 400 leaves more than 100 bytes of
    // real file.
    ASSERT_GT(bytes.size(), 400u);
    {
        QFile cut(QString::fromStdString(path("cut.qzs")));
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size() - 300));
    }
    EXPECT_TRUE(hlib_failed(item->open("A06", "cut.qzs", true)));
    EXPECT_EQ("Good", title(*item));
    std::string fileName;
    item->getFileName(fileName);
    EXPECT_EQ("good.qzs", fileName);

    // A damaged image inside a sound container: the recall imports nothing.
    auto damaged = makeItem();
    // The item is opened while the file is still good and without its field data, so the recall
    // has to read the file after it has been rewritten.
    ASSERT_EQ(0u, damaged->open("A05", "good.qzs", false));
    {
        FILECACHE::MBDF container;
        ASSERT_EQ(0u, container.load(path("good.qzs").c_str(), true, nullptr, nullptr));
        FILECACHE::MBDF rebuilt;
        std::uint8_t id[16] = {2};
        ASSERT_EQ(0u, rebuilt.create("Scene", "QZ", 0, id, 16));
        // Copies the blocks one by one into a new container and halves the body of the FX block,
        // which gives a well-formed container around one image that is too short.
        for (auto it = container.begin(); it != container.end(); ++it) {
            const FILECACHE::MBDFAbstractBlock* block = container.getBlock(it);
            MMSFUNC::MBDFMMSFieldBlock copy;
            if (block->getSubName() == "FX") {
                // Half of the FX image.
                ASSERT_EQ(0u, copy.initFromData("FX", block->getBody(),
                                                static_cast<std::uint32_t>(block->getBodySize(false) / 2)));
            } else {
                ASSERT_EQ(0u, copy.initFromData(block->getSubName().c_str(), block->getBody(),
                                                static_cast<std::uint32_t>(block->getBodySize(false))));
            }
            ASSERT_EQ(0u, rebuilt.addBlock<MMSFUNC::MBDFMMSFieldBlock>(FILECACHE::MBDF::npos, copy));
        }
        ASSERT_EQ(0u, rebuilt.save(path("good.qzs").c_str(), nullptr, nullptr));
    }
    // The level -42 is in the memory but not in the file, so importing the mixing field would
    // show.
    ASSERT_EQ(0u, mem.set(0, "InputChannel/Fader/Level", HVariant(std::int32_t{-42}), {3, 0, 0}));
    const std::vector<std::uint8_t> mixing = mem.image(0);
    EXPECT_EQ(0x80000000u, damaged->recall(nullptr, nullptr, nullptr, 0));
    // The mixing image in the file is complete, yet it is not imported either: one bad field stops
    // the recall before it changes this one.
    EXPECT_EQ(mixing, mem.image(0));
}

TEST_F(SceneItemTest, FailedWriteKeepsTheGoodFile)
{
    auto item = makeItem();
    ASSERT_EQ(0u, item->store("keep.qzs", "A07", "Keep", "", "", 0));
    const std::vector<std::uint8_t> good = fileBytes(path("keep.qzs"));
    // The id is kept by value so that it can be compared after the failed store.
    const MMSFUNC::DataHash id = item->getFileId();
    mem.setPresent(2, false);  // the FX field cannot be captured
    // The field is missing at capture time, so the store fails and the file of the same name must
    // keep its old bytes.
    EXPECT_EQ(0x80000000u, item->store("keep.qzs", "A07", "Broken", "", "", 0));
    EXPECT_EQ(good, fileBytes(path("keep.qzs")));
    EXPECT_EQ("Keep", title(*item));  // read back from the file
    EXPECT_TRUE(item->getFileId().matches(id));
    // A store under a new name that fails leaves no file behind.
    EXPECT_EQ(0x80000000u, item->store("new.qzs", "A07", "Broken", "", "", 0));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("new.qzs"))));
    mem.setPresent(2, true);

    // save keeps the modified flag when it cannot write.
    ASSERT_EQ(0u, item->setValueText("Info/Comment", nullptr, 0, "edited", 0));
    // The folder becomes read-only for its owner, which stops new files from being made in it.
    ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(folder), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const bool saved = !hlib_failed(item->save());
    // The permissions are restored before the checks, because the temporary folder could not be
    // cleaned up without them.
    ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(folder),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    if (!saved) {  // (running as a user that the folder's mode stops)
        EXPECT_TRUE(item->isModified(false));
        EXPECT_EQ(good, fileBytes(path("keep.qzs")));
    }
    // The edit survived the failed attempt, so the same item can be saved again, and this success
    // clears the modified flag.
    ASSERT_EQ(0u, item->save());
    EXPECT_FALSE(item->isModified(false));
}

TEST_F(SceneItemTest, OpeningAnotherFileDeletesNothing)
{
    auto item = makeItem();
    ASSERT_EQ(0u, item->store("first.qzs", "A08", "First", "", "", 0));
    auto other = makeItem();
    ASSERT_EQ(0u, other->store("second.qzs", "A09", "Second", "", "", 0));
    // The item switches from its own file to another one; letting go of the first must not remove
    // it from disk.
    ASSERT_EQ(0u, item->open("A09", "second.qzs", false));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path("first.qzs"))));
    EXPECT_EQ("Second", title(*item));
    // A name that leaves the folder is refused.
    EXPECT_EQ(0x80000000u, item->open("A01", "../first.qzs", false));
    EXPECT_EQ(0x80000000u, item->store("../x.qzs", "A01", "x", "", "", 0));
}

TEST_F(SceneItemTest, UndoFilesMoveAndReturn)
{
    auto item = makeItem();
    // An item that has no file yet has nothing to move, and this counts as success.
    EXPECT_EQ(0u, item->moveToUndo(4));
    ASSERT_EQ(0u, item->store("u.qzs", "A10", "Undo", "", "", 0));
    const std::vector<std::uint8_t> bytes = fileBytes(path("u.qzs"));
    ASSERT_EQ(0u, item->moveToUndo(1));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("u.qzs"))));
    // The undo file lies beside the bank folder and not in it, and its name ends in that folder's
    // name.
    const std::string undo = dir.path().toStdString() + "/storeUndo.BankA";
    EXPECT_EQ(bytes, fileBytes(undo));
    EXPECT_EQ(0x8000000cu, item->moveToUndo(1));  // its file is gone

    auto fresh = makeItem();
    // An item that never held the scene can bring it back, and under a new file name. The file is
    // moved and not copied, so the undo file is gone afterwards.
    ASSERT_EQ(0u, fresh->restoreUndo("back.qzs", 1));
    EXPECT_EQ(bytes, fileBytes(path("back.qzs")));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(undo)));
    // The first restore used up the undo file, so a second one is refused.
    EXPECT_EQ(0x8000000bu, fresh->restoreUndo("again.qzs", 1));
    // Discarding when no undo file is left is not an error.
    EXPECT_EQ(0u, fresh->discardUndo(2));
}

TEST_F(SceneItemTest, RecallRepairsBrokenStereoPairs)
{
    // In a sound pair the even channel holds 128 and the next one holds 1. Channels 6 and 7 form
    // such a pair, channel 4 has 128 beside a 0 in channel 5, and channel 0 holds a 1 although it
    // comes first.
    ASSERT_EQ(0u, mem.set(0, "InputChannel/Signal/Relation", HVariant(std::uint32_t{128}), {4, 0, 0}));
    ASSERT_EQ(0u, mem.set(0, "InputChannel/Signal/Relation", HVariant(std::uint32_t{0}), {5, 0, 0}));
    ASSERT_EQ(0u, mem.set(0, "InputChannel/Signal/Relation", HVariant(std::uint32_t{128}), {6, 0, 0}));
    ASSERT_EQ(0u, mem.set(0, "InputChannel/Signal/Relation", HVariant(std::uint32_t{1}), {7, 0, 0}));
    ASSERT_EQ(0u, mem.set(0, "InputChannel/Signal/Relation", HVariant(std::uint32_t{1}), {0, 0, 0}));
    ASSERT_EQ(0u, mem.set(0, "InputChannel/Fader/Level", HVariant(std::int32_t{-900}), {4, 0, 0}));
    auto item = makeItem();
    // The broken relations are stored as they are, so the repair checked below takes place in the
    // recall.
    ASSERT_EQ(0u, item->store("pair.qzs", "A11", "Pairs", "", "", 0));
    ASSERT_EQ(0u, item->recall(nullptr, nullptr, nullptr, 0));
    // Channels 4 and 0 have no matching partner and fall back to 0, while 6 and 7 keep their
    // values.
    EXPECT_EQ(0, mem.get(0, "InputChannel/Signal/Relation", {4, 0, 0}));
    EXPECT_EQ(0, mem.get(0, "InputChannel/Signal/Relation", {0, 0, 0}));
    EXPECT_EQ(128, mem.get(0, "InputChannel/Signal/Relation", {6, 0, 0}));
    EXPECT_EQ(1, mem.get(0, "InputChannel/Signal/Relation", {7, 0, 0}));
    // The repair touches the relation alone; the other values of channel 4 are recalled as stored.
    EXPECT_EQ(-900, mem.get(0, "InputChannel/Fader/Level", {4, 0, 0}));
}

TEST_F(SceneItemTest, FilterBuilderUnitesWithoutTouchingTheFirst)
{
    MMSFUNC::CopyPasteFilterImplForQZ names(0);
    MMSFUNC::CopyPasteFilterImplForQZ faders(1);
    MMSFUNC::RecallSafeImplForQZ safe;
    ASSERT_EQ(0u, names.attach(&mem, 0, nullptr));
    ASSERT_EQ(0u, faders.attach(&mem, 0, nullptr));
    ASSERT_EQ(0u, mem.set(3, "RecallSafe/QZ/DCA/SafeOn", HVariant(std::uint32_t{1}), {0, 0, 1}));
    ASSERT_EQ(0u, safe.attach(&mem, 0, nullptr));
    ASSERT_EQ(0u, safe.reset(0));
    const MMSFUNC::AbstractFilter* a = names.getFilterConst(0);
    // A copy of the first mask's bytes, needed later to show that the builder did not write into
    // it.
    const std::vector<std::uint8_t> aBefore(a->getData(), a->getData() + a->getSize());

    MMSFUNC::FilterBuilder builder;
    EXPECT_EQ(nullptr, builder.getFilter());
    // A null filter is accepted and adds nothing, so callers can pass on an absent filter.
    ASSERT_EQ(0u, builder.add(nullptr));
    ASSERT_EQ(0u, builder.add(a));
    // With a single filter the builder hands back that very object and makes no copy.
    EXPECT_EQ(a, builder.getFilter());
    ASSERT_EQ(0u, builder.add(faders.getFilterConst(0)));
    ASSERT_EQ(0u, builder.add(safe.getFilterConst(0)));
    const MMSFUNC::AbstractFilter* built = builder.getFilter();
    // From the second filter on the result must be a separate object, since the first mask belongs
    // to its own filter, which may be used again.
    ASSERT_NE(a, built);
    ASSERT_EQ(a->getSize(), built->getSize());
    const std::uint8_t* b = faders.getFilterConst(0)->getData();
    const std::uint8_t* c = safe.getFilterConst(0)->getData();
    for (std::uint32_t i = 0; i < built->getSize(); ++i) {
        // The result is the bytewise OR of the three masks, so an element protected by one of them
        // is protected in the union. The masks must be for the same field, as they are combined by
        // byte position.
        ASSERT_EQ(static_cast<std::uint8_t>(aBefore[i] | b[i] | c[i]), built->getData()[i]) << i;
    }
    EXPECT_EQ(aBefore, std::vector<std::uint8_t>(a->getData(), a->getData() + a->getSize()));
}

}  // namespace
