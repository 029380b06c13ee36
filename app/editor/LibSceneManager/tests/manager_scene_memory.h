/*
 * Prepares the process-wide state that scene and library calls rely on, and undoes the field
 * registration at the end. The constructor sets the product model and definition folder, installs
 * the library rules, then loads the fields one by one and registers them together once the last
 * has loaded. It stops at the first definition that fails, so a caller checks ok() before anything
 * else. The registered pointers refer to fields the object owns, so it must outlive their use. The
 * free functions work through the same field and library calls, and so need a live object first.
 */
#pragma once

#include "ThreadRepository.h"
#include "ZorvanLibraryListFacade.h"
#include "ZorvanProductInfo.h"
#include "devctrl_MMSMutex.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_FieldFactory.h"
#include "mmsf_LibraryItemImplForQZ.h"
#include "mmsf_LibraryList.h"
#include "mmsf_SceneItem.h"
#include "zv_source_dir.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

// The QZ6 memory the manager's scene programs draw over: the message
// system, the eighteen fields loaded from the checked-in definitions and
// published in the field list, and the console's library rules. Below it,
// the scene files and bank ratings those programs put in place.
class ManagerSceneMemory {
public:
    ManagerSceneMemory()
    {
        const std::string descriptors = zvDescriptorDir("QZ6");
        (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
        MMSFUNC::FieldFactory::setDescriptorFolder(descriptors.c_str());
        MMSFUNC::installLibraryRulesForQZ();
        MMSFUNC::FieldCollectionForQZ rows;
        // Filled only as definitions load. After a failure this table is dropped without being
        // registered.
        MMS::Field* table[kFields] = {};
        for (std::uint32_t i = 0; i < kFields; ++i) {
            const char* name = rows.getFieldInfo(i)->name;
            const std::string file = std::string("mms_") + name + ".xml";
            m_fields[i] = std::make_unique<MMS::Field>(nullptr, &m_lock);
            // The lengths handed to the loader count the terminating null: a five-letter name
            // gives n = 6.
            const auto n = static_cast<std::uint32_t>(std::strlen(name) + 1);
            if (MMS::loadDefinitionFile(m_fields[i].get(), name, n, name, n, descriptors.c_str(),
                                        static_cast<std::uint32_t>(descriptors.size() + 1), file.c_str(),
                                        static_cast<std::uint32_t>(file.size() + 1), MMS::LOAD_START) != 0) {
                // Leaving here keeps m_ok false, so the destructor unregisters nothing. Fields
                // already loaded are freed by their unique_ptr.
                m_failedFile = file;
                return;
            }
            table[i] = m_fields[i].get();
        }
        MMSFUNC::FieldCollectionForQZ::registerFields(table, kFields);
        m_ok = true;
    }
    ~ManagerSceneMemory()
    {
        // Runs before the members are destroyed, so the registration is withdrawn while the fields
        // still exist.
        if (m_ok) {
            MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0);
        }
    }
    ManagerSceneMemory(const ManagerSceneMemory&) = delete;
    ManagerSceneMemory& operator=(const ManagerSceneMemory&) = delete;

    [[nodiscard]] bool ok() const { return m_ok; }
    // The definition file that did not load.
    [[nodiscard]] const std::string& failedFile() const { return m_failedFile; }

private:
    static constexpr std::uint32_t kFields = 18;
    // Members are destroyed in reverse order: the fields go before the lock whose address they
    // were given, and the lock before m_os.
    TMS::TMSInitializer m_os;
    DeviceControl::MMSMutex m_lock;
    std::unique_ptr<MMS::Field> m_fields[kFields];
    bool m_ok = false;
    std::string m_failedFile;
};

// A scene file with title and comment, protected when locked.
inline bool managerSceneWriteScene(const QString& path, const char* title, const char* comment, bool locked)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
    MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::SceneItem item;
    if (item.create(&fields, folder.constData()) != 0 ||
        item.store(name.constData(), "A00", title, comment, "", 0) != 0) {
        return false;
    }
    // The flag is set after store(), so it takes a save() of its own. An unlocked scene is
    // finished without one.
    return !locked ||
           (item.setValue("Info/Protect", nullptr, 0, HVariant(std::uint32_t{1}), 0) == 0 && item.save() == 0);
}

// Library bank A's items "1.qzp" to "4.qzp" get the ratings given, in that
// order.
inline void managerSceneRateBankA(const int (&ratings)[4])
{
    ZORVAN::ZorvanLibraryListFacade facade;
    MMSFUNC::ILibraryList* list = facade.getLibraryList(0);
    for (std::uint32_t i = 0; list != nullptr && i < list->getSlotCount(); ++i) {
        const MMSFUNC::ListItemHandle h = list->getHandleByIndex(static_cast<std::int32_t>(i));
        // "3.qzp" has the base name "3", which picks ratings[2]. A name that is no number converts
        // to 0 and falls outside 1 to 4.
        const int n = QFileInfo(QString::fromStdString(list->getItemPath(h))).baseName().toInt();
        if (h.isValid() && n >= 1 && n <= 4 && !hlib_failed(list->loadItem(h))) {
            const HVariant rating(static_cast<std::uint8_t>(ratings[n - 1]));
            (void)list->setItemValue(h, "Info/Rating", nullptr, 0, &rating, 0);
            (void)list->saveItem(h);
        }
    }
}
