// Benchmarks of the device-control thread on the QZ6's definitions: the
// start of the core up to "MMSState" 1 against loading the same definitions
// bare; one write of the current backup of a full memory (what a command
// waits behind); and the change tracking after a recall-sized burst of
// 10,000 parameter changes.
#include "ZorvanDeviceControlThread.h"
#include "ZorvanMMSFieldDescriptor.h"
#include "ZorvanSystemInfo.h"

#include "ZorvanProductInfo.h"
#include "SystemThread.h"
#include "ThreadMessage.h"
#include "ThreadRepository.h"
#include "devctrl_Broker.h"
#include "devctrl_MMSMutex.h"
#include "hlib_variant.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_MMSAddress.h"
#include "zorvan_BackupFunc.h"
#include "zv_source_dir.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Longest wait for another thread, 30 s. It bounds a failure and is not a delay: bdcWaitUntil and
// BdcReplies::waitFor return as soon as their condition holds.
constexpr std::chrono::milliseconds kBdcWait{30000};

using BdcClock = std::chrono::steady_clock;

// Elapsed time since t0 on the steady clock, so a change of the system time cannot bend it. The
// double keeps fractions: 1500 microseconds come back as 1.5.
double bdcMs(BdcClock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(BdcClock::now() - t0).count();
}

// The fastest of rounds calls of call, in ms; negative when a call failed.
double bdcFloorMs(const std::function<bool()>& call, int rounds)
{
    // Larger than a real timing, so the first successful round replaces it. With no rounds it
    // would be returned as it is, so callers must pass at least 1.
    double best = 1e30;
    for (int round = 0; round < rounds; ++round) {
        const auto t0 = BdcClock::now();
        // One failed round discards the best time so far, and callers need to test only for a
        // negative floor.
        if (!call()) {
            return -1.0;
        }
        // The minimum is kept because interruptions by the system only ever add time, which makes
        // the fastest round the steadiest reference.
        best = std::min(best, bdcMs(t0));
    }
    return best;
}

// The bytes of a file in one read; empty when it cannot be read.
std::string bdcReadFile(const std::string& path)
{
    // Opened at the end, so that tellg gives the file's size before anything is read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in.is_open() ? static_cast<std::streamoff>(in.tellg()) : -1;
    // Sized up front so that one read fills it. A size of 0 or -1 gives an empty buffer, which the
    // test below returns on before it touches the data.
    std::string bytes(size > 0 ? static_cast<std::size_t>(size) : 0u, '\0');
    // The size is tested first, so no read is tried on a file that did not open. A short read sets
    // the stream's fail state, so a partial file is never returned. An empty file looks the same
    // as an unreadable one.
    if (size <= 0 || !in.seekg(0).read(&bytes[0], static_cast<std::streamsize>(size))) {
        return std::string();
    }
    return bytes;
}

// Prints the product's mean ms, the floor's and their ratio.
void bdcReport(benchmark::State& state, double totalMs, double floorMs)
{
    // The lower bound of 1 keeps the division defined when no iteration was counted. For example,
    // 50 ms over 5 iterations gives 10 ms, and with a floor of 4 ms the ratio is 2.5.
    const double ms = totalMs / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["product_ms"] = ms;
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = ms / floorMs;
}

// Loads every field's definition of the QZ6 bare, as the core's start does.
bool bdcLoadDefinitions(DeviceControl::MMSMutex& lock, const std::string& dir)
{
    // The results are OR-ed, so one bad definition does not stop the others from loading. The
    // single test at the end relies on a failure still showing after the OR.
    HResult result = 0;
    // The fields live until the function returns, so bdcFloorMs times their construction, loading
    // and destruction together.
    std::unique_ptr<MMS::Field> fields[ZORVAN::kMMSFieldCount];
    for (std::uint32_t i = 0; i < ZORVAN::kMMSFieldCount; ++i) {
        const ZORVAN::MMSFieldDescriptor* row = ZORVAN::getMMSFieldDescriptor(i);
        fields[i] = std::make_unique<MMS::Field>(nullptr, &lock);
        // Lengths passed to the loader include the terminating null: a name of five characters
        // gives 6. The directory and file lengths below follow the same rule.
        const auto n = static_cast<std::uint32_t>(std::strlen(row->name) + 1);
        const char* file = row->items[0].definitionFile;
        result |= MMS::loadDefinitionFile(fields[i].get(), row->name, n, row->name, n, dir.c_str(),
                                          static_cast<std::uint32_t>(dir.size() + 1), file,
                                          static_cast<std::uint32_t>(std::strlen(file) + 1), MMS::LOAD_START);
    }
    // Keeps the compiler from treating the loaded fields as unused results.
    benchmark::DoNotOptimize(fields);
    return !hlib_failed(result);
}

