/*
 * Checks three layers of the effect page: the lookup tables for effect types, the constant widget
 * lists that describe the layouts, and the page widget built from them. The plain tests read
 * tables and lists without building a page, while the FxPageTest cases start from a host with
 * loaded memory, build the page for a type number and then inspect, click or render its widgets.
 * Numbers 0 to 19 are effects; the numbers tried from 20 up have no layout. A page test calls
 * build() before it uses page() or content(), and looks its widgets up again after a further
 * build(). Changes to parameters are followed by host().changes() before another widget is
 * expected to show them.
 */
#include "fx_test_support.h"
#include "zorvangui_app.h"

#include "../ZorvanEffectType.h"
#include "../ZorvanFxLayouts.h"

#include "Widget_Meter.h"
#include "Widget_Slider.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_PAScrollArea.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace ZORVAN;
namespace ET = ZORVAN::EffectType;

// --- Effect types -------------------------------------------------------------

TEST(FxEffectType, LookupsByNameAndType)
{
    // All lower case and all capitals both resolve, so the lookup must ignore case.
    EXPECT_EQ(ET::kindFromName(QStringLiteral("reverbhall")), 0);
    EXPECT_EQ(ET::kindFromName(QStringLiteral("Delay->Reverb")), 18);
    EXPECT_EQ(ET::kindFromName(QStringLiteral("DUALPITCH")), 19);
    // A null, an empty and an unknown name give the same answer, 21 and not 20. "Reverb" is only a
    // piece of "Delay->Reverb", so this row also proves that the whole name has to match.
    EXPECT_EQ(ET::kindFromName(QString()), 21);
    EXPECT_EQ(ET::kindFromName(QStringLiteral("")), 21);
    EXPECT_EQ(ET::kindFromName(QStringLiteral("Reverb")), 21);

    EXPECT_EQ(ET::pluginName(9), QStringLiteral("SingleDelay"));
    EXPECT_EQ(ET::pluginName(12), QStringLiteral("PingPongDelay"));
    EXPECT_TRUE(ET::pluginName(20).isNull());
    // This is the value that -1 takes when converted to unsigned, so a failed lookup passed on by
    // mistake must still land outside the table.
    EXPECT_TRUE(ET::pluginName(0xffffffffu).isNull());
    // Name and number must be inverses over the whole range. The number is streamed into the
    // message because a bare mismatch inside the loop would not tell which type failed.
    for (unsigned t = 0; t < 20; ++t) {
        EXPECT_EQ(ET::kindFromName(ET::pluginName(t)), static_cast<int>(t)) << t;
        // The effect-parameter tables know every plug-in name.
        EXPECT_GE(FXAPI::findFxEffectType(ET::pluginName(t).toLatin1().constData()), 0) << t;
    }

    EXPECT_EQ(ET::displayName(9), QStringLiteral("OUTPUT DELAY"));
    EXPECT_EQ(ET::shortName(17), QStringLiteral("M.B.COMP"));
    EXPECT_EQ(ET::iconPath(14, true), QStringLiteral(":/FX/FX_icon_franger_handled"));
    EXPECT_EQ(ET::iconPath(14, false), QStringLiteral(":/FX/FX_icon_franger"));
    // 20 is the first number past the table, 25 lies further out, and 0x80000000 would be negative
    // as a signed int. The answer for a bad number depends on the return type: an empty string, a
    // null pointer or a width of 0.
    for (unsigned bad : {20u, 25u, 0x80000000u}) {
        EXPECT_TRUE(ET::iconPath(bad, false).isEmpty());
        EXPECT_TRUE(ET::displayName(bad).isEmpty());
        EXPECT_TRUE(ET::shortName(bad).isEmpty());
        EXPECT_EQ(ET::backgroundImage(bad, false), nullptr);
        EXPECT_EQ(ET::contentWidth(bad), 0);
    }
}

TEST(FxEffectType, BackgroundFamilies)
{
    // The rows pick the edges of the runs: 0 to 3, 4 to 6, 7 to 12, 13 to 16, then 17 alone. Types
    // 18 and 19 fall back to "rev" and "mod", so a family is not one unbroken range of numbers.
    const std::vector<std::pair<unsigned, const char*>> rows = {
        {0, "rev"}, {3, "rev"},  {4, "er"},  {6, "er"},  {7, "delay"}, {9, "delay"}, {12, "delay"},
        {13, "mod"}, {16, "mod"}, {17, "mbc"}, {18, "rev"}, {19, "mod"},
    };
    // The flag means bypassed: false picks the "_on" picture and true the "_off" one. Type 4, for
    // example, must give ":/FX/FX_bg_er_on" and ":/FX/FX_bg_er_off".
    for (const auto& r : rows) {
        EXPECT_EQ(std::string(ET::backgroundImage(r.first, false)), std::string(":/FX/FX_bg_") + r.second + "_on");
        EXPECT_EQ(std::string(ET::backgroundImage(r.first, true)), std::string(":/FX/FX_bg_") + r.second + "_off");
    }
}

