// Screenshot scenes of the library and scene manager's tables over real QZ6
// items in a temporary folder, with the manager's own views, header,
// splitter, delegates and search fields:
//   tables         the Library tab's PC and console panes side by side;
//   colour-popup   the colour editor's pop-up open over the console table;
//   icon-popup     the icon editor's pop-up open over the console table;
//   extract-running the extraction dialog during a run;
//   extract-failed the extraction dialog after a run that failed.
// Usage: manager_tables_scene <scene> <output.png>.

#include "LibSceneManager/ZorvanEditorExtractProjectFile.h"
#include "LibSceneManager/ZorvanEditorItemDelegates.h"
#include "LibSceneManager/ZorvanEditorLibraryFileModel.h"
#include "LibSceneManager/ZorvanEditorQZModelLibrary.h"
#include "LibSceneManager/ZorvanEditorSearchLineEdit.h"
#include "LibSceneManager/ZorvanEditorSortFilterModel.h"
#include "LibSceneManager/ZorvanEditorTableView.h"
#include "ZorvanEditorSeams.h"
#include "project_file_support.h"

#include "ThreadRepository.h"
#include "manager_scene_memory.h"
#include "pc_header_reading_support.h"
#include "ZorvanLibraryListFacade.h"
#include "ZorvanProductInfo.h"
#include "ZorvanResources.h"
#include "devctrl_MMSMutex.h"
#include "hlib_variant.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_FieldFactory.h"
#include "mmsf_LibraryFilterImplForQZ.h"
#include "mmsf_LibraryItem.h"
#include "mmsf_LibraryItemImplForQZ.h"
#include "mmsf_LibraryList.h"
#include "mmsf_SceneItem.h"
#include "mmsf_SceneItemImplForQZ.h"
#include "zv_source_dir.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

using Lib = ZORVAN::ZorvanEditorQZModelLibrary;
using PcLib = ZORVAN::ZorvanEditorLibraryFileModel;

// Builds one library file at path: store puts in the kind, title, comment and category, setValue
// adds the other fields, and writeFile saves them. Each step is joined to ok with &&, so after the
// first failure no later field is set, writeFile is not called and the result is false. The folder
// has to exist already. An empty icon leaves Info/Icon as the store left it, while the colour is
// set even when it is empty.
bool mtsWrite(const QString& path, const char* kind, const char* title, const char* category, const char* comment,
              bool locked, const char* icon, const char* color)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
    // Declared before the item, which is given its address, so that it is destroyed after the
    // item.
    MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::LibraryItem item;
    if (item.create(&fields, folder.constData()) != 0 ||
        item.store(kind, 0, name.constData(), title, comment, category, "", 0) != 0) {
        return false;
    }
    bool ok = true;
    if (icon[0] != '\0') {
        // The length counts the closing zero byte: "Kick" is passed as 5 bytes.
        ok = ok && item.setValue("Info/Icon", nullptr, 0, HVariant(icon, static_cast<int>(std::strlen(icon)) + 1), 0) == 0;
    }
    ok = ok &&
         item.setValue("Info/Color", nullptr, 0, HVariant(color, static_cast<int>(std::strlen(color)) + 1), 0) == 0;
    // A fixed local time keeps the date the same from run to run. The fields are filled in UTC, so
    // in a zone two hours ahead of UTC the stored hour is 17, not 19.
    const QDateTime utc = QDateTime(QDate(2020, 3, 14), QTime(19, 30, 0), Qt::LocalTime).toUTC();
    const int parts[6] = {utc.date().year(), utc.date().month(),  utc.date().day(),
                          utc.time().hour(), utc.time().minute(), utc.time().second()};
    const char* const keys[6] = {"Info/TimeStamp/Year", "Info/TimeStamp/Month",  "Info/TimeStamp/Day",
                                 "Info/TimeStamp/Hour", "Info/TimeStamp/Minute", "Info/TimeStamp/Second"};
    // The year goes in as 16 bits because 2020 does not fit in 8. The other five parts are at most
    // 59 and go in as 8 bits.
    for (int i = 0; i < 6; ++i) {
        ok = ok && item.setValue(keys[i], nullptr, 0,
                                 i == 0 ? HVariant(static_cast<std::uint16_t>(parts[i]))
                                        : HVariant(static_cast<std::uint8_t>(parts[i])),
                                 0) == 0;
    }
    // Info/Protect is written for locked items only; the others keep what the store gave them.
    if (locked) {
        ok = ok && item.setValue("Info/Protect", nullptr, 0, HVariant(std::uint32_t{1}), 0) == 0;
    }
    return ok && item.writeFile() == 0;
}

