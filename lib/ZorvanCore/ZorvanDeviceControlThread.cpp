#include "ZorvanDeviceControlThread.h"

#include "MMSWakeupFunction.h"
#include "ZorvanDeviceControlKeyAdapters.h"
#include "ZorvanFileListFacade.h"
#include "ZorvanInitialValue.h"
#include "ZorvanLibraryListFacade.h"
#include "ZorvanDirSyncStrategy.h"
#include "ZorvanLinkServices.h"
#include "ZorvanProgressReceiver.h"
#include "ZorvanSceneListFacade.h"
#include "ZorvanTimeZone.h"
#include "ZorvanUserLevel.h"

#include "ZorvanChInfo.h"
#include "ZorvanProductInfo.h"
#include "SystemThread.h"
#include "ThreadRepository.h"
#include "fsw.h"
#include "hlib_debug.h"
#include "hlib_variant.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "mmsf_DataConverter.h"
#include "mmsf_DataConverterImplForQZ.h"
#include "mmsf_FieldData.h"
#include "mmsf_FieldFactory.h"
#include "mmsf_FieldListForQZ.h"
#include "mmsf_LibraryFilterImplForQZ.h"
#include "mmsf_LibraryItemImplForQZ.h"
#include "mmsf_FileSwap.h"
#include "mmsf_StartRecovery.h"
#include "mmsf_ProjectFile.h"
#include "mmsf_ProjectFolders.h"
#include "mmsf_SelectedItemLoaderForQZ.h"
#include "mmsf_SelectiveLoader.h"
#include "mmsf_UserLevelImplForQZ.h"
#include "wmsg_WarningManager.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace ZORVAN {

namespace {

struct ZdcWatchedRow {
    std::uint32_t field;
    const char* path;
};
const ZdcWatchedRow kZdcWatched[ZorvanDeviceControlThread::kWatchCount] = {
    {3, "Scene/EditFlag"},
    {7, "USBStorage/ConnectStatus"},
    {3, "RecallSafe"},
    {3, "HAControl/On"},
    {3, "Library"},
    {10, "Bank/Info"},
    {11, "Bank/Info/Title"},
    {11, "Bank/Info/Comment"},
    {3, "Scene/LastScene"},
    {4, "UserAccount"},
    {5, "UserAccount/QZ/UserLevel"},
    {5, "UserAccount/QZ/Account/Password"},
    {0, "InputChannel/Patch/Select"},
    {0, "StInChannel/Patch/Select"},
    {9, "Status/CommSession/ClientType"},
    {17, "Scene/RecallStatus"},
    {17, "Scene/RecallCount"},
};

}  // namespace

std::uint32_t ZorvanDeviceControlThread::watchedField(Watched which)
{
    return kZdcWatched[which].field;
}

namespace {

struct ZdcBackupRow {
    std::int32_t kind;
    std::uint32_t directory;
    const char* file;
};
const ZdcBackupRow kZdcBackups[4] = {
    {1, ZorvanProductInfo::kDirCurrent, "CurrentBackupFile.bup"},
    {2, ZorvanProductInfo::kDirCurrentList, "CurrentListBackupFile.bup"},
    {3, ZorvanProductInfo::kDirCurrentUnloadable, "CurrentUnloadableBackupFile.bup"},
    {4, ZorvanProductInfo::kDirSystem, "SystemBackupFile.bup"},
};

// The data kinds and banks of the factory presets, in their copy order.
struct ZdcPresetRow {
    std::uint32_t kind;
    const char* bank;
};
const ZdcPresetRow kZdcPresets[8] = {
    {ZorvanProductInfo::kDirCurrent, nullptr},          {ZorvanProductInfo::kDirCurrentList, nullptr},
    {ZorvanProductInfo::kDirCurrentUnloadable, nullptr}, {ZorvanProductInfo::kDirSceneList, "BankA"},
    {ZorvanProductInfo::kDirSceneList, "BankB"},         {ZorvanProductInfo::kDirLibrary, "BankA"},
    {ZorvanProductInfo::kDirLibrary, "BankB"},           {ZorvanProductInfo::kDirUserAccount, nullptr},
};

// No stored data of an older layout: the converter works on the memory.
class ZdcEmptyContainer : public MMSFUNC::IDataContainer {
public:
    [[nodiscard]] const void* getData(std::int32_t) const override { return nullptr; }
    [[nodiscard]] std::int32_t getSize(std::int32_t) const override { return 0; }
};

std::string zdcDataDirectory(std::uint32_t kind, bool factory, const char* bank)
{
    std::string path = ZorvanProductInfo::getInstance().getDataDirectory(kind, factory);
    if (bank != nullptr) {
        path += "/";
        path += bank;
    }
    return path;
}

// Copies the model's factory presets of one kind into the user's folder. A
// kind the model ships no preset of (no folder in its system data) is at its
// start once the user's folder is empty: nothing to copy, nothing failed.
HResult zdcCopyFactoryPresets(const std::string& factory, const std::string& user)
{
    int factoryAttributes = 0;
    if (fsw_getAttributes(&factoryAttributes, factory.c_str()) == FSW_E_NOT_FOUND) {
        return 0;
    }
    return fsw_copyDir(factory.c_str(), user.c_str());
}

// True when the folder does not exist or holds no entry besides "." and "..".
bool zdcFolderIsEmpty(const std::string& path)
{
    fsw_dir* dir = nullptr;
    if (hlib_failed(fsw_openDir(&dir, path.c_str()))) {
        return true;
    }
    bool empty = true;
    char name[1024];
    for (int guard = 0; guard < 100000; ++guard) {
        if (hlib_failed(fsw_readDir(dir, name, sizeof(name)))) {
            break;
        }
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) {
            empty = false;
            break;
        }
    }
    (void)fsw_closeDir(dir);
    return empty;
}

