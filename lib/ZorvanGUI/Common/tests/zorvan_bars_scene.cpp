// The screenshot scene "zorvan-bars" (scripts/scenes/zorvan-bars.sh): overview
// channel bars of an input channel (the selected strip, its EQ the current
// module), a stereo input, an FX return, a DCA, a mix and the monitor over
// the QZ6 memory, and an open pull-down list beside them, saved as a PNG.
// The module thumbnails are drawn by placeholder makers that print the
// module's name until the thumbnail classes register their own.
#include "zorvangui_scene_support.h"
#include "zorvangui_scenes.h"
#include "zorvangui_test_support.h"

#include "Widget_AbstractModuleThumb.h"
#include "Widget_ChBar.h"
#include "Widget_ChNamePlate.h"
#include "Widget_PopupMenu.h"
#include "ZorvanGUIResources.h"
#include "ZorvanIcons.h"
#include "ZorvanResources.h"

#include "gui_PALabel.h"
#include "gui_Painting.h"

#include <QPainter>

#include <cstdio>

namespace {

using namespace ZORVAN;

// A placeholder thumbnail: the module's name over the bar's background.
class SceneThumb : public Widget_AbstractModuleThumb {
public:
    // An empty title falls back to the name of the module type, so a bar without an fxTitle still
    // shows which module sits at each place. The height also comes from the type, while the width
    // is fixed at 97 pixels.
    SceneThumb(QWidget* parent, int type, const QString& title) : Widget_AbstractModuleThumb(parent, 0)
    {
        resize(97, ZgScene::moduleHeight(type));
        m_title = title.isEmpty() ? QLatin1String(ZgScene::moduleName(type)) : title;
    }
    HResult paintContents(QPainter& painter) override
    {
        // The title box runs from y 6 to y 24, so a thumbnail under 20 pixels high would show only
        // cut-off text. It is left empty instead.
        if (height() < 20) {
            return 0;
        }
        (void)UIWidgets::drawText(painter, QRect(8, 6, width() - 16, 18), m_title, 4, QColor(QStringLiteral("#c8ced6")),
                                  1);
        painter.fillRect(QRect(8, 28, width() - 16, 4), QColor(QStringLiteral("#3a4250")));
        // The bright part is painted over the dark track and must come second. At the
        // constructor's width of 97 the track is 81 pixels and this part is 81 * 2 / 3 = 54.
        painter.fillRect(QRect(8, 28, (width() - 16) * 2 / 3, 4), QColor(QStringLiteral("#4fb0e0")));
        return 0;
    }

private:
    QString m_title;
};

// A maker is registered as a plain function pointer and is not told its module type through the
// arguments used here. Making the type a template parameter gives each type a function of its own
// that already knows it.
template <int Type>
Widget_AbstractModuleThumb* makeScene(QWidget* parent, const ModuleThumbArgs& args)
{
    return new SceneThumb(parent, Type, args.fxTitle);
}

// The pack expands inside a braced list, so the registrations run one after another in rising type
// order. The three excluded types yield 0 instead of registering. The cast to int gives both
// branches the element type of the list, which is then thrown away.
template <int... Types>
void registerAll(std::integer_sequence<int, Types...>)
{
    (void)std::initializer_list<int>{
        (Types == kModuleChNamePlate || Types == kModuleReserved5 || Types == kModuleReserved21
             ? 0
             : static_cast<int>(registerModuleThumbMaker(static_cast<ModuleType>(Types), &makeScene<Types>)))...};
}

void label(zctest::CoreMemory& memory, const char* collection, std::uint32_t index, const char* name,
           const char* colour, const char* icon)
{
    // The three writes share this prefix and use index as the first of the three indices. For
    // "DCA" and 0 the name goes to "DCA/Label/Name" at {0, 0, 0}. The strings must not be null,
    // because strlen measures them.
    const std::string base = std::string(collection) + "/Label/";
    (void)memory.set(0, (base + "Name").c_str(), HVariant(name, static_cast<int>(std::strlen(name))), {index, 0, 0});
    (void)memory.set(0, (base + "Color").c_str(), HVariant(colour, static_cast<int>(std::strlen(colour))),
                     {index, 0, 0});
    (void)memory.set(0, (base + "Icon").c_str(), HVariant(icon, static_cast<int>(std::strlen(icon))), {index, 0, 0});
}

}  // namespace

