// The screenshot scene "zorvan-geq" (scripts/scenes/zorvan-geq.sh): the
// graphic EQ panel of Mix 1 (paired with Mix 2, GEQ on) over the QZ6 memory,
// with several bands boosted and cut, band 14 (500 Hz) focused, and the overview
// window dragged to the middle of the range, saved as a PNG.
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"
#include "zorvangui_test_support.h"

#include "GEQ/Widget_GEQ.h"
#include "Widget_Slider.h"
#include "ZorvanGUIResources.h"
#include "ZorvanResources.h"

#include "gui_PALabel.h"

#include <QMouseEvent>

#include <cstdio>

namespace {

using namespace ZORVAN;

// The selected-channel page's part: "#SEL_CH" names the panel's channel.
class SceneGeqHost : public UIWidgets::PABase {
public:
    SceneGeqHost(QWidget* parent, const ZorvanChInfo& ch) : UIWidgets::PABase(parent), m_channel(ch) {}
    bool expandAddress(QObject* /*origin*/, QString& address) override
    {
        if (!address.contains(QLatin1String("#SEL_CH")))
            return false;
        address.replace(QLatin1String("#SEL_CH"),
                        QString::fromStdString(m_channel.getText(ZorvanChInfo::kStyleAddress)));
        return true;
    }

private:
    ZorvanChInfo m_channel;
};

// Delivers the event directly to the widget, so no real pointer is involved. A release reports no
// held button and a move names no causing button, as Qt does for real input.
void sceneMouse(QWidget* w, QEvent::Type type, const QPoint& pos)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent ev(type, pos, w->mapToGlobal(pos), button, held, Qt::NoModifier);
    (void)QCoreApplication::sendEvent(w, &ev);
}

}  // namespace

// Builds memory, GUI and window, sets the parameters, drives the panel by mouse events and grabs
// the result. Returns 0 once the picture is saved, the code from start() if that refuses, and 1
// when the memory can't be built or saving fails.
int ZgScenes::drawGEQ(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-geq")) {
        return failed;
    }
    // Declared before the GUI and the screen, so it's destroyed after both of them.
    zctest::CoreMemory memory("QZ6", ZorvanProductInfo::kModelQZ6, true);
    if (!ZgScene::memoryBuilt(memory)) {
        return 1;
    }
    ZgTest::TestConsoleGUI gui;
    ZgTest::Screen screen(&gui, QStringList{});
    ZgScene::attach(gui);

    const ZorvanChInfo channel(ZorvanChInfo::kMix, 0);
    (void)gui.writeParameter("/Mixing/Mix:0/Signal:0/Relation:0", HVariant(std::int32_t(1)));
    (void)gui.writeParameter("/Mixing/Mix:1/Signal:0/Relation:0", HVariant(std::int32_t(1)));
    (void)gui.writeParameter("/Mixing/Mix:0/GEQ:0/On:0", HVariant(std::int32_t(1)));
    (void)gui.writeParameter("/Setup/RecallSafe:0/QZ:0/Mix:0/SafeOn:0", HVariant(std::int32_t(1)));
    // Bands count from 0 and gains are in hundredths, so {14, -1200} is a cut of 12. Eight bands
    // in use stay below the panel's limit of 12, so the faders remain editable.
    const struct {
        int band;
        std::int32_t gain;
    } gains[] = {{3, -600}, {6, 300}, {10, 900}, {12, 450}, {14, -1200}, {16, -300}, {19, 600}, {24, -450}};
    for (const auto& g : gains) {
        const QString a = QStringLiteral("/Mixing/Mix:0/GEQ:0/Band:%1/Gain:0").arg(g.band);
        (void)gui.writeParameter(a.toUtf8().constData(), HVariant(g.gain));
    }
    (void)gui.onMemoryChangedEvent();

    UIWidgets::PAWidget* root = screen.window.rootWidget();
    // The root widget owns the host through Qt's parent link, so it's never deleted here.
    auto* host = new SceneGeqHost(root, channel);
    host->setGeometry(0, 0, 800, 480);
    (void)host->setBackground(HVariant(std::int32_t(0)), 1, "#15191f");
    (void)ZgScene::caption(
        host, QRect(8, 446, 780, 24),
        QStringLiteral("Graphic EQ of AUX1 (paired): eight bands changed, band 500 Hz focused, window dragged"));
    auto* panel = new Widget_GEQ(host, channel, nullptr);
    panel->setGeometry(50, 0, 700, 440);

    // The window is shown and settled before the drag, because the drag starts from the position
    // the overview window has by then.
    screen.window.show();
    ZgScene::settle();
    // Drag the overview window to the middle; then focus band 14.
    QWidget* graph = panel->graphOverview();
    // Starting at the window's centre makes the press a drag; a press outside would recentre the
    // window instead.
    const int start = panel->overviewWindow().center().x();
    sceneMouse(graph, QEvent::MouseButtonPress, QPoint(start, 20));
    for (int x = start; x <= start + 170; x += 10)
        sceneMouse(graph, QEvent::MouseMove, QPoint(x, 20));
    sceneMouse(graph, QEvent::MouseButtonRelease, QPoint(start + 170, 20));
    // Focus comes after the drag, so the drag can't take it away again before the picture is
    // grabbed.
    if (Widget_Slider* focus = panel->bandSlider(14))
        focus->setFocus(Qt::OtherFocusReason);
    (void)gui.onMemoryChangedEvent();
    ZgScene::settle();
    // The last command line argument is the output path.
    const bool saved = ZgScene::save(root->grab(), argv[argc - 1]);
    // The panel is deleted by hand while the GUI is still running, since its destructor writes
    // parameters. The host then no longer has it as a child.
    delete panel;
    gui.onCloseLastWindow();
    return saved ? 0 : 1;
}
