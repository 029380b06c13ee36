// Screenshot scenes of the input-list window over QZ6 memory with names,
// colours, icons, two stereo links (CH 7 with CH 8, AUX 1 with AUX 2) and
// one OMNI OUT patch: "inputlist-window-input", "inputlist-window-output",
// "inputlist-window-dca" (one tab each), "inputlist-window-scrolled" (the
// input tab scrolled right under its frozen CH, ICON and NAME columns),
// "inputlist-window-icon-chooser" (the icon chooser open on CH 1) and
// "inputlist-window-consent" (the consent question over the window).
// Arguments: the scene ("input", "output", "dca", "scrolled", "chooser",
// "consent") and the output PNG path.

#include "inputlist_scratch_memory.h"

#include "InputList/PeelParameterFacade.h"
#include "InputList/ZorvanEditorInputListDelegates.h"
#include "InputList/ZorvanEditorInputListModel.h"
#include "InputList/ZorvanEditorInputListPage.h"
#include "InputList/ZorvanEditorInputListTableView.h"
#include "InputList/ZorvanEditorInputListWnd.h"

#include "ZorvanChInfo.h"
#include "ZorvanGUIResources.h"
#include "ZorvanMMSLinkControl.h"
#include "ZorvanResources.h"
#include "mmsf_FieldCollection.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>

