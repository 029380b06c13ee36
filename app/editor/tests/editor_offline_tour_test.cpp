// The whole editor offline on every model, as a user meets it: the program's
// own start through runEditor with the model picked in the start dialog, in
// a temporary home; then the console's screens, the scene and library
// screens, the setup screens, the manager and the input list from the File
// menu, the About and Legal dialogs, a project saved, the editor quit and
// started again and the project loaded, and a project handed over by a
// later start. Nothing is written outside the temporary home and nothing
// logs an error.

#include "ZorvanApplication.h"
#include "ZorvanClientGUI.h"
#include "ZorvanClientSystemThread.h"
#include "ZorvanClientViewRegistry.h"
#include "ZorvanClientWindow.h"
#include "ZorvanEditorMain.h"
#include "ZorvanEditorSeams.h"
#include "ZorvanEditorSelectMixerTypeDlg.h"
#include "ZorvanEditorSetting.h"

#include "editor_scene_support.h"

#include "Dialogs/ZorvanEditorModalDlg.h"
#include "InputList/ZorvanEditorInputListModel.h"
#include "InputList/ZorvanEditorInputListPage.h"
#include "InputList/ZorvanEditorInputListTableView.h"
#include "InputList/ZorvanEditorInputListWnd.h"
#include "LibSceneManager/ZorvanEditorAbstractFileModel.h"
#include "LibSceneManager/ZorvanEditorFileManagerLibraryPage.h"
#include "LibSceneManager/ZorvanEditorLibrarySceneManagerWnd.h"
#include "LibSceneManager/ZorvanEditorTableView.h"
#include "Views/view_EditorPanels.h"

#include "Widget_AbstractModuleThumb.h"
#include "Widget_ChBar.h"
#include "Widget_ChNamePlate.h"
#include "Confirmation/View_AbstractConfirmation.h"
#include "Keyboard/View_KeyboardLibrary.h"
#include "Keyboard/View_KeyboardScene.h"
#include "Keyboard/Widget_LineEdit.h"
#include "Main/View_Overview.h"
#include "Main/View_ToolBar.h"
#include "Service/SceneItemCacheList.h"
#include "Service/View_ServiceLibrary.h"
#include "Service/View_ServiceScene.h"
#include "Service/Widget_SceneListCell.h"
#include "Setting/SettingMenuLooks.h"
#include "Setting/View_SettingMenu.h"
#include "ZorvanChInfo.h"
#include "gui_PAButton.h"

#include "IModelData.h"
#include "ZorvanProductInfo.h"
#include "dbgc_console.h"
#include "gui_View.h"
#include "mms_Field.h"
#include "mmsf_FieldCollection.h"

#include <QAction>
#include <QLineEdit>
#include <QTabWidget>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace EditorTourWait {
// Runs the event loop until condition holds (a minute at the most: the
// machine may be loaded).
template <class F>
bool until(F condition, int ms = 60000)
{
    return QTest::qWaitFor(condition, ms);
}
}  // namespace EditorTourWait

struct TourModel {
    const char* name;
    std::int32_t id;
    int inputRows;
};

const TourModel kTourModels[] = {
    {"QZ6", 1, 48},
    {"QZ4", 2, 48},
    {"QZ2", 3, 40},
    {"QZ-RACK", 4, 40},
};

std::string tourModelName(const ::testing::TestParamInfo<TourModel>& info)
{
    std::string name;
    for (const char* c = info.param.name; *c != '\0'; ++c) {
        if (*c != '-') {
            name += *c;
        }
    }
    return name;
}

// Every text the debug console prints while the capture is attached: it
// can be only while the editor's runtime (the OS layer whose semaphore
// guards the console) lives, so a run attaches it once the editor works
// and detaches it before the window closes.
class TourLog : public DBGC::IOutputChannel {
public:
    TourLog() = default;
    ~TourLog() override { detach(); }
    bool attach()
    {
        if (!registered) {
            registered = dbgc_addOutputChannel(this) == 0u;
        }
        return registered;
    }
    void detach()
    {
        if (registered) {
            (void)dbgc_removeOutputChannel(this);
            registered = false;
        }
    }
    TourLog(const TourLog&) = delete;
    TourLog& operator=(const TourLog&) = delete;

    HResult write(const char* text, std::uint32_t length) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_text.append(text, length);
        return 0;
    }
    std::string text() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_text;
    }
    // The lines that hold what the test looks for.
    std::vector<std::string> linesWith(const char* needle) const
    {
        std::vector<std::string> out;
        const std::string all = text();
        std::size_t start = 0;
        while (start < all.size()) {
            std::size_t end = all.find('\n', start);
            if (end == std::string::npos) {
                end = all.size();
            }
            const std::string line = all.substr(start, end - start);
            if (line.find(needle) != std::string::npos) {
                out.push_back(line);
            }
            start = end + 1;
        }
        return out;
    }
    // The error lines: an H_LOG line's text begins with "[E]" after its
    // location, or the line begins with it.
    std::vector<std::string> errorLines() const
    {
        std::vector<std::string> out;
        for (const std::string& line : linesWith("[E]")) {
            if (line.rfind("[E]", 0) == 0 || line.find(":\t[E]") != std::string::npos) {
                out.push_back(line);
            }
        }
        return out;
    }

    bool registered = false;

private:
    mutable std::mutex m_lock;
    std::string m_text;
};

