// The channel attribute keyboard on the QZ6 memory: name, icon, colour and
// category of the selected channel clicked and typed, each change read back
// from the memory; the step buttons over the monitor channels; the right a
// name needs, typed or sampled; and names the tables do not hold.
#include "keyboard_views_test_support.h"

#include "Keyboard/View_KeyboardChAttribute.h"
#include "Widget_ChNamePlate.h"
#include "Widget_PopupMenu.h"

#include "ZorvanResources.h"
#include "ZorvanUserLevel.h"
#include "gui_PALabel.h"
#include "gui_PAScrollArea.h"
#include "gui_PaintCaches.h"
#include "zorvangui_scenes_overlaps.h"
#include "mmsf_UserLevel.h"
#include "mmsf_UserLevelImplForQZ.h"

#include <QImage>
#include <QScopeGuard>

#include <string>

namespace {

using ZORVAN::View_KeyboardChAttribute;
using ZORVAN::ZorvanChInfo;

class ChannelAttributeKeyboard : public KeyboardTest::KeyboardViewTest {
protected:
    void SetUp() override
    {
        KeyboardViewTest::SetUp();
        // The icon pictures come from the resource tree.
        ASSERT_EQ(ZORVAN::registerResources(), 0u);
        screen->add<View_KeyboardChAttribute>("LayerIncoming", "View_KeyboardChAttribute");
        show();
    }
    void TearDown() override
    {
        if (m_userLevel) {
            (void)ZORVAN::ZorvanUserLevel::finalize();
            MMSFUNC::setUserLevelImplMaker(nullptr);
            MMSFUNC::setUserLevelFilterImplMaker(nullptr);
        }
        KeyboardViewTest::TearDown();
    }
    View_KeyboardChAttribute* openOn(const ZorvanChInfo& ch)
    {
        channel = ch;
        select(ch);
        return openKeyboard<View_KeyboardChAttribute>("View_KeyboardChAttribute");
    }
    std::string at(const char* rest) const { return channel.getText(ZorvanChInfo::kStyleAddress) + rest; }
    QString label(const char* item) { return readText(at((std::string("/Label:0/") + item + ":0").c_str()).c_str()); }
    void setLabel(const char* item, const char* text)
    {
        writeText(at((std::string("/Label:0/") + item + ":0").c_str()).c_str(), text);
    }
    void click(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(w->width() / 2, w->height() / 2));
        deliver();
        settle();
    }
    // The current user may no longer operate input channel index (group 0).
    void denyNaming(std::uint32_t index)
    {
        MMSFUNC::installUserLevelImplsForQZ();
        ASSERT_EQ(memory.set(5, "UserAccount/QZ/UserLevel/InputChannel/Target", HVariant(~std::uint32_t{1}),
                             {0, 0, 0, index, 0}),
                  0u);
        ASSERT_EQ(ZORVAN::ZorvanUserLevel::initialize(), 0u);
        m_userLevel = true;
    }

    ZorvanChInfo channel;
    bool m_userLevel = false;
};

