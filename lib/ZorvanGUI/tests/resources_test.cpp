/*
 * Checks the GUI's resource helpers against tables of inputs and expected results: colours,
 * bookmark texts, module ids, fonts and image lists. The helpers write their answer through
 * reference parameters and mostly return an HResult, 0 for success and 0x80000000 for a refused
 * input, so the tests look at both the code and what was left in the output. Several tests feed
 * one helper's output to its inverse to prove that the pair agrees. The image tests build their
 * folders in a temporary directory, while the font test needs the console application started and
 * the font files installed.
 */
#include "ZorvanGUIResources.h"

#include "ZorvanChInfo.h"
#include "ZorvanProductInfo.h"
#include "gui_Painting.h"
#include "zorvangui_app.h"

#include <QFile>
#include <QFontInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace ZORVAN;

TEST(GuiResources, ChannelColoursByNameAndShade)
{
    struct Row {
        const char* name;
        int shade;
        const char* expected;
    };
    // An unknown name is no error: it returns 0 with a grey. Names are case-sensitive, so "blue"
    // gets the same #4f4f4f as "Nope" and not #0000ff.
    const Row rows[] = {{"Blue", 1, "#98b3e5"}, {"Blue", 0, "#0000ff"},  {"Yellow", 1, "#d0c240"},
                        {"Nope", 0, "#4f4f4f"}, {"", 1, "#7b7b7b"},       {"blue", 0, "#4f4f4f"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + " shade " + std::to_string(r.shade));
        QColor c;
        ASSERT_EQ(getChannelColor(c, QLatin1String(r.name), r.shade), 0u);
        EXPECT_EQ(c.name(), QLatin1String(r.expected));
    }
    // Shades other than 0 and 1 are refused, and the caller's colour must survive the refusal.
    QColor untouched(Qt::red);
    EXPECT_EQ(getChannelColor(untouched, QStringLiteral("Blue"), 2), 0x80000000u);
    EXPECT_EQ(getChannelColor(untouched, QStringLiteral("Blue"), -1), 0x80000000u);
    EXPECT_EQ(untouched, QColor(Qt::red));
}

