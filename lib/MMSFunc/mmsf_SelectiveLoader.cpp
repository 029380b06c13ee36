/*
 * Keeps one process-wide loader pointer behind a mutex that registering, looking up and
 * unregistering share, and gives the loader base defaults that report success.
 */
#include "mmsf_SelectiveLoader.h"

#include <mutex>

namespace MMSFUNC {

namespace {

struct SelectiveLoaderRegistry {
    std::mutex lock;
    SelectedItemLoader* loader = nullptr;
};

// Built on the first call, so registration also works from another file's static initializer.
SelectiveLoaderRegistry& selectiveLoaderRegistry()
{
    static SelectiveLoaderRegistry registry;
    return registry;
}

}  // namespace

HResult SelectedItemLoader::loadSelected(const char*, FILECACHE::FileAccessor*, FILECACHE::MBDF*,
                                         const FILECACHE::AbortFlag*, FILECACHE::IMBDFObserver*,
                                         const LoadItemSelector*, std::uint8_t)
{
    return 0;
}

bool SelectedItemLoader::prepare(FILECACHE::MBDF*, FILECACHE::IMBDFObserver*, const LoadItemSelector*,
                                 const FILECACHE::AbortFlag*)
{
    return true;
}

HResult registerSelectedItemLoader(SelectedItemLoader* loader)
{
    SelectiveLoaderRegistry& registry = selectiveLoaderRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // Test and store share one lock, so of two racing registrations one wins; registering the same
    // loader twice also fails.
    if (loader == nullptr || registry.loader != nullptr) {
        return 0x80000001u;
    }
    registry.loader = loader;
    return 0;
}

SelectedItemLoader* getSelectedItemLoader()
{
    SelectiveLoaderRegistry& registry = selectiveLoaderRegistry();
    // Guards just the pointer read: unregistering does not wait for a caller still using the
    // result.
    std::lock_guard<std::mutex> guard(registry.lock);
    return registry.loader;
}

void unregisterSelectedItemLoader(SelectedItemLoader* loader)
{
    SelectiveLoaderRegistry& registry = selectiveLoaderRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // A loader whose registration was refused cannot clear the winner's entry.
    if (registry.loader == loader) {
        registry.loader = nullptr;
    }
}

}  // namespace MMSFUNC
