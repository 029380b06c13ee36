// The scene bank operations over scene lists in a temporary folder and the
// QZ6 memory: store with the fade setting, recall, clear, retitle, the fade
// setting copied both ways through the fade table, labels and lists, and
// what they refuse.

#include "Main/tests/main_screens_test_support.h"
#include "Service/tests/scene_lists_test_support.h"

#include "Service/SceneItemCacheList.h"

#include <QVariant>

namespace {

using ZORVAN::SceneItemCacheList;

// Calls the static operations of SceneItemCacheList on scene lists that keep their files per bank,
// and checks both the returned code and what is left behind. A fade setting starts in the working
// parameters, enters a scene through store or setTitleCommentAndFade and comes back through
// loadFadeSettings. Working fade times count milliseconds while scenes hold tenths of a second, so
// 1200 is stored as 12 and loads as 1200 again. Scenes are addressed by a handle looked up from a
// label, so a scene has to be stored before its handle can be found.
constexpr const char* kSboWorkingTime = "/ConsoleStatus/GUI:0/View_ServiceScene:0/Fading:0/FadeTime:0";
constexpr const char* kSboWorkingOn = "/ConsoleStatus/GUI:0/View_ServiceScene:0/Fading:0/On:0";
constexpr const char* kSboWorkingStMix11 = "/ConsoleStatus/GUI:0/View_ServiceScene:0/Fading:0/StMix:11/On:0";
constexpr const char* kSboWorkingInput3 = "/ConsoleStatus/GUI:0/View_ServiceScene:0/Fading:0/InputChannel:3/On:0";

class SceneBankOperations : public MainTest::MainScreenTest {
protected:
    void SetUp() override
    {
        MainScreenTest::SetUp();
        // The lists live inside the base fixture's lifetime: made after its SetUp and released
        // before its TearDown.
        lists = std::make_unique<SceneTest::SceneLists>();
        ASSERT_TRUE(lists->ready);
        // QMetaType::type answers 0 for a name nobody registered, so the name lookups in
        // LabelsNameTheirBankAndList depend on this call.
        ZORVAN::registerSceneMetaTypes();
    }
    void TearDown() override
    {
        lists.reset();
        MainScreenTest::TearDown();
    }
    // The first index is fixed at 0 and the second picks the element, so index 11 on
    // "Fading/StMix/On" reads StMix 11. A failed read marks the test as failed but does not stop
    // it.
    std::int32_t itemValue(std::uint32_t bank, const MMSFUNC::ListItemHandle& h, const char* path,
                           std::uint32_t index = 0)
    {
        const std::uint32_t indices[2] = {0, index};
        HVariant v;
        EXPECT_FALSE(hlib_failed(lists->list(bank)->getValue(h, path, indices, 2, v, 0))) << path;
        return v.toInt();
    }
    // A value without text comes back as a null QString, which compares equal to an empty one, so
    // this helper cannot tell the two apart.
    QString itemText(std::uint32_t bank, const MMSFUNC::ListItemHandle& h, const char* path)
    {
        HVariant v;
        EXPECT_FALSE(hlib_failed(lists->list(bank)->getValue(h, path, nullptr, 0, v, 0))) << path;
        return v.toString() != nullptr ? QString::fromUtf8(v.toString()) : QString();
    }
    // The length counts the terminating zero, so "A07" is passed as 4. The text must not be null
    // because strlen reads it.
    static HVariant label(const char* text) { return HVariant(text, static_cast<int>(std::strlen(text)) + 1); }

