#pragma once

#include "hlib_result.h"
#include "mmsf_FieldData.h"

#include <cstdint>
#include <string>
#include <vector>

// One backup file: the current images of every field of the collection whose
// backup kind equals the file's kind, one "#MMS FIELD" block per field in
// ascending field index (sub-name = the field's short name), then one
// "#MMS LAYOUT" block per field with the layout of its image
// (mmsf_MemoryLayout.h), in a container of type "Backup", family "QZ",
// version 0 and a fresh random 16-byte id.
//
// Used only by the device-control thread. Each export and import locks the
// field it touches; the fields of one file are captured one after the other.
namespace MMSFUNC {

class FieldCollection;

class BackupFile {
public:
    // Makes sure the container registry knows the "#MMS FIELD" block.
    BackupFile();
    virtual ~BackupFile() = default;
    BackupFile(const BackupFile&) = delete;
    BackupFile& operator=(const BackupFile&) = delete;

    // kind 0 answers 0x80000000 and changes nothing. A null folder is empty;
    // a folder is created with its parents (result ignored).
    [[nodiscard]] HResult initialize(std::int32_t kind, const FieldCollection* fields, const char* folder);

    // Writes the file (temporary file, then renamed over the target: a failed
    // save leaves the previous file intact). When the image of any field of
    // the kind cannot be exported nothing is written (logged) and the answer
    // is 0x80000000: a backup holds every field of its kind or does not exist.
    [[nodiscard]] HResult writeFile(const char* fileName);
    // True when the last writeFile put a complete container on disk.
    [[nodiscard]] bool lastWriteSaved() const { return m_lastSaved; }

    // 0; 0x80000000 no file name or collection, the file cannot be loaded, a
    // field of the kind has no block (or two), or a block does not fit its
    // field; 0x80000009 another container type or family; 0x80000005
    // container not valid; 0x8000000c the layout written beside an image
    // cannot be read or does not describe the image (the file is refused,
    // never applied by position). Every block is checked before the memory
    // is touched, so each of these failures leaves the memory as it was.
    // An image written with another layout is read by parameter name, and
    // its values brought into the current ranges (lastLayoutReport tells).
    [[nodiscard]] HResult readFile(const char* fileName);
    // Everything readFile checks, without touching the memory: 0 when
    // readFile would restore every field of the kind. The images a
    // successful check staged are kept for applyChecked; any other answer
    // keeps none.
    [[nodiscard]] HResult checkFile(const char* fileName);
    // Restores the images the last successful checkFile kept - what readFile
    // would have restored from the file at that time - without reading the
    // file again, and lets go of them: 0, or 0x80000000 when no check kept
    // any or a field refused its image.
    [[nodiscard]] HResult applyChecked();

    // What the last readFile or checkFile found about the written layout,
    // and what the last restore (readFile, applyChecked) found of values
    // outside their parameters' ranges (a damaged or hand-edited file),
    // which it brought into them and told in one warning line naming the
    // file (logValuesOutOfRange; the origin, see setOrigin).
    struct LayoutReport {
        bool refused = false;                // unreadable: nothing applied
        bool converted = false;              // written with another layout, read by name
        std::uint32_t valuesChanged = 0;     // values brought into their current range
        std::uint32_t valuesOutOfRange = 0;  // values their parameters cannot hold, in any layout
    };
    [[nodiscard]] const LayoutReport& lastLayoutReport() const { return m_layoutReport; }

    // The file the user knows the images by, which the warning line names:
    // the project a load checks the backup of (its whole path). Unless set,
    // the backup file itself.
    void setOrigin(const std::string& path) { m_origin = path; }

    [[nodiscard]] std::string getPath(const char* fileName) const;
    [[nodiscard]] std::int32_t getKind() const { return m_kind; }
    [[nodiscard]] const FieldData& getSnapshot(std::uint32_t index) const;

private:
    [[nodiscard]] HResult readOrCheck(const char* fileName, bool apply);
    // Applies the staged image of every field found, keeping each as its
    // snapshot.
    [[nodiscard]] HResult applyStaged(std::vector<FieldData>& staged, const std::vector<bool>& found,
                                      const std::string& path);

    std::int32_t m_kind = 0;
    const FieldCollection* m_fields = nullptr;
    std::string m_folder;
    std::vector<FieldData> m_snapshots;
    std::vector<FieldData> m_checked;  // kept by a successful checkFile
    std::vector<bool> m_checkedFound;
    std::string m_checkedPath;  // the file of the images m_checked holds
    std::string m_origin;
    std::vector<std::string> m_layouts;  // the running fields' layout texts, made once
    LayoutReport m_layoutReport;
    bool m_lastSaved = false;
};

}  // namespace MMSFUNC