// Writes and removes a small file in folder: 0, or the fsw code of the step
// that failed (through the file functions, so the fault seam reaches it).
HResult zdcProbeFolder(const std::string& folder)
{
    const std::string probe = folder + "/.writeCheck";
    HResult r = MMSFUNC::mmsfWriteRecord(probe, "QZ");
    if (hlib_succeeded(r)) {
        r = fsw_deleteFile(probe.c_str());
    }
    return r;
}

// The reason of a failed write as the warnings name it.
const char* zdcFailureText(HResult r)
{
    switch (r) {
    case FSW_E_ACCESS_DENIED: return "Access Denied";
    case FSW_E_DISK_FULL: return "Storage Full";
    case FSW_E_NOT_FOUND:
    case FSW_E_INVALID_NAME: return "Folder Missing";
    case FSW_E_BUSY: return "File Busy";
    default: return "Write Error";
    }
}

const char* const kZdcBackupNames[4] = {"Current", "CurrentList", "CurrentUnloadable", "System"};

// How long the last backups wait for a change that puts them in place
// (another editor's library store or selective load) to end.
std::atomic<std::int64_t> g_zdcLastBackupWaitMs{10000};

// The one loader of selected project items of the process.
MMSFUNC::SelectedItemLoaderForQZ& zdcSelectedItemLoader()
{
    static MMSFUNC::SelectedItemLoaderForQZ loader;
    return loader;
}

}  // namespace

ZorvanDeviceControlThread::ZorvanDeviceControlThread() : ZorvanAppThread(kQueueCapacity) {}

ZorvanDeviceControlThread::~ZorvanDeviceControlThread()
{
    if (getTaskId() != -1) {
        (void)release();
    }
    // Fields still registered are in use by another thread: they are left to
    // the process rather than pulled from under that thread, and so are the
    // link plug-ins they call.
    if (deleteUnregisteredFields()) {
        (void)m_linkManager.release();
    }
}

void ZorvanDeviceControlThread::setLastBackupWait(std::chrono::milliseconds wait)
{
    g_zdcLastBackupWaitMs.store(wait.count());
}

bool ZorvanDeviceControlThread::isBackupChanged(std::uint32_t backup) const
{
    return backup < 4 && m_backupChanged[backup].load();
}

std::uint32_t ZorvanDeviceControlThread::getStartupRebuilds(std::uint32_t bank) const
{
    return bank < 2 ? m_sceneRebuilds[bank].load() : 0;
}

HResult ZorvanDeviceControlThread::getBackupResult(std::uint32_t backup) const
{
    return backup < 4 ? m_backupResult[backup].load() : 0x80000000u;
}

bool ZorvanDeviceControlThread::areListSlotsRestored(MMSFUNC::ISceneList* /*list*/)
{
    return m_listSlotsRestored;
}

HResult ZorvanDeviceControlThread::writeBackup(std::uint32_t backup, std::chrono::milliseconds wait)
{
    const HResult r = m_backups[backup].backupMMS(wait);
    noteBackupResult(backup);
    return r;
}

void ZorvanDeviceControlThread::noteBackupResult(std::uint32_t backup)
{
    const HResult r = m_backups[backup].lastWriteResult();
    if (r == ZorvanBackupFunc::kDeferred) {
        return;  // (a change that puts the file in place runs: the next tick writes it)
    }
    m_backupResult[backup].store(r);
    if (!hlib_failed(r)) {
        m_backupWarned[backup].store(false);
        return;
    }
    if (m_backupWarned[backup].exchange(true)) {
        return;  // told already; the next success clears it
    }
    (void)log("[E] ZorvanDeviceControlThread - backup '%s' not written!\n", kZdcBackupNames[backup]);
    const std::string folder =
        ZorvanProductInfo::getInstance().getDataDirectory(kZdcBackups[backup].directory, false);
    const HVariant which(kZdcBackupNames[backup], 32);
    const HVariant reason(zdcFailureText(zdcProbeFolder(folder)), 32);
    (void)WMSG::showWarningWithArgs("WMID_BACKUP_WRITE_ERROR", &which, &reason, nullptr);
}

