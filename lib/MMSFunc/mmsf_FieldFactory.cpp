/*
 * Builds standalone fields by giving a new field the template's root layout and then copying the
 * template's values into it. In definition mode the factory owns the template and counts the
 * fields it has made, which decides when the template is loaded and dropped; in source mode it
 * only borrows the template. Link tables made here are filed under their field's pointer, because
 * the factory frees them after the field. Create, release and reset each run entirely under
 * m_lock.
 */
#include "mmsf_FieldFactory.h"

#include "hlib_debug.h"
#include "mms_Field.h"
#include "mms_loader.h"

#include <cstring>
#include <mutex>
#include <new>

namespace MMSFUNC {

namespace {

constexpr HResult kFactoryFail = 0x80000000u;

struct MmsfDescriptorFolder {
    std::mutex lock;
    std::string folder = "./Descriptor";
};

MmsfDescriptorFolder& mmsfDescriptorFolder()
{
    static MmsfDescriptorFolder value;
    return value;
}

std::uint32_t mmsfTextSize(const char* text)
{
    // The size includes the terminating zero: "Template" gives 9, while null gives 0.
    return text == nullptr ? 0 : static_cast<std::uint32_t>(std::strlen(text) + 1);
}

}  // namespace

// Construction only stores the two strings, so the descriptor folder can still be set afterwards,
// before the first createField.
FieldFactory projectInfoFactory("ProjectInfo", "mms_ProjectInfo.xml");
FieldFactory presetInfoFactory("PresetInfo", "mms_PresetInfo.xml");
FieldFactory sceneInfoFactory("SceneInfo", "mms_SceneInfo.xml");

void FieldFactory::setDescriptorFolder(const char* folder)
{
    MmsfDescriptorFolder& d = mmsfDescriptorFolder();
    std::lock_guard<std::mutex> guard(d.lock);
    d.folder = folder != nullptr ? folder : "";
}

std::string FieldFactory::getDescriptorFolder()
{
    MmsfDescriptorFolder& d = mmsfDescriptorFolder();
    std::lock_guard<std::mutex> guard(d.lock);
    return d.folder;
}

FieldFactory::FieldFactory(MMS::Field* source) : m_template(source) {}

FieldFactory::FieldFactory(const char* fieldName, const char* definitionFile)
    : m_fieldName(fieldName != nullptr ? fieldName : ""), m_definitionFile(definitionFile != nullptr ? definitionFile : "")
{
}

FieldFactory::~FieldFactory()
{
    if (isDefinitionMode()) {
        if (m_liveCount > 0) {
            (void)H_DBGBRK();
        }
        deleteTemplate();
    }
    // Fields still in use would keep pointing into these tables, so release them all before the
    // factory is destroyed, in source mode too.
    for (auto& entry : m_linkTables) {
        delete[] entry.second;
    }
    m_linkTables.clear();
}

// Call it in definition mode only, since a source-mode template belongs to someone else, and with
// m_lock held outside the destructor.
void FieldFactory::deleteTemplate()
{
    delete m_template;
    m_template = nullptr;
}

std::int32_t FieldFactory::getLiveCount() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_liveCount;
}

bool FieldFactory::hasTemplate() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_template != nullptr;
}

MMS::Field* FieldFactory::createField(const char* rootName, MMS::IEventFlagTrigger* notifier, bool keepLinkTable)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    if (!isDefinitionMode() && m_template == nullptr) {
        (void)H_DBGBRK();
        return nullptr;
    }
    if (isDefinitionMode() && m_template == nullptr) {
        auto* loaded = new MMS::Field(nullptr, nullptr);
        if (loaded == nullptr) {
            return nullptr;
        }
        // Takes the folder lock while m_lock is held. Code holding the folder lock must therefore
        // not call into a factory.
        const std::string folder = getDescriptorFolder();
        const HResult r = MMS::loadDefinitionFile(loaded, m_fieldName.c_str(), mmsfTextSize(m_fieldName.c_str()),
                                                  "Template", mmsfTextSize("Template"), folder.c_str(),
                                                  mmsfTextSize(folder.c_str()), m_definitionFile.c_str(),
                                                  mmsfTextSize(m_definitionFile.c_str()), MMS::LOAD_START);
        // m_template is still null here, so the next createField tries the load again.
        if (hlib_failed(r)) {
            delete loaded;
            (void)H_DBGBRK();
            return nullptr;
        }
        m_template = loaded;
    }
    auto* field = new MMS::Field(notifier, nullptr);
    if (field == nullptr) {
        return nullptr;
    }
    MMS::RootMemoryInfo info;
    if (hlib_failed(m_template->getNodeMemoryInfo(&info, nullptr, nullptr, 0))) {
        delete field;
        return nullptr;
    }
    // Stays null when keepLinkTable is set; the new root then gets the table pointer reported by
    // the template, and nothing is recorded for freeing.
    void** table = nullptr;
    if (!keepLinkTable) {
        // One zeroed slot per collection node: the new root must never share
        // the template root's link table.
        info.linkTable = nullptr;
        if (info.rootNode != nullptr && info.linkSlotCount > 0) {
            table = new (std::nothrow) void*[info.linkSlotCount]();
            if (table == nullptr) {
                delete field;
                return nullptr;
            }
            info.linkTable = table;
        }
    }
    // The steps depend on their order: the root is adopted while the field is stopped, and values
    // are copied once it has started again. The first failure skips the rest.
    const bool built = hlib_succeeded(field->stop()) && hlib_succeeded(field->adoptRoot(rootName, &info, 0)) &&
                       hlib_succeeded(field->start(false)) &&
                       hlib_succeeded(m_template->copyRootToField(nullptr, field, rootName, 0, 0));
    if (!built) {
        // The field goes before the table, because its root may already refer to it.
        delete field;
        delete[] table;
        return nullptr;
    }
    if (isDefinitionMode()) {
        ++m_liveCount;
    }
    if (table != nullptr) {
        m_linkTables[field] = table;
    }
    return field;
}

HResult FieldFactory::releaseField(MMS::Field** field)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    if (field == nullptr || *field == nullptr) {
        return kFactoryFail;
    }
    if (isDefinitionMode() && m_liveCount == 0) {
        (void)H_DBGBRK();
        return kFactoryFail;
    }
    // Looked up before the delete, while the pointer is still at hand as the key. Fields made
    // without a table have no entry.
    auto it = m_linkTables.find(*field);
    delete *field;
    *field = nullptr;
    if (it != m_linkTables.end()) {
        delete[] it->second;
        // The entry must go, since a later field may be allocated at the same address.
        m_linkTables.erase(it);
    }
    if (isDefinitionMode()) {
        --m_liveCount;
        // With two fields out, the first release leaves the count at 1 and keeps the template; the
        // second drops it, and the next createField reads the definition file again.
        if (m_liveCount == 0) {
            deleteTemplate();
        }
    }
    return 0;
}

// In definition mode this works only while a template is loaded, so it fails before the first
// createField and after the last release.
HResult FieldFactory::resetField(MMS::Field* field, const char* destinationRoot, const char* sourceRoot)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    if (field == nullptr || m_template == nullptr) {
        return kFactoryFail;
    }
    if (hlib_failed(m_template->copyRootToField(sourceRoot, field, destinationRoot, 0, 0))) {
        return kFactoryFail;
    }
    return 0;
}

}  // namespace MMSFUNC
