#pragma once

#include "mmsf_FieldData.h"
#include "mmsf_UserLevel.h"

#include <cstdint>
#include <string>

namespace MMS {
class Field;
}

// The console's user-level data: copy, import and export of one user level
// in the Security field ("UserAccount/QZ/UserLevel", element = level), and
// the user-level template files (".qzu", container type "UserAccount", one
// "#MMS FIELD" block "Security" with the whole Security field).
//
// Templates are saved only in the user data folder "/UserAccount" (never
// among the factory presets, which the editor must not change) and loaded
// from there, or, when the user has no file of that name, from the factory
// presets' "/UserAccount" below the system data path (which ships
// "Template.qzu" for every model). File names are plain names: anything with
// a path separator or ".." is refused.
//
// Not thread safe on its own: the console reaches it through the front under
// the lock "UserLevelFilter".
namespace MMSFUNC {

class UserLevelImplForQZ : public IUserLevelImpl {
public:
    // Kinds of the file operations.
    static constexpr std::int32_t kKindUserLevel = 1;
    static constexpr std::int32_t kKindAccount = 2;
    static constexpr std::int32_t kKindSecurity = 3;

    UserLevelImplForQZ() = default;
    ~UserLevelImplForQZ() override = default;
    UserLevelImplForQZ(const UserLevelImplForQZ&) = delete;
    UserLevelImplForQZ& operator=(const UserLevelImplForQZ&) = delete;

    // 0; 0x80000000 when initialised before or without field list. The
    // template folder is taken from the data folders now.
    [[nodiscard]] HResult initialize(const FieldCollection* fields) override;
    [[nodiscard]] HResult copyUserLevel(std::int32_t from, std::int32_t to) override;
    [[nodiscard]] HResult importUserLevel(const void* data, std::uint32_t size, std::int32_t index) override;
    [[nodiscard]] HResult exportUserLevel(void* buffer, std::uint32_t size, std::int32_t index) override;
    [[nodiscard]] HResult getUserLevelDataSize(std::int32_t* out) override;
    // 0; 0x80000000 (bad name, not initialised, unreadable file, failed
    // import), 0x80000009 (another type or family), 0x80000005 (invalid
    // container or no "Security" block).
    [[nodiscard]] HResult loadUserLevelFile(const char* fileName, std::int32_t kind, std::int32_t from,
                                            std::int32_t to) override;
    // Kind 3 only; 0 or 0x80000000. Written to a temporary file and renamed,
    // so a failed save keeps the previous file.
    [[nodiscard]] HResult saveUserLevelFile(const char* fileName, std::int32_t kind,
                                            std::int32_t reserved) override;

    [[nodiscard]] const std::string& getTemplateFolder() const { return m_folder; }
    [[nodiscard]] const std::string& getFactoryTemplateFolder() const { return m_factoryFolder; }
    // Both folders at once (after initialize; tests and tools).
    void setTemplateFolders(const std::string& user, const std::string& factory);
    // Removes temporary files of template saves that never finished (done by
    // initialize).
    void removeStaleSaves() const;

private:
    [[nodiscard]] HResult copyElement(const char* path, MMS::Field* source, MMS::Field* target, std::int32_t from,
                                      std::int32_t to);
    [[nodiscard]] MMS::Field* security() const;
    [[nodiscard]] std::string templatePath(const char* fileName) const;

    const FieldCollection* m_fields = nullptr;
    FieldData m_snapshot;
    std::string m_folder;
    std::string m_factoryFolder;
};

// Installs the makers of the two console implementations for the user-level
// fronts. Call once at start-up, before the fronts are initialised.
void installUserLevelImplsForQZ();

}  // namespace MMSFUNC
