// The screenshot scene "zorvan-thumbs-dynamics-fader-sends" (scripts/scenes/zorvan-thumbs-dynamics-fader-sends.sh):
// overview channel bars of every channel kind of a QZ6 with the real
// compressor, delay, fader, sends-to-AUX, member, member-list, output and
// send-from thumbnails (with the other thumbnail classes) over the memory,
// some modules on and some off, and meters fed with a block of meter data
// as the console sends it. Modules without a thumbnail class print their
// name.
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"
#include "zorvangui_test_support.h"

#include "SelChModule/ZorvanModuleThumbs.h"
#include "Widget_AbstractModuleThumb.h"
#include "Widget_ChBar.h"
#include "ZorvanChStripCollection.h"
#include "ZorvanMeterPool.h"

#include "gui_PALabel.h"
#include "gui_Painting.h"

#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

using namespace ZORVAN;

// Modules drawn by the other thumbnail classes: their name only.
class SceneNameThumb : public Widget_AbstractModuleThumb {
public:
    // The size is fixed here from the module type, 97 pixels wide and as high as the scene support
    // gives for that type, so a stand-alone name takes up the module's own space in the bar.
    SceneNameThumb(QWidget* parent, int type) : Widget_AbstractModuleThumb(parent, 0), m_type(type)
    {
        resize(97, ZgScene::moduleHeight(type));
    }
    HResult paintContents(QPainter& painter) override
    {
        // The text box starts at y 6 and is 18 high, so rows below 20 pixels are left empty rather
        // than showing a cut name. At the constructed width of 97 the box is 81 wide.
        if (height() >= 20) {
            (void)UIWidgets::drawText(painter, QRect(8, 6, width() - 16, 18), QLatin1String(ZgScene::moduleName(m_type)), 4,
                                      QColor(QStringLiteral("#8a929c")), 1);
        }
        return 0;
    }

private:
    int m_type;
};

// A maker is registered as a plain function pointer, which cannot carry a captured type. Making
// the type a template parameter gives each module its own function. The maker arguments are not
// used, and the new widget belongs to the parent passed in.
template <int Type>
Widget_AbstractModuleThumb* makeSceneNameThumb(QWidget* parent, const ModuleThumbArgs&)
{
    return new SceneNameThumb(parent, Type);
}

// Expands into one expression per type, evaluated left to right because it stands in a braced
// list. The conditional runs only its chosen side, so a type that already has a maker keeps it,
// and the name plate and the two reserved types are passed over. The real makers must therefore be
// registered before this is called.
template <int... Types>
void registerSceneNameThumbs(std::integer_sequence<int, Types...>)
{
    (void)std::initializer_list<int>{
        (Types == kModuleChNamePlate || Types == kModuleReserved5 || Types == kModuleReserved21 ||
                 moduleThumbMaker(static_cast<ModuleType>(Types)) != nullptr
             ? 0
             : static_cast<int>(registerModuleThumbMaker(static_cast<ModuleType>(Types), &makeSceneNameThumb<Types>)))...};
}

// The GUI system with the channel strips (the DCA member list reads them).
class FaderSendsSceneGUI : public ZgTest::TestConsoleGUI {
public:
    FaderBank::IChStripCollection* createChStripCollection() override
    {
        return ZorvanChStripCollectionFactory().create();
    }
};

// Shortens the many writes below. It holds only a reference, so the memory must outlive it.
struct FaderSendsSceneMemory {
    zctest::CoreMemory& memory;
    void set(const char* path, std::int32_t value, std::initializer_list<std::uint32_t> indices)
    {
        (void)memory.set(0, path, HVariant(value), indices);
    }
    // The length is passed without the terminating zero: "Kick" is written as 4 bytes.
    void text(const char* path, const char* value, std::initializer_list<std::uint32_t> indices)
    {
        (void)memory.set(0, path, HVariant(value, static_cast<int>(std::strlen(value))), indices);
    }
    void label(const char* collection, std::uint32_t index, const char* name, const char* colour)
    {
        // For InputChannel this gives InputChannel/Label/, to which Name and Color are appended.
        // The joined strings are temporaries that last until each text call returns, which is long
        // enough for the pointers.
        const std::string base = std::string(collection) + "/Label/";
        text((base + "Name").c_str(), name, {index, 0, 0});
        text((base + "Color").c_str(), colour, {index, 0, 0});
    }
};