void ZorvanDeviceControlThread::reportStartupFindings(std::uint32_t recovered, std::uint32_t takenBack,
                                                      bool firstRun)
{
    using Project = MMSFUNC::ProjectFile;
    struct Row {
        std::uint32_t bit;
        const char* operation;
        const char* outcome;
    };
    // One warning for the most telling of the recoveries.
    const Row rows[] = {
        {Project::kLoadUndone, "Project Load", "Undone"},
        {Project::kSelectiveUndone, "Project Load", "Undone"},
        {Project::kLoadFinished, "Project Load", "Finished"},
        {Project::kSelectiveFinished, "Project Load", "Finished"},
        {Project::kSaveFinished, "Project Save", "Finished"},
        {Project::kSaveDiscarded, "Project Save", "Discarded"},
    };
    for (const Row& row : rows) {
        if ((recovered & row.bit) != 0) {
            const HVariant operation(row.operation, 32);
            const HVariant outcome(row.outcome, 32);
            (void)WMSG::showWarningWithArgs("WMID_INTERRUPTED_OP_RECOVERED", &operation, &outcome, nullptr);
            break;
        }
    }
    const HResult unwritable = m_startupResult.load();
    if (hlib_failed(unwritable)) {
        const HVariant reason(zdcFailureText(unwritable), 32);
        (void)WMSG::showWarningWithArgs("WMID_DATA_FOLDER_UNWRITABLE", &reason, nullptr, nullptr);
    }
    // Layouts: one warning each, naming the backup when only one is concerned.
    std::uint32_t fitted = 0;
    std::vector<const char*> converted;
    std::vector<const char*> refused;
    for (std::uint32_t i = 0; i < 4; ++i) {
        const MMSFUNC::BackupFile::LayoutReport& layout = m_backups[i].lastLayout();
        if (layout.converted) {
            converted.push_back(kZdcBackupNames[i]);
            fitted += layout.valuesChanged;
        }
        if (layout.refused) {
            refused.push_back(kZdcBackupNames[i]);
        }
    }
    if (!refused.empty()) {
        const std::string which = refused.size() == 1 ? std::string("Backup ") + refused.front() : "Backups";
        const HVariant file(which.c_str(), 32);
        (void)WMSG::showWarningWithArgs("WMID_LAYOUT_REFUSED", &file, nullptr, nullptr);
    }
    // Read by name without a value brought into range: nothing to tell.
    if (!converted.empty() && fitted > 0) {
        const std::string which = converted.size() == 1 ? std::string("Backup ") + converted.front() : "Backups";
        const HVariant file(which.c_str(), 32);
        const HVariant count(fitted);
        (void)WMSG::showWarningWithArgs("WMID_LAYOUT_CONVERTED", &file, &count, nullptr);
    }
    // On the first start the lists are built from the factory presets: the
    // files taken into them are no news.
    if (takenBack > 0 && !firstRun) {
        const HVariant list("Scene", 32);
        const HVariant count(takenBack);
        (void)WMSG::showWarningWithArgs("WMID_LIST_FILES_TAKEN_BACK", &list, &count, nullptr);
    }
}

MMS::Field* ZorvanDeviceControlThread::getField(std::uint32_t index) const
{
    std::lock_guard<std::mutex> guard(m_fieldLock);
    return index < kMMSFieldCount ? m_fields[index] : nullptr;
}

bool ZorvanDeviceControlThread::onOwnTask() const { return isCallerOwnTask(); }

HResult ZorvanDeviceControlThread::onInitialize(const TMS::MessageParameterMap& parameters)
{
    const HResult result = ZorvanAppThread::onInitialize(parameters);
    m_batteryLow = false;
    return result;
}

HResult ZorvanDeviceControlThread::onChangeStatus(std::int32_t status, const TMS::MessageParameterMap& parameters)
{
    const HResult base = ZorvanAppThread::onChangeStatus(status, parameters);
    if (getStatus() == TMS::STATUS_STOP && status == TMS::STATUS_RUN) {
        return startUp();
    }
    return base;
}

HResult ZorvanDeviceControlThread::onChangeSystemInfo()
{
    const HResult result = ZorvanAppThread::onChangeSystemInfo();
    if (hlib_failed(result) || !isSystemInfoChanged("EditorState", 0, true)) {
        return result;
    }
    HVariant value;
    (void)getSystemInfo(&value, "EditorState", 0);
    const std::int32_t state = value.toInt();
    if (state == m_editorState.load()) {
        return result;
    }
    m_editorState.store(state);
    if (state == 6) {
        m_connectedClients.store(0);
        return m_linkManager->resynchronizeLinks();
    }
    if (state == 0) {
        m_connectedClients.store(0);
    }
    return result;
}

void ZorvanDeviceControlThread::publishMMSState(std::uint32_t state)
{
    (void)setSystemInfo("MMSState", 0, HVariant(state));
    (void)commitSystemInfo();
    if (getStatus() < TMS::STATUS_CLOSING) {
        return;
    }
    // At the shutdown the "System" thread's own task is inside the release of
    // this thread and cannot publish: the change is published from here, as
    // the root publishes it (its blocks and child list have their own locks).
    auto* root = dynamic_cast<TMS::SystemThread*>(getParent());
    if (root == nullptr || root->getParent() != nullptr) {
        return;
    }
    (void)root->copySystemInfo(root->getPendingSystemInfo());
    for (TMS::AbstractThread* child : root->getChildren()) {
        (void)child->raiseSystemInfoFlag();
    }
}