// Polls the predicate on the calling thread. It is tested before the clock, so a condition that
// already holds costs no sleep, and one that comes true during the last sleep still counts as
// success.
bool bdcWaitUntil(const std::function<bool()>& predicate)
{
    const auto end = std::chrono::steady_clock::now() + kBdcWait;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        // Yields the processor to the threads being waited for. The step also sets the resolution
        // of a measured boot: each wait can overshoot by about 200 microseconds plus scheduling
        // delay.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// The product set-up in a temporary working directory: settings file, the
// QZ6 definitions, empty factory presets, user data and storage.
class BdcSetup {
public:
    BdcSetup()
    {
        // mkdtemp replaces the six X characters in place, so this must be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/zv_benchdc_XXXXXX";
        root = mkdtemp(pattern) != nullptr ? pattern : "";
        char previous[4096] = {};
        m_previous = getcwd(previous, sizeof(previous)) != nullptr ? previous : ".";
        // Everything the core reads or writes is placed below root. The definitions are linked in
        // rather than copied, so the set-up uses the same files as the bare load.
        const std::string system = root + "/sys";
        (void)QDir().mkpath(QString::fromStdString(system + "/FactoryPreset"));
        (void)QFile::link(QString::fromStdString(zvDescriptorDir("QZ6")), QString::fromStdString(system + "/Descriptor"));
        (void)QDir().mkpath(QString::fromStdString(root + "/storage"));
        std::ofstream ini(root + "/SystemSetting.ini");
        ini << "[ProductInfo]\nApplicationType=EDITOR\n[Setting]\nSystemDataPath=" << system
            << "\nUserDataPath=" << root << "/user\nStoragePath=" << root << "/storage\n";
        // Closed here because the stream would otherwise be flushed only when the constructor
        // ends, after load() has run.
        ini.close();
        // From here each step runs only if the one before it succeeded. The directory changes
        // before load() because the settings file lies in root, and the model is set last, on top
        // of the loaded settings. Both calls report success as 0.
        ok = chdir(root.c_str()) == 0;
        ok = ok && ZORVAN::ZorvanProductInfo::getInstance().load() == 0;
        ok = ok && ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6) == 0;
    }
    ~BdcSetup()
    {
        (void)chdir(m_previous.c_str());
        (void)QDir(QString::fromStdString(root)).removeRecursively();
    }
    std::string root;
    // The constructor reports failure only through this flag, so it must be tested before a core
    // is started on the set-up.
    bool ok = false;

private:
    // Working directory from before the constructor, which the destructor returns to before it
    // deletes root.
    std::string m_previous;
};

// Counts the replies that come back to it.
class BdcReplies : public TMS::AbstractThread {
public:
    BdcReplies() : AbstractThread(16) {}
    ~BdcReplies() override
    {
        // A task id of -1 means there is no task to release. Releasing here, and not in the base
        // class, happens while the mutex and condition variable that onReceiveMessage uses still
        // exist.
        if (getTaskId() != -1) {
            (void)release();
        }
    }
    // Taken under the lock because the count is raised by the message handler. Callers use it as a
    // mark before they send something.
    std::uint32_t count()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_count;
    }
    // n is a total since construction, not a number of further replies, so a caller passes an
    // earlier count plus what it expects. A reply that arrived before this call is seen at once,
    // and a spurious wake-up only tests the count again.
    bool waitFor(std::uint32_t n)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, kBdcWait, [&] { return m_count >= n; });
    }

