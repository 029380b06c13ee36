/*
 * Keeps one process-wide table of callbacks behind a mutex. Installing replaces the whole table,
 * and the link helpers call through a copy, so a callback runs with the lock released and may
 * itself read or replace the table.
 */
#include "ZorvanLinkServices.h"

#include <mutex>

namespace {

std::mutex& zlsLock() {
  static std::mutex lock;
  return lock;
}

ZORVAN::ZorvanLinkServices& zlsTable() {
  static ZORVAN::ZorvanLinkServices table;
  return table;
}

}  // namespace

namespace ZORVAN {

void setLinkServices(const ZorvanLinkServices& services) {
  std::lock_guard<std::mutex> guard(zlsLock());
  zlsTable() = services;
}

ZorvanLinkServices getLinkServices() {
  std::lock_guard<std::mutex> guard(zlsLock());
  return zlsTable();
}

MMSFUNC::ISceneList* linkSceneList(std::int32_t bank) {
  const ZorvanLinkServices services = getLinkServices();
  // Calling an empty std::function throws, so an entry that was not installed is answered with
  // null.
  return services.sceneList ? services.sceneList(bank) : nullptr;
}

MMSFUNC::ILibraryList* linkLibraryList(std::int32_t index) {
  const ZorvanLinkServices services = getLinkServices();
  return services.libraryList ? services.libraryList(index) : nullptr;
}

MMSFUNC::IFileList* linkFileList() {
  const ZorvanLinkServices services = getLinkServices();
  return services.fileList ? services.fileList() : nullptr;
}

}  // namespace ZORVAN