TEST(FxEffectType, PluginNameAddressByKind)
{
    struct Case {
        unsigned kind;
        int id;
        const char* expected;
    };
    // Kind 1 appears with two ids and one expected address, which shows that its id is ignored;
    // kind 0 likewise gives FX:0 for id 7. Kind 2 does put the id into the address, so id 3
    // becomes InsFX:3.
    const Case cases[] = {
        {0, 7, "/FX/FX:0/Param:0/PluginName:0"},
        {1, 0, "/FX/FX:1/Param:0/PluginName:0"},
        {1, 5, "/FX/FX:1/Param:0/PluginName:0"},
        {2, 3, "/FX/InsFX:3/Param:0/PluginName:0"},
        {3, 2, "/FX/FX:2/Param:0/PluginName:0"},
    };
    for (const Case& c : cases) {
        // The string starts with other text so that the check also proves the function replaces
        // the content and does not append to it.
        QString text = QStringLiteral("before");
        EXPECT_EQ(fxPluginNameAddress(c.kind, c.id, text), 0u);
        EXPECT_EQ(text, QLatin1String(c.expected)) << c.kind << " " << c.id;
    }
    // A kind outside 0 to 3 reports failure through the return value and must leave the caller's
    // string alone.
    QString text = QStringLiteral("unchanged");
    EXPECT_EQ(fxPluginNameAddress(4, 3, text), 0x80000000u);
    EXPECT_EQ(text, QStringLiteral("unchanged"));
}

TEST(FxEffectType, KindTravelsAsRegisteredMetaType)
{
    // The registered name has to carry the full namespace, because Qt looks types up by that exact
    // text. The round trip through QVariant then shows that the value survives under the same id.
    const int id = qMetaTypeId<ET::KindEnum>();
    EXPECT_STREQ(QMetaType::typeName(id), "ZORVAN::EffectType::KindEnum");
    const QVariant v = QVariant::fromValue(ET::kInsertFx);
    EXPECT_EQ(v.userType(), id);
    EXPECT_EQ(v.value<ET::KindEnum>(), ET::kInsertFx);
}

// --- Layout lists ----------------------------------------------------------

// The record of the layout whose object name, or (for an unnamed label) text
// is given, with its place in the list.
std::pair<int, const ZorvanWidgetDescriptor*> findRecord(int type, const char* key)
{
    // The list has no stored length and ends at the kZwEnd record. A type without a layout gives a
    // null list, which skips the loop and returns the same {-1, nullptr} as a key that is not
    // found.
    const ZorvanWidgetDescriptor* list = ET::layoutDescriptors(type);
    for (int i = 0; list != nullptr && list[i].type != kZwEnd; ++i) {
        const ZorvanWidgetDescriptor& r = list[i];
        if (r.objectName != nullptr && std::string(r.objectName) == key) {
            return {i, &r};
        }
        // The type is tested before the cast because properties is an untyped pointer, and only a
        // label record may be read as LabelProperty. Labels that have an object name are found by
        // that name and not by their text.
        if (r.objectName == nullptr && r.type == kZwLabel && r.properties != nullptr) {
            const auto* label = static_cast<const UIWidgets::LabelProperty*>(r.properties);
            if (label->text != nullptr && std::string(label->text) == key) {
                return {i, &r};
            }
        }
    }
    // Callers must check the pointer before using the index, since -1 plus an offset would address
    // the wrong record or none.
    return {-1, nullptr};
}

QRect rectOf(const ZorvanWidgetDescriptor* r)
{
    // A missing record becomes an empty rectangle, so a comparison fails with a readable message
    // where a null pointer would crash the test.
    return r != nullptr ? QRect(r->x, r->y, r->width, r->height) : QRect();
}

