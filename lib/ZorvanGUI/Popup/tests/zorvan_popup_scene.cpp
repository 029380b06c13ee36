// The screenshot scene "zorvan-popup" (scripts/scenes/zorvan-popup.sh): the
// console screen of 800 x 480 four times, side by side: the stereo delay's
// page in tempo sync (BPM from the tap interval, note symbols), the FX type
// chooser half-way in its slide over that page, the chooser fully shown
// with the current type marked, and the output delay's page with its delay
// in frames, metres, feet and milliseconds (one readout focused).
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"
#include "popup_test_support.h"
#include "zorvancore_test_support.h"

#include "Popup/Widget_FocusableLabel.h"

#include "gui_PAScrollArea.h"

#include <QTest>

#include <QPainter>

#include <cstdio>
#include <memory>

namespace {

using namespace ZORVAN;

HResult zpsSetFx(PopupTest::Console<zctest::CoreMemory>& console, const char* name, std::int32_t value)
{
    int index = -1;
    HResult r = console.access.findIndex(&index, name);
    if (hlib_failed(r) || index < 0) {
        return 0x80000000u;
    }
    return console.access.setValue(static_cast<std::uint32_t>(index), HVariant(value), 0, true);
}

void zpsSettle(int rounds = 5)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents();
    }
}

}  // namespace

int ZgScenes::drawPopup(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-popup")) {
        return failed;
    }
    zctest::CoreMemory memory{"QZ6", ZorvanProductInfo::kModelQZ6, true};
    PopupTest::Console<zctest::CoreMemory> console(memory);
    if (hlib_failed(console.result)) {
        std::fprintf(stderr, "cannot build the console GUI\n");
        return 1;
    }
    QApplication::setActiveWindow(console.window.get());
    (void)QTest::qWaitForWindowActive(console.window.get());

    constexpr int kW = 800;
    constexpr int kH = 480;
    QImage sheet(2 * kW + 24, 2 * (kH + 22) + 24, QImage::Format_RGB32);
    sheet.fill(QColor(QStringLiteral("#15191f")));
    QPainter painter(&sheet);
    int n = 0;
    auto shoot = [&](const QString& caption) {
        zpsSettle();
        const QPixmap shot = console.window->rootWidget()->grab();
        const int x = 8 + (n % 2) * (kW + 8);
        const int y = 8 + (n / 2) * (kH + 30);
        painter.setPen(QColor(QStringLiteral("#c8ced6")));
        painter.drawText(QRect(x, y, kW, 20), Qt::AlignLeft | Qt::AlignVCenter, caption);
        painter.drawPixmap(x, y + 22, shot);
        ++n;
    };

    // The stereo delay following the tempo: 500 ms between taps, 120 BPM.
    if (hlib_failed(console.buildPage(EffectType::kStereoDelay, ZorvanChInfo(ZorvanChInfo::kMix, 0)))) {
        std::fprintf(stderr, "cannot build the stereo delay page\n");
        return 1;
    }
    (void)console.write("/ConsoleSetup/Tap:0/Interval:0", HVariant(std::uint32_t{500}));
    (void)zpsSetFx(console, "SyncOn", 1);
    (void)zpsSetFx(console, "NoteL", 9);
    (void)zpsSetFx(console, "NoteR", 8);
    (void)console.page->updateTempoEnabled();
    (void)console.page->setPage(2);
    shoot(QStringLiteral("STEREO DELAY in tempo sync, page 3: Note L quarter, Note R dotted eighth, 120 BPM"));

    // The chooser for that effect, half-way in and fully shown.
    const QVariantMap args = {
        {QStringLiteral("_FxKind"), QVariant::fromValue(EffectType::kRackFx1)},
        {QStringLiteral("_FxId"), QVariant(0u)},
        {QStringLiteral("_ChInfo"), QVariant::fromValue(ZorvanChInfo(ZorvanChInfo::kMix, 0))},
    };
    if (hlib_failed(console.gui->openView(QStringLiteral("View_FxSelectType"), args, false)) ||
        console.chooser() == nullptr) {
        std::fprintf(stderr, "cannot open the chooser\n");
        return 1;
    }
    View_FxSelectType* chooser = console.chooser();
    (void)QTest::qWaitFor([&] { return chooser->slideAnimation().currentTime() >= 70; }, 2000);
    shoot(QStringLiteral("FX type chooser sliding in over the page"));
    (void)QTest::qWaitFor([&] { return chooser->slideAnimation().state() == QAbstractAnimation::Stopped; }, 2000);
    chooser->scrollArea()->setOffsetValue(0);
    shoot(QStringLiteral("FX type chooser shown: STEREO DELAY is the current type"));
    (void)console.gui->closeView(QStringLiteral("LayerIncoming"), QString(), false);
    (void)QTest::qWaitFor([&] { return chooser->slideAnimation().state() == QAbstractAnimation::Stopped; }, 2000);

    // The output delay: one delay in four units, the milliseconds focused.
    if (hlib_failed(console.buildPage(EffectType::kSingleDelay, ZorvanChInfo(ZorvanChInfo::kMix, 0)))) {
        std::fprintf(stderr, "cannot build the output delay page\n");
        return 1;
    }
    (void)zpsSetFx(console, "DelayL", 25000);
    if (auto* ms = console.page->findChild<Widget_FocusableLabel*>(QStringLiteral("FLabelDelayLMS"))) {
        ms->setFocus(Qt::OtherFocusReason);
    }
    zpsSettle();
    shoot(QStringLiteral("OUTPUT DELAY: delay L in frames, metres, feet and ms (ms focused)"));

    painter.end();
    if (!sheet.save(QString::fromLocal8Bit(argv[argc - 1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[argc - 1]);
        return 1;
    }
    return 0;
}
