/*
 * Starts the device-control core inside the test's own process and lets the test watch what it
 * sends, warns and stores. A ProductSetup comes first, because it writes the settings and preset
 * files and loads the product information; a CoreRun then installs the warning recorder and boots
 * a CoreSystem, which starts the recording threads and the core. Commands go in through
 * sendCommand, or through a recording thread when the reply must reach that thread, and the
 * answers are recorded under a mutex on other threads and awaited with a time limit. The product
 * information, warning manager, broker and network settings are process-wide and are put back by
 * destructors, so a CoreRun must end before the ProductSetup whose folder it works in.
 */
#pragma once

// What the device-control tests share: a temporary product set-up (settings
// file, system data with the model's definitions, user data and storage
// folders) in which the test runs, a warning recorder, recording stand-in
// threads and the "System" thread that starts the core as the editor shell
// does.

#include "ZorvanDeviceControlThread.h"
#include "ZorvanNetworkSettings.h"
#include "ZorvanSystemInfo.h"

#include "ZorvanProductInfo.h"
#include "SystemThread.h"
#include "ThreadMessage.h"
#include "ThreadRepository.h"
#include "devctrl_Broker.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_MMSAddress.h"
#include "mmsf_ProjectFolders.h"
#include "wmsg_WarningManager.h"
#include "wmsg_WarningMessageTable.h"
#include "zv_source_dir.h"
#include "zv_temp_dir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace dctest {

// An upper limit, not a delay: the waits return as soon as their condition holds, so only a
// failing test spends the full minute.
constexpr std::chrono::milliseconds kWait{60000};

// Polls on the calling thread. The predicate is tested before the clock, so a condition that
// already holds succeeds even with a limit of zero, and one that comes true during the last sleep
// is still seen.
inline bool waitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds limit = kWait)
{
    // The steady clock keeps the limit right when the system time is changed during a test.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        TMS::AbstractThread::sleep(2);
    }
    return true;
}

