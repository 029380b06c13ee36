// libFuzzer target over what the memory explorer reads from outside: the
// first byte chooses the reader, the rest is its input.
//   0  the payload of a "tamrik/modelnode" drop
//   1  a list file (".alf") opened through the explorer's Open action, as
//      the engineer opens one: the file is written to a scratch folder and
//      the open dialog answers its name. The list gains no more rows than
//      the file has lines nor than it takes (UI::kListRowsMax); a refused
//      file adds none and says so.
//   2  a field image file (".hmp") loaded into a scratch Security field:
//      a refused image must leave the field's image unchanged
//   3  the input followed by a hole that makes the list file larger than a
//      list file can be (a sparse file: no disk): refused by its size with a
//      message, no row added
// The list runs over the Security field's model, so that seeds of its
// addresses ("/Security/UserAccount:0/DataFormat:0") add rows.
//
// ZV_EXPLORER_FILES_MAKE_SEEDS=<folder> writes the field image seeds there
// (the scratch field's own image, whole and with a changed header byte) and
// ends.
#include "ModelCore.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "mmsx_ExplorerModelData.h"
#include "mmsx_ExplorerPrompts.h"
#include "mmsx_MMSExplorer.h"
#include "mmsx_MonitoringParameterList.h"
#include "zv_source_dir.h"

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QFile>
#include <QMimeData>
#include <QSignalBlocker>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <string>
#include <vector>

namespace {

struct ScratchField {
    std::unique_ptr<MMS::Field> field{new MMS::Field(nullptr, nullptr)};
    std::unique_ptr<ModelFramework::ModelCore> core;
    QTemporaryDir dir;
    ScratchField()
    {
        const std::string folder = zvDescriptorDir("QZ6");
        const char name[] = "Security";
        const char file[] = "mms_Security.xml";
        if (hlib_failed(MMS::loadDefinitionFile(field.get(), name, sizeof name, name, sizeof name, folder.c_str(),
                                                static_cast<std::uint32_t>(folder.size() + 1), file, sizeof file,
                                                MMS::LOAD_START)) ||
            hlib_failed(field->addTask(0, 0x80000000u, 1, false))) {
            std::abort();
        }
        core = std::make_unique<ModelFramework::ModelCore>(field.get(), true, nullptr, 0x80000000u);
    }
    QByteArray image()
    {
        const QString path = dir.filePath(QStringLiteral("now.hmp"));
        if (hlib_failed(core->writeFile(QFile::encodeName(path).constData()))) {
            std::abort();
        }
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// The field goes at the process's exit (its memory is the field's own
// heap, which only the field hands back).
ScratchField& scratchField()
{
    static ScratchField scratch;
    return scratch;
}

// The explorer over the scratch field's model; the open dialog answers the
// scratch list file, messages are counted, dialogs are rejected.
struct ListWorld {
    QApplication* app;
    std::unique_ptr<UI::MMSExplorer> explorer;
    QString path;
    std::vector<QString> shown;

    ListWorld()
    {
        static int argc = 1;
        static char name[] = "fuzz_explorer_files";
        static char* argv[] = {name, nullptr};
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        app = new QApplication(argc, argv);
        ScratchField& field = scratchField();
        path = field.dir.filePath(QStringLiteral("list.alf"));
        UI::ExplorerPrompts& p = UI::explorerPrompts();
        p.fileName = [this](QWidget*, const QString&, const QString&, const QString&, bool) { return path; };
        p.text = [](QWidget*, const QString&, const QString&, QString*) { return false; };
        p.message = [this](QWidget*, const QString&, const QString& text) { shown.push_back(text); };
        p.run = [](QDialog*) { return static_cast<int>(QDialog::Rejected); };
        p.drag = [](QWidget*, QMimeData* data) { delete data; };
        explorer = std::make_unique<UI::MMSExplorer>(nullptr, field.dir.path());
        if (explorer->addModel(field.core.get()) != 0) {
            std::abort();
        }
    }

    // Opens the scratch list file through the Open action: the rows it
    // added, and the list emptied again.
    int open()
    {
        shown.clear();
        explorer->action("action_monitoring_open")->trigger();
        UI::MonitoringParameterList* list = explorer->monitoringList();
        const int rows = list->topLevelItemCount();
        (void)explorer->slider()->bind(nullptr);
        const QSignalBlocker quiet(list);
        list->clear();
        return rows;
    }
};

// Kept for the whole run and never deleted (a static pointer keeps it
// reachable): Qt's objects are not taken down at the process's exit.
ListWorld& listWorld()
{
    static auto* world = new ListWorld();
    return *world;
}

bool writeListFile(const QString& path, const QByteArray& bytes, qint64 size)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.resize(size);
}

bool refusedWhole(const std::vector<QString>& shown)
{
    return shown.size() == 1 && shown.front().contains(QLatin1String("nothing was read"));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const QByteArray seeds = qgetenv("ZV_EXPLORER_FILES_MAKE_SEEDS");
    if (seeds.isEmpty()) {
        return 0;
    }
    const QByteArray image = scratchField().image();
    QByteArray changed = image;
    changed[60] = static_cast<char>(changed[60] ^ 0x01);  // inside the image header
    const std::pair<const char*, QByteArray> images[] = {{"image-security", image},
                                                         {"image-security-header-changed", changed}};
    for (const auto& seed : images) {
        QFile f(QFile::decodeName(seeds) + QLatin1Char('/') + QLatin1String(seed.first));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write("\x02", 1) != 1 ||
            f.write(seed.second) != seed.second.size()) {
            std::exit(1);
        }
    }
    std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const QByteArray input(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));
    switch (data[0] % 4) {
    case 0: {
        QString model, address, depth;
        (void)UI::readModelNodePayload(input, &model, &address, &depth);
        break;
    }
    case 1: {
        ListWorld& world = listWorld();
        if (!writeListFile(world.path, input, input.size())) {
            std::abort();
        }
        const int rows = world.open();
        const int lines = input.count('\n') + (!input.isEmpty() && !input.endsWith('\n') ? 1 : 0);
        if (rows > lines || rows > UI::kListRowsMax || (refusedWhole(world.shown) && rows != 0)) {
            std::abort();
        }
        break;
    }
    case 2: {
        ScratchField& scratch = scratchField();
        const QByteArray before = scratch.image();
        const QString path = scratch.dir.filePath(QStringLiteral("Security - fuzz.hmp"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(input) != input.size()) {
            std::abort();
        }
        f.close();
        UI::ExplorerModelDataCollection wrapper(scratch.core.get());
        if (wrapper.loadFromFile(path) < 0 && scratch.image() != before) {
            std::abort();  // a refused image changed the field
        }
        break;
    }
    default: {
        ListWorld& world = listWorld();
        if (!writeListFile(world.path, input, UI::kListFileMax + 1 + input.size())) {
            std::abort();
        }
        if (world.open() != 0 || !refusedWhole(world.shown) ||
            !world.shown.front().contains(QLatin1String("larger than a list file can be"))) {
            std::abort();
        }
        break;
    }
    }
    return 0;
}