TEST(FxLayouts, ControlRecordsFollowTheConventions)
{
    // Horizontal control: name label, value label, slider; both labels are
    // 28 high and end where the slider begins, so the knob never covers them.
    auto name = findRecord(7, "Feedback Gain");
    auto slider = findRecord(7, "MonoDelay_FeedbackGain");
    ASSERT_NE(name.second, nullptr);
    ASSERT_NE(slider.second, nullptr);
    EXPECT_EQ(rectOf(name.second), QRect(150, 129, 151, 28));
    const ZorvanWidgetDescriptor* layout = ET::layoutDescriptors(7);
    // The value label is reached by its place, one after the name label. The heights add up: the
    // labels start at 129 and are 28 high, and 129 + 28 = 157 is where the slider starts.
    EXPECT_EQ(rectOf(&layout[name.first + 1]), QRect(302, 129, 46, 28));
    EXPECT_STREQ(layout[name.first + 1].address0, "$FeedbackGain");
    EXPECT_EQ(slider.first, name.first + 2);
    EXPECT_EQ(rectOf(slider.second), QRect(129, 157, 240, 46));
    EXPECT_TRUE(slider.second->clickable);
    EXPECT_TRUE(slider.second->focusable);
    const auto* sp = static_cast<const UIWidgets::SliderStateProperty*>(slider.second->properties);
    EXPECT_EQ(sp->orientation, 1);
    EXPECT_STREQ(sp->bar.background, ":/Common/Slider/sld_bar_h_fg");
    EXPECT_EQ(sp->knobWidth, 44);
    EXPECT_EQ(sp->knobHeight, 46);
    EXPECT_TRUE(sp->nominalMark);

    // Vertical control: labels at (x - 40, 9) and (x - 40, 30), even where
    // the slider stands one pixel lower.
    for (const auto& c : {std::make_tuple(0, "Reverb_MixBalance", 416, 53),
                          std::make_tuple(15, "Symphonic_MixBalance", 416, 54)}) {
        // Here the order is name label, value label, slider, so the labels sit at -2 and -1 from
        // the slider. With x = 416 they start at 416 - 40 = 376, and their y stays 9 and 30
        // whether the slider is at 53 or 54.
        auto v = findRecord(std::get<0>(c), std::get<1>(c));
        ASSERT_NE(v.second, nullptr);
        const ZorvanWidgetDescriptor* l = ET::layoutDescriptors(std::get<0>(c));
        EXPECT_EQ(rectOf(v.second), QRect(std::get<2>(c), std::get<3>(c), 44, 210));
        EXPECT_EQ(rectOf(&l[v.first - 2]), QRect(376, 9, 124, 24));
        EXPECT_EQ(rectOf(&l[v.first - 1]), QRect(376, 30, 124, 24));
        EXPECT_STREQ(l[v.first - 1].address0, "/FX/#SEL_FX/MixBalance:0");
        EXPECT_EQ(static_cast<const UIWidgets::LabelProperty*>(l[v.first - 1].properties)->alignment, 164);
        EXPECT_EQ(static_cast<const UIWidgets::SliderStateProperty*>(v.second->properties)->orientation, 2);
    }

    // Orders that differ: the flange's note base after its slider, the
    // delay-to-reverb feedback's value label before its name label.
    auto flangeSlider = findRecord(14, "Slider_FLANGE_Note");
    auto flangeNote = findRecord(14, "Flange_Note");
    EXPECT_EQ(flangeNote.first, flangeSlider.first + 1);
    EXPECT_EQ(rectOf(flangeNote.second), QRect(819, 133, 34, 24));
    auto feedbackName = findRecord(18, "Feedback Gain");
    // The order in this layout is value label, name label, slider, so the neighbours at -1 and +1
    // of the name label are checked.
    const ZorvanWidgetDescriptor* delayRev = ET::layoutDescriptors(18);
    EXPECT_STREQ(delayRev[feedbackName.first - 1].address0, "$FeedbackGain");
    EXPECT_EQ(rectOf(&delayRev[feedbackName.first - 1]), QRect(160, 87, 65, 28));
    EXPECT_STREQ(delayRev[feedbackName.first + 1].objectName, "DelayRev_FeedbackGain");

    // Content backgrounds: unnamed, but "BaseScrollAreaContents" on the
    // output delay, whose placeholders and unit labels follow the list.
    for (int type = 0; type < 20; ++type) {
        // The first record of a list is the content background, so its rectangle must match the
        // width that the type table reports. If the two drifted apart, the page count would no
        // longer fit the layout.
        const ZorvanWidgetDescriptor* l = ET::layoutDescriptors(type);
        EXPECT_EQ(rectOf(l), QRect(0, 0, ET::contentWidth(static_cast<unsigned>(type)), 290));
        EXPECT_EQ(l->objectName == nullptr, type != 9) << type;
    }
    EXPECT_STREQ(ET::layoutDescriptors(9)->objectName, "BaseScrollAreaContents");
    EXPECT_EQ(rectOf(findRecord(9, "BaseDelayRFrame").second), QRect(666, 17, 110, 48));
    EXPECT_EQ(rectOf(findRecord(9, "SliderDelayR").second), QRect(628, 219, 240, 46));
    EXPECT_GT(findRecord(9, "BaseDelayLFrame").first, findRecord(9, "SliderDelayR").first);
    // The null list is the case that findRecord() guards against.
    EXPECT_EQ(ET::layoutDescriptors(20), nullptr);
}

// --- The page on real memory -------------------------------------------------

