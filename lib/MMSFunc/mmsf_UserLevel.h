#pragma once

#include "hlib_result.h"

#include <cstdint>
#include <memory>

// The user-level fronts: UserLevel (copy, import, export, load and save of
// user-level data) and UserLevelFilter (may the current user change this
// parameter?). Each front owns one console implementation and forwards every
// call to it; without one it gives a fixed answer (0x80000000, or "permitted"
// for the filter's questions). The fronts take no lock: the console reaches
// them through the lock-taking subclasses (ExclusiveUserLevel,
// ExclusiveUserLevelFilter) under the lock "UserLevelFilter".
//
// The console's implementations live in the console-rules library, which
// installs its makers (setUserLevelImplMaker, setUserLevelFilterImplMaker)
// before the fronts are initialised.
namespace MMSFUNC {

class FieldCollection;
class MMSAddress;

class IUserLevel {
public:
    virtual ~IUserLevel() = default;
    [[nodiscard]] virtual HResult copyUserLevel(std::int32_t from, std::int32_t to) = 0;
    [[nodiscard]] virtual HResult importUserLevel(const void* data, std::uint32_t size, std::int32_t index) = 0;
    [[nodiscard]] virtual HResult exportUserLevel(void* buffer, std::uint32_t size, std::int32_t index) = 0;
    [[nodiscard]] virtual HResult getUserLevelDataSize(std::int32_t* out) = 0;
    [[nodiscard]] virtual HResult loadUserLevelFile(const char* fileName, std::int32_t kind, std::int32_t from,
                                                    std::int32_t to) = 0;
    [[nodiscard]] virtual HResult saveUserLevelFile(const char* fileName, std::int32_t kind,
                                                    std::int32_t reserved) = 0;
};

class IUserLevelImpl {
public:
    virtual ~IUserLevelImpl() = default;
    [[nodiscard]] virtual HResult initialize(const FieldCollection* fields) = 0;
    [[nodiscard]] virtual HResult copyUserLevel(std::int32_t from, std::int32_t to) = 0;
    [[nodiscard]] virtual HResult importUserLevel(const void* data, std::uint32_t size, std::int32_t index) = 0;
    [[nodiscard]] virtual HResult exportUserLevel(void* buffer, std::uint32_t size, std::int32_t index) = 0;
    [[nodiscard]] virtual HResult getUserLevelDataSize(std::int32_t* out) = 0;
    [[nodiscard]] virtual HResult loadUserLevelFile(const char* fileName, std::int32_t kind, std::int32_t from,
                                                    std::int32_t to) = 0;
    [[nodiscard]] virtual HResult saveUserLevelFile(const char* fileName, std::int32_t kind,
                                                    std::int32_t reserved) = 0;
};

class IUserLevelFilter {
public:
    virtual ~IUserLevelFilter() = default;
    [[nodiscard]] virtual HResult initialize(const FieldCollection* fields) = 0;
    [[nodiscard]] virtual HResult update() = 0;
    // rootName, node ids, element indices (-1 = every element) of depth levels.
    [[nodiscard]] virtual bool isPermitted(const char* rootName, const std::uint32_t* ids,
                                           const std::int32_t* indices, std::uint32_t depth,
                                           std::uint32_t writeOption) = 0;
    [[nodiscard]] virtual bool isWritable(const MMSAddress& address, std::uint32_t writeOption) = 0;
};

using IUserLevelFilterImpl = IUserLevelFilter;

using UserLevelImplMaker = IUserLevelImpl* (*)();
using UserLevelFilterImplMaker = IUserLevelFilterImpl* (*)();

// Process-wide makers of the console implementations; null withdraws one.
// Set once at start-up, before any front is initialised.
void setUserLevelImplMaker(UserLevelImplMaker maker);
void setUserLevelFilterImplMaker(UserLevelFilterImplMaker maker);

class UserLevel : public IUserLevel {
public:
    UserLevel() = default;
    ~UserLevel() override = default;
    UserLevel(const UserLevel&) = delete;
    UserLevel& operator=(const UserLevel&) = delete;

    // 0x80000000 when an implementation exists; otherwise the console's
    // implementation is made (debug break and 0x80000000 when it cannot be)
    // and initialised; its result reduced to 0 or 0x80000000.
    [[nodiscard]] virtual HResult initialize(const FieldCollection* fields);
    // The same with a given implementation (owned from now on; null refused).
    [[nodiscard]] HResult initializeWith(std::unique_ptr<IUserLevelImpl> impl, const FieldCollection* fields);

    [[nodiscard]] HResult copyUserLevel(std::int32_t from, std::int32_t to) override;
    [[nodiscard]] HResult importUserLevel(const void* data, std::uint32_t size, std::int32_t index) override;
    [[nodiscard]] HResult exportUserLevel(void* buffer, std::uint32_t size, std::int32_t index) override;
    [[nodiscard]] HResult getUserLevelDataSize(std::int32_t* out) override;
    [[nodiscard]] HResult loadUserLevelFile(const char* fileName, std::int32_t kind, std::int32_t from,
                                            std::int32_t to) override;
    [[nodiscard]] HResult saveUserLevelFile(const char* fileName, std::int32_t kind,
                                            std::int32_t reserved) override;

private:
    std::unique_ptr<IUserLevelImpl> m_impl;
};

class UserLevelFilter : public IUserLevelFilter {
public:
    UserLevelFilter() = default;
    ~UserLevelFilter() override = default;
    UserLevelFilter(const UserLevelFilter&) = delete;
    UserLevelFilter& operator=(const UserLevelFilter&) = delete;

    // As UserLevel::initialize, with the filter implementation.
    [[nodiscard]] HResult initialize(const FieldCollection* fields) override;
    [[nodiscard]] HResult initializeWith(std::unique_ptr<IUserLevelFilterImpl> impl, const FieldCollection* fields);
    // 0x80000000 without implementation.
    [[nodiscard]] HResult update() override;
    // True (permitted) without implementation.
    [[nodiscard]] bool isPermitted(const char* rootName, const std::uint32_t* ids, const std::int32_t* indices,
                                   std::uint32_t depth, std::uint32_t writeOption) override;
    [[nodiscard]] bool isWritable(const MMSAddress& address, std::uint32_t writeOption) override;

private:
    std::unique_ptr<IUserLevelFilterImpl> m_impl;
};

}  // namespace MMSFUNC
