#pragma once

// Set-up of the selected-channel page tests (EQ, compressor, gate and the
// selected-channel overview): the main-screen fixture with the pages, the
// navigation strip, the empty page, the real one-knob confirmations and
// recording views for every other page the pages open, shown on screen;
// helpers for mouse, touch and panel events, user rights and meters.

#include "main_screens_test_support.h"

#include "Confirmation/View_ConfirmCompOneKnob.h"
#include "Confirmation/View_ConfirmEQOneKnob.h"
#include "Main/View_SelChEmpty.h"
#include "Main/View_SelChNavigation.h"

#include "ZorvanMMSLinkControl.h"
#include "ZorvanMeterPool.h"
#include "ZorvanUserLevel.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_UserLevelImplForQZ.h"

#include <QMouseEvent>
#include <QTest>
#include <QTouchEvent>

#include <cstring>
#include <initializer_list>
#include <string>

namespace SelChPagesTest {

class PagesFixture : public MainTest::MainScreenTest {
protected:
    void SetUp() override
    {
        MainTest::MainScreenTest::SetUp();
        screen->add<ZORVAN::View_SelChEmpty>("LayerMain", "View_SelChEmpty");
        screen->add<ZORVAN::View_SelChNavigation>("LayerNavigation", "View_SelChNavigation");
        screen->add<ZORVAN::View_ConfirmEQOneKnob>("LayerConfirmation", "View_ConfirmEQOneKnob", false);
        screen->add<ZORVAN::View_ConfirmCompOneKnob>("LayerConfirmation", "View_ConfirmCompOneKnob", false);
        screen->record("LayerConfirmation", "View_ConfirmReturnDefaultChSetting", false);
        screen->record("LayerChView", "View_ChView");
        screen->record("LayerIncoming", "View_KeyboardScene", false);
    }
    void TearDown() override
    {
        if (m_userLevel) {
            (void)ZORVAN::ZorvanUserLevel::finalize();
            MMSFUNC::setUserLevelImplMaker(nullptr);
            MMSFUNC::setUserLevelFilterImplMaker(nullptr);
        }
        MainTest::MainScreenTest::TearDown();
    }
    // Recording views under every page name but those given.
    void recordPagesBut(std::initializer_list<const char*> real)
    {
        for (const char* page : {"View_SelChInput", "View_SelChEQ", "View_SelChGate", "View_SelChComp",
                                 "View_SelChGEQ", "View_SelChSendFrom", "View_SelChMember", "View_SelChFx",
                                 "View_SelChToAUX", "View_SelChOutput", "View_SelChAssign", "View_SelChDelay",
                                 "View_SelChDucker", "View_SelChLeveler"}) {
            bool skip = false;
            for (const char* r : real) {
                skip = skip || std::strcmp(r, page) == 0;
            }
            if (!skip) {
                screen->record("LayerMain", page);
            }
        }
    }
    // The current user loses the processing rights (group 4) on the
    // channels of one user-level row ("InputChannel", "Mix", ...).
    void denyProcessing(const char* row, std::uint32_t index)
    {
        MMSFUNC::installUserLevelImplsForQZ();
        const std::string path = std::string("UserAccount/QZ/UserLevel/") + row + "/Target";
        ASSERT_EQ(memory.set(5, path.c_str(), HVariant(~(std::uint32_t{1} << 4)), {0, 0, 0, index, 0}), 0u);
        ASSERT_EQ(ZORVAN::ZorvanUserLevel::initialize(), 0u);
        m_userLevel = true;
    }
    // Reads a channel's parameter below "/Mixing/<channel>".
    std::int32_t readAt(const ZORVAN::ZorvanChInfo& channel, const char* rest)
    {
        return read((channel.getText(ZORVAN::ZorvanChInfo::kStyleAddress) + rest).c_str());
    }
    void writeAt(const ZORVAN::ZorvanChInfo& channel, const char* rest, std::int32_t value)
    {
        write((channel.getText(ZORVAN::ZorvanChInfo::kStyleAddress) + rest).c_str(), HVariant(value));
    }
    void writeTextAt(const ZORVAN::ZorvanChInfo& channel, const char* rest, const char* text)
    {
        writeText((channel.getText(ZORVAN::ZorvanChInfo::kStyleAddress) + rest).c_str(), text);
    }
    QString readTextAt(const ZORVAN::ZorvanChInfo& channel, const char* rest)
    {
        return readText((channel.getText(ZORVAN::ZorvanChInfo::kStyleAddress) + rest).c_str());
    }
    // Pairs two channels of a kind (odd/even neighbours).
    void pair(const ZORVAN::ZorvanChInfo& a, const ZORVAN::ZorvanChInfo& b)
    {
        MMSFUNC::FieldCollectionForQZ fields;
        ZORVAN::ZorvanMMSLinkControl link;
        ASSERT_EQ(link.init(&fields), 0u);
        ASSERT_FALSE(hlib_failed(link.pair(a, b)));
        deliver();
    }
    bool shownIn(QWidget* root, const char* name)
    {
        QWidget* w = root->findChild<QWidget*>(QLatin1String(name));
        return w != nullptr && w->isVisibleTo(root);
    }

    bool m_userLevel = false;
};

// A mouse event sent straight to a widget (the EQ handles let the mouse
// through to the graph).
inline void mouseAt(QWidget* target, QEvent::Type type, const QPoint& pos)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent ev(type, pos, target->mapToGlobal(pos), button, held, Qt::NoModifier);
    (void)QCoreApplication::sendEvent(target, &ev);
}

// A touch event of the given points (all in one state) sent to a widget.
inline void touchAt(QWidget* target, QEvent::Type type, std::initializer_list<QPointF> points,
                    Qt::TouchPointState state)
{
    static QTouchDevice* device = QTest::createTouchDevice();
    QList<QTouchEvent::TouchPoint> list;
    int id = 0;
    for (const QPointF& p : points) {
        QTouchEvent::TouchPoint tp(id++);
        tp.setPos(p);
        tp.setState(state);
        list.append(tp);
    }
    QTouchEvent ev(type, device, Qt::NoModifier, state, list);
    (void)QCoreApplication::sendEvent(target, &ev);
}

inline UIWidgets::HUIButtonEvent panelButton(std::uint32_t controlType, bool press)
{
    UIWidgets::PanelId id;
    (void)id.set(0, 0, controlType, 0, 0);
    const UIWidgets::PanelEventTypes& t = UIWidgets::PanelEventTypes::get();
    return UIWidgets::HUIButtonEvent(id, press ? t.buttonPress : t.buttonRelease);
}

inline UIWidgets::HUIEncoderEvent encoderTurn(int delta, bool fine = false)
{
    UIWidgets::PanelId id;
    (void)id.set(0, 0, 8, 0, 0);
    return UIWidgets::HUIEncoderEvent(id, delta, 1, fine);
}

// Every level of a meter bank set to one value.
inline void fillBank(int bank, std::uint8_t level)
{
    ZORVAN::ZorvanMeterPool& pool = ZORVAN::ZorvanMeterPool::getInstance();
    const METERPOOL::MeterBank* b = pool.getBank(static_cast<std::uint32_t>(bank));
    if (b == nullptr) {
        return;
    }
    for (std::uint32_t i = 0; i < b->count(); ++i) {
        (void)pool.setLevelValue(static_cast<std::uint32_t>(bank), i, level, false);
    }
}

}  // namespace SelChPagesTest