class FxPageTest : public ::testing::Test {
protected:
    // The application object must exist before the host, because Qt does not allow a widget to be
    // created without one. If loading fails, the ASSERT ends the set-up and googletest skips the
    // test body.
    void SetUp() override
    {
        (void)ZgTest::consoleApp();
        hostPtr = std::make_unique<FxTest::Host>();
        ASSERT_EQ(host().memory.loadResult, 0u);
    }
    // Dropping the host after a test keeps written parameters and the chosen page from leaking
    // into the next one.
    void TearDown() override { hostPtr.reset(); }
    // An ASSERT returns only from the function it stands in, so after a failed build the calling
    // test still runs on.
    void build(int type) { ASSERT_EQ(host().build(type), 0u) << type; }
    Widget_Fx& page() { return *host().page; }
    // Valid only after building a type that has a layout; for the others contentArea() is null.
    QWidget* content() { return page().contentArea()->content(); }
    template <class T>
    T* child(const char* name)
    {
        // The search covers the header as well as the scrolled content, and gives null when the
        // name exists only on a widget of another class.
        return page().findChild<T*>(QLatin1String(name));
    }
    // Texts of the unbound labels of the content whose left edge lies on page.
    std::set<QString> namesOnPage(int p)
    {
        std::set<QString> names;
        for (auto* label : content()->findChildren<UIWidgets::PALabel*>()) {
            // A page is 500 wide, so page 1 takes left edges from 500 to 999. A label that shows a
            // value is left out because its text depends on the parameter.
            if (!label->valueDisplay() && label->x() >= p * 500 && label->x() < (p + 1) * 500) {
                names.insert(label->text());
            }
        }
        return names;
    }
    // What a layout shows: class, rectangle, address, name and text of each
    // content widget in build order.
    std::vector<std::string> controls()
    {
        std::vector<std::string> out;
        for (QObject* o : content()->findChildren<QObject*>()) {
            auto* w = qobject_cast<UIWidgets::PAWidget*>(o);
            if (w == nullptr) {
                continue;
            }
            const QRect g = w->geometry();
            QString text;
            if (auto* l = qobject_cast<UIWidgets::PALabel*>(w)) {
                text = l->text();
            }
            // The last call fills %6, %7 and %8 in one pass, so a percent sign in an address or a
            // label text is not mistaken for a placeholder.
            out.push_back(QStringLiteral("%1 %2,%3,%4,%5 %6 %7 %8")
                              .arg(QLatin1String(w->metaObject()->className()))
                              .arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())
                              .arg(w->parameterName(0), w->objectName(), text)
                              .toStdString());
        }
        return out;
    }

    // Held by pointer so that the host is created in SetUp(), after the application, and not
    // together with the fixture.
    std::unique_ptr<FxTest::Host> hostPtr;
    FxTest::Host& host() { return *hostPtr; }
};

TEST_F(FxPageTest, EveryTypeBindsEveryControlThroughItsPlugIn)
{
    for (int type = 0; type < 20; ++type) {
        SCOPED_TRACE(type);
        build(type);
        ASSERT_NE(page().contentArea(), nullptr);
        // Adding half a page before dividing rounds the width to the nearest whole page. A width
        // of 980, for instance, gives 1230 / 500 = 2, where plain division would give 1.
        EXPECT_EQ(page().pageCount(), (ET::contentWidth(static_cast<unsigned>(type)) + 250) / 500);
        EXPECT_EQ(content()->geometry(), QRect(0, 0, ET::contentWidth(static_cast<unsigned>(type)), 290));
        int bound = 0;
        int sliders = 0;
        for (auto* w : content()->findChildren<UIWidgets::PAWidget*>()) {
            const QString address = w->parameterName(0);
            // Plain text labels and backgrounds have no address and nothing to bind, so they are
            // passed over.
            if (address.isEmpty()) {
                continue;
            }
            // A null model here means that the address was set but did not resolve to a parameter,
            // as happens when a layout names one that its plug-in lacks.
            EXPECT_NE(w->modelData(0), nullptr) << address.toStdString() << " " << w->objectName().toStdString();
            ++bound;
            if (qobject_cast<Widget_Slider*>(w) != nullptr) {
                ++sliders;
                // A slider either names a parameter of the plug-in with a leading "$" or uses the
                // mix balance, which has one address for all effects.
                EXPECT_TRUE(address.startsWith(QLatin1Char('$')) ||
                            address == QLatin1String("/FX/#SEL_FX/MixBalance:0"));
            }
        }
        // Guards against an empty content area, for which the loop above would pass without
        // checking anything.
        EXPECT_GT(sliders, 1);
        // The value labels show their parameter through its expression.
        for (auto* label : content()->findChildren<UIWidgets::PALabel*>()) {
            if (label->valueDisplay()) {
                EXPECT_FALSE(label->displayText().isEmpty()) << label->parameterName(0).toStdString();
            }
        }
        // Every slider, value label, note base and toggle has an address.
        for (auto* s : content()->findChildren<Widget_Slider*>()) {
            EXPECT_FALSE(s->parameterName(0).isEmpty()) << s->objectName().toStdString();
        }
        // The page follows the bypass of the edited effect, and the tempo
        // sync of the effects that have one.
        EXPECT_NE(page().modelData(Widget_Fx::kBypassSlot), nullptr);
        const bool tempo = Widget_Fx::hasTempo(type);
        // Spelled out, the types with tempo sync are 7, 8, 10 to 16, 18 and 19.
        EXPECT_EQ(tempo, type != 9 && type > 6 && type != 17) << type;
        // The sync slot need not exist on a page without tempo, so the slot count is compared
        // before the name is read.
        const QString sync =
            page().slotCount() > Widget_Fx::kSyncSlot ? page().parameterName(Widget_Fx::kSyncSlot) : QString();
        EXPECT_EQ(sync, tempo ? QStringLiteral("$SyncOn") : QString());
        if (tempo) {
            EXPECT_NE(page().modelData(Widget_Fx::kSyncSlot), nullptr);
        }
        EXPECT_GE(bound, sliders);
    }
}

