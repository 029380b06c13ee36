// Screenshot scene "editor-manager-console-banks": bank A of the console
// library and of the console scenes as the manager's console panes give them,
// in two bare table views (Qt's own delegates) over the QZ6 memory and banks
// opened on a temporary folder: library items with icons, colours and
// ratings, one protected (greyed) and one without an icon of its own (its
// channel type's default); scenes under A00, A01 and A03 (A02 a gap), A01
// protected. The output PNG path is the last argument.

#include "LibSceneManager/ZorvanEditorQZModelLibrary.h"
#include "LibSceneManager/ZorvanEditorQZModelScene.h"

#include "ThreadRepository.h"
#include "manager_scene_memory.h"
#include "ZorvanLibraryListFacade.h"
#include "ZorvanProductInfo.h"
#include "ZorvanResources.h"
#include "ZorvanSceneListFacade.h"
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
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QPixmap>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The sort proxy of the scene. The model gives the lock picture of the
// protect section as its header background, which the manager's own header
// view draws; a bare header would fill the section with it as a brush, so
// the scene shows it as the section's decoration instead.
class McbsProxy : public QSortFilterProxyModel {
public:
    // Both roles are answered from the source's background, so a section with a lock picture gives
    // that picture as its decoration and nothing as its background. Sections without one, vertical
    // headers and other roles pass through unchanged.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && (role == Qt::BackgroundRole || role == Qt::DecorationRole)) {
            const QVariant lock = QSortFilterProxyModel::headerData(section, orientation, Qt::BackgroundRole);
            // canConvert alone would also accept a brush or an image, which Qt can turn into a
            // pixmap. The type check keeps an ordinary background brush out of this branch, so it
            // still reaches the header as a background.
            if (lock.canConvert<QPixmap>() && lock.userType() == QMetaType::QPixmap) {
                // The invalid QVariant for the background role makes the header paint its normal
                // background under the picture.
                return role == Qt::DecorationRole ? lock : QVariant();
            }
        }
        return QSortFilterProxyModel::headerData(section, orientation, role);
    }
};

// A library file of channel kind as the console stores one, with the
// information values given (stamp in local time).
bool mcbsWrite(const QString& path, const char* kind, const char* title, const char* category, const char* comment,
               bool locked, const QDateTime& stamp, const char* icon, const char* color)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
    // Declared before item, which is given its address, so that it is destroyed after item.
    MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::LibraryItem item;
    if (item.create(&fields, folder.constData()) != 0 ||
        item.store(kind, 0, name.constData(), title, comment, category, "", 0) != 0) {
        return false;
    }
    bool ok = true;
    // The length counts the closing zero byte, so "Red" goes in as 4 bytes. An empty icon is still
    // set, as 1 byte, and is not skipped.
    ok = ok && item.setValue("Info/Icon", nullptr, 0, HVariant(icon, static_cast<int>(std::strlen(icon)) + 1), 0) == 0;
    ok = ok &&
         item.setValue("Info/Color", nullptr, 0, HVariant(color, static_cast<int>(std::strlen(color)) + 1), 0) == 0;
    // The item takes its stamp in UTC: 21:45:30 local time in a zone two hours ahead is stored as
    // 19:45:30. The date is taken from the converted value too, as the shift can cross midnight.
    const QDateTime utc = stamp.toUTC();
    const int parts[6] = {utc.date().year(), utc.date().month(),  utc.date().day(),
                          utc.time().hour(), utc.time().minute(), utc.time().second()};
    const char* const keys[6] = {"Info/TimeStamp/Year", "Info/TimeStamp/Month",  "Info/TimeStamp/Day",
                                 "Info/TimeStamp/Hour", "Info/TimeStamp/Minute", "Info/TimeStamp/Second"};
    for (int i = 0; i < 6; ++i) {
        // The year is given as 16 bits because 2019 does not fit in a byte; the other five parts
        // are at most 59 and are given as 8 bits.
        ok = ok && item.setValue(keys[i], nullptr, 0,
                                 i == 0 ? HVariant(static_cast<std::uint16_t>(parts[i]))
                                        : HVariant(static_cast<std::uint8_t>(parts[i])),
                                 0) == 0;
    }
    if (locked) {
        ok = ok && item.setValue("Info/Protect", nullptr, 0, HVariant(std::uint32_t{1}), 0) == 0;
    }
    // Once a setValue has failed, ok stays false, the later ones are skipped and this writeFile is
    // not reached.
    return ok && item.writeFile() == 0;
}

// A bare table view of a sort proxy over model, its columns at widths, rows
// rows tall.
void mcbsShow(QTableView& view, QSortFilterProxyModel& proxy, QAbstractItemModel& model, int (*width)(int),
              int rows)
{
    proxy.setSortRole(Qt::UserRole + 4);
    proxy.setSortCaseSensitivity(Qt::CaseInsensitive);
    proxy.setSourceModel(&model);
    view.setModel(&proxy);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.verticalHeader()->hide();
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the scroll bars off, whatever does not fit is simply cut off, so the view is made as
    // wide as its columns plus the frame on both sides.
    int total = 2 * view.frameWidth();
    for (int c = 0; c < model.columnCount(); ++c) {
        // Widths can be set only now that the view has its model: before that the header has no
        // sections to resize.
        view.setColumnWidth(c, width(c));
        total += width(c);
    }
    // Header, rows and frame, with 2 pixels to spare. With a header of 25, 6 rows of 30 and a
    // frame of 1 this gives 25 + 180 + 2 + 2 = 209.
    view.setFixedSize(total, view.horizontalHeader()->sizeHint().height() + rows * view.verticalHeader()->defaultSectionSize() +
                                 2 * view.frameWidth() + 2);
}

}  // namespace