// The path needs a slash: without one, rfind gives npos, substr returns the whole path and a
// folder is made under the file's own name. An existing file is replaced. Failures are not
// reported here, they show only when the file is read.
inline void writeFile(const std::string& path, const std::string& text)
{
    (void)QDir().mkpath(QString::fromStdString(path.substr(0, path.rfind('/'))));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline bool fileExists(const std::string& path) { return QFile::exists(QString::fromStdString(path)); }

// A temporary folder that is the working directory while it lives, with the
// settings file, the system data (the model's definitions and a small set of
// factory presets), the user data and the storage folder.
class ProductSetup {
public:
    // Both model arguments must name the same model: the text picks the linked definitions and
    // goes into QZ.model, while the code picks the preset folder and is what setModel receives. A
    // caller that changes one has to pass the other too.
    explicit ProductSetup(bool editor, const char* model = "QZ6",
                          std::uint32_t modelCode = ZORVAN::ZorvanProductInfo::kModelQZ6)
    {
        root = zvMakeTempDir("zv_devctrl_");
        char previous[4096] = {};
        m_previous = getcwd(previous, sizeof(previous)) != nullptr ? previous : ".";
        const std::string system = root + "/sys";
        (void)QDir().mkpath(QString::fromStdString(system));
        (void)QFile::link(QString::fromStdString(zvDescriptorDir(model)),
                          QString::fromStdString(system + "/Descriptor"));
        // The rack model has a preset folder of its own name; the other model codes share the
        // plain one.
        const std::string factory = system + (modelCode == ZORVAN::ZorvanProductInfo::kModelQZRack
                                                  ? "/FactoryPresetForQZRack"
                                                  : "/FactoryPreset");
        writeFile(factory + "/SceneList/BankA/factory_a.txt", "scene preset");
        // writeFile creates the parent folders, so an empty .keep is enough to make a folder exist
        // without a preset in it. Here BankB is present but holds no scene, while BankA holds one.
        writeFile(factory + "/SceneList/BankB/.keep", "");
        writeFile(factory + "/Library/BankA/factory_lib.txt", "library preset");
        writeFile(factory + "/Library/BankB/.keep", "");
        writeFile(factory + "/UserAccount/Template.txt", "account preset");
        writeFile(factory + "/Current/.keep", "");
        writeFile(factory + "/CurrentList/.keep", "");
        writeFile(factory + "/CurrentUnloadable/.keep", "");
        writeFile(factory + "/System/.keep", "");
        (void)QDir().mkpath(QString::fromStdString(root + "/storage"));
        // With editor true the line reads "ApplicationType=EDITOR", otherwise the value stays
        // empty. The user data path is named here but its folder is not created, so a test starts
        // without any user data.
        writeFile(root + "/SystemSetting.ini", std::string("[ProductInfo]\nApplicationType=") +
                                                   (editor ? "EDITOR" : "") + "\n[Setting]\nSystemDataPath=" + system +
                                                   "\nUserDataPath=" + root + "/user\nStoragePath=" + root +
                                                   "/storage\nEtherPort=zvnoif0\n");
        writeFile(root + "/QZ.model", model);
        // The settings and model files are written before the working directory moves here, and
        // the move comes before load(), so the product information is loaded with this folder as
        // the current one.
        result = chdir(root.c_str());
        ZORVAN::ZorvanProductInfo& product = ZORVAN::ZorvanProductInfo::getInstance();
        loadResult = product.load();
        (void)product.setModel(modelCode);
    }
    // Nothing process-wide keeps pointing into the folder: the product
    // information is unloaded (back to QZ6, as the memory tests leave it)
    // and the project folders forget the user data the core gave them.
    ~ProductSetup()
    {
        (void)chdir(m_previous.c_str());
        // The working directory has already been moved back at this point, so the folder removed
        // at the end is no longer the process's current one.
        ZORVAN::ZorvanProductInfo& product = ZORVAN::ZorvanProductInfo::getInstance();
        product.unload();
        (void)product.setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
        MMSFUNC::ProjectFolders::setUserDataPath(nullptr);
        (void)QDir(QString::fromStdString(root)).removeRecursively();
    }
    // A copy would remove the same folder a second time, while the other object still uses it.
    ProductSetup(const ProductSetup&) = delete;
    ProductSetup& operator=(const ProductSetup&) = delete;

    // The argument brings its own leading slash: "/SceneList" gives root + "/user/SceneList", and
    // an empty text gives the user data folder itself.
    std::string user(const std::string& sub) const { return root + "/user" + sub; }

    std::string root;
    // Both results start as nonzero values and become 0 only through the calls in the constructor,
    // which cannot return them itself; a test checks them after construction.
    int result = -1;
    HResult loadResult = 1;

private:
    std::string m_previous;
};

// Records the warnings raised while installed: install gives the manager the
// table the GUI registers (the system rows, then the file-safety rows) and registers the
// recorder; the end (uninstall, or the destructor) removes it and releases the
// manager, which is process-wide. Install and uninstall on a running OS layer.
class Warnings : public WMSG::IWarningMessageCallback {
public:
    Warnings()
    {
        std::uint32_t count = 0;
        const WMSG::WarningMessageEntry* rows = WMSG::warningMessageTable(&count);
        // Kept until install() reports it, since a constructor has no return value.
        m_tableResult = m_table.init("English", rows, count);
    }
    // The manager is given the addresses of m_table and of this object, so it has to let go of
    // both before the members are destroyed.
    ~Warnings() override { uninstall(); }
    Warnings(const Warnings&) = delete;
    Warnings& operator=(const Warnings&) = delete;

    // May be called again while installed: the table is set anew and the records are emptied, but
    // the callback is not added a second time, which could otherwise record each warning twice.
    HResult install()
    {
        WMSG::WarningManager& manager = WMSG::WarningManager::getInstance();
        HResult r = m_tableResult | manager.setTable(&m_table);
        if (!m_installed) {
            r |= manager.addCallback(this);
            // Set whatever addCallback returned, so uninstall() still releases the manager after a
            // failed registration.
            m_installed = true;
        }
        clear();
        return r;
    }
    // Does nothing when not installed, so an explicit call followed by the destructor releases the
    // manager once.
    void uninstall()
    {
        if (m_installed) {
            WMSG::WarningManager& manager = WMSG::WarningManager::getInstance();
            (void)manager.removeCallback(this);
            (void)manager.release();
            m_installed = false;
        }
    }
    // Runs on the thread that raises the warning, hence the lock. Identifier and text are added
    // under the same lock, so equal indices in the two lists belong to the same warning; textOf()
    // relies on that.
    HResult onWarning(const char* identifier, int, int, const char* text) override
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_ids.push_back(identifier != nullptr ? identifier : "");
            m_texts.push_back(text != nullptr ? text : "");
        }
        // Notified after the lock is released, so a woken waiter does not block on it at once.
        m_changed.notify_all();
        return 0;
    }
    // Compares whole identifiers and counts repeats, so a test can check that a warning came
    // exactly once.
    std::size_t count(const std::string& id)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        std::size_t n = 0;
        for (const std::string& i : m_ids) {
            n += i == id ? 1 : 0;
        }
        return n;
    }
    // A warning recorded before the call counts as well and returns at once. To wait for a further
    // one with the same identifier, call clear() before the action that raises it.
    bool waitFor(const std::string& id, std::chrono::milliseconds limit = kWait)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, limit, [&] {
            for (const std::string& i : m_ids) {
                if (i == id) {
                    return true;
                }
            }
            return false;
        });
    }
    // Each identifier is followed by a space, in the order of arrival: two warnings A and B give
    // "A B ". Meant for failure messages and for checking that the text is empty.
    std::string all()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        std::string out;
        for (const std::string& i : m_ids) {
            out += i + " ";
        }
        return out;
    }
    // Gives the text of the first match. An empty result means either no such warning or one
    // without text; count() tells the two apart.
    std::string textOf(const std::string& id)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (std::size_t i = 0; i < m_ids.size(); ++i) {
            if (m_ids[i] == id) {
                return m_texts[i];
            }
        }
        return std::string();
    }
    void clear()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_ids.clear();
        m_texts.clear();
    }