// The delays of the effects read in milliseconds with their unit.
TEST_F(FxPageTest, DelayValuesShowTheirUnit)
{
    struct Shown {
        int type;
        const char* address;
        const char* text;
    };
    // Nothing is written before the check, so the expected texts are the values held by the
    // freshly loaded memory and depend on that data.
    for (const Shown s : {Shown{0, "$InitialDelay", "112.0ms"}, Shown{4, "$InitialDelay", "10.0ms"},
                          Shown{7, "$Delay", "270.0ms"}, Shown{13, "$ModDelay", "4.7ms"}}) {
        SCOPED_TRACE(s.address);
        build(s.type);
        UIWidgets::PALabel* shown = nullptr;
        for (auto* label : content()->findChildren<UIWidgets::PALabel*>()) {
            // The name label beside the value has no address, so asking for both a value display
            // and the address finds the right one.
            if (label->valueDisplay() && label->parameterName(0) == QLatin1String(s.address)) {
                shown = label;
            }
        }
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->displayText(), QLatin1String(s.text));
    }
}

TEST_F(FxPageTest, ReverbPagesAndSharedLayouts)
{
    build(0);
    EXPECT_EQ(page().pageCount(), 2);
    EXPECT_EQ(namesOnPage(0), (std::set<QString>{QStringLiteral("Reverb Time"), QStringLiteral("Initial Delay"),
                                                 QStringLiteral("Wet/Dry")}));
    EXPECT_EQ(namesOnPage(1), (std::set<QString>{QStringLiteral("High Ratio"), QStringLiteral("Density"),
                                                 QStringLiteral("Diffusion"), QStringLiteral("HPF"),
                                                 QStringLiteral("LPF")}));
    // The wet/dry control stands at the right edge of page 1.
    auto* wetDry = child<Widget_Slider>("Reverb_MixBalance");
    ASSERT_NE(wetDry, nullptr);
    EXPECT_EQ(wetDry->geometry(), QRect(416, 53, 44, 210));
    EXPECT_EQ(wetDry->orientation(), 2);
    // The layout is kept as strings and not as widget pointers, so it can still be compared after
    // the next build. Equality covers class, position, address, name, text and order.
    const std::vector<std::string> reverb = controls();
    for (int type : {1, 2, 3}) {
        build(type);
        EXPECT_EQ(controls(), reverb) << type;
    }
    build(4);
    const std::vector<std::string> er = controls();
    for (int type : {5, 6}) {
        build(type);
        EXPECT_EQ(controls(), er) << type;
    }
}

TEST_F(FxPageTest, FilterBarsAndNominalMarksInEveryLayout)
{
    // The parameters whose sliders carry a mark at the nominal value; the lookup below demands the
    // mark on these and its absence on the others.
    const std::set<QString> nominal = {QStringLiteral("$FeedbackGain"),  QStringLiteral("$FeedbackGainL"),
                                       QStringLiteral("$FeedbackGainR"), QStringLiteral("$CrossFeedbackGain"),
                                       QStringLiteral("$LevelL"),        QStringLiteral("$LevelC"),
                                       QStringLiteral("$LevelR")};
    int lowPass = 0;
    for (int type = 0; type < 20; ++type) {
        build(type);
        for (auto* s : content()->findChildren<Widget_Slider*>()) {
            const QString a = s->parameterName(0);
            SCOPED_TRACE(a.toStdString() + " of type " + std::to_string(type));
            if (a == QLatin1String("$LPF")) {
                // Mode 3 fills the bar from the knob to the right end, as the rendering test
                // further down shows; the other sliders keep mode 0.
                EXPECT_EQ(s->barMode, 3);
                ++lowPass;
            } else {
                EXPECT_EQ(s->barMode, 0);
            }
            // Types 17 and 19 do not follow the list above. Type 19 has its own rule at the end of
            // this test.
            if (type != 17 && type != 19) {
                EXPECT_EQ(s->nominalMark, nominal.count(a) == 1);
            }
            EXPECT_EQ(s->focusPolicy(), Qt::ClickFocus);
        }
    }
    // The loop would also pass if a layout lost its low-pass slider, so the total is pinned: 4 + 3
    // + 5 + 1 + 1 = 14.
    EXPECT_EQ(lowPass, 14);  // reverbs 4, early reflections 3, delays 5, phaser, delay-to-reverb
    // The dual pitch marks all but delays and mode.
    build(19);
    for (auto* s : content()->findChildren<Widget_Slider*>()) {
        const QString a = s->parameterName(0);
        // The prefix tests take in whatever follows "$Delay" or "$Note", while "$Mode" has to
        // match in full.
        const bool plain = a.startsWith(QLatin1String("$Delay")) || a == QLatin1String("$Mode") ||
                           a.startsWith(QLatin1String("$Note"));
        EXPECT_EQ(s->nominalMark, !plain) << a.toStdString();
    }
}

