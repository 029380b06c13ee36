// The screenshot scenes of the send, DCA assign, output, assign, ducker and
// leveler pages (scripts/scenes/<scene>.sh), each the editor's console
// screen of 800 x 480 with the tool bar and the navigation strip:
//   "zorvan-selch-sendfrom-mix"     the sends of the inputs into Mix 1, some
//                                   raised, on and pre;
//   "zorvan-selch-sendfrom-matrix"  the sends of the buses into a paired
//                                   Matrix: no pre keys, balance on the pair;
//   "zorvan-selch-toaux-input"      input 1's sends to the Mix buses;
//   "zorvan-selch-dca-qz6"          DCA 1's members on a QZ6 (44 plates);
//   "zorvan-selch-dca-qz2"          DCA 2's members on a QZ2 (36 plates);
//   "zorvan-selch-output-stmix"     a stereo Mix pair with ports, phase, ST
//                                   and SUB;
//   "zorvan-selch-assign-input"     input 3's safes, DCAs and mute groups;
//   "zorvan-selch-ducker"           the ducker of stereo input 3;
//   "zorvan-selch-leveler"          the leveler of stereo input 1.
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"

#include "main_screens_test_support.h"

#include "Main/View_SelChAssign.h"
#include "Main/View_SelChDucker.h"
#include "Main/View_SelChLeveler.h"
#include "Main/View_SelChMember.h"
#include "Main/View_SelChNavigation.h"
#include "Main/View_SelChOutput.h"
#include "Main/View_SelChSendFrom.h"
#include "Main/View_SelChToAUX.h"
#include "Main/View_ToolBar.h"

#include "ZorvanMMSLinkControl.h"

#include <QPainter>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

using namespace ZORVAN;

// Owns one console screen for a scene: the core memory of a model, the GUI over it and the editor
// window with its views. The constructor may stop early, so a caller must check the memory result
// and ready before it writes or opens anything. The scene then writes its parameters, opens the
// page and takes the shot.
struct SrsScreen {
    SrsScreen(const char* model, std::uint32_t code) : memory(std::make_unique<zctest::CoreMemory>(model, code, true))
    {
        // On a failed memory the GUI and the screen stay null and ready stays false, which makes
        // srsDraw give up before it calls a method that dereferences them.
        if (hlib_failed(memory->result)) {
            return;
        }
        gui = std::make_unique<MainTest::MainGUI>();
        ZgScene::attach(*gui);
        screen = std::make_unique<MainTest::EditorScreen>(gui.get());
        // The views are registered under the names that open() is later given, so a page that is
        // missing here cannot be opened by a scene.
        screen->add<View_ToolBar>("LayerToolBar", "View_ToolBar");
        screen->add<View_SelChNavigation>("LayerNavigation", "View_SelChNavigation");
        screen->add<View_SelChSendFrom>("LayerMain", "View_SelChSendFrom");
        screen->add<View_SelChToAUX>("LayerMain", "View_SelChToAUX");
        screen->add<View_SelChMember>("LayerMain", "View_SelChMember");
        screen->add<View_SelChOutput>("LayerMain", "View_SelChOutput");
        screen->add<View_SelChAssign>("LayerMain", "View_SelChAssign");
        screen->add<View_SelChDucker>("LayerMain", "View_SelChDucker");
        screen->add<View_SelChLeveler>("LayerMain", "View_SelChLeveler");
        screen->window.show();
        QApplication::setActiveWindow(&screen->window);
        (void)QTest::qWaitForWindowActive(&screen->window);
        ready = gui->getChStripCollection() != nullptr;
    }
    // The window with its views goes first, then the GUI is told that its last window has closed.
    // The members are destroyed after that in reverse order, so the memory outlives the GUI that
    // reads and writes it. The null check covers a constructor that stopped early.
    ~SrsScreen()
    {
        screen.reset();
        if (gui != nullptr) {
            gui->onCloseLastWindow();
        }
    }
    // The change event is handled right here instead of waiting for the event loop, so each value
    // has been passed on to the GUI before the next one is written.
    void write(const QString& address, std::int32_t value)
    {
        (void)gui->writeParameter(address.toLatin1().constData(), HVariant(value));
        (void)gui->onMemoryChangedEvent();
    }
    // The length counts the closing zero byte as well: "A05" is handed over as 4 bytes.
    void writeText(const char* address, const char* text)
    {
        (void)gui->writeParameter(address, HVariant(text, static_cast<int>(std::strlen(text)) + 1));
        (void)gui->onMemoryChangedEvent();
    }
    // Links the two channels through the link control, with a field collection that lives just for
    // this call. The && chain skips the pairing when init fails; the GUI gets its change event
    // either way, and the result tells the scene whether to go on.
    bool pair(const ZorvanChInfo& a, const ZorvanChInfo& b)
    {
        MMSFUNC::FieldCollectionForQZ fields;
        ZorvanMMSLinkControl link;
        const bool ok = !hlib_failed(link.init(&fields)) && !hlib_failed(link.pair(a, b));
        (void)gui->onMemoryChangedEvent();
        return ok;
    }
    // Opens the page of a channel and returns its widget, or null when no holder has that name or
    // the holder has no view. The channel is written as the selected one before the page is
    // opened, so the page comes up on it and not on the channel selected earlier.
    QWidget* open(const char* view, const ZorvanChInfo& channel)
    {
        writeText("/Setup/Scene:0/LastScene:0", "A05");
        (void)gui->openView(QStringLiteral("View_ToolBar"), QVariantMap(), false);
        write(QStringLiteral("/ConsoleSetup/Common:0/SelectedCH:0"), static_cast<std::int32_t>(channel.encode()));
        (void)gui->openView(QLatin1String(view), QVariantMap(), false);
        ZgScene::settle(6);
        UIWidgets::ViewHolder* h = gui->viewHolder(QLatin1String(view));
        return h != nullptr ? h->view() : nullptr;
    }
    QPixmap shot()
    {
        // The wait lets timed work such as slides run on in real time before the remaining events
        // are settled; a grab straight after open() could catch a page half way.
        QTest::qWait(400);
        ZgScene::settle(8);
        return screen->window.rootWidget()->grab();
    }

