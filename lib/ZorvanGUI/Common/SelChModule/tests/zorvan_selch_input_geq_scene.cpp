// The screenshot scene "zorvan-selch-input-geq" (scripts/scenes/zorvan-selch-input-geq.sh):
// the selected-channel input panel of input 5 paired with input 6 (built-in
// ports 5 and 6, direct out on) and the graphic-EQ panel of Mix 1 (GEQ on,
// eight bands boosted and cut, the overview dragged to the middle, band
// 500 Hz focused), over the QZ6 memory, saved as a PNG.
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"
#include "zorvangui_test_support.h"

#include "SelChModule/Widget_SelChModuleGEQ.h"
#include "SelChModule/Widget_SelChModuleInput.h"
#include "Widget_Slider.h"

#include "ZorvanMMSLinkControl.h"
#include "gui_PALabel.h"
#include "mmsf_FieldCollection.h"

#include <QMouseEvent>

#include <cstdio>

namespace {

using namespace ZORVAN;

// Pairs two inputs, writes a graphic-EQ curve into the console memory and shows the input and GEQ
// panels over it, then saves the root widget to the path in the last argument. Unlike the
// parameters, the position of the EQ overview is set through the user's route: synthetic mouse
// events press, move and release on the graph widget. These need the panels shown and their events
// processed first, since the start point is read from the highlight's current place. Focus follows
// the drag, and a last round of events brings everything up to date before the grab.
void inputGeqMouse(QWidget* w, QEvent::Type type, const QPoint& pos)
{
    // Follows Qt's convention for mouse events: a press has the left button both as cause and as
    // held, a move has no cause but the button held, and a release has the cause but nothing held
    // any more.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    // The event may live on the stack because sendEvent delivers it before returning and does not
    // take ownership; postEvent would need a heap object.
    QMouseEvent ev(type, pos, w->mapToGlobal(pos), button, held, Qt::NoModifier);
    (void)QCoreApplication::sendEvent(w, &ev);
}

// The label belongs to its parent, so callers may ignore the returned pointer.
UIWidgets::PALabel* inputGeqCaption(QWidget* parent, const QRect& r, const QString& text)
{
    auto* caption = new UIWidgets::PALabel(parent);
    caption->setGeometry(r);
    (void)caption->setText(text);
    (void)caption->setFontId(4);
    (void)caption->setTextColor(QColor(QStringLiteral("#c8ced6")));
    (void)caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    (void)caption->setBackground(HVariant(std::int32_t(0)), 0, nullptr);
    return caption;
}

}  // namespace