// One block of meter data per bank, as the console sends it: a falling
// slope over the channels so that neighbours differ.
void feedMeters()
{
    ZorvanMeterPool& pool = ZorvanMeterPool::getInstance();
    std::uint32_t rows = 0;
    const ZorvanMeterPool::BankRow* table = ZorvanMeterPool::bankTable(&rows);
    for (std::uint32_t r = 0; r < rows; ++r) {
        const ZorvanMeterPool::BankRow& row = table[r];
        // Gain-reduction and level blocks get different slopes and header kinds; a bank that is
        // neither is left untouched.
        const bool gr = pool.isKind3Block(row.id);
        if (!gr && !pool.isLevelBlock(row.id)) {
            continue;
        }
        std::vector<std::uint8_t> values(row.channels);
        for (std::uint32_t c = 0; c < row.channels; ++c) {
            // Reduction bytes stay within 96 to 125: channels 0, 1 and 5 get 96, 103 and 101.
            // Level bytes stay within 87 to 126: channels 0, 1 and 4 get 126, 115 and 122. The
            // modulo restarts the slope, and neither range can overflow a byte.
            values[c] = static_cast<std::uint8_t>(gr ? 96 + (c * 7) % 30 : 126 - (c * 11) % 40);
        }
        // Byte 0 is the kind of block, byte 1 the low eight bits of the bank id, and the last two
        // the channel count, high byte first: 300 channels would give 1 and 44. The count must
        // match the length of the values passed along.
        const std::uint8_t header[8] = {static_cast<std::uint8_t>(gr ? 2 : 0), static_cast<std::uint8_t>(row.id), 0, 0,
                                        0, 0, static_cast<std::uint8_t>(row.channels >> 8),
                                        static_cast<std::uint8_t>(row.channels & 0xFF)};
        (void)pool.writeMeterBlock(header, values.data(), row.channels);
    }
}

}  // namespace

