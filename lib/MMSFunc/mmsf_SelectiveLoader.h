#pragma once

#include "fcache_MBDF.h"
#include "hlib_result.h"
#include "mmsf_ProjectFolders.h"

#include <cstdint>
#include <map>
#include <string>

// The base of the selective loader and the registration of the one
// selective loader of the process. A project load in extract mode with a
// selection asks the registered loader to prepare, then to load the selected
// items (the console's loader is SelectedItemLoaderForQZ). The base loads
// nothing.
namespace FILECACHE {
class FileAccessor;
}

namespace MMSFUNC {

class LoadItemSelector;

class SelectedItemLoader {
public:
    SelectedItemLoader() = default;
    virtual ~SelectedItemLoader() = default;
    SelectedItemLoader(const SelectedItemLoader&) = delete;
    SelectedItemLoader& operator=(const SelectedItemLoader&) = delete;

    // 0 on completion; a failure code when the load broke off.
    [[nodiscard]] virtual HResult loadSelected(const char* projectPath, FILECACHE::FileAccessor* accessor,
                                               FILECACHE::MBDF* container, const FILECACHE::AbortFlag* abortFlag,
                                               FILECACHE::IMBDFObserver* observer,
                                               const LoadItemSelector* selector, std::uint8_t source);
    [[nodiscard]] virtual HResult reserved3() { return 0x80000000u; }
    [[nodiscard]] virtual HResult reserved4() { return 0; }
    // True when the load may proceed.
    [[nodiscard]] virtual bool prepare(FILECACHE::MBDF* container, FILECACHE::IMBDFObserver* observer,
                                       const LoadItemSelector* selector, const FILECACHE::AbortFlag* abortFlag);
    // The project file hands over its copy of the folder map before prepare.
    virtual void setFolderMap(const ProjectFolderMap& folders) { m_folders = folders; }
    [[nodiscard]] const ProjectFolderMap& getFolderMap() const { return m_folders; }

protected:
    ProjectFolderMap m_folders;
};

// 0x80000001 for a null loader or when one is registered already (the first
// stays); 0 otherwise. The loader is not owned and must outlive its use.
[[nodiscard]] HResult registerSelectedItemLoader(SelectedItemLoader* loader);
[[nodiscard]] SelectedItemLoader* getSelectedItemLoader();
// Test and shutdown support: forgets the registered loader.
void unregisterSelectedItemLoader(SelectedItemLoader* loader);

}  // namespace MMSFUNC