int ZgScenes::drawBars(int argc, char** argv)
{
    if (const int failed = ZgScene::start(argc, "zorvan-bars")) {
        return failed;
    }
    // Declared before the gui and the screen, the memory is destroyed after both of them.
    zctest::CoreMemory memory("QZ6", ZorvanProductInfo::kModelQZ6, true);
    if (!ZgScene::memoryBuilt(memory)) {
        return 1;
    }
    // The sequence covers types 0 to 25. It has to run before the bars are created below, so that
    // the makers are in place when thumbnails are needed.
    registerAll(std::make_integer_sequence<int, 26>{});
    ZgTest::TestConsoleGUI gui;
    ZgTest::Screen screen(&gui, QStringList{});
    ZgScene::attach(gui);

    // Index 0 of each collection is what the bar list below refers to. The monitor bar has no
    // label written here.
    label(memory, "InputChannel", 0, "Lead Vox", "Red", "Male");
    label(memory, "StInChannel", 0, "Keys", "Yellow", "Keyboard");
    label(memory, "FxRtnChannel", 0, "Hall", "Purple", "Effect");
    label(memory, "DCA", 0, "Drums", "Orange", "Drumkit");
    label(memory, "Mix", 0, "Wedge 1", "Green", "Monitor");
    (void)memory.set(0, "InputChannel/Fader/On", HVariant(std::int32_t(1)), {0, 0, 0});
    (void)memory.set(0, "Mix/Fader/On", HVariant(std::int32_t(1)), {0, 0, 0});
    // The same channel as the first bar: this tells the console which channel is selected, and
    // setSelected further down marks the bar itself.
    const std::uint32_t selected = ZorvanChInfo(ZorvanChInfo::kInput, 0).encode();
    (void)gui.writeParameter("/ConsoleSetup/Common:0/SelectedCH:0", HVariant(selected));
    (void)gui.writeParameter("/ConsoleStatus/GUI:0/Module:0", HVariant(std::uint32_t(kModuleEQ)));
    (void)gui.onMemoryChangedEvent();

    UIWidgets::PAWidget* root = screen.window.rootWidget();
    (void)ZgScene::ground(root, QRect(0, 0, 800, 480));

    struct BarSpec {
        std::int32_t kind;
        std::int32_t index;
    };
    // The order matters: the loop treats the first and last entries as the ends of the row, and
    // its bound of 6 must follow the length of this list.
    const BarSpec specs[] = {{ZorvanChInfo::kInput, 0}, {ZorvanChInfo::kStIn, 0}, {ZorvanChInfo::kFxRtn, 0},
                             {ZorvanChInfo::kDCA, 0},   {ZorvanChInfo::kMix, 0},  {ZorvanChInfo::kMonitor, 0}};
    QList<Widget_ChBar*> bars;
    int x = 4;
    for (int i = 0; i < 6; ++i) {
        // The bars get the letters 'a' to 'f' from their position, which keeps them distinct.
        auto* bar = ZgScene::channelBar(root, ZorvanChInfo(specs[i].kind, specs[i].index), static_cast<char>('a' + i), x,
                                        50);
        if (i == 0) {
            (void)bar->setLeftPadding(4);
            (void)bar->setRoundCorners(5);
        } else if (i == 5) {
            (void)bar->setRightPadding(4);
            (void)bar->setRoundCorners(10);
        }
        // The width is read after the padding calls, so a change they make to it still counts. The
        // extra pixel leaves a gap between neighbours.
        x += bar->width() + 1;
        bars.append(bar);
    }
    (void)bars.first()->setSelected(true);

    (void)ZgScene::caption(root, QRect(4, 14, 580, 24),
                           QStringLiteral("Overview: input (selected, EQ current), stereo in, FX return, DCA, mix, monitor"))
        ->setOpaque(false);

    // The pull-down list of a channel icon field beside the bars.
    auto* side = new UIWidgets::PABase(root);
    // 598 + 202 = 800, so the panel ends exactly at the right edge of the ground.
    side->setGeometry(598, 0, 202, 480);
    (void)side->setBackground(HVariant(std::int32_t(0)), 1, "#232a33");
    auto* field = new UIWidgets::PALabel(side);
    field->setGeometry(14, 14, 174, 40);
    (void)field->setText(QStringLiteral("Category: Vocal"));
    (void)field->setFontId(13);
    (void)field->setTextColor(QColor(QStringLiteral("white")));
    (void)field->setBackground(HVariant(std::int32_t(0)), 3, ":/Common/PullDown/pulldown_bt");
    const QStringList items{QStringLiteral("Kick"),   QStringLiteral("Snare"), QStringLiteral("Vocal"),
                            QStringLiteral("Keys"),   QStringLiteral("Guitar"), QStringLiteral("Bass"),
                            QStringLiteral("Choir"),  QStringLiteral("Brass")};
    // The height is worked out for six items while eight are given. The closing 2 is the
    // zero-based position of Vocal, the category named in the field above.
    auto* popup = new Widget_PopupMenu(side, QRect(6, 60, 190, Widget_PopupMenu::heightForItems(6)), items, 2);
    (void)popup->setNozzle(1, 70);
    (void)popup->popup(true);

    screen.window.show();
    ZgScene::settle();
    // The output path is the last argument. The result is kept instead of returned at once, so the
    // clean-up below also runs when saving fails.
    const bool saved = ZgScene::save(root->grab(), argv[argc - 1]);
    gui.onCloseLastWindow();
    // The DCA list is a shared instance that outlives this function, so it is reset by hand once
    // the window has been closed.
    FaderBank::DCAChList::getInstance().resetForTest();
    return saved ? 0 : 1;
}
