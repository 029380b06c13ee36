// Screenshot scenes of the library and scene manager window over real QZ6
// items in a temporary folder:
//   library    the Library tab at the size the window opens with: a PC
//              folder (a subfolder, library and project files) beside bank
//              A (protected rows, icons, colours, ratings), one console row
//              selected; nine columns in each pane leave no room for every
//              header beside the others, so the cells come first: every
//              cell whole, the dates too, with no horizontal scroll bar, and
//              the headers that cannot be whole end in "...";
//   scene      the Scene tab: PC scene files beside bank A with a gap and
//              a protected scene;
//   drag-band  the Library tab with a console item dragged over the PC
//              table's folder row: the band over the folder;
//   opening-size  the Scene tab at the size the window opens with, the PC
//              folder holding scene files with long names and comments
//              beside bank A: the mark and lock columns as wide as their
//              pictures, the number column as wide as its numbers, the
//              names and titles whole (on two lines where they hold spaces),
//              every header whole where the names leave it room and else at
//              least its first letters, before the comments and dates get
//              more than their headers;
//   stored-elsewhere  the Scene tab just after the switch from the Library
//              tab, while which a scene was stored into A06 (as the
//              console's scene screen stores, its list told): A06 shows the
//              stored scene, selected, where a drop would replace it;
//   long-title the Scene tab at the opening size, its texts in the 10-point
//              font the rows are made for (as on a desktop): bank A's
//              16-letter "SoundcheckSecond" whole beside a Comment column
//              that no scene fills, whose header gives up room for it and
//              keeps its first letters;
//   library-headers  the Library tab at the opening size, no comment in
//              the bank: the names and titles whole, every header at least
//              its first three letters (the bank's empty Comment column's
//              too), a cell that lacks room cut only after that.
// Usage: manager_window_scene <scene> <output.png>.

#include "LibSceneManager/ZorvanEditorFileManagerLibraryPage.h"
#include "LibSceneManager/ZorvanEditorFileManagerScenePage.h"
#include "LibSceneManager/ZorvanEditorLibrarySceneManagerWnd.h"
#include "LibSceneManager/ZorvanEditorQZModelScene.h"
#include "LibSceneManager/ZorvanEditorSortFilterModel.h"
#include "LibSceneManager/ZorvanEditorTableView.h"
#include "ZorvanEditorSetting.h"

#include "ZorvanLibraryListFacade.h"
#include "ZorvanResources.h"
#include "ZorvanSceneListFacade.h"
#include "hlib_variant.h"
#include "manager_scene_memory.h"
#include "pc_header_reading_support.h"
#include "mmsf_LibraryFilterImplForQZ.h"
#include "mmsf_LibraryItem.h"
#include "mmsf_LibraryList.h"
#include "mmsf_SceneItem.h"
#include "mmsf_SceneItemImplForQZ.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDragMoveEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QPixmap>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

bool mwsLibrary(const QString& path, const char* kind, const char* title, const char* category, const char* comment,
                bool locked, const char* icon, const char* color)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
    MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::LibraryItem item;
    if (item.create(&fields, folder.constData()) != 0 ||
        item.store(kind, 0, name.constData(), title, comment, category, "", 0) != 0) {
        return false;
    }
    bool ok = true;
    if (icon[0] != '\0') {
        ok = ok && item.setValue("Info/Icon", nullptr, 0, HVariant(icon, static_cast<int>(std::strlen(icon)) + 1), 0) == 0;
    }
    ok = ok &&
         item.setValue("Info/Color", nullptr, 0, HVariant(color, static_cast<int>(std::strlen(color)) + 1), 0) == 0;
    if (locked) {
        ok = ok && item.setValue("Info/Protect", nullptr, 0, HVariant(std::uint32_t{1}), 0) == 0;
    }
    return ok && item.writeFile() == 0;
}