    // The order of these members matters: the memory is declared first so that it is destroyed
    // last, after the GUI and the screen that stand on it.
    std::unique_ptr<zctest::CoreMemory> memory;
    std::unique_ptr<MainTest::MainGUI> gui;
    std::unique_ptr<MainTest::EditorScreen> screen;
    bool ready = false;
};

// Puts the shot on a dark sheet under its caption and saves it; returns 0 on success and 1 on
// failure, as a process exit code.
int srsSave(const QPixmap& screenShot, const QString& caption, const char* path)
{
    // The margins are 8 pixels at the left, right and bottom and 32 at the top for the caption, so
    // a shot of 800 x 480 gives a sheet of 816 x 520.
    QImage sheet(screenShot.width() + 16, screenShot.height() + 40, QImage::Format_RGB32);
    sheet.fill(QColor(QStringLiteral("#15191f")));
    {
        // The inner block ends the painter before the image is converted and saved; an image
        // should not be read while a painter is still active on it.
        QPainter painter(&sheet);
        painter.setPen(QColor(QStringLiteral("#c8ced6")));
        painter.drawText(QRect(8, 4, screenShot.width(), 24), Qt::AlignLeft | Qt::AlignVCenter, caption);
        painter.drawPixmap(8, 32, screenShot);
    }
    return ZgScene::save(QPixmap::fromImage(sheet), path) ? 0 : 1;
}