void ZorvanDeviceControlThread::installConsoleRules()
{
    // Each is idempotent; the first start-up of the process installs them.
    MMSFUNC::installSceneRulesForQZ();
    MMSFUNC::installLibraryRulesForQZ();
    MMSFUNC::installUserLevelImplsForQZ();
    MMSFUNC::installDataConverterForQZ();
    installInitialValueSource();
    if (MMSFUNC::getSelectedItemLoader() == nullptr) {
        // A selective load that would not fit is shown by the GUI system.
        zdcSelectedItemLoader().setPreCheckNotifier([](std::uint32_t estimateA, std::uint32_t estimateB) {
            if (IProgressReceiver* receiver = progressReceiver()) {
                MMSFUNC::LoadPreCheckResult result;
                result.result = estimateA;
                result.detail = estimateB;
                (void)receiver->onLoadPreCheck(result);
            }
        });
        (void)MMSFUNC::registerSelectedItemLoader(&zdcSelectedItemLoader());
    }
    installDeviceControlKeyServices();
}

HResult ZorvanDeviceControlThread::buildFields()
{
    DeviceControl::Broker& broker = DeviceControl::Broker::getInstance();
    if (hlib_failed(broker.init(&m_memoryLock, this))) {
        (void)log("[E] ZorvanDeviceControlThread::onInitialize - Cannot initialize 'MMS Broker'!\n");
        return 0x80000000u;
    }
    m_brokerInitialised = true;
    {
        std::lock_guard<std::mutex> guard(m_fieldLock);
        for (std::uint32_t i = 0; i < kMMSFieldCount; ++i) {
            m_fields[i] = new MMS::Field(&MMSWakeupFunction::instance(), &m_memoryLock);
            if (m_fields[i] == nullptr) {
                (void)log("[E] ZorvanDeviceControlThread::onInitialize - Cannot make 'MMS Field[%d]'!\n",
                          static_cast<int>(i));
                return 0x80000000u;
            }
        }
    }
    const std::string directory = ZorvanProductInfo::getInstance().getDescriptorDirectory();
    HResult registration = 0;
    bool anyFailed = false;
    for (std::uint32_t i = 0; i < kMMSFieldCount; ++i) {
        const MMSFieldDescriptor* row = getMMSFieldDescriptor(i);
        if (row == nullptr) {
            continue;
        }
        MMS::Field* field = m_fields[i];
        {
            // Each field operation takes the memory lock at the levels it needs.
            for (std::uint32_t n = 0; n < row->itemCount; ++n) {
                const MMSFieldItem& item = row->items[n];
                (void)field->stop();
                const HResult loaded = MMS::loadDefinitionFile(
                    field, row->name, static_cast<std::uint32_t>(std::strlen(row->name) + 1), item.rootName,
                    static_cast<std::uint32_t>(std::strlen(item.rootName) + 1), directory.c_str(),
                    static_cast<std::uint32_t>(directory.size() + 1), item.definitionFile,
                    static_cast<std::uint32_t>(std::strlen(item.definitionFile) + 1), MMS::LOAD_FINISH);
                if (hlib_failed(loaded)) {
                    (void)log("[E] ZorvanDeviceControlThread::onInitialize - Cannot build 'MMS Field[%s]:[%s]' by "
                              "[%s] !\n",
                              row->name, item.rootName, item.definitionFile);
                } else {
                    (void)m_linkManager->attachToField(field, i);
                }
                (void)field->start(true);
            }
        }
        registration = broker.registerField(field, row->name, 0, 0);
        if (hlib_failed(registration)) {
            (void)log("[E] ZorvanDeviceControlThread::onInitialize - Cannot regist 'MMS Field[%s]'!\n", row->name);
            anyFailed = true;
        }
    }
    return anyFailed ? 0x80000000u : registration;
}

HResult ZorvanDeviceControlThread::restoreFactoryPreset(std::uint32_t kind, const char* bank)
{
    const std::string user = zdcDataDirectory(kind, false, bank);
    const std::string factory = zdcDataDirectory(kind, true, bank);
    HResult result = 0;
    fsw_dir* dir = nullptr;
    if (!hlib_failed(fsw_openDir(&dir, user.c_str()))) {
        char name[1024];
        for (int guard = 0; guard < 100000; ++guard) {
            const HResult r = fsw_readDir(dir, name, sizeof(name));
            if (hlib_failed(r)) {
                break;  // the end of the entries, or a failing step
            }
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
                continue;
            }
            const std::string path = user + "/" + name;
            int attributes = 0;
            if (!hlib_failed(fsw_getAttributes(&attributes, path.c_str())) && (attributes & 0x80) != 0) {
                result |= fsw_removeDir(path.c_str(), true);
            } else {
                result |= fsw_deleteFile(path.c_str());
            }
        }
        result |= fsw_closeDir(dir);
    }
    result |= zdcCopyFactoryPresets(factory, user);
    return result;
}

HResult ZorvanDeviceControlThread::copyPresetsWhereEmpty()
{
    HResult result = 0;
    for (const ZdcPresetRow& row : kZdcPresets) {
        const std::string user = zdcDataDirectory(row.kind, false, row.bank);
        if (!zdcFolderIsEmpty(user)) {
            continue;  // the user's files stay as they are
        }
        result |= zdcCopyFactoryPresets(zdcDataDirectory(row.kind, true, row.bank), user);
    }
    return result;
}

