// The screenshot scene "zorvan-fx" (scripts/scenes/zorvan-fx.sh): the effect
// editor page of one effect per family, each on its own effect memory with
// the effect-parameter model installed by a host view: a hall reverb, a
// bypassed mono delay on its second page, a chorus, the multiband
// compressor and the dual pitch shifter, saved side by side as a PNG.
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"
#include "fx_test_support.h"

#include "ZorvanGUIResources.h"
#include "ZorvanResources.h"

#include "gui_PALabel.h"

#include <QPainter>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace ZORVAN;

struct Shot {
    int type;
    int page;
    bool bypassed;
    std::vector<std::pair<const char*, std::int32_t>> values;  // flat-model writes, by parameter name
};

HResult setFx(FxTest::Host& host, const char* name, std::int32_t value)
{
    int index = -1;
    HResult r = host.access.findIndex(&index, name);
    if (hlib_failed(r) || index < 0) {
        return 0x80000000u;
    }
    return host.access.setValue(static_cast<std::uint32_t>(index), HVariant(value), 0, true);
}

}  // namespace

int ZgScenes::drawFx(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-fx")) {
        return failed;
    }

    const Shot shots[] = {
        {EffectType::kReverbHall, 0, false, {{"ReverbTime", 150}, {"InitialDelay", 40}}},
        {EffectType::kMonoDelay, 1, true, {{"HighRatio", 6}}},
        {EffectType::kChorus, 0, false, {{"Frequency", 30}, {"PMDepth", 80}}},
        {EffectType::kMultiBandComp, 0, false, {}},
        {EffectType::kDualPitch, 0, false, {{"Pitch1", 5}, {"Pitch2", -7}}},
    };
    constexpr int kCellW = 528;
    constexpr int kCellH = 450;
    constexpr int kColumns = 3;
    QImage sheet(kCellW * kColumns + 8 * (kColumns + 1), 2 * kCellH + 24, QImage::Format_RGB32);
    sheet.fill(QColor(QStringLiteral("#15191f")));
    QPainter painter(&sheet);
    int n = 0;
    for (const Shot& s : shots) {
        FxTest::Host host;
        if (hlib_failed(host.memory.loadResult) || hlib_failed(host.build(s.type))) {
            std::fprintf(stderr, "cannot build the page of type %d\n", s.type);
            return 1;
        }
        for (const auto& v : s.values) {
            (void)setFx(host, v.first, v.second);
        }
        if (s.bypassed) {
            (void)host.memory.write("/FX/FX:0/Bypass:0", HVariant(std::int32_t(1)));
        }
        host.view.show();
        host.changes();
        if (auto* name = host.page->findChild<UIWidgets::PALabel*>(QStringLiteral("TypeName"))) {
            (void)name->setText(EffectType::displayName(static_cast<unsigned>(s.type)));
        }
        (void)host.page->setPage(s.page);
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
        // The page's faces leave the ground to what lies under it: a black
        // ground, as the console's screen is.
        QPixmap shot(host.page->size());
        shot.fill(Qt::black);
        host.page->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        const int x = 8 + (n % kColumns) * (kCellW + 8);
        const int y = 8 + (n / kColumns) * (kCellH + 8);
        painter.setPen(QColor(QStringLiteral("#c8ced6")));
        painter.drawText(QRect(x, y, kCellW, 20), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("%1, page %2%3")
                             .arg(EffectType::displayName(static_cast<unsigned>(s.type)))
                             .arg(s.page + 1)
                             .arg(s.bypassed ? QStringLiteral(", bypassed") : QString()));
        painter.drawPixmap(x, y + 22, shot);
        host.view.hide();
        ++n;
    }
    painter.end();
    if (!sheet.save(QString::fromLocal8Bit(argv[argc - 1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[argc - 1]);
        return 1;
    }
    return 0;
}
