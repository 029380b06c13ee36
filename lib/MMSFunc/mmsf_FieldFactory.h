#pragma once

#include "hlib_result.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace MMS {
class Field;
class IEventFlagTrigger;
}  // namespace MMS

// Makes temporary memory fields (not part of the live memory) whose one root
// is a copy of a template root: the first root of an existing field (source
// mode) or a root "Template" loaded from a definition file (definition mode,
// loaded on the first createField and dropped with the last released field).
//
// A factory may be used from several threads at once (the process-wide
// factories serve the GUI thread, the manager's reading thread and the link's
// Sync thread): its template, live count and link tables are held under its
// lock. Made fields have no mutex and belong to the thread that made them.
namespace MMSFUNC {

class FieldFactory {
public:
    // Source mode over a live field (not owned).
    explicit FieldFactory(MMS::Field* source);
    // Definition mode; nothing is loaded until the first createField.
    FieldFactory(const char* fieldName, const char* definitionFile);
    ~FieldFactory();
    FieldFactory(const FieldFactory&) = delete;
    FieldFactory& operator=(const FieldFactory&) = delete;

    // A new field with one root named rootName holding the template's current
    // values, owned by the caller until releaseField; null on any failure.
    [[nodiscard]] MMS::Field* createField(const char* rootName, MMS::IEventFlagTrigger* notifier,
                                          bool keepLinkTable);
    // Deletes a field made here and nulls the pointer. 0 or 0x80000000.
    [[nodiscard]] HResult releaseField(MMS::Field** field);
    // Copies the template root (its first root for a null source name) into
    // the named root of field (first root for null). 0 or 0x80000000.
    [[nodiscard]] HResult resetField(MMS::Field* field, const char* destinationRoot, const char* sourceRoot);

    [[nodiscard]] bool isDefinitionMode() const { return !m_definitionFile.empty(); }
    [[nodiscard]] std::int32_t getLiveCount() const;
    [[nodiscard]] bool hasTemplate() const;

    // Folder of the definition files of definition-mode factories (the
    // "Descriptor" folder of the system data path). Process-wide; set at
    // start-up before any factory is used. Default "./Descriptor".
    static void setDescriptorFolder(const char* folder);
    [[nodiscard]] static std::string getDescriptorFolder();

private:
    void deleteTemplate();

    mutable std::mutex m_lock;
    MMS::Field* m_template = nullptr;
    std::string m_fieldName;
    std::string m_definitionFile;
    std::int32_t m_liveCount = 0;
    // One pointer-sized slot per collection node (the root keeps link plug-in
    // pointers there), zeroed; freed after the field that uses it.
    std::map<MMS::Field*, void**> m_linkTables;
};

// The three definition-mode factories of the process (fields with a root "Root").
extern FieldFactory projectInfoFactory;
extern FieldFactory presetInfoFactory;
extern FieldFactory sceneInfoFactory;

}  // namespace MMSFUNC