HResult ZorvanDeviceControlThread::restoreAllFactoryPresets()
{
    HResult result = 0;
    for (const ZdcPresetRow& row : kZdcPresets) {
        result |= restoreFactoryPreset(row.kind, row.bank);
    }
    return result;
}

void ZorvanDeviceControlThread::applyTimeZone()
{
    MMSFUNC::MMSAddress city(&m_fieldCollection, 4, nullptr, "DateTime/CityName");
    MMSFUNC::MMSAddress summer(&m_fieldCollection, 4, nullptr, "DateTime/SummerTime");
    (void)city.setUnrestricted();
    (void)summer.setUnrestricted();
    HVariant name;
    (void)city.getValue(&name);
    if (findTimeZoneCity(name.toString()) < 0) {
        (void)city.setValueText("Tokyo");
        (void)summer.setValue(HVariant(std::int32_t{0}));
        (void)city.getValue(&name);
    }
    HVariant summerTime;
    (void)summer.getValue(&summerTime);
    (void)setTimeZone(name.toString(), summerTime.toInt() != 0);
}

HResult ZorvanDeviceControlThread::repairFaderBankSelection()
{
    const std::uint32_t model = ZorvanProductInfo::getInstance().getModel(0);
    if (model != ZorvanProductInfo::kModelQZ2 && model != ZorvanProductInfo::kModelQZRack) {
        return 0;
    }
    MMSFUNC::MMSAddress banks(&m_fieldCollection, 15, nullptr, "FaderBank/Bank/SelectedCH");
    (void)banks.setUnrestricted();
    if (!banks.isBound()) {
        return 0x80000000u;
    }
    const std::int32_t bankCount = banks.getMaxIndex(1) + 1;
    for (std::int32_t b = 0; b < bankCount; ++b) {
        (void)banks.setIndex(1, b);
        HVariant code;
        (void)banks.getValue(&code);
        if (ZorvanChInfo(static_cast<std::uint32_t>(code.toInt())).isAvailable()) {
            continue;
        }
        std::uint32_t replacement = ZorvanChInfo(ZorvanChInfo::kStIn, 0).encode();
        if (b == 4) {
            const char* path = model == ZorvanProductInfo::kModelQZ2 ? "FaderBank/CustomBankQZ2/ChStrip/Source"
                                                                      : "FaderBank/CustomBankQZ-RACK/ChStrip/Source";
            MMSFUNC::MMSAddress sources(&m_fieldCollection, 15, nullptr, path);
            std::vector<HVariant> values;
            if (sources.isBound()) {
                (void)sources.setAllElementsAllLevels();
                (void)sources.getValues(MMSFUNC::AddressAttribute::Value, &values);
            }
            for (const HVariant& v : values) {
                if (ZorvanChInfo(static_cast<std::uint32_t>(v.toInt())).isAvailable()) {
                    replacement = static_cast<std::uint32_t>(v.toInt());
                    break;
                }
            }
        } else {
            const std::int32_t kind = b == 1   ? ZorvanChInfo::kInput2
                                      : b == 2 ? ZorvanChInfo::kMix
                                      : b == 3 ? ZorvanChInfo::kDCA
                                               : ZorvanChInfo::kInput;
            replacement = ZorvanChInfo(kind, 0).encode();
        }
        (void)banks.setValue(HVariant(replacement));
    }
    MMSFUNC::MMSAddress selected(&m_fieldCollection, 15, nullptr, "Common/SelectedCH");
    (void)selected.setUnrestricted();
    HVariant current;
    (void)selected.getValue(&current);
    if (!ZorvanChInfo(static_cast<std::uint32_t>(current.toInt())).isAvailable()) {
        std::uint32_t code = ZorvanChInfo(ZorvanChInfo::kInput, 0).encode();
        MMSFUNC::MMSAddress memorize(&m_fieldCollection, 15, nullptr, "Preference/FaderBank/MemorizeSel");
        HVariant memorized;
        (void)memorize.getValue(&memorized);
        if (memorized.toInt() != 0) {
            MMSFUNC::MMSAddress selectedBank(&m_fieldCollection, 15, nullptr, "FaderBank/SelectedBank");
            HVariant bank;
            (void)selectedBank.getValue(&bank);
            if (!hlib_failed(banks.setIndex(1, bank.toInt()))) {
                HVariant bankCode;
                if (!hlib_failed(banks.getValue(&bankCode))) {
                    code = static_cast<std::uint32_t>(bankCode.toInt());
                }
            }
        }
        (void)selected.setValue(HVariant(code));
    }
    return 0;
}