TEST_F(ChannelAttributeKeyboard, ColourIconAndCategoryAreWrittenAtOnce)
{
    auto* kb = openOn(ZorvanChInfo(ZorvanChInfo::kInput, 3));
    ASSERT_NE(kb, nullptr);
    EXPECT_EQ(kb->mode(), View_KeyboardChAttribute::kModeIcon);
    EXPECT_EQ(kb->iconCount(), 56);
    EXPECT_EQ(kb->buttonMode(), ZORVAN::View_AbstractIncoming::kCloseOnly);
    EXPECT_EQ(kb->namePlate()->chInfo().encode(), channel.encode());

    // Colour: the button writes its name; the white bar stands under it.
    click(kb->modeButton(View_KeyboardChAttribute::kModeColour));
    EXPECT_EQ(kb->mode(), View_KeyboardChAttribute::kModeColour);
    setLabel("Color", "Blue");
    UIWidgets::PAButton* yellow = kb->colourButton(QStringLiteral("Yellow"));
    ASSERT_NE(yellow, nullptr);
    click(yellow);
    EXPECT_EQ(label("Color"), QStringLiteral("Yellow"));
    QWidget* panel = yellow->parentWidget();
    const QImage shot = panel->grab().toImage();
    // Something light in the 18 rows below the button.
    auto lit = [&shot](const QWidget* b) {
        int light = 0;
        for (int y = b->geometry().bottom() + 1; y <= b->geometry().bottom() + 18 && y < shot.height(); ++y) {
            for (int x = b->x(); x < b->x() + b->width(); ++x) {
                light += shot.pixelColor(x, y).lightness() > 128 ? 1 : 0;
            }
        }
        return light > 20;
    };
    EXPECT_TRUE(lit(yellow));
    EXPECT_FALSE(lit(kb->colourButton(QStringLiteral("Blue"))));
    click(kb->colourButton(QString()));
    EXPECT_EQ(label("Color"), QString());

    // Icon: the button writes its name and the sample names follow it.
    click(kb->modeButton(View_KeyboardChAttribute::kModeIcon));
    UIWidgets::PAButton* kick = kb->iconButton(QStringLiteral("Kick"));
    ASSERT_NE(kick, nullptr);
    kb->iconScroll()->setOffsetValue(kick->y() - 15);
    settle();
    click(kick);
    EXPECT_EQ(label("Icon"), QStringLiteral("Kick"));
    EXPECT_EQ(kb->sampleButton(0)->text(), QStringLiteral("Kick"));
    EXPECT_EQ(kb->sampleButton(2)->text(), QStringLiteral("B.Dr"));
    setLabel("Icon", "InstMic");
    EXPECT_TRUE(kb->sampleButton(1)->isVisibleTo(kb));
    EXPECT_FALSE(kb->sampleButton(2)->isVisibleTo(kb));

    // Category: the pop-up's "Drums" writes it and puts the drum icons'
    // first row at the top.
    click(kb->categoryButton());
    ASSERT_NE(kb->categoryPopup(), nullptr);
    EXPECT_EQ(kb->categoryPopup()->items().size(), 9);
    kb->selectPopupMenuCategory(2);
    deliver();
    EXPECT_EQ(label("Category"), QStringLiteral("Drums"));
    EXPECT_EQ(kb->categoryButton()->text(), QStringLiteral("Drums"));
    EXPECT_EQ(kb->iconScroll()->offsetValue(), kb->rowOfCategory(2));
    EXPECT_EQ(kb->iconButton(QStringLiteral("Drumkit"))->y() - 15, kb->rowOfCategory(2));
    kb->selectPopupMenuCategory(9);
    kb->selectPopupMenuCategory(-1);
    deliver();
    EXPECT_EQ(label("Category"), QStringLiteral("Drums"));
}

TEST_F(ChannelAttributeKeyboard, ANameTypedLetterByLetterIsWrittenAfterEveryLetter)
{
    channel = ZorvanChInfo(ZorvanChInfo::kInput, 3);
    setLabel("Name", "ch4");
    auto* kb = openOn(channel);
    ASSERT_NE(kb, nullptr);
    EXPECT_EQ(kb->nameEdit()->text(), QStringLiteral("ch4"));
    kb->releasedLineEdit(kb->nameEdit());
    EXPECT_EQ(kb->mode(), View_KeyboardChAttribute::kModeName);
    EXPECT_TRUE(kb->keyboard()->isVisible());
    ASSERT_EQ(kb->nameEdit()->setText(QString()), 0u);
    deliver();
    EXPECT_EQ(label("Name"), QString());
    kb->nameEdit()->setFocus(Qt::OtherFocusReason);
    const QString word = QStringLiteral("snare");
    for (int i = 0; i < word.size(); ++i) {
        tap(kb->keyboard(), KeyboardTest::keyOf(word.at(i)));
        deliver();
        EXPECT_EQ(label("Name").toLower(), word.left(i + 1)) << i;
    }
    // Eight characters at most.
    type(kb->keyboard(), QStringLiteral("topxyz"));
    deliver();
    EXPECT_EQ(label("Name").size(), 8);

    // An edit on the console shows without being written back.
    setLabel("Name", "Console");
    EXPECT_EQ(kb->nameEdit()->text(), QStringLiteral("Console"));
    EXPECT_EQ(label("Name"), QStringLiteral("Console"));
}

TEST_F(ChannelAttributeKeyboard, TypedAndSampleNamesBothNeedTheRightToNameTheChannel)
{
    channel = ZorvanChInfo(ZorvanChInfo::kInput, 5);
    setLabel("Name", "Keep");
    auto* kb = openOn(channel);
    ASSERT_NE(kb, nullptr);
    setLabel("Icon", "DynamicMic");
    denyNaming(5);
    click(kb->sampleButton(0));
    EXPECT_EQ(label("Name"), QStringLiteral("Keep"));
    EXPECT_EQ(warnings->count("WMID_PERMISSION_DENIED"), 1);
    ASSERT_EQ(kb->nameEdit()->setText(QStringLiteral("Typed")), 0u);
    deliver();
    EXPECT_EQ(label("Name"), QStringLiteral("Keep"));
    EXPECT_EQ(kb->nameEdit()->text(), QStringLiteral("Keep"));
    EXPECT_EQ(warnings->count("WMID_PERMISSION_DENIED"), 2);
    // Icon and colour need no right.
    click(kb->iconButton(QStringLiteral("DynamicMic")));
    EXPECT_EQ(label("Icon"), QStringLiteral("DynamicMic"));

    // Another channel, permitted: the sample name is written.
    select(ZorvanChInfo(ZorvanChInfo::kInput, 6));
    settle();
    channel = ZorvanChInfo(ZorvanChInfo::kInput, 6);
    setLabel("Icon", "DynamicMic");
    click(kb->sampleButton(0));
    EXPECT_EQ(label("Name"), QStringLiteral("Vocal"));
}

