// The console going away at every step of a connection, the whole editor
// against the stand-in console behind a relay that ends the connection at
// the chosen step in one of three ways: an orderly close, a vanishing (the
// connection kept, nothing read or written: a pulled cable) or a reset. After
// each, the link is back at state 0 within its bound, the user was told once
// and rightly, nothing of a synchronisation cut midway was applied as if it
// were whole, and the next "Connect" reaches state 6.
//
// The silence limit is made short (a test seam) the moment a connection
// vanishes, so that a row does not wait the ten seconds the link gives a
// silent console; the rule's own limit is held by the link rules' tests.

#include "editor_console_memory.h"
#include "editor_link_fault_relay.h"
#include "editor_link_fixture.h"

#include "ZorvanClientLinkRules.h"
#include "ZorvanMMSFieldDescriptor.h"
#include "comctrl_MmsFieldFacade.h"
#include "dbgc_console.h"
#include "devctrl_Broker.h"
#include "mms_Field.h"
#include "wmsg_WarningManager.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using EdTest::LinkFaultRelay;
using Way = LinkFaultRelay::Way;

std::vector<ZORVAN::ZorvanClientSyncThread::Adapter> elsLoopbackOnly() { return {{"lo", "127.0.0.1"}}; }

// The silence limit of a connection that vanished, in this test.
constexpr std::uint32_t kElsVanishedSilenceMs = 300;
// The silence limit of the rows whose end does not come from silence: wide,
// so that a stand-in console that a loaded machine starves for seconds
// does not end an attempt before the row's step.
constexpr std::uint32_t kElsLoadedSilenceMs = 60000;

const char* elsWayName(Way way)
{
    switch (way) {
    case Way::Close: return "close";
    case Way::Vanish: return "vanish";
    default: return "reset";
    }
}

std::uint64_t elsNowUs()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// The warnings raised while it is registered, counted by identifier.
class ElsWarnings : public WMSG::IWarningMessageCallback {
public:
    ElsWarnings() { added = WMSG::WarningManager::getInstance().addCallback(this); }
    ~ElsWarnings() override { (void)WMSG::WarningManager::getInstance().removeCallback(this); }
    ElsWarnings(const ElsWarnings&) = delete;
    ElsWarnings& operator=(const ElsWarnings&) = delete;
    HResult onWarning(const char* identifier, int, int, const char*) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_shown.push_back(identifier != nullptr ? identifier : "");
        return 0;
    }
    int count(const std::string& id)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return static_cast<int>(std::count(m_shown.begin(), m_shown.end(), id));
    }
    HResult added = 1;

private:
    std::mutex m_lock;
    std::vector<std::string> m_shown;
};

// Ends the relay's connection where the editor's "Sync" thread logs that
// the console's check refused the link: that thread then holds the refusal
// half a second before it closes the connection, and here it goes on only
// once the relay has ended the connection (or the connection has ended
// otherwise). So the console goes while the editor holds its refusal, however
// late a loaded machine runs the relay's thread. Registered for one
// attempt; the output channel is called on the printing thread with the
// console output lock held, which the relay's thread never takes.
class ElsActOnRefusal : public DBGC::IOutputChannel {
public:
    explicit ElsActOnRefusal(LinkFaultRelay& relay) : m_relay(relay)
    {
        registered = dbgc_addOutputChannel(this) == 0u;
    }
    ~ElsActOnRefusal() override
    {
        if (registered) {
            (void)dbgc_removeOutputChannel(this);
        }
    }
    ElsActOnRefusal(const ElsActOnRefusal&) = delete;
    ElsActOnRefusal& operator=(const ElsActOnRefusal&) = delete;
    HResult write(const char* text, std::uint32_t length) override
    {
        static const std::string kRefused = "the console refused the link";
        if (m_acted || text == nullptr || std::string(text, length).find(kRefused) == std::string::npos) {
            return 0;
        }
        m_acted = true;
        m_relay.act();
        (void)m_relay.waitEnded(60000);
        return 0;
    }