private:
    WMSG::WarningMessageTableStatic m_table;
    HResult m_tableResult = 0;
    // Not covered by m_lock, so install() and uninstall() belong on one thread.
    bool m_installed = false;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_ids;
    std::vector<std::string> m_texts;
};

// One received message, its fields as texts ("u:5", "i:-1", "s:text").
struct Received {
    std::int32_t command = 0;
    std::string sender;
    std::map<std::string, std::string> fields;
    // A missing field gives an empty text, while a field holding an empty string gives "s:", so
    // the two can be told apart.
    std::string get(const std::string& name) const
    {
        auto it = fields.find(name);
        return it != fields.end() ? it->second : std::string();
    }
};

// The prefix keeps the type in the comparison: an unsigned 5 becomes "u:5" and does not match a
// signed "i:5". A null string reads as "s:", and types outside these three all become "?", so
// their values cannot be compared.
inline std::string describe(const HVariant& value)
{
    switch (value.getType()) {
    case HVariant::Int32: return "i:" + std::to_string(value.toInt());
    case HVariant::UInt32: return "u:" + std::to_string(static_cast<std::uint32_t>(value.toInt()));
    case HVariant::String: return std::string("s:") + (value.toString() != nullptr ? value.toString() : "");
    default: return "?";
    }
}

