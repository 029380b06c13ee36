// Screenshot scenes of the library and scene manager window with a console
// bank file that cannot be read (cut short, as a power cut or a full disk
// leaves one), over real QZ6 items in a temporary folder:
//   scene      the Scene tab: bank A with scenes at A00, A01 and A04, A02 a
//              gap, and A03's file cut to 120,000 of its bytes' share: its
//              place taken, "DAMAGED FILE" with the reason, in red;
//   library    the Library tab: bank A with three items, "Kick In"'s file
//              cut in half: a row of its own after the others, "DAMAGED
//              FILE" with the reason, in red.
// Usage: manager_damaged_places_scene <scene> <output.png>.

#include "LibSceneManager/ZorvanEditorFileManagerLibraryPage.h"
#include "LibSceneManager/ZorvanEditorFileManagerScenePage.h"
#include "LibSceneManager/ZorvanEditorLibrarySceneManagerWnd.h"
#include "LibSceneManager/ZorvanEditorQZModelScene.h"
#include "LibSceneManager/ZorvanEditorTableView.h"
#include "ZorvanEditorSetting.h"

#include "ZorvanLibraryListFacade.h"
#include "ZorvanResources.h"
#include "ZorvanSceneListFacade.h"
#include "hlib_variant.h"
#include "manager_scene_memory.h"
#include "mmsf_LibraryFilterImplForQZ.h"
#include "mmsf_LibraryItem.h"
#include "mmsf_LibraryList.h"
#include "mmsf_SceneItem.h"
#include "mmsf_SceneItemImplForQZ.h"
#include "mmsf_SceneList.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

// Makes the item in the folder of path under its file name, then sets icon and colour and writes
// the file. No time stamp or protection is set here, so these stay as store left them. False as
// soon as one step fails.
bool mdpLibrary(const QString& path, const char* kind, const char* title, const char* category, const char* comment,
                const char* icon, const char* color)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
    // Must outlive item, which is given its address; being declared first, it is destroyed last.
    MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::LibraryItem item;
    if (item.create(&fields, folder.constData()) != 0 ||
        item.store(kind, 0, name.constData(), title, comment, category, "", 0) != 0) {
        return false;
    }
    return item.setValue("Info/Icon", nullptr, 0, HVariant(icon, static_cast<int>(std::strlen(icon)) + 1), 0) == 0 &&
           item.setValue("Info/Color", nullptr, 0, HVariant(color, static_cast<int>(std::strlen(color)) + 1), 0) ==
               0 &&
           item.writeFile() == 0;
}

// Cuts the file to a share of its bytes.
bool mdpCut(const QString& path, double share)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // The whole content is held in memory before the file is opened again, as opening with
    // Truncate empties it.
    const QByteArray whole = file.readAll();
    file.close();
    // The length is rounded down, the same way on both sides of the comparison: 1001 bytes at a
    // share of 0.5 leave 500. A short write gives false.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(whole.left(static_cast<int>(whole.size() * share))) ==
               static_cast<qint64>(static_cast<int>(whole.size() * share));
}

