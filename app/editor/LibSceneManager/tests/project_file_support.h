#pragma once

// Project files for the extraction tests, the fuzz target's seeds and the
// benchmark: a container of a type and family (by default a QZ project)
// holding one "#FILE" block per item file given, under the block key and
// the stored relative path given.

#include "fcache_MBDF.h"
#include "fcache_MBDFFileBlock.h"

#include <QFile>
#include <QList>
#include <QString>

#include <cstdint>

namespace LibSceneTest {

struct ProjectBlock {
    const char* key;     // "Scene:A", "Library:B", ...
    QString relative;    // the stored path, read from folder + "/" + relative
    QString folder;
};

inline bool writeProjectFile(const QString& path, const QList<ProjectBlock>& blocks,
                             const char* type = "ProjectFile", const char* family = "QZ")
{
    (void)FILECACHE::MBDFFileBlock::registerFactory();
    FILECACHE::MBDF container;
    std::uint8_t id[FILECACHE::MBDF::getIdSize()] = {1, 2, 3, 4};
    if (hlib_failed(container.create(type, family, 1, id, sizeof(id)))) {
        return false;
    }
    for (const ProjectBlock& b : blocks) {
        FILECACHE::MBDFFileBlock block;
        const QByteArray folder = QFile::encodeName(b.folder);
        const QByteArray relative = QFile::encodeName(b.relative);
        if (hlib_failed(block.setup(b.key, false, folder.constData(), relative.constData(), true,
                                    FILECACHE::MBDFFileBlock::kDefaultLevel, 0x5A, 0)) ||
            hlib_failed(container.addBlock<FILECACHE::MBDFFileBlock>(FILECACHE::MBDF::npos, block))) {
            return false;
        }
    }
    return !hlib_failed(container.save(QFile::encodeName(path).constData(), nullptr, nullptr));
}

}  // namespace LibSceneTest
