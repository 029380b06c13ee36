#pragma once

#include "fsw.h"
#include "hlib_result.h"

#include <cstdint>
#include <memory>
#include <string>

class HVariant;

namespace FILECACHE {
class MBDF;
}

// One library item: a file "<32 hex digits>.qzp" in a bank folder, a
// container of type "Preset" with one "#MMS FIELD" block per scene field of
// the collection. The list reaches the console's implementation through the
// LibraryItem front. An item belongs to its list and is used under its lock.
namespace MMSFUNC {

class AbstractFilter;
class FieldCollection;

class ILibraryItemImpl {
public:
    virtual ~ILibraryItemImpl() = default;
    // 0x80000001 when attached before.
    [[nodiscard]] virtual HResult attach(const FieldCollection* fields, const char* folder) = 0;
    // Captures the memory and writes the file under name (temporary file,
    // then renamed). category and title must not be null.
    [[nodiscard]] virtual HResult store(const char* category, const char* name, const char* title) = 0;
    // Imports the stored fields; filter (may be null) protects what it marks.
    [[nodiscard]] virtual HResult recall(const char* category, const AbstractFilter* filter, int flag) = 0;
    [[nodiscard]] virtual HResult open(const char* fileName, bool keepContents) = 0;
    [[nodiscard]] virtual std::string getPath() const = 0;
    [[nodiscard]] virtual HResult getTimeStamp(fsw_dateTime* out, bool local) const = 0;
    [[nodiscard]] virtual HResult getValue(const char* path, const std::uint32_t* indices, std::uint32_t count,
                                           HVariant* out, int flag) = 0;
    [[nodiscard]] virtual HResult setValue(const char* path, const std::uint32_t* indices, std::uint32_t count,
                                           const HVariant& value, int flag) = 0;
    [[nodiscard]] virtual HResult writeFile() = 0;
    [[nodiscard]] virtual HResult removeFile() = 0;
    [[nodiscard]] virtual bool isModified(bool clear) = 0;
    [[nodiscard]] virtual bool isAttached() const = 0;
    [[nodiscard]] virtual bool hasContents() const = 0;
    [[nodiscard]] virtual HResult reload() = 0;
    virtual HResult freeContents() = 0;
};

// The list's item over whole scene fields (every field of the collection
// that belongs to a scene). The console's channel presets are the
// LibraryItemImplForQZ of the console rules.
class WholeFieldLibraryItemImpl final : public ILibraryItemImpl {
public:
    WholeFieldLibraryItemImpl();
    ~WholeFieldLibraryItemImpl() override;

    [[nodiscard]] HResult attach(const FieldCollection* fields, const char* folder) override;
    [[nodiscard]] HResult store(const char* category, const char* name, const char* title) override;
    [[nodiscard]] HResult recall(const char* category, const AbstractFilter* filter, int flag) override;
    [[nodiscard]] HResult open(const char* fileName, bool keepContents) override;
    [[nodiscard]] std::string getPath() const override { return m_fileName; }
    [[nodiscard]] HResult getTimeStamp(fsw_dateTime* out, bool local) const override;
    [[nodiscard]] HResult getValue(const char*, const std::uint32_t*, std::uint32_t, HVariant*, int) override
    {
        return 0x80000000u;
    }
    [[nodiscard]] HResult setValue(const char*, const std::uint32_t*, std::uint32_t, const HVariant&, int) override
    {
        return 0x80000000u;
    }
    [[nodiscard]] HResult writeFile() override;
    [[nodiscard]] HResult removeFile() override;
    [[nodiscard]] bool isModified(bool clear) override;
    [[nodiscard]] bool isAttached() const override { return m_fields != nullptr; }
    [[nodiscard]] bool hasContents() const override { return m_contents != nullptr; }
    [[nodiscard]] HResult reload() override;
    HResult freeContents() override;

private:
    [[nodiscard]] std::string fullPath() const;

    const FieldCollection* m_fields = nullptr;
    std::string m_folder;
    std::string m_fileName;
    std::unique_ptr<FILECACHE::MBDF> m_contents;
    bool m_modified = false;
};

class LibraryItem {
public:
    LibraryItem() = default;
    virtual ~LibraryItem() = default;
    LibraryItem(const LibraryItem&) = delete;
    LibraryItem& operator=(const LibraryItem&) = delete;

    // Makes the console's implementation and attaches it. 0 or 0x80000000.
    [[nodiscard]] HResult create(const FieldCollection* fields, const char* folder);

    [[nodiscard]] HResult store(const char* category, const char* name, const char* title);
    [[nodiscard]] HResult recall(const char* category, const AbstractFilter* filter, int flag);
    [[nodiscard]] HResult open(const char* fileName, bool keepContents);
    [[nodiscard]] std::string getPath() const;
    [[nodiscard]] HResult getTimeStamp(fsw_dateTime* out, bool local) const;
    [[nodiscard]] HResult getValue(const char* path, const std::uint32_t* indices, std::uint32_t count, HVariant* out,
                                   int flag);
    [[nodiscard]] HResult setValue(const char* path, const std::uint32_t* indices, std::uint32_t count,
                                   const HVariant& value, int flag);
    [[nodiscard]] HResult writeFile();
    [[nodiscard]] HResult removeFile();
    [[nodiscard]] bool isModified(bool clear);
    [[nodiscard]] bool isAttached() const;
    [[nodiscard]] bool hasContents() const;
    [[nodiscard]] HResult reload();
    HResult freeContents();

private:
    std::unique_ptr<ILibraryItemImpl> m_impl;
};

// Library channel kinds {short name, kind id, name}; the table ends with a
// row without short name.
struct LibraryChannelKind {
    const char* shortName;
    std::int32_t kindId;
    const char* name;
};
extern const LibraryChannelKind kLibraryChannelKinds[13];
// Null when no row has this id / short name.
[[nodiscard]] const LibraryChannelKind* findLibraryChannelKind(std::int32_t kindId);
[[nodiscard]] const LibraryChannelKind* findLibraryChannelKind(const char* shortName);

// "<32 upper-case hex digits>.qzp" from a fresh random UUID.
[[nodiscard]] std::string makeItemFileName();
// Not empty, no character 0 to 31, none of " * : < > ? | and no path separator.
[[nodiscard]] bool isValidItemFileName(const std::string& name);

}  // namespace MMSFUNC