// A thread that records every application message; "Sync" also publishes
// "EditorState" when a message {"CommandName" "SetEditorState", "Value"}
// asks it to (only the owning thread may publish its system information).
class RecordingThread : public TMS::AbstractThread {
public:
    RecordingThread() : AbstractThread(32) {}
    // The thread must be stopped here and not by the base class: once this destructor has ended,
    // the overrides and the mutex and lists they use are gone. A task id of -1 means there is no
    // thread to release.
    ~RecordingThread() override
    {
        if (getTaskId() != -1) {
            (void)release();
        }
    }
    // Returns a copy, so the caller can walk it while the thread goes on recording.
    std::vector<Received> messages()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_messages;
    }
    // The texts carry their type prefix, so "Reply" is looked up as "s:Reply"; a CommandName that
    // is not a string never matches.
    std::vector<Received> named(const std::string& command)
    {
        std::vector<Received> out;
        for (const Received& r : messages()) {
            if (r.get("CommandName") == "s:" + command) {
                out.push_back(r);
            }
        }
        return out;
    }
    // The match function runs with m_lock held, so it must not call messages(), named() or clear()
    // on the same object, which would lock the mutex twice. Messages recorded earlier are examined
    // too; clear() first when only a new one should count.
    bool waitFor(const std::function<bool(const Received&)>& match, std::chrono::milliseconds limit = kWait)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, limit, [&] {
            for (const Received& r : m_messages) {
                if (match(r)) {
                    return true;
                }
            }
            return false;
        });
    }
    bool waitForCommand(const std::string& command, std::chrono::milliseconds limit = kWait)
    {
        return waitFor([&](const Received& r) { return r.get("CommandName") == "s:" + command; }, limit);
    }
    void clear()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_messages.clear();
    }
    // How often the event bit has arrived since construction; clear() does not reset it. Bits of
    // 32 and above have no counter and read as 0.
    std::uint32_t events(std::uint32_t bit) const { return bit < 32 ? m_events[bit].load() : 0; }
    std::atomic<std::int32_t> editorState{0};

protected:
    HResult onUserEvent(std::uint32_t bit) override
    {
        if (bit < 32) {
            m_events[bit].fetch_add(1);
        }
        return 0;
    }
    // Runs on this object's own thread. The three request names handled first make the thread act
    // on the test's behalf and return early, so they never appear in messages(); whatever else
    // arrives is recorded.
    HResult onReceiveMessage(const TMS::AbstractMessage& message) override
    {
        // The name may be missing or not a string, so each comparison checks toString() for null
        // before strcmp.
        const HVariant& name = message.getParameter("CommandName");
        if (name.toString() != nullptr && std::strcmp(name.toString(), "SetEditorState") == 0) {
            (void)setSystemInfo("EditorState", 0,
                                HVariant(static_cast<std::uint32_t>(message.getParameter("Value").toInt())));
            (void)commitSystemInfo();
            // Stored after the commit, so a test that reads the new value here knows the
            // publishing call has already been made.
            editorState.store(message.getParameter("Value").toInt());
            return 0;
        }
        if (name.toString() != nullptr && std::strcmp(name.toString(), "ForwardPrepareToSync") == 0) {
            // Sent from this thread, so that the reply comes back here.
            TMS::AbstractMessage request;
            HResult r = request.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0);
            r |= request.setString("CommandName", "PrepareToSync");
            r |= request.setString("SyncDirection", message.getParameter("SyncDirection").toString());
            r |= request.setUInt32("UnitId", static_cast<std::uint32_t>(message.getParameter("UnitId").toInt()));
            // Results are joined with a bitwise or, so one failure stays visible to the end. The
            // message is sent even if setting a field failed.
            return r | request.sendWithWaiting("DeviceControl");
        }
        if (name.toString() != nullptr && std::strcmp(name.toString(), "ForwardToDeviceControl") == 0) {
            // The message named by "Command", with every other field, sent
            // from this thread so that the reply comes back here.
            TMS::AbstractMessage request;
            HResult r = request.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0);
            r |= request.setString("CommandName", message.getParameter("Command").toString());
            for (const auto& entry : message.getParameters()) {
                // Both names belong to the request itself. For example, CommandName
                // "ForwardToDeviceControl" with Command "X" and UnitId 3 is sent on as CommandName
                // "X" with UnitId 3.
                if (std::strcmp(entry.first, "CommandName") != 0 && std::strcmp(entry.first, "Command") != 0) {
                    // Only two kinds are passed on: whatever has a text goes as a string and the
                    // rest as Int32, so an unsigned field of the request reaches the core as a
                    // signed one.
                    r |= entry.second.toString() != nullptr ? request.setString(entry.first, entry.second.toString())
                                                            : request.setInt32(entry.first, entry.second.toInt());
                }
            }
            return r | request.sendWithWaiting("DeviceControl");
        }
        Received r;
        r.command = message.getCommandId();
        r.sender = message.getSenderName() != nullptr ? message.getSenderName() : "";
        for (const auto& entry : message.getParameters()) {
            r.fields[entry.first] = describe(entry.second);
        }
        {
            // The record is built before the lock is taken, which keeps the locked part down to
            // one push.
            std::lock_guard<std::mutex> guard(m_lock);
            m_messages.push_back(r);
        }
        m_changed.notify_all();
        return 0;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Received> m_messages;
    // Counted on this thread and read from the test's, hence atomic.
    std::atomic<std::uint32_t> m_events[32] = {};
};

