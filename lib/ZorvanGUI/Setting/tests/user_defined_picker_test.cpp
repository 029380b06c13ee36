// The function pickers of the user-defined keys, knobs and foot switch over
// real QZ6, QZ4, QZ2 and QZ-RACK memory: where stored assignments open
// (model-dependent monitor sources, Page Change bookmarks, texts the tables
// do not know), drums stepped with the encoder and flicked, a function
// resetting the other drums, OK storing the four texts of the chosen bank
// and control and nothing when untouched, Cancel, "_Index" clamped, a bank
// change read again, the focus bar following the drums, the panel button
// and the foot switch's empty drums, and the bar's pulse.

#include "Main/tests/model_pages_test_support.h"

#include "Setting/View_SettingUserDefined.h"
#include "Setting/View_SettingUserDefinedCore.h"

#include "Widget_Picker.h"
#include "ZorvanResources.h"
#include "gui_PALabel.h"

#include <QImage>
#include <QSignalSpy>
#include <QWheelEvent>

namespace {

using ModelPagesTest::ModelPages;
using ZORVAN::View_SettingUserDefinedCore;
using ZORVAN::Widget_Picker;
using ZORVAN::ZorvanProductInfo;

struct UdpModel {
    const char* name;
    std::uint32_t code;
};
const UdpModel kUdpModels[] = {{"QZ6", ZorvanProductInfo::kModelQZ6},
                               {"QZ4", ZorvanProductInfo::kModelQZ4},
                               {"QZ2", ZorvanProductInfo::kModelQZ2},
                               {"QZ-RACK", ZorvanProductInfo::kModelQZRack}};

enum class UdpKind { Key, Knob, Foot };

const char* const kUdpViews[3] = {"View_SettingUserDefinedKey", "View_SettingUserDefinedKnob",
                                  "View_SettingUserDefinedFootSwitch"};

QString udpNode(UdpKind kind, int bank, int index)
{
    switch (kind) {
    case UdpKind::Key: return QStringLiteral("/ConsoleSetup/UserDefinedKeys:0/Bank:%1/Key:%2").arg(bank).arg(index);
    case UdpKind::Knob: return QStringLiteral("/ConsoleSetup/UserDefinedKnobs:0/Bank:%1/Knob:%2").arg(bank).arg(index);
    case UdpKind::Foot: break;
    }
    return QStringLiteral("/ConsoleSetup/FootSwitch:0/Bank:%1/Port:%2").arg(bank).arg(index);
}

QString udpBankSelect(UdpKind kind)
{
    switch (kind) {
    case UdpKind::Key: return QStringLiteral("/ConsoleSetup/UserDefinedKeys:0/BankSelect:0");
    case UdpKind::Knob: return QStringLiteral("/ConsoleSetup/UserDefinedKnobs:0/BankSelect:0");
    case UdpKind::Foot: break;
    }
    return QStringLiteral("/ConsoleSetup/FootSwitch:0/BankSelect:0");
}

// The four texts of a control; made from bytes, as the memory holds them.
struct UdpTexts {
    UdpTexts(const char* f, const char* p1, const char* p2, const char* o)
        : function(QString::fromLatin1(f)), parameter1(QString::fromLatin1(p1)),
          parameter2(QString::fromLatin1(p2)), option(QString::fromLatin1(o))
    {
    }
    UdpTexts(QString f, QString p1, QString p2, QString o)
        : function(std::move(f)), parameter1(std::move(p1)), parameter2(std::move(p2)), option(std::move(o))
    {
    }
    QString function, parameter1, parameter2, option;
    bool operator==(const UdpTexts& o) const
    {
        return function == o.function && parameter1 == o.parameter1 && parameter2 == o.parameter2 &&
               option == o.option;
    }
};
void PrintTo(const UdpTexts& t, std::ostream* os)
{
    *os << '"' << t.function.toStdString() << "\" \"" << t.parameter1.toStdString() << "\" \""
        << t.parameter2.toStdString() << "\" \"" << t.option.toStdString() << '"';
}

class UserDefinedPicker : public ModelPages, public ::testing::WithParamInterface<UdpModel> {
protected:
    const char* modelName() const override { return GetParam().name; }
    std::uint32_t modelCode() const override { return GetParam().code; }
    bool rack() const { return GetParam().code == ZorvanProductInfo::kModelQZRack; }

