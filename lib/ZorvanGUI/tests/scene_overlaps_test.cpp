// The screenshot scenes' overlap check: what counts as a text covered or
// cut, and what a scene may lay over a text on purpose.
#include "zorvangui_scenes_overlaps.h"

#include "Widget_Label.h"
#include "gui_PALabel.h"
#include "gui_View.h"
#include "zorvangui_app.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

enum class Cover { None, OpaqueAfter, OpaqueBefore, EmptyAfter, FadeAfter, PopupAfter, ChildOfLabel };

struct OverlapCase {
    const char* name;
    Cover cover;
    int labelWidth;
    bool overlap;
    bool cut;
};

// A label "Initial Delay" at (10, 10) and, as the case says, a widget over
// its lower half.
std::unique_ptr<QWidget> scene(const OverlapCase& c)
{
    auto window = std::make_unique<QWidget>();
    window->resize(300, 100);
    auto* ground = new UIWidgets::PABase(window.get());
    ground->setGeometry(0, 0, 300, 100);
    const QRect over(0, 20, 300, 40);
    auto opaque = [](QWidget* parent, const QRect& r) {
        auto* base = new UIWidgets::PABase(parent);
        base->setGeometry(r);
        (void)base->setBackground(HVariant(std::int32_t(0)), 1, "#808080");
        return base;
    };
    if (c.cover == Cover::OpaqueBefore) {
        (void)opaque(window.get(), over);
    }
    auto* label = new UIWidgets::PALabel(window.get());
    label->setGeometry(10, 10, c.labelWidth, 24);
    (void)label->setText(QStringLiteral("Initial Delay"));
    (void)label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    (void)label->setBackground(HVariant(std::int32_t(0)), 0, nullptr);
    switch (c.cover) {
    case Cover::OpaqueAfter:
        (void)opaque(window.get(), over);
        break;
    case Cover::ChildOfLabel:
        (void)opaque(label, QRect(0, 10, c.labelWidth, 14));
        break;
    case Cover::EmptyAfter: {
        auto* empty = new UIWidgets::PABase(window.get());
        empty->setGeometry(over);
        (void)empty->setBackground(HVariant(std::int32_t(0)), 0, nullptr);
        break;
    }
    case Cover::FadeAfter: {
        auto* fade = new UIWidgets::PABase(window.get());
        fade->setGeometry(over);
        (void)fade->setBackground(HVariant(std::int32_t(0)), 2, ":/Test/list_mask_left");
        break;
    }
    case Cover::PopupAfter: {
        auto* popup = new UIWidgets::LocalPopup(window.get(), true);
        popup->setGeometry(window->rect());
        break;
    }
    case Cover::None:
    case Cover::OpaqueBefore:
        break;
    }
    return window;
}

TEST(SceneOverlaps, CoveredAndCutTextsAreFoundAndPurposefulOverlaysAreNot)
{
    (void)ZgTest::consoleApp();
    const OverlapCase cases[] = {
        {"nothing over the text", Cover::None, 200, false, false},
        {"a panel painted after it", Cover::OpaqueAfter, 200, true, false},
        {"a panel painted before it (below)", Cover::OpaqueBefore, 200, false, false},
        {"a child of the label", Cover::ChildOfLabel, 200, true, false},
        {"a container that paints nothing", Cover::EmptyAfter, 200, false, false},
        {"the fade over a scrolled end", Cover::FadeAfter, 200, false, false},
        {"a pop-up over everything", Cover::PopupAfter, 200, false, false},
        {"a label narrower than its text", Cover::None, 30, false, true},
    };
    for (const OverlapCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QWidget> window = scene(c);
        QSet<QString> labels;
        const QStringList findings = ZgSceneOverlaps::check(window.get(), &labels);
        EXPECT_EQ(labels.size(), 1);
        bool overlap = false;
        bool cut = false;
        for (const QString& line : findings) {
            EXPECT_TRUE(line.contains(QLatin1String("\"Initial Delay\""))) << line.toStdString();
            overlap = overlap || line.startsWith(QLatin1String("overlap: "));
            cut = cut || line.startsWith(QLatin1String("cut: "));
        }
        EXPECT_EQ(overlap, c.overlap) << findings.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(cut, c.cut) << findings.join(QLatin1Char('\n')).toStdString();
    }
}

// A console label far narrower than its text: cut while it stands still,
// not cut while it scrolls the text through its width (a marquee), and
// covered all the same when a panel lies over it.
TEST(SceneOverlaps, AScrollingLabelIsNotCutAcrossButStillCovered)
{
    (void)ZgTest::consoleApp();
    const struct {
        const char* name;
        bool scrolling;
        bool panelOver;
        bool overlap;
        bool cut;
    } cases[] = {
        {"standing still", false, false, false, true},
        {"scrolling", true, false, false, false},
        {"scrolling under a panel", true, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(300, 100);
        auto* label = new ZORVAN::Widget_Label(&window);
        label->setGeometry(10, 10, 80, 30);
        (void)label->setFontId(4);
        (void)label->setText(QStringLiteral("Scene 012 - Sunday service with choir and band"));
        (void)label->setBackground(HVariant(std::int32_t(0)), 0, nullptr);
        if (c.scrolling) {
            EXPECT_EQ(label->startScroll(1), 0u);
        }
        EXPECT_EQ(label->property("marquee").toBool(), c.scrolling);
        if (c.panelOver) {
            auto* panel = new UIWidgets::PABase(&window);
            panel->setGeometry(0, 0, 300, 100);
            (void)panel->setBackground(HVariant(std::int32_t(0)), 1, "#808080");
        }
        const QStringList findings = ZgSceneOverlaps::check(&window);
        bool overlap = false;
        bool cut = false;
        for (const QString& line : findings) {
            overlap = overlap || line.startsWith(QLatin1String("overlap: "));
            cut = cut || line.startsWith(QLatin1String("cut: "));
        }
        EXPECT_EQ(overlap, c.overlap) << findings.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(cut, c.cut) << findings.join(QLatin1Char('\n')).toStdString();
    }
}

}  // namespace
