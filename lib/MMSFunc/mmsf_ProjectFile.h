#pragma once

#include "fsw.h"
#include "hlib_result.h"

#include <string>

// The reader and writer of one project file (".qzf"): a container of type
// "ProjectFile", family "QZ", with one "#MMS FIELD" block per field of the
// collection that backs up with the current memory (backup kind 1). Saving
// writes a temporary file and renames it over the target. Used under the
// project file list's lock.
namespace MMSFUNC {

class FieldCollection;

class ProjectFile {
public:
    ProjectFile();
    virtual ~ProjectFile() = default;
    ProjectFile(const ProjectFile&) = delete;
    ProjectFile& operator=(const ProjectFile&) = delete;

    // 0x80000001 when done before; 0x80000000 without collection.
    [[nodiscard]] HResult initialize(const FieldCollection* fields, const char* folder);
    [[nodiscard]] bool isInitialized() const { return m_fields != nullptr; }
    // Stores the name and reads the container header; an unreadable file
    // keeps the name (the entry stays listed).
    [[nodiscard]] HResult open(const char* fileName);
    [[nodiscard]] const std::string& getPath() const { return m_fileName; }
    // File's last-write time; 0x80000008 when it cannot be read
    // (2000-01-01 00:00:00 then).
    [[nodiscard]] HResult getTimeStamp(fsw_dateTime* out, bool local) const;
    // Captures the memory into fileName (temporary file, then rename).
    [[nodiscard]] HResult save(const char* fileName);
    // Imports the stored fields into the memory.
    [[nodiscard]] HResult load(const char* fileName);
    // Writes the memory back to the file name, or under newName.
    [[nodiscard]] HResult flushToFile(const char* newName);
    [[nodiscard]] HResult remove();
    [[nodiscard]] bool isModified(bool clear);

private:
    [[nodiscard]] std::string pathOf(const std::string& name) const;

    const FieldCollection* m_fields = nullptr;
    std::string m_folder;
    std::string m_fileName;
    bool m_read = false;
    bool m_modified = false;
};

}  // namespace MMSFUNC