    bool registered = false;

private:
    LinkFaultRelay& m_relay;
    bool m_acted = false;  // under the console output lock
};

// The whole image of a memory field.
std::vector<std::uint8_t> elsImage(MMS::IField& field)
{
    std::vector<std::uint8_t> image;
    std::uint32_t size = 0;
    if (!hlib_failed(field.getFieldImageSize(&size)) && size > 0) {
        image.resize(size);
        std::uint32_t written = 0;
        if (hlib_failed(field.exportFieldImage(image.data(), size, &written, MMS::BYTE_ORDER_LITTLE)) ||
            written > size) {
            written = 0;
        }
        image.resize(written);
    }
    return image;
}

// The first value of the field's first root set to another one it can hold
// (a text to a word of the pass): that root's whole image then travels.
// The value's ordinal in the root (0: none could be changed).
std::uint32_t elsNudge(MMS::IField& field, int pass)
{
    char root[64] = {};
    std::uint32_t ids[MMS::MAX_LEVELS];
    std::uint32_t indices[MMS::MAX_LEVELS];
    std::uint32_t count = 0;
    std::uint32_t type = 0;
    HVariant current;
    for (std::uint32_t ordinal = 1; ordinal < 64; ++ordinal) {
        if (hlib_failed(field.getRootName(root, 0)) ||
            hlib_failed(field.findByOrdinal(ids, indices, &count, MMS::MAX_LEVELS, root, ordinal)) ||
            hlib_failed(field.getType(&type, root, ids, count)) ||
            hlib_failed(field.getValue(&current, nullptr, root, ids, indices, count, false, 0))) {
            continue;
        }
        HVariant other;
        if (type == MMS::TYPE_STRING) {
            (void)other.setString(("pass" + std::to_string(pass)).c_str(), 64);
        } else if (hlib_failed(field.getMaximum(&other, root, ids, count)) ||
                   (other.isEqual(current) && hlib_failed(field.getMinimum(&other, root, ids, count)))) {
            continue;
        }
        if (!other.isEqual(current) &&
            !hlib_failed(field.setValue(other, root, ids, indices, count, 7, false, 0, 0, nullptr))) {
            return ordinal;
        }
    }
    return 0;
}

// The value of the field's first root at that ordinal (empty when none).
HVariant elsValueAt(MMS::IField& field, std::uint32_t ordinal)
{
    char root[64] = {};
    std::uint32_t ids[MMS::MAX_LEVELS];
    std::uint32_t indices[MMS::MAX_LEVELS];
    std::uint32_t count = 0;
    HVariant value;
    if (ordinal != 0 && !hlib_failed(field.getRootName(root, 0)) &&
        !hlib_failed(field.findByOrdinal(ids, indices, &count, MMS::MAX_LEVELS, root, ordinal))) {
        (void)field.getValue(&value, nullptr, root, ids, indices, count, false, 0);
    }
    return value;
}

// Whether an event frame's payload names the event.
bool elsNames(const LinkFaultRelay::Frame& frame, const char* name)
{
    const std::size_t n = std::strlen(name);
    if (frame.size < n) {
        return false;
    }
    for (std::size_t i = 0; i + n <= frame.size; ++i) {
        if (std::memcmp(frame.payload + i, name, n) == 0 && (i == 0 || frame.payload[i - 1] != 'o')) {
            return true;
        }
    }
    return false;
}

// What a row measured, for the table.
struct ElsResult {
    std::string step;
    Way way;
    double msToIdle = -1;
    std::string told;
};