// Where the slider paints its value bar: red bar, no groove, no knob; the
// columns left and right of the middle position.
std::pair<bool, bool> barSides(Widget_Slider& slider)
{
    (void)slider.setBarFace(1, "#ff0000");
    (void)slider.setBackgroundFace(0, nullptr);
    QImage image(slider.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    // DrawChildren alone leaves out the window background, so pixels the slider does not paint
    // stay black and cannot be taken for the bar.
    slider.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const int y = slider.height() / 2;
    const auto red = [&](int x) { return QColor(image.pixel(x, y)).red() > 200; };
    // Half of a 44 wide knob is 22, so 30 clears it. On a slider 240 wide the samples are at x =
    // 30 and x = 210, well away from the middle.
    return {red(30), red(slider.width() - 30)};  // beyond half a knob from either end
}

TEST_F(FxPageTest, LowPassFillsFromTheKnobToTheRightEndHighPassFromTheLeft)
{
    build(0);
    for (const char* name : {"Reverb_LPF", "Reverb_HPF"}) {
        auto* slider = child<Widget_Slider>(name);
        ASSERT_NE(slider, nullptr);
        // The limits come from the parameter itself, so the test does not rely on a fixed range.
        const HVariant lo = slider->modelData(0)->getMinimum(nullptr);
        const HVariant hi = slider->modelData(0)->getMaximum(nullptr);
        // The middle value leaves one side of the knob filled and the other empty, which is what
        // tells the two directions apart. At either end of the range both samples could look the
        // same.
        ASSERT_FALSE(hlib_failed(slider->setValue(HVariant(lo.toInt() + (hi.toInt() - lo.toInt()) / 2), 0)));
        const std::pair<bool, bool> sides = barSides(*slider);
        if (std::string(name) == "Reverb_LPF") {
            EXPECT_FALSE(sides.first) << name;
            EXPECT_TRUE(sides.second) << name;
        } else {
            EXPECT_TRUE(sides.first) << name;
            EXPECT_FALSE(sides.second) << name;
        }
    }
}

TEST_F(FxPageTest, ListOrderNotPositionDecidesTheChildren)
{
    build(13);
    // Qt keeps children in the order they were created, so the index in this list reflects the
    // order of the layout records and not the position on the page.
    const QList<Widget_Slider*> sliders = content()->findChildren<Widget_Slider*>();
    ASSERT_GE(sliders.size(), 4);
    EXPECT_EQ(sliders[0]->objectName(), QStringLiteral("Chorus_AMDepth"));
    EXPECT_EQ(sliders[1]->objectName(), QStringLiteral("Chorus_MixBalance"));
    EXPECT_EQ(sliders[2]->objectName(), QStringLiteral("Chorus_Frequency"));
    // A note control has a note base instead of a value label.
    auto* note = child<UIWidgets::PABase>("Chorus_Note");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->geometry(), QRect(819, 133, 34, 24));
    EXPECT_EQ(note->parameterName(0), QStringLiteral("$Note"));
}