// An application thread of the core: builds its facades on "MMSState" 1 and
// releases them on 2.
class FacadeHolder : public ZORVAN::ZorvanAppThread {
public:
    FacadeHolder() : ZorvanAppThread(8) {}
    // Released here for the same reason as in RecordingThread: onChangeMMSState and m_history must
    // outlive the running thread.
    ~FacadeHolder() override
    {
        if (getTaskId() != -1) {
            (void)release();
        }
    }
    // Stays -1 until the first state change. It is set after the history entry is added, so once a
    // test sees a state here, history() already contains it.
    std::atomic<std::int32_t> lastState{-1};
    std::string history()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_history;
    }

protected:
    // The base class acts first, so the count shows the facades as they stand after the change.
    // Each call appends "state/open ": state 1 with all 18 facades present adds "1/18 ", and state
    // 2 with none left adds "2/0 ".
    HResult onChangeMMSState(std::int32_t state) override
    {
        const HResult r = ZorvanAppThread::onChangeMMSState(state);
        std::uint32_t open = 0;
        for (std::uint32_t i = 0; i < 18; ++i) {
            open += getFacades().getFacade(i) != nullptr ? 1 : 0;
        }
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_history += std::to_string(state) + "/" + std::to_string(open) + " ";
        }
        lastState.store(state);
        return r;
    }

private:
    std::mutex m_lock;
    std::string m_history;
};

// The "System" thread of the editor shell: defines the system information and
// starts "Sync", "GUIBridge", "Diag", "SCPServer" and the facade holder "HUI"
// in stage 1,
// then "DeviceControl" in stage 2.
class CoreSystem : public TMS::SystemThread {
public:
    CoreSystem() : SystemThread(16) {}
    // Runs before the child thread members are destroyed, so the system is released while the
    // objects it holds pointers to still exist.
    ~CoreSystem() override
    {
        if (getTaskId() != -1) {
            (void)release();
        }
    }
    // Up to the point where every child runs (the core's start-up is over,
    // whether it published "MMSState" 1 or not).
    HResult bootChildren()
    {
        // Unlike boot(), this neither calls start() nor waits for "MMSState", so it also suits
        // tests in which the core is expected not to come up.
        HResult r = initialize("System", 0, 0, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE,
                               TMS::DEFAULT_LOG_LINES, 0, TMS::AbstractMessage::getEmptyParameterMap());
        if (hlib_failed(r)) {
            return r;
        }
        // A wait that runs out is reported as the failure code 0x80000003, the same as in boot().
        return waitUntil([&] { return getReleaseState() == TMS::SystemThread::RELEASE_ALL_STARTED; }) ? 0
                                                                                                       : 0x80000003u;
    }
    HResult boot()
    {
        HResult r = initialize("System", 0, 0, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE,
                               TMS::DEFAULT_LOG_LINES, 0, TMS::AbstractMessage::getEmptyParameterMap());
        if (hlib_failed(r)) {
            return r;
        }
        if (!waitUntil([&] { return getReleaseState() == TMS::SystemThread::RELEASE_ALL_STARTED; })) {
            return 0x80000003u;
        }
        // Start only follows once all children are reported as started; the core's success is then
        // judged by "MMSState" reaching 1, not by start() alone.
        r = start(TMS::AbstractMessage::getEmptyParameterMap());
        if (hlib_failed(r)) {
            return r;
        }
        return waitUntil([&] { return mmsState() == 1; }) ? 0 : 0x80000003u;
    }
    std::int32_t mmsState()
    {
        HVariant v;
        (void)getSystemInfo(&v, "MMSState", 0);
        return v.toInt();
    }
    // Asks "Sync" to publish the state and waits until the core saw it.
    bool setEditorState(std::int32_t state)
    {
        TMS::AbstractMessage m;
        HResult r = m.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0);
        r |= m.setString("CommandName", "SetEditorState");
        r |= m.setInt32("Value", state);
        r |= m.sendWithWaiting("Sync");
        // Two views have to agree: the published value as "Sync" reads it and the state the core
        // has taken over. Waiting for the published value alone could return before the core has
        // acted on it.
        return !hlib_failed(r) && waitUntil([&] {
                   HVariant seen;
                   (void)sync.getSystemInfo(&seen, "EditorState", 0);
                   return deviceControl.getEditorState() == state && seen.toInt() == state;
               });
    }

    ZORVAN::ZorvanDeviceControlThread deviceControl;
    RecordingThread sync;
    RecordingThread gui;
    RecordingThread diag;
    RecordingThread scp;
    FacadeHolder holder;
    // Nonzero until onInitialize has run, so a system that never got that far does not look like a
    // success.
    HResult defineResult = 1;

