#pragma once

#include "hlib_result.h"

#include <cstdint>
#include <memory>
#include <string>

namespace FILECACHE {
class IniFile;
}
namespace TMS {
class TMSMutex;
}

// Product information: what the running program is (application type, console
// model) and where its data lives (system-data and user-data folders), the
// developer settings of "SystemSetting.ini" and the table of version stamps.
//
// One process-wide instance (getInstance). The program's main routine calls
// initialize right after start and finalize before it returns. Any thread may
// call the getters: every operation that touches the fields takes the
// re-entrant "ProductInfo" lock and texts are answered as copies. Before
// initialize has made the lock the operations go on without locking (a
// debug break is reported once).
namespace ZORVAN {

// 23 packed version numbers (hlib_version.h), each with a set flag. Used by
// its owner under the owner's lock.
class ZorvanVersionStampTable {
public:
    static constexpr std::uint32_t kItemCount = 23;

    void clear();
    // 0x80000000 for an item above 22, a null text, a first character other
    // than 'V'/'R' (either case), or numbers that do not pack; the item is
    // then unchanged. "V4.50a": kind V, major 4, minor 5, sub 0, letter a.
    [[nodiscard]] HResult set(std::uint32_t item, const char* text);
    // 0 for an unset item or an item above 22.
    [[nodiscard]] std::uint32_t get(std::uint32_t item) const;
    // "V4.50" (the letter only when it is not 'a') and 0; "------" and
    // 0x80000000 for an unset item; "ERROR!" and 0x80000000 above 22.
    [[nodiscard]] HResult getText(std::uint32_t item, std::string* out) const;
    // Items 0, 3..7 "V4.50a", 19 "V1.04a", 20 "V4.50a", 21 "V1.30a",
    // 22 "V1.04a".
    void setDefaults();

private:
    bool m_set[kItemCount] = {};
    std::uint32_t m_value[kItemCount] = {};
};

class ZorvanProductInfo {
public:
    static constexpr std::uint32_t kModelUnknown = 0;
    static constexpr std::uint32_t kModelQZ6 = 1;
    static constexpr std::uint32_t kModelQZ4 = 2;
    static constexpr std::uint32_t kModelQZ2 = 3;
    static constexpr std::uint32_t kModelQZRack = 4;

    static constexpr std::int32_t kAppUnknown = 0;
    static constexpr std::int32_t kAppFirmware = 1;
    static constexpr std::int32_t kAppFaderIqc = 2;
    static constexpr std::int32_t kAppEditor = 3;

    // Data-directory kinds of getDataDirectory.
    static constexpr std::uint32_t kDirRoot = 0;
    static constexpr std::uint32_t kDirCurrent = 1;
    static constexpr std::uint32_t kDirCurrentList = 2;
    static constexpr std::uint32_t kDirCurrentUnloadable = 3;
    static constexpr std::uint32_t kDirSceneList = 4;
    static constexpr std::uint32_t kDirLibrary = 5;
    static constexpr std::uint32_t kDirUserAccount = 6;
    static constexpr std::uint32_t kDirSystem = 7;
    static constexpr std::uint32_t kDirKindCount = 8;

    static constexpr const char* kSettingsFileName = "SystemSetting.ini";
    static constexpr const char* kModelFileName = "QZ.model";

    static ZorvanProductInfo& getInstance();

    ZorvanProductInfo(const ZorvanProductInfo&) = delete;
    ZorvanProductInfo& operator=(const ZorvanProductInfo&) = delete;

    // 0x80000000 when the lock exists already or cannot be made; otherwise
    // makes the lock, runs load and answers 0 whatever load answered.
    [[nodiscard]] HResult initialize();
    // Deletes the lock.
    void finalize();
    // Reads "SystemSetting.ini" and "QZ.model" of the working directory.
    // 0x80000000 (logged, every field as it was) when the settings file is
    // missing or unreadable.
    [[nodiscard]] HResult load();
    // Forgets what load and setModel set: no settings, application type and
    // models unknown, every folder empty, version stamps unset, the
    // developer settings at their defaults (the lock stays). For the end of
    // a program and for tests whose folders are gone.
    void unload();