// Draws one scene: the screen on the model, the preparation, the page of
// the channel, the caption.
int srsDraw(int argc, char** argv, const char* scene, bool qz2, const char* view, const ZorvanChInfo& channel,
            const std::function<bool(SrsScreen&)>& prepare, const QString& caption)
{
    // A result other than 0 from start is passed on as the exit code, before any memory or window
    // is built.
    if (const int failed = ZgScene::start(argc, scene)) {
        return failed;
    }
    // The flag picks the model's name and its code together; the two must always name the same
    // model.
    SrsScreen s(qz2 ? "QZ2" : "QZ6", qz2 ? ZorvanProductInfo::kModelQZ2 : ZorvanProductInfo::kModelQZ6);
    if (!ZgScene::memoryBuilt(*s.memory) || !s.ready) {
        std::fprintf(stderr, "cannot build the console screen\n");
        return 1;
    }
    // The scene's values are written before the page opens, so the page is built from the finished
    // state. A preparation that returns false, such as a failed pairing, ends the run without a
    // picture.
    if (!prepare(s)) {
        std::fprintf(stderr, "cannot prepare the scene\n");
        return 1;
    }
    if (s.open(view, channel) == nullptr) {
        std::fprintf(stderr, "cannot open %s\n", view);
        return 1;
    }
    // The last command line argument is the path of the picture.
    return srsSave(s.shot(), caption, argv[argc - 1]);
}

}  // namespace

// Levels are in hundredths of a dB: input 1 gets -1000 (-10 dB) and each further input 4 dB less,
// down to -3800 for input 8. The test i % 3 != 2 leaves inputs 3 and 6 off and turns the other six
// on, so both key states can be seen on one page.
int ZgScenes::drawSelChSendFromMix(int argc, char** argv)
{
    return srsDraw(
        argc, argv, "zorvan-selch-sendfrom-mix", false, "View_SelChSendFrom", ZorvanChInfo(ZorvanChInfo::kMix, 0),
        [](SrsScreen& s) {
            for (int i = 0; i < 8; ++i) {
                s.write(QStringLiteral("/Mixing/InputChannel:%1/ToMix:0/Level:0").arg(i), -1000 - 400 * i);
                s.write(QStringLiteral("/Mixing/InputChannel:%1/ToMix:0/On:0").arg(i), i % 3 != 2 ? 1 : 0);
                s.write(QStringLiteral("/Mixing/InputChannel:%1/ToMix:0/Pre:0").arg(i), i < 2 ? 1 : 0);
            }
            s.writeText("/Mixing/InputChannel:0/Label:0/Name:0", "Kick");
            s.writeText("/Mixing/InputChannel:1/Label:0/Name:0", "Snare");
            return true;
        },
        QStringLiteral("SEND FROM of MIX1: inputs 1-8 (on, pre on 1-2), eight strips to a page"));
}

// Mix 1 to 8 are sent at 0 dB down to -42 dB in steps of 6 dB, all on. Both pairings must succeed
// or the scene fails: the Matrix pair for the page's own channel and the Mix 1/2 pair for the
// balance shown on the strips.
int ZgScenes::drawSelChSendFromMatrix(int argc, char** argv)
{
    const ZorvanChInfo matrix(ZorvanChInfo::kMatrix, 0);
    return srsDraw(
        argc, argv, "zorvan-selch-sendfrom-matrix", false, "View_SelChSendFrom", matrix,
        [matrix](SrsScreen& s) {
            for (int i = 0; i < 8; ++i) {
                s.write(QStringLiteral("/Mixing/Mix:%1/ToMatrix:0/Level:0").arg(i), -600 * i);
                s.write(QStringLiteral("/Mixing/Mix:%1/ToMatrix:0/On:0").arg(i), 1);
            }
            return s.pair(matrix, ZorvanChInfo(ZorvanChInfo::kMatrix, 1)) &&
                   s.pair(ZorvanChInfo(ZorvanChInfo::kMix, 0), ZorvanChInfo(ZorvanChInfo::kMix, 1));
        },
        QStringLiteral("SEND FROM of a paired MATRIX1: no pre keys; MIX1/2 paired show balance"));
}

// Here one input feeds many buses, so the Mix index varies and the input stays 0. i % 2 turns on
// the sends to Mix 2, 4, 6 and 8, and the levels fall by 5 dB from 0 to -35 dB.
int ZgScenes::drawSelChToAuxInput(int argc, char** argv)
{
    return srsDraw(
        argc, argv, "zorvan-selch-toaux-input", false, "View_SelChToAUX", ZorvanChInfo(ZorvanChInfo::kInput, 0),
        [](SrsScreen& s) {
            for (int i = 0; i < 8; ++i) {
                s.write(QStringLiteral("/Mixing/InputChannel:0/ToMix:%1/Level:0").arg(i), -500 * i);
                s.write(QStringLiteral("/Mixing/InputChannel:0/ToMix:%1/On:0").arg(i), i % 2);
            }
            return s.pair(ZorvanChInfo(ZorvanChInfo::kMix, 2), ZorvanChInfo(ZorvanChInfo::kMix, 3));
        },
        QStringLiteral("SEND TO AUX of CH1: MIX1-8 (MIX3/4 paired show pans)"));
}