TEST_F(FxPageTest, CompressorThresholdAppearsTwiceOnOneParameter)
{
    build(17);
    EXPECT_EQ(page().pageCount(), 6);
    auto* first = child<Widget_Slider>("MBandComp_LowThreshold0");
    auto* band = child<Widget_Slider>("MBandComp_LowThreshold");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(band, nullptr);
    // The first copy lies on the first page and the second on the page from 1500 to 1999, which is
    // the fourth.
    EXPECT_LT(first->x(), 500);
    EXPECT_GE(band->x(), 1500);
    EXPECT_LT(band->x(), 2000);
    const HVariant lo = first->modelData(0)->getMinimum(nullptr);
    const HVariant hi = first->modelData(0)->getMaximum(nullptr);
    const std::int32_t target = lo.toInt() + (hi.toInt() - lo.toInt()) / 3;
    // The second slider must not hold the target already, or the final comparison would pass
    // without any change having arrived.
    ASSERT_NE(band->intValue(0), target);
    ASSERT_FALSE(hlib_failed(first->setValue(HVariant(target), 0)));
    // Only the first slider was set; this step passes the change on to the other widget bound to
    // the parameter.
    host().changes();
    EXPECT_EQ(band->intValue(0), target);

    // The band buttons toggle their own parameters.
    std::vector<UIWidgets::PAButton*> toggles;
    for (auto* b : content()->findChildren<UIWidgets::PAButton*>()) {
        toggles.push_back(b);
    }
    // The link button comes first, followed by bypass and solo for three bands: 1 + 3 x 2 = 7. The
    // size is asserted first because the lines below index up to 6.
    ASSERT_EQ(toggles.size(), 7u);
    EXPECT_EQ(toggles[0]->parameterName(0), QStringLiteral("$Link"));
    EXPECT_EQ(toggles[0]->text(), QStringLiteral("LINK"));
    EXPECT_EQ(toggles[1]->parameterName(0), QStringLiteral("$LowBypass"));
    EXPECT_EQ(toggles[2]->parameterName(0), QStringLiteral("$LowSolo"));
    EXPECT_EQ(toggles[6]->parameterName(0), QStringLiteral("$HighSolo"));
    // The meter group in the header.
    for (const char* name : {"MeterRackMCompLo", "MeterRackMCompMid", "MeterRackMCompHi"}) {
        EXPECT_NE(child<Widget_Meter>(name), nullptr) << name;
    }
}

TEST_F(FxPageTest, NoEffectShowsTheHeaderOnly)
{
    // 20 is the first number past the effects, 21 is what kindFromName() returns for an unknown
    // name, and 99 is far outside. Building them must still succeed, since build() asserts a
    // result of 0.
    for (int type : {20, 21, 99}) {
        build(type);
        EXPECT_EQ(page().contentArea(), nullptr);
        EXPECT_EQ(page().pageCount(), 0);
        EXPECT_TRUE(page().tabButtons().isEmpty());
        EXPECT_EQ(page().currentPage(), 0);
        // Without content there is no page to go to and no control to focus, so both calls report
        // failure while the current page stays 0.
        EXPECT_EQ(page().setPage(1), 0x80000000u);
        EXPECT_EQ(page().focusFirstControl(), 0x80000000u);
        EXPECT_NE(child<UIWidgets::PAButton>("RSafe"), nullptr);
        EXPECT_NE(child<UIWidgets::PALabel>("TypeName"), nullptr);
        auto* background = child<UIWidgets::PABase>("BackGround");
        ASSERT_NE(background, nullptr);
        // The background widget itself stays; only its picture is absent.
        EXPECT_EQ(background->face().face.background, nullptr);
        auto* icon = child<UIWidgets::PALabel>("BaseMainSelectEffect");
        ASSERT_NE(icon, nullptr);
    }
}

TEST_F(FxPageTest, TabsByPageCount)
{
    struct Case {
        int type;
        std::vector<std::pair<const char*, int>> tabs;
    };
    // The tabs are 56 wide, touch each other and are centred on x = 248, so the first one starts
    // at 248 - 28 * count. Three tabs give 248 - 84 = 164, six give 248 - 168 = 80. Type 9 is
    // labelled L and R instead of 1 and 2.
    const Case cases[] = {
        {0, {{"1", 192}, {"2", 248}}},
        {9, {{"L", 192}, {"R", 248}}},
        {4, {{"1", 164}, {"2", 220}, {"3", 276}}},
        {10, {{"1", 136}, {"2", 192}, {"3", 248}, {"4", 304}}},
        {17, {{"1", 80}, {"2", 136}, {"3", 192}, {"4", 248}, {"5", 304}, {"6", 360}}},
    };
    for (const Case& c : cases) {
        build(c.type);
        const QList<UIWidgets::PAButton*>& tabs = page().tabButtons();
        // The sizes must agree before the loop, because it indexes both lists with the same
        // counter.
        ASSERT_EQ(tabs.size(), static_cast<int>(c.tabs.size())) << c.type;
        for (int i = 0; i < tabs.size(); ++i) {
            EXPECT_EQ(tabs[i]->objectName(), QLatin1String(c.tabs[i].first));
            EXPECT_EQ(tabs[i]->text(), QLatin1String(c.tabs[i].first));
            EXPECT_EQ(tabs[i]->geometry(), QRect(c.tabs[i].second, 371, 56, 42));
            // A fresh page opens on its first tab, and state 1 marks the selected one.
            EXPECT_EQ(tabs[i]->state(), i == 0 ? 1 : 0);
        }
    }
}

