// The save and load screen's handlers over a temporary storage folder
// listed by the project file list: the volume label, the sort headers, the
// folder walk with its selection, the busy rule, the views the buttons and
// the menu open with their arguments, permissions and protection, and
// pasting without ever overwriting a file unasked or copying one onto
// itself.
#include "Setting/SaveLoadSlotLooks.h"
#include "Setting/View_SettingSaveLoad.h"

#include "Main/tests/model_pages_test_support.h"
#include "Service/SceneItemCacheList.h"
#include "ZorvanWidgetFactory.h"

#include "ZorvanCopyBuffer.h"
#include "ZorvanFileListFacade.h"
#include "ZorvanLinkServices.h"
#include "gui_PALabel.h"
#include "mmsf_Exclusive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using ZORVAN::FileItemCache;
using ZORVAN::View_SettingSaveLoad;

// The screen as a host would build it: the widget table, its own file list,
// the table; folder changes go straight to the project file list.
class SaveLoadHost : public View_SettingSaveLoad {
public:
    // The base constructor runs before the list member exists, so all wiring to the list waits for
    // this body.
    SaveLoadHost(UIWidgets::ViewInfo* info, QWidget* parent) : View_SettingSaveLoad(info, parent)
    {
        resize(800, 434);
        // The factory fills this widget from the save and load table, which supplies the named
        // children that the tests later fetch with findChild. It runs before bindWidgets, so the
        // widgets already exist when they are bound.
        ZORVAN::ZorvanWidgetFactory factory;
        (void)factory.create(this, ZORVAN::SaveLoadSlotLooks::saveLoadTable());
        // The view works on a list owned by this host, so the tests can read and change rows,
        // storageReady and rootPath directly.
        files = &list;
        bindWidgets();
    }
    // Holds the folder arguments in call order, with ".." for going up. An unchanged size shows
    // that a handler asked for no folder change.
    std::vector<std::string> folderChanges;
    ZORVAN::SaveLoadFileList list;

protected:
    // The request is recorded before the list is looked up, so it counts even when there is no
    // list, in which case the failure code 0x80000000 comes back. The result is that of changeDir;
    // the outcome of the rescan is dropped.
    HResult changeFolder(const std::string& folder) override
    {
        folderChanges.push_back(folder);
        MMSFUNC::ExclusiveFileList* l = ZORVAN::ZorvanFileListFacade().getFileList();
        // As the device control does: change, then list the new folder.
        const HResult r = l != nullptr ? l->changeDir(folder.c_str(), true) : 0x80000000u;
        if (l != nullptr) {
            (void)l->rescan();
        }
        return r;
    }
};

// A null string from the variant becomes an empty one, because a std::string must not be built
// from a null pointer.
std::string text(const HVariant& v) { return v.toString() != nullptr ? v.toString() : ""; }

