// Screenshot scenes of the memory explorer over the QZ6 memory:
//   explorer          the tree opened at Mixing/InputChannel/Label, five
//                     monitored rows (one changed, so red), hex on, the
//                     slider bound to the current row
//   address-dialog    the address dialog over a two-level range
//   search            the search window with the results of "Gain"
//   snapshot-list     the snapshot list over a stand-in store of twelve
//                     slots, five used, the slot "Verse" pressed
// Usage: mms_explorer_scenes <scene> <output.png>

#include "ModelCore.h"
#include "ZorvanResources.h"
#include "explorer_snapshot_store.h"
#include "mmsx_ExplorerDialogs.h"
#include "mmsx_ExplorerPrompts.h"
#include "mmsx_MMSExplorer.h"
#include "mmsx_MonitoringParameterList.h"
#include "mmsx_SnapshotList.h"
#include "zorvancore_test_support.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QLineEdit>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The memory and its cores for one run. memory is declared first, so it is built before the cores
// that use its fields and destroyed after them. main looks at memory.result once this is
// constructed.
struct SceneMemory {
    zctest::CoreMemory memory{"QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6};
    std::array<std::unique_ptr<ModelFramework::ModelCore>, 18> cores;
    SceneMemory()
    {
        for (std::uint32_t i = 0; i < 18; ++i) {
            (void)memory.field(i)->addTask(0, 0x80000000u, 1, false);
            cores[i] = std::make_unique<ModelFramework::ModelCore>(memory.field(i), true, nullptr, 0x80000000u);
        }
    }
    ModelFramework::ModelCore* core(const char* name)
    {
        for (auto& c : cores) {
            if (std::strcmp(c->getName(), name) == 0) {
                return c.get();
            }
        }
        return nullptr;
    }
    void deliver()
    {
        for (auto& c : cores) {
            c->processChanges();
        }
    }
};

// Searches the direct children alone, by the exact text of column 0. A null item gives null, so
// calls can be chained without checks: if Mixing is missing, InputChannel and Label come out null
// too.
QTreeWidgetItem* sceneChild(QTreeWidgetItem* item, const char* name)
{
    for (int i = 0; item != nullptr && i < item->childCount(); ++i) {
        if (item->child(i)->text(0) == QLatin1String(name)) {
            return item->child(i);
        }
    }
    return nullptr;
}

bool saveGrab(QWidget& w, const char* path)
{
    // Pending show and layout events are handled first, so that the picture has the widget's
    // settled geometry.
    QApplication::processEvents();
    // The image format follows from the ending of the file name. The result is false when the
    // picture cannot be saved.
    return w.grab().save(QString::fromLocal8Bit(path));
}

// Adds the five rows before the Gain value is changed, so the change meets a row that already
// exists. The result is an exit code, 0 once the picture is saved and 1 if not, as in the other
// draw functions.
int drawExplorer(SceneMemory& m, const char* out)
{
    QTemporaryDir data;
    UI::MMSExplorer explorer(nullptr, data.path());
    for (auto& c : m.cores) {
        (void)explorer.addModel(c.get());
    }
    // A dialog run through the prompts is accepted at once, since a modal one would hold up the
    // program.
    UI::explorerPrompts().run = [](QDialog*) { return static_cast<int>(QDialog::Accepted); };
    UI::MonitoringParameterList* list = explorer.monitoringList();
    (void)list->addItem(QStringLiteral("Mixing"), QStringLiteral("InputChannel:0/Label:0/Name:0"));
    (void)list->addItem(QStringLiteral("Mixing"), QStringLiteral("InputChannel:0/Signal:0/Type:0"));
    (void)list->addItem(QStringLiteral("ConsoleSetup"), QStringLiteral("Common:0/SelectedCH:0"));
    (void)list->addItem(QStringLiteral("Setup"), QStringLiteral("RecallSafe:0/QZ:0/InputChannel:0/Target:0"));
    (void)list->addItem(QStringLiteral("Mixing"), QStringLiteral("InputChannel:0/Input:0/Gain:0"));
    ModelFramework::IModelData* gain = nullptr;
    const char* gainPath = "/Mixing/InputChannel:0/Input:0/Gain:0";
    // If the lookup fails the scene is still drawn, with the Gain value left as it was.
    if (hlib_succeeded(m.core("Mixing")->getModelDataByPath(&gain, gainPath, 64)) && gain != nullptr) {
        (void)gain->setValue(HVariant(static_cast<std::int32_t>(-1250)), 0);
        (void)gain->release();
    }
    // Must come after the write and before the picture is taken, as the cores process the new
    // value here.
    m.deliver();
    explorer.action("action_toHex")->setChecked(true);
    UI::ModelParameterList* tree = explorer.modelTree();
    QTreeWidgetItem* mixing = nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (tree->topLevelItem(i)->text(0) == QLatin1String("Mixing")) {
            mixing = tree->topLevelItem(i);
        }
    }
    QTreeWidgetItem* channel = sceneChild(mixing, "InputChannel");
    QTreeWidgetItem* label = sceneChild(channel, "Label");
    // All three levels must be open for the children of Label to show. Items that were not found
    // are skipped.
    for (QTreeWidgetItem* item : {mixing, channel, label}) {
        if (item != nullptr) {
            item->setExpanded(true);
        }
    }
    // Set before the scroll below, because making an item current can scroll the view by itself
    // and Label is meant to end up at the top.
    if (mixing != nullptr) {
        tree->setCurrentItem(mixing);
    }
    if (label != nullptr) {
        tree->scrollToItem(label, QAbstractItemView::PositionAtTop);
    }
    // Fitted after the rows, the new Gain value and the hex mode are in place, because the widths
    // depend on the text shown.
    for (int c = 0; c < 7; ++c) {
        list->resizeColumnToContents(c);
    }
    // The changed Gain row stays red; the slider follows the current Type row.
    list->setCurrentItem(list->topLevelItem(1));
    explorer.resize(1300, 653);
    explorer.show();
    return saveGrab(explorer, out) ? 0 : 1;
}