    void SetUp() override
    {
        ModelPages::SetUp();
        screen->add<ZORVAN::View_SettingUserDefined>("LayerService", "View_SettingUserDefined");
        screen->add<ZORVAN::View_SettingUserDefinedKey>("LayerIncoming", kUdpViews[0]);
        screen->add<ZORVAN::View_SettingUserDefinedKnob>("LayerIncoming", kUdpViews[1]);
        screen->add<ZORVAN::View_SettingUserDefinedFootSwitch>("LayerIncoming", kUdpViews[2]);
        show();
        // The controls screen builds the channel lists the pickers offer.
        ASSERT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_SettingUserDefined"), QVariantMap(), false)));
        settle();
    }
    void store(UdpKind kind, int bank, int index, const UdpTexts& t)
    {
        const QString node = udpNode(kind, bank, index);
        const QString values[4] = {t.function, t.parameter1, t.parameter2, t.option};
        const char* const names[4] = {"/Function:0", "/Parameter1:0", "/Parameter2:0", "/Option:0"};
        for (int i = 0; i < 4; ++i) {
            const QByteArray latin1 = values[i].toLatin1();
            write(node + QLatin1String(names[i]), HVariant(latin1.constData(), latin1.size() + 1));
        }
    }
    UdpTexts stored(UdpKind kind, int bank, int index)
    {
        const QString node = udpNode(kind, bank, index);
        auto text = [&](const char* name) {
            const HVariant v = gui->readParameter((node + QLatin1String(name)).toLatin1().constData());
            return v.toString() != nullptr ? QString::fromLatin1(v.toString()) : QString();
        };
        return {text("/Function:0"), text("/Parameter1:0"), text("/Parameter2:0"), text("/Option:0")};
    }
    View_SettingUserDefinedCore* openPicker(UdpKind kind, const QVariantMap& args = QVariantMap())
    {
        const char* name = kUdpViews[static_cast<int>(kind)];
        EXPECT_FALSE(hlib_failed(gui->openView(QLatin1String(name), args, false)));
        auto* view = screen->view<View_SettingUserDefinedCore>(name);
        EXPECT_NE(view, nullptr);
        if (view != nullptr) {
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return view->slideAnimation().state() == QAbstractAnimation::Stopped; }, 5000));
        }
        settle();
        return view;
    }
    void closeWith(UIWidgets::PAButton* button)
    {
        ASSERT_NE(button, nullptr);
        click(button);
        deliver();
        ASSERT_TRUE(QTest::qWaitFor([&] { return layerView("LayerIncoming").isEmpty(); }, 5000));
        settle();
    }
    static QString shown(const Widget_Picker* p)
    {
        return p != nullptr ? p->items().value(p->currentIndex()) : QString();
    }
    static std::vector<int> positions(const View_SettingUserDefinedCore* v)
    {
        return {v->functionPicker()->currentIndex(), v->parameter1Picker()->currentIndex(),
                v->parameter2Picker()->currentIndex()};
    }
    // Turns the panel encoder on the widget that has the keyboard focus and
    // waits for the drum to come to rest on its new row.
    static void step(Widget_Picker* picker, int delta)
    {
        ASSERT_NE(picker, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), picker);
        QSignalSpy rested(picker, &Widget_Picker::selected);
        turn(QApplication::focusWidget(), delta);
        ASSERT_TRUE(rested.count() > 0 || rested.wait(5000));
    }
    // Drags the drum up by distance pixels and lets it go.
    void flick(Widget_Picker* picker, int distance)
    {
        UIWidgets::PATable* table = picker->table();
        QSignalSpy rested(picker, &Widget_Picker::selected);
        const QPoint start(100, 200);
        QTest::mousePress(table, Qt::LeftButton, Qt::NoModifier, start);
        for (int d = 10; d <= distance; d += 10) {
            const QPoint p = start - QPoint(0, d);
            QMouseEvent move(QEvent::MouseMove, QPointF(p), table->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            (void)QCoreApplication::sendEvent(table, &move);
        }
        QTest::mouseRelease(table, Qt::LeftButton, Qt::NoModifier, start - QPoint(0, distance));
        ASSERT_TRUE(rested.count() > 0 || rested.wait(5000));
        settle();
    }
    static void panelButton(QWidget* target, std::uint32_t controlType)
    {
        UIWidgets::PanelId id;
        ASSERT_EQ(id.set(2, 0, controlType, 0, 0), 0u);
        UIWidgets::HUIButtonEvent release(id, UIWidgets::PanelEventTypes::get().buttonRelease);
        (void)QCoreApplication::sendEvent(target, &release);
    }
};

