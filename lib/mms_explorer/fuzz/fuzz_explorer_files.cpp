// libFuzzer target over what the memory explorer reads from outside: the
// first byte chooses the reader, the rest is its input.
//   0  the payload of a "tamrik/modelnode" drop
//   1  the lines of a list file (".alf")
//   2  a field image file (".hmp") loaded into a scratch Security field:
//      a refused image must leave the field's image unchanged
#include "ModelCore.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "mmsx_ExplorerModelData.h"
#include "mmsx_MonitoringParameterList.h"
#include "zv_source_dir.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const QByteArray input(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));
    switch (data[0] % 3) {
    case 0: {
        QString model, address, depth;
        (void)UI::readModelNodePayload(input, &model, &address, &depth);
        break;
    }
    case 1:
        for (const QByteArray& line : input.split('\n')) {
            QString model, address;
            (void)UI::parseListLine(QString::fromUtf8(line), &model, &address);
        }
        break;
    default: {
        static ScratchField scratch;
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
    }
    return 0;
}