// Indices count from 0, so the members are inputs 1, 2, 3, 6 and 34 and the first stereo input
// channel. The number behind DCAGroup must match the DCA whose page is opened, here 0 for DCA1.
int ZgScenes::drawSelChDcaQZ6(int argc, char** argv)
{
    return srsDraw(
        argc, argv, "zorvan-selch-dca-qz6", false, "View_SelChMember", ZorvanChInfo(ZorvanChInfo::kDCA, 0),
        [](SrsScreen& s) {
            for (int i : {0, 1, 2, 5, 33}) {
                s.write(QStringLiteral("/Mixing/InputChannel:%1/DCAGroup:0/Assign:0").arg(i), 1);
            }
            s.write(QStringLiteral("/Mixing/StInChannel:0/DCAGroup:0/Assign:0"), 1);
            return true;
        },
        QStringLiteral("DCA ASSIGN of DCA1 on a QZ6: 40 inputs, ST IN 1-4 and FX RTN 1-2 pairs"));
}

// The model flag is true here. Input index 31 is the last of the 32 inputs of this model, so a
// member stands at the end of the input plates just before the stereo pairs.
int ZgScenes::drawSelChDcaQZ2(int argc, char** argv)
{
    return srsDraw(
        argc, argv, "zorvan-selch-dca-qz2", true, "View_SelChMember", ZorvanChInfo(ZorvanChInfo::kDCA, 1),
        [](SrsScreen& s) {
            for (int i : {3, 4, 31}) {
                s.write(QStringLiteral("/Mixing/InputChannel:%1/DCAGroup:1/Assign:0").arg(i), 1);
            }
            s.write(QStringLiteral("/Mixing/FxRtnChannel:2/DCAGroup:1/Assign:0"), 1);
            return true;
        },
        QStringLiteral("DCA ASSIGN of DCA2 on a QZ2: 32 inputs, then the stereo pairs from row 5"));
}

// The page is opened on the right side, index 7, while ports and gain are also set for the left
// side, index 6, so the page has to gather both halves of the pair.
int ZgScenes::drawSelChOutputStMix(int argc, char** argv)
{
    const ZorvanChInfo right(ZorvanChInfo::kStMix, 7);
    return srsDraw(
        argc, argv, "zorvan-selch-output-stmix", false, "View_SelChOutput", right,
        [right](SrsScreen& s) {
            // All 16 ports are first set to the invalid code, so patches already in the memory
            // cannot show up beside the ones set below.
            for (int port = 0; port < 16; ++port) {
                s.write(QStringLiteral("/Processing/BuiltIn:0/OutputPort:%1/Patch:0/Source:0").arg(port),
                        static_cast<std::int32_t>(ZorvanChInfo::kInvalidCode));
            }
            const auto left = static_cast<std::int32_t>(ZorvanChInfo(ZorvanChInfo::kStMix, 6).encode());
            // Port indices count from 0: the left side gets ports 5 and 12, the right side ports
            // 10, 13 and 14. The caption's "10.13 +" names the first two of the right side's three
            // ports.
            for (int port : {4, 11}) {
                s.write(QStringLiteral("/Processing/BuiltIn:0/OutputPort:%1/Patch:0/Source:0").arg(port), left);
            }
            for (int port : {9, 12, 13}) {
                s.write(QStringLiteral("/Processing/BuiltIn:0/OutputPort:%1/Patch:0/Source:0").arg(port),
                        static_cast<std::int32_t>(right.encode()));
            }
            s.write(QStringLiteral("/Mixing/StMix:6/Output:0/Gain:0"), -300);
            s.write(QStringLiteral("/Mixing/StMix:7/Output:0/Phase:0"), 1);
            s.write(QStringLiteral("/Mixing/StMix:7/ToStereo:0/Assign:0"), 1);
            s.write(QStringLiteral("/Mixing/StMix:7/ToMono:0/On:0"), 1);
            s.write(QStringLiteral("/Mixing/StMix:7/ToMono:0/Level:0"), -1000);
            return true;
        },
        QStringLiteral("OUTPUT of ST MIX 7/8: ports 5.12 and 10.13 +, phase R, ST and SUB on"));
}

