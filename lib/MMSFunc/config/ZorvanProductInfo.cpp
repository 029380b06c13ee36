/*
 * Keeps the product's settings, console model, version stamps and directories in one shared object
 * and hands them out under a lock. initialize creates the lock and then calls load, which reads
 * the settings file, takes the application type from it, finds the startup model and derives the
 * paths. setModel is the central step for a model change: it rebuilds the system data paths,
 * passes the model to ZorvanChInfo so that its channel counts follow, and on request stores the
 * model's name for the next start. Getters copy a field out while a Guard holds the lock.
 */
#include "ZorvanProductInfo.h"

#include "ZorvanChInfo.h"

#include "TMSMutex.h"
#include "fcache_FileAccessor.h"
#include "fcache_IniFile.h"
#include "hlib_debug.h"
#include "hlib_version.h"

#include <QStandardPaths>
#include <QString>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ZORVAN {

namespace {

// Subscripted by model number. These texts are also the content of the model file: setModel writes
// them and load compares against them, so changing a name makes stored files with the old name
// unrecognised.
const char* const kZpiModelNames[] = {"---", "QZ6", "QZ4", "QZ2", "QZ-RACK"};

struct ZpiDirKind {
    std::uint32_t kind;
    const char* suffix;
};
// Each row's kind must equal its position. load and setUserDataRoot store by the kind, while
// setSystemDataPaths walks by position and skips a row that doesn't match.
const ZpiDirKind kZpiDirKinds[ZorvanProductInfo::kDirKindCount] = {
    {0, ""},           {1, "/Current"}, {2, "/CurrentList"}, {3, "/CurrentUnloadable"},
    {4, "/SceneList"}, {5, "/Library"}, {6, "/UserAccount"},  {7, "/System"},
};

// Read word by word by loadVersionStamps: the word after the model family name is the version, and
// in the kernel text the word after that is the sub-version.
const char* const kZpiBootVersionText = "BootLoaderVersion Emulation  QZ V0.00";
const char* const kZpiKernelVersionText = "KernelVersion Emulation  QZ V0.00 2.0";

std::string zpiUpper(std::string text)
{
    for (char& c : text) {
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which a plain char can hold for non-ASCII text.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string zpiCutSlash(std::string text)
{
    // Directory texts are kept without a trailing slash because the suffixes bring their own. "/"
    // becomes empty, so that adding "/Current" gives "/Current" and not "//Current".
    if (!text.empty() && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

bool zpiFlag(const std::string& text)
{
    // Anything else counts as off, including the empty text that load passes as the default for
    // its switches.
    const std::string upper = zpiUpper(text);
    return upper == "1" || upper == "ON" || upper == "TRUE";
}

// Decimal parse of the whole text after optional blanks; false when no number
// or an overflow.
bool zpiParseUInt(const std::string& text, std::uint32_t* out)
{
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    if (*p < '0' || *p > '9') {
        return false;
    }
    std::uint64_t value = 0;
    while (*p >= '0' && *p <= '9') {
        // The sum is kept in 64 bits and tested after each digit, so it cannot wrap before the
        // 32-bit limit is noticed. The caller's number is written only on success.
        value = value * 10 + static_cast<std::uint64_t>(*p - '0');
        if (value > 0xFFFFFFFFull) {
            return false;
        }
        ++p;
    }
    *out = static_cast<std::uint32_t>(value);
    return true;
}

std::vector<std::string> zpiSplit(const char* text)
{
    std::vector<std::string> pieces;
    std::string current;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == ' ') {
            // Several blanks in a row, or blanks at either end, produce no empty pieces, so the
            // positions of the words can be relied on.
            if (!current.empty()) {
                pieces.push_back(current);
                current.clear();
            }
        } else {
            current += *p;
        }
    }
    if (!current.empty()) {
        pieces.push_back(current);
    }
    return pieces;
}

std::string zpiWorkingPath(const char* name)
{
    return std::string("./") + name;
}

// Makes the debug break in lockFields fire once per process, not at each access made without a
// lock.
std::atomic<bool> g_zpiUnlockedReported{false};

}  // namespace

// ---------------------------------------------------------------------------
// Version stamps

void ZorvanVersionStampTable::clear()
{
    for (std::uint32_t i = 0; i < kItemCount; ++i) {
        m_set[i] = false;
        m_value[i] = 0;
    }
}

HResult ZorvanVersionStampTable::set(std::uint32_t item, const char* text)
{
    if (item >= kItemCount || text == nullptr) {
        return 0x80000000u;
    }
    // Accepts a version text such as "V4.50a": V or R, the major number, a dot, the minor digits
    // and an optional letter. Each check comes before the first write, so a refused text leaves
    // the item as it was.
    const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (kind != 'V' && kind != 'R') {
        return 0x80000000u;
    }
    // Major: the decimal number right after the kind letter.
    const char* p = text + 1;
    if (*p < '0' || *p > '9') {
        return 0x80000000u;
    }
    long major = 0;
    // Reading stops as soon as the number passes 255, so a long row of digits cannot overflow. The
    // value itself is refused further down, after the minor part is read.
    while (*p >= '0' && *p <= '9' && major <= 255) {
        major = major * 10 + (*p - '0');
        ++p;
    }
    // The text after the first "." within 32 characters.
    const char* dot = nullptr;
    for (std::uint32_t i = 1; i < 32 && text[i] != '\0'; ++i) {
        if (text[i] == '.') {
            dot = text + i;
            break;
        }
    }
    if (dot == nullptr) {
        return 0x80000000u;  // no minor part: refused, the item stays
    }
    p = dot + 1;
    if (*p < '0' || *p > '9') {
        return 0x80000000u;
    }
    long minorSub = 0;
    // Both minor digits are read as one number up to 99 and split later: 50 gives 5 and 0, 04
    // gives 0 and 4.
    while (*p >= '0' && *p <= '9' && minorSub <= 99) {
        minorSub = minorSub * 10 + (*p - '0');
        ++p;
    }
    // A text without a letter counts as "a", and an upper-case letter is stored as lower case.
    char letter = 'a';
    if (std::isalpha(static_cast<unsigned char>(*p)) != 0) {
        letter = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    }
    if (major > 255 || minorSub > 99) {
        return 0x80000000u;
    }
    std::uint32_t packed = 0;
    // The third argument is 1 for V and 0 for R. For "V4.50a" the call receives 1, 4, 5, 0 and
    // 'a'.
    if (hlib_failed(hlib_makeVersion(&packed, kind == 'V' ? 1 : 0, static_cast<int>(major),
                                     static_cast<int>(minorSub / 10), static_cast<int>(minorSub % 10), letter))) {
        return 0x80000000u;
    }
    m_value[item] = packed;
    m_set[item] = true;
    return 0;
}

std::uint32_t ZorvanVersionStampTable::get(std::uint32_t item) const
{
    // An unset item answers 0 like an item out of range; getText tells the two apart.
    if (item >= kItemCount || !m_set[item]) {
        return 0;
    }
    return m_value[item];
}

HResult ZorvanVersionStampTable::getText(std::uint32_t item, std::string* out) const
{
    if (out == nullptr) {
        return 0x80000000u;
    }
    // Even on failure the caller gets something to display: "ERROR!" for an unknown item and
    // "------" for one that was not set. The return value still reports the failure.
    if (item >= kItemCount) {
        *out = "ERROR!";
        return 0x80000000u;
    }
    if (!m_set[item]) {
        *out = "------";
        return 0x80000000u;
    }
    char buffer[32] = {};
    const HResult r = hlib_versionToText(buffer, sizeof(buffer), m_value[item]);
    *out = buffer;
    return hlib_failed(r) ? 0x80000000u : 0;
}

void ZorvanVersionStampTable::setDefaults()
{
    (void)set(0, "V4.50a");
    // Items 1 and 2 are left out, because loadVersionStamps fills them from the boot and kernel
    // texts before it calls this.
    for (std::uint32_t item = 3; item <= 7; ++item) {
        (void)set(item, "V4.50a");
    }
    (void)set(19, "V1.04a");
    (void)set(20, "V4.50a");
    (void)set(21, "V1.30a");
    (void)set(22, "V1.04a");
}

// ---------------------------------------------------------------------------
// Product information

class ZorvanProductInfo::Guard {
public:
    // Takes the lock for as long as the guard lives, so every return path of a method gives it
    // back. Guards are nested: load holds one while setModel takes another on the same thread, so
    // the mutex has to allow repeated locking by its owner.
    explicit Guard(const ZorvanProductInfo& info) : m_info(info) { m_info.lockFields(); }
    ~Guard() { m_info.unlockFields(); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    const ZorvanProductInfo& m_info;
};

ZorvanProductInfo& ZorvanProductInfo::getInstance()
{
    // Created at the first call, and the language guarantees one creation even with several
    // threads. At this point the object has no lock and no settings; initialize supplies both.
    static ZorvanProductInfo info;
    return info;
}

ZorvanProductInfo::ZorvanProductInfo() : m_settings(std::make_unique<FILECACHE::IniFile>())
{
    m_versions.clear();
}

ZorvanProductInfo::~ZorvanProductInfo() = default;

void ZorvanProductInfo::lockFields() const
{
    // Before initialize and after finalize there is no mutex. Access then goes on without locking,
    // after one debug break to show that the call order is wrong.
    if (m_lock == nullptr) {
        if (!g_zpiUnlockedReported.exchange(true)) {
            (void)H_DBGBRK();
        }
        return;
    }
    (void)m_lock->lock();
}

void ZorvanProductInfo::unlockFields() const
{
    if (m_lock != nullptr) {
        (void)m_lock->unlock();
    }
}

HResult ZorvanProductInfo::initialize()
{
    // A second initialize is refused, so that the mutex is not replaced while guards may hold it.
    // After finalize it can be called again.
    if (m_lock != nullptr) {
        return 0x80000000u;
    }
    auto lock = std::make_unique<TMS::TMSMutex>("ProductInfo");
    if (!lock->isValid()) {
        return 0x80000000u;
    }
    // The lock must be in place before load, whose guard uses it. The result of load is dropped:
    // without a settings file the object still counts as initialised and keeps the values it had.
    m_lock = std::move(lock);
    (void)load();
    return 0;
}

void ZorvanProductInfo::finalize()
{
    // Only the lock goes; the loaded values stay until unload clears them. No guard may be alive
    // at this moment, because it would find no mutex to unlock.
    m_lock.reset();
}

std::string ZorvanProductInfo::setting(const char* section, const char* key, const char* defaultValue) const
{
    // Before a successful load each query gives the default, so callers need no test of their own.
    // The default must not be null, since it is turned into a string.
    if (!m_settingsLoaded) {
        return defaultValue;
    }
    const char* value = m_settings->getValue(section, key, defaultValue);
    return value != nullptr ? std::string(value) : std::string(defaultValue);
}

HResult ZorvanProductInfo::load()
{
    Guard guard(*this);
    const std::string settingsPath = zpiWorkingPath(kSettingsFileName);
    // The settings object would create a missing file: a missing file is a
    // failed load here, and nothing is written into the working directory.
    auto settings = std::make_unique<FILECACHE::IniFile>();
    if (!FILECACHE::exists(settingsPath.c_str()) || hlib_failed(settings->init(".", FILECACHE::VDirTreeItem::kFile,
                                                                                 kSettingsFileName)) ||
        hlib_failed(settings->load())) {
        H_LOG("[E] ZorvanProductInfo::load() - Cannot load \"%s\".\n", kSettingsFileName);
        return 0x80000000u;
    }
    // The new settings replace the old ones only after they were read completely. The failed path
    // above has changed no field, so an earlier load stays in force.
    m_settings = std::move(settings);
    m_settingsLoaded = true;

    // Has to be known before the model is looked up and before UseHUI is read, as both depend on
    // it.
    const std::string appType = zpiUpper(setting("ProductInfo", "ApplicationType", ""));
    m_applicationType = appType == "FIRMWARE"    ? kAppFirmware
                        : appType == "FADER_IQC" ? kAppFaderIqc
                        : appType == "EDITOR"    ? kAppEditor
                                                 : kAppUnknown;

    std::uint32_t startup = kModelUnknown;
    // An editor doesn't read the model file and starts with the unknown model until setModel is
    // called.
    if (m_applicationType != kAppEditor) {
        FILECACHE::FileAccessor file;
        char bytes[11] = {};
        std::uint32_t count = 0;
        const std::string modelPath = zpiWorkingPath(kModelFileName);
        if (!hlib_failed(file.open(modelPath.c_str(), FILECACHE::kModeReadOnly))) {
            const HResult readResult = file.read(bytes, 10, &count);
            const HResult closeResult = file.close();
            if (!hlib_failed(readResult) && !hlib_failed(closeResult)) {
                // At most 10 bytes are read, and the text must match a name exactly: "QZ4" is
                // found, while "QZ4" with a line end after it leaves the model unknown.
                const std::string text(bytes, count);
                for (std::uint32_t model = kModelQZ6; model <= kModelQZRack; ++model) {
                    if (text == kZpiModelNames[model]) {
                        startup = model;
                    }
                }
            }
        }
    }
    // The startup model is set directly because setModel with persist false changes just the
    // current one, and the file that was read a moment ago need not be written again. setModel
    // reads SystemDataPath, so the settings must already be in place.
    m_startupModel = startup;
    (void)setModel(startup, false);
    loadVersionStamps();

    m_firmwarePath = zpiCutSlash(setting("Setting", "FirmwarePath", "./Firmware"));
    const std::string documents =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toUtf8().toStdString();
    m_storagePath = zpiCutSlash(setting("Setting", "StoragePath", documents.c_str()));
    // Qt builds this location from the organisation and application names, so these must be set
    // before load for the default to be right.
    const std::string appData =
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation).toUtf8().toStdString();
    const std::string userData = zpiCutSlash(setting("Setting", "UserDataPath", appData.c_str()));
    for (const ZpiDirKind& row : kZpiDirKinds) {
        // Column 0 holds the user's directories, column 1 the factory ones that setSystemDataPaths
        // fills. A user path "/data/" gives "/data/Library" for kind 5.
        m_dataDirectories[row.kind][0] = userData + row.suffix;
    }

    if (zpiFlag(setting("Setting", "UseHUI", ""))) {
        // Firmware gets 1 and every other application type gets 2 when the switch is on.
        m_useHUI = m_applicationType == kAppFirmware ? 1 : 2;
    } else {
        m_useHUI = 0;
    }
    std::uint32_t number = 0;
    // A text that is no number or is too large falls back to the same value as a missing key: port
    // 0 here and 115200 for the baud rate below.
    m_huiPort = zpiParseUInt(setting("Setting", "HUIPort", "0"), &number) ? number : 0;
    m_huiBaudRate = zpiParseUInt(setting("Setting", "HUIBaudRate", "115200"), &number) ? number : 115200;
    m_etherPort = setting("Setting", "EtherPort", "eth0");
    m_useMMSExplorer = zpiFlag(setting("Setting", "UseMMSExplorer", ""));
    m_useDebugConsole = zpiFlag(setting("Setting", "UseDebugConsole", ""));
    // "ON" means level 1, not the highest. Any text that is not listed, like the default "2",
    // gives level 2.
    const std::string level = zpiUpper(setting("Setting", "DebugOutputLevel", "2"));
    if (level == "0" || level == "OFF") {
        m_debugOutputLevel = 0;
    } else if (level == "1" || level == "ERRORONLY" || level == "ON") {
        m_debugOutputLevel = 1;
    } else {
        m_debugOutputLevel = 2;
    }
    m_startupDiag = zpiFlag(setting("Setting", "StartupDiag", ""));
    m_useCpuLoad = zpiFlag(setting("Setting", "UseCpuLoad", ""));
    return 0;
}

void ZorvanProductInfo::unload()
{
    Guard guard(*this);
    // A fresh, empty settings object takes the place of the old one, so m_settings is never null.
    // The mutex is not touched, and load can run again afterwards.
    m_settings = std::make_unique<FILECACHE::IniFile>();
    m_settingsLoaded = false;
    m_startupModel = 0;
    m_secondModel = 0;
    m_currentModel = 0;
    m_applicationType = kAppUnknown;
    m_versions.clear();
    m_kernelSubVersion = "--";
    m_firmwarePath.clear();
    m_storagePath.clear();
    m_descriptorDirectory.clear();
    m_fontDirectory.clear();
    m_openingDirectory.clear();
    m_helpDirectory.clear();
    for (std::uint32_t kind = 0; kind < kDirKindCount; ++kind) {
        m_dataDirectories[kind][0].clear();
        m_dataDirectories[kind][1].clear();
    }
    m_useHUI = 0;
    m_huiPort = 0;
    m_huiBaudRate = 115200;
    m_etherPort.clear();
    m_useMMSExplorer = false;
    m_useDebugConsole = false;
    m_debugOutputLevel = 0;
    m_startupDiag = false;
    m_useCpuLoad = false;
}

void ZorvanProductInfo::setUserDataRoot(const std::string& root)
{
    Guard guard(*this);
    const std::string userData = zpiCutSlash(root);
    for (const ZpiDirKind& row : kZpiDirKinds) {
        // Replaces the user column and leaves the factory column alone. A later load overwrites
        // this with UserDataPath from the settings.
        m_dataDirectories[row.kind][0] = userData + row.suffix;
    }
}

void ZorvanProductInfo::setStoragePath(const std::string& path)
{
    Guard guard(*this);
    m_storagePath = zpiCutSlash(path);
}

void ZorvanProductInfo::setSystemDataPaths(std::uint32_t model)
{
    // Takes no guard of its own; setModel calls it with the lock held. It runs again at each model
    // change because both the folder and the factory preset name can depend on the model.
    std::string path = zpiCutSlash(setting("Setting", "SystemDataPath", "."));
    // "%MODEL%" in the path stands for the model's name (one system-data
    // folder per model, as the build tree lays them out).
    const std::string::size_type at = path.find("%MODEL%");
    if (at != std::string::npos && model <= kModelQZRack) {
        // 7 is the length of "%MODEL%", and one occurrence is replaced. With "./Data/%MODEL%" and
        // the QZ4, the descriptor directory becomes "./Data/QZ4/Descriptor".
        path.replace(at, 7, kZpiModelNames[model]);
    }
    m_descriptorDirectory = path + "/Descriptor";
    m_fontDirectory = path + "/Font";
    m_openingDirectory = path + "/Opening";
    m_helpDirectory = path + "/Help";
    std::string factory = path + "/FactoryPreset";
    // The rack model has a preset folder of its own, so its library directory ends in
    // "/FactoryPresetForQZRack/Library" where the others end in "/FactoryPreset/Library".
    if (model == kModelQZRack) {
        factory += "ForQZRack";
    }
    for (std::uint32_t i = 0; i < kDirKindCount; ++i) {
        if (kZpiDirKinds[i].kind != i) {
            (void)H_DBGBRK();
            continue;
        }
        m_dataDirectories[i][1] = factory + kZpiDirKinds[i].suffix;
    }
}

void ZorvanProductInfo::loadVersionStamps()
{
    const std::vector<std::string> boot = zpiSplit(kZpiBootVersionText);
    // The bound i + 1 makes sure that a word follows the family name. A name standing last in the
    // text is not looked at.
    for (std::size_t i = 0; i + 1 < boot.size(); ++i) {
        if (boot[i] == getModelFamilyName()) {
            (void)m_versions.set(1, boot[i + 1].c_str());
            break;
        }
    }
    // Stays at "--" when the family name isn't found or the sub-version is missing or malformed.
    m_kernelSubVersion = "--";
    const std::vector<std::string> kernel = zpiSplit(kZpiKernelVersionText);
    for (std::size_t i = 0; i + 1 < kernel.size(); ++i) {
        if (kernel[i] == getModelFamilyName()) {
            (void)m_versions.set(2, kernel[i + 1].c_str());
            if (i + 2 < kernel.size()) {
                const std::string& sub = kernel[i + 2];
                if (sub.size() >= 3 && std::isxdigit(static_cast<unsigned char>(sub[0])) != 0 && sub[1] == '.' &&
                    std::isxdigit(static_cast<unsigned char>(sub[2])) != 0) {
                    // The two digits change places and the dot is dropped: "2.0" becomes "02".
                    m_kernelSubVersion = std::string(1, static_cast<char>(std::toupper(sub[2]))) +
                                         static_cast<char>(std::toupper(sub[0]));
                }
            }
            break;
        }
    }
    m_versions.setDefaults();
}

HResult ZorvanProductInfo::setModel(std::uint32_t model, bool persist)
{
    if (model > kModelQZRack) {
        return 0x80000000u;
    }
    Guard guard(*this);
    // A number below the first model is not an error but is stored as unknown; just numbers above
    // the last one are refused.
    m_currentModel = model >= kModelQZ6 && model <= kModelQZRack ? model : kModelUnknown;
    setSystemDataPaths(m_currentModel);
    // Without this, ZorvanChInfo would go on counting channels by the model it kept from an
    // earlier query.
    ZorvanChInfo::onModelChanged(m_currentModel);
    if (!persist) {
        return 0;
    }
    // The editor keeps its choice in memory and never writes or removes the model file.
    if (m_applicationType == kAppEditor) {
        m_startupModel = m_currentModel;
        return 0;
    }
    HResult result = 0;
    const std::string modelPath = zpiWorkingPath(kModelFileName);
    if (m_currentModel != kModelUnknown) {
        FILECACHE::FileAccessor file;
        const char* name = kZpiModelNames[m_currentModel];
        // Limited to the 10 bytes that load reads back; the longest name in the table, "QZ-RACK",
        // has 7.
        const auto length = static_cast<std::uint32_t>(std::strlen(name) < 10 ? std::strlen(name) : 10);
        // A new file beside it, renamed over it once complete: the model
        // stays readable when the write fails, and nothing is written
        // through a link standing at either name.
        std::string temporary;
        if (hlib_failed(file.createTemporary((modelPath + ".").c_str(), ".tmp", &temporary))) {
            result = 0x80000000u;
        } else {
            std::uint32_t written = 0;
            const HResult w = file.write(name, length, &written);
            // Flush is left out after a failed write, but close runs in either case so that the
            // file is released before it is moved or removed.
            const HResult f = hlib_failed(w) ? w : file.flush();
            const HResult c = file.close();
            // The move comes last and needs all earlier steps to have succeeded, including the
            // full length being written. Otherwise the temporary file is deleted and the old model
            // file remains.
            if (hlib_failed(w) || hlib_failed(f) || hlib_failed(c) || written < length ||
                hlib_failed(FILECACHE::move(temporary.c_str(), modelPath.c_str()))) {
                (void)FILECACHE::remove(temporary.c_str(), false);
                result = 0x80000000u;
            }
        }
    } else if (FILECACHE::exists(modelPath.c_str())) {
        // Storing the unknown model means having no file, so that the next load finds no model
        // either. A file that is already absent counts as success.
        if (hlib_failed(FILECACHE::remove(modelPath.c_str(), false))) {
            result = 0x80000000u;
        }
    }
    // Both models in memory change even if the file could not be written; the result tells about
    // the file alone.
    m_startupModel = m_currentModel;
    return result;
}

std::int32_t ZorvanProductInfo::getApplicationType() const
{
    Guard guard(*this);
    return m_applicationType;
}

std::uint32_t ZorvanProductInfo::getModel(std::uint32_t which) const
{
    Guard guard(*this);
    // 1 asks for the startup model and 2 for the second model. Every other value gives the current
    // one, including the 0 that ZorvanChInfo passes.
    if (which == 1) {
        return m_startupModel;
    }
    if (which == 2) {
        return m_secondModel;
    }
    return m_currentModel;
}

const char* ZorvanProductInfo::modelName(std::uint32_t model)
{
    // The pointer leads into a constant table and stays valid after the lock is released. A number
    // out of range gives "---".
    return model <= kModelQZRack ? kZpiModelNames[model] : kZpiModelNames[0];
}

const char* ZorvanProductInfo::getModelName(std::uint32_t which) const
{
    return modelName(getModel(which));
}

std::string ZorvanProductInfo::getDataDirectory(std::uint32_t kind, bool factory) const
{
    if (kind >= kDirKindCount) {
        return std::string();
    }
    Guard guard(*this);
    // The returned string is copied before the guard is destroyed, so a later change of the
    // directory does not affect the caller. This holds for the other text getters too.
    return m_dataDirectories[kind][factory ? 1 : 0];
}

std::string ZorvanProductInfo::getDescriptorDirectory() const
{
    Guard guard(*this);
    return m_descriptorDirectory;
}

std::string ZorvanProductInfo::getFontDirectory() const
{
    Guard guard(*this);
    return m_fontDirectory;
}

std::string ZorvanProductInfo::getOpeningDirectory() const
{
    Guard guard(*this);
    return m_openingDirectory;
}

std::string ZorvanProductInfo::getHelpDirectory() const
{
    Guard guard(*this);
    return m_helpDirectory;
}

std::string ZorvanProductInfo::getFirmwarePath() const
{
    Guard guard(*this);
    return m_firmwarePath;
}

std::string ZorvanProductInfo::getStoragePath() const
{
    Guard guard(*this);
    return m_storagePath;
}

std::string ZorvanProductInfo::getEtherPort() const
{
    Guard guard(*this);
    return m_etherPort;
}

std::int32_t ZorvanProductInfo::getUseHUI() const
{
    Guard guard(*this);
    return m_useHUI;
}

std::uint32_t ZorvanProductInfo::getHUIPort() const
{
    Guard guard(*this);
    return m_huiPort;
}

std::uint32_t ZorvanProductInfo::getHUIBaudRate() const
{
    Guard guard(*this);
    return m_huiBaudRate;
}

bool ZorvanProductInfo::isMMSExplorerEnabled() const
{
    Guard guard(*this);
    return m_useMMSExplorer;
}

bool ZorvanProductInfo::isDebugConsoleEnabled() const
{
    Guard guard(*this);
    return m_useDebugConsole;
}

bool ZorvanProductInfo::isCpuLoadEnabled() const
{
    Guard guard(*this);
    return m_useCpuLoad;
}

bool ZorvanProductInfo::isStartupDiagEnabled() const
{
    Guard guard(*this);
    return m_startupDiag;
}

std::int32_t ZorvanProductInfo::getDebugOutputLevel() const
{
    Guard guard(*this);
    return m_debugOutputLevel;
}

std::string ZorvanProductInfo::getKernelSubVersion() const
{
    Guard guard(*this);
    return m_kernelSubVersion;
}

std::uint32_t ZorvanProductInfo::getVersion(std::uint32_t item) const
{
    Guard guard(*this);
    return m_versions.get(item);
}

HResult ZorvanProductInfo::getVersionText(std::uint32_t item, std::string* out) const
{
    Guard guard(*this);
    return m_versions.getText(item, out);
}

// No input is read: the level is set to 0 if a place for it is given, and the call reports failure
// for every unit.
HResult readDiagnosticInput(std::uint32_t /*unit*/, std::int32_t* level)
{
    if (level != nullptr) {
        *level = 0;
    }
    return 0x80000000u;
}

}  // namespace ZORVAN