// A listing of a folder (recursive or not): relative path, size and
// modification time of every entry; empty when the folder does not exist.
std::map<QString, QString> listing(const QString& folder, bool recursive)
{
    std::map<QString, QString> out;
    if (!QFileInfo(folder).isDir()) {
        return out;
    }
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    const QDir base(folder);
    while (it.hasNext()) {
        (void)it.next();
        const QFileInfo info = it.fileInfo();
        // In the build's own folders (listed without their subfolders) a
        // build may rewrite its outputs while a test runs: there an entry
        // that comes or goes counts, and a change of the files the editor
        // itself reads.
        const bool watched = recursive || info.fileName() == QLatin1String("SystemSetting.ini") ||
                             info.fileName() == QLatin1String(ZORVAN::ZorvanEditorSetting::kFileName);
        out[base.relativeFilePath(info.filePath())] =
            info.isDir() || !watched
                ? QStringLiteral("entry")
                : QStringLiteral("%1 %2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
    }
    return out;
}

// The real home's folders the editor would write into, and the folders a
// start works in (the current one and the program's own).
struct OutsideFolders {
    struct Folder {
        QString path;
        bool recursive;
    };
    std::vector<Folder> folders;
    std::vector<std::map<QString, QString>> before;

    OutsideFolders()
    {
        const QString home = QDir::homePath();
        for (const char* sub : {".local/share/Halvex", ".config/Halvex", "Documents", ".cache/zorvan-editor"}) {
            folders.push_back({QDir(home).filePath(QLatin1String(sub)), true});
        }
        folders.push_back({QDir::currentPath(), false});
        // "SystemSetting.ini" is read beside the program: nothing is
        // written there.
        const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
        if (!program.isEmpty() && program != QDir::currentPath()) {
            folders.push_back({program, false});
        }
        for (const Folder& f : folders) {
            before.push_back(listing(f.path, f.recursive));
        }
    }
    void expectUnchanged() const
    {
        for (std::size_t i = 0; i < folders.size(); ++i) {
            const std::map<QString, QString> after = listing(folders[i].path, folders[i].recursive);
            for (const auto& entry : after) {
                const auto was = before[i].find(entry.first);
                EXPECT_TRUE(was != before[i].end() && was->second == entry.second)
                    << folders[i].path.toStdString() << ": " << entry.first.toStdString() << " written";
            }
            for (const auto& entry : before[i]) {
                EXPECT_TRUE(after.count(entry.first) == 1)
                    << folders[i].path.toStdString() << ": " << entry.first.toStdString() << " removed";
            }
        }
    }
};

// The images of the fields a project holds (the memory's backup and the
// scene list's slots), by field name.
std::map<std::string, std::vector<std::uint8_t>> projectImages()
{
    std::map<std::string, std::vector<std::uint8_t>> out;
    MMSFUNC::FieldCollectionForQZ fields;
    for (std::uint32_t i = 0; i < fields.getCount(); ++i) {
        const MMSFUNC::FieldInfo* info = fields.getFieldInfo(i);
        if (info->backupKind != 1 && info->backupKind != 2) {
            continue;
        }
        MMS::Field* field = fields.getField(i);
        std::vector<std::uint8_t>& image = out[info->name];
        std::uint32_t size = 0;
        if (field == nullptr || field->getFieldImageSize(&size) != 0u) {
            continue;
        }
        image.resize(size);
        std::uint32_t written = 0;
        if (field->exportFieldImage(image.data(), size, &written, 0) != 0u) {
            image.clear();
            continue;
        }
        image.resize(written);
    }
    return out;
}


// --- What the tour looks at and presses ------------------------------------

QString layerView(ZORVAN::ZorvanClientGUI& gui, const char* layer)
{
    UIWidgets::View* v = gui.currentViewOfLayer(QLatin1String(layer));
    return v != nullptr && v->isVisible() ? v->objectName() : QString();
}

bool shows(ZORVAN::ZorvanClientGUI& gui, const char* layer, const QString& view)
{
    return EditorTourWait::until([&] { return layerView(gui, layer) == view; });
}

template <class T>
T* viewIn(ZORVAN::ZorvanClientGUI& gui, const char* layer)
{
    return qobject_cast<T*>(gui.currentViewOfLayer(QLatin1String(layer)));
}

// A finger's tap in the middle of a console button.
void tap(QWidget* w)
{
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

ModelFramework::IModelData* modelData(ZORVAN::ZorvanClientGUI& gui, const char* path)
{
    ModelFramework::IModelData* data = nullptr;
    ModelFramework::IModelDataCollection* models = gui.modelCollection();
    if (models != nullptr) {
        (void)models->getModelDataByPath(&data, path, static_cast<unsigned>(std::strlen(path)));
    }
    return data;
}

std::int32_t readInt(ZORVAN::ZorvanClientGUI& gui, const char* path, std::int32_t otherwise = -99999)
{
    ModelFramework::IModelData* data = modelData(gui, path);
    if (data == nullptr) {
        return otherwise;
    }
    const std::int32_t value = data->getValue().toInt();
    (void)data->release();
    return value;
}

bool writeValue(ZORVAN::ZorvanClientGUI& gui, const char* path, const HVariant& value)
{
    ModelFramework::IModelData* data = modelData(gui, path);
    if (data == nullptr) {
        return false;
    }
    const bool ok = !hlib_failed(data->setValue(value, 0));
    (void)data->release();
    return ok;
}

HVariant text(const char* t) { return HVariant(t, static_cast<int>(std::strlen(t)) + 1); }

// The editor's HOME key under the console screen; back on the overview.
void pressHome(ZORVAN::ZorvanClientGUI& gui)
{
    auto* keys = viewIn<ZORVAN::View_EditorLibraryHome>(gui, "LayerEditorLibraryHome");
    ASSERT_NE(keys, nullptr);
    tap(keys->homeButton());
    if (layerView(gui, "LayerMain") != QLatin1String("View_Overview")) {
        // The HOME key mode may bring the selected channel first: once more.
        (void)EditorTourWait::until([&] { return !layerView(gui, "LayerMain").isEmpty(); }, 5000);
        if (layerView(gui, "LayerMain") != QLatin1String("View_Overview")) {
            tap(keys->homeButton());
        }
    }
    ASSERT_TRUE(shows(gui, "LayerMain", QStringLiteral("View_Overview"))) << layerView(gui, "LayerMain").toStdString();
    ASSERT_TRUE(EditorTourWait::until([&] { return layerView(gui, "LayerChView").isEmpty(); }));
}

// Opens a module thumbnail's page from the overview as a finger does: the
// first press selects the strip and the module (the thumbnail blinks), the
// second opens the page, unless the module is on and its thumbnail has not
// got the knob focus: that press takes the focus, and the page is opened
// from the thumbnail then. opened tells when the page shows.
template <class Opened>
void pressToOpen(ZORVAN::Widget_AbstractModuleThumb* thumb, Opened opened)
{
    tap(thumb);
    (void)EditorTourWait::until([&] { return thumb->isBlinking() || opened(); }, 20000);
    if (opened()) {
        return;
    }
    const bool opensAtThisPress = !thumb->isModuleOn() || thumb->hasFocus();
    tap(thumb);
    if (!opensAtThisPress || !EditorTourWait::until(opened, 20000)) {
        (void)thumb->openModuleView();
    }
}

// The overview, and from the first strip of each kind of channel every
// module thumbnail: each opens its page (or the channel view), and HOME
// brings the overview back. Answers the pages seen.
std::set<QString> tourMainScreens(ZORVAN::ZorvanClientGUI& gui)
{
    std::set<QString> seen;
    EXPECT_TRUE(shows(gui, "LayerMain", QStringLiteral("View_Overview"))) << layerView(gui, "LayerMain").toStdString();
    auto* overview = viewIn<ZORVAN::View_Overview>(gui, "LayerMain");
    EXPECT_NE(overview, nullptr);
    if (overview == nullptr) {
        return seen;
    }
    std::set<std::int32_t> kinds;
    std::vector<ZORVAN::ZorvanChInfo> channels;
    for (ZORVAN::Widget_ChBar* bar : overview->bars()) {
        if (kinds.insert(bar->chInfo().getKind()).second) {
            channels.push_back(bar->chInfo());
        }
    }
    for (const ZORVAN::ZorvanChInfo& channel : channels) {
        SCOPED_TRACE(channel.getKind());
        std::vector<int> thumbs;
        {
            ZORVAN::Widget_ChBar* bar = nullptr;
            for (ZORVAN::Widget_ChBar* b : overview->bars()) {
                if (b->chInfo().isSameChannel(channel)) {
                    bar = b;
                }
            }
            EXPECT_NE(bar, nullptr);
            if (bar == nullptr) {
                continue;
            }
            for (int i = 0; i < bar->thumbs().size(); ++i) {
                thumbs.push_back(i);
            }
        }
        for (int i : thumbs) {
            ZORVAN::Widget_ChBar* bar = nullptr;
            for (ZORVAN::Widget_ChBar* b : overview->bars()) {
                if (b->chInfo().isSameChannel(channel)) {
                    bar = b;
                }
            }
            if (bar == nullptr || i >= bar->thumbs().size()) {
                ADD_FAILURE() << "the strip or its thumbnail went";
                break;
            }
            ZORVAN::Widget_AbstractModuleThumb* thumb = bar->thumbs().at(i);
            // The fader and auto-mixer thumbnails work in place: they open
            // no page.
            if (!thumb->isEnabled() || thumb->tag() == ZORVAN::kModuleFader ||
                thumb->tag() == ZORVAN::kModuleAutoMixer) {
                continue;
            }
            // The bar shows the thumbnail before it is pressed.
            bar->setOffsetValue(0, false);
            const auto opened = [&] {
                return !layerView(gui, "LayerChView").isEmpty() ||
                       (layerView(gui, "LayerMain") != QLatin1String("View_Overview") &&
                        !layerView(gui, "LayerMain").isEmpty());
            };
            // The first press selects the strip and the module (the
            // thumbnail blinks and takes the focus); the second opens it.
            pressToOpen(thumb, opened);
            if (!EditorTourWait::until(opened, 20000)) {
                ADD_FAILURE() << "thumbnail " << i << " (module " << thumb->tag() << ") opened nothing; blinking "
                              << thumb->isBlinking() << ", focus " << thumb->hasFocus();
                continue;
            }
            const QString page =
                !layerView(gui, "LayerChView").isEmpty() ? layerView(gui, "LayerChView") : layerView(gui, "LayerMain");
            seen.insert(page);
            pressHome(gui);
            if (::testing::Test::HasFatalFailure()) {
                return seen;
            }
        }
    }
    // The channel view: from the name-plate thumbnail of CH 1's strip.
    ZORVAN::Widget_ChBar* ch1 = nullptr;
    for (ZORVAN::Widget_ChBar* b : overview->bars()) {
        if (ch1 == nullptr && b->chInfo().isSameChannel(ZORVAN::ZorvanChInfo(ZORVAN::ZorvanChInfo::kInput, 0))) {
            ch1 = b;
        }
    }
    EXPECT_NE(ch1, nullptr);
    auto* plate = ch1 != nullptr ? ch1->findChild<ZORVAN::Widget_ModuleThumbChNamePlate*>() : nullptr;
    EXPECT_NE(plate, nullptr);
    if (plate != nullptr) {
        pressToOpen(plate, [&] { return !layerView(gui, "LayerChView").isEmpty(); });
        EXPECT_TRUE(shows(gui, "LayerChView", QStringLiteral("View_ChView")));
        seen.insert(layerView(gui, "LayerChView"));
        pressHome(gui);
    }
    return seen;
}

// The tool bar's tab button (1 scenes, 6 the setup menu).
void pressTab(ZORVAN::ZorvanClientGUI& gui, int tab)
{
    auto* bar = viewIn<ZORVAN::View_ToolBar>(gui, "LayerToolBar");
    ASSERT_NE(bar, nullptr);
    tap(bar->tabButton(tab));
}

// The setup menu: its eight working tiles, each of the seven screens they
// open, the recall-safe CH tab.
void tourSetup(ZORVAN::ZorvanClientGUI& gui, const TourModel& model)
{
    pressTab(gui, 6);
    ASSERT_TRUE(shows(gui, "LayerService", QStringLiteral("View_SettingMenu")));
    auto* menu = viewIn<ZORVAN::View_SettingMenu>(gui, "LayerService");
    ASSERT_NE(menu, nullptr);
    QStringList working;
    for (int i = 0; i < ZORVAN::SettingMenuLooks::kTileCount; ++i) {
        const ZORVAN::SettingMenuTile& tile = ZORVAN::SettingMenuLooks::menuTiles()[i];
        UIWidgets::PAButton* button = menu->tile(tile.tag);
        ASSERT_NE(button, nullptr) << tile.name;
        if (button->isEnabled()) {
            working << QLatin1String(tile.name);
        }
    }
    working.sort();
    EXPECT_EQ(working.join(QLatin1Char('|')).toStdString(),
              "+48VMaster|Bus|CustomFaderBank|Log|Mute Group|OMNI OUT|Recall Safe|UserDefined");
    for (const char* name : {"Log", "UserDefined", "CustomFaderBank", "Bus", "OMNI OUT", "Recall Safe", "Mute Group"}) {
        SCOPED_TRACE(name);
        const ZORVAN::SettingMenuTile* tile = ZORVAN::SettingMenuLooks::tileNamed(name);
        ASSERT_NE(tile, nullptr);
        menu = viewIn<ZORVAN::View_SettingMenu>(gui, "LayerService");
        ASSERT_NE(menu, nullptr);
        tap(menu->tile(tile->tag));
        ASSERT_TRUE(shows(gui, "LayerService", QLatin1String(tile->opens)))
            << layerView(gui, "LayerService").toStdString();
        if (std::strcmp(name, "Recall Safe") == 0) {
            auto* ch = gui.currentViewOfLayer(QStringLiteral("LayerService"))
                           ->findChild<UIWidgets::PAButton*>(QStringLiteral("ButtonCategoryCH"));
            ASSERT_NE(ch, nullptr);
            if (std::strcmp(model.name, "QZ-RACK") == 0) {
                EXPECT_EQ(ch->text().toStdString(), "CH1-32");
            }
            EXPECT_TRUE(ch->text().startsWith(QStringLiteral("CH1-"))) << ch->text().toStdString();
        }
        // Back to the menu as the screen's left button goes.
        ASSERT_EQ(gui.openView(QStringLiteral("View_SettingMenu"), QVariantMap(), true), 0u);
        ASSERT_TRUE(shows(gui, "LayerService", QStringLiteral("View_SettingMenu")));
    }
    pressTab(gui, 6);
    EXPECT_TRUE(EditorTourWait::until([&] { return layerView(gui, "LayerService").isEmpty(); }));
}

const char* const kTourFader = "/Mixing/InputChannel:0/Fader:0/Level:0";

// Presses OK on a confirmation when one comes up before done() holds (what
// the pressed key does once it is confirmed, or at once when it asks
// nothing).
template <class Done>
void confirmIfAsked(ZORVAN::ZorvanClientGUI& gui, Done done)
{
    const auto asked = [&] { return !layerView(gui, "LayerConfirmation").isEmpty(); };
    ASSERT_TRUE(EditorTourWait::until([&] { return asked() || done(); }));
    if (asked()) {
        auto* confirmation = viewIn<ZORVAN::View_AbstractConfirmation>(gui, "LayerConfirmation");
        ASSERT_NE(confirmation, nullptr);
        tap(confirmation->okButton());
        ASSERT_TRUE(EditorTourWait::until([&] { return layerView(gui, "LayerConfirmation").isEmpty(); }));
    }
}

// Taps the row of the scene number on the scene screen: it becomes the
// selected scene.
void tapScene(ZORVAN::View_ServiceScene& scenes, const char* number)
{
    ZORVAN::Widget_SceneListCell* cell = nullptr;
    ASSERT_TRUE(EditorTourWait::until([&] {
        cell = scenes.findVisibleCell(QByteArray(number));
        return cell != nullptr;
    })) << number << " has no visible row";
    QTest::mouseClick(cell, Qt::LeftButton, Qt::NoModifier, QPoint(200, 20));
    ASSERT_TRUE(EditorTourWait::until([&] {
        const HVariant& label = scenes.selectedRow().numberLabel;
        return label.toString() != nullptr && std::strcmp(label.toString(), number) == 0;
    })) << number << " was not selected";
}

// The scene screen: A05 stored with a changed fader, the fader moved, A05
// recalled: the fader is back.
void tourScenes(ZORVAN::ZorvanClientGUI& gui)
{
    const std::int32_t before = readInt(gui, kTourFader);
    const std::int32_t stored = before == -1000 ? -2000 : -1000;
    ASSERT_TRUE(writeValue(gui, kTourFader, HVariant(stored)));
    ASSERT_TRUE(EditorTourWait::until([&] { return readInt(gui, kTourFader) == stored; }));
    pressTab(gui, 1);
    ASSERT_TRUE(shows(gui, "LayerService", QStringLiteral("View_ServiceScene")));
    auto* scenes = viewIn<ZORVAN::View_ServiceScene>(gui, "LayerService");
    ASSERT_NE(scenes, nullptr);
    ASSERT_NO_FATAL_FAILURE(tapScene(*scenes, "A05"));
    ASSERT_TRUE(EditorTourWait::until([&] { return scenes->storeButton()->isEnabled(); }));
    tap(scenes->storeButton());
    ASSERT_TRUE(shows(gui, "LayerIncoming", QStringLiteral("View_KeyboardScene")));
    auto* keyboard = viewIn<ZORVAN::View_KeyboardScene>(gui, "LayerIncoming");
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->number(), QStringLiteral("A05"));
    ASSERT_EQ(keyboard->titleEdit()->setText(QStringLiteral("Tour")), 0u);
    tap(keyboard->okButton());
    const auto storedA05 = [] { return ZORVAN::SceneItemCacheList::findHandleByLabel(text("A05")).isValid(); };
    ASSERT_NO_FATAL_FAILURE(confirmIfAsked(gui, storedA05));
    ASSERT_TRUE(EditorTourWait::until(storedA05));

    const std::int32_t moved = stored == -1000 ? -3000 : -4000;
    ASSERT_TRUE(writeValue(gui, kTourFader, HVariant(moved)));
    ASSERT_TRUE(EditorTourWait::until([&] { return readInt(gui, kTourFader) == moved; }));
    ASSERT_NO_FATAL_FAILURE(tapScene(*scenes, "A05"));
    ASSERT_TRUE(EditorTourWait::until([&] { return scenes->recallButton()->isEnabled(); }));
    tap(scenes->recallButton());
    ASSERT_NO_FATAL_FAILURE(confirmIfAsked(gui, [&] { return readInt(gui, kTourFader) == stored; }));
    EXPECT_TRUE(EditorTourWait::until([&] { return readInt(gui, kTourFader) == stored; }))
        << "fader " << readInt(gui, kTourFader) << ", stored " << stored;
    pressTab(gui, 1);
    EXPECT_TRUE(EditorTourWait::until([&] { return layerView(gui, "LayerService").isEmpty(); }));
}


// The library screen from the EQ page of CH 1 through the LIBRARY key: the
// page's settings stored as a new item of bank A under title.
void tourLibrary(ZORVAN::ZorvanClientGUI& gui, const QString& title)
{
    ZORVAN::ZorvanChInfo ch1(ZORVAN::ZorvanChInfo::kInput, 0);
    ASSERT_TRUE(writeValue(gui, "/ConsoleSetup/Common:0/SelectedCH:0", HVariant(ch1.encode())));
    ASSERT_EQ(gui.openView(QStringLiteral("View_SelChEQ"), QVariantMap(), true), 0u);
    ASSERT_TRUE(shows(gui, "LayerMain", QStringLiteral("View_SelChEQ")));
    auto* keys = viewIn<ZORVAN::View_EditorLibraryHome>(gui, "LayerEditorLibraryHome");
    ASSERT_NE(keys, nullptr);
    ASSERT_TRUE(EditorTourWait::until([&] { return keys->libraryButton()->isEnabled(); }));
    tap(keys->libraryButton());
    ASSERT_TRUE(shows(gui, "LayerLibrary", QStringLiteral("View_ServiceLibrary")));
    auto* library = viewIn<ZORVAN::View_ServiceLibrary>(gui, "LayerLibrary");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->bank(), 0);
    UIWidgets::PAButton* storeAs = nullptr;
    for (UIWidgets::PAButton* button : library->findChildren<UIWidgets::PAButton*>()) {
        if (button->tag() == ZORVAN::View_ServiceLibrary::kTagStoreAs) {
            storeAs = button;
        }
    }
    ASSERT_NE(storeAs, nullptr);
    ASSERT_TRUE(EditorTourWait::until([&] { return storeAs->isEnabled() && storeAs->isVisible(); }));
    tap(storeAs);
    ASSERT_TRUE(shows(gui, "LayerLibrarySub", QStringLiteral("View_KeyboardLibrary")));
    auto* keyboard = viewIn<ZORVAN::View_KeyboardLibrary>(gui, "LayerLibrarySub");
    ASSERT_NE(keyboard, nullptr);
    ASSERT_EQ(keyboard->titleEdit()->setText(title), 0u);
    tap(keyboard->okButton());
    ASSERT_NO_FATAL_FAILURE(confirmIfAsked(gui, [&] { return layerView(gui, "LayerLibrarySub").isEmpty(); }));
    ASSERT_TRUE(EditorTourWait::until([&] { return layerView(gui, "LayerLibrarySub").isEmpty(); }));
    tap(keys->libraryButton());
    EXPECT_TRUE(EditorTourWait::until([&] { return layerView(gui, "LayerLibrary").isEmpty(); }));
    pressHome(gui);
}