HResult ZorvanDeviceControlThread::startUp()
{
    installConsoleRules();
    const HResult built = buildFields();
    if (hlib_failed(built)) {
        return 0x80000000u;
    }
    ZorvanProductInfo& product = ZorvanProductInfo::getInstance();
    const std::string root = product.getDataDirectory(ZorvanProductInfo::kDirRoot, false);
    MMSFUNC::ProjectFolders::setUserDataPath(root.c_str());
    MMSFUNC::FieldFactory::setDescriptorFolder(product.getDescriptorDirectory().c_str());
    MMSFUNC::ProjectFolders::setProductModel(product.getModelName(0), product.getVersion(0));
    (void)MMSFUNC::registerFields();
    m_fieldsRegistered = true;

    // An operation that a crash interrupted (a project load's folder swap, a
    // selective load's file swap, a save) was finished or undone by the
    // start's one recovery (MMSFUNC::recoverAtStart, run by the editor's
    // start before this thread exists): the backups and lists below see the
    // state before it or the state after it. What it settled is told here.
    const std::uint32_t startFound = MMSFUNC::takeStartRecoveryFindings();
    const std::uint32_t recovered =
        startFound & ~static_cast<std::uint32_t>(MMSFUNC::ProjectFile::kRecoveryIncomplete);
    std::uint32_t findings = recovered != MMSFUNC::ProjectFile::kRecoveredNothing ? kFoundRecovery : 0u;
    // Something of a change stays (a record, a kept file where it was): the
    // start told it; the lists' sweeps leave what it keeps.
    if ((startFound & MMSFUNC::ProjectFile::kRecoveryIncomplete) != 0) {
        findings |= kFoundRecoveryIncomplete;
    }

    // First run: the factory presets go into the user folders that are
    // absent or empty; a user file is never deleted here.
    const std::string marker = root + "/preset_copied";
    std::uint32_t size = 0;
    const bool firstRun = hlib_failed(fsw_getFileSize(&size, marker.c_str()));
    if (firstRun) {
        (void)copyPresetsWhereEmpty();
        (void)fsw_makeDirTree(root.c_str());
        fsw_handle handle = FSW_NO_FILE;
        if (!hlib_failed(fsw_open(&handle, marker.c_str(), FSW_OPEN_WRITE | FSW_CREATE_ALWAYS))) {
            (void)fsw_close(&handle);
        }
    }
    // A data folder that takes no writes loses every backup of this session:
    // the user is told now, not at the next start.
    const HResult writable = zdcProbeFolder(root);
    m_startupResult.store(hlib_failed(writable) ? writable : 0);
    if (hlib_failed(writable)) {
        (void)log("[E] ZorvanDeviceControlThread::startUp - the data folder cannot be written (0x%08x)!\n",
                  static_cast<unsigned>(writable));
        findings |= kFoundDataFolderUnwritable;
    }

    (void)initializeMemory(true);
    for (std::uint32_t i = 0; i < 4; ++i) {
        const ZdcBackupRow& row = kZdcBackups[i];
        const std::string directory = product.getDataDirectory(row.directory, false);
        (void)m_backups[i].init(row.kind, &m_fieldCollection, directory.c_str(), row.file);
        (void)m_backups[i].restoreMMS();
        m_backupChanged[i].store(false);
        // The folder's failure is told once for all backups.
        m_backupWarned[i].store(hlib_failed(writable));
        noteBackupResult(i);
    }
    // Backups of another memory layout were read by parameter name; one
    // whose layout was unreadable was not applied. Both are told.
    for (std::uint32_t i = 0; i < 4; ++i) {
        const MMSFUNC::BackupFile::LayoutReport& layout = m_backups[i].lastLayout();
        if (layout.refused) {
            findings |= kFoundLayoutRefused;
        }
        if (layout.converted) {
            findings |= kFoundLayoutConverted;
        }
    }
    const ZorvanBackupFunc::Restored memoryRestore = m_backups[kBackupCurrent].lastRestore();
    if (memoryRestore == ZorvanBackupFunc::Restored::kFromCurrent ||
        memoryRestore == ZorvanBackupFunc::Restored::kFromOld) {
        findings |= kFoundMemoryRestored;
    }
    // The scene lists' slots come from the list backup: when it was not
    // restored, the lists must not take their files for garbage.
    const ZorvanBackupFunc::Restored listRestore = m_backups[kBackupList].lastRestore();
    m_listSlotsRestored = listRestore == ZorvanBackupFunc::Restored::kFromCurrent ||
                          listRestore == ZorvanBackupFunc::Restored::kFromOld;
    {
        MMSFUNC::DataConverter converter;
        const ZdcEmptyContainer container;
        (void)converter.convert(0x100000, 3, m_fieldCollection.getField(3), 3, 0, &container);
    }
    (void)m_linkManager->build(&m_fieldCollection);

    (void)getTimers().createTimer(0, 10000, 0, this);
    (void)getTimers().createTimer(1, 1000, 0, this);
    (void)getTimers().getTimer(0).start();
    // The housekeeping's first tick looks at everything the start-up left
    // and points the folder watch at the lists' folders.
    startHousekeeping();

    applyTimeZone();
    (void)ZorvanStorageMountChecker::getInstance().registerCallback(this);

    (void)openSceneLists(product.getDataDirectory(ZorvanProductInfo::kDirSceneList, false).c_str(), this);
    std::uint32_t takenBack = 0;
    {
        ZorvanSceneListFacade scenes;
        for (std::uint32_t b = 0; b < 2; ++b) {
            if (ZorvanSceneList* list = scenes.getSceneList(b)) {
                takenBack += list->getTakenBackCount();
            }
        }
    }
    if (takenBack > 0) {
        findings |= kFoundFilesTakenBack;
        // The slots that name the files again are kept at once.
        (void)writeBackup(kBackupList);
    }
    m_listSlotsRestored = true;
    (void)openLibraryLists(product.getDataDirectory(ZorvanProductInfo::kDirLibrary, false).c_str(), this);
    (void)openProjectFileList(product.getStoragePath().c_str(), this);
    // A change in a list's folder has the housekeeping look at the folders.
    (void)m_folderWatch.start([this] {
        m_foldersChanged.store(true);
        armHousekeeping();
    });
    installLinkServices();
    (void)ZorvanUserLevel::initialize();

    MMSFUNC::MMSAddress battery(&m_fieldCollection, 7, nullptr, "BatteryStatus/LowVoltage");
    (void)battery.setUnrestricted();
    (void)battery.setValue(HVariant(std::int32_t{m_batteryLow ? 1 : 0}));

    for (std::uint32_t i = 0; i < kWatchCount; ++i) {
        (void)m_watched[i].setAddress(&m_fieldCollection, kZdcWatched[i].field, nullptr, kZdcWatched[i].path);
        (void)m_watched[i].setUnrestricted();
    }
    if (product.getApplicationType() == ZorvanProductInfo::kAppUnknown) {
        (void)onStorageMountChanged(1);
    }
    (void)ZorvanNetworkSettings::getInstance().addObserver(this);
    (void)repairFaderBankSelection();
    // Nothing the start-up itself wrote is a change to save.
    for (auto& changed : m_backupChanged) {
        changed.store(false);
    }
    m_startupFindings.store(findings);
    reportStartupFindings(recovered, takenBack, firstRun);
    m_started = true;
    publishMMSState(1);
    return built;
}