TEST(GuiResources, ParseBookmarkTable)
{
    struct Row {
        const char* text;
        HResult result;
        const char* title;
        const char* view;
        int argumentCount;
    };
    // The title ends at the colon and the view at the next '&'. An empty piece is passed over, so
    // in "A:&x=1" the view becomes "x=1" and no argument is left. A piece without '=' such as "z"
    // is dropped, which leaves 2 arguments in the first row. An empty title is accepted, but a
    // missing view or a second colon is not.
    const Row rows[] = {
        {"A:B&x=12&y=ab&z", 0, "A", "B", 2}, {"A:B:C", 0x80000000u, "", "", 0}, {"AB", 0x80000000u, "", "", 0},
        {"A:&x=1", 0, "A", "x=1", 0},        {"A:", 0x80000000u, "", "", 0},     {":V", 0, "", "V", 0},
        {"T:V&a==b&=c", 0, "T", "V", 1},     {"", 0x80000000u, "", "", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        QString title;
        QString view;
        QVariantMap args;
        EXPECT_EQ(parseBookmark(title, view, args, QLatin1String(r.text)), r.result);
        EXPECT_EQ(title, QLatin1String(r.title));
        EXPECT_EQ(view, QLatin1String(r.view));
        EXPECT_EQ(args.size(), r.argumentCount);
    }
    QString title;
    QString view;
    QVariantMap args;
    // Values come back typed: digits such as 12 as an Int, other text as a QString.
    ASSERT_EQ(parseBookmark(title, view, args, QStringLiteral("A:B&x=12&y=ab&z")), 0u);
    EXPECT_EQ(args.value(QStringLiteral("x")).userType(), QMetaType::Int);
    EXPECT_EQ(args.value(QStringLiteral("x")).toInt(), 12);
    EXPECT_EQ(args.value(QStringLiteral("y")).userType(), QMetaType::QString);
    EXPECT_EQ(args.value(QStringLiteral("y")).toString(), QStringLiteral("ab"));
    EXPECT_FALSE(args.contains(QStringLiteral("z")));
}

TEST(GuiResources, MakeBookmarkWritesKeysInOrderAndParsesBack)
{
    QVariantMap args;
    // Inserted out of order on purpose: QVariantMap sorts by key, so the text lists _A, _M, _Z.
    args.insert(QStringLiteral("_Z"), 5);
    args.insert(QStringLiteral("_A"), QStringLiteral("txt"));
    args.insert(QStringLiteral("_M"), -3);
    QString text;
    ASSERT_EQ(makeBookmark(text, QStringLiteral("EQ"), QStringLiteral("View_SelChEQ"), args), 0u);
    EXPECT_EQ(text, QStringLiteral("EQ:View_SelChEQ&_A=txt&_M=-3&_Z=5"));
    QString title;
    QString view;
    QVariantMap back;
    ASSERT_EQ(parseBookmark(title, view, back, text), 0u);
    // Holds because the numbers return as ints, -3 included. A string argument made of digits
    // would return as an Int and break this equality.
    EXPECT_EQ(back, args);
}

TEST(GuiResources, ModuleIdsAndViewNames)
{
    QVariantMap none;
    EXPECT_EQ(moduleIdFromViewName(QStringLiteral("View_SelChFx"), none), kNoModuleId);
    // The effect view serves several modules, so its name alone gives no id; _FxKind decides. The
    // kinds don't follow the id order: kind 3 is id 8, and kind 2 is id 11.
    QVariantMap fx{{QStringLiteral("_FxKind"), 3u}};
    EXPECT_EQ(moduleIdFromViewName(QStringLiteral("View_SelChFx"), fx), 8);
    fx[QStringLiteral("_FxKind")] = 7u;
    EXPECT_EQ(moduleIdFromViewName(QStringLiteral("View_SelChFx"), fx), kNoModuleId);
    EXPECT_EQ(moduleIdFromViewName(QStringLiteral("View_SelChEQ"), none), 3);
    EXPECT_EQ(moduleIdFromViewName(QStringLiteral("View_SelChEmpty"), none), kNoModuleId);
    EXPECT_EQ(moduleIdFromViewName(QStringLiteral("View_Nothing"), none), kNoModuleId);

    for (std::int32_t id = 8; id <= 11; ++id) {
        QString view;
        QVariantMap args;
        ASSERT_EQ(viewNameFromModuleId(view, args, id), 0u);
        EXPECT_EQ(view, QStringLiteral("View_SelChFx"));
        EXPECT_EQ(moduleIdFromViewName(view, args), id) << "round trip of " << id;
    }
    QString view;
    QVariantMap args;
    (void)viewNameFromModuleId(view, args, 11);
    EXPECT_EQ(args.value(QStringLiteral("_FxKind")).toUInt(), 2u);
    // Drops the _FxKind left by id 11, so that the isEmpty check speaks only of id 5.
    args.clear();
    (void)viewNameFromModuleId(view, args, 5);
    EXPECT_EQ(view, QStringLiteral("View_SelChEmpty"));
    EXPECT_TRUE(args.isEmpty());
    // A marker value: an unknown id must leave the view name as it was.
    view = QStringLiteral("kept");
    (void)viewNameFromModuleId(view, args, 99);
    EXPECT_EQ(view, QStringLiteral("kept"));
}

TEST(GuiResources, ModuleAvailability)
{
    ZorvanChInfo invalid;
    for (std::int32_t id = 0; id <= 19; ++id) {
        EXPECT_FALSE(hasChModule(invalid, id)) << id;
    }
    ZorvanChInfo input(ZorvanChInfo::kInput, 0);
    ASSERT_TRUE(input.isValid());
    EXPECT_FALSE(hasChModule(input, 5));
    EXPECT_FALSE(hasChModule(input, 13));
    EXPECT_FALSE(hasChModule(input, 19));
    // Module 3 is looked up as bit 3 (value 8) of the element once the stereo flag is masked off.
    const auto mask = static_cast<std::uint32_t>(input.getElement() & ~ZorvanChInfo::kStereoFlag);
    EXPECT_EQ(hasChModule(input, 3), (mask & 8u) != 0);
}

TEST(GuiResources, ConsoleFontsUseTheTwoConsoleFamilies)
{
    (void)ZgTest::consoleApp();
    const QString fontDir = QStringLiteral(ZV_SYSTEM_DATA_DIR "/QZ6/Font");
    if (!QFile::exists(fontDir + QStringLiteral("/mplus-1c-medium.ttf"))) {
        GTEST_SKIP() << "console fonts not built (fonts-mplus missing)";
    }
    ASSERT_EQ(loadConsoleFontsFrom(fontDir), 0u);
    for (int id = 0; id < kConsoleFontCount; ++id) {
        SCOPED_TRACE(id);
        QString family;
        int pixels = 0;
        ASSERT_TRUE(consoleFontSpec(id, &family, nullptr, &pixels));
        // With the font files added the families resolve to the console's.
        const QFont f = consoleFont(id);
        const QFontInfo info(f);
        EXPECT_EQ(info.family(), family);
        EXPECT_EQ(f.pixelSize(), pixels);
        // QFontInfo reports the font really matched, so this catches a silent fall back to the
        // application's default family.
        EXPECT_NE(info.family(), QFontInfo(QFont()).family());
        // The cache holds the console font of the id, whichever console GUI
        // system of the process registered it first.
        const QFont cached = UIWidgets::GUIResourceCache::instance().font(id);
        EXPECT_EQ(cached.family(), family);
        EXPECT_EQ(cached.pixelSize(), pixels);
    }
    EXPECT_FALSE(consoleFontSpec(16, nullptr, nullptr, nullptr));
    EXPECT_EQ(getFont(9).family(), QStringLiteral("M+ 1c medium"));
    EXPECT_EQ(getFont(9).pointSize(), 9);
}

// Creates an empty file; its folder must exist already. A failed ASSERT here leaves only this
// helper, not the test that called it.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST(GuiResources, OpeningAndHelpImageLists)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString open = tmp.path() + QStringLiteral("/Opening");
    ASSERT_TRUE(QDir().mkpath(open));
    // Each model should pick its own suffix. The QZ6 also takes the plain 01.png, the rack does
    // not; "1.png" and "02.txt" belong to neither list.
    for (const char* f : {"01.png", "01_QZRACK.png", "01_QZ6.png", "01_QZ4.png", "1.png", "02.txt"}) {
        touch(open + QLatin1Char('/') + QLatin1String(f));
    }
    QStringList rack;
    ASSERT_EQ(listOpeningImagesIn(rack, open, ZorvanProductInfo::kModelQZRack, QStringLiteral("QZ-RACK")), 0u);
    EXPECT_EQ(rack, QStringList{open + QStringLiteral("/01_QZRACK.png")});
    QStringList qz6;
    ASSERT_EQ(listOpeningImagesIn(qz6, open, ZorvanProductInfo::kModelQZ6, QStringLiteral("QZ6")), 0u);
    // The comparison covers order too. The extra parentheses keep the macro from splitting the
    // list at its comma.
    EXPECT_EQ(qz6, (QStringList{open + QStringLiteral("/01.png"), open + QStringLiteral("/01_QZ6.png")}));
    QStringList missing;
    EXPECT_EQ(listOpeningImagesIn(missing, tmp.path() + QStringLiteral("/none"), 1, QStringLiteral("QZ6")),
              0x80000000u);

    const QString help = tmp.path() + QStringLiteral("/Help");
    ASSERT_TRUE(QDir().mkpath(help + QStringLiteral("/Scene")));
    for (const char* f : {"001.png", "002_QZ.png", "003_QZRack.png", "04.png"}) {
        touch(help + QStringLiteral("/Scene/") + QLatin1String(f));
    }
    QStringList pages;
    ASSERT_EQ(listHelpPagesIn(pages, help, QStringLiteral("Scene"), ZorvanProductInfo::kModelQZ6), 0u);
    // 001.png and 002_QZ.png; the rack page is not one of the QZ6's.
    EXPECT_EQ(pages.size(), 2);
    // pages still holds the two entries from the call above, so the next check proves that a
    // failed listing empties it.
    EXPECT_EQ(listHelpPagesIn(pages, help, QStringLiteral("None"), 1), 0x80000000u);
    EXPECT_TRUE(pages.isEmpty());
}

}  // namespace