namespace {

// Both values go first into the writes below: the labels are set under 0, the output port patch
// under 1.
constexpr std::uint32_t kIwsMixing = 0;
constexpr std::uint32_t kIwsProcessing = 1;

// Each write's result is dropped, so a refused label, patch or link shows only in the picture and
// does not by itself change the exit status.
void iwsFill(InputListScratch::Memory& m)
{
    // Indices count from 0: {"InputChannel", 6} is CH 7 and {"Mix", 0} is AUX 1.
    const struct {
        const char* collection;
        std::uint32_t index;
        const char* name;
        const char* colour;
        const char* icon;
    } labels[] = {
        {"InputChannel", 0, "Kick", "Red", "Kick"},         {"InputChannel", 1, "Snare", "Red", "Snare"},
        {"InputChannel", 2, "Hi-Hat", "Yellow", "Hi-Hat"},  {"InputChannel", 3, "Bass DI", "Green", "E.Bass"},
        {"InputChannel", 4, "Lead Vox", "Pink", "WirelessMic"}, {"InputChannel", 5, "Choir", "Purple", "Choir"},
        {"InputChannel", 6, "Keys L", "Blue", "Keyboard"},  {"InputChannel", 7, "Keys R", "Blue", "Keyboard"},
        {"InputChannel", 8, "Gtr", "SkyBlue", "E.Guitar"},  {"StInChannel", 0, "Playback", "Orange", "Media1"},
        {"Mix", 0, "Wedge L", "Orange", "Wedge"},           {"Mix", 1, "Wedge R", "Orange", "Wedge"},
        {"Stereo", 0, "Main L", "Red", "Foh"},              {"Stereo", 1, "Main R", "Red", "Foh"},
        {"DCA", 0, "Drums", "Red", "Drumkit"},              {"DCA", 1, "Vocals", "Pink", "Male"},
    };
    for (const auto& l : labels) {
        const std::string base = std::string(l.collection) + "/Label/";
        (void)m.setText(kIwsMixing, (base + "Name").c_str(), l.name, {l.index});
        (void)m.setText(kIwsMixing, (base + "Color").c_str(), l.colour, {l.index});
        (void)m.setText(kIwsMixing, (base + "Icon").c_str(), l.icon, {l.index});
    }
    // OMNI OUT 1 feeds the first wedge.
    (void)m.set(kIwsProcessing, "BuiltIn/OutputPort/Patch/Source",
                HVariant(ZORVAN::ZorvanChInfo(ZORVAN::ZorvanChInfo::kMix, 0).encode()), {0, 0});
    // CH 7 with CH 8 and AUX 1 with AUX 2, each side written (no link
    // plug-in runs here).
    MMSFUNC::FieldCollectionForQZ fields;
    // links is handed the address of fields, so fields is declared first and destroyed last.
    ZORVAN::ZorvanMMSLinkControl links;
    // When init fails the scene is still drawn, only without the two stereo links.
    if (links.init(&fields) == 0) {
        using ZORVAN::ZorvanChInfo;
        const ZorvanChInfo pairs[][2] = {{ZorvanChInfo(ZorvanChInfo::kInput, 6), ZorvanChInfo(ZorvanChInfo::kInput, 7)},
                                         {ZorvanChInfo(ZorvanChInfo::kMix, 0), ZorvanChInfo(ZorvanChInfo::kMix, 1)}};
        for (const auto& p : pairs) {
            (void)links.pair(p[0], p[1]);
            (void)links.pair(p[1], p[0]);
        }
    }
}

// Runs the event loop instead of sleeping, so that layout, painting and queued calls go on
// meanwhile. processEvents returns as soon as nothing is pending, hence the loop; ms is a minimum,
// since a pass begun at 199 of 200 ms still runs to its end.
void iwsWait(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// The window with the top-level popup or box drawn over it where it stands.
QPixmap iwsShot(QWidget& window, QWidget* over)
{
    // grab() draws the window and its child widgets only. A popup or message box is a top-level
    // window of its own and has to be painted on top.
    QPixmap shot = window.grab();
    if (over != nullptr && over->isVisible()) {
        QPainter painter(&shot);
        // Taking both corners in global coordinates cancels the window's place on the screen: a
        // window at 40, 40 and a popup at 140, 240 give the offset 100, 200. What reaches beyond
        // the window's edge is cut off.
        painter.drawPixmap(over->mapToGlobal(QPoint(0, 0)) - window.mapToGlobal(QPoint(0, 0)), over->grab());
    }
    return shot;
}

}  // namespace

// Exits with 2 on missing arguments, 1 when the memory cannot be built or the picture cannot be
// written, and 0 once the PNG is saved.
int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s input|output|dca|scrolled|chooser|consent <output.png>\n", argv[0]);
        return 2;
    }
    const QString scene = QString::fromLocal8Bit(argv[1]);
    const QString output = QFileInfo(QString::fromLocal8Bit(argv[argc - 1])).absoluteFilePath();
    int count = 1;
    // Qt sees the program name alone, so the scene and the path are never taken for Qt options.
    // QApplication keeps referring to count and args, which therefore have to outlive app.
    char* args[] = {argv[0], nullptr};
    QApplication app(count, args);
    (void)ZORVAN::loadConsoleFonts();
    (void)ZORVAN::registerResources();
    int result = 1;
    {
        InputListScratch::Memory memory("QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6);
        PEEL::PeelParameterFacade& facade = PEEL::PeelParameterFacade::instance();
        // The order matters: after a failed memory the facade is not started at all.
        if (memory.result != 0 || hlib_failed(facade.start())) {
            std::fprintf(stderr, "cannot build the QZ6 memory\n");
            return 1;
        }
        // Filled before the window is built, so its tables find the labels, the patch and the
        // links already there.
        iwsFill(memory);
        {
            // The inner scope destroys the window before facade.stop() runs and before the memory
            // goes.
            ZORVAN::ZorvanEditorInputListWnd window;
            window.setGeometry(40, 40, 1312, 787);
            // "scrolled", "chooser" and "consent" all use the input tab, 0, as does a scene name
            // not known here.
            const int tab = scene == QLatin1String("output") ? 1 : scene == QLatin1String("dca") ? 2 : 0;
            window.show();
            window.tabs()->setCurrentIndex(tab);
            // The scroll bar's maximum and the cells' places are settled only once the shown
            // window has been laid out.
            iwsWait(200);
            ZORVAN::ZorvanEditorInputListPage* page = window.page(tab);
            QWidget* over = nullptr;
            if (scene == QLatin1String("scrolled")) {
                QScrollBar* bar = page->mainView()->horizontalScrollBar();
                bar->setValue(bar->maximum());
                // Row 4 is CH 5 ("Lead Vox") and column 2 its NAME cell, which stays in view in
                // the frozen columns.
                page->mainView()->selectionModel()->select(page->model()->index(4, 2),
                                                           QItemSelectionModel::Select);
            } else if (scene == QLatin1String("chooser")) {
                ZORVAN::ZorvanEditorInputListTableView* frozen = page->frozenView();
                // The ICON cell of CH 5; column 1 is among the frozen columns, so the frozen view
                // is the one acted on.
                const QModelIndex icon = page->model()->index(4, 1);
                (void)frozen->actCell(icon, {3, 4, 0, 0});
                (void)frozen->actCell(icon, {3, 4, 1, 0});
                iwsWait(300);
                auto* chooser = frozen->findChild<ZORVAN::ZorvanEditorInputListComboBox*>();
                if (chooser != nullptr) {
                    // The list of a combo box opens in a separate top-level window, and that is
                    // what iwsShot() needs, not the combo box itself. Without a chooser, over
                    // stays null and the plain window is saved.
                    over = chooser->view()->window();
                }
            } else if (scene == QLatin1String("consent")) {
                // Owned by the window, which deletes it at the end of the scope.
                auto* box = new ZORVAN::ZorvanEditorInputListDialog(&window);
                box->setText(QStringLiteral("Change Input Source ?\nUSB 10 -> SLOT 10"));
                box->setIcon(QMessageBox::Question);
                // Shown without exec(), which would block here until somebody answered the
                // question.
                box->setModal(false);
                box->show();
                box->move(window.mapToGlobal(QPoint(480, 240)));
                over = box;
            }
            // Gives the popup or the box time to appear and paint before it is grabbed.
            iwsWait(300);
            const QPixmap shot = iwsShot(window, over);
            if (!shot.isNull() && shot.save(output)) {
                std::printf("inputlist-window-%s: %s\n", qPrintable(scene), qPrintable(output));
                result = 0;
            } else {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
            }
        }
        // Comes after the window is gone and while the memory still exists.
        facade.stop();
    }
    return result;
}