protected:
    HResult onInitialize(const TMS::MessageParameterMap& p) override
    {
        (void)SystemThread::onInitialize(p);
        // The information is defined before any child is initialized, so a child finds its entries
        // from its first moment. The result is only kept, since onInitialize returns 0 either way;
        // tests check defineResult.
        defineResult = ZORVAN::defineSystemInfo(this);
        const TMS::MessageParameterMap& none = TMS::AbstractMessage::getEmptyParameterMap();
        (void)sync.initialize("Sync", 0, 1, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE, TMS::DEFAULT_LOG_LINES,
                              0, none);
        (void)gui.initialize("GUIBridge", 0, 1, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE,
                             TMS::DEFAULT_LOG_LINES, 0, none);
        (void)diag.initialize("Diag", 0, 1, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE, TMS::DEFAULT_LOG_LINES,
                              0, none);
        (void)scp.initialize("SCPServer", 0, 1, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE,
                             TMS::DEFAULT_LOG_LINES, 0, none);
        (void)holder.initialize("HUI", 0, 1, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE,
                                TMS::DEFAULT_LOG_LINES, 0, none);
        (void)deviceControl.initialize("DeviceControl", 0, 2, 20000, 20000, 100, 100, none);
        (void)addChildThread(&sync);
        (void)addChildThread(&gui);
        (void)addChildThread(&diag);
        (void)addChildThread(&scp);
        (void)addChildThread(&holder);
        (void)addChildThread(&deviceControl);
        // The children's own results are dropped here; a child that fails to start shows up as a
        // timeout in bootChildren() or boot().
        return 0;
    }
};

// Sends an application message to "DeviceControl" (fields as given).
inline HResult sendCommand(const std::vector<std::pair<const char*, std::string>>& texts,
                           const std::vector<std::pair<const char*, std::int32_t>>& numbers = {},
                           std::int32_t commandId = 0, const char* to = "DeviceControl")
{
    // Texts go as strings and numbers as Int32. The reply does not come to a recording thread by
    // this way; use "ForwardToDeviceControl" on one of them when it should.
    TMS::AbstractMessage m;
    HResult r = m.setCommand(TMS::MESSAGE_CLASS_APPLICATION, commandId);
    for (const auto& t : texts) {
        r |= m.setString(t.first, t.second.c_str());
    }
    for (const auto& n : numbers) {
        r |= m.setInt32(n.first, n.second);
    }
    return r | m.sendWithWaiting(to);
}

// Reads and writes one element of a registered field.
inline HVariant readValue(std::uint32_t field, const char* path, std::initializer_list<std::int32_t> indices = {})
{
    // The indices fill the levels of the path from the outside in: {2, 5} sets level 0 to 2 and
    // level 1 to 5. Errors are not reported, a failed read leaves the value as constructed.
    MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::MMSAddress address(&fields, field, nullptr, path);
    std::uint32_t level = 0;
    for (std::int32_t i : indices) {
        (void)address.setIndex(level++, i);
    }
    HVariant value;
    (void)address.getValue(&value);
    return value;
}

