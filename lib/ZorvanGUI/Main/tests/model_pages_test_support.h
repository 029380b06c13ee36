/*
 * Builds a console GUI over the memory of a chosen model for each test, and offers calls that act
 * on it much as a user would. A test registers its real views, then calls recordTheRest() and
 * show(), and reaches a page with openPage(). Values written go into the model data and are passed
 * on by deliver(), while requests that views post run in settle(); the helpers that change
 * something call one or both where stated. Several objects used here belong to the whole process,
 * so the teardown has to clear them for the next test.
 */
#pragma once

// Set-up of the page tests that run on the memory of a chosen model (the
// send, DCA assign, output, assign, ducker, leveler and delay pages): the
// console GUI system over that model's memory with its fader banks, the
// editor's layers on screen, recording views for every page and dialog the
// pages open, and helpers to select channels, write, read, press, drag and
// turn encoders, and to take rights from the current user.

#include "main_screens_test_support.h"

#include "Widget_Slider.h"

#include "ZorvanCopyBuffer.h"
#include "ZorvanMMSLinkControl.h"
#include "ZorvanMeterPool.h"
#include "ZorvanUserLevel.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_UserLevelImplForQZ.h"

#include <QMouseEvent>
#include <QTest>

#include <memory>
#include <string>

namespace ModelPagesTest {

using ZORVAN::ZorvanChInfo;

// Stands beside MainTest::MainScreenTest instead of deriving from it, because that fixture fixes
// its memory to the QZ6.
class ModelPages : public ::testing::Test {
protected:
    // Goes into the memory together with modelCode(), so a derived fixture overrides both.
    virtual const char* modelName() const { return "QZ6"; }
    virtual std::uint32_t modelCode() const { return ZORVAN::ZorvanProductInfo::kModelQZ6; }