// Returns 2 for a missing argument, 1 for a failed step and 0 only once the picture is saved.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
        return 2;
    }
    const QString output = QFileInfo(QString::fromLocal8Bit(argv[argc - 1])).absoluteFilePath();
    int count = 1;
    // QApplication keeps references to count and args, so both must live as long as app. It is
    // given the program name alone, so Qt does not read the output path as an option of its own.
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
        // Removed with all its files at the end of this block, which comes after both lists are
        // closed.
        QTemporaryDir dir;
        const QDir root(dir.path());
        const QString libA = root.filePath(QStringLiteral("Library/BankA"));
        const QString pc = root.filePath(QStringLiteral("pc"));
        // A fixed time keeps the dates in the picture the same from run to run. The other items'
        // stamps derive from it: 30 days on is 4 December, 3600 seconds back is 20:45:30, 2 days
        // back is 2 November.
        const QDateTime stamp(QDate(2019, 11, 4), QTime(21, 45, 30), Qt::LocalTime);
        const bool made = dir.isValid() && QDir().mkpath(libA) && QDir().mkpath(pc) &&
                          QDir().mkpath(root.filePath(QStringLiteral("SceneList")));
        // The library files are written straight into the bank's folder before the lists are
        // opened. The scenes go to the pc folder first and are imported through the model later.
        // The first failure stops the chain.
        const bool written =
            made &&
            mcbsWrite(QDir(libA).filePath(QStringLiteral("1.qzp")), "CH", "Kick In", "Drums", "tight, dry", false,
                      stamp, "DynamicMic", "Red") &&
            mcbsWrite(QDir(libA).filePath(QStringLiteral("2.qzp")), "CH", "Lead Vocal", "Vocal", "do not change",
                      true, stamp.addDays(30), "DynamicMic", "Yellow") &&
            mcbsWrite(QDir(libA).filePath(QStringLiteral("3.qzp")), "FXRN", "Hall Return", "FXRTN", "", false,
                      stamp.addSecs(-3600), "Effector", "Blue") &&
            mcbsWrite(QDir(libA).filePath(QStringLiteral("4.qzp")), "ST", "Main LR", "Output", "no icon given",
                      false, stamp.addDays(-2), "", "Green") &&
            managerSceneWriteScene(QDir(pc).filePath(QStringLiteral("a.qzs")), "Opening", "house lights", false) &&
            managerSceneWriteScene(QDir(pc).filePath(QStringLiteral("b.qzs")), "Headliner", "locked for the tour", true) &&
            managerSceneWriteScene(QDir(pc).filePath(QStringLiteral("c.qzs")), "Encore", "", false);
        if (!written ||
            hlib_failed(ZORVAN::openLibraryLists(QFile::encodeName(root.filePath(QStringLiteral("Library"))).constData(),
                                                 nullptr)) ||
            hlib_failed(ZORVAN::openSceneLists(QFile::encodeName(root.filePath(QStringLiteral("SceneList"))).constData(),
                                               nullptr))) {
            std::fprintf(stderr, "cannot make the console banks\n");
        } else {
            const int ratings[4] = {3, 2, 0, 1};
            managerSceneRateBankA(ratings);
            ZORVAN::ZorvanEditorQZModelLibrary library(0);
            ZORVAN::ZorvanEditorQZModelScene scenes(0);
            const char* const files[3] = {"a.qzs", "b.qzs", "c.qzs"};
            // Paired with files by index: c.qzs goes to number 3, which leaves number 2 empty as
            // the gap.
            const int numbers[3] = {0, 1, 3};
            for (int i = 0; i < 3; ++i) {
                (void)scenes.importSceneFile(numbers[i], QDir(pc).filePath(QString::fromLatin1(files[i])));
            }
            (void)scenes.rescan();
            (void)scenes.reload();
            (void)library.reload();
            (void)library.setData(library.index(0, 0), true);
            QWidget window;
            auto* layout = new QVBoxLayout(&window);
            QTableView libraryView;
            QTableView sceneView;
            McbsProxy libraryProxy;
            McbsProxy sceneProxy;
            // The view's height follows the row count, so the library must have been reloaded
            // before this call.
            mcbsShow(libraryView, libraryProxy, library, &ZORVAN::ZorvanEditorQZModelLibrary::defaultColumnWidth,
                     library.rowCount());
            // A fixed 6 rows, not the model's row count, so the picture ends shortly after the
            // last scene used.
            mcbsShow(sceneView, sceneProxy, scenes, &ZORVAN::ZorvanEditorQZModelScene::defaultColumnWidth, 6);
            // Only the library is sorted. The scene proxy keeps its source order, so the gap stays
            // between its neighbours.
            libraryView.sortByColumn(ZORVAN::ZorvanEditorQZModelLibrary::kColumnTitle, Qt::AscendingOrder);
            layout->addWidget(&libraryView);
            layout->addWidget(&sceneView);
            layout->addStretch(1);
            window.show();
            QApplication::processEvents();
            const QPixmap shot = window.grab();
            if (!shot.isNull() && shot.save(output)) {
                std::printf("editor-manager-console-banks: %s\n", qPrintable(output));
                result = 0;
            } else {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
            }
            // Adding the views to the layout made them children of window, though they are local
            // objects. They are taken out again so that window does not own them when it is
            // destroyed.
            layout->removeWidget(&libraryView);
            layout->removeWidget(&sceneView);
            libraryView.setParent(nullptr);
            sceneView.setParent(nullptr);
        }
        (void)ZORVAN::closeSceneLists();
        (void)ZORVAN::closeLibraryLists();
    }
    // The process-wide registrations are taken back only after the models and lists that use them
    // are gone, and while app still exists.
    MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
    MMSFUNC::setLibraryItemImplMaker(nullptr);
    ZORVAN::unregisterResources();
    return result;
}