HResult ZorvanDeviceControlThread::onTimer(std::int32_t timerId, std::uint32_t count)
{
    const HResult base = ZorvanAppThread::onTimer(timerId, count);
    switch (timerId) {
    case 0: {
        HResult result = base;
        for (std::uint32_t i = kBackupCurrent; i <= kBackupUnloadable; ++i) {
            if (m_backupChanged[i].exchange(false)) {
                result = writeBackup(i);
                if (hlib_failed(result)) {
                    m_backupChanged[i].store(true);  // tried again at the next tick
                }
            }
        }
        return result;
    }
    case 1:
        housekeeping();
        return base;
    case 2:
        return onDiagTimer();
    default:
        return base;
    }
}

HResult ZorvanDeviceControlThread::closeFields()
{
    DeviceControl::Broker& broker = DeviceControl::Broker::getInstance();
    HResult last = 0;
    bool pending[kMMSFieldCount] = {};
    for (std::uint32_t i = 0; i < kMMSFieldCount; ++i) {
        const MMSFieldDescriptor* row = getMMSFieldDescriptor(i);
        if (row == nullptr) {
            continue;
        }
        MMS::IField* given = nullptr;
        last = broker.unregisterField(&given, row->name);
        if (last == 0) {
            std::lock_guard<std::mutex> guard(m_fieldLock);
            delete m_fields[i];
            m_fields[i] = nullptr;
        } else {
            (void)log("[i] ZorvanDeviceControlThread::onFinalize - 'MMS Field[%s]' is still in use (0x%08x)\n",
                      row->name, static_cast<unsigned>(last));
            pending[i] = last == DeviceControl::DEVCTRL_E_NOTOPEN;
        }
    }
    // Fields with open facades are closing: every application thread was
    // told "MMSState" 2; each released facade ends in broker event 2. The
    // last user gone, the entry is removed here and the field deleted.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_closeWaitMs.load());
    // One pass over the fields still closing: true while any is held.
    const auto retry = [&]() {
        bool any = false;
        for (std::uint32_t i = 0; i < kMMSFieldCount; ++i) {
            if (!pending[i]) {
                continue;
            }
            MMS::IField* given = nullptr;
            const HResult r = broker.unregisterField(&given, getMMSFieldDescriptor(i)->name);
            if (r == 0) {
                pending[i] = false;
                std::lock_guard<std::mutex> guard(m_fieldLock);
                delete m_fields[i];
                m_fields[i] = nullptr;
                if (i == kMMSFieldCount - 1) {
                    last = 0;
                }
            } else if (r != DeviceControl::DEVCTRL_E_NOTOPEN) {
                pending[i] = false;  // gone or refused: nothing to wait for
            } else {
                any = true;
            }
        }
        return any;
    };
    for (;;) {
        std::uint32_t seen = 0;
        {
            std::lock_guard<std::mutex> guard(m_closeLock);
            seen = m_closeEvents;  // taken before the pass: no release is missed
        }
        if (!retry()) {
            break;
        }
        std::unique_lock<std::mutex> lock(m_closeLock);
        if (!m_closeChanged.wait_until(lock, deadline, [&] { return m_closeEvents != seen; })) {
            lock.unlock();
            if (!retry()) {
                break;
            }
            for (std::uint32_t i = 0; i < kMMSFieldCount; ++i) {
                if (pending[i]) {
                    (void)log("[E] ZorvanDeviceControlThread::onFinalize - 'MMS Field[%s]' still held after %u ms\n",
                              getMMSFieldDescriptor(i)->name, static_cast<unsigned>(m_closeWaitMs.load()));
                }
            }
            break;
        }
    }
    return last;
}