// Target 0 stands for the whole channel in the caption, and DCA indices 1 and 6 are DCA2 and DCA7.
// DCA2 also gets a name, so a named and an unnamed DCA are both assigned.
int ZgScenes::drawSelChAssignInput(int argc, char** argv)
{
    return srsDraw(
        argc, argv, "zorvan-selch-assign-input", false, "View_SelChAssign", ZorvanChInfo(ZorvanChInfo::kInput, 2),
        [](SrsScreen& s) {
            s.write(QStringLiteral("/Setup/RecallSafe:0/QZ:0/InputChannel:2/SafeOn:0"), 1);
            s.write(QStringLiteral("/Setup/RecallSafe:0/QZ:0/InputChannel:2/Target:0"), 0);
            s.write(QStringLiteral("/Mixing/InputChannel:2/DCAGroup:1/Assign:0"), 1);
            s.write(QStringLiteral("/Mixing/InputChannel:2/DCAGroup:6/Assign:0"), 1);
            s.write(QStringLiteral("/Mixing/InputChannel:2/MuteGroup:1/Assign:0"), 1);
            s.writeText("/Setup/MuteMaster:3/Name:0", "Drums");
            s.writeText("/Setup/MuteMaster:4/Name:0", "Backing vocals left");
            s.writeText("/Mixing/DCA:1/Label:0/Name:0", "Band");
            s.write(QStringLiteral("/Mixing/InputChannel:2/ToStereo:0/Assign:0"), 1);
            s.write(QStringLiteral("/Mixing/InputChannel:2/ToMono:0/Level:0"), -1200);
            return true;
        },
        QStringLiteral("ASSIGN of CH3: recall safe (whole channel), DCA2 and DCA7, MUTE4 \"Drums\", ST on"));
}

// The values lie between whole dB steps: -2050 and -3049 are -20.50 and -30.49 dB, which the
// caption gives as -20 and -30 dB.
int ZgScenes::drawSelChDucker(int argc, char** argv)
{
    return srsDraw(
        argc, argv, "zorvan-selch-ducker", false, "View_SelChDucker", ZorvanChInfo(ZorvanChInfo::kStIn, 2),
        [](SrsScreen& s) {
            s.write(QStringLiteral("/Mixing/StInChannel:2/Ducker:0/Threshold:0"), -2050);
            s.write(QStringLiteral("/Mixing/StInChannel:2/Ducker:0/Range:0"), -3049);
            s.write(QStringLiteral("/Mixing/StInChannel:2/Ducker:0/On:0"), 1);
            s.write(QStringLiteral("/Mixing/StInChannel:2/Ducker:0/KeyIn_QZ:0/Source:0"), 0x01050003);
            return true;
        },
        QStringLiteral("Ducker of ST IN 2L: threshold -20dB, range -30dB, source CH4, on"));
}

// -1250 and 350 are -12.50 and 3.50 dB; the caption's -12 and 3 dB are these values with the
// fraction dropped, not rounded up in size.
int ZgScenes::drawSelChLeveler(int argc, char** argv)
{
    return srsDraw(
        argc, argv, "zorvan-selch-leveler", false, "View_SelChLeveler", ZorvanChInfo(ZorvanChInfo::kStIn, 0),
        [](SrsScreen& s) {
            s.write(QStringLiteral("/Mixing/StInChannel:0/Leveler:0/Threshold:0"), -1250);
            s.write(QStringLiteral("/Mixing/StInChannel:0/Leveler:0/Gain:0"), 350);
            return true;
        },
        QStringLiteral("Leveler of ST IN 1L: threshold -12dB, gain 3dB"));
}