int ZgScenes::drawSelChInputGEQ(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-selch-input-geq")) {
        return failed;
    }
    zctest::CoreMemory memory("QZ6", ZorvanProductInfo::kModelQZ6, true);
    if (hlib_failed(memory.result)) {
        std::fprintf(stderr, "cannot build the memory\n");
        return 1;
    }
    ZgTest::TestConsoleGUI gui;
    ZgTest::Screen screen(&gui, QStringList{});
    (void)gui.attachModel(nullptr, nullptr);
    (void)gui.onMMSStateChanged(1);

    // Declared before the link control that is given its address, and therefore destroyed after
    // it.
    MMSFUNC::FieldCollectionForQZ fields;
    ZorvanMMSLinkControl link;
    // The chain stops at the first failure, so nothing is paired unless init succeeded. The
    // pairing is made in both directions, 4 to 5 and 5 to 4; these zero-based indices are CH5 and
    // CH6.
    if (hlib_failed(link.init(&fields)) ||
        hlib_failed(link.pair(ZorvanChInfo(ZorvanChInfo::kInput, 4), ZorvanChInfo(ZorvanChInfo::kInput, 5))) ||
        hlib_failed(link.pair(ZorvanChInfo(ZorvanChInfo::kInput, 5), ZorvanChInfo(ZorvanChInfo::kInput, 4)))) {
        std::fprintf(stderr, "cannot pair the inputs\n");
        return 1;
    }
    (void)gui.writeParameter("/Mixing/InputChannel:4/Patch:0/Select:0", HVariant(std::int32_t(0)));
    (void)gui.writeParameter("/Mixing/InputChannel:4/DirectOut:0/On:0", HVariant(std::int32_t(1)));
    (void)gui.writeParameter("/Mixing/Mix:0/GEQ:0/On:0", HVariant(std::int32_t(1)));
    // Positive gains boost and negative ones cut, four of each. Band numbers count from zero, and
    // band 14, the deepest cut, is the one focused later.
    const struct {
        int band;
        std::int32_t gain;
    } gains[] = {{3, -600}, {6, 300}, {10, 900}, {12, 450}, {14, -1200}, {16, -300}, {19, 600}, {24, -450}};
    for (const auto& g : gains) {
        // Band 14, for example, gives /Mixing/Mix:0/GEQ:0/Band:14/Gain:0. The UTF-8 copy made from
        // this string below lives only until the end of that call statement.
        const QString a = QStringLiteral("/Mixing/Mix:0/GEQ:0/Band:%1/Gain:0").arg(g.band);
        (void)gui.writeParameter(a.toUtf8().constData(), HVariant(g.gain));
    }
    (void)gui.onMemoryChangedEvent();

    UIWidgets::PAWidget* root = screen.window.rootWidget();
    auto* host = new UIWidgets::PABase(root);
    host->setGeometry(0, 0, 800, 480);
    (void)host->setBackground(HVariant(std::int32_t(0)), 1, "#15191f");
    (void)inputGeqCaption(host, QRect(8, 410, 780, 24),
                         QStringLiteral("Input panel: CH5 paired with CH6 on built-in inputs 5&6, direct out on"));
    (void)inputGeqCaption(host, QRect(8, 440, 780, 24),
                         QStringLiteral("Graphic EQ panel of AUX1: eight bands changed, overview dragged, 500 Hz focused"));
    auto* input = new Widget_SelChModuleInput(host);
    // A QRect built from two points includes both corners, so this panel is 246 by 89 pixels and
    // the GEQ panel below is 244 by 212.
    input->setGeometry(QRect(QPoint(108, 0), QPoint(353, 88)));
    auto* geq = new Widget_SelChModuleGEQ(host);
    geq->setGeometry(QRect(QPoint(553, 0), QPoint(796, 211)));
    (void)input->setChInfo(ZorvanChInfo(ZorvanChInfo::kInput, 4));
    (void)geq->setChInfo(ZorvanChInfo(ZorvanChInfo::kMix, 0));

    screen.window.show();
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    // Drag the overview's highlight to the middle, then focus band 14.
    if (QWidget* graph = geq->graphOverview()) {
        // Starting at the highlight's centre makes the press land on the highlight wherever the
        // panel has put it.
        const int start = geq->overview().highlight().center().x();
        inputGeqMouse(graph, QEvent::MouseButtonPress, QPoint(start, 12));
        // Steps of 10 give nine moves, the first at the press position and the last at start + 80,
        // where the release follows. Small steps imitate a real drag instead of one jump.
        for (int x = start; x <= start + 80; x += 10)
            inputGeqMouse(graph, QEvent::MouseMove, QPoint(x, 12));
        inputGeqMouse(graph, QEvent::MouseButtonRelease, QPoint(start + 80, 12));
    }
    // A missing slider leaves the focus unchanged and the scene goes on.
    if (Widget_Slider* focus = geq->bandSlider(14))
        focus->setFocus(Qt::OtherFocusReason);
    (void)gui.onMemoryChangedEvent();
    // Lets the repaints caused by the drag, the focus change and the memory event finish before
    // the grab.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    const QPixmap shot = root->grab();
    const bool saved = shot.save(QString::fromLocal8Bit(argv[argc - 1]));
    // Both panels are deleted while link, fields, GUI and memory still exist; the host and its
    // captions stay with the root widget.
    delete geq;
    delete input;
    gui.onCloseLastWindow();
    if (!saved) {
        std::fprintf(stderr, "cannot write %s\n", argv[argc - 1]);
        return 1;
    }
    return 0;
}
