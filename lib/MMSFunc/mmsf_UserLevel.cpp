/*
 * Keeps one replaceable factory pointer per front and lends it to the fronts when they are
 * initialised. Initialising a front calls the current factory, takes ownership of the object it
 * returns and passes it the field collection. From then on the front's calls go straight to that
 * object. A factory therefore has to be set before its front is initialised.
 */
#include "mmsf_UserLevel.h"

#include "hlib_debug.h"

#include <atomic>

namespace MMSFUNC {

namespace {

constexpr HResult kUserLevelFail = 0x80000000u;

std::atomic<UserLevelImplMaker> g_userLevelMaker{nullptr};
std::atomic<UserLevelFilterImplMaker> g_userLevelFilterMaker{nullptr};

// Collapses what an implementation's initialize answers: a code hlib_failed counts as failure
// becomes 0x80000000, and every other one, even if non-zero, becomes 0. The forwarding calls below
// skip this and hand back the implementation's own code.
HResult reduceUserLevelResult(HResult r)
{
    return hlib_failed(r) ? kUserLevelFail : 0;
}

}  // namespace

void setUserLevelImplMaker(UserLevelImplMaker maker)
{
    // Only later initialize calls see the change; a front that already owns an implementation
    // keeps it.
    g_userLevelMaker.store(maker);
}

void setUserLevelFilterImplMaker(UserLevelFilterImplMaker maker)
{
    g_userLevelFilterMaker.store(maker);
}

HResult UserLevel::initialize(const FieldCollection* fields)
{
    // Checked before the maker runs, so a second call does not build an object only to discard it.
    if (m_impl != nullptr) {
        return kUserLevelFail;
    }
    // Loaded once, so the null test and the call use the same pointer even if the setter runs in
    // between.
    const UserLevelImplMaker maker = g_userLevelMaker.load();
    std::unique_ptr<IUserLevelImpl> impl(maker != nullptr ? maker() : nullptr);
    if (impl == nullptr) {
        (void)H_DBGBRK();
        return kUserLevelFail;
    }
    return initializeWith(std::move(impl), fields);
}

HResult UserLevel::initializeWith(std::unique_ptr<IUserLevelImpl> impl, const FieldCollection* fields)
{
    // Repeated here because callers can enter without initialize. On refusal the passed
    // implementation is destroyed with the parameter.
    if (m_impl != nullptr || impl == nullptr) {
        return kUserLevelFail;
    }
    // Stored before it is initialised, so the front keeps it even when that fails, and a further
    // initialize is refused.
    m_impl = std::move(impl);
    return reduceUserLevelResult(m_impl->initialize(fields));
}

HResult UserLevel::copyUserLevel(std::int32_t from, std::int32_t to)
{
    return m_impl != nullptr ? m_impl->copyUserLevel(from, to) : kUserLevelFail;
}

HResult UserLevel::importUserLevel(const void* data, std::uint32_t size, std::int32_t index)
{
    return m_impl != nullptr ? m_impl->importUserLevel(data, size, index) : kUserLevelFail;
}

HResult UserLevel::exportUserLevel(void* buffer, std::uint32_t size, std::int32_t index)
{
    return m_impl != nullptr ? m_impl->exportUserLevel(buffer, size, index) : kUserLevelFail;
}

HResult UserLevel::getUserLevelDataSize(std::int32_t* out)
{
    // Without an implementation, out is left unwritten.
    return m_impl != nullptr ? m_impl->getUserLevelDataSize(out) : kUserLevelFail;
}

HResult UserLevel::loadUserLevelFile(const char* fileName, std::int32_t kind, std::int32_t from, std::int32_t to)
{
    return m_impl != nullptr ? m_impl->loadUserLevelFile(fileName, kind, from, to) : kUserLevelFail;
}

HResult UserLevel::saveUserLevelFile(const char* fileName, std::int32_t kind, std::int32_t reserved)
{
    return m_impl != nullptr ? m_impl->saveUserLevelFile(fileName, kind, reserved) : kUserLevelFail;
}

HResult UserLevelFilter::initialize(const FieldCollection* fields)
{
    if (m_impl != nullptr) {
        return kUserLevelFail;
    }
    const UserLevelFilterImplMaker maker = g_userLevelFilterMaker.load();
    std::unique_ptr<IUserLevelFilterImpl> impl(maker != nullptr ? maker() : nullptr);
    if (impl == nullptr) {
        (void)H_DBGBRK();
        return kUserLevelFail;
    }
    return initializeWith(std::move(impl), fields);
}

HResult UserLevelFilter::initializeWith(std::unique_ptr<IUserLevelFilterImpl> impl, const FieldCollection* fields)
{
    if (m_impl != nullptr || impl == nullptr) {
        return kUserLevelFail;
    }
    m_impl = std::move(impl);
    return reduceUserLevelResult(m_impl->initialize(fields));
}

HResult UserLevelFilter::update()
{
    return m_impl != nullptr ? m_impl->update() : kUserLevelFail;
}

bool UserLevelFilter::isPermitted(const char* rootName, const std::uint32_t* ids, const std::int32_t* indices,
                                  std::uint32_t depth, std::uint32_t writeOption)
{
    // The null test short-circuits, so the arguments are not looked at when no implementation
    // exists.
    return m_impl == nullptr || m_impl->isPermitted(rootName, ids, indices, depth, writeOption);
}

bool UserLevelFilter::isWritable(const MMSAddress& address, std::uint32_t writeOption)
{
    return m_impl == nullptr || m_impl->isWritable(address, writeOption);
}

}  // namespace MMSFUNC