    // The caller's folders instead of those that load found (its settings
    // file or the platform's defaults): the user-data root (every user data
    // directory below it) and the storage folder. The editor's start-up
    // passes them on from its caller; a test gives its temporary folders.
    void setUserDataRoot(const std::string& root);
    void setStoragePath(const std::string& path);

    [[nodiscard]] std::int32_t getApplicationType() const;
    // which 1: the start-up model; 2: the second model (always 0); anything
    // else: the current model.
    [[nodiscard]] std::uint32_t getModel(std::uint32_t which) const;
    // The name of getModel(which): "QZ6", "QZ4", "QZ2", "QZ-RACK", "---".
    [[nodiscard]] const char* getModelName(std::uint32_t which) const;
    [[nodiscard]] const char* getModelFamilyName() const { return "QZ"; }
    static const char* modelName(std::uint32_t model);
    // 0x80000000 and no change for a model above 4. The current model
    // becomes the model (1..4, else 0) with its system-data folders. With
    // persist, outside the editor, "QZ.model" is written (or removed for
    // model 0); the start-up model then follows the current one.
    [[nodiscard]] HResult setModel(std::uint32_t model, bool persist = false);

    // Kind 0..7, user (factory false) or factory directory; "" for another
    // kind.
    [[nodiscard]] std::string getDataDirectory(std::uint32_t kind, bool factory) const;
    [[nodiscard]] std::string getDescriptorDirectory() const;
    [[nodiscard]] std::string getFontDirectory() const;
    [[nodiscard]] std::string getOpeningDirectory() const;
    [[nodiscard]] std::string getHelpDirectory() const;
    [[nodiscard]] std::string getFirmwarePath() const;
    [[nodiscard]] std::string getStoragePath() const;
    [[nodiscard]] std::string getEtherPort() const;
    [[nodiscard]] std::int32_t getUseHUI() const;
    [[nodiscard]] std::uint32_t getHUIPort() const;
    [[nodiscard]] std::uint32_t getHUIBaudRate() const;
    [[nodiscard]] bool isMMSExplorerEnabled() const;
    [[nodiscard]] bool isDebugConsoleEnabled() const;
    [[nodiscard]] bool isCpuLoadEnabled() const;
    [[nodiscard]] bool isStartupDiagEnabled() const;
    // 0 none, 1 errors only, 2 all.
    [[nodiscard]] std::int32_t getDebugOutputLevel() const;
    [[nodiscard]] std::string getKernelSubVersion() const;
    [[nodiscard]] std::uint32_t getVersion(std::uint32_t item) const;
    [[nodiscard]] HResult getVersionText(std::uint32_t item, std::string* out) const;
    [[nodiscard]] std::uint32_t getMaxPlayListCount() const { return 150; }

private:
    class Guard;

    ZorvanProductInfo();
    ~ZorvanProductInfo();

    void lockFields() const;
    void unlockFields() const;
    void setSystemDataPaths(std::uint32_t model);
    void loadVersionStamps();
    [[nodiscard]] std::string setting(const char* section, const char* key, const char* defaultValue) const;

    std::unique_ptr<TMS::TMSMutex> m_lock;
    std::unique_ptr<FILECACHE::IniFile> m_settings;
    bool m_settingsLoaded = false;
    std::uint32_t m_startupModel = 0;
    std::uint32_t m_secondModel = 0;
    std::uint32_t m_currentModel = 0;
    std::int32_t m_applicationType = 0;
    ZorvanVersionStampTable m_versions;
    std::string m_kernelSubVersion = "--";
    std::string m_firmwarePath;
    std::string m_storagePath;
    std::string m_descriptorDirectory;
    std::string m_fontDirectory;
    std::string m_openingDirectory;
    std::string m_helpDirectory;
    std::string m_dataDirectories[kDirKindCount][2];
    std::int32_t m_useHUI = 0;
    std::uint32_t m_huiPort = 0;
    std::uint32_t m_huiBaudRate = 115200;
    std::string m_etherPort;
    bool m_useMMSExplorer = false;
    bool m_useDebugConsole = false;
    std::int32_t m_debugOutputLevel = 0;
    bool m_startupDiag = false;
    bool m_useCpuLoad = false;
};

// The input probe of the diagnostic input test: writes level 0 and answers
// 0x80000000 (this program has no such input).
[[nodiscard]] HResult readDiagnosticInput(std::uint32_t unit, std::int32_t* level);

}  // namespace ZORVAN
