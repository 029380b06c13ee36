#pragma once

#include "mmsf_MMSAddress.h"
#include "mmsf_UserLevel.h"

#include "mms_types.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The console's user-level filter: turns the permissions of the logged-in
// account (Security field "UserAccount/QZ/UserLevel", account index from
// StaticSetup "UserAccount/CurrentUserIndex") into one list of restricted
// parameter addresses per memory root, and answers per write whether the
// parameter may be changed.
//
// Not thread safe on its own: the console reaches it through the front under
// the lock "UserLevelFilter", so update and the questions never overlap.
namespace MMSFUNC {

// Node ids and element indices (-1: every element) of depth levels. Matches
// an address when, for each level below depth, the ids are equal and the
// indices equal or either of them -1; levels beyond the address's own depth
// count as id 0, index 0. Depth 0 matches every address.
struct UserLevelRestriction {
    std::uint32_t ids[MMS::MAX_LEVELS] = {};
    std::int32_t indices[MMS::MAX_LEVELS] = {};
    std::uint32_t depth = 0;

    [[nodiscard]] bool matches(const std::uint32_t* addressIds, const std::int32_t* addressIndices,
                               std::uint32_t addressDepth) const;
};

class UserLevelFilterImplForQZ : public IUserLevelFilterImpl {
public:
    static constexpr std::uint32_t kChannelTypes = 15;
    static constexpr std::uint32_t kGuardedPerType = 27;
    static constexpr std::uint32_t kGeneralPermissions = 20;
    static constexpr std::uint32_t kGuardedPerGeneral = 6;
    static constexpr std::uint32_t kUserCount = 5;

    UserLevelFilterImplForQZ() = default;
    ~UserLevelFilterImplForQZ() override = default;
    UserLevelFilterImplForQZ(const UserLevelFilterImplForQZ&) = delete;
    UserLevelFilterImplForQZ& operator=(const UserLevelFilterImplForQZ&) = delete;

    // 0; 0x80000000 when initialised before, without Security field or when
    // its "UserAccount/DataFormat" is not "QZ" (the field list is then
    // forgotten and every write stays permitted).
    [[nodiscard]] HResult initialize(const FieldCollection* fields) override;
    // Rebuilds the lists for the current account. 0; 0x80000000 when not
    // initialised or the current user index is 5 or more (lists kept).
    [[nodiscard]] HResult update() override;
    [[nodiscard]] bool isPermitted(const char* rootName, const std::uint32_t* ids, const std::int32_t* indices,
                                   std::uint32_t depth, std::uint32_t writeOption) override;
    [[nodiscard]] bool isWritable(const MMSAddress& address, std::uint32_t writeOption) override;

    // The restricted records of one root (null when the root has no list).
    [[nodiscard]] const std::vector<UserLevelRestriction>* getRestrictions(const char* rootName) const;

private:
    void restrictCategory(std::uint32_t type, std::uint32_t channel, std::uint32_t category);
    void appendRestriction(const MMSAddress& address);
    [[nodiscard]] bool readInt(const MMSAddress& address, std::uint32_t user, std::uint32_t element,
                               std::int32_t* out) const;

    const FieldCollection* m_fields = nullptr;
    std::map<std::string, std::vector<UserLevelRestriction>> m_lists;
    MMSAddress m_permission[kChannelTypes * 2];
    MMSAddress m_guarded[kChannelTypes * kGuardedPerType];
    MMSAddress m_generalFlags[kGeneralPermissions];
    MMSAddress m_generalGuarded[kGeneralPermissions * kGuardedPerGeneral];
    MMSAddress m_currentUser;
};

}  // namespace MMSFUNC
