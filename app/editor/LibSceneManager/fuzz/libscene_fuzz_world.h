#pragma once

// The set-up both libFuzzer targets of the library and scene manager run
// on: an offscreen application, the OS layer, and the 18 memory fields of
// the QZ6 definitions of the repository (ZV_SOURCE_DIR, set by
// scripts/fuzz-target.sh) registered for the QZ library and scene rules.
// One translation unit per target includes it.

#include "ThreadRepository.h"
#include "ZorvanProductInfo.h"
#include "devctrl_MMSMutex.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_FieldFactory.h"
#include "mmsf_LibraryFilterImplForQZ.h"
#include "mmsf_LibraryItemImplForQZ.h"
#include "mmsf_SceneItemImplForQZ.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace libscene_fuzz {

struct World {
    std::unique_ptr<TMS::TMSInitializer> os;
    std::unique_ptr<DeviceControl::MMSMutex> lock;
    std::unique_ptr<MMS::Field> fields[18];
    std::unique_ptr<QApplication> app;
    // The target's own temporary folder, made by setUp.
    std::unique_ptr<QTemporaryDir> folder;
    // What the target holds over the fields (models), dropped first at exit.
    std::function<void()> dropTargetState;
};

// The one world of the process; the application object stays reachable
// through it after exit (Qt's own statics may already be gone when exit
// handlers run).
inline World*& world()
{
    static World* one = nullptr;
    return one;
}

// At exit, before the leak check: the target's state, the folder and the
// memory fields go (the fields keep their trees in blocks that only offsets
// reach).
inline void tearDown()
{
    World* w = world();
    if (w == nullptr) {
        return;
    }
    if (w->dropTargetState) {
        w->dropTargetState();
    }
    w->folder.reset();
    MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
    MMSFUNC::setLibraryItemImplMaker(nullptr);
    for (auto& field : w->fields) {
        field.reset();
    }
    w->lock.reset();
    w->os.reset();
}

// Builds the world; makeSeeds (when the environment variable seedsVariable
// names a folder) runs once the fields are registered and ends the process.
// Aborts when the definitions cannot be loaded or the folder not made.
inline World& setUp(int* argc, char*** argv, const char* seedsVariable, void (*makeSeeds)(const char* folder))
{
    const char* top = std::getenv("ZV_SOURCE_DIR");
    if (top == nullptr || *top == '\0') {
        std::fprintf(stderr, "ZV_SOURCE_DIR is not set\n");
        std::abort();
    }
    const std::string dir = std::string(top) + "/data/QZ6/Descriptor";
    World* w = new World;
    world() = w;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    w->app = std::make_unique<QApplication>(*argc, *argv);
    w->os = std::make_unique<TMS::TMSInitializer>();
    w->lock = std::make_unique<DeviceControl::MMSMutex>();
    (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
    MMSFUNC::FieldFactory::setDescriptorFolder(dir.c_str());
    MMSFUNC::installLibraryRulesForQZ();
    MMSFUNC::installSceneRulesForQZ();
    MMSFUNC::FieldCollectionForQZ rows;
    MMS::Field* table[18] = {};
    for (std::uint32_t i = 0; i < 18; ++i) {
        const char* name = rows.getFieldInfo(i)->name;
        const std::string file = std::string("mms_") + name + ".xml";
        w->fields[i] = std::make_unique<MMS::Field>(nullptr, w->lock.get());
        const auto n = static_cast<std::uint32_t>(std::strlen(name) + 1);
        if (MMS::loadDefinitionFile(w->fields[i].get(), name, n, name, n, dir.c_str(),
                                    static_cast<std::uint32_t>(dir.size() + 1), file.c_str(),
                                    static_cast<std::uint32_t>(file.size() + 1), MMS::LOAD_START) != 0) {
            std::fprintf(stderr, "cannot load %s from %s\n", file.c_str(), dir.c_str());
            std::abort();
        }
        table[i] = w->fields[i].get();
    }
    MMSFUNC::FieldCollectionForQZ::registerFields(table, 18);
    // The tear-down is registered once the world stands: the statics it
    // uses are made by then, so they are destroyed only after it ran.
    (void)std::atexit(&tearDown);
    if (const char* seeds = std::getenv(seedsVariable)) {
        makeSeeds(seeds);
        std::exit(0);
    }
    w->folder = std::make_unique<QTemporaryDir>();
    if (!w->folder->isValid()) {
        std::abort();
    }
    return *w;
}

}  // namespace libscene_fuzz
