/*
 * Serves a thread's allocations from a heap space of its own, in two layers. The outer object
 * forwards its calls to an inner one, which holds the heap space and gives it back when destroyed.
 * prepare must run before the first allocate; until then, and after release, allocations answer
 * null and frees fail. Releasing or preparing again destroys the heap space, so no block from it
 * may be used afterwards.
 */
#include "ThreadHeapManager.h"

#include "HeapSpace.h"
#include "TMSDefs.h"

#include <new>

namespace TMS {

// Only the name pointer is kept, so the text must outlive the heap.
ThreadHeapManagerImpl::ThreadHeapManagerImpl(const char* name, std::uint32_t heapSize)
    : m_Name(name), m_Space(createHeapSpace(heapSize)) {}

ThreadHeapManagerImpl::~ThreadHeapManagerImpl() {
  (void)destroyHeapSpace(m_Space);
  m_Space = nullptr;
}

const char* ThreadHeapManagerImpl::getName() const { return m_Name != nullptr ? m_Name : "(Unknown)"; }

void* ThreadHeapManagerImpl::allocate(std::uint32_t size, std::uint8_t /*trace*/, const char* /*tag*/) {
  if (m_Space == nullptr) return nullptr;
  return heapSpaceAllocate(m_Space, size);
}

HResult ThreadHeapManagerImpl::free(void* block, std::uint8_t /*trace*/) {
  if (m_Space == nullptr || block == nullptr) return TMS_E_FAIL;
  heapSpaceFree(m_Space, block);
  return TMS_OK;
}

std::size_t ThreadHeapManagerImpl::getFootprint() const { return heapSpaceFootprint(m_Space); }
std::size_t ThreadHeapManagerImpl::getSegmentCount() const { return heapSpaceSegmentCount(m_Space); }

ThreadHeapManager::~ThreadHeapManager() { (void)release(); }

HResult ThreadHeapManager::prepare(const char* name, std::uint32_t heapSize) {
  (void)release();
  m_Impl = new (std::nothrow) ThreadHeapManagerImpl(name, heapSize);
  return m_Impl != nullptr ? TMS_OK : TMS_E_FAIL;
}

HResult ThreadHeapManager::release() {
  delete m_Impl;
  m_Impl = nullptr;
  return TMS_OK;
}

const char* ThreadHeapManager::getName() const { return m_Impl != nullptr ? m_Impl->getName() : ""; }

std::int32_t ThreadHeapManager::reserved() {
  // The two failing answers differ: a prepared heap gives -1, an unprepared one 0x80000000 read as
  // signed, which is -2147483648.
  return m_Impl != nullptr ? m_Impl->reserved() : static_cast<std::int32_t>(TMS_E_FAIL);
}

void* ThreadHeapManager::allocate(std::uint32_t size, std::uint8_t trace, const char* tag) {
  return m_Impl != nullptr ? m_Impl->allocate(size, trace, tag) : nullptr;
}

HResult ThreadHeapManager::free(void* block, std::uint8_t trace) {
  return m_Impl != nullptr ? m_Impl->free(block, trace) : TMS_E_FAIL;
}

std::size_t ThreadHeapManager::getFootprint() const { return m_Impl != nullptr ? m_Impl->getFootprint() : 0; }
std::size_t ThreadHeapManager::getSegmentCount() const {
  return m_Impl != nullptr ? m_Impl->getSegmentCount() : 0;
}

} // namespace TMS