int drawAddressDialog(const char* out)
{
    // One entry per part of the path InputChannel/Input/Gain. The first part starts at 2 and gets
    // TO 5, the last starts at 0 and gets TO 3, both within their highest indexes 39 and 7. The
    // middle part has just index 0, so its boxes are left alone.
    const unsigned highest[] = {39, 0, 7};
    const unsigned start[] = {2, 0, 0};
    int result = 0;
    UI::DecideAddressDialog dialog(1, QStringLiteral("InputChannel/Input/Gain"), highest, start, 3, nullptr, &result);
    dialog.toBox(0)->setValue(5);
    dialog.toBox(2)->setValue(3);
    dialog.show();
    // result is tested first, so a dialog that reported an error is not grabbed and no file is
    // written.
    return result == 0 && saveGrab(dialog, out) ? 0 : 1;
}

int drawSearch(SceneMemory& m, const char* out)
{
    QTemporaryDir data;
    // Not shown itself; it supplies the tree and the monitoring list for the window. It is
    // declared before the window, so the window is destroyed while both still exist.
    UI::MMSExplorer explorer(nullptr, data.path());
    for (auto& c : m.cores) {
        (void)explorer.addModel(c.get());
    }
    UI::SearchParameterWindow window;
    window.setModelList(explorer.modelTree());
    window.setMonitoringList(explorer.monitoringList());
    window.keyword()->setText(QStringLiteral("SelectedCH"));
    // Called directly in place of a click, once both lists and the keyword are set.
    window.searchButtonPressed();
    window.show();
    return saveGrab(window, out) ? 0 : 1;
}

int drawSnapshotList(const char* out)
{
    // The list gets the address of this local, so the store must be declared first to outlive it.
    // Slots 0, 1, 2, 5 and 9 are used and the other seven stay free, which puts gaps between the
    // used ones.
    MmsxTest::SnapshotStore store(12);
    store.use(0, "Soundcheck");
    store.use(1, "Intro");
    store.use(2, "Verse");
    store.use(5, "Chorus (full band)");
    store.use(9, "Encore");
    UI::SnapshotList list(&store, nullptr);
    QTreeView* view = list.view();
    view->setCurrentIndex(list.model()->index(2, 0));  // selects the row: store and recall enabled
    view->resizeColumnToContents(0);
    view->setColumnWidth(1, 220);
    list.show();
    return saveGrab(list, out) ? 0 : 1;
}

}  // namespace

// Exit codes: 0 when the picture is saved, 1 when the memory or the picture fails, 2 for a wrong
// argument count or an unknown scene.
int main(int argc, char** argv)
{
    // Tested before QApplication can take its own options out of argv, so "-platform offscreen" on
    // the command line counts as extra arguments and ends in the usage text. The platform can be
    // chosen with QT_QPA_PLATFORM instead.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s explorer|address-dialog|search|snapshot-list <output.png>\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    (void)ZORVAN::registerResources();
    // Built for every scene, although address-dialog and snapshot-list do not use it, so a memory
    // that cannot be built ends those scenes as well.
    SceneMemory memory;
    if (memory.memory.result != 0) {
        std::fprintf(stderr, "[E] the QZ6 memory could not be built\n");
        return 1;
    }
    const char* scene = argv[1];
    if (std::strcmp(scene, "explorer") == 0) {
        return drawExplorer(memory, argv[2]);
    }
    if (std::strcmp(scene, "address-dialog") == 0) {
        return drawAddressDialog(argv[2]);
    }
    if (std::strcmp(scene, "search") == 0) {
        return drawSearch(memory, argv[2]);
    }
    if (std::strcmp(scene, "snapshot-list") == 0) {
        return drawSnapshotList(argv[2]);
    }
    std::fprintf(stderr, "unknown scene %s\n", scene);
    return 2;
}