    void SetUp() override
    {
        (void)ZgTest::consoleApp();
        // Made here and not in a member initializer: during construction of the base a virtual
        // call would still give "QZ6", even for ModelPagesQZ2.
        memory = std::make_unique<zctest::CoreMemory>(modelName(), modelCode(), true);
        ASSERT_EQ(memory->result, 0u);
        ZgTest::resetLogs();
        gui = std::make_unique<MainTest::MainGUI>();
        screen = std::make_unique<MainTest::EditorScreen>(gui.get());
        // The bridge has to run before attachModel(), which is given a pointer to it.
        ASSERT_EQ(ZvTest::startGuiBridge(bridge), 0u);
        ASSERT_EQ(gui->attachModel(nullptr, bridge.get()), 0u);
        // The state change is put into the bridge first and then fetched by onChangeSystemInfo();
        // core(0) is checked only after that.
        std::vector<TMS::SystemInfoChange> changes{{"MMSState", 0, HVariant(std::uint32_t(1))}};
        ASSERT_EQ(bridge->updateSystemInfo(changes), 0u);
        (void)gui->onChangeSystemInfo();
        ASSERT_NE(gui->core(0), nullptr);
        warnings = std::make_unique<MainTest::Warnings>();
    }
    void TearDown() override
    {
        // The order is explicit because plain member destruction would take the bridge before the
        // GUI system. Here the screen goes before the GUI it points to, and the bridge after it.
        warnings.reset();
        screen.reset();
        gui.reset();
        bridge.reset();
        // The table of banks is static and outlives the GUI system, so its pointers are cleared to
        // keep a later test from reaching banks of a GUI that has gone.
        for (MainTest::TestBank*& b : MainTest::banks().bank) {
            b = nullptr;
        }
        FaderBank::DCAChList::getInstance().resetForTest();
        WMSG::WarningManager::getInstance().release();
        (void)ZORVAN::ZorvanMeterPool::getInstance().reset();
        (void)ZORVAN::ZorvanUserLevel::finalize();
        // Undoes what deny() installs, so that the next test starts without user-level makers.
        MMSFUNC::setUserLevelImplMaker(nullptr);
        MMSFUNC::setUserLevelFilterImplMaker(nullptr);
        // Last, after everything that was built on this memory.
        memory.reset();
    }
    // Every page and dialog name the pages open, as recording views, but
    // the real ones the test registers itself (register those first).
    void recordTheRest()
    {
        const std::pair<const char*, const char*> views[] = {
            {"LayerNavigation", "View_SelChNavigation"}, {"LayerMain", "View_SelChEmpty"},
            {"LayerMain", "View_SelChView"},             {"LayerMain", "View_SelChInput"},
            {"LayerMain", "View_SelChEQ"},               {"LayerMain", "View_SelChGate"},
            {"LayerMain", "View_SelChComp"},             {"LayerMain", "View_SelChGEQ"},
            {"LayerMain", "View_SelChFx"},               {"LayerMain", "View_SelChSendFrom"},
            {"LayerMain", "View_SelChMember"},           {"LayerMain", "View_SelChToAUX"},
            {"LayerMain", "View_SelChOutput"},           {"LayerMain", "View_SelChAssign"},
            {"LayerMain", "View_SelChDelay"},            {"LayerMain", "View_SelChDucker"},
            {"LayerMain", "View_SelChLeveler"},          {"LayerChView", "View_ChView"},
            {"LayerService", "View_SettingRecallSafe"},  {"LayerService", "View_SettingOmniOut"},
            {"LayerIncoming", "View_KeyboardOutGain"},   {"LayerIncoming", "View_KeyboardDelayTime"}};
        for (const auto& v : views) {
            // A name that already has a holder is left alone. If a test has added the real
            // View_SelChDelay, that row is skipped and the others are recorded.
            if (gui->viewHolder(QLatin1String(v.second)) == nullptr) {
                screen->record(v.first, v.second);
            }
        }
        // Kept out of the table because it is registered as not persistent, while the rows above
        // take the default.
        if (gui->viewHolder(QStringLiteral("View_ConfirmReturnDefaultChSetting")) == nullptr) {
            screen->record("LayerConfirmation", "View_ConfirmReturnDefaultChSetting", false);
        }
    }
    void show()
    {
        screen->window.show();
        QApplication::setActiveWindow(&screen->window);
        // click() asserts that its widget is visible, so tests that press something need this
        // first.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&screen->window));
    }
    void write(const QString& address, const HVariant& value, unsigned tag = 0)
    {
        const QByteArray a = address.toLatin1();
        ModelFramework::IModelData* data = nullptr;
        ASSERT_FALSE(
            hlib_failed(gui->models().getModelDataByPath(&data, a.constData(), static_cast<unsigned>(a.size()))))
            << a.constData();
        ASSERT_NE(data, nullptr) << a.constData();
        // Released before the result is checked, because a failing ASSERT returns at once and
        // would keep the reference.
        const HResult r = data->setValue(value, tag);
        (void)data->release();
        ASSERT_FALSE(hlib_failed(r)) << a.constData();
        // Delivered here, so callers need no deliver() of their own after a write.
        deliver();
    }
    void writeInt(const QString& address, std::int32_t value, unsigned tag = 0) { write(address, HVariant(value), tag); }
    void writeText(const QString& address, const char* text)
    {
        // The length counts the closing zero: "A05" is passed with 4.
        write(address, HVariant(text, static_cast<int>(std::strlen(text)) + 1));
    }
    std::int32_t read(const QString& address) { return gui->readParameter(address.toLatin1().constData()).toInt(); }
    void deliver() { (void)gui->onMemoryChangedEvent(); }
    void settle()
    {
        // Several turns, because a request that runs may post another one.
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
        }
    }
    void select(const ZorvanChInfo& channel)
    {
        writeInt(QStringLiteral("/ConsoleSetup/Common:0/SelectedCH:0"), static_cast<std::int32_t>(channel.encode()));
        settle();
    }
    std::uint32_t selectedCode()
    {
        return static_cast<std::uint32_t>(read(QStringLiteral("/ConsoleSetup/Common:0/SelectedCH:0")));
    }
    // Selects first, then opens. The deliver() between the two settle() calls passes on what the
    // opening wrote, and the second settle() runs what that delivery posted. Returns null when the
    // view under the name is not a T.
    template <class T>
    T* openPage(const char* name, const ZorvanChInfo& channel, const QVariantMap& args = QVariantMap())
    {
        select(channel);
        EXPECT_FALSE(hlib_failed(gui->openView(QLatin1String(name), args, false)));
        settle();
        deliver();
        settle();
        return screen->view<T>(name);
    }
    QString layerView(const char* layer) { return gui->layer(QLatin1String(layer))->currentView(); }
    const ZgTest::ViewLog& log(const char* view) { return ZgTest::viewLogs()[QLatin1String(view)]; }