// Keeps handling events until ms have passed, so that painting, timers and queued calls go on; a
// plain sleep would leave the window undrawn. The 20 limits one round of event handling, so the
// wait can overrun slightly.
void mdpWait(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// Shows the window on the chosen tab, refreshes that tab's console list and saves a picture of the
// window. The lists must already be open and the settings loaded. Returns the exit code for main:
// 0 when saved, else 1.
int mdpDraw(const QString& scene, const QString& output, const QString& pc)
{
    // Set before the window is constructed, so that both folders are in place when its pages are
    // built.
    ZORVAN::ZorvanEditorSetting::instance().managerLibraryFolder = pc;
    ZORVAN::ZorvanEditorSetting::instance().managerSceneFolder = pc;
    ZORVAN::ZorvanEditorLibrarySceneManagerWnd window;
    // Has to come before show(), as Qt ignores a change of modality on a visible window.
    window.setWindowModality(Qt::NonModal);
    const bool scenes = scene == QLatin1String("scene");
    // Tab 1 is Scene and tab 0 is Library. Whatever name is not exactly "scene" gives the Library
    // tab.
    window.form().tabLibraryScene->setCurrentIndex(scenes ? 1 : 0);
    window.show();
    window.activateWindow();
    mdpWait(300);
    if (scenes) {
        auto* page = static_cast<ZORVAN::ZorvanEditorFileManagerScenePage*>(window.scenePage());
        (void)page->refreshQZList();
        ZORVAN::ZorvanEditorTableViewQZ* table = page->qzTable();
        table->setFocus();
    } else {
        auto* page = static_cast<ZORVAN::ZorvanEditorFileManagerLibraryPage*>(window.libraryPage());
        (void)page->refreshQZList();
        page->qzTable()->setFocus();
    }
    // Gives the refreshed list and the new focus time to be drawn before the grab.
    mdpWait(300);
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
        std::fprintf(stderr, "usage: %s scene|library <output.png>\n", argv[0]);
        return 2;
    }
    const QString scene = QString::fromLocal8Bit(argv[1]);
    const QString output = QFileInfo(QString::fromLocal8Bit(argv[argc - 1])).absoluteFilePath();
    int count = 1;
    char* args[] = {argv[0], nullptr};
    QApplication app(count, args);
    QApplication::setApplicationName(QStringLiteral("QZ Editor"));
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
        // Set after dir is made, so dir itself lies in the usual place, while temporary files made
        // later through Qt land inside it and are removed with it.
        qputenv("TMPDIR", QFile::encodeName(dir.path()));
        (void)ZORVAN::ZorvanEditorSetting::open(root.filePath(QStringLiteral("settings.ini")), root.path());
        const QString libA = root.filePath(QStringLiteral("Library/BankA"));
        const QString pc = root.filePath(QStringLiteral("pc"));
        // Holds the scenes meant for import apart from pc, the folder the window is pointed at, so
        // that of the five scene files only Opening.qzs lies there.
        const QString staged = root.filePath(QStringLiteral("staged"));
        const bool made = dir.isValid() && QDir().mkpath(libA) && QDir().mkpath(pc) && QDir().mkpath(staged) &&
                          QDir().mkpath(root.filePath(QStringLiteral("SceneList/BankA")));
        // The cut comes last in the chain: 1.qzp must first be written whole, and must be short
        // before openLibraryLists runs below.
        const bool written =
            made &&
            mdpLibrary(QDir(libA).filePath(QStringLiteral("1.qzp")), "CH", "Kick In", "Drums", "tight, dry", "Kick",
                       "Red") &&
            mdpLibrary(QDir(libA).filePath(QStringLiteral("2.qzp")), "CH", "Lead Vocal", "Vocal", "", "DynamicMic",
                       "Yellow") &&
            mdpLibrary(QDir(libA).filePath(QStringLiteral("3.qzp")), "FXRN", "Hall Return", "FXRTN", "", "Effect",
                       "SkyBlue") &&
            managerSceneWriteScene(QDir(pc).filePath(QStringLiteral("Opening.qzs")), "Opening", "house lights", false) &&
            managerSceneWriteScene(QDir(staged).filePath(QStringLiteral("a.qzs")), "Doors", "house music", false) &&
            managerSceneWriteScene(QDir(staged).filePath(QStringLiteral("b.qzs")), "Welcome", "lectern mic", false) &&
            managerSceneWriteScene(QDir(staged).filePath(QStringLiteral("c.qzs")), "Encore", "full band", false) &&
            managerSceneWriteScene(QDir(staged).filePath(QStringLiteral("d.qzs")), "Walk-out", "", false) &&
            mdpCut(QDir(libA).filePath(QStringLiteral("1.qzp")), 0.5);
        if (!written ||
            hlib_failed(ZORVAN::openLibraryLists(QFile::encodeName(root.filePath(QStringLiteral("Library"))).constData(),
                                                 nullptr)) ||
            hlib_failed(ZORVAN::openSceneLists(QFile::encodeName(root.filePath(QStringLiteral("SceneList"))).constData(),
                                               nullptr))) {
            std::fprintf(stderr, "cannot make the console banks\n");
        } else {
            bool cut = false;
            {
                // This model lives only in the inner block, so it is gone before mdpDraw builds
                // the window.
                ZORVAN::ZorvanEditorQZModelScene scenes(0);
                // Number 2 is left out to make the gap. It still has a row in the model, which is
                // why row 3 below is A03 and not A04.
                const int numbers[4] = {0, 1, 3, 4};
                const char* const files[4] = {"a.qzs", "b.qzs", "c.qzs", "d.qzs"};
                for (int i = 0; i < 4; ++i) {
                    (void)scenes.importSceneFile(numbers[i], QDir(staged).filePath(QString::fromLatin1(files[i])));
                }
                (void)scenes.rescan();
                (void)scenes.reload();
                // A03's file cut short; the bank read again, as at a start.
                const QString a03 = scenes.index(3, 2).data(ZORVAN::ZorvanEditorQZModelScene::kFilePathRole).toString();
                // The share is about 0.5915: a file of 202868 bytes keeps about 120000, one of
                // 100000 keeps 59151. If the import gave no file at A03, isFile() is false, cut
                // stays false and no picture is drawn.
                cut = QFileInfo(a03).isFile() && mdpCut(a03, 120000.0 / 202868.0);
                (void)scenes.rescan();
            }
            if (!cut) {
                std::fprintf(stderr, "cannot cut A03's file\n");
            } else {
                result = mdpDraw(scene, output, pc);
            }
        }
        (void)ZORVAN::closeSceneLists();
        (void)ZORVAN::closeLibraryLists();
        // The settings file lies in dir, so the settings are closed before the end of this block
        // removes the folder. This runs on the failure paths above too.
        ZORVAN::ZorvanEditorSetting::close();
    }
    // Done after the window and lists are gone, as these registrations are shared by the whole
    // process.
    MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
    MMSFUNC::setLibraryItemImplMaker(nullptr);
    ZORVAN::unregisterResources();
    return result;
}
