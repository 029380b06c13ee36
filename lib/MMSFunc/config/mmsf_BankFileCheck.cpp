/*
 * Decides whether a file counts as a scene, library or project by really opening it.
 * opensAsBankFile refuses unusable names and then calls one probe per kind, each working with
 * objects local to the call. The extension functions look at the name alone and open nothing, so a
 * caller that wants both checks has to make both calls.
 */
#include "mmsf_BankFileCheck.h"

#include "fcache_MBDF.h"
#include "fcache_MBDFAbstractBlock.h"
#include "hlib_result.h"
#include "mmsf_FieldBlocks.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_LibraryItem.h"
#include "mmsf_ProjectFile.h"
#include "mmsf_SceneItem.h"

#include <cctype>

namespace MMSFUNC {

namespace {

bool bfcOpensAsScene(const std::string& folder, const std::string& name)
{
    FieldCollectionForQZ fields;
    SceneItem item;
    return hlib_succeeded(item.create(&fields, folder.c_str())) && hlib_succeeded(item.open("", name.c_str(), false));
}

bool bfcOpensAsLibraryItem(const std::string& folder, const std::string& name)
{
    // Opened as the library list opens its items...
    FieldCollectionForQZ fields;
    LibraryItem item;
    if (hlib_failed(item.create(&fields, folder.c_str())) || hlib_failed(item.open(name.c_str(), false))) {
        return false;
    }
    // ...and holding the item information that a library file always has.
    (void)registerFieldBlockFactory();
    FILECACHE::MBDF container;
    const std::string path = folder + "/" + name;
    if (hlib_failed(container.load(path.c_str(), false, nullptr, nullptr)) || !container.isType("Preset")) {
        return false;
    }
    // One "Preset" field block with a non-empty body is enough. A container that loads but holds
    // no such block is refused.
    for (auto it = container.begin(); it != container.end(); ++it) {
        const FILECACHE::MBDFAbstractBlock* block = container.getBlock(it);
        if (block != nullptr && isFieldBlock(*block) && block->getSubName() == "Preset" &&
            block->getBodySize(false) != 0) {
            return true;
        }
    }
    return false;
}

bool bfcOpensAsProject(const std::string& folder, const std::string& name)
{
    std::string model;
    const std::string path = folder + "/" + name;
    return hlib_succeeded(ProjectFile::readStoredModel(path.c_str(), &model)) && ProjectFile::isKnownModelName(model);
}

}  // namespace

bool opensAsBankFile(BankFileKind kind, const std::string& folder, const std::string& name)
{
    // The probes join folder and name into one path, so a name like "sub/a.qzs" is refused before
    // it can lead into another directory.
    if (folder.empty() || name.empty() || name.find('/') != std::string::npos) {
        return false;
    }
    switch (kind) {
    case BankFileKind::Scene: return bfcOpensAsScene(folder, name);
    case BankFileKind::Library: return bfcOpensAsLibraryItem(folder, name);
    case BankFileKind::Project: return bfcOpensAsProject(folder, name);
    }
    return false;
}

const char* bankFileExtension(BankFileKind kind)
{
    switch (kind) {
    case BankFileKind::Scene: return "qzs";
    case BankFileKind::Library: return "qzp";
    case BankFileKind::Project: return "qzf";
    }
    return "";
}

bool hasBankFileExtension(BankFileKind kind, const std::string& name)
{
    const std::string extension = bankFileExtension(kind);
    const std::size_t dot = name.rfind('.');
    // Equal lengths keep the index in the loop inside name: "a.qzsx" has 4 characters against 3
    // and fails, "A.QZS" goes on to the comparison.
    if (dot == std::string::npos || name.size() - dot - 1 != extension.size()) {
        return false;
    }
    for (std::size_t i = 0; i < extension.size(); ++i) {
        // The cast is needed because tolower is undefined for negative char values.
        if (std::tolower(static_cast<unsigned char>(name[dot + 1 + i])) != extension[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace MMSFUNC