int ZgScenes::drawThumbsDynamicsFaderSends(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-thumbs-dynamics-fader-sends")) {
        return failed;
    }
    zctest::CoreMemory memory("QZ6", ZorvanProductInfo::kModelQZ6, true);
    if (!ZgScene::memoryBuilt(memory)) {
        return 1;
    }
    // Must come before the name thumbs, which fill only the types still without a maker.
    registerModuleThumbMakers();
    // The sequence runs from 0 to 25, so a module type numbered 26 or higher would get no name
    // thumb.
    registerSceneNameThumbs(std::make_integer_sequence<int, 26>{});
    FaderSendsSceneGUI gui;
    ZgTest::Screen screen(&gui, QStringList{});
    ZgScene::attach(gui);

    FaderSendsSceneMemory m{memory};
    // Indices count from zero, so this names input 1, and Mix 3 below is the fourth mix.
    m.label("InputChannel", 0, "Lead Vox", "Red");
    m.label("InputChannel", 1, "Kick", "Orange");
    m.label("InputChannel", 2, "Snare", "Yellow");
    m.label("StInChannel", 0, "Keys", "Blue");
    m.label("FxRtnChannel", 0, "Hall", "Purple");
    m.label("DCA", 0, "Drums", "Orange");
    m.label("Group", 0, "Vocals", "Pink");
    m.label("Mix", 0, "Wedge 1", "Green");
    m.label("Mix", 1, "Wedge 2", "SkyBlue");
    m.label("Mix", 3, "IEM", "Yellow");
    m.label("StMix", 0, "Side", "Blue");
    m.label("Stereo", 0, "Main", "White");
    m.label("Matrix", 0, "Delay Ln", "Green");

    // Input 1: compressor on at -20 dB; sends pre at 0 dB, post at -10 dB,
    // an off send; two DCAs.
    m.set("InputChannel/Fader/Level", 0, {0, 0});
    m.set("InputChannel/Fader/On", 1, {0, 0});
    m.set("InputChannel/Comp/On", 1, {0, 0});
    m.set("InputChannel/Comp/Bank/Compressor/Threshold", -2000, {0, 0, 0, 0});
    // The first index is the input and the second the send target. Target 0 is at 0 dB and pre,
    // target 1 at -10 dB, and target 3 has a level of +5 dB but is switched off, which shows that
    // level and switch are separate.
    m.set("InputChannel/ToMix/Level", 0, {0, 0, 0});
    m.set("InputChannel/ToMix/Pre", 1, {0, 0, 0});
    m.set("InputChannel/ToMix/Level", -1000, {0, 1, 0});
    m.set("InputChannel/ToMix/Level", 500, {0, 3, 0});
    m.set("InputChannel/ToMix/On", 0, {0, 3, 0});
    m.set("InputChannel/ToStMix/Level", -500, {0, 0, 0});
    m.set("InputChannel/DCAGroup/Assign", 1, {0, 0, 0});
    m.set("DCA/Fader/Level", -600, {0, 0, 0});
    // Input 2: one-knob compressor, off.
    m.set("InputChannel/Fader/Level", -1500, {1, 0});
    m.set("InputChannel/Comp/Bank/OneKnob/On", 1, {1, 0, 0, 0});
    m.set("InputChannel/Comp/Bank/OneKnob/Depth", 45, {1, 0, 0, 0});
    m.set("InputChannel/DCAGroup/Assign", 1, {1, 0, 0});
    // Input 3 has no bar of its own here, but it joins inputs 1 and 2 in the first DCA, giving its
    // member list a third entry.
    m.set("InputChannel/DCAGroup/Assign", 1, {2, 0, 0});
    // Stereo input: a pair with its delay on in ms.
    m.set("StInChannel/Delay/On", 1, {0, 0});
    m.set("StInChannel/Delay/Time", 12500, {0, 0});
    m.set("StInChannel/Fader/Level", -300, {0, 0});
    m.set("StInChannel/Fader/On", 1, {0, 0});
    m.set("StInChannel/ToMix/Level", 0, {0, 2, 0});
    (void)gui.writeParameter("/ConsoleSetup/Preference:0/Delay:0/Scale:0", HVariant(std::int32_t(2)));
    // Outputs: mix 1 to OMNI 3 and 7, the stereo mix assigned to ST.
    (void)memory.set(1, "BuiltIn/OutputPort/Patch/Source", HVariant(ZorvanChInfo(ZorvanChInfo::kMix, 0).encode()),
                     {0, 2, 0, 0});
    (void)memory.set(1, "BuiltIn/OutputPort/Patch/Source", HVariant(ZorvanChInfo(ZorvanChInfo::kMix, 0).encode()),
                     {0, 6, 0, 0});
    m.set("StMix/ToStereo/Assign", 1, {0, 0, 0});
    m.set("Mix/Fader/Level", -800, {0, 0});
    m.set("Mix/Fader/On", 1, {0, 0});
    m.set("Mix/Comp/On", 1, {0, 0});
    m.set("Matrix/Delay/On", 1, {0, 0});
    m.set("Matrix/Delay/Time", 3000, {0, 0});
    (void)gui.writeParameter("/Setup/RecallSafe:0/QZ:0/Mix:0/SafeOn:0", HVariant(std::int32_t(1)));
    (void)gui.writeParameter("/Setup/RecallSafe:0/QZ:0/DCA:0/SafeOn:0", HVariant(std::int32_t(1)));
    (void)gui.writeParameter("/Setup/RecallSafe:0/QZ:0/DCA:0/Target:0", HVariant(std::int32_t(1)));
    // The channel is stored in its encoded form; the same input 1 is marked as selected in each
    // row of bars further down.
    const std::uint32_t selected = ZorvanChInfo(ZorvanChInfo::kInput, 0).encode();
    (void)gui.writeParameter("/ConsoleSetup/Common:0/SelectedCH:0", HVariant(selected));
    (void)gui.writeParameter("/ConsoleStatus/GUI:0/Module:0", HVariant(std::uint32_t(kModuleComp)));
    (void)gui.onMemoryChangedEvent();
    (void)FaderBank::DCAChList::getInstance().update();
    // The pool is filled before the bars exist; they take the values over when updateThumbMeters
    // is called on them after the window is shown.
    feedMeters();

    struct BarSpec {
        std::int32_t kind;
        std::int32_t index;
    };
    const BarSpec specs[] = {{ZorvanChInfo::kInput, 0}, {ZorvanChInfo::kInput, 1}, {ZorvanChInfo::kStIn, 0},
                             {ZorvanChInfo::kFxRtn, 0}, {ZorvanChInfo::kDCA, 0},   {ZorvanChInfo::kGroup, 0},
                             {ZorvanChInfo::kMix, 0},   {ZorvanChInfo::kStMix, 0}, {ZorvanChInfo::kStereo, 0},
                             {ZorvanChInfo::kMatrix, 0}, {ZorvanChInfo::kMonitor, 0}};
    const int count = static_cast<int>(sizeof(specs) / sizeof(specs[0]));
    // Three rows of the same bars: scrolled to the top, to the sends and to
    // the fader at the foot.
    constexpr int kRows = 3;
    constexpr int kRowHeight = 430;
    UIWidgets::PAWidget* root = screen.window.rootWidget();
    // With 11 bars and 3 rows the ground is 1086 by 1330 pixels: 98 for each bar plus 8, and 430
    // for each row plus 40 for the caption.
    auto* ground = ZgScene::ground(root, QRect(0, 0, 8 + count * 98, 40 + kRows * kRowHeight));
    // The window holds every bar of the picture, none cut at its edge.
    root->setFixedSize(ground->size());
    // Holds plain pointers in row order, so bar i of a row is at row * count + i. The list does
    // not own the bars.
    QList<Widget_ChBar*> bars;
    for (int row = 0; row < kRows; ++row) {
        int x = 4;
        for (int i = 0; i < count; ++i) {
            auto* bar = ZgScene::channelBar(ground, ZorvanChInfo(specs[i].kind, specs[i].index),
                                            static_cast<char>('a' + i), x, 40 + row * kRowHeight);
            // Content shorter than the bar would give a negative overflow, which is raised to 0 so
            // that the bar stays at the top.
            const int overflow = std::max(0, bar->contentOverflow());
            // An overflow of 400 gives offsets 0, 230 and 400 for the three rows. With 150 the
            // second and third rows are both at 150, because the middle offset may not pass the
            // end.
            bar->setOffsetValue(row == 0 ? 0 : (row == 1 ? std::min(overflow, 230) : overflow), false);
            x += bar->width() + 1;
            bars.append(bar);
        }
    }
    for (int row = 0; row < kRows; ++row) {
        (void)bars.at(row * count)->setSelected(true);
    }

    (void)ZgScene::caption(ground, QRect(8, 10, ground->width() - 16, 24),
                           QStringLiteral("Overview bars, QZ6: inputs 1-2, stereo in, FX return, DCA, group, mix, "
                                          "stereo mix, stereo, matrix, monitor"))
        ->setOpaque(false);

    screen.window.show();
    ZgScene::settle();
    // Done after the window has settled: the thumbs are refreshed first, then their meters
    // updated, and the passes below let the repaints happen before the grab.
    for (Widget_ChBar* bar : bars) {
        (void)bar->refreshModuleThumbs();
        (void)bar->updateThumbMeters();
    }
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
    const bool saved = ZgScene::save(ground->grab(), argv[argc - 1]);
    gui.onCloseLastWindow();
    // The member list is a singleton that outlives this function, so without the reset its state
    // would carry over to whatever runs next in the same process.
    FaderBank::DCAChList::getInstance().resetForTest();
    return saved ? 0 : 1;
}
