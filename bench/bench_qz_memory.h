#pragma once
// The console's eighteen fields built from the real definitions in one
// folder, each with one root named like the field: the memory the project,
// backup and file benchmarks save and load.

#include "ZorvanProductInfo.h"
#include "fsw.h"
#include "hlib_result.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_FieldFactory.h"
#include "mmsf_LibraryFilterImplForQZ.h"
#include "mmsf_LibraryItemImplForQZ.h"
#include "mmsf_ProjectFolders.h"
#include "mmsf_SceneItemImplForQZ.h"
#include "os_support.h"
#include "zv_source_dir.h"

#include <stdlib.h>

#include <cstdio>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

class QZBenchMemory : public MMSFUNC::FieldCollection {
public:
    explicit QZBenchMemory(const std::string& folder)
    {
        for (std::uint32_t i = 0; i < MMSFUNC::FieldCollectionForQZ::kFieldCount; ++i) {
            const char* name = m_rows.getFieldInfo(i)->name;
            std::unique_ptr<MMS::Field> field(new MMS::Field(nullptr, nullptr));
            const std::string file = std::string("mms_") + name + ".xml";
            const auto n = static_cast<std::uint32_t>(std::strlen(name) + 1);
            ok = ok && hlib_succeeded(MMS::loadDefinitionFile(
                           field.get(), name, n, name, n, folder.c_str(), static_cast<std::uint32_t>(folder.size() + 1),
                           file.c_str(), static_cast<std::uint32_t>(file.size() + 1), MMS::LOAD_START));
            m_fields.push_back(std::move(field));
        }
    }
    MMS::Field* getField(std::uint32_t index) const override
    {
        return index < m_fields.size() ? m_fields[index].get() : nullptr;
    }
    const MMSFUNC::FieldInfo* getFieldInfo(std::uint32_t index) const override { return m_rows.getFieldInfo(index); }
    std::uint32_t getCount() const override { return MMSFUNC::FieldCollectionForQZ::kFieldCount; }

    bool ok = true;

protected:
    MMSFUNC::FieldCollectionForQZ m_rows;
    std::vector<std::unique_ptr<MMS::Field>> m_fields;
};

// Publishes the memory's eighteen fields as the console's field list and
// installs the console's library rules (undone by registerFields(nullptr, 0)).
inline void publishWithLibraryRules(QZBenchMemory& memory)
{
    MMS::Field* table[18] = {};
    for (std::uint32_t i = 0; i < 18; ++i) {
        table[i] = memory.getField(i);
    }
    MMSFUNC::FieldCollectionForQZ::registerFields(table, 18);
    MMSFUNC::installLibraryRulesForQZ();
}

// The common start of the project, load and fault benchmarks: the OS layer
// up, a new folder "/tmp/<tag>XXXXXX" as the root, the QZ6 as the product
// model with its definitions as the descriptor folder, the user data under
// root + "/data" and the console's scene rules. Answers the root and sets
// descriptors to the definitions folder; "" when no folder could be made.
inline std::string qz6ProjectBenchRoot(const char* tag, std::string* descriptors)
{
    (void)os_init();
    std::string pattern = std::string("/tmp/") + tag + "XXXXXX";
    if (::mkdtemp(&pattern[0]) == nullptr) {
        return std::string();
    }
    *descriptors = zvSourceDir() + "/data/QZ6/Descriptor";
    (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
    MMSFUNC::ProjectFolders::setProductModel("QZ6", 1);
    MMSFUNC::FieldFactory::setDescriptorFolder(descriptors->c_str());
    MMSFUNC::ProjectFolders::setUserDataPath((pattern + "/data").c_str());
    MMSFUNC::installSceneRulesForQZ();
    return pattern;
}

// The QZ6 memory published as the console's field list with the library
// rules, on a temporary root made by qz6ProjectBenchRoot(tag); ok when all of
// it worked. Going, it unpublishes and frees the memory and removes the root
// with every folder a benchmark wrote there. A benchmark keeps one for the
// process, made whole in its constructor so that it goes before the heap
// its memory came from.
struct QZ6LibraryBenchWorld {
    std::string root;
    std::unique_ptr<QZBenchMemory> memory;
    bool ok = false;

    explicit QZ6LibraryBenchWorld(const char* tag)
    {
        std::string descriptors;
        root = qz6ProjectBenchRoot(tag, &descriptors);
        if (root.empty()) {
            return;
        }
        memory = std::make_unique<QZBenchMemory>(descriptors);
        if (!memory->ok) {
            return;
        }
        publishWithLibraryRules(*memory);
        ok = true;
    }
    ~QZ6LibraryBenchWorld()
    {
        MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
        memory.reset();
        if (!root.empty()) {
            (void)fsw_removeDir(root.c_str(), true);
        }
        MMSFUNC::ProjectFolders::setUserDataPath(nullptr);
    }
    QZ6LibraryBenchWorld(const QZ6LibraryBenchWorld&) = delete;
    QZ6LibraryBenchWorld& operator=(const QZ6LibraryBenchWorld&) = delete;
};

// Makes the projects folder and the project's data folders, and fills both
// banks with scenesPerBank scenes ("SceneA01.qzs" ...) and librariesPerBank
// channel library items ("Preset<bank>_<i>.qzp") stored from memory.
// Answers the data folders; false (said on stderr) when an item was not
// stored.
inline bool fillBenchProjectFolders(MMSFUNC::FieldCollection* memory, const std::string& projects, int scenesPerBank,
                                    int librariesPerBank, MMSFUNC::ProjectFolderMap* folders)
{
    (void)fsw_makeDirTree(projects.c_str());
    *folders = MMSFUNC::ProjectFolders::makeFolderMap();
    for (const auto& folder : *folders) {
        (void)fsw_makeDirTree(folder.second.c_str());
    }
    const char* const sceneKeys[2] = {"Scene:A", "Scene:B"};
    const char* const libraryKeys[2] = {"Library:A", "Library:B"};
    for (int bank = 0; bank < 2; ++bank) {
        const std::string sceneFolder = folders->at(sceneKeys[bank]);
        for (int i = 0; i < scenesPerBank; ++i) {
            MMSFUNC::SceneItemImplForQZ scene;
            char itemName[16];
            std::snprintf(itemName, sizeof itemName, "%c%02d", bank == 0 ? 'A' : 'B', i + 1);
            const std::string fileName = std::string("Scene") + itemName + ".qzs";
            if (hlib_failed(scene.initialize(memory, sceneFolder.c_str())) ||
                hlib_failed(scene.store(fileName.c_str(), itemName, "Bench", "", "", 0))) {
                std::fprintf(stderr, "scene %s not stored\n", fileName.c_str());
                return false;
            }
        }
        const std::string libraryFolder = folders->at(libraryKeys[bank]);
        for (int i = 0; i < librariesPerBank; ++i) {
            MMSFUNC::LibraryItemImplForQZ item;
            const std::string fileName = "Preset" + std::to_string(bank) + "_" + std::to_string(i) + ".qzp";
            if (hlib_failed(item.init(memory, libraryFolder.c_str())) ||
                hlib_failed(item.store("CH", static_cast<std::uint32_t>(i % 32), fileName.c_str(), "Bench", nullptr,
                                       nullptr, nullptr, 0))) {
                std::fprintf(stderr, "library %s not stored\n", fileName.c_str());
                return false;
            }
        }
    }
    return true;
}