// The scene counterpart of mtsWrite. No field is changed after the store, so there is no separate
// writeFile step. It returns false when create or store fails, and store is not tried after a
// failed create.
bool mtsScene(const QString& path, const char* title)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
    MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::SceneItem item;
    return item.create(&fields, folder.constData()) == 0 && item.store(name.constData(), "A00", title, "", "", 0) == 0;
}

// Runs the event loop for at least ms milliseconds, so that showing, layout, timers and posted
// events are handled; a plain sleep would hold them all back. Each round handles events for up to
// about 20 ms, so the wait can end a little late.
void mtsWait(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// grab() draws a widget with its children, but a pop-up is a window of its own and would be
// missing. It is therefore grabbed separately and painted at its offset from the window: a window
// at (100, 100) and a pop-up at (160, 200) put it at (60, 100). What lies outside the window's
// picture is cut off. With a null or hidden pop-up the result is the window alone.
QPixmap mtsShot(QWidget& window, QWidget* over)
{
    QPixmap shot = window.grab();
    if (over != nullptr && over->isVisible()) {
        QPainter painter(&shot);
        painter.drawPixmap(over->mapToGlobal(QPoint(0, 0)) - window.mapToGlobal(QPoint(0, 0)), over->grab());
    }
    return shot;
}

// The console library table with the Library tab's delegates.
void mtsConsoleDelegates(ZORVAN::ZorvanEditorTableView& view)
{
    // setItemDelegateForColumn does not take ownership, so each delegate gets the view as its
    // parent and is deleted with it.
    view.setItemDelegateForColumn(Lib::kColumnMark, new ZORVAN::ZorvanEditorCheckBoxDelegate(&view));
    view.setItemDelegateForColumn(Lib::kColumnTitle, new ZORVAN::ZorvanEditorStringDelegate(&view, 16, 0));
    view.setItemDelegateForColumn(Lib::kColumnProtect, new ZORVAN::ZorvanEditorLockDelegate(0, &view));
    view.setItemDelegateForColumn(Lib::kColumnCategory, new ZORVAN::ZorvanEditorCategoryComboBoxDelegate(&view));
    view.setItemDelegateForColumn(Lib::kColumnIcon, new ZORVAN::ZorvanEditorIconComboBoxDelegate(&view));
    view.setItemDelegateForColumn(Lib::kColumnColor, new ZORVAN::ZorvanEditorColorComboBoxDelegate(&view));
    view.setItemDelegateForColumn(Lib::kColumnRating, new ZORVAN::ZorvanEditorRatingDelegate(&view));
    view.setItemDelegateForColumn(Lib::kColumnComment, new ZORVAN::ZorvanEditorStringDelegate(&view, 32, 1));
    // The view must have its model by now, as both callers see to: the header ignores a width for
    // a column that it does not have yet.
    for (int c = 0; c < 9; ++c) {
        view.setColumnWidth(c, Lib::defaultColumnWidth(c));
    }
}

// Differs from the console table's set in having a delegate for the file name and none for a
// rating. The column numbers come from PcLib, so the two sets must not be swapped between the
// panes.
void mtsPcDelegates(ZORVAN::ZorvanEditorTableView& view)
{
    view.setItemDelegateForColumn(PcLib::kColumnMark, new ZORVAN::ZorvanEditorCheckBoxDelegate(&view));
    view.setItemDelegateForColumn(PcLib::kColumnFileName, new ZORVAN::ZorvanEditorFileNameDelegate(&view));
    view.setItemDelegateForColumn(PcLib::kColumnTitle, new ZORVAN::ZorvanEditorStringDelegate(&view, 16, 0));
    view.setItemDelegateForColumn(PcLib::kColumnProtect, new ZORVAN::ZorvanEditorLockDelegate(0, &view));
    view.setItemDelegateForColumn(PcLib::kColumnCategory, new ZORVAN::ZorvanEditorCategoryComboBoxDelegate(&view));
    view.setItemDelegateForColumn(PcLib::kColumnIcon, new ZORVAN::ZorvanEditorIconComboBoxDelegate(&view));
    view.setItemDelegateForColumn(PcLib::kColumnColor, new ZORVAN::ZorvanEditorColorComboBoxDelegate(&view));
    view.setItemDelegateForColumn(PcLib::kColumnComment, new ZORVAN::ZorvanEditorStringDelegate(&view, 32, 1));
    for (int c = 0; c < 9; ++c) {
        view.setColumnWidth(c, PcLib::defaultColumnWidth(c));
    }
}

// Searches the rows in the order the model gives them now, so it has to be called after sorting
// and filtering, and the row is valid until either changes. If the five titles sort
// alphabetically, "Hall Return" is row 0 and "Kick In" row 1. A title that is not found also gives
// 0. The title column is the console model's.
int mtsRowOfTitle(const QAbstractItemModel& model, const char* title)
{
    for (int r = 0; r < model.rowCount(); ++r) {
        if (model.index(r, Lib::kColumnTitle).data().toString() == QLatin1String(title)) {
            return r;
        }
    }
    return 0;
}

// Sets up the one scene asked for, grabs it into shot and saves it at the end, which the scenes
// share. The library lists must be open, since the console model reads bank 0 before the scene is
// chosen. Returns 0 once the picture is saved, 1 when a step fails and 2 for an unknown scene
// name.
int mtsDraw(const QString& scene, const QString& output, const QDir& root)
{
    QPixmap shot;
    // Parent of the sort model below. Both are on the stack, so the parent must come first: the
    // model is then destroyed before it and takes itself off its list of children.
    QObject page;
    ZORVAN::ZorvanEditorSortFilterModelQZLib consoleSort(&page);
    if (consoleSort.selectBank(0) != 0) {
        return 1;
    }
    consoleSort.setFilterColumns({Lib::kColumnTitle, Lib::kColumnComment});
    if (scene == QLatin1String("tables")) {
        PcLib pcModel;
        (void)pcModel.setCurrentPath(root.filePath(QStringLiteral("pc")));
        // The rows with their headers, as the pane shows them once read.
        if (!LibSceneTest::refreshAndRead(pcModel)) {
            // Not an end to the run: the picture is still made with the rows as they are.
            std::fprintf(stderr, "the headers did not come\n");
        }
        ZORVAN::ZorvanEditorSortFilterModelPCFile pcSort(PcLib::kColumnFileName);
        pcSort.setSourceModel(&pcModel);
        // Declared after both PC models, so the views inside it are destroyed before the models
        // they show. The panes are created without a parent; the layouts and addWidget hand them
        // and their contents over to the splitter.
        ZORVAN::ZorvanEditorSplitter splitter;
        auto* left = new QWidget;
        auto* leftLayout = new QVBoxLayout(left);
        auto* pcSearch = new ZORVAN::ZorvanEditorSearchLineEdit;
        auto* pcView = new ZORVAN::ZorvanEditorTableView;
        pcView->setObjectName(QStringLiteral("tableViewPC"));
        pcView->setModel(&pcSort);
        pcView->folderDropIndicator = true;
        mtsPcDelegates(*pcView);
        pcView->sortByColumn(PcLib::kColumnFileName, Qt::AscendingOrder);
        leftLayout->addWidget(pcSearch);
        leftLayout->addWidget(pcView);
        auto* right = new QWidget;
        auto* rightLayout = new QVBoxLayout(right);
        auto* qzSearch = new ZORVAN::ZorvanEditorSearchLineEdit;
        // Nothing here connects the field to the model, so the same text is passed to consoleSort
        // by hand below. An "o" occurs in the title "Lead Vocal" and in the comment of "Sub Feed",
        // but in neither column of "Kick In".
        qzSearch->setText(QStringLiteral("o"));
        auto* qzView = new ZORVAN::ZorvanEditorTableViewQZ;
        qzView->setObjectName(QStringLiteral("tableViewQZ"));
        qzView->setModel(&consoleSort);
        mtsConsoleDelegates(*qzView);
        qzView->sortByColumn(Lib::kColumnTitle, Qt::AscendingOrder);
        consoleSort.setSearchText(qzSearch->text());
        rightLayout->addWidget(qzSearch);
        rightLayout->addWidget(qzView);
        splitter.addWidget(left);
        splitter.addWidget(right);
        splitter.setHandleWidth(14);
        // With the handle's 14 pixels taken off, 1486 pixels of width are left for the two panes.
        splitter.resize(1500, 330);
        splitter.show();
        mtsWait(150);
        // The row numbers are those of the sorted and filtered models, not of the files on disk.
        qzView->selectRow(0);
        pcView->selectRow(1);
        mtsWait(100);
        shot = splitter.grab();
    } else if (scene == QLatin1String("colour-popup") || scene == QLatin1String("icon-popup")) {
        ZORVAN::ZorvanEditorTableViewQZ view;
        view.setModel(&consoleSort);
        mtsConsoleDelegates(view);
        view.sortByColumn(Lib::kColumnTitle, Qt::AscendingOrder);
        view.resize(760, 330);
        view.show();
        view.activateWindow();
        mtsWait(200);
        const bool colour = scene == QLatin1String("colour-popup");
        // The index has to come from consoleSort, the model the view shows; an index of its source
        // model would not fit the view.
        const QModelIndex index =
            consoleSort.index(mtsRowOfTitle(consoleSort, colour ? "Kick In" : "Hall Return"),
                              colour ? Lib::kColumnColor : Lib::kColumnIcon);
        view.setCurrentIndex(index);
        view.edit(index);
        mtsWait(300);
        // An editor exists only while a cell is edited, and findChild searches all levels below
        // the view, so this finds the combo box that edit() opened. Null means that no such editor
        // was opened.
        auto* combo = view.findChild<QComboBox*>();
        if (combo == nullptr) {
            std::fprintf(stderr, "no editor opened\n");
            return 1;
        }
        // The pop-up is opened here only if it is not already showing by the end of the wait.
        if (!combo->view()->isVisible()) {
            combo->showPopup();
            mtsWait(200);
        }
        // The list's window() is the pop-up's own top-level window, frame included, which mtsShot
        // needs for the position.
        shot = mtsShot(view, combo->view()->window());
    } else if (scene == QLatin1String("extract-running") || scene == QLatin1String("extract-failed")) {
        const QString source = root.filePath(QStringLiteral("source"));
        (void)QDir().mkpath(source);
        (void)mtsWrite(QDir(source).filePath(QStringLiteral("1.qzp")), "CH", "Bass DI", "Others", "", false, "DirectBox",
                       "Blue");
        (void)mtsScene(QDir(source).filePath(QStringLiteral("2.qzs")), "Opening");
        (void)mtsScene(QDir(source).filePath(QStringLiteral("3.qzs")), "Escape");
        // Each block names a file and the folder it lies in, which is why the files are made
        // before the project.
        QList<LibSceneTest::ProjectBlock> blocks = {{"Library:B", QStringLiteral("1.qzp"), source},
                                                    {"Scene:A", QStringLiteral("2.qzs"), source}};
        if (scene == QLatin1String("extract-failed")) {
            // A stored name that would leave its folder.
            (void)QDir().mkpath(QDir(source).filePath(QStringLiteral("sub")));
            // Seen from source/sub the name leads to source/3.qzs, a file that exists, so the
            // block can be written although its name points out of its folder. The folder sub must
            // exist for the ".." to resolve.
            blocks.append({"Scene:A", QStringLiteral("../3.qzs"), QDir(source).filePath(QStringLiteral("sub"))});
        }
        const QString project = root.filePath(QStringLiteral("projects/Spring Tour.qzf"));
        (void)QDir().mkpath(root.filePath(QStringLiteral("projects")));
        if (!LibSceneTest::writeProjectFile(project, blocks)) {
            std::fprintf(stderr, "cannot write the project\n");
            return 1;
        }
        ZORVAN::ZorvanEditorExtractProjectFileDlg dialog(nullptr, project);
        dialog.show();
        mtsWait(150);
        // No extraction is started for this picture. The dialog is disabled and given one progress
        // report by hand, so the result does not depend on how fast a run goes. The counts are
        // made up for the picture; the project itself has two blocks.
        if (scene == QLatin1String("extract-running")) {
            dialog.setEnabled(false);
            dialog.onProgress(0, 1, 3, "Bass DI.qzp", "Extracting files...", false);
        } else {
            // Answers each question with 0 in place of a message box, which would wait for a user.
            // It has to be set before the click, because click() calls the button's handlers
            // before it returns.
            ZORVAN::ZorvanEditorSeams::instance().question = [](QWidget*, const QString&, const QString&,
                                                                const QStringList&, int) { return 0; };
            dialog.findChild<QPushButton*>(QStringLiteral("buttonExtract"))->click();
        }
        mtsWait(100);
        shot = dialog.grab();
    } else {
        std::fprintf(stderr, "unknown scene %s\n", qPrintable(scene));
        return 2;
    }
    // The picture format follows from the suffix of the output name, so a suffix that Qt cannot
    // write ends here as well.
    if (shot.isNull() || !shot.save(output)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
        return 1;
    }
    std::printf("editor-manager-%s: %s\n", qPrintable(scene), qPrintable(output));
    return 0;
}

}  // namespace