// Gives each test a fresh temporary folder, opened as the project file list, and one host view
// listing it. The tests call the view's handlers directly and then look at its rows, the recorded
// openings, the raised warnings and the files on disk.
class SaveLoadScreen : public ModelPagesTest::ModelPages {
protected:
    void SetUp() override
    {
        ModelPages::SetUp();
        ASSERT_TRUE(storage.isValid());
        root = storage.path();
        // The folders come before the files, because opening a QFile for writing does not create a
        // missing parent folder.
        for (const char* folder : {"Alpha", "Beta", "Gamma", "Shows", "Sub", "Shows/Inner"}) {
            ASSERT_TRUE(QDir(root).mkpath(QLatin1String(folder)));
        }
        for (const char* file : {"Show.qzf", "Encore.qzf", "notes.txt", "Shows/Act1.qzf", "Shows/Show.qzf"}) {
            writeFile(file, "project");
        }
        ASSERT_EQ(ZORVAN::openProjectFileList(root.toUtf8().constData(), nullptr), 0u);
        // The current services are saved and only the fileList entry of a copy is replaced, so the
        // other services stay as they were and TearDown can put the whole set back.
        previousServices = ZORVAN::getLinkServices();
        ZORVAN::ZorvanLinkServices services = previousServices;
        services.fileList = []() -> MMSFUNC::IFileList* { return ZORVAN::ZorvanFileListFacade().getFileList(); };
        ZORVAN::setLinkServices(services);
        // The copy buffer may already exist. ownBuffer notes that this fixture created it, so
        // TearDown destroys only its own; the buffer is cleared either way, so a test does not
        // start with an earlier copy in it.
        if (!ZORVAN::ZorvanCopyBuffer::exists()) {
            ASSERT_EQ(ZORVAN::ZorvanCopyBuffer::create(), 0u);
            ownBuffer = true;
        }
        (void)ZORVAN::ZorvanCopyBuffer::clear();
        ZORVAN::registerSceneMetaTypes();
        screen->add<SaveLoadHost>("LayerService", "View_SettingSaveLoad");
        ASSERT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_SettingSaveLoad"), QVariantMap(), false)));
        settle();
        view = screen->view<SaveLoadHost>("View_SettingSaveLoad");
        ASSERT_NE(view, nullptr);
        // The storage state is set by hand: the list must count as ready and know its root before
        // the table is attached and the first reload runs.
        view->list.storageReady = true;
        view->list.rootPath = root.toStdString();
        ASSERT_NE(view->attachTable(), nullptr);
        view->reloadList(true);
        view->setBusy(false);
    }
    void TearDown() override
    {
        // The pointer is dropped before the screen that holds the view is reset. The view goes
        // first, while the services, the copy buffer and the project file list are still in place.
        view = nullptr;
        screen.reset();
        if (ownBuffer) {
            (void)ZORVAN::ZorvanCopyBuffer::destroy();
        }
        // The saved services return before the list is closed, so the lambda installed in SetUp is
        // out of use by then.
        ZORVAN::setLinkServices(previousServices);
        (void)ZORVAN::closeProjectFileList();
        // The paste test makes this file read-only. Mode 0644 gives the owner write permission
        // back before the temporary folder is removed; for the other tests it changes nothing that
        // matters.
        const QString shows = root + QStringLiteral("/Shows/Show.qzf");
        (void)::chmod(shows.toUtf8().constData(), 0644);
        ModelPages::TearDown();
    }
    // Registers the three views that the screen opens, so that log() keeps the arguments of each
    // opening. A test that leaves this call out sees the openings fail instead.
    void recordDialogs()
    {
        screen->record("LayerIncoming", "View_KeyboardSaveLoad", false);
        screen->record("LayerConfirmation", "View_ConfirmSaveLoad", false);
        screen->record("LayerIncoming", "View_SettingLoadFilter", false);
    }
    // The name is relative to the storage root and its folder must exist. An existing file is
    // truncated, so the new content replaces the old completely. A failed assertion leaves only
    // this helper, not the calling test.
    void writeFile(const char* name, const char* content)
    {
        QFile f(root + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(content), static_cast<qint64>(std::strlen(content)));
    }
    // A file that is missing and one that is empty both give an empty array, so the tests compare
    // with non-empty content.
    QByteArray readFile(const char* name)
    {
        QFile f(root + QLatin1Char('/') + QLatin1String(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Finds the first row whose full name, extension included, matches exactly, or gives -1. The
    // index belongs to the present order of the rows, so it has to be looked up again after a
    // sort, a reload or a folder change.
    int rowOf(const char* name)
    {
        for (std::size_t i = 0; i < view->list.rows.size(); ++i) {
            if (text(view->list.rows[i].fileName) == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    void selectRow(const char* name)
    {
        const int r = rowOf(name);
        ASSERT_GE(r, 0) << name;
        (void)view->table->setSelected(r, false);
    }
    // The host's refresh after a keyboard, confirmation or folder change.
    void refresh()
    {
        view->reloadList(true);
        view->setBusy(false);
    }
    std::string selectedName()
    {
        // Starting at -1 makes "nothing selected" recognisable; the returned row is read only when
        // the list has reported an index.
        std::int32_t at = -1;
        const FileItemCache& row = view->list.selected(&at);
        return at >= 0 ? text(row.fileName) : std::string();
    }
    // Counts the openings since the test began. The count is never reset, so later checks in a
    // test compare with a running total.
    std::size_t opened(const char* name) { return log(name).opened.size(); }

    // Deletes the folder when the fixture object is destroyed, which is after TearDown.
    QTemporaryDir storage;
    QString root;
    SaveLoadHost* view = nullptr;
    ZORVAN::ZorvanLinkServices previousServices;
    bool ownBuffer = false;
};

TEST_F(SaveLoadScreen, TheVolumeLabelIsCutToElevenCharactersAndPassedOnlyAsText)
{
    ZORVAN::ZorvanStorageOperator op(nullptr, root);
    view->setStorageOperator(&op);
    auto* label = view->findChild<UIWidgets::PALabel*>(QStringLiteral("LabelVolumeLabel"));
    ASSERT_NE(label, nullptr);
    struct Case {
        const char* label;
        const char* cut;
        const char* shown;
    };
    // The cut takes eleven characters and then trims: "SHOW DRIVE 2024" becomes "SHOW DRIVE " and
    // loses its last space. Blanks alone trim to an empty label, which is shown as NO NAME. In the
    // last case the first eleven characters are exactly "$(rm -rf ~)", and they must arrive
    // unchanged as plain text.
    const Case cases[] = {{"SHOW DRIVE 2024", "SHOW DRIVE", "SHOW DRIVE"},
                          {"           ", "", "NO NAME"},
                          {"", "", "NO NAME"},
                          {"FOH", "FOH", "FOH"},
                          {"$(rm -rf ~)`id`;|", "$(rm -rf ~)", "$(rm -rf ~)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        op.labelValid = true;
        op.label = QString::fromUtf8(c.label);
        EXPECT_EQ(view->volumeLabel(), QString::fromUtf8(c.cut));
        // Reports the label query as finished with exit code 0, which makes the view take over the
        // label and write it to the widget.
        view->onStorageOperateFinished(ZORVAN::ZorvanStorageOperator::kIdLabel, 0, QProcess::NormalExit);
        EXPECT_TRUE(view->labelKnown());
        EXPECT_EQ(label->text(), QString::fromUtf8(c.shown));
    }
    // Without a ready list the label is empty.
    view->list.storageReady = false;
    // The operator still holds a valid label here, so the empty result comes from the list not
    // being ready. The widget then shows nothing at all, not NO NAME.
    EXPECT_TRUE(view->volumeLabel().isEmpty());
    ASSERT_EQ(view->updateVolumeLabel(), 0u);
    EXPECT_TRUE(label->text().isEmpty());
    // The operator is local to this test while the view lives until TearDown, so the view must let
    // go of it before it is destroyed.
    view->setStorageOperator(nullptr);
}

TEST_F(SaveLoadScreen, HeadersPlaceTheirSortMarkAndToggleOnlyTheCurrentColumn)
{
    struct Mark {
        std::int32_t tag;
        int textWidth;
        int x;
        std::int32_t column;
    };
    // The column is the tag minus 4. Tag 5 keeps its mark at 16 whatever the text width; tags 6 to
    // 8 put it 14 behind the text, as 60 gives 74; tag 9 puts it 40 behind, as 10 gives 50.
    const Mark marks[] = {{5, 0, 16, 1}, {5, 80, 16, 1}, {6, 60, 74, 2}, {7, 55, 69, 3}, {8, 30, 44, 4}, {9, 10, 50, 5}};
    for (const Mark& m : marks) {
        SCOPED_TRACE(m.tag);
        // Both outputs start at -1, a value no case expects, so an output left unwritten fails the
        // check.
        int x = -1;
        std::int32_t column = -1;
        ASSERT_TRUE(View_SettingSaveLoad::headerMark(m.tag, m.textWidth, &x, &column));
        EXPECT_EQ(x, m.x);
        EXPECT_EQ(column, m.column);
    }
    // Tag 4 lies just below the first header and is refused; null outputs are acceptable for it.
    EXPECT_FALSE(View_SettingSaveLoad::headerMark(4, 10, nullptr, nullptr));

    // Comments to sort by; "File Name" sorts first.
    const std::pair<const char*, const char*> comments[] = {
        {"Show.qzf", "b-side"}, {"Encore.qzf", "a-side"}, {"notes.txt", "c-side"}};
    // The comments go straight into the cached rows and not into the files. The checks below find
    // them again after each release, so sorting has to rearrange these rows and keep their
    // contents.
    for (const auto& c : comments) {
        view->list.rows[static_cast<std::size_t>(rowOf(c.first))].comment = HVariant(c.second, 7);
    }
    auto* name = view->findChild<UIWidgets::PAButton*>(QStringLiteral("ButtonHeaderName"));
    auto* comment = view->findChild<UIWidgets::PAButton*>(QStringLiteral("ButtonHeaderComment"));
    ASSERT_TRUE(name != nullptr && comment != nullptr);
    view->releaseListHeaderButton(name);
    EXPECT_EQ(view->currentSortColumn(), 2);
    // Collects the comments in row order and skips rows without one, so folders do not disturb the
    // comparison.
    auto commentOrder = [this]() {
        std::vector<std::string> order;
        for (const FileItemCache& r : view->list.rows) {
            if (!text(r.comment).empty()) {
                order.push_back(text(r.comment));
            }
        }
        return order;
    };
    view->releaseListHeaderButton(comment);
    EXPECT_EQ(view->currentSortColumn(), 3);
    // A sort direction of false means ascending and true means descending, as the two orders
    // checked here show.
    EXPECT_FALSE(view->list.sortDirection());
    EXPECT_EQ(commentOrder(), (std::vector<std::string>{"a-side", "b-side", "c-side"}));
    view->releaseListHeaderButton(comment);
    EXPECT_TRUE(view->list.sortDirection());
    EXPECT_EQ(commentOrder(), (std::vector<std::string>{"c-side", "b-side", "a-side"}));
    view->releaseListHeaderButton(comment);
    EXPECT_FALSE(view->list.sortDirection());
    // Another column starts ascending.
    view->releaseListHeaderButton(comment);
    // The release before this one, the fourth on the comment header, turned that column to
    // descending. The false expected below therefore shows that changing column resets the
    // direction and does not carry it over.
    view->releaseListHeaderButton(name);
    EXPECT_EQ(view->currentSortColumn(), 2);
    EXPECT_FALSE(view->list.sortDirection());
    EXPECT_EQ(View_SettingSaveLoad::sortMarkPicture(true, false), QStringLiteral(":/Service/Scene/scn_title_sort_down"));
}

TEST_F(SaveLoadScreen, FoldersOpenOnReleaseAndGoingUpSelectsTheFolderLeftSecondFromTheTop)
{
    view->releaseListHeaderButton(view->findChild<UIWidgets::PAButton*>(QStringLiteral("ButtonHeaderName")));
    auto* up = view->findChild<UIWidgets::PAButton*>(QStringLiteral("ButtonUpDir"));
    ASSERT_NE(up, nullptr);
    EXPECT_FALSE(up->isEnabled());
    // Calling the handler directly bypasses the disabled button, so the handler itself has to
    // refuse to go above the root.
    view->releaseButtonUpDir(up);
    EXPECT_TRUE(view->folderChanges.empty());
    EXPECT_FALSE(view->isBusy());

    // A file row opens nothing.
    view->releasedCell(nullptr, static_cast<UIWidgets::hsize32_t>(rowOf("Show.qzf")));
    EXPECT_TRUE(view->folderChanges.empty());
    EXPECT_FALSE(view->isBusy());
    // Row 999 is far past the end of the list; such an index must be ignored and leave the screen
    // idle.
    view->releasedCell(nullptr, 999);
    EXPECT_FALSE(view->isBusy());

    view->releasedCell(nullptr, static_cast<UIWidgets::hsize32_t>(rowOf("Shows")));
    // Folders are named from the storage root, so the argument is "/Shows" and not the path of the
    // temporary folder.
    ASSERT_EQ(view->folderChanges, (std::vector<std::string>{"/Shows"}));
    // Opening a folder leaves the screen busy and the table disabled until the host reloads the
    // list, which refresh() does here.
    EXPECT_TRUE(view->isBusy());
    EXPECT_FALSE(view->table->isEnabled());
    refresh();
    EXPECT_FALSE(view->isBusy());
    EXPECT_GE(rowOf("Act1.qzf"), 0);
    EXPECT_TRUE(up->isEnabled());
    view->releasedCell(nullptr, static_cast<UIWidgets::hsize32_t>(rowOf("Inner")));
    EXPECT_EQ(view->folderChanges.back(), "/Shows/Inner");
    refresh();

    view->releaseButtonUpDir(up);
    EXPECT_EQ(view->folderChanges.back(), "..");
    EXPECT_TRUE(view->isBusy());
    refresh();
    // Going up selects the folder just left. The second step up checks that this holds again one
    // level higher, with Shows selected at the root.
    EXPECT_EQ(selectedName(), "Inner");
    view->releaseButtonUpDir(up);
    refresh();
    EXPECT_EQ(selectedName(), "Shows");
    const int shows = rowOf("Shows");
    // The offset below counts one row less than the index, so the folder must not be the first
    // row.
    ASSERT_GE(shows, 1);
    // One row stays visible above the selected folder. With the folder at index 3, for example,
    // the offset is two row pitches and the folder stands second in the view.
    EXPECT_EQ(view->table->offsetValue(), (shows - 1) * View_SettingSaveLoad::kRowPitch);
}

TEST_F(SaveLoadScreen, WhileBusyNoButtonOrMenuEntryDoesAnything)
{
    recordDialogs();
    // The preparation makes sure that the handlers would have work to do if the screen were idle:
    // a file is in the copy buffer, its name is free in Shows, formatting is enabled and a project
    // is selected. Otherwise the checks for "nothing happened" would prove little.
    selectRow("notes.txt");
    view->menuCopy();
    ASSERT_TRUE(ZORVAN::ZorvanCopyBuffer::canPasteFiles(nullptr));
    view->releasedCell(nullptr, static_cast<UIWidgets::hsize32_t>(rowOf("Shows")));
    refresh();
    view->formatCondition = 1;
    view->formatFlag = true;
    selectRow("Act1.qzf");
    view->setBusy(true);
    // Entering Shows has already recorded one folder change, so the later check compares with this
    // count and not with zero.
    const std::size_t changes = view->folderChanges.size();
    // A copy of the raised warnings, because a busy screen must ignore the actions silently and
    // not answer with a message.
    const auto before = warnings->raised;
    view->releaseButtonSave(nullptr);
    view->releaseButtonSaveAs(nullptr);
    view->releaseButtonLoad(nullptr);
    view->releaseButtonEdit(nullptr);
    view->releaseButtonUpDir(nullptr);
    view->menuMakeDir();
    view->menuDelete();
    view->menuPaste();
    view->menuDiskFormat();
    view->releasedCell(nullptr, static_cast<UIWidgets::hsize32_t>(rowOf("Inner")));
    settle();
    // The counts cannot be negative, so a sum of zero means that none of the three views was
    // opened.
    EXPECT_EQ(opened("View_KeyboardSaveLoad") + opened("View_ConfirmSaveLoad") + opened("View_SettingLoadFilter"), 0u);
    EXPECT_EQ(view->folderChanges.size(), changes);
    EXPECT_EQ(warnings->raised, before);
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/Shows/notes.txt")));
    // Idle again, the same buttons work.
    view->setBusy(false);
    view->menuDiskFormat();
    settle();
    ASSERT_EQ(opened("View_KeyboardSaveLoad"), 1u);
    const QVariantMap& format = log("View_KeyboardSaveLoad").opened.back();
    EXPECT_EQ(format.value(QStringLiteral("_Mode")).toString(), QStringLiteral("format"));
    EXPECT_TRUE(format.value(QStringLiteral("_TargetStorage")).canConvert<ZORVAN::StorageInfo>());
    // Opening a view makes the screen busy again, so a second action has to wait until the host
    // sets it idle.
    EXPECT_TRUE(view->isBusy());
}

TEST_F(SaveLoadScreen, EditOpensTheKeyboardInTheModeOfTheRowAndProtectedRowsOnlyWarn)
{
    recordDialogs();
    struct Case {
        const char* row;
        const char* mode;
        const char* name;
        bool comment;
    };
    // A project is edited by its name without the extension and brings its comment along. Other
    // files keep the extension in the name, and neither they nor folders pass a comment.
    const Case cases[] = {{"Show.qzf", "edit", "Show", true},
                          {"notes.txt", "renameOtherFile", "notes.txt", false},
                          {"Gamma", "renameDir", "Gamma", false}};
    std::size_t count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        selectRow(c.row);
        view->releaseButtonEdit(nullptr);
        settle();
        ASSERT_EQ(opened("View_KeyboardSaveLoad"), ++count);
        const QVariantMap& args = log("View_KeyboardSaveLoad").opened.back();
        EXPECT_EQ(args.value(QStringLiteral("_Mode")).toString(), QLatin1String(c.mode));
        EXPECT_EQ(args.value(QStringLiteral("_Name")).toString(), QLatin1String(c.name));
        EXPECT_EQ(args.contains(QStringLiteral("_Comment")), c.comment);
        EXPECT_TRUE(args.value(QStringLiteral("_Handle")).value<MMSFUNC::ListItemHandle>().isValid());
        EXPECT_TRUE(view->isBusy());
        // The opened keyboard left the screen busy; without this the next case would be ignored.
        view->setBusy(false);
    }
    // A protected project: Edit, Save and Delete only warn.
    selectRow("Show.qzf");
    // Locking changes the file on disk, so the list is reloaded before flag is checked, and the
    // mode is set back at the end of the test.
    view->toggledLock(*view->findChild<UIWidgets::PAButton*>(QStringLiteral("ButtonEdit")),
                      static_cast<UIWidgets::hsize32_t>(rowOf("Show.qzf")));
    refresh();
    selectRow("Show.qzf");
    ASSERT_EQ(view->list.rows[static_cast<std::size_t>(rowOf("Show.qzf"))].flag, 1);
    view->releaseButtonEdit(nullptr);
    view->releaseButtonSave(nullptr);
    view->menuDelete();
    settle();
    // One warning from each of the three handlers; the unchanged view counts below show that none
    // of them went on to open anything.
    EXPECT_EQ(warnings->count("WMID_FILE_PROTECTED_ERROR"), 3);
    EXPECT_EQ(opened("View_KeyboardSaveLoad"), count);
    EXPECT_EQ(opened("View_ConfirmSaveLoad"), 0u);
    EXPECT_FALSE(view->isBusy());
    (void)::chmod((root + QStringLiteral("/Show.qzf")).toUtf8().constData(), 0644);
}

TEST_F(SaveLoadScreen, SaveLoadAndDeleteOpenTheirViewsWithTheRow)
{
    recordDialogs();
    selectRow("Encore.qzf");
    view->releaseButtonSave(nullptr);
    settle();
    ASSERT_EQ(opened("View_ConfirmSaveLoad"), 1u);
    // A copy of the arguments, so it does not depend on the log, which grows with the next
    // openings.
    const QVariantMap save = log("View_ConfirmSaveLoad").opened.back();
    EXPECT_EQ(save.value(QStringLiteral("_Mode")).toString(), QStringLiteral("save"));
    EXPECT_EQ(save.value(QStringLiteral("_Name")).toString(), QStringLiteral("Encore"));
    view->setBusy(false);
    view->releaseButtonLoad(nullptr);
    settle();
    ASSERT_EQ(opened("View_SettingLoadFilter"), 1u);
    // Loading hands over the whole cached row, whose file name keeps its extension, while the save
    // view above gets only "Encore".
    const FileItemCache loaded =
        log("View_SettingLoadFilter").opened.back().value(QStringLiteral("_ItemCache")).value<FileItemCache>();
    EXPECT_EQ(text(loaded.fileName), "Encore.qzf");
    view->setBusy(false);
    view->menuDelete();
    settle();
    ASSERT_EQ(opened("View_ConfirmSaveLoad"), 2u);
    EXPECT_EQ(log("View_ConfirmSaveLoad").opened.back().value(QStringLiteral("_Mode")).toString(),
              QStringLiteral("delete"));
    view->setBusy(false);
    // Save and Load do nothing for a folder; a folder may be deleted.
    selectRow("Beta");
    // A folder is selected and the screen is idle, so it is the kind of row that stops these two
    // handlers. The totals below stay at 2 and 1.
    view->releaseButtonSave(nullptr);
    view->releaseButtonLoad(nullptr);
    settle();
    EXPECT_EQ(opened("View_ConfirmSaveLoad"), 2u);
    EXPECT_EQ(opened("View_SettingLoadFilter"), 1u);
    EXPECT_TRUE(view->canDeleteSelected());
}

TEST_F(SaveLoadScreen, LoadWithoutTheFileLoadRightIsDenied)
{
    recordDialogs();
    MMSFUNC::installUserLevelImplsForQZ();
    // The right is set to zero before the user levels are finalized and initialized again, so that
    // the new initialization finds the changed value.
    ASSERT_EQ(memory->set(5, "UserAccount/QZ/UserLevel/General/FileLoad", HVariant(std::uint32_t(0)), {0, 0, 0, 0, 0}),
              0u);
    (void)ZORVAN::ZorvanUserLevel::finalize();
    ASSERT_EQ(ZORVAN::ZorvanUserLevel::initialize(), 0u);
    selectRow("Encore.qzf");
    view->releaseButtonLoad(nullptr);
    settle();
    EXPECT_EQ(warnings->count("WMID_PERMISSION_DENIED"), 1);
    EXPECT_EQ(opened("View_SettingLoadFilter"), 0u);
    EXPECT_FALSE(view->isBusy());
}

TEST_F(SaveLoadScreen, AViewThatCannotOpenSaysSoAndLeavesTheScreenIdle)
{
    // No keyboard or confirmation is registered.
    selectRow("Encore.qzf");
    view->releaseButtonSaveAs(nullptr);
    view->menuMakeDir();
    view->releaseButtonSave(nullptr);
    // One warning for each of the three attempts. A failed opening must not leave the screen busy,
    // since no view would be there to end that state.
    EXPECT_EQ(warnings->count("WMID_OPERATION_FAILED"), 3);
    EXPECT_FALSE(view->isBusy());
    EXPECT_TRUE(view->table->isEnabled());
}

// Pasting never copies a file onto itself and never replaces an entry of
// the pasted name without a question; a protected entry refuses the paste.
TEST_F(SaveLoadScreen, PasteRefusesItsOwnFolderAndAsksBeforeMeetingAnyEntryOfItsName)
{
    recordDialogs();
    // Into the folder it came from: refused, nothing written, nothing asked.
    selectRow("Show.qzf");
    view->menuCopy();
    EXPECT_EQ(warnings->count("WMID_MENU_GENERIC_COPY"), 1);
    // The paste entry stays enabled even in the source folder, so the refusal has to come from
    // menuPaste itself.
    ASSERT_TRUE(view->contextMenu()->item(View_SettingSaveLoad::kMenuPaste)->enabled);
    view->menuPaste();
    settle();
    EXPECT_EQ(warnings->count("WMID_OPERATION_FAILED"), 1);
    EXPECT_EQ(warnings->count("WMID_MENU_GENERIC_PASTE"), 0);
    EXPECT_EQ(opened("View_ConfirmSaveLoad"), 0u);
    EXPECT_EQ(readFile("Show.qzf"), QByteArray("project"));

    // A file of another kind meets a file of its name: the question comes.
    writeFile("Shows/notes.txt", "keep");
    selectRow("notes.txt");
    view->menuCopy();
    view->releasedCell(nullptr, static_cast<UIWidgets::hsize32_t>(rowOf("Shows")));
    refresh();
    view->menuPaste();
    settle();
    ASSERT_EQ(opened("View_ConfirmSaveLoad"), 1u);
    EXPECT_EQ(log("View_ConfirmSaveLoad").opened.back().value(QStringLiteral("_Mode")).toString(),
              QStringLiteral("paste"));
    // The target holds "keep" and the copied file "project", so an overwrite before the question
    // is answered would show here.
    EXPECT_EQ(readFile("Shows/notes.txt"), QByteArray("keep"));
    view->setBusy(false);

    // A protected project of the pasted name: only the warning.
    view->releaseButtonUpDir(nullptr);
    refresh();
    selectRow("Show.qzf");
    view->menuCopy();
    view->releasedCell(nullptr, static_cast<UIWidgets::hsize32_t>(rowOf("Shows")));
    refresh();
    // The protection is set after the refresh, because the row index must belong to the listing of
    // Shows.
    ASSERT_EQ(view->list.setReadOnly(rowOf("Show.qzf"), true), 0u);
    view->menuPaste();
    settle();
    EXPECT_EQ(warnings->count("WMID_FILE_PROTECTED_ERROR"), 1);
    // The count still stands at 1 from the notes.txt question, so the protected entry was refused
    // without asking.
    EXPECT_EQ(opened("View_ConfirmSaveLoad"), 1u);
    EXPECT_EQ(readFile("Shows/Show.qzf"), QByteArray("project"));

    // Into a folder without that name: pasted.
    view->releasedCell(nullptr, static_cast<UIWidgets::hsize32_t>(rowOf("Inner")));
    refresh();
    view->menuPaste();
    EXPECT_EQ(warnings->count("WMID_MENU_GENERIC_PASTE"), 1);
    EXPECT_EQ(readFile("Shows/Inner/Show.qzf"), QByteArray("project"));
    // The next reload selects the pasted file.
    refresh();
    EXPECT_EQ(selectedName(), "Show.qzf");
}

}  // namespace