    std::unique_ptr<SceneTest::SceneLists> lists;
};

TEST_F(SceneBankOperations, StoreCarriesTheWorkingFadeSettingIntoTheScene)
{
    write(kSboWorkingTime, HVariant(std::uint32_t(1200)));
    write(kSboWorkingOn, HVariant(std::uint32_t(1)));
    write(kSboWorkingStMix11, HVariant(std::uint32_t(1)));
    write(kSboWorkingInput3, HVariant(std::uint32_t(1)));
    ASSERT_EQ(SceneItemCacheList::store(SceneItemCacheList::BankA, "A07", "Verse", "quiet"), 0u);
    EXPECT_EQ(lists->files("BankA").size(), 1);
    EXPECT_TRUE(lists->files("BankB").isEmpty());
    const MMSFUNC::ListItemHandle h = SceneItemCacheList::findHandleByLabel(label("A07"));
    ASSERT_TRUE(h.isValid());
    EXPECT_EQ(itemValue(0, h, "Fading/FadeTime"), 12);
    EXPECT_EQ(itemValue(0, h, "Fading/On"), 1);
    EXPECT_EQ(itemValue(0, h, "Fading/StMix/On", 11), 1);
    // The neighbour of the flag that was set must still be 0, which catches an index that is off
    // by one.
    EXPECT_EQ(itemValue(0, h, "Fading/StMix/On", 10), 0);
    EXPECT_EQ(itemValue(0, h, "Fading/InputChannel/On", 3), 1);
    EXPECT_EQ(itemText(0, h, "Info/Title"), QStringLiteral("Verse"));
    EXPECT_EQ(itemText(0, h, "Info/Comment"), QStringLiteral("quiet"));

    // Back into the working parameters: each element times its scale.
    write(kSboWorkingTime, HVariant(std::uint32_t(0)));
    // Time and StMix flag are zeroed first, so the values read after loading can only have come
    // from the scene.
    write(kSboWorkingStMix11, HVariant(std::uint32_t(0)));
    ASSERT_EQ(SceneItemCacheList::loadFadeSettings(lists->list(0), h), 0u);
    // The stored 12 times its scale of 100 gives 1200; the flag has a scale of 1.
    EXPECT_EQ(read(kSboWorkingTime), 1200);
    EXPECT_EQ(read(kSboWorkingStMix11), 1);
    EXPECT_EQ(SceneItemCacheList::loadFadeSettings(nullptr, h), 0x80000000u);
    EXPECT_EQ(SceneItemCacheList::loadFadeSettings(lists->list(0), MMSFUNC::ListItemHandle()), 0x80000000u);
}

TEST_F(SceneBankOperations, RetitlingWritesTitleCommentAndFadeUnlessTheSceneIsReadOnly)
{
    ASSERT_EQ(SceneItemCacheList::store(SceneItemCacheList::BankB, "B12", "Intro", ""), 0u);
    const MMSFUNC::ListItemHandle h = SceneItemCacheList::findHandleByLabel(label("B12"));
    ASSERT_TRUE(h.isValid());
    // A small letter names the bank, but the number is looked up as written.
    EXPECT_EQ(SceneItemCacheList::sceneListForLabel(label("b12")), lists->list(1));
    EXPECT_FALSE(SceneItemCacheList::findHandleByLabel(label("b12")).isValid());
    // The working time changes after the store, so the 7 found in the scene below can only come
    // from the retitling.
    write(kSboWorkingTime, HVariant(std::uint32_t(700)));
    ASSERT_FALSE(hlib_failed(SceneItemCacheList::setTitleCommentAndFade(1, h, "Outro", "loud")));
    EXPECT_EQ(itemText(1, h, "Info/Title"), QStringLiteral("Outro"));
    EXPECT_EQ(itemText(1, h, "Info/Comment"), QStringLiteral("loud"));
    EXPECT_EQ(itemValue(1, h, "Fading/FadeTime"), 7);
    write(kSboWorkingTime, HVariant(std::uint32_t(0)));
    ASSERT_EQ(SceneItemCacheList::loadFadeSettings(lists->list(1), h), 0u);
    EXPECT_EQ(read(kSboWorkingTime), 700);
    HVariant title;
    HVariant comment;
    EXPECT_EQ(SceneItemCacheList::getTitleAndComment(label("B12"), title, comment), 0u);
    EXPECT_STREQ(title.toString(), "Outro");
    EXPECT_STREQ(comment.toString(), "loud");
    // Nothing is stored under B13. The call fails and also replaces the "Outro" left in title by
    // an empty text, so a caller does not keep the previous scene's title.
    EXPECT_EQ(SceneItemCacheList::getTitleAndComment(label("B13"), title, comment), 0x80000000u);
    EXPECT_STREQ(title.toString(), "");

    // Refused: nothing changes.
    struct Row {
        const char* what;
        MMSFUNC::ListItemHandle handle;
        const char* title;
        const char* comment;
    };
    // Each row spoils a single argument and keeps the others usable, so the refusal can be traced
    // to that argument.
    const Row rows[] = {
        {"invalid handle", MMSFUNC::ListItemHandle(), "X", "Y"},
        {"no title", h, nullptr, "Y"},
        {"a title that is not UTF-8", h, "\xff\xfe", "Y"},
        {"a comment that is not UTF-8", h, "X", "\xc3"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(SceneItemCacheList::setTitleCommentAndFade(1, r.handle, r.title, r.comment), 0x80000000u);
        // In the last row the title "X" is good and the comment is bad: had the title been written
        // before the comment was checked, it would show here.
        EXPECT_EQ(itemText(1, h, "Info/Title"), QStringLiteral("Outro"));
    }
    // A read-only scene answers so.
    ASSERT_FALSE(hlib_failed(lists->list(1)->setValue(h, "Info/Protect", nullptr, 0, HVariant(std::uint32_t(1)), 0)));
    // Protection has its own code, 0x80000007, which lets a caller tell a read-only scene from a
    // bad argument.
    EXPECT_EQ(SceneItemCacheList::setTitleCommentAndFade(1, h, "New", ""), 0x80000007u);
    EXPECT_EQ(itemText(1, h, "Info/Title"), QStringLiteral("Outro"));
}

TEST_F(SceneBankOperations, RecallGoesThroughTheDeviceControlThreadAndClearRemovesTheFile)
{
    const char* fader = "/Mixing/InputChannel:0/Fader:0/Level:0";
    write(fader, HVariant(std::int32_t(-1000)));
    // A null comment is accepted, unlike a null title, which StoreRefusesWhatItCannotStore shows
    // being refused.
    ASSERT_EQ(SceneItemCacheList::store(0, "A01", "One", nullptr), 0u);
    const MMSFUNC::ListItemHandle h = SceneItemCacheList::findHandleByLabel(label("A01"));
    ASSERT_TRUE(h.isValid());
    // The fader leaves its stored level, so finding -1000 again later proves that the recall wrote
    // it.
    write(fader, HVariant(std::int32_t(0)));
    // Nobody to recall it: refused.
    EXPECT_EQ(SceneItemCacheList::recall(0, h), 0x80000000u);
    ASSERT_TRUE(lists->startDeviceControl());
    // The 0 says only that the request was taken. The recall runs on another thread, so the test
    // waits for it before it looks at the result and the fader.
    EXPECT_EQ(SceneItemCacheList::recall(0, h), 0u);
    ASSERT_TRUE(lists->deviceControl->waitRecalls(1));
    EXPECT_FALSE(hlib_failed(lists->deviceControl->lastResult()));
    EXPECT_EQ(read(fader), -1000);
    EXPECT_EQ(SceneItemCacheList::recall(0, MMSFUNC::ListItemHandle()), 0x80000000u);

    EXPECT_EQ(SceneItemCacheList::clear(0, MMSFUNC::ListItemHandle()), 0x80000000u);
    // The refused clear must not have touched the one stored file.
    EXPECT_EQ(lists->files("BankA").size(), 1);
    EXPECT_EQ(SceneItemCacheList::clear(0, h), 0u);
    EXPECT_TRUE(lists->files("BankA").isEmpty());
    EXPECT_FALSE(SceneItemCacheList::findHandleByLabel(label("A01")).isValid());
}

TEST_F(SceneBankOperations, StoreRefusesWhatItCannotStore)
{
    struct Row {
        const char* what;
        std::int32_t bank;
        const char* number;
        const char* title;
        const char* comment;
    };
    const Row rows[] = {
        {"no number", 0, nullptr, "T", "C"},
        {"no title", 0, "A02", nullptr, "C"},
        {"a title that is not UTF-8", 0, "A02", "T\xe2\x82", "C"},
        {"a comment that is not UTF-8", 0, "A02", "T", "\xc0\xaf"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(SceneItemCacheList::store(r.bank, r.number, r.title, r.comment), 0x80000000u);
        // All rows aim at bank 0, so looking into BankA is enough to see that a refused store left
        // no file.
        EXPECT_TRUE(lists->files("BankA").isEmpty());
    }
    // Closed lists: every operation refuses.
    lists.reset();
    // These arguments are all usable; the refusal comes from the lists being gone.
    EXPECT_EQ(SceneItemCacheList::store(0, "A02", "T", "C"), 0x80000000u);
    EXPECT_EQ(SceneItemCacheList::recall(0, MMSFUNC::ListItemHandle(0, "x")), 0x80000000u);
    EXPECT_EQ(SceneItemCacheList::sceneListForLabel(label("A02")), nullptr);
    lists = std::make_unique<SceneTest::SceneLists>();
}

TEST_F(SceneBankOperations, LabelsNameTheirBankAndList)
{
    struct Row {
        HVariant text;
        int bank;  // -1: none
    };
    // The bank letter counts in either case. An empty text, a variant without a value and a number
    // all name no bank.
    const Row rows[] = {{label("A07"), 0}, {label("a07"), 0}, {label("B99"), 1}, {label("b00"), 1},
                        {label("C01"), -1}, {label(""), -1},   {HVariant(), -1},  {HVariant(std::int32_t(7)), -1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.bank);
        MMSFUNC::ISceneList* list = SceneItemCacheList::sceneListForLabel(r.text);
        EXPECT_EQ(list, r.bank < 0 ? nullptr : lists->list(static_cast<std::uint32_t>(r.bank)));
        // Nothing has been stored in this test, so even a label that names a bank finds no handle.
        EXPECT_FALSE(SceneItemCacheList::findHandleByLabel(r.text).isValid());
    }
    // The number is padded to two digits: bank 0 with 7 gives "A07".
    EXPECT_STREQ(SceneItemCacheList::sceneLabel(0, 7).toString(), "A07");
    EXPECT_STREQ(SceneItemCacheList::sceneLabel(1, 12).toString(), "B12");
    EXPECT_STREQ(SceneItemCacheList::sceneLabel(0, 0).toString(), "A00");
    // The first argument is in seconds and the second matches the decimals shown, which are kept
    // even when zero, as in "10.0s".
    EXPECT_EQ(SceneItemCacheList::formatFadeTime(2.5, 1), QByteArray("2.5s"));
    EXPECT_EQ(SceneItemCacheList::formatFadeTime(10.0, 1), QByteArray("10.0s"));
    EXPECT_TRUE(SceneItemCacheList::isBankB(1));
    EXPECT_FALSE(SceneItemCacheList::isBankB(0));

    // The view-argument types travel in variants under their names.
    EXPECT_NE(QMetaType::type("ZORVAN::SceneItemCacheList::Bank"), 0);
    EXPECT_NE(QMetaType::type("MMSFUNC::ListItemHandle"), 0);
    const QVariant bank = QVariant::fromValue(SceneItemCacheList::BankB);
    EXPECT_EQ(bank.value<SceneItemCacheList::Bank>(), SceneItemCacheList::BankB);
    const QVariant handle = QVariant::fromValue(MMSFUNC::ListItemHandle(4, "X.qzs"));
    EXPECT_EQ(handle.value<MMSFUNC::ListItemHandle>().getIndex(), 4);
    EXPECT_EQ(handle.value<MMSFUNC::ListItemHandle>().getName(), "X.qzs");
}

}  // namespace