TEST_P(UserDefinedPicker, StoredAssignmentsOpenAtTheirDrumPositions)
{
    struct Row {
        const char* name;
        UdpKind kind;
        UdpTexts texts;
        std::vector<int> at;
        std::vector<int> atOnRack;
    };
    const Row rows[] = {
        {"monitor source", UdpKind::Key, {"MONITOR", "SOURCE SELECT", "USB 33/34", ""}, {10, 1, 4}, {10, 1, 3}},
        {"ST IN of the other model", UdpKind::Foot, {"MONITOR", "SOURCE SELECT", "ST IN 1", ""}, {11, 1, 2}, {11, 1, 2}},
        {"knob pan", UdpKind::Knob, {"SELECTED CH", "PAN", "", ""}, {5, 11, 0}, {5, 11, 0}},
        {"bookmark with SEL", UdpKind::Foot, {"PAGE CHANGE", "BOOKMARK SEL", "1234567", "bookmark"}, {14, 1, 0}, {14, 1, 0}},
        {"scene B07", UdpKind::Key, {"SCENE", "D RECALL STORE", "B07", ""}, {15, 6, 107}, {15, 6, 107}},
        {"unknown", UdpKind::Key, {"FADER FLIP", "LAYER 2", "x", "y"}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        store(row.kind, 0, 0, row.texts);
        View_SettingUserDefinedCore* view = openPicker(row.kind);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(positions(view), rack() ? row.atOnRack : row.at);
        EXPECT_EQ(shown(view->functionPicker()), view->choice().functionNames().value(positions(view)[0]));
        closeWith(view->cancelButton());
        EXPECT_EQ(stored(row.kind, 0, 0), row.texts);
    }
}

TEST_P(UserDefinedPicker, ChoosingEffectResetsTheDrumsAndOkStoresTheKeyOfTheBank)
{
    writeInt(udpBankSelect(UdpKind::Key), 2);
    store(UdpKind::Key, 2, 3, {"SCENE", "D RECALL STORE", "B07", "bookmark"});
    store(UdpKind::Key, 0, 3, {"HELP", "", "", ""});
    View_SettingUserDefinedCore* view = openPicker(UdpKind::Key, {{QStringLiteral("_Index"), 3}});
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(positions(view), (std::vector<int>{15, 6, 107}));
    // Scene (15) down to Effect (6) with the encoder on the focused drum.
    step(view->functionPicker(), -9);
    EXPECT_EQ(shown(view->functionPicker()), QStringLiteral("Effect"));
    EXPECT_EQ(shown(view->parameter1Picker()), QStringLiteral("Bypass"));
    EXPECT_EQ(shown(view->parameter2Picker()), QStringLiteral("FX 1"));
    EXPECT_EQ(stored(UdpKind::Key, 2, 3).function, QStringLiteral("SCENE"));
    closeWith(view->okButton());
    EXPECT_EQ(stored(UdpKind::Key, 2, 3), (UdpTexts{"EFFECT", "BYPASS", "FX 1", ""}));
    EXPECT_EQ(stored(UdpKind::Key, 0, 3), (UdpTexts{"HELP", "", "", ""}));
}

TEST_P(UserDefinedPicker, AFlickedDrumIsWhatOkStores)
{
    store(UdpKind::Foot, 0, 0, {"", "", "", ""});
    View_SettingUserDefinedCore* view = openPicker(UdpKind::Foot);
    ASSERT_NE(view, nullptr);
    flick(view->functionPicker(), 120);
    const int f = view->functionPicker()->currentIndex();
    ASSERT_GT(f, 0);
    EXPECT_EQ(view->choice().function(), f);
    EXPECT_EQ(view->parameter1Picker()->currentIndex(), 0);
    EXPECT_EQ(view->parameter2Picker()->currentIndex(), 0);
    const ZORVAN::Util_userDefinedCore& tables = view->choice().tables();
    closeWith(view->okButton());
    const UdpTexts expected{tables.functionKey(f), tables.parameter1Key(f, 0), tables.parameter2Key(f, 0, 0), ""};
    EXPECT_EQ(stored(UdpKind::Foot, 0, 0), expected);
}

// An assignment the tables do not know (another console version, a damaged
// file) shows No Assign; OK without a choice keeps its texts. So do Cancel
// after a choice and OK on a known assignment whose texts the tables would
// write differently.
TEST_P(UserDefinedPicker, OkWithoutAChoiceAndCancelKeepTheStoredTexts)
{
    struct Row {
        const char* name;
        UdpKind kind;
        UdpTexts texts;
        bool cancelAfterAChoice;
    };
    const Row rows[] = {
        {"unknown function", UdpKind::Key, {"FADER FLIP", "LAYER 2", "x", "opt"}, false},
        {"unknown parameter 2", UdpKind::Foot, {"EFFECT", "BYPASS", "FX 9", ""}, false},
        {"bytes of another code page", UdpKind::Knob, {"\xe9\xff", "\x01", "", ""}, false},
        {"bookmark channel and option", UdpKind::Key, {"PAGE CHANGE", "BOOKMARK SEL", "1234567", "bm"}, false},
        {"ST IN of the other model", UdpKind::Key, {"MONITOR", "SOURCE SELECT", "ST IN", ""}, false},
        {"cancel after a choice", UdpKind::Key, {"CUE", "SPECIFIC CH", "", ""}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        store(row.kind, 0, 0, row.texts);
        View_SettingUserDefinedCore* view = openPicker(row.kind);
        ASSERT_NE(view, nullptr);
        if (row.cancelAfterAChoice) {
            step(view->functionPicker(), 2);
            closeWith(view->cancelButton());
        } else {
            closeWith(view->okButton());
        }
        EXPECT_EQ(stored(row.kind, 0, 0), row.texts);
    }
}

TEST_P(UserDefinedPicker, TheIndexArgumentIsClampedToTheControls)
{
    struct Row {
        QVariant index;
        int knob;
    };
    const Row rows[] = {{QVariant(), 0},           {QVariant(2), 2},
                        {QVariant(7), 3},          {QVariant(-1), 3},
                        {QVariant(qlonglong(1) << 40), 3}, {QVariant(QStringLiteral("x")), 0},
                        {QVariant(QStringList{}), 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index.toString().toStdString());
        QVariantMap args;
        if (row.index.isValid()) {
            args.insert(QStringLiteral("_Index"), row.index);
        }
        View_SettingUserDefinedCore* view = openPicker(UdpKind::Knob, args);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->controlIndex(), row.knob);
        EXPECT_EQ(bound(view, 2), udpNode(UdpKind::Knob, 0, row.knob) + QStringLiteral("/Function:0"));
        EXPECT_EQ(view->modelData(5), nullptr);  // knobs keep no Option
        closeWith(view->cancelButton());
    }
    // "_Index" 7 on the knob picker edits knob D, and never its Option.
    store(UdpKind::Knob, 0, 3, {"", "", "", "kept"});
    View_SettingUserDefinedCore* view = openPicker(UdpKind::Knob, {{QStringLiteral("_Index"), 7}});
    ASSERT_NE(view, nullptr);
    step(view->functionPicker(), 4);  // Monitor Level
    closeWith(view->okButton());
    EXPECT_EQ(stored(UdpKind::Knob, 0, 3), (UdpTexts{"MONITOR LEVEL", "", "", "kept"}));
}

TEST_P(UserDefinedPicker, ABankChangeReadsTheOtherBank)
{
    store(UdpKind::Foot, 0, 0, {"TAP TEMPO", "", "", ""});
    store(UdpKind::Foot, 3, 0, {"RECORDER", "TRANSPORT", "Rec & Start", ""});
    View_SettingUserDefinedCore* view = openPicker(UdpKind::Foot);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(positions(view), (std::vector<int>{17, 0, 0}));
    writeInt(udpBankSelect(UdpKind::Foot), 3);
    settle();
    EXPECT_EQ(view->bank(), 3);
    EXPECT_EQ(positions(view), (std::vector<int>{15, 0, 6}));
    EXPECT_EQ(bound(view, 4), udpNode(UdpKind::Foot, 3, 0) + QStringLiteral("/Parameter2:0"));
}

TEST_P(UserDefinedPicker, TheFocusBarFollowsTheDrumsAndPulses)
{
    store(UdpKind::Key, 0, 1, {"AUTOMIXER", "SPECIFIC CH", "", ""});
    View_SettingUserDefinedCore* view = openPicker(UdpKind::Key, {{QStringLiteral("_Index"), 1}});
    ASSERT_NE(view, nullptr);
    Widget_Picker* drums[3] = {view->functionPicker(), view->parameter1Picker(), view->parameter2Picker()};
    auto expectFocus = [&](int i) {
        EXPECT_EQ(view->focusOwner(), drums[i]);
        EXPECT_TRUE(drums[i]->hasFocus());
        EXPECT_EQ(view->focusBar()->pos(), QPoint(drums[i]->x() - 9, View_SettingUserDefinedCore::kFocusBarY));
    };
    expectFocus(0);
    // The panel button of control type 8 moves on round the three drums;
    // another control type and a drum without the focus do nothing.
    panelButton(drums[0], 9);
    expectFocus(0);
    for (int i : {1, 2, 0}) {
        panelButton(drums[(i + 2) % 3], View_SettingUserDefinedCore::kNextDrumControlType);
        expectFocus(i);
    }
    panelButton(drums[2], View_SettingUserDefinedCore::kNextDrumControlType);
    expectFocus(0);
    // A press on a drum, a release on a column title.
    QTest::mousePress(drums[2]->table(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 140));
    QTest::mouseRelease(drums[2]->table(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 140));
    expectFocus(2);
    click(view->findChild<QWidget*>(QStringLiteral("TitleParam1")), QPoint(50, 30));
    expectFocus(1);
    // Full opacity to 0.3 and back in 2000 ms, for as long as it is open.
    const QTimeLine& pulse = view->pulse();
    EXPECT_EQ(pulse.state(), QTimeLine::Running);
    EXPECT_EQ(pulse.duration(), 2000);
    EXPECT_EQ(pulse.loopCount(), 0);
    EXPECT_NEAR(View_SettingUserDefinedCore::focusBarOpacity(pulse.valueForTime(0)), 1.0, 1e-6);
    EXPECT_NEAR(View_SettingUserDefinedCore::focusBarOpacity(pulse.valueForTime(1000)), 0.3, 1e-6);
    EXPECT_NEAR(View_SettingUserDefinedCore::focusBarOpacity(pulse.valueForTime(1999)), 1.0, 1e-3);

    // The mark itself is a filled bar, not a frame around nothing: every
    // row it paints is painted along most of its length.
    ASSERT_FALSE(hlib_failed(ZORVAN::registerResources()));
    view->focusBar()->update();
    const QImage mark = view->focusBar()->grab().toImage();
    int left = mark.width();
    int right = -1;
    QList<int> rows;
    for (int y = 0; y < mark.height(); ++y) {
        int painted = 0;
        for (int x = 0; x < mark.width(); ++x) {
            if (qAlpha(mark.pixel(x, y)) > 0 && QColor::fromRgb(mark.pixel(x, y)).saturation() > 60) {
                ++painted;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        if (painted > 0) {
            rows.append(painted);
        }
    }
    ASSERT_FALSE(rows.isEmpty()) << "the focused column has no mark";
    for (const int painted : rows) {
        EXPECT_GE(painted, (right - left + 1) * 8 / 10) << "a row of the mark is hollow";
    }
    closeWith(view->cancelButton());
    EXPECT_EQ(pulse.state(), QTimeLine::NotRunning);
}

// The foot switch's panel button passes over a drum without entries (a
// channel list that could not be built); the keys' does not.
TEST_P(UserDefinedPicker, TheFootSwitchPassesOverAnEmptyDrum)
{
    (void)ZORVAN::releaseUserDefinedChannelLists();
    for (UdpKind kind : {UdpKind::Foot, UdpKind::Key}) {
        SCOPED_TRACE(static_cast<int>(kind));
        store(kind, 0, 0, {"", "", "", ""});
        View_SettingUserDefinedCore* view = openPicker(kind);
        ASSERT_NE(view, nullptr);
        step(view->functionPicker(), 3);  // CH ON: Specific CH, no channel
        ASSERT_EQ(shown(view->functionPicker()), QStringLiteral("CH ON"));
        EXPECT_TRUE(view->parameter2Picker()->items().isEmpty());
        panelButton(view->functionPicker(), View_SettingUserDefinedCore::kNextDrumControlType);
        EXPECT_EQ(view->focusOwner(), view->parameter1Picker());
        panelButton(view->parameter1Picker(), View_SettingUserDefinedCore::kNextDrumControlType);
        EXPECT_EQ(view->focusOwner(),
                  kind == UdpKind::Foot ? view->functionPicker() : view->parameter2Picker());
        // Nothing to store without a channel.
        closeWith(view->okButton());
        EXPECT_EQ(stored(kind, 0, 0), (UdpTexts{"", "", "", ""}));
    }
}

INSTANTIATE_TEST_SUITE_P(Models, UserDefinedPicker, ::testing::ValuesIn(kUdpModels),
                         [](const ::testing::TestParamInfo<UdpModel>& model) {
                             std::string name = model.param.name;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

}  // namespace

namespace {

// The three drums end inside the picker's panel picture (its background,
// 290 high from y 90) and inside the view, and
// each moves by one row per wheel notch over it (down to the next entry),
// taking the focus bar with it: 14 notches walk the function drum's first
// 14 entries.
TEST_P(UserDefinedPicker, TheDrumsFitTheirPanelAndStepOneRowPerWheelNotch)
{
    store(UdpKind::Key, 0, 1, {"", "", "", ""});
    View_SettingUserDefinedCore* view = openPicker(UdpKind::Key, {{QStringLiteral("_Index"), 1}});
    ASSERT_NE(view, nullptr);
    // The panel picture as the view draws it (778 x 290 at 11, 90).
    const QRect panel(11, 90, 778, 290);
    Widget_Picker* drums[3] = {view->functionPicker(), view->parameter1Picker(), view->parameter2Picker()};
    for (Widget_Picker* drum : drums) {
        SCOPED_TRACE(drum->objectName().toStdString());
        EXPECT_TRUE(panel.contains(drum->geometry())) << "drum runs past its panel";
        EXPECT_TRUE(view->rect().contains(drum->geometry()));
        // An odd number of whole rows: the chosen one in the middle.
        EXPECT_EQ(drum->height() % drum->rowHeight(), 0);
        EXPECT_EQ((drum->height() / drum->rowHeight()) % 2, 1);
    }
    Widget_Picker* function = drums[0];
    const auto wheel = [&](Widget_Picker* drum, int notches) {
        // The wheel reaches the drum under the pointer: it takes the focus.
        drum->setFocus(Qt::MouseFocusReason);
        QSignalSpy rested(drum, &Widget_Picker::selected);
        QWheelEvent ev(QPointF(100, 100), QPointF(drum->mapToGlobal(QPoint(100, 100))), QPoint(),
                       QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        (void)QApplication::sendEvent(drum, &ev);
        ASSERT_TRUE(rested.count() > 0 || rested.wait(5000));
        settle();
    };
    ASSERT_EQ(function->currentIndex(), 0);
    for (int i = 1; i <= 14; ++i) {
        wheel(function, -1);
        ASSERT_EQ(function->currentIndex(), i);
    }
    wheel(function, 1);
    EXPECT_EQ(function->currentIndex(), 13);
    wheel(drums[1], -1);
    EXPECT_EQ(view->focusOwner(), drums[1]);
    EXPECT_EQ(view->focusBar()->pos(), QPoint(drums[1]->x() - 9, View_SettingUserDefinedCore::kFocusBarY));
    closeWith(view->cancelButton());
}

}  // namespace