// The console-event appliers and the copy buffer reach the open lists and the
// sync-status counters through this table; it is cleared before the lists
// close.
void ZorvanDeviceControlThread::installLinkServices()
{
    ZorvanLinkServices services;
    services.sceneList = [](std::int32_t bank) -> MMSFUNC::ISceneList* {
        return bank < 0 ? nullptr : ZorvanSceneListFacade().getSceneList(static_cast<std::uint32_t>(bank));
    };
    services.libraryList = [](std::int32_t index) -> MMSFUNC::ILibraryList* {
        return index < 0 ? nullptr : ZorvanLibraryListFacade().getLibraryList(static_cast<std::uint32_t>(index));
    };
    services.fileList = []() -> MMSFUNC::IFileList* { return ZorvanFileListFacade().getFileList(); };
    services.writeSyncStatus = [](std::uint32_t unitIndex, const ZorvanSyncCounters& counters) -> HResult {
        ZorvanSyncStatus status;
        for (std::size_t i = 0; i < counters.size(); ++i) {
            status.counters[i] = counters[i];
        }
        return writeSyncStatus(status, static_cast<std::int32_t>(unitIndex), true);
    };
    setLinkServices(services);
}

HResult ZorvanDeviceControlThread::onFinalize()
{
    const HResult base = ZorvanAppThread::onFinalize();
    if (!m_started) {
        // A start-up that failed: only the fields it made and registered go.
        const HResult closed = closeFields();
        (void)closed;
        (void)deleteUnregisteredFields();
        if (m_brokerInitialised && !anyFieldLeft()) {
            DeviceControl::Broker::getInstance().reset();
            m_brokerInitialised = false;
        }
        return base;
    }
    (void)getTimers().removeTimer(0, true);
    (void)getTimers().removeTimer(1, true);
    (void)getTimers().removeTimer(2, true);
    m_folderWatch.stop();
    m_housekeepingArmed.store(false);
    (void)ZorvanNetworkSettings::getInstance().removeObserver(this);
    (void)ZorvanUserLevel::finalize();
    setLinkServices(ZorvanLinkServices{});
    (void)closeSceneLists();
    (void)closeLibraryLists();
    (void)closeProjectFileList();

    // Every backup with changes is written, the current list's included
    // (after a change that puts one in place, another editor's, within a
    // bound). A failure is raised as a warning: the session's edits are not
    // kept.
    const std::chrono::milliseconds wait(g_zdcLastBackupWaitMs.load());
    (void)writeBackup(kBackupCurrent, wait);
    if (m_backupChanged[kBackupList].exchange(false)) {
        (void)writeBackup(kBackupList, wait);
    }
    (void)writeBackup(kBackupUnloadable);
    (void)writeBackup(kBackupSystem);
    (void)ZorvanStorageMountChecker::getInstance().unregisterCallback(this);

    for (auto& address : m_watched) {
        (void)address.clear();
    }
    if (m_fieldsRegistered) {
        (void)MMSFUNC::unregisterFields();
        m_fieldsRegistered = false;
    }
    const HResult last = closeFields();
    m_started = false;
    if (!hlib_failed(last)) {
        publishMMSState(0);
    }
    // The broker points at this thread's memory lock and at the thread as its
    // notifier: once every field is gone it forgets both. A field still in
    // use keeps the broker as it is, for its user to release it.
    if (m_brokerInitialised && !anyFieldLeft()) {
        DeviceControl::Broker::getInstance().reset();
        m_brokerInitialised = false;
    }
    return last;
}

bool ZorvanDeviceControlThread::deleteUnregisteredFields()
{
    bool leftInUse = false;
    std::lock_guard<std::mutex> guard(m_fieldLock);
    for (std::uint32_t i = 0; i < kMMSFieldCount; ++i) {
        std::uint32_t state = 0;
        const MMSFieldDescriptor* row = getMMSFieldDescriptor(i);
        if (m_fields[i] == nullptr) {
            continue;
        }
        if (row != nullptr && !hlib_failed(DeviceControl::Broker::getInstance().getItemState(&state, row->name))) {
            leftInUse = true;  // still registered (closing): its user has it
            continue;
        }
        delete m_fields[i];  // detaches its plug-ins
        m_fields[i] = nullptr;
    }
    return leftInUse;
}

bool ZorvanDeviceControlThread::anyFieldLeft() const
{
    std::lock_guard<std::mutex> guard(m_fieldLock);
    for (const MMS::Field* field : m_fields) {
        if (field != nullptr) {
            return true;
        }
    }
    return false;
}

void ZorvanDeviceControlThread::onBrokerEvent(std::uint16_t /*ownerTask*/, std::uint32_t event)
{
    if (event == 1) {
        if (onOwnTask()) {
            publishMMSState(2);
        }
    } else if (event == 2) {
        {
            std::lock_guard<std::mutex> guard(m_closeLock);
            ++m_closeEvents;
        }
        m_closeChanged.notify_all();
    }
}

}  // namespace ZORVAN