TEST_F(FxPageTest, SetPageAndReleasedTab)
{
    build(4);
    QSignalSpy changed(&page(), &Widget_Fx::pageChanged);
    ASSERT_EQ(page().setPage(2), 0u);
    // The offset is the page number times the page width: 2 * 500 = 1000.
    EXPECT_EQ(page().contentArea()->offsetValue(), 1000);
    EXPECT_EQ(page().currentPage(), 2);
    const QList<UIWidgets::PAButton*>& tabs = page().tabButtons();
    EXPECT_EQ(tabs[0]->state(), 0);
    EXPECT_EQ(tabs[1]->state(), 0);
    EXPECT_EQ(tabs[2]->state(), 1);
    // Choosing a page from code moves the content and the tabs but stays silent; the signal is for
    // a tab that the user releases.
    EXPECT_EQ(changed.count(), 0);

    // Going back first makes the click a real change of page. This call emits nothing either, so
    // the final count of 1 belongs to the click alone.
    ASSERT_EQ(page().setPage(0), 0u);
    QTest::mouseClick(tabs[2], Qt::LeftButton);
    EXPECT_EQ(page().currentPage(), 2);
    EXPECT_EQ(tabs[2]->state(), 1);
    EXPECT_EQ(tabs[0]->state(), 0);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(FxPageTest, ReleasedTabMovesTheFocusOnlyWhenItIsInThePage)
{
    build(0);
    // The line edit is a child of the view and not of the page, so it can hold the focus outside
    // the page. The view owns and deletes it.
    auto* outside = new QLineEdit(&host().view);
    outside->setGeometry(0, 0, 80, 20);
    host().view.show();
    // Qt reports a focus widget only for the active window, so the test waits for activation
    // before it sets any focus.
    QApplication::setActiveWindow(&host().view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host().view));

    auto* reverbTime = child<Widget_Slider>("Reverb_ReverbTime");
    ASSERT_NE(reverbTime, nullptr);
    reverbTime->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), reverbTime);
    // The focused slider belongs to the page being left, so the focus must move to the first
    // control of the new page, and back again with the other tab.
    QTest::mouseClick(page().tabButtons()[1], Qt::LeftButton);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("Reverb_HighRatio"));
    QTest::mouseClick(page().tabButtons()[0], Qt::LeftButton);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("Reverb_ReverbTime"));

    // With the focus elsewhere in the window, a click on a tab must change the page and leave the
    // focus where it is.
    outside->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), outside);
    QTest::mouseClick(page().tabButtons()[1], Qt::LeftButton);
    EXPECT_EQ(page().currentPage(), 1);
    EXPECT_EQ(QApplication::focusWidget(), outside);
    host().view.hide();
}

TEST_F(FxPageTest, BypassChoosesTheBackgroundAtOnce)
{
    build(13);
    host().view.show();  // changes reach visible widgets
    auto* background = child<UIWidgets::PABase>("BackGround");
    ASSERT_NE(background, nullptr);
    // The first expected picture depends on the bypass being off in the loaded memory, so that is
    // made certain before anything is compared.
    ASSERT_EQ(host().memory.readInt("/FX/FX:0/Bypass:0"), 0);
    EXPECT_STREQ(background->face().face.background, ":/FX/FX_bg_mod_on");
    // The write goes straight to memory and not through the page, so a new picture proves that the
    // page follows the parameter itself.
    ASSERT_FALSE(hlib_failed(host().memory.write("/FX/FX:0/Bypass:0", HVariant(std::int32_t(1)))));
    host().changes();
    EXPECT_STREQ(background->face().face.background, ":/FX/FX_bg_mod_off");
    ASSERT_FALSE(hlib_failed(host().memory.write("/FX/FX:0/Bypass:0", HVariant(std::int32_t(0)))));
    host().changes();
    EXPECT_STREQ(background->face().face.background, ":/FX/FX_bg_mod_on");
    // The effect icon replaces the placeholder picture.
    auto* icon = child<UIWidgets::PALabel>("BaseMainSelectEffect");
    ASSERT_NE(icon, nullptr);
    // Type 18 belongs to the "rev" family although its name begins with a delay. The background is
    // looked up again because the page has been rebuilt.
    build(18);
    background = child<UIWidgets::PABase>("BackGround");
    EXPECT_STREQ(background->face().face.background, ":/FX/FX_bg_rev_on");
    host().view.hide();
}

TEST_F(FxPageTest, PressOnTheEffectIconReachesTheTypeButton)
{
    build(7);
    auto* icon = child<UIWidgets::PALabel>("BaseMainSelectEffect");
    auto* button = child<UIWidgets::PAButton>("ButtonEffectType");
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(button, nullptr);
    // The spy sits on the button while the click goes to the icon, so the signal can only come if
    // the icon does not keep the mouse events for itself. A count of 1 also rules out a double
    // release.
    QSignalSpy released(button, &UIWidgets::PAButton::released);
    QTest::mouseClick(icon, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(released.count(), 1);
}

}  // namespace
