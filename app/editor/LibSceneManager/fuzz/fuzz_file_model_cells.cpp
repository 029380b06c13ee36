// libFuzzer target over the cell reads of the library and scene manager's
// PC file models: arbitrary bytes as a library file ("f.qzp") and as a scene
// file ("f.qzs") in a temporary folder, listed by the library and the scene
// file model; every column of every row is read in every role the models
// answer, before and after the models' reading threads handed the headers
// over. No read may crash, every cell is empty or a value of its type,
// and reading never changes the file.
//
// Runs on the QZ6 definitions of the repository (ZV_SOURCE_DIR, set by
// scripts/fuzz-target.sh).

#include "ZorvanEditorLibraryFileModel.h"
#include "ZorvanEditorSceneFileModel.h"

#include "libscene_fuzz_world.h"
#include "tests/pc_header_reading_support.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QIcon>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The PC file models over the world's folder.
struct FfmModels {
    std::unique_ptr<ZORVAN::ZorvanEditorLibraryFileModel> library;
    std::unique_ptr<ZORVAN::ZorvanEditorSceneFileModel> scenes;
};

FfmModels* g_ffm = nullptr;

// ZV_FILE_MODEL_MAKE_SEEDS=<folder>: the seed corpus (a library file of an
// input channel and a scene, as the console stores them).
void ffmMakeSeeds(const char* seeds)
{
    MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::LibraryItemImplForQZ item;
    MMSFUNC::SceneItemImplForQZ scene;
    if (item.init(&fields, seeds) != 0 ||
        item.store("CH", 1, "library_input.qzp", "Seed", "comment", "Vocal", "owner", 0) != 0 ||
        scene.initialize(&fields, seeds) != 0 || scene.store("scene.qzs", "A01", "Seed", "comment", "", 0) != 0) {
        std::fprintf(stderr, "cannot write the seeds\n");
        std::exit(1);
    }
}

bool ffmWrite(const QString& path, const std::uint8_t* data, std::size_t size)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) == static_cast<qint64>(size);
}

// Whether a cell value is empty or of the type its column and role give.
bool ffmTyped(const QVariant& v, int role, bool protectColumn, bool dateColumn)
{
    if (!v.isValid()) {
        return true;
    }
    using Model = ZORVAN::ZorvanEditorAbstractFileModel;
    switch (role) {
    case Qt::BackgroundRole:
        return v.userType() == QMetaType::QColor && v.value<QColor>() == QColor("#CCCCCC");
    case Qt::DecorationRole:
        return v.userType() == QMetaType::QIcon;
    case Qt::CheckStateRole:
        return v.canConvert<int>() && (v.toInt() == Qt::Checked || v.toInt() == Qt::Unchecked);
    case Model::kFilePathRole:
        return v.userType() == QMetaType::QString;
    case Model::kFolderRole:
        return v.userType() == QMetaType::Bool;
    case Model::kChannelTypeRole:
        return v.userType() == QMetaType::Int && ((v.toInt() >= 0 && v.toInt() <= 11) || v.toInt() == 13);
    case Model::kSortRole:
        if (dateColumn) {
            return v.userType() == QMetaType::QDateTime;
        }
        return protectColumn ? v.userType() == QMetaType::Int : v.userType() == QMetaType::QString;
    case Qt::DisplayRole:
    case Qt::EditRole:
        return protectColumn ? v.userType() == QMetaType::Int && v.toInt() >= 0 && v.toInt() <= 2
                             : v.userType() == QMetaType::QString;
    default:
        return false;  // no other role is answered
    }
}

void ffmReadAll(const QAbstractItemModel& model, int protectColumn, int dateColumn)
{
    const int roles[] = {Qt::DisplayRole,
                         Qt::EditRole,
                         Qt::DecorationRole,
                         Qt::BackgroundRole,
                         Qt::CheckStateRole,
                         Qt::ToolTipRole,
                         ZORVAN::ZorvanEditorAbstractFileModel::kFilePathRole,
                         ZORVAN::ZorvanEditorAbstractFileModel::kChannelTypeRole,
                         ZORVAN::ZorvanEditorAbstractFileModel::kFolderRole,
                         ZORVAN::ZorvanEditorAbstractFileModel::kSortRole};
    for (int row = -1; row <= model.rowCount(); ++row) {
        for (int column = -1; column <= model.columnCount(); ++column) {
            const QModelIndex index = model.index(row, column);
            (void)model.flags(index);
            for (const int role : roles) {
                const QVariant v = model.data(index, role);
                if (!ffmTyped(v, role, column == protectColumn, column == dateColumn)) {
                    std::fprintf(stderr, "cell %d,%d role %d: %s\n", row, column, role, v.typeName());
                    __builtin_trap();
                }
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    libscene_fuzz::World& world = libscene_fuzz::setUp(argc, argv, "ZV_FILE_MODEL_MAKE_SEEDS", &ffmMakeSeeds);
    g_ffm = new FfmModels;
    world.dropTargetState = [] {
        g_ffm->library.reset();
        g_ffm->scenes.reset();
    };
    g_ffm->library = std::make_unique<ZORVAN::ZorvanEditorLibraryFileModel>();
    g_ffm->scenes = std::make_unique<ZORVAN::ZorvanEditorSceneFileModel>();
    if (!g_ffm->library->setCurrentPath(world.folder->path()) ||
        !g_ffm->scenes->setCurrentPath(world.folder->path())) {
        std::abort();
    }
    (void)g_ffm->library->stopWatching();
    (void)g_ffm->scenes->stopWatching();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QDir folder(libscene_fuzz::world()->folder->path());
    const QString library = folder.filePath(QStringLiteral("f.qzp"));
    const QString scene = folder.filePath(QStringLiteral("f.qzs"));
    if (!ffmWrite(library, data, size) || !ffmWrite(scene, data, size)) {
        std::abort();
    }
    // The cells as the models show them once their reading threads have
    // handed the headers over (and, before, as they show unread rows).
    (void)g_ffm->library->refresh();
    (void)g_ffm->scenes->refresh();
    ffmReadAll(*g_ffm->library, ZORVAN::ZorvanEditorLibraryFileModel::kColumnProtect,
               ZORVAN::ZorvanEditorLibraryFileModel::kColumnDate);
    if (!LibSceneTest::waitForHeaders(*g_ffm->library) || !LibSceneTest::waitForHeaders(*g_ffm->scenes)) {
        std::fprintf(stderr, "the headers did not come\n");
        __builtin_trap();
    }
    ffmReadAll(*g_ffm->library, ZORVAN::ZorvanEditorLibraryFileModel::kColumnProtect,
               ZORVAN::ZorvanEditorLibraryFileModel::kColumnDate);
    ffmReadAll(*g_ffm->scenes, ZORVAN::ZorvanEditorSceneFileModel::kColumnProtect,
               ZORVAN::ZorvanEditorSceneFileModel::kColumnDate);
    // Reading changes nothing.
    for (const QString& path : {library, scene}) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            __builtin_trap();
        }
        const QByteArray bytes = f.readAll();
        if (static_cast<std::size_t>(bytes.size()) != size ||
            (size > 0 && std::memcmp(bytes.constData(), data, size) != 0)) {
            __builtin_trap();
        }
    }
    return 0;
}