void mwsWait(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

int mwsDraw(const QString& scene, const QString& output, const QString& pc)
{
    ZORVAN::ZorvanEditorSetting::instance().managerLibraryFolder = pc;
    ZORVAN::ZorvanEditorSetting::instance().managerSceneFolder = pc;
    ZORVAN::ZorvanEditorLibrarySceneManagerWnd window;
    window.setWindowModality(Qt::NonModal);
    if (scene == QLatin1String("scene") || scene == QLatin1String("opening-size") ||
        scene == QLatin1String("long-title")) {
        window.form().tabLibraryScene->setCurrentIndex(1);
    }
    window.show();
    window.activateWindow();
    mwsWait(300);
    if (scene == QLatin1String("stored-elsewhere")) {
        // The Library tab shows; a scene is stored into A06 through bank
        // A's list, and the list's notice comes (to the tab shown only).
        const QString staged = QDir(QFileInfo(pc).absolutePath()).filePath(QStringLiteral("staged/e.qzs"));
        ZORVAN::ZorvanEditorQZModelScene scenes(0);
        if (window.form().tabLibraryScene->currentIndex() != 0 || hlib_failed(scenes.importSceneFile(6, staged)) ||
            hlib_failed(scenes.rescan())) {
            std::fprintf(stderr, "cannot store the scene into A06\n");
            return 1;
        }
        window.onSceneListChanged();
        mwsWait(100);
        window.form().tabLibraryScene->setCurrentIndex(1);
        mwsWait(200);
    }
    // The PC folder's rows with their headers, as the tab shows them once
    // its reading thread has handed them over.
    const ZORVAN::ZorvanEditorFileManagerAbstractPage* shown =
        window.form().tabLibraryScene->currentIndex() == 1 ? window.scenePage() : window.libraryPage();
    if (!LibSceneTest::waitForHeaders(shown->pcModel())) {
        std::fprintf(stderr, "the PC folder's headers did not come\n");
        return 1;
    }
    std::unique_ptr<QMimeData> payload;
    if (scene == QLatin1String("library") || scene == QLatin1String("drag-band") ||
        scene == QLatin1String("library-headers")) {
        auto* page = static_cast<ZORVAN::ZorvanEditorFileManagerLibraryPage*>(window.libraryPage());
        (void)page->refreshQZList();
        ZORVAN::ZorvanEditorTableViewQZ* table = page->qzTable();
        table->setFocus();
        table->selectionModel()->select(table->model()->index(1, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (scene == QLatin1String("drag-band")) {
            ZORVAN::ZorvanEditorTableView* files = page->fileTable();
            int folderRow = -1;
            for (int r = 0; r < files->model()->rowCount(); ++r) {
                if (files->model()->index(r, 1).data().toString() == QLatin1String("Festival")) {
                    folderRow = r;
                }
            }
            payload.reset(table->model()->mimeData({table->model()->index(1, 1)}));
            if (folderRow < 0 || payload == nullptr) {
                std::fprintf(stderr, "no folder row or no payload\n");
                return 1;
            }
            const QPoint at = files->visualRect(files->model()->index(folderRow, 1)).center();
            QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, payload.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(files->viewport(), &enter);
            QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, payload.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(files->viewport(), &move);
        }
    } else {
        auto* page = static_cast<ZORVAN::ZorvanEditorFileManagerScenePage*>(window.scenePage());
        (void)page->refreshQZList();
        ZORVAN::ZorvanEditorTableViewQZ* table = page->qzTable();
        table->setFocus();
        (void)page->markQZScenes({scene == QLatin1String("stored-elsewhere") ? 6u : 1u});
    }
    mwsWait(200);
    const QPixmap shot = window.grab();
    if (shot.isNull() || !shot.save(output)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: %s library|scene|drag-band|opening-size|stored-elsewhere|long-title|library-headers "
                     "<output.png>\n",
                     argv[0]);
        return 2;
    }
    const QString scene = QString::fromLocal8Bit(argv[1]);
    const QString output = QFileInfo(QString::fromLocal8Bit(argv[argc - 1])).absoluteFilePath();
    int count = 1;
    char* args[] = {argv[0], nullptr};
    QApplication app(count, args);
    QApplication::setApplicationName(QStringLiteral("QZ Editor"));
    if (scene == QLatin1String("long-title")) {
        // The 10-point font the manager's rows are made for, as on a
        // desktop (the scenes' display gives 9 points).
        QFont font = QApplication::font();
        font.setPointSize(10);
        QApplication::setFont(font);
    }
    if (hlib_failed(ZORVAN::registerResources())) {
        std::fprintf(stderr, "cannot register the pictures\n");
        return 1;
    }
    ManagerSceneMemory memory;
    if (!memory.ok()) {
        std::fprintf(stderr, "cannot load %s\n", memory.failedFile().c_str());
        return 1;
    }
    MMSFUNC::installSceneRulesForQZ();

    int result = 1;
    {
        QTemporaryDir dir;
        const QDir root(dir.path());
        qputenv("TMPDIR", QFile::encodeName(dir.path()));
        (void)ZORVAN::ZorvanEditorSetting::open(root.filePath(QStringLiteral("settings.ini")), root.path());
        const QString libA = root.filePath(QStringLiteral("Library/BankA"));
        const QString pc = root.filePath(QStringLiteral("pc"));
        const bool made = dir.isValid() && QDir().mkpath(libA) && QDir().mkpath(pc) &&
                          QDir().mkpath(root.filePath(QStringLiteral("pc/Festival"))) &&
                          QDir().mkpath(root.filePath(QStringLiteral("SceneList/BankA"))) &&
                          QDir().mkpath(root.filePath(QStringLiteral("staged")));
        const QString staged = root.filePath(QStringLiteral("staged"));
        // The opening-size scenes of the headers keep the banks' comment
        // columns empty; "long-title" stores a title of 16 letters.
        const bool libraryHeaders = scene == QLatin1String("library-headers");
        const bool longTitle = scene == QLatin1String("long-title");
        const bool written =
            made &&
            mwsLibrary(QDir(libA).filePath(QStringLiteral("1.qzp")), "CH", "Kick In", "Drums",
                       libraryHeaders ? "" : "tight, dry", false, "Kick", "Red") &&
            mwsLibrary(QDir(libA).filePath(QStringLiteral("2.qzp")), "CH", "Lead Vocal", "Vocal",
                       libraryHeaders ? "" : "do not change", true, "DynamicMic", "Yellow") &&
            mwsLibrary(QDir(libA).filePath(QStringLiteral("3.qzp")), "FXRN", "Hall Return", "FXRTN", "", false,
                       "Effect", "SkyBlue") &&
            mwsLibrary(QDir(libA).filePath(QStringLiteral("4.qzp")), "MONO", "Sub Feed", "Output", "", false, "",
                       "Purple") &&
            mwsLibrary(QDir(pc).filePath(QStringLiteral("bass.qzp")), "CH", "Bass DI", "Others", "", false, "DirectBox",
                       "Blue") &&
            mwsLibrary(QDir(pc).filePath(QStringLiteral("keys.qzp")), "STIN", "Keys", "Keys", "stage left", true,
                       "Piano", "Green") &&
            managerSceneWriteScene(QDir(pc).filePath(QStringLiteral("Opening.qzs")), "Opening", "house lights", false) &&
            managerSceneWriteScene(QDir(pc).filePath(QStringLiteral("Encore.qzs")), "Encore", "", false) &&
            managerSceneWriteScene(QDir(staged).filePath(QStringLiteral("a.qzs")), "Opening",
                                   longTitle ? "" : "house lights", false) &&
            managerSceneWriteScene(QDir(staged).filePath(QStringLiteral("b.qzs")),
                                   longTitle ? "SoundcheckSecond" : "Headliner", longTitle ? "" : "locked for the tour",
                                   !longTitle) &&
            managerSceneWriteScene(QDir(staged).filePath(QStringLiteral("c.qzs")), "Encore", "", longTitle) &&
            (scene != QLatin1String("stored-elsewhere") ||
             managerSceneWriteScene(QDir(staged).filePath(QStringLiteral("e.qzs")), "Soundcheck",
                                    "stored on the console", false)) &&
            (scene != QLatin1String("opening-size") ||
             (managerSceneWriteScene(QDir(pc).filePath(QStringLiteral("Soundcheck Friday Evening.qzs")),
                                     "Soundcheck", "line check first, then the band", false) &&
              managerSceneWriteScene(QDir(pc).filePath(QStringLiteral("Support Act Changeover.qzs")), "Changeover",
                                     "drum riser stays", true) &&
              managerSceneWriteScene(QDir(pc).filePath(QStringLiteral("myshow.qzs")), "Support", "",
                                     false) &&
              managerSceneWriteScene(QDir(staged).filePath(QStringLiteral("d.qzs")), "SoundcheckRack",
                                     "wedges first", false)));
        if (!written ||
            hlib_failed(ZORVAN::openLibraryLists(QFile::encodeName(root.filePath(QStringLiteral("Library"))).constData(),
                                                 nullptr)) ||
            hlib_failed(ZORVAN::openSceneLists(QFile::encodeName(root.filePath(QStringLiteral("SceneList"))).constData(),
                                               nullptr))) {
            std::fprintf(stderr, "cannot make the console banks\n");
        } else {
            const int ratings[4] = {3, 2, 0, 1};
            managerSceneRateBankA(ratings);
            {
                ZORVAN::ZorvanEditorQZModelScene scenes(0);
                const int numbers[4] = {0, 1, 3, 4};
                const char* const files[4] = {"a.qzs", "b.qzs", "c.qzs", "d.qzs"};
                for (int i = 0; i < 4; ++i) {
                    const QString file = QDir(staged).filePath(QString::fromLatin1(files[i]));
                    if (QFileInfo::exists(file)) {
                        (void)scenes.importSceneFile(numbers[i], file);
                    }
                }
                (void)scenes.rescan();
            }
            result = mwsDraw(scene, output, pc);
        }
        (void)ZORVAN::closeSceneLists();
        (void)ZORVAN::closeLibraryLists();
        ZORVAN::ZorvanEditorSetting::close();
    }
    MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
    MMSFUNC::setLibraryItemImplMaker(nullptr);
    ZORVAN::unregisterResources();
    return result;
}