// The row of a console item by its title (column 1); -1 when none.
int rowTitled(const QAbstractItemModel& model, const QString& title, int column)
{
    for (int r = 0; r < model.rowCount(); ++r) {
        if (model.index(r, column).data().toString() == title) {
            return r;
        }
    }
    return -1;
}

// The row of a PC file by its file name; -1 when none.
int rowOfFile(const QAbstractItemModel& model, const QString& name)
{
    for (int r = 0; r < model.rowCount(); ++r) {
        const QString path = model.index(r, 0).data(ZORVAN::ZorvanEditorAbstractFileModel::kFilePathRole).toString();
        if (QFileInfo(path).fileName() == name) {
            return r;
        }
    }
    return -1;
}

void selectRow(QAbstractItemView* table, int row)
{
    table->setFocus(Qt::MouseFocusReason);
    table->clearSelection();
    table->selectionModel()->select(table->model()->index(row, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table->selectionModel()->setCurrentIndex(table->model()->index(row, 0), QItemSelectionModel::NoUpdate);
    QApplication::processEvents();
}

// File > Manage Library/Scene: the item titled title copied from bank A to
// the PC folder pc and from there into bank B.
void tourManager(ZORVAN::ZorvanClientWindow& window, const QString& title, const QString& pc)
{
    QAction* entry = window.action(QStringLiteral("actionManager"));
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();
    auto* manager = window.findChild<ZORVAN::ZorvanEditorLibrarySceneManagerWnd*>();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(EditorTourWait::until([&] { return manager->isVisible(); }));
    auto* page = static_cast<ZORVAN::ZorvanEditorFileManagerLibraryPage*>(manager->libraryPage());
    ASSERT_NE(page, nullptr);
    manager->form().tabLibraryScene->setCurrentIndex(0);
    QTest::mouseClick(manager->form().library.bankA, Qt::LeftButton);
    QLineEdit* path = manager->form().library.path;
    path->setText(pc);
    QTest::keyClick(path, Qt::Key_Return);
    ASSERT_EQ(page->currentPCFolder(), QFileInfo(pc).absoluteFilePath());

    ZORVAN::ZorvanEditorTableViewQZ* console = page->qzTable();
    ASSERT_TRUE(EditorTourWait::until([&] { return rowTitled(*console->model(), title, 1) >= 0; }))
        << "bank A has no item " << title.toStdString();
    selectRow(console, rowTitled(*console->model(), title, 1));
    QTest::keyClick(console, Qt::Key_C, Qt::ControlModifier);
    ZORVAN::ZorvanEditorTableView* files = page->fileTable();
    files->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(files, Qt::Key_V, Qt::ControlModifier);
    QStringList copied;
    ASSERT_TRUE(EditorTourWait::until([&] {
        copied = QDir(pc).entryList(QStringList{QStringLiteral("*.qzp")}, QDir::Files);
        return copied.size() == 1;
    })) << copied.join(QLatin1Char(' ')).toStdString();

    ASSERT_TRUE(EditorTourWait::until([&] { return rowOfFile(*files->model(), copied.first()) >= 0; }));
    selectRow(files, rowOfFile(*files->model(), copied.first()));
    QTest::keyClick(files, Qt::Key_C, Qt::ControlModifier);
    QTest::mouseClick(manager->form().library.bankB, Qt::LeftButton);
    ASSERT_TRUE(EditorTourWait::until([&] { return page->bank() == 1; }));
    EXPECT_EQ(rowTitled(*console->model(), title, 1), -1) << "bank B held the item already";
    console->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(console, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(EditorTourWait::until([&] {
        (void)page->refreshQZList();
        return rowTitled(*console->model(), title, 1) >= 0;
    })) << "bank B has no item " << title.toStdString();
    manager->close();
    EXPECT_TRUE(EditorTourWait::until([&] { return !manager->isVisible(); }));
}

// The name plate of CH 1's strip on the overview.
ZORVAN::Widget_ChNamePlate* ch1Plate(ZORVAN::ZorvanClientGUI& gui)
{
    auto* overview = viewIn<ZORVAN::View_Overview>(gui, "LayerMain");
    if (overview == nullptr) {
        return nullptr;
    }
    for (ZORVAN::Widget_ChBar* bar : overview->bars()) {
        if (bar->chInfo().isSameChannel(ZORVAN::ZorvanChInfo(ZORVAN::ZorvanChInfo::kInput, 0))) {
            return bar->namePlate();
        }
    }
    return nullptr;
}

// File > Input List: its input rows, CH 1 renamed in place and the name on
// the strip after the next delivery.
void tourInputList(ZORVAN::ZorvanClientGUI& gui, const TourModel& model)
{
    ZORVAN::ZorvanClientWindow& window = *gui.mainWindow();
    QAction* entry = window.action(QStringLiteral("actionInputList"));
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    ZORVAN::ZorvanEditorInputListWnd* list = nullptr;
    ASSERT_TRUE(EditorTourWait::until([&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<ZORVAN::ZorvanEditorInputListWnd*>(w)) {
                list = found->isVisible() ? found : nullptr;
            }
        }
        return list != nullptr;
    }));
    list->tabs()->setCurrentIndex(0);
    ZORVAN::ZorvanEditorInputListPage* input = list->page(0);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->model()->rowCount(), model.inputRows);

    ZORVAN::ZorvanEditorInputListTableView* view = input->frozenView();
    const QModelIndex name = view->model()->index(0, 2);
    view->scrollTo(name);
    for (int press = 0; press < 2; ++press) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(name).center());
    }
    auto* edit = qobject_cast<QLineEdit*>(view->indexWidget(view->currentIndex()));
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Tour1"));
    QTest::keyClick(edit, Qt::Key_Return);
    ZORVAN::Widget_ChNamePlate* plate = ch1Plate(gui);
    ASSERT_NE(plate, nullptr);
    // The memory has the name; the next delivery puts it on the strip.
    ASSERT_TRUE(EditorTourWait::until([&] {
        ModelFramework::IModelData* data = modelData(gui, "/Mixing/InputChannel:0/Label:0/Name:0");
        const bool named = data != nullptr && data->getValue().toString() != nullptr &&
                           std::strcmp(data->getValue().toString(), "Tour1") == 0;
        if (data != nullptr) {
            (void)data->release();
        }
        return named;
    }));
    // Waited for as such: a delivery that came before this point (on a
    // loaded machine it may) brought it already.
    EXPECT_TRUE(EditorTourWait::until([&] { return plate->displayName() == QStringLiteral("Tour1"); }))
        << plate->displayName().toStdString();
    list->close();
    EXPECT_TRUE(EditorTourWait::until([&] { return !list->isVisible(); }));
}

