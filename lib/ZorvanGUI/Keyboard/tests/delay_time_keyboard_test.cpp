// The delay-time keyboard over real QZ6 memory: opened by the delay page in
// the unit of the display touched, what it shows and writes in each unit
// (once per Enter, limited when out of range, nothing for unreadable text),
// closing on another selected channel only when opened for a channel, and
// the effect's delay times through "$" addresses, closed without writing
// when the effect stops being a single delay.

#include "keyboard_views_test_support.h"

#include "FX/Widget_Fx.h"
#include "FX/tests/fx_test_support.h"
#include "Keyboard/View_KeyboardDelayTime.h"
#include "Keyboard/ZorvanTypedValues.h"
#include "Main/View_SelChDelay.h"
#include "Main/ZorvanDelayUnits.h"
#include "Widget_FocusableLabel.h"
#include "ZorvanEffectType.h"

#include "Private_ModelData.h"
#include "SimpleModelCore.h"
#include "fxapi_FxExpression.h"
#include "fxapi_FxModelAccess.h"

#include "expr_IExpression.h"
#include "gui_PALabel.h"

namespace {

using ZORVAN::View_KeyboardDelayTime;
using ZORVAN::ZorvanChInfo;
namespace DelayUnits = ZORVAN::DelayUnits;

// Time of StIn channel 2, the same channel as the fixture's `channel`. Values at this address are
// whole microseconds, so 40000 stands for 40 ms.
constexpr const char* kDtkTime = "/Mixing/StInChannel:2/Delay:0/Time:0";

// Puts the keyboard and the delay page on one test screen, with StIn 2 selected before each test
// starts. Tests either go through the page or call openIn(), then compare the model value with
// expected(), which runs the same unit expression as the keyboard. Handle findings are counted
// from the end of SetUp() to the end of the base TearDown(), so a handle kept too long fails the
// test that kept it.
class DelayTimeKeyboard : public KeyboardTest::KeyboardViewTest {
protected:
    void SetUp() override
    {
        KeyboardViewTest::SetUp();
        screen->add<View_KeyboardDelayTime>("LayerIncoming", "View_KeyboardDelayTime");
        screen->add<ZORVAN::View_SelChDelay>("LayerMain", "View_SelChDelay");
        screen->record("LayerNavigation", "View_SelChNavigation");
        for (const char* v : {"View_SelChEmpty", "View_SelChView", "View_SelChInput", "View_SelChEQ",
                              "View_SelChSendFrom", "View_SelChToAUX", "View_SelChOutput", "View_SelChMember"}) {
            screen->record("LayerMain", v);
        }
        screen->record("LayerConfirmation", "View_ConfirmReturnDefaultChSetting", false);
        show();
        select(channel);
        settle();
        // Every slot of the keyboard lets go of its handle before the model
        // it came from goes (the effect model the keyboard owns included).
        m_checksWere = ModelFramework::handleChecksEnabled();
        // The previous setting is saved before this switches the checks on, so TearDown() can put
        // it back for other tests in the process. The finding count is taken as a baseline because
        // it need not be zero here.
        ModelFramework::setHandleChecks(true);
        m_findings = ModelFramework::handleCheckFindings();
    }
    void TearDown() override
    {
        // The base teardown has to come before the comparison: handles still held while the screen
        // and models are taken down would otherwise be counted too late. The checks are switched
        // back only after that.
        KeyboardViewTest::TearDown();
        EXPECT_EQ(ModelFramework::handleCheckFindings(), m_findings) << "handles held when their model went";
        ModelFramework::setHandleChecks(m_checksWere);
    }
    // Opens the keyboard directly with the arguments a page would pass. With withChannel false,
    // "_ChInfo" is left out altogether, and the keyboard then reports an invalid channel.
    View_KeyboardDelayTime* openIn(const char* unit, const char* address = kDtkTime, bool withChannel = true)
    {
        QVariantMap args{{QStringLiteral("_Title"), QStringLiteral("DelayTime")},
                         {QStringLiteral("_Unit"), QLatin1String(unit)},
                         {QStringLiteral("_MMSAddress"), QLatin1String(address)}};
        if (withChannel) {
            args.insert(QStringLiteral("_ChInfo"), static_cast<uint>(channel.encode()));
        }
        return openKeyboard<View_KeyboardDelayTime>("View_KeyboardDelayTime", args);
    }
    // What the unit's expression makes of text, in microseconds.
    static std::int32_t expected(int unit, const char* text, ModelFramework::IModelData* data)
    {
        HVariant out;
        (void)ZORVAN::typedNumericValue(*DelayUnits::expression(unit), ZORVAN::typedValueAttributes(*data),
                                        QLatin1String(text), out);
        return out.toInt();
    }
    const ZorvanChInfo channel{ZorvanChInfo::kStIn, 2};
    bool m_checksWere = false;
    std::uint32_t m_findings = 0;
};

TEST_F(DelayTimeKeyboard, OpenedFromTheFeetDisplayOfTheDelayPage)
{
    write(kDtkTime, HVariant(std::int32_t(40000)));
    ASSERT_FALSE(hlib_failed(open("View_SelChDelay")));
    settle();
    auto* page = screen->view<ZORVAN::View_SelChDelay>("View_SelChDelay");
    ASSERT_NE(page, nullptr);
    ZORVAN::Widget_FocusableLabel* feet = page->display(DelayUnits::kFeet);
    QTest::mouseClick(feet, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseClick(feet, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    View_KeyboardDelayTime* kb = nullptr;
    // The keyboard appears some time after the clicks, so the view is looked up again on each
    // poll. Capturing kb by reference leaves the found pointer usable after the wait; 20000 ms is
    // only the upper limit.
    ASSERT_TRUE(QTest::qWaitFor(
        [this, &kb] {
            kb = screen->view<View_KeyboardDelayTime>("View_KeyboardDelayTime");
            return kb != nullptr && kb->isVisible();
        },
        20000));
    // Keys are tapped further down, so the slide has to be over and the keyboard at its final
    // position first.
    ASSERT_TRUE(QTest::qWaitFor([kb] { return kb->slideAnimation().state() == QAbstractAnimation::Stopped; }, 20000));
    EXPECT_EQ(kb->unit(), QStringLiteral("feet"));
    // 40000 µs shown as 45.1 feet means about 1.1275 feet per millisecond, which also gives the
    // 11.3 feet used for 10 ms.
    EXPECT_EQ(kb->lineEdit()->text(), QStringLiteral("45.1"));
    EXPECT_EQ(kb->unitLabel()->text(), QStringLiteral("feet"));
    ModelFramework::IModelData* data = kb->modelData(View_KeyboardDelayTime::kSlotTime);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(QString::fromUtf8(data->getAddress()).endsWith(QLatin1String("/Delay:0/Time:0")));
    EXPECT_EQ(kb->channel().encode(), channel.encode());

    // With everything selected, the first key replaces "45.1"; without this the new digits would
    // be added to the old text.
    kb->lineEdit()->lineEdit()->editor()->selectAll();
    type(kb->keyboard(), QStringLiteral("11.3"));
    // Taken after typing and just before Enter, so the difference counts Enter alone. It is
    // checked again once the keyboard has closed, to catch a second write made while closing.
    const std::uint32_t before = kb->writeCount();
    tap(kb->keyboard(), Qt::Key_Enter);
    EXPECT_EQ(kb->writeCount(), before + 1);
    EXPECT_NEAR(read(kDtkTime), expected(DelayUnits::kFeet, "11.3", data), 10);
    // Ties the result to a fixed number, independent of the expression: 11.3 feet at about 1.1275
    // feet per ms is roughly 10.02 ms, or 10020 µs. The wider tolerance of 100 takes in the
    // rounding of the text to one decimal.
    EXPECT_NEAR(read(kDtkTime), 10000, 100);
    ASSERT_TRUE(waitClosed(kb, "LayerIncoming"));
    EXPECT_EQ(kb->writeCount(), before + 1);
}

TEST_F(DelayTimeKeyboard, EachUnitShowsAndWritesThroughItsOwnExpression)
{
    // One unit per row: the name passed in, the expression it must select, the text expected for
    // 10000 µs and the text to enter. A null `shown` skips the text check, as for "frame". The
    // "yards" row covers a name without an expression of its own: the label still says "yards",
    // but the value goes through the millisecond expression, so "3" is written as 3000 µs.
    struct Row {
        const char* unit;
        int expression;
        const char* shown;
        const char* typed;
    };
    const Row rows[] = {{"ms", DelayUnits::kMs, "10.00", "12.5"},
                        {"meter", DelayUnits::kMeter, "3.4", "6.9"},
                        {"feet", DelayUnits::kFeet, "11.3", "20"},
                        {"frame", DelayUnits::kFrame, nullptr, "1"},
                        {"yards", DelayUnits::kMs, "10.00", "3"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.unit);
        // Each row leaves its own time behind, for example 12500 after "12.5" ms, so the start
        // value is set again before the keyboard reads it.
        write(kDtkTime, HVariant(std::int32_t(10000)));
        View_KeyboardDelayTime* kb = openIn(r.unit);
        ASSERT_NE(kb, nullptr);
        EXPECT_EQ(kb->unitLabel()->text(), QLatin1String(r.unit));
        // Compares pointers: the slot must hold the very expression object from the table, not
        // just one that gives equal results.
        EXPECT_EQ(kb->expression(View_KeyboardDelayTime::kSlotTime), DelayUnits::expression(r.expression));
        if (r.shown != nullptr) {
            EXPECT_EQ(kb->lineEdit()->text(), QLatin1String(r.shown));
        }
        (void)kb->lineEdit()->setText(QLatin1String(r.typed));
        QTest::mouseClick(kb->okButton(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        // The memory keeps the parameter's 10 µs grid.
        EXPECT_NEAR(read(kDtkTime), expected(r.expression, r.typed, kb->modelData(View_KeyboardDelayTime::kSlotTime)),
                    10);
        // The typed values are chosen to differ from 10 ms, so an OK that writes nothing cannot
        // pass.
        EXPECT_NE(read(kDtkTime), 10000);
        ASSERT_TRUE(waitClosed(kb, "LayerIncoming"));
    }
}

TEST_F(DelayTimeKeyboard, OutOfRangeIsWrittenLimitedUnreadableTextNotAtAll)
{
    // `time` is what the model must hold afterwards. The range runs from 0 to 1000000 µs: "5000"
    // ms would be 5000000 and ends at 1000000, while "-4" meter ends at 0. Empty text and "abc"
    // leave the starting 7000. The 31-digit number is far beyond 32 bits and must still end at the
    // upper limit instead of wrapping or counting as unreadable.
    struct Row {
        const char* unit;
        const char* text;
        HResult result;
        std::int32_t time;
    };
    const Row rows[] = {{"ms", "5000", 0x80000005u, 1000000},
                        {"feet", "99999", 0x80000005u, 1000000},
                        {"meter", "-4", 0x80000005u, 0},
                        {"ms", "", 0x80000000u, 7000},
                        {"feet", "abc", 0x80000000u, 7000},
                        {"ms", "1000000000000000000000000000000", 0x80000005u, 1000000}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.unit) + " " + r.text);
        write(kDtkTime, HVariant(std::int32_t(7000)));
        View_KeyboardDelayTime* kb = openIn(r.unit);
        ASSERT_NE(kb, nullptr);
        const HResult written = kb->writeText(QLatin1String(r.text));
        // For unreadable text only the fact of failure is compared, so its exact code is left
        // open. The limited case must return exactly 0x80000005, which lets a caller tell
        // "written, but limited" from "not written".
        EXPECT_EQ(hlib_failed(written), hlib_failed(r.result)) << std::hex << written;
        if (r.result == 0x80000005u) {
            EXPECT_EQ(written, 0x80000005u);
        }
        EXPECT_EQ(read(kDtkTime), r.time);
        QTest::mouseClick(kb->cancelButton(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        ASSERT_TRUE(waitClosed(kb, "LayerIncoming"));
    }
}

TEST_F(DelayTimeKeyboard, AnotherChannelClosesItOnlyWhenOpenedForAChannel)
{
    write(kDtkTime, HVariant(std::int32_t(3000)));
    View_KeyboardDelayTime* kb = openIn("ms");
    ASSERT_NE(kb, nullptr);
    (void)kb->lineEdit()->setText(QStringLiteral("20"));
    // The entered "20" is still pending here. Had closing committed it, the time would read 20000
    // instead of 3000 and the write count would not be 0.
    select(ZorvanChInfo(ZorvanChInfo::kStIn, 3));
    settle();
    ASSERT_TRUE(waitClosed(kb, "LayerIncoming"));
    EXPECT_EQ(read(kDtkTime), 3000);
    EXPECT_EQ(kb->writeCount(), 0u);

    // Opened as the monitor screen does, without a channel: it stays.
    kb = openIn("ms", kDtkTime, false);
    ASSERT_NE(kb, nullptr);
    EXPECT_FALSE(kb->channel().isValid());
    select(ZorvanChInfo(ZorvanChInfo::kStIn, 0));
    settle();
    // There is no event to wait for when nothing should happen, so the check comes after settle()
    // has let the channel change take effect.
    EXPECT_EQ(layerView("LayerIncoming"), QStringLiteral("View_KeyboardDelayTime"));
}

TEST_F(DelayTimeKeyboard, EffectDelayThroughItsParametersClosesWhenTheTypeChanges)
{
    const char* plugin = "/FX/FX:0/Param:0/PluginName:0";
    const QByteArray single = ZORVAN::EffectType::pluginName(ZORVAN::EffectType::kSingleDelay).toUtf8();
    ASSERT_FALSE(single.isEmpty());
    // The effect must already be a single delay when the keyboard opens, since "$DelayR" names a
    // parameter of that effect and a change of type closes the keyboard.
    writeText(plugin, single.constData());
    ASSERT_EQ(readText(plugin), QString::fromUtf8(single));
    // Built by hand because openIn() has no way to pass the effect kind and id that the "$"
    // address depends on. No "_ChInfo" is given either.
    QVariantMap args{{QStringLiteral("_Title"), QStringLiteral("DelayTime")},
                     {QStringLiteral("_Unit"), QStringLiteral("ms")},
                     {QStringLiteral("_MMSAddress"), QStringLiteral("$DelayR")},
                     {QStringLiteral("_FX_KIND"), QVariant::fromValue(ZORVAN::EffectType::kRackFx1)},
                     {QStringLiteral("_FX_ID"), QVariant(0u)}};
    auto* kb = openKeyboard<View_KeyboardDelayTime>("View_KeyboardDelayTime", args);
    ASSERT_NE(kb, nullptr);
    ModelFramework::IModelData* delay = kb->modelData(View_KeyboardDelayTime::kSlotTime);
    ASSERT_NE(delay, nullptr);
    EXPECT_EQ(QString::fromUtf8(kb->modelData(View_KeyboardDelayTime::kSlotPluginName)->getAddress()),
              QLatin1String(plugin));
    EXPECT_FALSE(kb->lineEdit()->text().isEmpty());
    EXPECT_EQ(kb->writeText(QStringLiteral("250")), 0u);
    // 250 ms is 250000 µs. Reading through the slot's own data avoids spelling out the parameter's
    // full address.
    EXPECT_EQ(delay->getValue().toInt(), 250000);
    const std::uint32_t writes = kb->writeCount();

    // Another effect type: closed, nothing more written.
    (void)kb->lineEdit()->setText(QStringLiteral("400"));
    const QByteArray other = ZORVAN::EffectType::pluginName(ZORVAN::EffectType::kSingleDelay + 1).toUtf8();
    // The change is made behind the keyboard's back, straight in the model; the keyboard learns of
    // it through its plugin name slot. The pending "400" has to be dropped, so the write count
    // stays as it was.
    writeText(plugin, other.constData());
    settle();
    ASSERT_TRUE(waitClosed(kb, "LayerIncoming"));
    EXPECT_EQ(kb->writeCount(), writes);

    // An effect kind past the known ones opens no effect: the "$" address
    // reaches the effect opened before, still watched for its type.
    writeText(plugin, single.constData());
    // Only the kind and the address change; unit, title and effect id carry over from the first
    // opening. Writing "120" must still reach a live parameter, giving 120000 µs.
    args.insert(QStringLiteral("_FX_KIND"), QVariant(9));
    args.insert(QStringLiteral("_MMSAddress"), QStringLiteral("$DelayL"));
    kb = openKeyboard<View_KeyboardDelayTime>("View_KeyboardDelayTime", args);
    ASSERT_NE(kb, nullptr);
    EXPECT_EQ(QString::fromUtf8(kb->modelData(View_KeyboardDelayTime::kSlotPluginName)->getAddress()),
              QLatin1String(plugin));
    EXPECT_EQ(kb->writeText(QStringLiteral("120")), 0u);
    EXPECT_EQ(kb->modelData(View_KeyboardDelayTime::kSlotTime)->getValue().toInt(), 120000);
}

// The effect page of a single delay on rack effect 1, hosted as the
// selected-channel effect view hosts it: its feet readout opens this
// keyboard on the effect's "$" parameter.
TEST_F(DelayTimeKeyboard, TheEffectPagesReadoutOpensItOnTheEffectsParameter)
{
    const QByteArray single = ZORVAN::EffectType::pluginName(ZORVAN::EffectType::kSingleDelay).toUtf8();
    writeText("/FX/FX:0/Param:0/PluginName:0", single.constData());
    // This access serves the page and is separate from the effect model the keyboard opens for
    // itself. It is opened after the plugin name is written, and on rack slot 0, matching the
    // kRackFx1 and id 0 given to the page below.
    FXAPI::FxModelAccess access;
    access.setModelDataCollection(gui->modelCollection());
    ASSERT_EQ(access.open(FXAPI::FxModelAccess::EffectSlot::Rack, 0, FXAPI::FxModelAccess::OpenMode::WriteDefaults),
              0u);
    ModelFramework::SimpleModelCore simple;
    ASSERT_EQ(simple.attach(&access), 0u);
    auto host = std::make_unique<FxTest::HostView>();
    host->setParent(screen->window.rootWidget());
    host->setGeometry(0, 46, 800, 434);
    (void)host->setModels(gui->modelCollection(), gui->expressionCollection());
    (void)host->setSecondaryModel(&simple, &FXAPI::getFxExpressionCollection());
    // The empty ZorvanChInfo() matters: the page has no channel to hand on, so the keyboard it
    // opens must report an invalid one.
    auto page = std::make_unique<ZORVAN::Widget_Fx>(host.get(), ZORVAN::EffectType::kSingleDelay, 100, 10, 528, 420,
                                                    ZORVAN::EffectType::kRackFx1, 0u, ZorvanChInfo());
    host->show();
    page->show();
    (void)page->setPage(1);
    settle();
    auto* feet = page->findChild<ZORVAN::Widget_FocusableLabel*>(QStringLiteral("FLabelDelayRFeet"));
    ASSERT_NE(feet, nullptr);
    ASSERT_TRUE(feet->isVisible());
    QTest::mouseClick(feet, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseClick(feet, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    View_KeyboardDelayTime* kb = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [this, &kb] {
            kb = screen->view<View_KeyboardDelayTime>("View_KeyboardDelayTime");
            return kb != nullptr && kb->isVisible() &&
                   kb->slideAnimation().state() == QAbstractAnimation::Stopped;
        },
        20000));
    EXPECT_EQ(kb->unit(), QStringLiteral("feet"));
    ModelFramework::IModelData* delay = kb->modelData(View_KeyboardDelayTime::kSlotTime);
    ASSERT_NE(delay, nullptr);
    // Page and keyboard must show the same text for one parameter, though each reaches it through
    // its own effect model.
    EXPECT_EQ(kb->lineEdit()->text(), feet->text());
    EXPECT_FALSE(kb->channel().isValid());
    kb->lineEdit()->lineEdit()->editor()->selectAll();
    type(kb->keyboard(), QStringLiteral("100"));
    const std::uint32_t before = kb->writeCount();
    tap(kb->keyboard(), Qt::Key_Enter);
    EXPECT_EQ(kb->writeCount(), before + 1);
    // At about 1.1275 feet per ms, 100 feet comes to roughly 88.7 ms, or 88700 µs, which is well
    // inside the range, so no limiting takes part.
    EXPECT_NEAR(delay->getValue().toInt(), expected(DelayUnits::kFeet, "100", delay), 10);
    ASSERT_TRUE(waitClosed(kb, "LayerIncoming"));
    // Taken down from the user to the used: the page before the host it was built on, then the
    // host's link to the secondary model, then that model's link to the access. The host goes last
    // but still ahead of the fixture's window, its Qt parent, which would otherwise delete it a
    // second time.
    page.reset();
    (void)host->setSecondaryModel(nullptr, nullptr);
    (void)simple.detach();
    host.reset();
}

}  // namespace
