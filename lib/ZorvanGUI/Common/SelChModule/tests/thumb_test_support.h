#pragma once

// Small helpers of the module thumbnail tests, and the fixture of the
// thumbnails inside real channel bars over the QZ6 memory.

#include "views_test_support.h"

#include "SelChModule/ZorvanModuleThumbs.h"
#include "Widget_ChBar.h"

#include "ZorvanChInfo.h"
#include "gui_PanelEvents.h"

#include <QImage>
#include <QRect>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>

namespace ThumbsTest {

// The words on a key face of a thumbnail: lit amber while on, dim grey and
// never amber while off (six pixels of ink at least).
inline void expectFaceWords(const QImage& image, const QRect& face, bool on)
{
    int amber = 0;
    int grey = 0;
    for (int y = face.top(); y <= face.bottom(); ++y) {
        for (int x = face.left(); x <= face.right(); ++x) {
            const QColor c = QColor::fromRgb(image.pixel(x, y));
            amber += c.red() > 200 && c.green() > 140 && c.green() < 210 && c.blue() < 110 ? 1 : 0;
            const int level = (c.red() + c.green() + c.blue()) / 3;
            grey += std::abs(c.red() - c.green()) < 20 && std::abs(c.green() - c.blue()) < 20 && level >= 105 &&
                            level <= 190
                        ? 1
                        : 0;
        }
    }
    if (on) {
        EXPECT_GE(amber, 6) << "no lit words";
    } else {
        EXPECT_GE(grey, 6) << "no dim words";
        EXPECT_EQ(amber, 0) << "lit while not sent";
    }
}

// A turn of an encoder (panel control type 8) by delta detents.
inline UIWidgets::HUIEncoderEvent encoderTurn(int delta, std::uint32_t controlType = 8)
{
    UIWidgets::PanelId id;
    (void)id.set(0, 0, controlType, 0, 0);
    return UIWidgets::HUIEncoderEvent(id, delta, 0, false);
}

// The console screen with the module pages that thumbnails open, and every
// thumbnail class registered for the time of the test.
class BarThumbTest : public ZvTest::ConsoleTest {
protected:
    static constexpr const char* kThbSelected = "/ConsoleSetup/Common:0/SelectedCH:0";
    static constexpr const char* kThbModule = "/ConsoleStatus/GUI:0/Module:0";
    static constexpr std::uint32_t kThbKnob = 0x20080000u;  // the panel knob (control type 8)

    void SetUp() override
    {
        ZvTest::ConsoleTest::SetUp();
        for (const char* v : {"View_Overview", "View_SelChComp", "View_SelChDelay", "View_SelChToAUX",
                              "View_SelChMember", "View_SelChOutput", "View_SelChSendFrom"}) {
            screen->add("LayerMain", v);
        }
        ZORVAN::registerModuleThumbMakers();
    }
    void TearDown() override
    {
        for (int t = 0; t < 26; ++t) {
            (void)ZORVAN::registerModuleThumbMaker(static_cast<ZORVAN::ModuleType>(t), nullptr);
        }
        ZvTest::ConsoleTest::TearDown();
    }
    std::unique_ptr<ZORVAN::Widget_ChBar> bar(std::int32_t kind, std::int32_t index, int type = 2)
    {
        auto b = std::make_unique<ZORVAN::Widget_ChBar>(screen->window.rootWidget(), ZORVAN::ZorvanChInfo(kind, index), type);
        return b;
    }
    template <class T>
    T* thumb(const ZORVAN::Widget_ChBar& b, ZORVAN::ModuleType module)
    {
        return qobject_cast<T*>(b.thumbOfModule(module));
    }
    void set(const char* path, std::int32_t value, std::initializer_list<std::uint32_t> indices)
    {
        ASSERT_EQ(memory.set(0, path, HVariant(value), indices), 0u) << path;
        (void)gui->onMemoryChangedEvent();
    }
    void setText(const char* path, const char* text, std::initializer_list<std::uint32_t> indices)
    {
        ASSERT_EQ(memory.set(0, path, HVariant(text, static_cast<int>(std::strlen(text))), indices), 0u) << path;
        (void)gui->onMemoryChangedEvent();
    }
    static bool turn(QWidget* w, int delta, std::uint32_t id = kThbKnob)
    {
        UIWidgets::HUIEncoderEvent ev(UIWidgets::PanelId(id), delta, 1, false);
        return QCoreApplication::sendEvent(w, &ev);
    }
};

}  // namespace ThumbsTest