// Takes its indices as readValue does, but lifts the address's restrictions before setting them
// and reports the outcome. A path that does not bind gives 0x80000000 without an attempt to write.
inline HResult writeValue(std::uint32_t field, const char* path, const HVariant& value,
                          std::initializer_list<std::int32_t> indices = {})
{
    MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::MMSAddress address(&fields, field, nullptr, path);
    (void)address.setUnrestricted();
    std::uint32_t level = 0;
    for (std::int32_t i : indices) {
        (void)address.setIndex(level++, i);
    }
    return address.isBound() ? address.setValue(value) : 0x80000000u;
}

// A value without text gives an empty string, so an empty result does not prove that the field
// exists.
inline std::string readText(std::uint32_t field, const char* path, std::initializer_list<std::int32_t> indices = {})
{
    const HVariant v = readValue(field, path, indices);
    return v.toString() != nullptr ? v.toString() : std::string();
}

// Counts the lines the logger holds now that contain the text; a line that cannot be read is
// skipped. The count is asked for on every pass, because the thread may go on logging.
inline std::size_t logLines(TMS::AbstractThread& thread, const std::string& text)
{
    std::size_t n = 0;
    for (std::uint32_t i = 0; i < thread.getLogger().getCount(); ++i) {
        char buffer[512];
        if (thread.getLogger().getLine(i, buffer, sizeof(buffer)) == 0 &&
            std::strstr(buffer, text.c_str()) != nullptr) {
            ++n;
        }
    }
    return n;
}

// The process-wide network settings as at start while it lives and again
// after it.
class NetworkSettingsScope {
public:
    // Reset at both ends, so the test neither inherits settings from an earlier one nor leaves its
    // own behind.
    NetworkSettingsScope() { ZORVAN::ZorvanNetworkSettings::getInstance().reset(); }
    ~NetworkSettingsScope() { ZORVAN::ZorvanNetworkSettings::getInstance().reset(); }
    NetworkSettingsScope(const NetworkSettingsScope&) = delete;
    NetworkSettingsScope& operator=(const NetworkSettingsScope&) = delete;
};

// The core started by its "System" thread; stopped at the end, and the
// broker and the warning manager forgotten so that the next core of the
// process starts afresh.
class CoreRun {
public:
    CoreRun() = default;
    // The body runs before the members are destroyed, so the whole stop sequence is done while
    // system and m_warnings both exist.
    ~CoreRun() { (void)stop(); }
    CoreRun(const CoreRun&) = delete;
    CoreRun& operator=(const CoreRun&) = delete;
    // Separate from start() for tests that boot the system themselves, for example with
    // bootChildren().
    HResult installWarnings()
    {
        warnings = &m_warnings;
        return m_warnings.install();
    }
    // The recorder is installed before the boot, so warnings raised during start-up are caught.
    // The boot runs even if the installation failed, and the joined result shows either failure.
    HResult start()
    {
        const HResult r = installWarnings();
        return r | system.boot();
    }
    // The order matters: the threads are released first, so none of them still uses the broker
    // when it is reset or raises a warning after the recorder is gone. A repeated call returns 0,
    // not the first result.
    HResult stop()
    {
        if (m_stopped) {
            return 0;
        }
        m_stopped = true;
        const HResult r = system.release();
        DeviceControl::Broker::getInstance().reset();
        m_warnings.uninstall();
        return r;
    }
    ZORVAN::ZorvanDeviceControlThread& dc() { return system.deviceControl; }

private:
    Warnings m_warnings;  // made before the system, gone after it

public:
    CoreSystem system;
    // Null until installWarnings() or start() has been called.
    Warnings* warnings = nullptr;

private:
    // Never set back, so each CoreRun serves for one run; another start needs a new object.
    bool m_stopped = false;
};

}  // namespace dctest