class EditorLinkSweep : public EdTest::LinkFixture, public ::testing::WithParamInterface<Way> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startEditor(&elsLoopbackOnly));
        ZORVAN::ZorvanClientSyncThread::setSilenceLimit(kElsLoadedSilenceMs);
        // The warnings can be heard once the editor's table of them is in.
        warningsHeard = std::make_unique<ElsWarnings>();
        ASSERT_EQ(warningsHeard->added, 0u);
    }
    void TearDown() override
    {
        ZORVAN::ZorvanClientSyncThread::setSilenceLimit(0);
        // The stand-in's thread may call on the relay: it stops first.
        actOnProperty.store(false);
        peer.stop();
        relay.reset();
        EdTest::LinkFixture::TearDown();
        warningsHeard.reset();
    }
    HResult connect(const char* direction, const std::string& digest)
    {
        return send({{"CommandName", "Connect"},
                     {"Direction", direction},
                     {"TargetIP", "127.0.0.1"},
                     {"Password", digest.c_str()}});
    }
    // The stand-in console with the whole memory and its four folders, its
    // password "pw"; the relay in front of it.
    void startConsole()
    {
        EdTest::ConsoleMemory& memory = consoleMemory();
        ASSERT_EQ(memory.loadResult, 0u);
        ComControl::ConsolePeerConfig config;
        config.fields = memory.peerFields();
        ASSERT_EQ(config.fields.front().fieldName, "Property");
        config.password = "pw";
        config.originId = 240;
        addConsoleFolders(config);
        // Once the console has served its "Property" field (the field is
        // online on its side: the editor has it whole), a row that waits
        // for it ends the connection.
        config.onSyncFinished = [this](ComControl::ConsoleUnit& unit) {
            int state = -1;
            if (!hlib_failed(unit.getMmsState(0, &state)) && state == 2 && actOnProperty.exchange(false)) {
                relay->act();
            }
        };
        ASSERT_EQ(peer.start(config), 0u);
        relay = std::make_unique<LinkFaultRelay>(peer.getPort());
        ASSERT_NE(relay->port(), 0);
        ASSERT_EQ(send({{"CommandName", "SetInterface"}, {"Interface", "lo"}}), 0u);
        ASSERT_TRUE(EdTest::waitFor([&] { return system->sync().hasUnit(); }));
    }
    // Waits until the stand-in has let go of the editor's last connection.
    // It has room for one editor: a connection that comes while it still
    // holds the last one (whose close its thread, on a loaded machine, has
    // not yet handled) it closes at once, and the editor would hear a
    // console that ended the attempt.
    void waitForFreeStandIn()
    {
        ASSERT_TRUE(EdTest::waitFor([&] { return !peer.isConnected(); }, 20000)) << "the stand-in is still busy";
    }
    // A "Connect" straight to the stand-in reaches state 6 and ends again,
    // told "Disconnected." once.
    void connectToSixAndBack()
    {
        const int toldBefore = warningsHeard->count("WMID_EDITOR_DISCONNECTED");
        ASSERT_NO_FATAL_FAILURE(waitForFreeStandIn());
        ZORVAN::ZorvanClientSyncThread::setConsolePort(peer.getPort());
        ASSERT_EQ(connect("ClientToServer", goodDigest), 0u);
        ASSERT_TRUE(EdTest::waitFor([&] { return system->sync().editorState() == 6; }, 60000))
            << "state " << system->sync().editorState();
        ASSERT_EQ(send({{"CommandName", "Disconnect"}}), 0u);
        ASSERT_TRUE(EdTest::waitFor([&] { return system->sync().editorState() == 0; }, 20000));
        ASSERT_TRUE(EdTest::waitFor(
            [&] { return warningsHeard->count("WMID_EDITOR_DISCONNECTED") == toldBefore + 1; }, 20000));
    }
    // The value of the editor's own memory field of that name at the
    // ordinal of its first root.
    HVariant editorValueAt(const char* name, std::uint32_t ordinal)
    {
        DeviceControl::Broker& broker = DeviceControl::Broker::getInstance();
        MMS::IField* field = nullptr;
        HVariant value;
        if (!hlib_failed(broker.getField(&field, name)) && field != nullptr) {
            value = elsValueAt(*field, ordinal);
            (void)broker.releaseField(field, name);
        }
        return value;
    }
    void nudgeEditor(const char* name, int pass)
    {
        DeviceControl::Broker& broker = DeviceControl::Broker::getInstance();
        MMS::IField* field = nullptr;
        if (!hlib_failed(broker.getField(&field, name)) && field != nullptr) {
            elsNudge(*field, pass);
            (void)broker.releaseField(field, name);
        }
    }
    // The console's memory, field by field (on the stand-in's thread).
    std::vector<std::vector<std::uint8_t>> consoleImages()
    {
        std::vector<std::vector<std::uint8_t>> out;
        EdTest::ConsoleMemory& memory = consoleMemory();
        EXPECT_TRUE(peer.invoke([&](ComControl::ConsoleUnit&) {
            for (const auto& field : memory.fields) {
                out.push_back(elsImage(*field));
            }
        }));
        return out;
    }
    void onConsole(const std::function<void(EdTest::ConsoleMemory&)>& change)
    {
        EdTest::ConsoleMemory& memory = consoleMemory();
        EXPECT_TRUE(peer.invoke([&](ComControl::ConsoleUnit&) { change(memory); }));
    }
    // Writes a text of the console's "Property" field.
    void writeConsoleProperty(const char* path, std::uint32_t element, const char* text)
    {
        onConsole([&](EdTest::ConsoleMemory& memory) {
            ComControl::MmsFieldFacade* facade = memory.facadeOf("Property");
            char root[64] = {};
            ComControl::MmsAddress address;
            ASSERT_NE(facade, nullptr);
            ASSERT_EQ(facade->getDefaultRootName(root), 0u);
            ASSERT_EQ(facade->resolveAddressText(root, path, &address), 0u);
            address.indices[address.depth - 1] = element;
            HVariant value;
            ASSERT_FALSE(hlib_failed(value.setString(text, 64)));
            ASSERT_FALSE(hlib_failed(facade->setValue(root, address, value, ComControl::MmsWriteOrigin{1, 0, 0, 1})));
        });
    }
    // What "GUIBridge" was told since the spy began: "ConnectFailed:<cause>"
    // and "Disconnected:<reason>" entries.
    static std::vector<std::string> toldOf(const QSignalSpy& spy)
    {
        std::vector<std::string> out;
        for (const QList<QVariant>& call : spy) {
            const auto m = call.at(0).value<TMS::AbstractMessage>();
            const char* name = m.getParameter("CommandName").toString();
            if (name == nullptr) {
                continue;
            }
            if (std::strcmp(name, "ConnectFailed") == 0) {
                const char* cause = m.getParameter("Cause").toString();
                out.push_back(std::string("ConnectFailed:") + (cause != nullptr ? cause : ""));
            } else if (std::strcmp(name, "Disconnected") == 0) {
                const char* reason = m.getParameter("Reason").toString();
                out.push_back(std::string("Disconnected:") + (reason != nullptr ? reason : ""));
            }
        }
        return out;
    }

    std::unique_ptr<ElsWarnings> warningsHeard;
    std::unique_ptr<LinkFaultRelay> relay;
    std::atomic<bool> actOnProperty{false};
    const std::string goodDigest = ComControl::consolePasswordDigest("pw");
};