    static QString address(const ZorvanChInfo& c) { return QString::fromStdString(c.getText(0)); }
    // Gives an empty string for a null widget or an unbound slot, so a comparison fails instead of
    // the test crashing.
    static QString bound(const UIWidgets::PAWidget* w, std::uint32_t slot = 0)
    {
        ModelFramework::IModelData* d = w != nullptr ? w->modelData(slot) : nullptr;
        return d != nullptr ? QString::fromUtf8(d->getAddress()) : QString();
    }
    // The position is in the widget's own coordinates. Nothing is delivered or settled afterwards;
    // that is left to the test.
    static void click(QWidget* w, QPoint at = QPoint(10, 10))
    {
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
    }
    // Drags a slider along its travel: up (vertical) or right (horizontal)
    // by steps pixels from its middle.
    void drag(QWidget* slider, int steps)
    {
        ASSERT_NE(slider, nullptr);
        auto* s = qobject_cast<UIWidgets::PASlider2*>(slider);
        ASSERT_NE(s, nullptr);
        const bool horizontal = s->orientation() == 1;
        const QPoint knob = s->knobPointProperty();
        // The press lands on the knob along the travel and on the middle across it. Widget y grows
        // downwards, so a vertical drag upwards subtracts.
        const QPoint start = horizontal ? QPoint(knob.x(), slider->height() / 2) : QPoint(slider->width() / 2, knob.y());
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, start);
        const int sign = steps < 0 ? -1 : 1;
        // Moves in strides of 4 pixels and leaves the rest to the release: 10 steps move to 4 and
        // 8 and release at 10, -10 mirrors that, and 3 steps send no move at all.
        for (int d = 4; d <= std::abs(steps); d += 4) {
            const QPoint p = horizontal ? start + QPoint(sign * d, 0) : start - QPoint(0, sign * d);
            // Built by hand so that the left button counts as held during the move; a move itself
            // has no button of its own.
            QMouseEvent move(QEvent::MouseMove, QPointF(p), slider->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            (void)QCoreApplication::sendEvent(slider, &move);
        }
        const QPoint end = horizontal ? start + QPoint(steps, 0) : start - QPoint(0, steps);
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, end);
        deliver();
    }
    // Turns the panel encoder by delta steps on the widget.
    static void turn(QWidget* w, int delta)
    {
        ASSERT_NE(w, nullptr);
        UIWidgets::PanelId id;
        (void)id.set(0, 0, 8, 0, 0);
        // Only sends the event; the test calls deliver() itself for what the turn wrote.
        UIWidgets::HUIEncoderEvent ev(id, delta, 1, false);
        (void)QCoreApplication::sendEvent(w, &ev);
    }
    void pair(const ZorvanChInfo& a, const ZorvanChInfo& b)
    {
        // Declared before the link control, which gets a pointer to it, and so destroyed after it.
        MMSFUNC::FieldCollectionForQZ fields;
        ZORVAN::ZorvanMMSLinkControl link;
        ASSERT_EQ(link.init(&fields), 0u);
        ASSERT_FALSE(hlib_failed(link.pair(a, b)));
        deliver();
        settle();
    }
    // The current user loses every right on the channels of one user-level
    // row ("InputChannel", "DCA", ...) at memory index, or one group.
    void deny(const char* row, std::uint32_t memoryIndex, int group = -1)
    {
        MMSFUNC::installUserLevelImplsForQZ();
        const std::string path = std::string("UserAccount/QZ/UserLevel/") + row + "/Target";
        // Without a group all bits are cleared. With group 2 only that bit is, giving 0xFFFFFFFB;
        // the group must be below 32. The whole mask is written, so a second call for the same row
        // and index replaces the first instead of adding to it.
        const std::uint32_t mask = group < 0 ? 0u : ~(std::uint32_t{1} << group);
        ASSERT_EQ(memory->set(5, path.c_str(), HVariant(mask), {0, 0, 0, memoryIndex, 0}), 0u);
        (void)ZORVAN::ZorvanUserLevel::finalize();
        // The user level was finalized just before, so this sets it up anew with the changed mask
        // already in memory.
        ASSERT_EQ(ZORVAN::ZorvanUserLevel::initialize(), 0u);
    }

    std::unique_ptr<zctest::CoreMemory> memory;
    std::unique_ptr<MainTest::MainGUI> gui;
    std::unique_ptr<MainTest::EditorScreen> screen;
    std::unique_ptr<ZORVAN::ZorvanGUIBridgeThread> bridge;
    std::unique_ptr<MainTest::Warnings> warnings;
};

// Same fixture on the QZ2: SetUp() asks both overrides when it builds the memory, and nothing else
// differs.
class ModelPagesQZ2 : public ModelPages {
protected:
    const char* modelName() const override { return "QZ2"; }
    std::uint32_t modelCode() const override { return ZORVAN::ZorvanProductInfo::kModelQZ2; }
};

}  // namespace ModelPagesTest