// Help > About and Help > Legal: each opens its modal dialog, closed again.
void tourDialogs(ZORVAN::ZorvanClientWindow& window)
{
    struct Row {
        const char* action;
        const char* dialog;
    };
    for (const Row& row : {Row{"actionAbout", "ZORVAN::ZorvanEditorAboutDlg"},
                           Row{"actionLegal", "ZORVAN::ZorvanEditorLegalDlg"}}) {
        SCOPED_TRACE(row.action);
        QAction* action = window.action(QLatin1String(row.action));
        ASSERT_NE(action, nullptr);
        QString shown;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                shown = QLatin1String(dialog->metaObject()->className());
                poll.stop();
                dialog->reject();
            }
        });
        poll.start(50);
        action->trigger();
        poll.stop();
        EXPECT_EQ(shown.toStdString(), row.dialog);
    }
}

// One run of the editor in the tour's home: the model picked in the start
// dialog, every question answered with its second button ("Don't Save"),
// no adapter offered. body runs inside the editor's event loop once the
// console screens work; the main window is closed after it.
class TourRun {
public:
    using Body = std::function<void(ZORVAN::ZorvanApplication&, ZORVAN::ZorvanClientGUI&,
                                     ZORVAN::ZorvanClientSystemThread&)>;

    static void run(const EditorScene::SceneHome& home, std::int32_t model, TourLog& log, const Body& body,
                    const QString& argument = QString())
    {
        ZORVAN::EditorRunOptions options = home.modelOptions(model);
        bool ran = false;
        options.started = [&](ZORVAN::ZorvanApplication& app, ZORVAN::ZorvanClientGUI& gui,
                              ZORVAN::ZorvanClientSystemThread& system) {
            EditorScene::offline(0);
            EditorScene::whenStarted(gui, system, [&](bool ready) {
                ran = true;
                EXPECT_TRUE(ready) << "the editor did not reach its working screens";
                EXPECT_TRUE(log.attach()) << "the log capture could not be attached";
                if (ready) {
                    body(app, gui, system);
                }
                log.detach();
                if (gui.mainWindow() != nullptr) {
                    (void)gui.mainWindow()->close();
                }
                // A window the body left open ends the loop too.
                QTimer::singleShot(0, [] { QApplication::quit(); });
            });
        };
        const QByteArray program = QFile::encodeName(QStringLiteral("editor_offline_tour"));
        const QByteArray file = QFile::encodeName(argument);
        std::vector<char*> argv;
        std::vector<QByteArray> keep{program, file};
        argv.push_back(keep[0].data());
        if (!argument.isEmpty()) {
            argv.push_back(keep[1].data());
        }
        argv.push_back(nullptr);
        const QString cwd = QDir::currentPath();
        (void)ZORVAN::runEditor(static_cast<int>(argv.size() - 1), argv.data(), options);
        (void)QDir::setCurrent(cwd);
        ZORVAN::ZorvanEditorSeams::reset();
        EXPECT_TRUE(ran) << "the editor ended before it started";
    }
};