protected:
    // Counts a message without looking at its content, so a waiter learns that something arrived
    // but not what.
    HResult onReceiveMessage(const TMS::AbstractMessage&) override
    {
        {
            // The inner block ends the lock before the notification, so a woken waiter does not
            // run straight into a held mutex.
            std::lock_guard<std::mutex> guard(m_lock);
            ++m_count;
        }
        m_changed.notify_all();
        return 0;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    // Never set back to 0, which is why waits are expressed relative to an earlier count().
    std::uint32_t m_count = 0;
};

// The root thread of a small core with two children, the device control under test and a reply
// counter in the place of the GUI. boot() brings it up, roundTrip() synchronises with it, and the
// destructor takes it down so that another can be built in the same process.
class BdcSystem : public TMS::SystemThread {
public:
    BdcSystem() : SystemThread(16) {}
    ~BdcSystem() override
    {
        if (getTaskId() != -1) {
            (void)release();
        }
        // The broker is a singleton that outlives this object. Resetting it lets the next core in
        // the process, such as the next iteration of BM_CoreStartToMMSState1, begin with a fresh
        // one.
        DeviceControl::Broker::getInstance().reset();
    }
    // Returns true once the core has reached "MMSState" 1, and false when a step fails or one of
    // the two waits runs out.
    bool boot()
    {
        // The steps depend on their order: initialize creates the threads, the wait lets them all
        // report started, and only then is start called. A failure stops the chain before the next
        // step.
        if (hlib_failed(initialize("System", 0, 0, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE,
                                   TMS::DEFAULT_LOG_LINES, 0, TMS::AbstractMessage::getEmptyParameterMap())) ||
            !bdcWaitUntil([&] { return getReleaseState() == TMS::SystemThread::RELEASE_ALL_STARTED; }) ||
            hlib_failed(start(TMS::AbstractMessage::getEmptyParameterMap()))) {
            return false;
        }
        // A successful start() does not yet mean the state is reached, so it is polled. Another
        // value than 1 just means waiting on, up to kBdcWait.
        return bdcWaitUntil([&] {
            HVariant v;
            (void)getSystemInfo(&v, "MMSState", 0);
            return v.toInt() == 1;
        });
    }
    // A round trip through the core's queue: events raised before it are
    // served when the reply is in.
    bool roundTrip()
    {
        // Must be read before the send. Read afterwards, it could already include a quick reply,
        // and the wait would be for one that never comes. With 4 replies so far, the wait below is
        // for a total of 5.
        const std::uint32_t before = gui.count();
        TMS::AbstractMessage m;
        HResult r = m.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0);
        r |= m.setString("CommandName", "Backup");
        r |= m.setString("Target", "None");
        r |= m.sendWithWaiting("DeviceControl");
        // A message that could not be built or sent returns false at once, without spending the 30
        // s on a reply.
        return !hlib_failed(r) && gui.waitFor(before + 1);
    }

    // Public because the benchmarks pause and start this thread directly and read the reply count
    // through roundTrip().
    ZORVAN::ZorvanDeviceControlThread deviceControl;
    BdcReplies gui;

protected:
    // The base class goes first, then the system information is defined on this thread, so
    // "MMSState" exists before the device control is initialized and before boot() polls it. The
    // children's names matter: roundTrip() addresses its message to "DeviceControl".
    HResult onInitialize(const TMS::MessageParameterMap& p) override
    {
        (void)SystemThread::onInitialize(p);
        (void)ZORVAN::defineSystemInfo(this);
        const TMS::MessageParameterMap& none = TMS::AbstractMessage::getEmptyParameterMap();
        (void)gui.initialize("GUIBridge", 0, 1, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE,
                             TMS::DEFAULT_LOG_LINES, 0, none);
        (void)deviceControl.initialize("DeviceControl", 0, 2, 20000, 20000, 100, 100, none);
        (void)addChildThread(&gui);
        (void)addChildThread(&deviceControl);
        return 0;
    }
};