// One row: a step of the connection, where the relay ends it, what the
// console and the editor hold before it, and what the user must be told.
struct ElsStep {
    std::string name;
    // Before the attempt (the console's or the editor's memory, a file).
    std::function<void()> prepare;
    // After the row, whatever came of it.
    std::function<void()> restore;
    // The relay's plan (its way is the row's); unset parts: none.
    std::function<LinkFaultRelay::Plan()> plan;
    // When the relay ends the connection besides its plan: once the console
    // has served its "Property" field (once its check has refused the
    // console, for a console that fails one), once the link is up and at
    // rest.
    enum class When { Plan, PropertyServed, CheckRefused, StateSix };
    When when = When::Plan;
    std::string digest;            // the "Password" of the attempt
    bool reachesSix = false;       // the attempt is up before it ends
    // What the user is told, the way aside: a "GUIBridge" message or a
    // warning identifier; for the attempts that are not refused, the cause
    // depends on the way (Lost, or NoAnswer for a vanished console).
    std::string told;
    // Checks after the row's end (what must not have been applied).
    std::function<void(Way)> check;
    // The silence limit of the link is its own (ten seconds) for this row,
    // not the short one of the test.
    bool realSilenceLimit = false;
};

}  // namespace

// Every step of a connection, the console going away in the way of the
// instance; the table of the rows (the time from the console's going to
// state 0, and what the user was told) is printed at the end.
TEST_P(EditorLinkSweep, TheConsoleGoingAwayAtEveryStepEndsTheLinkToldOnceAndTheNextConnectWorks)
{
    const Way way = GetParam();
    ASSERT_NO_FATAL_FAILURE(startConsole());
    // The two memories in step, so that each row moves only what it chose.
    ASSERT_NO_FATAL_FAILURE(connectToSixAndBack());
    ElsWarnings& warnings = *warningsHeard;

    std::vector<ElsStep> steps;
    steps.push_back({"TCP accepted", nullptr, nullptr,
                     [] {
                         LinkFaultRelay::Plan p;
                         p.atAccept = true;
                         return p;
                     },
                     ElsStep::When::Plan, goodDigest, false, "lost", nullptr,
                     // A console that takes the connection and then never
                     // says a word is given up by the link's own silence
                     // limit (10 s), the one a user's link runs with, not
                     // the short one of this test: the one row that holds
                     // the real limit end to end.
                     way == Way::Vanish});
    steps.push_back({"property memory served", nullptr, nullptr, nullptr, ElsStep::When::PropertyServed, goodDigest,
                     false, "lost", nullptr});
    steps.push_back({"check: protocol 1.00",
                     [this] { writeConsoleProperty(ComControl::ConsolePeer::kProtocolVersionPath, 0, "1.00"); },
                     [this] { writeConsoleProperty(ComControl::ConsolePeer::kProtocolVersionPath, 0, "1.0"); },
                     nullptr, ElsStep::When::CheckRefused, goodDigest, false, "WMID_EDITOR_REFUSED", nullptr});
    steps.push_back({"check: another editor",
                     [this] { writeConsoleProperty(ComControl::ConsolePeer::kClientTypePath, 1, "Editor"); },
                     [this] { writeConsoleProperty(ComControl::ConsolePeer::kClientTypePath, 1, ""); }, nullptr,
                     ElsStep::When::CheckRefused, goodDigest, false, "Disconnected:OtherEditorConnected", nullptr});
    steps.push_back({"check: password", nullptr, nullptr, nullptr, ElsStep::When::CheckRefused,
                     ComControl::consolePasswordDigest("wrong"), false, "Disconnected:WrongPassword", nullptr});
    steps.push_back({"PrepareToSync answered", nullptr, nullptr,
                     [] {
                         LinkFaultRelay::Plan p;
                         p.before = [](const LinkFaultRelay::Frame& f) {
                             return f.direction == LinkFaultRelay::kToConsole && f.tag == "EEVT" &&
                                    elsNames(f, "SetClientType");
                         };
                         return p;
                     },
                     ElsStep::When::Plan, goodDigest, false, "lost", nullptr});
    steps.push_back({"client type answered", nullptr, nullptr,
                     [] {
                         LinkFaultRelay::Plan p;
                         p.before = [](const LinkFaultRelay::Frame& f) {
                             return f.direction == LinkFaultRelay::kToEditor && f.tag == "EEVT" &&
                                    elsNames(f, "onSetClientType");
                         };
                         return p;
                     },
                     ElsStep::When::Plan, goodDigest, false, "lost", nullptr});

    // Each field of the main group, cut within the image of its changed
    // root: the side that receives it keeps the field as it was. The editor
    // sends its memory ("ClientToServer"); the fields always taken from the
    // console come the other way.
    auto consoleBefore = std::make_shared<std::vector<std::vector<std::uint8_t>>>();
    // The value the console changed, as the editor holds it before.
    auto editorBefore = std::make_shared<HVariant>();
    auto nudged = std::make_shared<std::uint32_t>(0);
    int pass = 0;
    for (std::uint32_t i = 0; i < ZORVAN::ZorvanClientSyncThread::kFieldCount; ++i) {
        const ZORVAN::MMSFieldDescriptor* row = ZORVAN::getMMSFieldDescriptor(i);
        if (row == nullptr || (row->syncKind != 2 && row->syncKind != 3)) {
            continue;
        }
        const std::string name = row->name;
        // The channel's tag on the wire: four bytes, a short name padded.
        std::string tag = std::string("M") + row->tag;
        tag.resize(4, '\0');
        const bool fromConsole = row->syncKind == 3;
        const std::size_t consoleIndex = static_cast<std::size_t>(
            std::find(consoleMemory().indices.begin(), consoleMemory().indices.end(), i) -
            consoleMemory().indices.begin());
        ElsStep step;
        step.name = "field " + name;
        step.prepare = [this, name, fromConsole, consoleIndex, consoleBefore, editorBefore, nudged, &pass] {
            ++pass;
            if (fromConsole) {
                onConsole([&](EdTest::ConsoleMemory& memory) {
                    *nudged = elsNudge(*memory.fields[consoleIndex], pass);
                });
                ASSERT_NE(*nudged, 0u) << name << ": no value of the console's could be changed";
                *editorBefore = editorValueAt(name.c_str(), *nudged);
            } else {
                nudgeEditor(name.c_str(), pass);
                *consoleBefore = consoleImages();
            }
        };
        step.plan = [tag, fromConsole] {
            LinkFaultRelay::Plan p;
            // Within the field's exchange of its synchronisation: within the
            // image of its changed root when that comes first, else within
            // the frame that would end the sender's part (its third frame,
            // the console's second), before the field is in step.
            p.before = [tag, fromConsole](const LinkFaultRelay::Frame& f) {
                const auto sender = fromConsole ? LinkFaultRelay::kToEditor : LinkFaultRelay::kToConsole;
                return f.direction == sender && f.tag == tag &&
                       (f.size >= 200 || f.earlier >= (fromConsole ? 1u : 2u));
            };
            p.inside = true;
            return p;
        };
        step.digest = goodDigest;
        step.told = "lost";
        step.check = [this, name, fromConsole, consoleIndex, consoleBefore, editorBefore, nudged](Way) {
            if (fromConsole) {
                // The editor's own screens write into some of these fields
                // (the ports of the slot as the link ends): the value the
                // console changed is what must not have landed.
                EXPECT_TRUE(editorValueAt(name.c_str(), *nudged).isEqual(*editorBefore))
                    << name << ": the editor applied part of the console's field";
            } else {
                const std::vector<std::vector<std::uint8_t>> now = consoleImages();
                ASSERT_EQ(now.size(), consoleBefore->size());
                EXPECT_TRUE(now[consoleIndex] == (*consoleBefore)[consoleIndex])
                    << name << ": the console applied part of the editor's field";
            }
        };
        steps.push_back(step);
    }

    // The folders: a library of the editor cut within its transfer leaves
    // nothing of itself in the console's bank.
    auto libraryName = std::make_shared<std::string>();
    const std::string libraryBytes(256 * 1024, 'l');
    steps.push_back({"folders mirrored",
                     [this, libraryName, &pass, &libraryBytes] {
                         ++pass;
                         *libraryName = "cut" + std::to_string(pass) + ".qzp";
                         dctest::writeFile(setup->user("/Library/BankA/") + *libraryName, libraryBytes);
                     },
                     nullptr,
                     [] {
                         LinkFaultRelay::Plan p;
                         p.before = [](const LinkFaultRelay::Frame& f) {
                             return f.direction == LinkFaultRelay::kToConsole && f.tag == "d020" && f.size >= 1000;
                         };
                         p.inside = true;
                         return p;
                     },
                     ElsStep::When::Plan, goodDigest, true, "WMID_EDITOR_DISCONNECTED",
                     [this, libraryName, &libraryBytes](Way) {
                         QFile file(QString::fromStdString(consoleFolder("LibraryA") + "/" + *libraryName));
                         if (file.open(QIODevice::ReadOnly)) {
                             EXPECT_EQ(file.size(), static_cast<qint64>(libraryBytes.size()))
                                 << "part of a library lies in the console's bank";
                         }
                     }});
    steps.push_back({"synchronised", nullptr, nullptr, nullptr, ElsStep::When::StateSix, goodDigest, true,
                     "WMID_EDITOR_DISCONNECTED", nullptr});

    std::vector<ElsResult> results;
    const std::uint64_t sweepStart = elsNowUs();
    for (const ElsStep& step : steps) {
        SCOPED_TRACE(step.name + " / " + elsWayName(way));
        ElsResult result{step.name, way, -1, ""};
        // What the user must hear: the refusal of a check, or the end of an
        // attempt (a vanished console: no answer; else the connection lost;
        // a reset that comes as the connect completes is a refused connect),
        // or the end of the link once it was up.
        std::vector<std::string> expected = {step.told};
        if (step.told == "lost") {
            expected = {way == Way::Vanish ? "ConnectFailed:NoAnswer" : "ConnectFailed:Lost"};
            if (way == Way::Reset && step.name == "TCP accepted") {
                expected.push_back("ConnectFailed:Refused");
            }
        }
        const bool isWarning = step.told.compare(0, 5, "WMID_") == 0;
        if (step.prepare) {
            step.prepare();
        }
        QSignalSpy messages(&system->guiBridge(), &ZORVAN::ZorvanGUIBridgeThread::notifyMessageReceived);
        const int warnedBefore = isWarning ? warnings.count(step.told) : 0;
        const int refusedBefore = warnings.count("WMID_EDITOR_REFUSED");
        const int disconnectedBefore = warnings.count("WMID_EDITOR_DISCONNECTED");
        const int connectedBefore = warnings.count("WMID_EDITOR_CONNECTED");
        const std::uint64_t sixBefore = system->sync().stateEnteredUs(6);
        LinkFaultRelay::Plan plan = step.plan ? step.plan() : LinkFaultRelay::Plan();
        plan.way = way;
        const bool realLimit = step.realSilenceLimit;
        // The row that keeps the real limit runs under it from its connect.
        ZORVAN::ZorvanClientSyncThread::setSilenceLimit(realLimit ? 0 : kElsLoadedSilenceMs);
        relay->arm(plan, [way, realLimit] {
            if (way == Way::Vanish && !realLimit) {
                ZORVAN::ZorvanClientSyncThread::setSilenceLimit(kElsVanishedSilenceMs);
            }
        });
        actOnProperty.store(step.when == ElsStep::When::PropertyServed);
        std::unique_ptr<ElsActOnRefusal> onRefusal;
        if (step.when == ElsStep::When::CheckRefused) {
            onRefusal = std::make_unique<ElsActOnRefusal>(*relay);
            ASSERT_TRUE(onRefusal->registered);
        }
        ASSERT_NO_FATAL_FAILURE(waitForFreeStandIn());
        ZORVAN::ZorvanClientSyncThread::setConsolePort(relay->port());
        ASSERT_EQ(connect("ClientToServer", step.digest), 0u);
        if (step.when == ElsStep::When::StateSix) {
            ASSERT_TRUE(EdTest::waitFor([&] { return system->sync().editorState() == 6; }, 60000))
                << "state " << system->sync().editorState() << ", failure "
                << static_cast<int>(system->sync().lastConnectFailure()) << ", told "
                << ::testing::PrintToString(toldOf(messages)) << "; the relay's connection: " << relay->ending();
            relay->act();
        }
        ASSERT_TRUE(relay->waitFaulted(60000))
            << "the step was never reached: state " << system->sync().editorState() << ", failure "
            << static_cast<int>(system->sync().lastConnectFailure()) << ", told "
            << ::testing::PrintToString(toldOf(messages)) << "; the relay's connection: " << relay->ending();
        onRefusal.reset();
        // Back at 0 since the console went (not still at the 0 of the row
        // before, which a "Connect" not yet served leaves).
        const std::uint64_t faultUs = relay->faultUs();
        ASSERT_TRUE(EdTest::waitFor(
            [&] { return system->sync().editorState() == 0 && system->sync().stateEnteredUs(0) >= faultUs; }, 30000))
            << "state " << system->sync().editorState() << ", tick " << system->sync().tickPeriod() << " ms";
        const std::uint64_t idleUs = system->sync().stateEnteredUs(0);
        result.msToIdle = idleUs >= faultUs ? static_cast<double>(idleUs - faultUs) / 1000.0 : 0.0;
        actOnProperty.store(false);
        ZORVAN::ZorvanClientSyncThread::setSilenceLimit(kElsLoadedSilenceMs);

        // The user is told, once.
        std::string told;
        if (isWarning) {
            EXPECT_TRUE(EdTest::waitFor([&] { return warnings.count(step.told) > warnedBefore; }, 20000));
            told = step.told;
        } else {
            EXPECT_TRUE(EdTest::waitFor(
                [&] {
                    for (const std::string& m : toldOf(messages)) {
                        if (std::find(expected.begin(), expected.end(), m) != expected.end()) {
                            told = m;
                            return true;
                        }
                    }
                    return false;
                },
                20000))
                << "expected " << expected.front();
        }
        result.told = told;
        if (step.check) {
            step.check(way);
        }
        if (!step.reachesSix) {
            EXPECT_EQ(system->sync().stateEnteredUs(6), sixBefore) << "the link was taken for up";
            EXPECT_EQ(warnings.count("WMID_EDITOR_CONNECTED"), connectedBefore);
        }
        if (step.restore) {
            step.restore();
        }
        ASSERT_NO_FATAL_FAILURE(connectToSixAndBack());
        // Nothing else was told, for the attempt or for the next one (whose
        // own end is the one "Disconnected." the strip shows).
        const std::vector<std::string> toldAll = toldOf(messages);
        if (!isWarning) {
            EXPECT_EQ(toldAll, std::vector<std::string>{told});
        } else {
            EXPECT_TRUE(toldAll.empty()) << toldAll.front();
        }
        EXPECT_EQ(warnings.count("WMID_EDITOR_REFUSED") - refusedBefore, step.told == "WMID_EDITOR_REFUSED" ? 1 : 0);
        EXPECT_EQ(warnings.count("WMID_EDITOR_DISCONNECTED") - disconnectedBefore,
                  (step.told == "WMID_EDITOR_DISCONNECTED" ? 1 : 0) + 1);
        results.push_back(result);
    }
    const double sweepSeconds = static_cast<double>(elsNowUs() - sweepStart) / 1e6;

    std::printf("\n%-28s %-7s %14s  %s\n", "step", "way", "ms back to 0", "told");
    for (const ElsResult& r : results) {
        std::printf("%-28s %-7s %14.1f  %s\n", r.step.c_str(), elsWayName(r.way), r.msToIdle, r.told.c_str());
    }
    std::printf("%zu rows in %.1f s\n", results.size(), sweepSeconds);
}

INSTANTIATE_TEST_SUITE_P(Ways, EditorLinkSweep, ::testing::Values(Way::Close, Way::Vanish, Way::Reset),
                         [](const ::testing::TestParamInfo<Way>& info) {
                             return std::string(info.param == Way::Close    ? "Closes"
                                                : info.param == Way::Vanish ? "Vanishes"
                                                                            : "Resets");
                         });