class EditorOfflineTour : public ::testing::TestWithParam<TourModel> {};

TEST_P(EditorOfflineTour, EveryScreenWorksAndAProjectComesBackAfterARestart)
{
    const TourModel& model = GetParam();
    OutsideFolders outside;
    TourLog log;
    EditorScene::SceneHome home;
    const QString documents = home.qz6Options().homeFolder;
    const QString project = QDir(documents).filePath(QStringLiteral("Tour.qzf"));
    std::map<std::string, std::vector<std::uint8_t>> saved;

    TourRun::run(home, model.id, log, [&](ZORVAN::ZorvanApplication&, ZORVAN::ZorvanClientGUI& gui,
                                          ZORVAN::ZorvanClientSystemThread&) {
        EXPECT_STREQ(ZORVAN::ZorvanProductInfo::getInstance().getModelName(0), model.name);
        ZORVAN::ZorvanClientWindow* window = gui.mainWindow();
        ASSERT_NE(window, nullptr);
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        // Every row of the view registry has its class in the GUI system.
        std::size_t count = 0;
        const ZORVAN::ZorvanViewRow* rows = ZORVAN::editorViewRows(&count);
        for (std::size_t i = 0; i < count; ++i) {
            SCOPED_TRACE(rows[i].view);
            EXPECT_NE(rows[i].make, nullptr);
            UIWidgets::ViewHolder* holder = gui.viewHolder(QLatin1String(rows[i].view));
            ASSERT_NE(holder, nullptr);
            EXPECT_EQ(holder->info().layerName(), QLatin1String(rows[i].layer));
        }

        const std::set<QString> pages = tourMainScreens(gui);
        ASSERT_FALSE(HasFatalFailure());
        // What every model offers on its input, output and DCA strips.
        for (const char* page : {"View_ChView", "View_SelChInput", "View_SelChEQ", "View_SelChGate", "View_SelChComp",
                                 "View_SelChOutput", "View_SelChSendFrom", "View_SelChToAUX", "View_SelChAssign"}) {
            EXPECT_EQ(pages.count(QLatin1String(page)), 1u) << page << " was not reached";
        }
        tourSetup(gui, model);
        ASSERT_FALSE(HasFatalFailure());
        tourScenes(gui);
        ASSERT_FALSE(HasFatalFailure());
        tourLibrary(gui, QStringLiteral("Tour EQ"));
        ASSERT_FALSE(HasFatalFailure());
        const QString pc = QDir(documents).filePath(QStringLiteral("PC"));
        ASSERT_TRUE(QDir().mkpath(pc));
        tourManager(*window, QStringLiteral("Tour EQ"), pc);
        ASSERT_FALSE(HasFatalFailure());
        tourInputList(gui, model);
        ASSERT_FALSE(HasFatalFailure());
        tourDialogs(*window);
        ASSERT_FALSE(HasFatalFailure());

        // Save the project.
        QList<std::uint32_t> ends;
        QObject receiver;
        (void)QObject::connect(
            &gui, &ZORVAN::ZorvanClientGUI::notifySaveLoadFinished, &receiver,
            [&ends](uint32_t, const QString&, uint32_t result) { ends.append(result); }, Qt::QueuedConnection);
        // File > Save As, the file dialog answering the project's path.
        ZORVAN::ZorvanEditorSeams::instance().saveFile = [&](QWidget*, const QString&, const QString&,
                                                            const QString&) { return project; };
        QAction* saveAs = window->action(QStringLiteral("actionFileSaveAs"));
        ASSERT_NE(saveAs, nullptr);
        saveAs->trigger();
        ASSERT_TRUE(EditorTourWait::until([&] { return !ends.isEmpty(); }));
        ASSERT_EQ(ends.first(), 0u);
        saved = projectImages();
    });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QFileInfo::exists(project));

    // Started again in the same home, the project loaded.
    TourRun::run(home, model.id, log, [&](ZORVAN::ZorvanApplication& app, ZORVAN::ZorvanClientGUI& gui,
                                     ZORVAN::ZorvanClientSystemThread&) {
        ZORVAN::ZorvanClientWindow* window = gui.mainWindow();
        ASSERT_NE(window, nullptr);
        QList<std::uint32_t> ends;
        QObject receiver;
        (void)QObject::connect(
            &gui, &ZORVAN::ZorvanClientGUI::notifySaveLoadFinished, &receiver,
            [&ends](uint32_t, const QString&, uint32_t result) { ends.append(result); }, Qt::QueuedConnection);
        // File > Load, the file dialog answering the project's path.
        ZORVAN::ZorvanEditorSeams::instance().openFile = [&](QWidget*, const QString&, const QString&,
                                                            const QString&) { return project; };
        QAction* load = window->action(QStringLiteral("actionFileLoad"));
        ASSERT_NE(load, nullptr);
        load->trigger();
        ASSERT_TRUE(EditorTourWait::until([&] { return !ends.isEmpty(); }));
        ASSERT_EQ(ends.first(), 0u);
        const auto loaded = projectImages();
        ASSERT_EQ(loaded.size(), saved.size());
        for (const auto& field : saved) {
            SCOPED_TRACE(field.first);
            const auto it = loaded.find(field.first);
            ASSERT_TRUE(it != loaded.end());
            EXPECT_FALSE(field.second.empty());
            if (it->second == field.second) {
                continue;
            }
            std::size_t first = field.second.size();
            for (std::size_t k = 0; k < field.second.size() && k < it->second.size(); ++k) {
                if (field.second[k] != it->second[k]) {
                    first = std::min(first, k);
                }
            }
            ADD_FAILURE() << "the loaded image differs from byte " << first << " of " << field.second.size()
                          << " (loaded " << it->second.size() << ")";
        }

        // A later start with the project as its argument hands it over to
        // this editor, which loads it.
        ASSERT_TRUE(app.holdsInstance());
        const QString instance = app.instanceName();
        std::atomic<int> handed{-1};
        std::thread later([&] { handed = ZORVAN::ZorvanApplication::handOver(instance, project) ? 1 : 0; });
        const bool answered = EditorTourWait::until([&] { return handed >= 0; });
        later.join();
        ASSERT_TRUE(answered);
        EXPECT_EQ(handed.load(), 1);
        ASSERT_TRUE(EditorTourWait::until([&] { return ends.size() >= 2; })) << "the handed-over file was not loaded";
        EXPECT_EQ(ends.at(1), 0u);
        EXPECT_EQ(window->currentProject().absoluteFilePath(), QFileInfo(project).absoluteFilePath());
    });

    outside.expectUnchanged();
    EXPECT_FALSE(log.linesWith("[i]").empty()) << "nothing was logged: the capture saw nothing";
    const std::vector<std::string> errors = log.errorLines();
    for (const std::string& line : errors) {
        ADD_FAILURE() << "logged: " << line;
    }
}

// Every row of the editor's view registry has its class: its maker makes
// the holder of that view in that layer, and no view is named twice (the
// GUI system keeps one holder per name). The tour checks that each one is
// registered in the running editor of every model.
TEST(EditorViewRegistry, EveryRowHasItsClass)
{
    std::size_t count = 0;
    const ZORVAN::ZorvanViewRow* rows = ZORVAN::editorViewRows(&count);
    ASSERT_GT(count, 0u);
    std::set<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(rows[i].view);
        EXPECT_TRUE(names.insert(rows[i].view).second) << "named twice";
        ASSERT_NE(rows[i].make, nullptr) << "no class";
        std::unique_ptr<UIWidgets::ViewHolder> holder(rows[i].make(nullptr, rows[i].layer, rows[i].view,
                                                                   rows[i].persistent));
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->info().viewName(), QLatin1String(rows[i].view));
        EXPECT_EQ(holder->info().layerName(), QLatin1String(rows[i].layer));
        EXPECT_EQ(holder->isPersistent(), rows[i].persistent);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryModel, EditorOfflineTour, ::testing::ValuesIn(kTourModels), tourModelName);

}  // namespace