void BM_CoreStartToMMSState1(benchmark::State& state)
{
    // Declared first, so it is in place before the lock, the set-up and the cores, and is
    // destroyed after them.
    TMS::TMSInitializer os;
    BdcSetup setup;
    if (!setup.ok) {
        state.SkipWithError("set-up failed");
        return;
    }
    // The floor: loading the same definitions bare, which the start cannot
    // do without.
    DeviceControl::MMSMutex lock;
    const std::string dir = zvDescriptorDir("QZ6");
    // Runs before the timed starts, so the definition files have already been read several times
    // when the first core loads them.
    const double floor = bdcFloorMs([&] { return bdcLoadDefinitions(lock, dir); }, 3);
    if (floor < 0) {
        state.SkipWithError("a definition did not load");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        // The span from here to the addition below covers building the core and booting it. A
        // failed boot leaves the loop without being added.
        const auto t0 = BdcClock::now();
        auto system = std::make_unique<BdcSystem>();
        if (!system->boot()) {
            state.SkipWithError("the core did not start");
            break;
        }
        total += bdcMs(t0);
        state.PauseTiming();
        // The old core must be gone before the next is built, because both would use the same
        // broker and thread names. Its teardown is kept out of both the library's time and total.
        system.reset();
        state.ResumeTiming();
    }
    bdcReport(state, total, floor);
}
// The count is fixed because each start is slow and is followed by an untimed teardown, which an
// automatically chosen count would not take into account.
BENCHMARK(BM_CoreStartToMMSState1)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadDefinitionsBare(benchmark::State& state)
{
    TMS::TMSInitializer os;
    DeviceControl::MMSMutex lock;
    const std::string dir = zvDescriptorDir("QZ6");
    // An untimed load that shows every definition can be loaded before anything is measured.
    if (!bdcLoadDefinitions(lock, dir)) {
        state.SkipWithError("a definition did not load");
        return;
    }
    // The floor: reading the same definition files' bytes into memory.
    std::vector<std::string> paths;
    // The same table rows and first items as the load uses, so the floor and the product cover the
    // same files.
    for (std::uint32_t i = 0; i < ZORVAN::kMMSFieldCount; ++i) {
        paths.push_back(dir + "/" + ZORVAN::getMMSFieldDescriptor(i)->items[0].definitionFile);
    }
    std::size_t bytes = 0;
    const double floor = bdcFloorMs([&] {
        // Cleared in each round, so that after five rounds it holds the size of one pass and not
        // five times that.
        bytes = 0;
        for (const std::string& path : paths) {
            const std::string text = bdcReadFile(path);
            if (text.empty()) {
                return false;
            }
            bytes += text.size();
        }
        return true;
    }, 5);
    if (floor < 0) {
        state.SkipWithError("a definition file could not be read");
        return;
    }
    // One reading before the loop is enough here, since nothing in the loop is paused: the whole
    // elapsed time belongs to the product.
    const auto t0 = BdcClock::now();
    for (auto _ : state) {
        HResult result = 0;
        // Declared inside the loop, so each iteration starts with new fields and also pays for
        // destroying them, as each floor round of the core-start benchmark does.
        std::unique_ptr<MMS::Field> fields[ZORVAN::kMMSFieldCount];
        for (std::uint32_t i = 0; i < ZORVAN::kMMSFieldCount; ++i) {
            const ZORVAN::MMSFieldDescriptor* row = ZORVAN::getMMSFieldDescriptor(i);
            fields[i] = std::make_unique<MMS::Field>(nullptr, &lock);
            const auto n = static_cast<std::uint32_t>(std::strlen(row->name) + 1);
            const char* file = row->items[0].definitionFile;
            result |= MMS::loadDefinitionFile(fields[i].get(), row->name, n, row->name, n, dir.c_str(),
                                              static_cast<std::uint32_t>(dir.size() + 1), file,
                                              static_cast<std::uint32_t>(std::strlen(file) + 1), MMS::LOAD_START);
        }
        if (hlib_failed(result)) {
            state.SkipWithError("a definition did not load");
            break;
        }
        benchmark::DoNotOptimize(fields);
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
    bdcReport(state, bdcMs(t0), floor);
}
BENCHMARK(BM_LoadDefinitionsBare)->Unit(benchmark::kMillisecond);

// One running core shared by the two benchmarks below.
struct BdcRunningCore {
    // The body runs after all members are constructed, but the core boots only on a good set-up. A
    // false ok therefore covers both kinds of failure.
    BdcRunningCore() { ok = setup.ok && system.boot(); }
    // The member order is a rule. Destruction runs in reverse, so the core is released while its
    // directory still exists, and the TMS initializer goes last.
    TMS::TMSInitializer os;
    BdcSetup setup;
    BdcSystem system;
    bool ok = false;
};

// Built on the first call and kept until the process ends, so only the first of the two benchmarks
// pays for the boot. A failed start is not retried: both then skip. Building it late also keeps it
// from running beside the cores of BM_CoreStartToMMSState1, which is registered earlier.
BdcRunningCore& bdcCore()
{
    static BdcRunningCore core;
    return core;
}

void BM_BackupWriteFullMemory(benchmark::State& state)
{
    // The running core is what provides the loaded memory that the backup below writes out.
    BdcRunningCore& core = bdcCore();
    if (!core.ok) {
        state.SkipWithError("the core did not start");
        return;
    }
    MMSFUNC::FieldCollectionForQZ fields;
    ZORVAN::ZorvanBackupFunc backup;
    const std::string dir = core.setup.root + "/benchbackup";
    if (hlib_failed(backup.init(1, &fields, dir.c_str(), "CurrentBackupFile.bup"))) {
        state.SkipWithError("backup init failed");
        return;
    }
    // An untimed first write proves that the backup works and produces the file whose bytes the
    // floor needs.
    if (hlib_failed(backup.backupMMS())) {
        state.SkipWithError("backup write failed");
        return;
    }
    const std::string bytes = bdcReadFile(dir + "/CurrentBackupFile.bup");
    if (bytes.empty()) {
        state.SkipWithError("the backup file is empty");
        return;
    }
    // The floor: a plain file write of the same bytes beside it.
    const std::string plain = dir + "/PlainWrite.bin";
    // Each round truncates and rewrites the file. It is closed before good() is read, so an error
    // that appears only when the buffer is flushed still fails the round.
    const double floor = bdcFloorMs([&] {
        std::ofstream out(plain, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        return out.good();
    }, 5);
    if (floor < 0) {
        state.SkipWithError("the plain write failed");
        return;
    }
    const auto t0 = BdcClock::now();
    for (auto _ : state) {
        if (hlib_failed(backup.backupMMS())) {
            state.SkipWithError("backup write failed");
            break;
        }
    }
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
    bdcReport(state, bdcMs(t0), floor);
}
BENCHMARK(BM_BackupWriteFullMemory)->Unit(benchmark::kMillisecond);

// Mixing parameters with over 10,000 elements in all, each of which takes
// the values 0 and 1 (the counter reports how many were written).
const char* const kBdcChangedPaths[] = {
    "InputChannel/SubGroup/Assign", "InputChannel/ToStMix/Pre", "InputChannel/ToStMix/Pan",
    "InputChannel/ToStMix/On", "InputChannel/ToStMix/Level", "StMix/GEQ/Band/Gain", "InputChannel/ToMix/Pre",
    "InputChannel/ToMix/Pan", "InputChannel/ToMix/On", "InputChannel/ToMix/Level", "InputChannel/DCAGroup/Assign",
    "Mix/GEQ/Band/Gain", "Group/ToStMix/Pre", "Group/ToStMix/Pan", "Group/ToStMix/On", "Group/ToStMix/Level",
    "InputChannel/MuteGroup/Assign", "Group/ToMix/Pre", "Group/ToMix/Pan", "Group/ToMix/On", "Group/ToMix/Level",
    "Group/DCAGroup/Assign", "Matrix/GEQ/Band/Gain", "StMix/DCAGroup/Assign", "DCA/ToStMix/On",
    "DCA/ToStMix/Level", "InputChannel/ToFX/Pre", "InputChannel/ToFX/On", "InputChannel/ToFX/Level",
    "InputChannel/PEQ/OneKnobBackup/Band/Gain", "InputChannel/PEQ/Bank/Band/Gain", "Mix/DCAGroup/Assign",
    "Group/MuteGroup/Assign", "DCA/ToMix/On", "DCA/ToMix/Level", "Stereo/GEQ/Band/Gain", "StMix/ToMatrix/Pan",
    "StMix/ToMatrix/On", "StMix/ToMatrix/Level", "StInChannel/ToStMix/Pre", "StInChannel/ToStMix/Pan",
    "StInChannel/ToStMix/On", "StInChannel/ToStMix/Level", "FxRtnChannel/ToStMix/Pre", "FxRtnChannel/ToStMix/Pan",
    "FxRtnChannel/ToStMix/On", "FxRtnChannel/ToStMix/Level", "InputChannel/ToStereo/Pan",
    "InputChannel/ToStereo/Assign", "InputChannel/ToMono/Pan", "InputChannel/ToMono/On",
    "InputChannel/ToMono/Level", "InputChannel/PEQ/OneKnobBackup/BandL/Gain",
    "InputChannel/PEQ/OneKnobBackup/BandH/Gain", "InputChannel/PEQ/Bank/BandL/Gain",
    "InputChannel/PEQ/Bank/BandH/Gain", "InputChannel/PEQ/InputLevel", "InputChannel/Input/Gain",
    "InputChannel/Fader/Level", "InputChannel/DirectOut/Level", "InputChannel/Delay/Time",
    "InputChannel/PEQ/OneKnobBackup/Band/Type", "InputChannel/PEQ/Bank/Band/Type",
    "InputChannel/Slot/InputPort/GainOffset", "InputChannel/Input/GainOffset", "InputChannel/Delay/TimeOffset",
    "InputChannel/PEQ/Bank/OneKnob/Depth", "InputChannel/Gate/Bank/Gate/Attack", "InputChannel/Fader/On",
    "InputChannel/DirectOut/On", "InputChannel/Delay/On", "InputChannel/Gate/On", "InputChannel/Insert/On",
    "InputChannel/Input/Phase", "InputChannel/PEQ/On", "Mix/ToMatrix/Level", "Mix/ToMatrix/On", "Mix/ToMatrix/Pan",
    "Group/ToFX/Level", "Group/ToFX/On", "Group/ToFX/Pre", "StInChannel/ToMix/Level", "StInChannel/ToMix/On",
    "StInChannel/ToMix/Pan", "StInChannel/ToMix/Pre", "FxRtnChannel/ToMix/Level", "FxRtnChannel/ToMix/On",
    "FxRtnChannel/ToMix/Pan", "FxRtnChannel/ToMix/Pre",
    "InputChannel/Signal/Type", "InputChannel/Signal/PanMode", "InputChannel/PEQ/OneKnobBackup/LPF/On",
    "InputChannel/PEQ/OneKnobBackup/HPF/On", "InputChannel/PEQ/OneKnobBackup/BandL/Type",
    "InputChannel/PEQ/OneKnobBackup/BandL/HPFOn", "InputChannel/PEQ/OneKnobBackup/BandH/Type",
    "InputChannel/PEQ/OneKnobBackup/BandH/LPFOn", "InputChannel/PEQ/Bank/Type", "InputChannel/PEQ/Bank/OneKnob/On",
    "InputChannel/PEQ/Bank/LPF/On", "InputChannel/PEQ/Bank/HPF/On", "InputChannel/PEQ/Bank/BandL/Type",
    "InputChannel/PEQ/Bank/BandL/HPFOn", "InputChannel/PEQ/Bank/BandH/Type", "InputChannel/PEQ/Bank/BandH/LPFOn",
    "InputChannel/Gate/Bank/Type", "InputChannel/Gate/Bank/KeyIn/Source", "InputChannel/Delay/LRLink",
    "InputChannel/Comp/On", "InputChannel/Comp/Bank/Type", "InputChannel/Comp/Bank/OneKnob/On",
    "InputChannel/Comp/Bank/OneKnob/Depth", "InputChannel/Comp/Bank/KeyIn/Source",
    "InputChannel/Comp/Bank/DeEsser/Type", "InputChannel/Comp/Bank/Compressor/Gain",
    "InputChannel/Comp/Bank/Compressor/Attack", "InputChannel/BuiltIn/InputPort/GainOffset",
    "InputChannel/AutoMixer/Weight", "InputChannel/AutoMixer/On",
};

// Writes value into every element of the paths; the number of elements.
std::size_t bdcWriteAll(std::int32_t value)
{
    // Gives access to the memory of the running core, so bdcCore() must have succeeded before this
    // is called.
    MMSFUNC::FieldCollectionForQZ fields;
    std::size_t total = 0;
    for (const char* path : kBdcChangedPaths) {
        MMSFUNC::MMSAddress address(&fields, 0, nullptr, path);
        // A path that does not resolve is passed over instead of ending the run. It only lowers
        // the total, which the first burst checks against 10,000.
        if (!address.isBound()) {
            continue;
        }
        (void)address.setUnrestricted();
        (void)address.setAllElementsAllLevels();
        // Read only for its size, which tells how many elements the address spans. If 48 values
        // come back, 48 copies of value are written.
        std::vector<HVariant> current;
        if (hlib_failed(address.getValues(MMSFUNC::AddressAttribute::Value, &current))) {
            continue;
        }
        const std::vector<HVariant> values(current.size(), HVariant(value));
        if (!hlib_failed(address.setValues(values))) {
            // Counts a path's elements only when its whole write succeeded. They count even if
            // they already held the value.
            total += values.size();
        }
    }
    return total;
}

void BM_OnEvent0AfterRecallSizedChange(benchmark::State& state)
{
    BdcRunningCore& core = bdcCore();
    if (!core.ok) {
        state.SkipWithError("the core did not start");
        return;
    }
    // The order of the check below matters: the thread is paused, the values are written, it is
    // started again, and the round trip's reply then shows that the changes queued before it were
    // served.
    const TMS::MessageParameterMap& none = TMS::AbstractMessage::getEmptyParameterMap();
    // A first burst, checked: over 10,000 values written and served.
    if (hlib_failed(core.system.deviceControl.pause(none)) || bdcWriteAll(1) < 10000 ||
        hlib_failed(core.system.deviceControl.start(none)) || !core.system.roundTrip()) {
        state.SkipWithError("the first burst was not written or not served");
        return;
    }
    // The floor: the same start and round trip through the core's queue with
    // no change pending.
    double floor = 1e30;
    // The condition on floor ends the loop after a failed round, since -1 would otherwise be mixed
    // into the minimum.
    for (int round = 0; round < 5 && floor >= 0; ++round) {
        if (hlib_failed(core.system.deviceControl.pause(none))) {
            floor = -1.0;
            break;
        }
        // Taken after the pause, as in the timed loop, so the floor and the product cover the same
        // calls.
        const auto t0 = BdcClock::now();
        floor = !hlib_failed(core.system.deviceControl.start(none)) && core.system.roundTrip()
                    ? std::min(floor, bdcMs(t0))
                    : -1.0;
    }
    if (floor < 0) {
        state.SkipWithError("the idle round trip failed");
        return;
    }
    // Starts at 0 because the first burst left the elements at 1. It flips after each write,
    // giving 0, 1, 0, 1, so every iteration brings real changes; repeating one value would leave
    // nothing to track.
    std::int32_t value = 0;
    std::size_t changed = 0;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Held in pause, the core gets all the changes in one pass.
        if (hlib_failed(core.system.deviceControl.pause(TMS::AbstractMessage::getEmptyParameterMap()))) {
            state.SkipWithError("pause failed");
            break;
        }
        changed = bdcWriteAll(value);
        value = 1 - value;
        state.ResumeTiming();
        // Taken after the writing, so the time covers only the start and the serving of the
        // changes up to the reply.
        const auto t0 = BdcClock::now();
        if (hlib_failed(core.system.deviceControl.start(TMS::AbstractMessage::getEmptyParameterMap())) ||
            !core.system.roundTrip()) {
            state.SkipWithError("the core did not serve the change");
            break;
        }
        total += bdcMs(t0);
    }
    // The number written in the last iteration, which shows the size of the burst behind the
    // measured time.
    state.counters["parameters"] = static_cast<double>(changed);
    bdcReport(state, total, floor);
}
BENCHMARK(BM_OnEvent0AfterRecallSizedChange)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
