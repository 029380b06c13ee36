// Screenshot scene "editor-manager-pc-library": the PC pane of the library
// and scene manager's Library tab as its data layer gives it, in a bare
// table view (Qt's own delegates, sorted by file name): library files of the
// QZ6 written by the console's item writer (one protected, greyed; an
// effect return showing "FX RTN"), a folder, a project file and a damaged
// library file, each column at its default width. The output PNG path is
// the last argument.

#include "LibSceneManager/ZorvanEditorLibraryFileModel.h"

#include "ThreadRepository.h"
#include "manager_scene_memory.h"
#include "pc_header_reading_support.h"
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

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The sort proxy of the scene. The model gives the lock picture of the
// protect section as its header background, which the manager's own header
// view draws; a bare header would fill the section with it as a brush, so
// the scene shows it as the section's decoration instead.
class MplsProxy : public QSortFilterProxyModel {
public:
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && (role == Qt::BackgroundRole || role == Qt::DecorationRole)) {
            const QVariant lock = QSortFilterProxyModel::headerData(section, orientation, Qt::BackgroundRole);
            if (lock.canConvert<QPixmap>() && lock.userType() == QMetaType::QPixmap) {
                return role == Qt::DecorationRole ? lock : QVariant();
            }
        }
        return QSortFilterProxyModel::headerData(section, orientation, role);
    }
};

// A library file of channel kind as the console stores one, with the
// information values given (stamp in local time).
bool mplsWrite(const QString& path, const char* kind, const char* title, const char* category, const char* comment,
               bool locked, const QDateTime& stamp, const char* icon, const char* color)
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
    ok = ok && item.setValue("Info/Icon", nullptr, 0, HVariant(icon, static_cast<int>(std::strlen(icon)) + 1), 0) == 0;
    ok = ok &&
         item.setValue("Info/Color", nullptr, 0, HVariant(color, static_cast<int>(std::strlen(color)) + 1), 0) == 0;
    const QDateTime utc = stamp.toUTC();
    const int parts[6] = {utc.date().year(), utc.date().month(),  utc.date().day(),
                          utc.time().hour(), utc.time().minute(), utc.time().second()};
    const char* const keys[6] = {"Info/TimeStamp/Year", "Info/TimeStamp/Month",  "Info/TimeStamp/Day",
                                 "Info/TimeStamp/Hour", "Info/TimeStamp/Minute", "Info/TimeStamp/Second"};
    for (int i = 0; i < 6; ++i) {
        ok = ok && item.setValue(keys[i], nullptr, 0,
                                 i == 0 ? HVariant(static_cast<std::uint16_t>(parts[i]))
                                        : HVariant(static_cast<std::uint8_t>(parts[i])),
                                 0) == 0;
    }
    if (locked) {
        ok = ok && item.setValue("Info/Protect", nullptr, 0, HVariant(std::uint32_t{1}), 0) == 0;
    }
    return ok && item.writeFile() == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
        return 2;
    }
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

    int result = 1;
    {
        QTemporaryDir dir;
        const QDir pc(dir.path());
        const QDateTime stamp(QDate(2019, 11, 4), QTime(21, 45, 30), Qt::LocalTime);
        const bool written =
            dir.isValid() &&
            mplsWrite(pc.filePath(QStringLiteral("Kick.qzp")), "CH", "Kick In", "Drums", "tight, dry", false,
                      stamp, "DynamicMic", "Red") &&
            mplsWrite(pc.filePath(QStringLiteral("Lead.qzp")), "CH", "Lead Vocal", "Vocal", "do not change",
                      true, stamp.addDays(30), "DynamicMic", "Yellow") &&
            mplsWrite(pc.filePath(QStringLiteral("Hall.qzp")), "FXRN", "Hall Return", "FXRTN", "", false,
                      stamp.addSecs(-3600), "Effector", "Blue") &&
            mplsWrite(pc.filePath(QStringLiteral("Wedge.qzp")), "MX", "Wedge Mix", "Output", "stage left",
                      false, stamp.addDays(-2), "Monitor", "Green") &&
            pc.mkpath(QStringLiteral("Takes"));
        QFile project(pc.filePath(QStringLiteral("Show.qzf")));
        QFile damaged(pc.filePath(QStringLiteral("Damaged.qzp")));
        if (!written || !project.open(QIODevice::WriteOnly) || project.write("project") != 7 ||
            !damaged.open(QIODevice::WriteOnly) || damaged.write(QByteArray(200, '\x01')) != 200) {
            std::fprintf(stderr, "cannot write the PC folder\n");
        } else {
            project.close();
            damaged.close();
            ZORVAN::ZorvanEditorLibraryFileModel model;
            MplsProxy proxy;
            proxy.setSortRole(ZORVAN::ZorvanEditorAbstractFileModel::kSortRole);
            proxy.setSortCaseSensitivity(Qt::CaseInsensitive);
            proxy.setSourceModel(&model);
            (void)model.setCurrentPath(dir.path());
            // The rows with their headers, as the pane shows them once read.
            const bool read = LibSceneTest::refreshAndRead(model);
            // One row marked.
            for (int row = 0; row < model.rowCount(); ++row) {
                const QModelIndex mark = model.index(row, ZORVAN::ZorvanEditorLibraryFileModel::kColumnMark);
                if (model.index(row, ZORVAN::ZorvanEditorLibraryFileModel::kColumnFileName).data().toString() ==
                    QLatin1String("Kick.qzp")) {
                    (void)model.setData(mark, true);
                }
            }
            QTableView view;
            view.setModel(&proxy);
            view.setSelectionBehavior(QAbstractItemView::SelectRows);
            view.verticalHeader()->hide();
            view.sortByColumn(ZORVAN::ZorvanEditorLibraryFileModel::kColumnFileName, Qt::AscendingOrder);
            int width = 2 * view.frameWidth();
            for (int c = 0; c < model.columnCount(); ++c) {
                const int w = ZORVAN::ZorvanEditorLibraryFileModel::defaultColumnWidth(c);
                view.setColumnWidth(c, w);
                width += w;
            }
            view.resize(width, view.horizontalHeader()->sizeHint().height() + model.rowCount() * view.rowHeight(0) +
                                   2 * view.frameWidth() + 2);
            view.show();
            QApplication::processEvents();
            const QPixmap shot = view.grab();
            if (!read) {
                std::fprintf(stderr, "the headers did not come\n");
            } else if (!shot.isNull() && shot.save(output)) {
                std::printf("editor-manager-pc-library: %s\n", qPrintable(output));
                result = 0;
            } else {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
            }
        }
    }
    MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
    MMSFUNC::setLibraryItemImplMaker(nullptr);
    ZORVAN::unregisterResources();
    return result;
}