TEST_F(ChannelAttributeKeyboard, StepsNeverLandOnAMonitorChannelAndOneSelectedElsewhereCloses)
{
    ZorvanChInfo c(ZorvanChInfo::kInput, 0);
    for (int i = 0; i < 400; ++i) {
        c = View_KeyboardChAttribute::stepChannel(c, true);
        ASSERT_NE(c.getKind(), ZorvanChInfo::kMonitor) << i;
    }
    for (int i = 0; i < 400; ++i) {
        c = View_KeyboardChAttribute::stepChannel(c, false);
        ASSERT_NE(c.getKind(), ZorvanChInfo::kMonitor) << i;
    }
    auto* kb = openOn(ZorvanChInfo(ZorvanChInfo::kInput, 3));
    ASSERT_NE(kb, nullptr);
    click(kb->stepButton(true));
    EXPECT_EQ(readCode("/ConsoleSetup/Common:0/SelectedCH:0"),
              View_KeyboardChAttribute::stepChannel(ZorvanChInfo(ZorvanChInfo::kInput, 3), true).encode());
    EXPECT_EQ(kb->channel().encode(), readCode("/ConsoleSetup/Common:0/SelectedCH:0"));

    // An FX return: one category, shown disabled.
    select(ZorvanChInfo(ZorvanChInfo::kFxRtn, 1));
    settle();
    EXPECT_EQ(kb->categoryButton()->text(), QStringLiteral("FX RTN"));
    EXPECT_FALSE(kb->categoryButton()->isEnabled());

    select(ZorvanChInfo(ZorvanChInfo::kMonitor, 0));
    EXPECT_TRUE(waitClosed(kb, "LayerIncoming"));
}

TEST_F(ChannelAttributeKeyboard, NamesTheTablesDoNotHoldChangeNothing)
{
    auto* kb = openOn(ZorvanChInfo(ZorvanChInfo::kMix, 2));
    ASSERT_NE(kb, nullptr);
    setLabel("Icon", "Foh");
    const QString before = kb->sampleButton(0)->text();
    setLabel("Icon", "Rocket");
    setLabel("Color", "Magenta");
    setLabel("Category", "Bogus");
    EXPECT_EQ(kb->sampleButton(0)->text(), before);
    EXPECT_EQ(kb->categoryButton()->text(), QStringLiteral("----"));
    click(kb->modeButton(View_KeyboardChAttribute::kModeColour));
    (void)kb->grab();
    click(kb->modeButton(View_KeyboardChAttribute::kModeIcon));
    (void)kb->grab();
    EXPECT_TRUE(ZORVAN::chAttributeIconPixmap(QStringLiteral("Rocket"), true, Qt::white).isNull());
    EXPECT_FALSE(ZORVAN::chAttributeIconPixmap(QStringLiteral("Foh"), true, Qt::white).isNull());
    EXPECT_EQ(View_KeyboardChAttribute::categoriesOf(ZorvanChInfo(ZorvanChInfo::kMix, 2)).size(), 3u);
}

// The keyboard's title ("CH NAME", a picture of words) stands whole over
// the name strip's ground in each of the three modes: no widget painted
// after it lays its pixels on the title's letters.
TEST_F(ChannelAttributeKeyboard, TheTitleStandsOverTheNameStripInEveryMode)
{
    auto* kb = openOn(ZorvanChInfo(ZorvanChInfo::kInput, 1));
    ASSERT_NE(kb, nullptr);
    auto* title = kb->findChild<UIWidgets::PALabel*>(QStringLiteral("TitleLabel"));
    ASSERT_NE(title, nullptr);
    ASSERT_TRUE(title->isVisible());
    // Widgets that keep a picture of their own paint straight away, so that
    // the check sees what each one draws; on again however the test ends.
    UIWidgets::setPaintCachesEnabled(false);
    const auto cachesBack = qScopeGuard([] { UIWidgets::setPaintCachesEnabled(true); });
    for (int mode : {int(View_KeyboardChAttribute::kModeIcon), int(View_KeyboardChAttribute::kModeColour),
                     int(View_KeyboardChAttribute::kModeName)}) {
        SCOPED_TRACE(mode);
        (void)kb->setMode(mode, false);
        settle();
        ASSERT_EQ(kb->mode(), mode);
        const QStringList findings = ZgSceneOverlaps::check(kb->window());
        for (const QString& f : findings) {
            EXPECT_FALSE(f.contains(QLatin1String("'TitleLabel'"))) << f.toStdString();
        }
    }
}

}  // namespace