// Prepares resources, memory and scene rules, fills a temporary folder, opens the library lists on
// it, draws the scene and takes everything down in turn. The exit code is 2 for missing arguments
// or an unknown scene, 1 for a failed step and 0 for a saved picture.
int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s tables|colour-popup|icon-popup|extract-running|extract-failed <output.png>\n",
                     argv[0]);
        return 2;
    }
    const QString scene = QString::fromLocal8Bit(argv[1]);
    // The output is the last argument and the scene the first, so anything between them is
    // ignored.
    const QString output = QFileInfo(QString::fromLocal8Bit(argv[argc - 1])).absoluteFilePath();
    int count = 1;
    // Qt sees the program name alone, not the scene or the output path. QApplication keeps
    // references to count and args, so both must outlive it.
    char* args[] = {argv[0], nullptr};
    QApplication app(count, args);
    QApplication::setApplicationName(QStringLiteral("QZ Editor"));
    if (hlib_failed(ZORVAN::registerResources())) {
        std::fprintf(stderr, "cannot register the pictures\n");
        return 1;
    }
    // Declared outside the block below, so it is still there while the lists are closed and the
    // registrations undone.
    ManagerSceneMemory memory;
    if (!memory.ok()) {
        std::fprintf(stderr, "cannot load %s\n", memory.failedFile().c_str());
        return 1;
    }
    MMSFUNC::installSceneRulesForQZ();

    int result = 1;
    {
        // The folder is deleted at the end of this block, after closeLibraryLists, so the lists do
        // not lose their files while they are open.
        QTemporaryDir dir;
        const QDir root(dir.path());
        // Temporary files that Qt makes from here on go into this folder and are deleted with it.
        qputenv("TMPDIR", QFile::encodeName(dir.path()));
        const QString libA = root.filePath(QStringLiteral("Library/BankA"));
        const QString pc = root.filePath(QStringLiteral("pc"));
        // isValid() comes first: without a temporary folder the path is empty, root means the
        // current directory, and mkpath would create the folders there.
        const bool made = dir.isValid() && QDir().mkpath(libA) && QDir().mkpath(pc) &&
                          QDir().mkpath(root.filePath(QStringLiteral("pc/Festival")));
        // The bank's files must be named 1 to 5, because the ratings below are matched by that
        // number. Between them the items cover a locked row, a missing icon and an empty colour.
        // The first failed write stops the rest.
        const bool written =
            made && mtsWrite(QDir(libA).filePath(QStringLiteral("1.qzp")), "CH", "Kick In", "Drums", "tight, dry", false,
                             "Kick", "Red") &&
            mtsWrite(QDir(libA).filePath(QStringLiteral("2.qzp")), "CH", "Lead Vocal", "Vocal", "do not change", true,
                     "DynamicMic", "Yellow") &&
            mtsWrite(QDir(libA).filePath(QStringLiteral("3.qzp")), "FXRN", "Hall Return", "FXRTN", "", false, "Effector",
                     "SkyBlue") &&
            mtsWrite(QDir(libA).filePath(QStringLiteral("4.qzp")), "MONO", "Sub Feed", "Output", "no icon given", false,
                     "", "Purple") &&
            mtsWrite(QDir(libA).filePath(QStringLiteral("5.qzp")), "CH", "Overheads", "Drums", "pair", false, "Cymbal",
                     "") &&
            mtsWrite(QDir(pc).filePath(QStringLiteral("bass.qzp")), "CH", "Bass DI", "Others", "", false, "DirectBox",
                     "Blue") &&
            mtsWrite(QDir(pc).filePath(QStringLiteral("keys.qzp")), "STIN", "Keys", "Keys", "stage left", true, "Piano",
                     "Green") &&
            mtsWrite(QDir(pc).filePath(QStringLiteral("monitor.qzp")), "MX", "Wedge 1", "Output", "", false, "Wedge",
                     "Orange");
        // The lists are opened only once all files are written, so that the bank's items are there
        // to be found.
        if (!written ||
            hlib_failed(ZORVAN::openLibraryLists(QFile::encodeName(root.filePath(QStringLiteral("Library"))).constData(),
                                                 nullptr))) {
            std::fprintf(stderr, "cannot make the console bank\n");
        } else {
            // Entry n - 1 belongs to file n: 1.qzp gets 3 and 3.qzp gets 0.
            const int ratings[5] = {3, 2, 0, 1, 2};
            {
                ZORVAN::ZorvanLibraryListFacade facade;
                MMSFUNC::ILibraryList* list = facade.getLibraryList(0);
                // A null list ends the loop before its first round, and the bank is then drawn
                // without these ratings.
                for (std::uint32_t i = 0; list != nullptr && i < list->getSlotCount(); ++i) {
                    const MMSFUNC::ListItemHandle h = list->getHandleByIndex(static_cast<std::int32_t>(i));
                    const int n = QFileInfo(QString::fromStdString(list->getItemPath(h))).baseName().toInt();
                    // A name that is not a number gives n = 0. The range check leaves such files
                    // out and keeps the index within the five ratings.
                    if (h.isValid() && n >= 1 && n <= 5 && !hlib_failed(list->loadItem(h))) {
                        const HVariant rating(static_cast<std::uint8_t>(ratings[n - 1]));
                        (void)list->setItemValue(h, "Info/Rating", nullptr, 0, &rating, 0);
                        (void)list->saveItem(h);
                    }
                }
            }
            result = mtsDraw(scene, output, root);
        }
        (void)ZORVAN::closeLibraryLists();
    }
    // Undoes the process-wide registrations, after the block has closed the lists and destroyed
    // the items that used them.
    MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
    MMSFUNC::setLibraryItemImplMaker(nullptr);
    ZORVAN::unregisterResources();
    return result;
}
