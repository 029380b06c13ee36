// Renders the widget gallery (the test course of 800 x 480 with the gallery
// view in "LayerMain" and a tool bar in "LayerToolBar") into the PNG file
// given as the last argument.

#include "gui_gallery_table.h"
#include "gui_test_support.h"

#include "gui_PALabel.h"
#include "gui_PAList.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// A strip 46 pixels high; with the 434 pixels of the gallery view it fills the 480 pixel height of
// the screen.
class ToolBarView : public UIWidgets::View {
public:
    ToolBarView(UIWidgets::ViewInfo* info, QWidget* parent) : UIWidgets::View(info, parent)
    {
        using namespace UIWidgets;
        resize(800, 46);
        setDebuggable(false);
        // The static table below keeps the addresses of these records, so they must be static too
        // and outlast the constructor.
        static const PanelRecord bar{HVariant(), 1, "#3A4452"};
        static const LabelRecord scene{false, 2, "#FFFFFF", Qt::AlignLeft | Qt::AlignVCenter, "QZ6  |  Scene 001  Init",
                                       HVariant(), 1, "#3A4452"};
        static const LabelRecord name{true, 1, "#F2C14E", Qt::AlignRight | Qt::AlignVCenter, nullptr, HVariant(), 1,
                                      "#3A4452"};
        // The factory gets a pointer without a count, so the row with type 0 and a null name must
        // stay last.
        static const WidgetDescriptor table[] = {
            {1, "ToolBarBackground", 0, 0, 800, 46, nullptr, nullptr, nullptr, true, nullptr, 0, nullptr, 0, &bar, nullptr},
            {2, "SceneLabel", 14, 0, 400, 46, nullptr, nullptr, nullptr, false, nullptr, 0, nullptr, 0, &scene, nullptr},
            {2, "ChannelName", 500, 0, 286, 46, GuiGallery::kNameAddress, nullptr, nullptr, false, nullptr, 0, nullptr, 0,
             &name, nullptr},
            {0, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, nullptr, 0, nullptr, 0, nullptr, nullptr},
        };
        PAWidgetFactory factory;
        (void)factory.build(this, table);
    }
    HResult onOpen(const QRect& rect, QVariantMap& /*args*/) override
    {
        setGeometry(rect);
        return 0;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    // Wrong usage exits with 2, later failures with 1. Only the last argument is read:
    // "gui_gallery a b.png" writes b.png.
    if (argc < 2) {
        std::fprintf(stderr, "usage: gui_gallery <output.png>\n");
        return 2;
    }
    QApplication& app = GuiTest::app();
    (void)app;
    GuiTest::Memory memory;
    if (hlib_failed(memory.loadResult)) {
        std::fprintf(stderr, "cannot build the Mixing field\n");
        return 1;
    }
    (void)memory.write(GuiGallery::kLevelAddress, HVariant(std::int32_t{-1000}));
    (void)memory.write(GuiGallery::kOnAddress, HVariant(std::uint32_t{1}));
    (void)memory.write(GuiGallery::kPanAddress, HVariant(std::int32_t{20}));
    (void)memory.write(GuiGallery::kGainAddress, HVariant(std::int32_t{1200}));
    (void)memory.write(GuiGallery::kNameAddress, HVariant("Vocal", 16));
    memory.process();

    // Receives the panel picture when the gallery view is built; the folder and the picture are
    // deleted when main returns.
    QTemporaryDir pictures;
    // Must run before the views open: their records name fonts 1 and 2, and GalleryView's
    // constructor fetches font 2.
    GuiGallery::registerFonts();
    GuiTest::TestGUISystem system(&memory.models, &memory.expressions);
    GuiGallery::GalleryHolder gallery(nullptr, pictures.path());
    UIWidgets::DefaultViewHolder<ToolBarView> toolBar(nullptr, "LayerToolBar", "View_ToolBar", true);
    (void)system.addViewHolder(&gallery);
    (void)system.addViewHolder(&toolBar);
    system.window.show();
    // The tool bar opens first; if that fails, the gallery is not tried.
    if (hlib_failed(system.openView(QStringLiteral("View_ToolBar"), {}, false)) ||
        hlib_failed(system.openView(QStringLiteral("View_Gallery"), {}, false))) {
        std::fprintf(stderr, "cannot open the gallery views\n");
        return 1;
    }
    if (auto* menu = system.window.findChild<UIWidgets::PAMenu*>(QStringLiteral("ChannelMenu"))) {
        menu->core()->setCurrentRow(2);
    }
    // Handling an event can post further ones, such as layout requests and repaints, so several
    // passes run before the picture is taken.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    const QPixmap shot = system.window.rootWidget()->grab();
    // Qt picks the image format from the file name's suffix, so a name without a known suffix
    // fails here and exits with 1.
    if (!shot.save(QString::fromLocal8Bit(argv[argc - 1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[argc - 1]);
        return 1;
    }
    return 0;
}
