// The console link thread "Sync" of the whole editor against the stand-in
// console on 127.0.0.1: the console checks before anything is synchronised.

#include "ZorvanClientGUI.h"
#include "ZorvanClientSyncThread.h"
#include "ZorvanClientSystemThread.h"
#include "ZorvanEditorSeams.h"

#include "devctrl_test_support.h"
#include "editor_console_memory.h"
#include "editor_link_fixture.h"

#include "ZorvanChInfo.h"
#include "comctrl_ConsolePeer.h"
#include "comctrl_MmsFieldFacade.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "devctrl_Broker.h"
#include "ZorvanMMSFieldDescriptor.h"
#include "ZorvanClientWindow.h"
#include "ZorvanMeterPool.h"
#include "ZorvanSceneListFacade.h"
#include "ZorvanDeviceControlSenders.h"
#include "ZorvanProductInfo.h"
#include "wmsg_WarningManager.h"
#include "fsw_faultinject.h"
#include "fcache_MBDF.h"
#include "fcache_MBDFAbstractBlock.h"
#include "comctrl_FileAccessor.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QNetworkInterface>

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

using ZORVAN::MMSFieldItem;

namespace {

std::vector<ZORVAN::ZorvanClientSyncThread::Adapter> loopbackOnly() { return {{"lo", "127.0.0.1"}}; }

using EdTest::ConsoleMemory;

// A loopback listener whose accept queue is full (backlog 0 and one filler
// connection it never accepts): the system drops the opening packets of any
// further connect to it, which so stays under way until it is given up. The
// filler is waited for until it lies in the queue (the listener reads as
// readable then): only a full queue drops the next connect.
class FullListener {
public:
    FullListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        m_filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(a);
        if (m_fd < 0 || m_filler < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 ||
            ::listen(m_fd, 0) != 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &length) != 0 ||
            ::connect(m_filler, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
            return;
        }
        pollfd queued{m_fd, POLLIN, 0};
        if (::poll(&queued, 1, 20000) != 1) {
            return;
        }
        m_port = ntohs(a.sin_port);
    }
    ~FullListener()
    {
        if (m_filler >= 0) {
            ::close(m_filler);
        }
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;
    // 0 when it could not be set up.
    unsigned short port() const { return m_port; }

private:
    int m_fd = -1;
    int m_filler = -1;
    unsigned short m_port = 0;
};

// How many TCP sockets of this network namespace are opening a connection
// (SYN-SENT) to 127.0.0.1:port, -1 when the system cannot be asked. Asked of
// the kernel's socket diagnostics with the state and the port as its own
// filter: the answer holds every such socket in a few milliseconds, however
// many other connections the namespace holds. (The text table
// /proc/net/tcp lists tens of thousands of closed connections of other test
// programs on a busy machine, takes seconds to read, and QFile::atEnd()
// answers true part-way through it, where its buffer empties at a line's
// end.)
int openingConnectionsTo(unsigned short port)
{
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0) {
        return -1;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    const timeval limit{20, 0};
    (void)::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
        nlattr filter;
        inet_diag_bc_op ops[2];  // the remote port equals port (else: past the end, refused)
    } ask{};
    ask.header.nlmsg_len = sizeof ask;
    ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    ask.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    ask.request.sdiag_family = AF_INET;
    ask.request.sdiag_protocol = IPPROTO_TCP;
    ask.request.idiag_states = 1u << TCP_SYN_SENT;
    ask.filter.nla_len = static_cast<std::uint16_t>(sizeof ask.filter + sizeof ask.ops);
    ask.filter.nla_type = INET_DIAG_REQ_BYTECODE;
    ask.ops[0] = inet_diag_bc_op{INET_DIAG_BC_D_EQ, sizeof ask.ops, sizeof ask.ops + 4};
    ask.ops[1] = inet_diag_bc_op{0, 0, port};
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(fd, &ask, sizeof ask, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) !=
        static_cast<ssize_t>(sizeof ask)) {
        return -1;
    }
    int n = 0;
    std::vector<std::uint8_t> answer(64 * 1024);
    for (;;) {
        const ssize_t got = ::recv(fd, answer.data(), answer.size(), 0);
        if (got <= 0) {
            return -1;
        }
        for (std::size_t at = 0; at + sizeof(nlmsghdr) <= static_cast<std::size_t>(got);) {
            nlmsghdr h{};
            std::memcpy(&h, answer.data() + at, sizeof h);
            if (h.nlmsg_len < sizeof h || at + h.nlmsg_len > static_cast<std::size_t>(got)) {
                return -1;
            }
            if (h.nlmsg_type == NLMSG_DONE) {
                return n;
            }
            if (h.nlmsg_type == NLMSG_ERROR) {
                return -1;
            }
            inet_diag_msg m{};
            if (h.nlmsg_len >= NLMSG_LENGTH(sizeof m)) {
                std::memcpy(&m, answer.data() + at + NLMSG_HDRLEN, sizeof m);
                if (m.idiag_state == TCP_SYN_SENT && ntohs(m.id.idiag_dport) == port &&
                    m.id.idiag_dst[0] == htonl(INADDR_LOOPBACK)) {
                    ++n;
                }
            }
            at += NLMSG_ALIGN(h.nlmsg_len);
        }
    }
}

// The link's silence limit for as long as it lives (a test seam; the link's
// own limit again after it).
class ElSilenceLimit {
public:
    explicit ElSilenceLimit(std::uint32_t ms) { ZORVAN::ZorvanClientSyncThread::setSilenceLimit(ms); }
    ~ElSilenceLimit() { ZORVAN::ZorvanClientSyncThread::setSilenceLimit(0); }
    ElSilenceLimit(const ElSilenceLimit&) = delete;
    ElSilenceLimit& operator=(const ElSilenceLimit&) = delete;
};

class EditorLink : public EdTest::LinkFixture {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startEditor(&loopbackOnly)); }
    void startConsole(const std::string& password, bool otherEditor, ConsoleMemory* memory = nullptr)
    {
        ComControl::ConsolePeerConfig config;
        config.fields = {{"Property", "PRO", property.facade.get()}};
        if (memory != nullptr) {
            config.fields = memory->peerFields();
        }
        config.password = password;
        config.otherEditorConnected = otherEditor;
        config.originId = 240;
        ASSERT_EQ(peer.start(config), 0u);
        ZORVAN::ZorvanClientSyncThread::setConsolePort(peer.getPort());
    }
    // The sync thread on the loopback adapter, its unit made.
    void useLoopback()
    {
        ASSERT_EQ(send({{"CommandName", "SetInterface"}, {"Interface", "lo"}}), 0u);
        ASSERT_TRUE(EdTest::waitFor([&] { return system->sync().hasUnit(); }));
    }
    // "Connect" to the stand-in on loopback without a password, the memory
    // going in direction ("ClientToServer" or "ServerToClient").
    HResult sendConnect(const char* direction)
    {
        return send({{"CommandName", "Connect"}, {"Direction", direction}, {"TargetIP", "127.0.0.1"}, {"Password", ""}});
    }
    // Connected to the stand-in on loopback without a password, the editor
    // sending its memory to the console.
    void connectSendingMemory()
    {
        ASSERT_NO_FATAL_FAILURE(useLoopback());
        ASSERT_EQ(sendConnect("ClientToServer"), 0u);
        ASSERT_TRUE(EdTest::waitFor([&] { return system->sync().editorState() == 6; }, 60000));
    }
    // The stand-in console of config started and a "Connect" to it sent,
    // without a password, the editor taking the console's memory.
    void connectTakingMemory(const ComControl::ConsolePeerConfig& config)
    {
        ASSERT_EQ(peer.start(config), 0u);
        ZORVAN::ZorvanClientSyncThread::setConsolePort(peer.getPort());
        ASSERT_NO_FATAL_FAILURE(useLoopback());
        ASSERT_EQ(sendConnect("ServerToClient"), 0u);
    }
    // True once "DeviceControl" has answered a request sent now (a backup of
    // the system memory, which it answers to the GUI's bridge): that thread
    // takes its messages in order, so everything sent to it before has been
    // handled by then.
    bool deviceControlHandledEarlierRequests()
    {
        QObject receiver;
        bool answered = false;
        (void)QObject::connect(
            &system->guiBridge(), &ZORVAN::ZorvanGUIBridgeThread::notifyMessageReceived, &receiver,
            [&answered](TMS::AbstractMessage m) {
                const char* name = m.getParameter("CommandName").toString();
                const char* reason = m.getParameter("Reason").toString();
                answered = answered || (name != nullptr && reason != nullptr && std::strcmp(name, "Re:Backup") == 0 &&
                                        std::strcmp(reason, "EarlierRequestsHandled") == 0);
            },
            Qt::QueuedConnection);
        return !hlib_failed(ZORVAN::sendBackupSystem("EarlierRequestsHandled")) &&
               EdTest::waitFor([&] { return answered; }, 60000);
    }
    // True once "Sync" has handled a message sent now (a "Connect" that
    // names no console, which it counts and leaves without a word): that
    // thread takes its messages in order, so everything sent to it before
    // has been handled by then, and what it did in the pass that handled
    // an earlier one is done.
    bool syncHandledEarlierMessages()
    {
        const std::uint32_t handled = system->sync().connectCommands();
        return send({{"CommandName", "Connect"}}) == 0 &&
               EdTest::waitFor([&] { return system->sync().connectCommands() > handled; }, 60000);
    }
    // The reason of the first "Disconnected" the GUI received, or "".
    static std::string reasonOf(const QSignalSpy& spy)
    {
        for (const QList<QVariant>& call : spy) {
            const auto m = call.at(0).value<TMS::AbstractMessage>();
            const char* name = m.getParameter("CommandName").toString();
            if (name != nullptr && std::strcmp(name, "Disconnected") == 0) {
                const char* reason = m.getParameter("Reason").toString();
                return reason != nullptr ? reason : "";
            }
        }
        return std::string();
    }

};

// Every warning raised while it is registered, as "ID=text".
class WarningRecorder : public WMSG::IWarningMessageCallback {
public:
    WarningRecorder() { added = WMSG::WarningManager::getInstance().addCallback(this); }
    ~WarningRecorder() override { (void)WMSG::WarningManager::getInstance().removeCallback(this); }
    WarningRecorder(const WarningRecorder&) = delete;
    WarningRecorder& operator=(const WarningRecorder&) = delete;
    HResult onWarning(const char* identifier, int, int, const char* text) override
    {
        std::lock_guard<std::mutex> guard(lock);
        shown.push_back(std::string(identifier) + "=" + (text != nullptr ? text : ""));
        return 0;
    }
    bool hasId(const std::string& id)
    {
        std::lock_guard<std::mutex> guard(lock);
        return std::any_of(shown.begin(), shown.end(),
                           [&](const std::string& s) { return s.compare(0, id.size() + 1, id + "=") == 0; });
    }
    int count(const std::string& id)
    {
        std::lock_guard<std::mutex> guard(lock);
        return static_cast<int>(std::count_if(shown.begin(), shown.end(), [&](const std::string& s) {
            return s.compare(0, id.size() + 1, id + "=") == 0;
        }));
    }
    bool has(const std::string& entry)
    {
        std::lock_guard<std::mutex> guard(lock);
        return std::find(shown.begin(), shown.end(), entry) != shown.end();
    }
    HResult added = 1;

private:
    std::mutex lock;
    std::vector<std::string> shown;
};

TEST_F(EditorLink, RefusalsNameTheirReasonAndEndTheLink)
{
    struct Row {
        const char* name;
        const char* consolePassword;
        bool otherEditor;
        const char* password;  // null: "Connect" without "Password"
        const char* reason;
    };
    const Row rows[] = {
        {"no password given", "", false, nullptr, "WrongPassword"},
        {"other editor and wrong password", "secret", true, "wrong", "OtherEditorConnected"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        startConsole(r.consolePassword, r.otherEditor);
        QSignalSpy messages(&system->guiBridge(), &ZORVAN::ZorvanGUIBridgeThread::notifyMessageReceived);
        ASSERT_NO_FATAL_FAILURE(useLoopback());
        std::vector<std::pair<const char*, const char*>> connect = {
            {"CommandName", "Connect"}, {"Direction", "ServerToClient"}, {"TargetIP", "127.0.0.1"}};
        std::string digest;
        if (r.password != nullptr) {
            digest = ComControl::consolePasswordDigest(r.password);
            connect.push_back({"Password", digest.c_str()});
        }
        ASSERT_EQ(send(connect), 0u);
        ASSERT_TRUE(EdTest::waitFor([&] { return !reasonOf(messages).empty(); }, 20000));
        EXPECT_EQ(reasonOf(messages), r.reason);
        EXPECT_TRUE(EdTest::waitFor([&] { return system->sync().editorState() == 0; }));
        peer.stop();
    }
}

// "Connect" while the link has no network interface for consoles is
// answered at once: the waiting pop-up hears "ConnectFailed" with the cause
// ("NoInterface" while none was chosen, "InterfaceDown" while the chosen
// one has gone), and the state stays 0.
TEST_F(EditorLink, ConnectWithoutAnInterfaceTellsTheGuiWhy)
{
    using Failure = ZORVAN::ZorvanClientSyncThread::ConnectFailure;
    const struct {
        const char* name;
        bool interfaceGone;
        const char* cause;
        Failure failure;
    } rows[] = {{"no interface chosen", false, "NoInterface", Failure::NoInterface},
                {"the chosen interface gone", true, "InterfaceDown", Failure::InterfaceDown}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.interfaceGone) {
            ZORVAN::ZorvanClientSyncThread::setAdapterLister(
                [] { return std::vector<ZORVAN::ZorvanClientSyncThread::Adapter>(); });
            ASSERT_EQ(send({{"CommandName", "SetInterface"}, {"Interface", "lo"}}), 0u);
        }
        QSignalSpy messages(&system->guiBridge(), &ZORVAN::ZorvanGUIBridgeThread::notifyMessageReceived);
        std::string cause;
        const auto told = [&] {
            for (const QList<QVariant>& call : messages) {
                const auto m = call.at(0).value<TMS::AbstractMessage>();
                const char* name = m.getParameter("CommandName").toString();
                const char* c = m.getParameter("Cause").toString();
                if (name != nullptr && std::strcmp(name, "ConnectFailed") == 0) {
                    cause = c != nullptr ? c : "";
                    return true;
                }
            }
            return false;
        };
        ASSERT_EQ(send({{"CommandName", "Connect"}, {"Direction", "ServerToClient"}, {"TargetIP", "127.0.0.1"}}),
                  0u);
        ASSERT_TRUE(EdTest::waitFor(told, 20000));
        EXPECT_EQ(cause, row.cause);
        EXPECT_FALSE(system->sync().hasUnit());
        EXPECT_EQ(system->sync().editorState(), 0);
        EXPECT_EQ(system->sync().lastConnectFailure(), row.failure);
    }
}

// The device control sends "Connect" without an address after a project
// load: it asks nothing of the link, which neither answers nor logs, with
// or without an interface to reach consoles through.
TEST_F(EditorLink, AConnectThatNamesNoConsoleIsLeftWithoutAWord)
{
    TMS::ThreadLogger& log = system->sync().getLogger();
    for (const bool withInterface : {false, true}) {
        SCOPED_TRACE(withInterface ? "the link on loopback" : "no interface chosen");
        if (withInterface) {
            ASSERT_NO_FATAL_FAILURE(useLoopback());
        }
        ASSERT_EQ(log.clear(), 0u);
        QSignalSpy messages(&system->guiBridge(), &ZORVAN::ZorvanGUIBridgeThread::notifyMessageReceived);
        const std::uint32_t handled = system->sync().connectCommands();
        ASSERT_EQ(send({{"CommandName", "Connect"}}), 0u);
        ASSERT_TRUE(EdTest::waitFor([&] { return system->sync().connectCommands() > handled; }));
        // What the link told the GUI's bridge came before the device
        // control's answer to a request sent now.
        ASSERT_TRUE(deviceControlHandledEarlierRequests());
        for (const QList<QVariant>& call : messages) {
            const auto m = call.at(0).value<TMS::AbstractMessage>();
            const char* name = m.getParameter("CommandName").toString();
            EXPECT_STRNE(name != nullptr ? name : "", "ConnectFailed");
        }
        EXPECT_EQ(system->sync().lastConnectFailure(), ZORVAN::ZorvanClientSyncThread::ConnectFailure::None);
        EXPECT_EQ(system->sync().editorState(), 0);
        for (std::uint32_t i = 0; i < log.getCount(); ++i) {
            char line[256] = {};
            ASSERT_EQ(log.getLine(i, line, sizeof line), 0u);
            EXPECT_NE(std::strncmp(line, "[W]", 3), 0) << line;
        }
    }
}

// The system's own interfaces: every one that is up, running, able to
// multicast and not the loopback, with an IPv4 address, is offered to the
// link with that address, so that choosing it makes the link's unit.
TEST(EditorLinkAdapters, EveryUsableInterfaceOfTheSystemIsOffered)
{
    std::vector<std::pair<std::string, std::string>> usable;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        const auto flags = i.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
            !flags.testFlag(QNetworkInterface::CanMulticast) || flags.testFlag(QNetworkInterface::IsLoopBack)) {
            continue;
        }
        for (const QNetworkAddressEntry& e : i.addressEntries()) {
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                usable.emplace_back(i.name().toStdString(), e.ip().toString().toStdString());
                break;
            }
        }
    }
    if (usable.empty()) {
        GTEST_SKIP() << "this machine has no network interface besides the loopback";
    }
    const std::vector<ZORVAN::ZorvanClientSyncThread::Adapter> offered =
        ZORVAN::ZorvanClientSyncThread::systemAdapters();
    for (const auto& u : usable) {
        SCOPED_TRACE(u.first);
        const auto found = std::find_if(offered.begin(), offered.end(), [&](const auto& a) { return a.name == u.first; });
        ASSERT_NE(found, offered.end());
        EXPECT_EQ(found->address, u.second);
    }
    for (const auto& a : offered) {
        EXPECT_NE(a.name, "lo");
    }
}

TEST_F(EditorLink, ConsoleOfAnOldProtocolIsRefused)
{
    WarningRecorder warnings;
    ASSERT_EQ(warnings.added, 0u);
    startConsole("", false);
    // The console speaks protocol "1.00".
    char root[64] = {};
    ASSERT_EQ(property.facade->getDefaultRootName(root), 0u);
    ComControl::MmsAddress address;
    ASSERT_EQ(property.facade->resolveAddressText(root, "Specification/Unit/ProtocolVersion", &address), 0u);
    HResult written = 1;
    ASSERT_TRUE(peer.invoke([&](ComControl::ConsoleUnit&) {
        written = property.facade->setValue(root, address, HVariant("1.00", 5), ComControl::MmsWriteOrigin{1, 0, 0, 1});
    }));
    ASSERT_FALSE(hlib_failed(written));
    ASSERT_NO_FATAL_FAILURE(useLoopback());
    ASSERT_EQ(send({{"CommandName", "Connect"},
                    {"Direction", "ServerToClient"},
                    {"TargetIP", "127.0.0.1"},
                    {"Password", ""}}),
              0u);
    ASSERT_TRUE(EdTest::waitFor([&] { return warnings.hasId("WMID_EDITOR_REFUSED"); }, 20000));
    EXPECT_TRUE(EdTest::waitFor([&] { return system->sync().editorState() == 0; }));
    bool announced = false;
    for (const ComControl::ConsolePeerEvent& e : peer.receivedEvents()) {
        announced = announced || e.name == "SetClientType";
    }
    EXPECT_FALSE(announced);
}

TEST_F(EditorLink, AcceptedConsoleGetsTheClientTypeAndDisconnectReturnsToIdle)
{
    startConsole("secret", false);
    ASSERT_EQ(send({{"CommandName", "SetInterface"}, {"Interface", "eth-none"}}), 0u);
    // The one adapter present is taken whatever the name asked for.
    ASSERT_TRUE(EdTest::waitFor([&] { return system->sync().hasUnit(); }));
    EXPECT_EQ(system->sync().interfaceName(), "lo");
    const std::string digest = ComControl::consolePasswordDigest("secret");
    ASSERT_EQ(send({{"CommandName", "Connect"},
                    {"Direction", "ServerToClient"},
                    {"TargetIP", "127.0.0.1"},
                    {"Password", digest.c_str()}}),
              0u);
    // Checked, prepared by "DeviceControl", announced, answered.
    ASSERT_TRUE(EdTest::waitFor([&] { return system->sync().editorState() >= 5; }, 20000));
    EXPECT_EQ(system->sync().direction(), 2);
    bool announced = false;
    for (const ComControl::ConsolePeerEvent& e : peer.receivedEvents()) {
        announced = announced || (e.name == "SetClientType" && e.args == "TYPE:Editor SYNCDIR:2");
    }
    EXPECT_TRUE(announced);
    // A second "Connect" while connected is refused.
    const std::uint32_t before = system->sync().connectCommands();
    ASSERT_EQ(send({{"CommandName", "Connect"}, {"Direction", "ClientToServer"}, {"TargetIP", "127.0.0.1"}}), 0u);
    ASSERT_TRUE(EdTest::waitFor([&] { return system->sync().connectCommands() > before; }));
    EXPECT_EQ(system->sync().direction(), 2);
    EXPECT_GE(system->sync().editorState(), 5);
    ASSERT_EQ(send({{"CommandName", "Disconnect"}}), 0u);
    ASSERT_TRUE(EdTest::waitFor([&] { return system->sync().editorState() == 0; }));
    EXPECT_TRUE(EdTest::waitFor([&] { return gui->editorState() == 0; }));
    // Ready to connect again.
    ASSERT_EQ(send({{"CommandName", "Connect"},
                    {"Direction", "ClientToServer"},
                    {"TargetIP", "127.0.0.1"},
                    {"Password", digest.c_str()}}),
              0u);
    ASSERT_TRUE(EdTest::waitFor([&] { return system->sync().editorState() >= 3; }, 20000));
    // The console vanishes: the editor returns to 0.
    peer.stop();
    EXPECT_TRUE(EdTest::waitFor([&] { return system->sync().editorState() == 0; }, 20000))
        << "state " << system->sync().editorState() << ", tick " << system->sync().tickPeriod() << " ms";
    // Gone before it answers: the attempt ends in 0 as well. The state is 0
    // already before the command is handled, so the wait also asks for the
    // command to have been taken.
    const std::uint32_t taken = system->sync().connectCommands();
    ASSERT_EQ(send({{"CommandName", "Connect"},
                    {"Direction", "ClientToServer"},
                    {"TargetIP", "127.0.0.1"},
                    {"Password", digest.c_str()}}),
              0u);
    EXPECT_TRUE(EdTest::waitFor(
        [&] { return system->sync().connectCommands() > taken && system->sync().editorState() == 0; }, 20000))
        << "state " << system->sync().editorState() << ", commands taken " << system->sync().connectCommands() - taken;
    // And back again, it is reached.
    startConsole("secret", false);
    ASSERT_EQ(send({{"CommandName", "Connect"},
                    {"Direction", "ServerToClient"},
                    {"TargetIP", "127.0.0.1"},
                    {"Password", digest.c_str()}}),
              0u);
    EXPECT_TRUE(EdTest::waitFor([&] { return system->sync().editorState() >= 5; }, 20000));
    ASSERT_EQ(send({{"CommandName", "Disconnect"}}), 0u);
    EXPECT_TRUE(EdTest::waitFor([&] { return system->sync().editorState() == 0; }, 20000));
}

// "Disconnect" while the connect to a console is still under way gives the
// attempt up: its socket closes, and the next "Connect" is a fresh attempt
// that reaches the console it names, with nothing of the first arriving.
// Nothing was connected by the attempt given up: the strip says
// "Disconnected." only when the link that came up ends.
TEST_F(EditorLink, DisconnectWhileConnectingGivesTheAttemptUpAndTheNextConnectIsFresh)
{
    // The attempt stays under way until the test gives it up: a test thread
    // that a loaded machine holds back must not find it ended by the link's
    // silence limit (10 s in state 2) instead.
    const ElSilenceLimit patient(600000);
    WarningRecorder warnings;
    ASSERT_EQ(warnings.added, 0u);
    FullListener silent;
    ASSERT_NE(silent.port(), 0);
    ASSERT_NO_FATAL_FAILURE(useLoopback());
    ZORVAN::ZorvanClientSyncThread::setConsolePort(silent.port());
    const std::string digest = ComControl::consolePasswordDigest("secret");
    const std::vector<std::pair<const char*, const char*>> connect = {{"CommandName", "Connect"},
                                                                      {"Direction", "ServerToClient"},
                                                                      {"TargetIP", "127.0.0.1"},
                                                                      {"Password", digest.c_str()}};
    ASSERT_EQ(send(connect), 0u);
    ASSERT_TRUE(EdTest::waitFor([&] { return system->sync().editorState() == 2; }));
    // Where the system's socket diagnostics cannot be asked (-1), the
    // sockets are not counted; the rest of the test holds all the same.
    const int opening = openingConnectionsTo(silent.port());
    if (opening >= 0) {
        EXPECT_EQ(opening, 1) << "no connect waits on the full listener in state " << system->sync().editorState();
    }

    ASSERT_EQ(send({{"CommandName", "Disconnect"}}), 0u);
    ASSERT_TRUE(EdTest::waitFor([&] { return system->sync().editorState() == 0; }));
    if (opening >= 0) {
        EXPECT_EQ(openingConnectionsTo(silent.port()), 0) << "the given-up attempt's socket is still open";
    }

    ConsoleMemory& console = consoleMemory();
    ASSERT_EQ(console.loadResult, 0u);
    startConsole("secret", false, &console);
    ASSERT_EQ(send(connect), 0u);
    ASSERT_TRUE(EdTest::waitFor([&] { return system->sync().editorState() == 6; }, 20000));
    bool announced = false;
    for (const ComControl::ConsolePeerEvent& e : peer.receivedEvents()) {
        announced = announced || e.name == "SetClientType";
    }
    EXPECT_TRUE(announced);
    // The attempt given up ended on this thread before the second began.
    EXPECT_EQ(warnings.count("WMID_EDITOR_DISCONNECTED"), 0);
    ASSERT_EQ(send({{"CommandName", "Disconnect"}}), 0u);
    EXPECT_TRUE(EdTest::waitFor([&] { return system->sync().editorState() == 0; }, 20000));
    EXPECT_TRUE(EdTest::waitFor([&] { return warnings.count("WMID_EDITOR_DISCONNECTED") == 1; }));
}

// A loopback listener that never accepts: the system completes the
// connections made to it (its queue has room), and nothing is ever said on
// them, as a console that took the connection and then went mute.
class MuteListener {
public:
    MuteListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(a);
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || ::listen(m_fd, 4) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
            return;
        }
        m_port = ntohs(a.sin_port);
    }
    ~MuteListener()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    MuteListener(const MuteListener&) = delete;
    MuteListener& operator=(const MuteListener&) = delete;
    // 0 when it could not be set up.
    unsigned short port() const { return m_port; }

private:
    int m_fd = -1;
    unsigned short m_port = 0;
};

// The causes of the "ConnectFailed" messages the GUI received.
std::vector<std::string> elConnectFailures(const QSignalSpy& spy)
{
    std::vector<std::string> out;
    for (const QList<QVariant>& call : spy) {
        const auto m = call.at(0).value<TMS::AbstractMessage>();
        const char* name = m.getParameter("CommandName").toString();
        const char* cause = m.getParameter("Cause").toString();
        if (name != nullptr && std::strcmp(name, "ConnectFailed") == 0) {
            out.push_back(cause != nullptr ? cause : "");
        }
    }
    return out;
}

// A console that takes the connection and never says a word (switched off
// or unplugged just after it accepted) holds the link in state 3 only for
// the silence limit: the attempt ends, told once that the console did not
// answer, and the next "Connect" reaches a console that answers.
TEST_F(EditorLink, AConsoleThatTakesTheConnectionAndNeverSpeaksEndsTheAttempt)
{
    constexpr std::uint32_t kSilenceMs = 1500;
    const ElSilenceLimit silenceLimit(kSilenceMs);
    WarningRecorder warnings;
    ASSERT_EQ(warnings.added, 0u);
    MuteListener mute;
    ASSERT_NE(mute.port(), 0);
    ASSERT_NO_FATAL_FAILURE(useLoopback());
    ZORVAN::ZorvanClientSyncThread::setConsolePort(mute.port());
    const std::string digest = ComControl::consolePasswordDigest("secret");
    const std::vector<std::pair<const char*, const char*>> connect = {{"CommandName", "Connect"},
                                                                      {"Direction", "ServerToClient"},
                                                                      {"TargetIP", "127.0.0.1"},
                                                                      {"Password", digest.c_str()}};
    QSignalSpy messages(&system->guiBridge(), &ZORVAN::ZorvanGUIBridgeThread::notifyMessageReceived);
    const std::uint64_t connectedBefore = system->sync().stateEnteredUs(3);
    const std::uint32_t taken = system->sync().connectCommands();
    ASSERT_EQ(send(connect), 0u);
    ASSERT_TRUE(EdTest::waitFor([&] { return system->sync().stateEnteredUs(3) != connectedBefore; }, 20000))
        << "the connection was not taken: state " << system->sync().editorState();
    ASSERT_TRUE(EdTest::waitFor(
        [&] { return system->sync().connectCommands() > taken && system->sync().editorState() == 0; }, 30000))
        << "state " << system->sync().editorState() << ", tick " << system->sync().tickPeriod() << " ms";
    // Ended for the silence, not before it.
    const std::uint64_t heldUs = system->sync().stateEnteredUs(0) - system->sync().stateEnteredUs(3);
    EXPECT_GE(heldUs, std::uint64_t{kSilenceMs} * 1000u - 100000u);
    EXPECT_EQ(system->sync().lastConnectFailure(), ZORVAN::ZorvanClientSyncThread::ConnectFailure::NoAnswer);
    EXPECT_TRUE(EdTest::waitFor([&] { return elConnectFailures(messages).size() == 1; }));
    EXPECT_EQ(elConnectFailures(messages), std::vector<std::string>{"NoAnswer"});
    // Nothing came up: the strip says nothing.
    EXPECT_EQ(warnings.count("WMID_EDITOR_DISCONNECTED"), 0);

    ConsoleMemory& console = consoleMemory();
    ASSERT_EQ(console.loadResult, 0u);
    startConsole("secret", false, &console);
    ASSERT_EQ(send(connect), 0u);
    ASSERT_TRUE(EdTest::waitFor([&] { return system->sync().editorState() == 6; }, 20000))
        << "state " << system->sync().editorState();
    EXPECT_EQ(elConnectFailures(messages).size(), 1u);
    ASSERT_EQ(send({{"CommandName", "Disconnect"}}), 0u);
    EXPECT_TRUE(EdTest::waitFor([&] { return system->sync().editorState() == 0; }, 20000));
}

// A console that refuses the connection (a Direct IP where nothing listens)
// ends an attempt that connected nothing: the pop-up tells the refusal, the
// strip says nothing. A link that came up and ends is told "Disconnected."
TEST_F(EditorLink, OnlyTheEndOfALinkThatCameUpIsToldDisconnected)
{
    WarningRecorder warnings;
    ASSERT_EQ(warnings.added, 0u);
    ASSERT_NO_FATAL_FAILURE(useLoopback());
    // A port of this process's that takes no connection: bound, never
    // listening, so a connect to it is refused.
    const int closed = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(closed, 0);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{closed};
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(a);
    ASSERT_EQ(::bind(closed, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
    ASSERT_EQ(::getsockname(closed, reinterpret_cast<sockaddr*>(&a), &length), 0);
    ZORVAN::ZorvanClientSyncThread::setConsolePort(ntohs(a.sin_port));
    const std::string digest = ComControl::consolePasswordDigest("secret");
    const std::vector<std::pair<const char*, const char*>> connect = {{"CommandName", "Connect"},
                                                                      {"Direction", "ServerToClient"},
                                                                      {"TargetIP", "127.0.0.1"},
                                                                      {"Password", digest.c_str()}};
    const std::uint32_t taken = system->sync().connectCommands();
    ASSERT_EQ(send(connect), 0u);
    ASSERT_TRUE(EdTest::waitFor(
        [&] { return system->sync().connectCommands() > taken && system->sync().editorState() == 0; }, 20000));
    EXPECT_EQ(system->sync().lastConnectFailure(), ZORVAN::ZorvanClientSyncThread::ConnectFailure::Refused);

    ConsoleMemory& console = consoleMemory();
    ASSERT_EQ(console.loadResult, 0u);
    startConsole("secret", false, &console);
    ASSERT_EQ(send(connect), 0u);
    ASSERT_TRUE(EdTest::waitFor([&] { return system->sync().editorState() == 6; }, 20000));
    // The refused attempt ended on this thread before this one began.
    EXPECT_EQ(warnings.count("WMID_EDITOR_DISCONNECTED"), 0);
    ASSERT_EQ(send({{"CommandName", "Disconnect"}}), 0u);
    ASSERT_TRUE(EdTest::waitFor([&] { return system->sync().editorState() == 0; }, 20000));
    EXPECT_TRUE(EdTest::waitFor([&] { return warnings.count("WMID_EDITOR_DISCONNECTED") == 1; }));
}

// Writes a value into the console's memory as its own surface would: the
// field, the path and the index of its first level.
HResult elWriteOnConsole(ConsoleMemory& console, const char* field, const char* path, std::uint32_t index,
                         const HVariant& value)
{
    ComControl::MmsFieldFacade* facade = console.facadeOf(field);
    char root[64] = {};
    ComControl::MmsAddress address;
    if (facade == nullptr || hlib_failed(facade->getDefaultRootName(root)) ||
        hlib_failed(facade->resolveAddressText(root, path, &address)) || address.depth == 0) {
        return 0x80000000u;
    }
    address.indices[0] = index;
    return facade->setValue(root, address, value, ComControl::MmsWriteOrigin{1, 0, 0, 1});
}

TEST_F(EditorLink, SyncFromTheConsoleReachesStateSix)
{
    ConsoleMemory& console = consoleMemory();
    ASSERT_EQ(console.loadResult, 0u);
    // A value only the console holds.
    ASSERT_FALSE(hlib_failed(
        elWriteOnConsole(console, "ConsoleSetup", "Common/SelectedCH", 0, HVariant(static_cast<std::int32_t>(7)))));
    EXPECT_NE(gui->readParameter("/ConsoleSetup/Common:0/SelectedCH:0").toInt(), 7);
    startConsole("pw", false, &console);
    ASSERT_NO_FATAL_FAILURE(useLoopback());
    const std::string digest = ComControl::consolePasswordDigest("pw");
    ASSERT_EQ(send({{"CommandName", "Connect"},
                    {"Direction", "ServerToClient"},
                    {"TargetIP", "127.0.0.1"},
                    {"Password", digest.c_str()}}),
              0u);
    ASSERT_TRUE(EdTest::waitFor([&] { return system->sync().editorState() == 6; }, 60000));
    EXPECT_TRUE(EdTest::waitFor([&] { return gui->editorState() == 6; }));
    EXPECT_FALSE(gui->mainWindow()->action(QStringLiteral("actionInitAll"))->isEnabled());
    for (const ComControl::ConsolePeerEvent& e : peer.receivedEvents()) {
        EXPECT_NE(e.name, "ChangeSelectedCH");
    }
    // The editor's memory now holds the console's value.
    EXPECT_EQ(gui->readParameter("/ConsoleSetup/Common:0/SelectedCH:0").toInt(), 7);
    ASSERT_TRUE(hlib_failed(gui->writeParameter("/Status/Slot:0/InputPort:0/Virtual:0",
                                                HVariant(static_cast<std::int32_t>(0)))) ||
                gui->readParameter("/Status/Slot:0/InputPort:0/Virtual:0").toInt() == 0);
    ASSERT_EQ(send({{"CommandName", "Disconnect"}}), 0u);
    EXPECT_TRUE(EdTest::waitFor([&] { return system->sync().editorState() == 0; }));
    // The console's memory goes with this test: the stand-in stops first.
    peer.stop();
    // 6 to 0: the slot's input ports are marked virtual.
    ASSERT_TRUE(EdTest::waitFor([&] { return gui->editorState() == 0; }));
    EXPECT_EQ(gui->readParameter("/Status/Slot:0/InputPort:0/Virtual:0").toInt(), 1);
    EXPECT_EQ(gui->readParameter("/Status/Slot:0/InputPort:63/Virtual:0").toInt(), 1);
}

TEST_F(EditorLink, SyncToTheConsoleReachesStateSix)
{
    ConsoleMemory& console = consoleMemory();
    ASSERT_EQ(console.loadResult, 0u);
    ComControl::MmsFieldFacade* consoleSetup = console.facadeOf("ConsoleSetup");
    ASSERT_NE(consoleSetup, nullptr);
    // A value only the editor holds; the selection linked towards the console.
    ASSERT_FALSE(hlib_failed(
        gui->writeParameter("/ConsoleSetup/Common:0/SelectedCH:0", HVariant(static_cast<std::int32_t>(5)))));
    ASSERT_FALSE(hlib_failed(gui->writeParameter("/StaticSetup/Editor:0/Synchronize:0/SyncSelectedCH:0/EditorToConsole:0",
                                                 HVariant(static_cast<std::int32_t>(1)))));
    // A file in scene bank A that no scene names.
    const std::string stray = ZORVAN::ZorvanProductInfo::getInstance().getDataDirectory(
                                  ZORVAN::ZorvanProductInfo::kDirSceneList, false) +
                              "/BankA/stray.bin";
    dctest::writeFile(stray, "left over");
    ZORVAN::ZorvanSceneListFacade scenes;
    ASSERT_NE(scenes.getSceneList(0), nullptr);
    ASSERT_EQ(scenes.getSceneList(0)->rescan(), 0u);
    startConsole("", false, &console);
    ASSERT_NO_FATAL_FAILURE(connectSendingMemory());
    EXPECT_EQ(system->sync().direction(), 1);
    // Sending its memory, the editor had its scene banks cleared of stray
    // files: the link asked "DeviceControl" to clear them before it reported
    // state 6, and that thread clears them when it comes to the request
    // (after the backups and list work queued before it, which take their
    // time on a busy disk). Once a later request is answered, the file is gone.
    ASSERT_TRUE(deviceControlHandledEarlierRequests());
    EXPECT_FALSE(dctest::fileExists(stray)) << stray;
    char root[64] = {};
    ASSERT_EQ(consoleSetup->getDefaultRootName(root), 0u);
    ComControl::MmsAddress address;
    ASSERT_EQ(consoleSetup->resolveAddressText(root, "Common/SelectedCH", &address), 0u);
    auto consoleValue = [&] {
        std::int32_t v = -1;
        (void)peer.invoke([&](ComControl::ConsoleUnit&) {
            HVariant value;
            std::uint8_t origin = 0;
            if (!hlib_failed(consoleSetup->getValue(root, address, &value, &origin))) {
                v = value.toInt();
            }
        });
        return v;
    };
    EXPECT_TRUE(EdTest::waitFor([&] { return consoleValue() == 5; }, 10000)) << consoleValue();
    auto sent = [&](const std::string& name, const std::string& args) {
        for (const ComControl::ConsolePeerEvent& e : peer.receivedEvents()) {
            if (e.name == name && e.args == args) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(EdTest::waitFor([&] { return sent("ChangeSelectedCH", "CHINFO:5"); }, 20000));
    // The console's memory goes with this test: the stand-in stops first.
    peer.stop();
}

// Holds "DeviceControl" inside the deletion of a stray scene file (and so
// inside the scene lists' lock: the Qt thread may wait for it meanwhile, so
// the hold ends on what the "Sync" thread does alone). The deletion goes on
// once the link has either reached state 6 or reported that it waits for
// the banks to be cleared; with disconnectMeanwhile the link is then told
// to disconnect, and the deletion waits for it to end; with
// holdUntilTheLinkEnds the deletion waits for the link to end by itself.
struct StrayDeletionGate {
    ZORVAN::ZorvanClientSyncThread* sync = nullptr;
    bool disconnectMeanwhile = false;
    bool holdUntilTheLinkEnds = false;  // the link is to give up on its own
    std::atomic<int> deletions{0};
    std::atomic<int> stateAtDeletion{-1};
    std::atomic<bool> waitedAtDeletion{false};
    std::atomic<int> stateAfterDisconnect{-1};

    static void onStep(void* context, std::uint32_t, unsigned, const char* path)
    {
        auto* gate = static_cast<StrayDeletionGate*>(context);
        const char* name = path != nullptr ? std::strrchr(path, '/') : nullptr;
        if (name == nullptr || std::strcmp(name, "/stray.bin") != 0 || gate->deletions.fetch_add(1) != 0) {
            return;
        }
        ZORVAN::ZorvanClientSyncThread* sync = gate->sync;
        if (gate->holdUntilTheLinkEnds) {
            gate->stateAtDeletion.store(sync->editorState());
            (void)dctest::waitUntil([sync] { return sync->editorState() == 0; }, std::chrono::milliseconds(60000));
            gate->stateAfterDisconnect.store(sync->editorState());
            return;
        }
        (void)dctest::waitUntil([sync] { return sync->editorState() == 6 || sync->waitsForSceneCleanup(); },
                                std::chrono::milliseconds(60000));
        gate->waitedAtDeletion.store(sync->waitsForSceneCleanup());
        gate->stateAtDeletion.store(sync->editorState());
        if (gate->disconnectMeanwhile) {
            TMS::AbstractMessage m;
            HResult r = m.setCommand(TMS::MESSAGE_CLASS_APPLICATION, 0);
            r |= m.setString("CommandName", "Disconnect");
            if (!hlib_failed(r) && !hlib_failed(m.sendWithWaiting("Sync"))) {
                (void)dctest::waitUntil([sync] { return sync->editorState() == 0; },
                                        std::chrono::milliseconds(60000));
            }
            gate->stateAfterDisconnect.store(sync->editorState());
        }
    }
};

// Puts a file no scene names into the scene bank (0 A, 1 B) and has the
// list read the folder; the file's path.
std::string putStraySceneFile(std::uint32_t bank)
{
    const std::string stray = ZORVAN::ZorvanProductInfo::getInstance().getDataDirectory(
                                  ZORVAN::ZorvanProductInfo::kDirSceneList, false) +
                              (bank == 0 ? "/BankA" : "/BankB") + "/stray.bin";
    dctest::writeFile(stray, "left over");
    ZORVAN::ZorvanSceneListFacade scenes;
    ZORVAN::ZorvanSceneList* list = scenes.getSceneList(bank);
    return list != nullptr && list->rescan() == 0u ? stray : std::string();
}

// Sending its memory, the editor mirrors its scene folders only after
// "DeviceControl" has cleared them of stray files, however long that thread
// takes to come to the request.
TEST_F(EditorLink, FoldersAreMirroredOnlyOnceTheStraySceneFilesAreGone)
{
    ConsoleMemory& console = consoleMemory();
    ASSERT_EQ(console.loadResult, 0u);
    const std::string stray = putStraySceneFile(0);
    ASSERT_FALSE(stray.empty());
    StrayDeletionGate gate;
    gate.sync = &system->sync();
    fsw_faultPlan plan;  // counts only: no step fails
    plan.kinds = FSW_STEP_DELETE;
    plan.onStep = &StrayDeletionGate::onStep;
    plan.context = &gate;
    {
        FswFaultScope scope(&plan);
        if (!scope.installed()) {
            GTEST_SKIP() << "built without fault injection";
        }
        startConsole("", false, &console);
        ASSERT_NO_FATAL_FAILURE(connectSendingMemory());
        EXPECT_EQ(gate.deletions.load(), 1);
        // The memories were synchronised while the stray file was still
        // there, and the link stayed in state 5 until it was gone.
        EXPECT_TRUE(gate.waitedAtDeletion.load());
        EXPECT_EQ(gate.stateAtDeletion.load(), 5);
        EXPECT_FALSE(dctest::fileExists(stray)) << stray;
        EXPECT_FALSE(system->sync().waitsForSceneCleanup());
    }
    peer.stop();
}

// A link lost while it waits for the banks to be cleared ends as any other
// (state 0), and the next connection reaches state 6.
TEST_F(EditorLink, DisconnectWhileTheStraySceneFilesAreClearedEndsTheAttempt)
{
    ConsoleMemory& console = consoleMemory();
    ASSERT_EQ(console.loadResult, 0u);
    const std::string stray = putStraySceneFile(1);
    ASSERT_FALSE(stray.empty());
    StrayDeletionGate gate;
    gate.sync = &system->sync();
    gate.disconnectMeanwhile = true;
    fsw_faultPlan plan;  // counts only: no step fails
    plan.kinds = FSW_STEP_DELETE;
    plan.onStep = &StrayDeletionGate::onStep;
    plan.context = &gate;
    FswFaultScope scope(&plan);
    if (!scope.installed()) {
        GTEST_SKIP() << "built without fault injection";
    }
    startConsole("", false, &console);
    ASSERT_NO_FATAL_FAILURE(useLoopback());
    ASSERT_EQ(send({{"CommandName", "Connect"},
                    {"Direction", "ClientToServer"},
                    {"TargetIP", "127.0.0.1"},
                    {"Password", ""}}),
              0u);
    ASSERT_TRUE(EdTest::waitFor([&] { return gate.stateAfterDisconnect.load() != -1; }, 60000));
    EXPECT_TRUE(gate.waitedAtDeletion.load());
    EXPECT_EQ(gate.stateAtDeletion.load(), 5);
    EXPECT_EQ(gate.stateAfterDisconnect.load(), 0);
    // The answer comes after the link ended: once "Sync" has taken it,
    // nothing has changed.
    ASSERT_TRUE(deviceControlHandledEarlierRequests());
    ASSERT_TRUE(syncHandledEarlierMessages());
    EXPECT_FALSE(dctest::fileExists(stray)) << stray;
    EXPECT_EQ(system->sync().editorState(), 0);
    EXPECT_FALSE(system->sync().waitsForSceneCleanup());
    // A new attempt gets its own answer.
    ASSERT_EQ(send({{"CommandName", "Connect"},
                    {"Direction", "ClientToServer"},
                    {"TargetIP", "127.0.0.1"},
                    {"Password", ""}}),
              0u);
    EXPECT_TRUE(EdTest::waitFor([&] { return system->sync().editorState() == 6; }, 60000));
    EXPECT_EQ(gate.deletions.load(), 1);
    peer.stop();
}

// Without an answer within its bound, the link gives the attempt up rather
// than mirror the folders with the stray files in them.
TEST_F(EditorLink, UnansweredStraySceneClearingEndsTheAttempt)
{
    ConsoleMemory& console = consoleMemory();
    ASSERT_EQ(console.loadResult, 0u);
    const std::string stray = putStraySceneFile(0);
    ASSERT_FALSE(stray.empty());
    ZORVAN::ZorvanClientSyncThread::setSceneCleanupWait(300);
    struct RestoreWait {
        ~RestoreWait() { ZORVAN::ZorvanClientSyncThread::setSceneCleanupWait(0); }
    } restoreWait;
    StrayDeletionGate gate;
    gate.sync = &system->sync();
    gate.holdUntilTheLinkEnds = true;
    fsw_faultPlan plan;  // counts only: no step fails
    plan.kinds = FSW_STEP_DELETE;
    plan.onStep = &StrayDeletionGate::onStep;
    plan.context = &gate;
    FswFaultScope scope(&plan);
    if (!scope.installed()) {
        GTEST_SKIP() << "built without fault injection";
    }
    startConsole("", false, &console);
    ASSERT_NO_FATAL_FAILURE(useLoopback());
    ASSERT_EQ(send({{"CommandName", "Connect"},
                    {"Direction", "ClientToServer"},
                    {"TargetIP", "127.0.0.1"},
                    {"Password", ""}}),
              0u);
    ASSERT_TRUE(EdTest::waitFor([&] { return gate.stateAfterDisconnect.load() != -1; }, 60000));
    EXPECT_EQ(gate.stateAtDeletion.load(), 5);
    EXPECT_EQ(gate.stateAfterDisconnect.load(), 0);
    // The late answer taken by "Sync" changes nothing.
    ASSERT_TRUE(deviceControlHandledEarlierRequests());
    ASSERT_TRUE(syncHandledEarlierMessages());
    EXPECT_EQ(system->sync().editorState(), 0);
    EXPECT_FALSE(system->sync().waitsForSceneCleanup());
    EXPECT_GE(dctest::logLines(system->sync(), "the scene banks were not cleared in time"), 1u);
    peer.stop();
}

TEST_F(EditorLink, EventsFromTheConsoleReachTheApplicationAndSelectionsGoBack)
{
    ConsoleMemory& console = consoleMemory();
    ASSERT_EQ(console.loadResult, 0u);
    // The selection linked both ways.
    for (const char* way : {"ConsoleToEditor", "EditorToConsole"}) {
        const std::string path = std::string("/StaticSetup/Editor:0/Synchronize:0/SyncSelectedCH:0/") + way + ":0";
        ASSERT_FALSE(hlib_failed(gui->writeParameter(path.c_str(), HVariant(static_cast<std::int32_t>(1)))));
    }
    const auto input5 = static_cast<std::int32_t>(ZORVAN::ZorvanChInfo(ZORVAN::ZorvanChInfo::kInput, 5).encode());
    const auto input9 = static_cast<std::int32_t>(ZORVAN::ZorvanChInfo(ZORVAN::ZorvanChInfo::kInput, 9).encode());
    const auto mix2 = static_cast<std::int32_t>(ZORVAN::ZorvanChInfo(ZORVAN::ZorvanChInfo::kMix, 2).encode());
    ASSERT_FALSE(hlib_failed(gui->writeParameter("/ConsoleSetup/Common:0/SelectedCH:0", HVariant(input5))));
    startConsole("", false, &console);
    ASSERT_NO_FATAL_FAILURE(connectSendingMemory());
    auto consoleSends = [&](const char* name, const std::string& args) {
        HResult r = 1;
        const bool ran =
            peer.invoke([&](ComControl::ConsoleUnit& unit) { r = unit.sendEvent(0, 0, name, args.c_str()); });
        return ran && r == 0;
    };
    auto sentToConsole = [&](const std::string& args) {
        for (const ComControl::ConsolePeerEvent& e : peer.receivedEvents()) {
            if (e.name == "ChangeSelectedCH" && e.args == args) {
                return true;
            }
        }
        return false;
    };
    const std::string chinfo = "CHINFO:";
    EXPECT_TRUE(EdTest::waitFor([&] { return sentToConsole(chinfo + std::to_string(input5)); }, 20000));

    // The console's selection becomes the editor's.
    ASSERT_TRUE(consoleSends("ChangeSelectedCH", chinfo + std::to_string(mix2)));
    EXPECT_TRUE(EdTest::waitFor(
        [&] { return gui->readParameter("/ConsoleSetup/Common:0/SelectedCH:0").toInt() == mix2; }, 20000));
    // A selection made in the editor goes to the console; the console's own
    // one, taken before it, was not sent back.
    ASSERT_FALSE(hlib_failed(gui->writeParameter("/ConsoleSetup/Common:0/SelectedCH:0", HVariant(input9))));
    EXPECT_TRUE(EdTest::waitFor([&] { return sentToConsole(chinfo + std::to_string(input9)); }, 20000));
    EXPECT_FALSE(sentToConsole(chinfo + std::to_string(mix2)));

    // The console's directory counters land in its "DirSyncFrom" counters.
    ASSERT_TRUE(consoleSends("NotifySyncStatus", "SCN0INI:3 SCN0REQ:0 SCN1INI:0 SCN1REQ:4 LIB0INI:0 LIB0REQ:0 "
                                                 "LIB1INI:5 LIB1REQ:6"));
    const char* const base = "/ConsoleStatus/CommSession:0/DirSyncFrom:0/";
    auto counter = [&](const char* rest) { return gui->readParameter((std::string(base) + rest).c_str()).toInt(); };
    EXPECT_TRUE(EdTest::waitFor([&] { return counter("LibraryList:1/RequestedNum:0") == 6; }, 20000));
    EXPECT_EQ(counter("SceneList:0/InitSyncNum:0"), 3);
    EXPECT_EQ(counter("SceneList:1/RequestedNum:0"), 4);
    EXPECT_EQ(counter("LibraryList:1/InitSyncNum:0"), 5);

    // A link warning is shown with the console's text.
    WarningRecorder warnings;
    ASSERT_EQ(warnings.added, 0u);
    ASSERT_TRUE(consoleSends("onSetWarningMessage", "ID:WMID_SYNC_ERROR MESSAGE:Lost\\ word\\:clock"));
    EXPECT_TRUE(EdTest::waitFor([&] { return warnings.has("WMID_SYNC_ERROR=Lost word:clock"); }, 20000));

    // Requests of the editor's views go to the console as events.
    auto consoleHeard = [&](const std::string& name, const std::string& args) {
        for (const ComControl::ConsolePeerEvent& e : peer.receivedEvents()) {
            if (e.name == name && e.args == args) {
                return true;
            }
        }
        return false;
    };
    ASSERT_EQ(send({{"CommandName", "Transport"},
                    {"Operation", "Play"},
                    {"FileName", "take 1.wav"},
                    {"NumberString", "3"}}),
              0u);
    ASSERT_EQ(send({{"CommandName", "PlayList"}, {"Operation", "Sort"}, {"ModeName", "Name"}, {"Direction", "Up"}}),
              0u);
    ASSERT_EQ(send({{"CommandName", "PlayList"}, {"Operation", "ChangeDirectory"}, {"DirName", "SONGS"}}), 0u);
    ASSERT_EQ(send({{"CommandName", "Scene"}, {"Operation", "Recall"}, {"Status", "Start"}, {"NumberString", "A05"}}),
              0u);
    EXPECT_TRUE(EdTest::waitFor([&] { return consoleHeard("RecallScene", "NUMBER:A05"); }, 20000));
    EXPECT_TRUE(consoleHeard("Transport", "OPERATE:Play FILENAME:take\\ 1.wav NUMBER:3"));
    EXPECT_TRUE(consoleHeard("PlayList", "OPERATE:Sort MODE:Name DIR:Up"));
    EXPECT_TRUE(consoleHeard("PlayList", "OPERATE:ChangeDirectory DIRNAME:SONGS"));

    // The console's memory goes with this test: the stand-in stops first.
    peer.stop();
    EXPECT_TRUE(EdTest::waitFor([&] { return system->sync().editorState() == 0; }, 20000));
}

// Writes a library file of this console's kind at path: a block container
// of type "Preset" whose one block is size bytes of padding of fill (a
// library without contents, which the editor's library list reads as one).
HResult elWriteLibrary(const std::string& path, std::uint8_t id, std::size_t size, char fill)
{
    FILECACHE::MBDF container;
    const std::uint8_t containerId[16] = {id};
    FILECACHE::MBDFAbstractBlock padding;
    padding.setKind("#PAD");
    const std::vector<std::uint8_t> body(size, static_cast<std::uint8_t>(fill));
    HResult r = container.create("Preset", "QZ", 0x56040000u, containerId, sizeof containerId);
    r |= padding.setBody(body.data(), static_cast<std::uint32_t>(body.size()));
    r |= container.addBlock<FILECACHE::MBDFAbstractBlock>(FILECACHE::MBDF::npos, padding);
    return r | container.save(path.c_str(), nullptr, nullptr);
}

// The whole content of a file ("" when it cannot be read).
QByteArray elFileBytes(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(EditorLink, BanksAreMirroredOnceSynchronisedAndTheirCountersTold)
{
    ConsoleMemory& console = consoleMemory();
    ASSERT_EQ(console.loadResult, 0u);
    // Library bank A of the editor holds libraries (and a file of another
    // kind); the console's folders are empty.
    ComControl::ConsolePeerConfig config;
    config.fields = console.peerFields();
    config.originId = 240;
    addConsoleFolders(config);
    for (int i = 1; i <= 12; ++i) {
        char name[16] = {};
        std::snprintf(name, sizeof name, "a%02d.qzp", i);
        ASSERT_EQ(elWriteLibrary(setup->user("/Library/BankA/") + name, static_cast<std::uint8_t>(i), 4000,
                                 static_cast<char>('a' + i)),
                  0u);
    }
    dctest::writeFile(setup->user("/Library/BankA/notes.txt"), "not a library");
    ASSERT_EQ(peer.start(config), 0u);
    ZORVAN::ZorvanClientSyncThread::setConsolePort(peer.getPort());
    ASSERT_NO_FATAL_FAILURE(connectSendingMemory());
    // Every library reaches the console's bank A folder, nothing else.
    auto arrived = [&] {
        for (int i = 1; i <= 12; ++i) {
            char name[16] = {};
            std::snprintf(name, sizeof name, "a%02d.qzp", i);
            const QByteArray mine = elFileBytes(setup->user("/Library/BankA/") + name);
            if (mine.isEmpty() || elFileBytes(consoleFolder("LibraryA") + "/" + name) != mine) {
                return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(EdTest::waitFor(arrived, 20000));
    EXPECT_FALSE(dctest::fileExists(consoleFolder("LibraryA") + "/notes.txt"));
    // Once settled, this editor's counters are 0 again, and the console has
    // been told so last (the link writes the counters, then tells them).
    const char* const base = "/ConsoleStatus/CommSession:0/DirSyncTo:0/";
    auto counter = [&](const char* rest) { return gui->readParameter((std::string(base) + rest).c_str()).toInt(); };
    const std::string settled = "SCN0INI:0 SCN0REQ:0 SCN1INI:0 SCN1REQ:0 LIB0INI:0 LIB0REQ:0 LIB1INI:0 LIB1REQ:0";
    std::vector<std::string> told;
    const auto toldNow = [&] {
        told.clear();
        for (const ComControl::ConsolePeerEvent& e : peer.receivedEvents()) {
            if (e.name == "NotifySyncStatus") {
                told.push_back(e.args);
            }
        }
        return told;
    };
    EXPECT_TRUE(EdTest::waitFor([&] {
        return counter("LibraryList:0/InitSyncNum:0") == 0 && counter("LibraryList:0/RequestedNum:0") == 0 &&
               !toldNow().empty() && told.back() == settled;
    })) << (told.empty() ? std::string("nothing told") : told.back());
    EXPECT_EQ(system->sync().editorState(), 6);
    // The console was told of the counters while they moved.
    ASSERT_FALSE(told.empty());
    EXPECT_NE(told.front().find("LIB0INI:"), std::string::npos);
    EXPECT_EQ(told.front().find("LIB0INI:0 "), std::string::npos) << told.front();
    // Library mirroring switched off (the console's channel ends) and on
    // again (it runs again, the editor watching its folder): a new library
    // goes over.
    auto consoleBankB = [&] {
        int s = -1;
        (void)peer.invoke([&](ComControl::ConsoleUnit& unit) {
            if (hlib_failed(unit.getDirSyncState(&s, 3))) {
                s = -1;
            }
        });
        return s;
    };
    ASSERT_EQ(send({{"CommandName", "LibSync"}, {"Switch", "Off"}}), 0u);
    ASSERT_TRUE(EdTest::waitFor([&] { return consoleBankB() == 0; }));
    ASSERT_EQ(send({{"CommandName", "LibSync"}, {"Switch", "On"}}), 0u);
    ASSERT_TRUE(EdTest::waitFor([&] { return consoleBankB() > 0; }));
    dctest::writeFile(setup->user("/Library/BankB/b01.qzp"), "later");
    EXPECT_TRUE(
        EdTest::waitFor([&] { return dctest::fileExists(consoleFolder("LibraryB") + "/b01.qzp"); }, 20000));
    // The console's memory goes with this test: the stand-in stops first.
    peer.stop();
    EXPECT_TRUE(EdTest::waitFor([&] { return system->sync().editorState() == 0; }, 20000));
}

// The console's file access made hostile: for the names given it announces
// another size than the file has (the bytes it sends are the file's).
class LyingConsoleFiles : public ComControl::FileAccessor {
public:
    std::map<std::string, std::uint32_t> announced;
    HResult getFileSize(std::uint32_t handle, const char* path, std::uint32_t* size) override
    {
        const HResult r = ComControl::FileAccessor::getFileSize(handle, path, size);
        const auto it = announced.find(path != nullptr ? path : "");
        if (!hlib_failed(r) && it != announced.end()) {
            *size = it->second;
        }
        return r;
    }
};

// The names and bytes of the files in folder.
std::map<std::string, QByteArray> elFolderFiles(const std::string& folder)
{
    std::map<std::string, QByteArray> out;
    const QDir dir(QString::fromStdString(folder));
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        QFile file(dir.filePath(name));
        out[name.toStdString()] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<folder>");
    }
    return out;
}

// A console that sends what no bank may take: one that announces 300 MiB,
// 11 MiB of a valid container, junk under a scene's name, and more bytes
// than it announced. Nothing of it lands in any bank (the banks take the
// console's accepted content, here none), no temporary file is left, the
// link stays synchronised, and the user is told once which files were
// refused and why.
TEST_F(EditorLink, FilesAHostileConsoleSendsNeverLandInTheBanks)
{
    ConsoleMemory& console = consoleMemory();
    ASSERT_EQ(console.loadResult, 0u);
    QStringList told;
    ZORVAN::ZorvanEditorSeams::instance().message = [&told](QWidget*, const QString&, const QString& text) {
        told << text;
    };
    const std::vector<std::string> banks = {setup->user("/SceneList/BankA"), setup->user("/SceneList/BankB"),
                                            setup->user("/Library/BankA"), setup->user("/Library/BankB")};

    // The console's folders, one hostile file in each.
    const std::string root = consoleFolder("");
    dctest::writeFile(root + "SceneA/Scene01.qzs", "junk, not a scene of this console");
    dctest::writeFile(root + "SceneB/Big.qzs", std::string(4096, 'b'));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(root + "LibraryA")));
    ASSERT_EQ(elWriteLibrary(root + "LibraryA/Huge.qzp", 1, 11u << 20, 0x5A), 0u);
    dctest::writeFile(root + "LibraryB/Long.qzp", std::string(5000, 'l'));
    LyingConsoleFiles lyingScenes;
    LyingConsoleFiles lyingLibraries;
    lyingScenes.announced["Big.qzs"] = 300u << 20;
    lyingLibraries.announced["Long.qzp"] = 100;
    ASSERT_EQ(lyingScenes.initialize(1, (root + "SceneB").c_str(), 4096, '/'), 0u);
    ASSERT_EQ(lyingLibraries.initialize(1, (root + "LibraryB").c_str(), 4096, '/'), 0u);
    ComControl::ConsolePeerConfig config;
    config.fields = console.peerFields();
    config.originId = 240;
    config.folders = {{"S_A", "SceneA", root + "SceneA", 1000},
                      {"S_B", "SceneB", root + "SceneB", 1000, &lyingScenes},
                      {"L_A", "LibraryA", root + "LibraryA", 1000},
                      {"L_B", "LibraryB", root + "LibraryB", 1000, &lyingLibraries}};
    ASSERT_NO_FATAL_FAILURE(connectTakingMemory(config));
    ASSERT_TRUE(EdTest::waitFor([&] { return system->sync().editorState() == 6; }, 60000));
    // Told once per file, with its reason.
    const std::vector<std::string> expected = {
        "Scene A: Scene01.qzs is not a scene file of this console",
        "Scene B: Big.qzs is larger than 10 MiB",
        "Library A: Huge.qzp is larger than 10 MiB",
        "Library B: Long.qzp was longer than the console announced",
    };
    const auto lines = [&] {
        std::vector<std::string> out;
        for (const QString& text : told) {
            for (const QString& line : text.split(QLatin1Char('\n'))) {
                out.push_back(line.toStdString());
            }
        }
        return out;
    };
    ASSERT_TRUE(EdTest::waitFor(
        [&] {
            const std::vector<std::string> now = lines();
            return std::all_of(expected.begin(), expected.end(), [&](const std::string& e) {
                return std::count(now.begin(), now.end(), e) == 1;
            });
        },
        60000))
        << told.join(QStringLiteral(" | ")).toStdString();
    const std::vector<std::string> all = lines();
    for (const std::string& e : expected) {
        EXPECT_EQ(std::count(all.begin(), all.end(), e), 1) << e;
    }
    // Nothing landed, no temporary file is left, and the link is still
    // synchronised.
    for (const std::string& bank : banks) {
        for (const auto& file : elFolderFiles(bank)) {
            EXPECT_TRUE(file.first != "Scene01.qzs" && file.first != "Big.qzs" && file.first != "Huge.qzp" &&
                        file.first != "Long.qzp" && file.first.rfind("TMP", 0) != 0)
                << bank << "/" << file.first;
        }
    }
    EXPECT_EQ(system->sync().editorState(), 6);
    // The console's memory goes with this test: the stand-in stops first.
    peer.stop();
    EXPECT_TRUE(EdTest::waitFor([&] { return system->sync().editorState() == 0; }, 20000));
}

// A task of the editor's memory field name, as the device control and the
// screens are: the field's notices wake it (user event 0, counted).
class ElFieldTask {
public:
    explicit ElFieldTask(const char* name) : m_name(name)
    {
        DeviceControl::Broker& broker = DeviceControl::Broker::getInstance();
        if (hlib_failed(m_thread.initialize("FieldTaskOfTheTest", 0, 0, TMS::DEFAULT_STACK_SIZE,
                                            TMS::DEFAULT_HEAP_SIZE, TMS::DEFAULT_LOG_LINES, 0,
                                            TMS::AbstractMessage::getEmptyParameterMap())) ||
            hlib_failed(m_thread.start(TMS::AbstractMessage::getEmptyParameterMap())) ||
            hlib_failed(broker.getField(&m_field, name)) || m_field == nullptr) {
            return;
        }
        const auto key = ZORVAN::ZorvanClientSyncThread::kTaskKeyBit | static_cast<std::uint16_t>(m_thread.getTaskId());
        m_facade = std::make_unique<ComControl::MmsFieldFacade>(m_field, key);
        ok = !hlib_failed(m_facade->attach());
    }
    ~ElFieldTask()
    {
        m_facade.reset();
        if (m_field != nullptr) {
            (void)DeviceControl::Broker::getInstance().releaseField(m_field, m_name);
        }
    }
    ElFieldTask(const ElFieldTask&) = delete;
    ElFieldTask& operator=(const ElFieldTask&) = delete;
    std::uint32_t wakeUps() const { return m_thread.events(0); }

    bool ok = false;

private:
    const char* m_name;
    dctest::RecordingThread m_thread;
    MMS::IField* m_field = nullptr;
    std::unique_ptr<ComControl::MmsFieldFacade> m_facade;
};

// The link stops (the network interface is set again) while a
// synchronisation from the console holds the notices of the changes it has
// imported: the "Mixing" field has arrived whole, another field never ends
// its phase (the console offers no channel for it), so nothing was raised
// yet. The field's tasks still learn of the imported change as the link's
// unit goes.
TEST_F(EditorLink, ChangesASynchronisationImportedAreToldWhenTheLinkStopsMidway)
{
    ConsoleMemory& console = consoleMemory();
    ASSERT_EQ(console.loadResult, 0u);
    // A value only the console holds.
    ASSERT_FALSE(
        hlib_failed(elWriteOnConsole(console, "Mixing", "InputChannel/Delay/Time", 3, HVariant(std::int32_t{43210}))));
    const char* const editorDelay = "/Mixing/InputChannel:3/Delay:0/Time:0";
    ASSERT_NE(gui->readParameter(editorDelay).toInt(), 43210);
    ElFieldTask task("Mixing");
    ASSERT_TRUE(task.ok);
    // The console without a channel for "SceneStatus".
    ComControl::ConsolePeerConfig config;
    for (const ComControl::ConsolePeerField& f : console.peerFields()) {
        if (f.fieldName != "SceneStatus") {
            config.fields.push_back(f);
        }
    }
    config.originId = 240;
    ASSERT_NO_FATAL_FAILURE(connectTakingMemory(config));
    // The console's value is in the editor's memory; the synchronisation
    // waits for the field that never comes.
    ASSERT_TRUE(EdTest::waitFor([&] { return gui->readParameter(editorDelay).toInt() == 43210; }, 60000));
    EXPECT_EQ(system->sync().editorState(), 5);
    const std::uint32_t woken = task.wakeUps();
    ASSERT_EQ(send({{"CommandName", "SetInterface"}, {"Interface", "lo"}}), 0u);
    EXPECT_TRUE(EdTest::waitFor([&] { return task.wakeUps() > woken; }, 20000))
        << "the change the synchronisation imported was never told";
    EXPECT_TRUE(EdTest::waitFor([&] { return system->sync().editorState() == 0; }));
    // The console's memory goes with this test: the stand-in stops first.
    peer.stop();
}

TEST_F(EditorLink, MeterDataFollowTheConsolesPeakHoldSetting)
{
    startConsole("", false);
    ASSERT_NO_FATAL_FAILURE(useLoopback());
    const char* const address = "/Setup/Meter:0/PeakHold:0/On:0";
    ZORVAN::ZorvanMeterPool::setPeakHold(false);
    for (const std::int32_t on : {1, 0, 1}) {
        SCOPED_TRACE(on);
        ASSERT_FALSE(hlib_failed(gui->writeParameter(address, HVariant(on))));
        // Meter data arrived: the pool takes the setting before the blocks.
        ASSERT_EQ(system->sync().setUserEvent(ZORVAN::ZorvanClientSyncThread::kUserMeters), 0u);
        EXPECT_TRUE(EdTest::waitFor([&] { return ZORVAN::ZorvanMeterPool::isPeakHold() == (on != 0); }, 20000));
    }
    ZORVAN::ZorvanMeterPool::setPeakHold(false);
}

TEST_F(EditorLink, SceneRecalledOnTheConsoleReachesTheEditorWindows)
{
    ConsoleMemory& console = consoleMemory();
    ASSERT_EQ(console.loadResult, 0u);
    // Scene A05 exists on this side before the link.
    ZORVAN::ZorvanSceneListFacade scenes;
    ZORVAN::ZorvanSceneList* bankA = scenes.getSceneList(0);
    ASSERT_NE(bankA, nullptr);
    ASSERT_EQ(bankA->store("A05", "Verse", "", "", 0, 5, 0, 0), 0u);
    ASSERT_TRUE(EdTest::waitFor([&] {
        MMSFUNC::ListItemHandle item;
        (void)bankA->findItem(&item, "A05");
        return item.isValid();
    }));
    startConsole("", false, &console);
    ASSERT_NO_FATAL_FAILURE(connectSendingMemory());
    QSignalSpy recalled(gui.get(), &ZORVAN::ZorvanClientGUI::sceneRecalled);
    auto consoleSends = [&](const char* args) {
        HResult r = 1;
        const bool ran =
            peer.invoke([&](ComControl::ConsoleUnit& unit) { r = unit.sendEvent(0, 0, "onRecalledScene", args); });
        return ran && r == 0;
    };
    ASSERT_TRUE(consoleSends("STATUS:Start NUMBER:A05"));
    ASSERT_TRUE(consoleSends("STATUS:End NUMBER:A05"));
    EXPECT_TRUE(EdTest::waitFor([&] { return recalled.count() > 0; }, 10000));
    // The console's memory goes with this test: the stand-in stops first.
    peer.stop();
    EXPECT_TRUE(EdTest::waitFor([&] { return system->sync().editorState() == 0; }, 20000));
}

// The whole image of every field of the console's memory, field by field
// (read on the stand-in's own thread while it runs).
std::vector<std::vector<std::uint8_t>> elFieldImages(const std::vector<std::unique_ptr<MMS::Field>>& fields)
{
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& field : fields) {
        std::vector<std::uint8_t> image;
        std::uint32_t size = 0;
        if (!hlib_failed(field->getFieldImageSize(&size)) && size > 0) {
            image.resize(size);
            std::uint32_t written = 0;
            if (hlib_failed(field->exportFieldImage(image.data(), size, &written, MMS::BYTE_ORDER_LITTLE)) ||
                written > size) {
                written = 0;
            }
            image.resize(written);
        }
        out.push_back(std::move(image));
    }
    return out;
}

// Every third value of each root of the field (from the first) set to its
// maximum (its minimum where it already holds the maximum), texts to a short
// word: a memory the editor's does not have.
void elScramble(MMS::IField& field)
{
    std::uint32_t roots = 0;
    (void)field.getRootCount(&roots);
    for (std::uint32_t k = 0; k < roots; ++k) {
        char root[64] = {};
        if (hlib_failed(field.getRootName(root, k))) {
            continue;
        }
        for (std::uint32_t ordinal = 1;; ordinal += 3) {
            std::uint32_t ids[MMS::MAX_LEVELS];
            std::uint32_t indices[MMS::MAX_LEVELS];
            std::uint32_t count = 0;
            if (hlib_failed(field.findByOrdinal(ids, indices, &count, MMS::MAX_LEVELS, root, ordinal))) {
                break;
            }
            std::uint32_t type = 0;
            HVariant current;
            if (hlib_failed(field.getType(&type, root, ids, count)) ||
                hlib_failed(field.getValue(&current, nullptr, root, ids, indices, count, false, 0))) {
                continue;
            }
            HVariant other;
            if (type == MMS::TYPE_STRING) {
                (void)other.setString(("w" + std::to_string(ordinal % 97)).c_str(), 64);
            } else if (hlib_failed(field.getMaximum(&other, root, ids, count)) ||
                       (other.isEqual(current) && hlib_failed(field.getMinimum(&other, root, ids, count)))) {
                continue;
            }
            (void)field.setValue(other, root, ids, indices, count, 7, false, 0, 0, nullptr);
        }
    }
}

// A synchronisation from the console leaves the two memories equal: at
// "EditorState" 6 and after the views have taken the new values in (the
// editor's own reactions to them write nothing back: the fader banks do not
// remember a selection that came with the console's memory). The console's
// memory stays what it was before the synchronisation.
TEST_F(EditorLink, SyncFromTheConsoleLeavesBothMemoriesEqual)
{
    ConsoleMemory& console = consoleMemory();
    ASSERT_EQ(console.loadResult, 0u);
    for (std::size_t i = 0; i < console.fields.size(); ++i) {
        if (console.config[i].fieldName != "Property") {
            elScramble(*console.fields[i]);
        }
    }
    std::vector<std::string> names;
    for (const ComControl::ConsolePeerField& f : console.config) {
        names.push_back(f.fieldName);
    }
    const std::vector<std::vector<std::uint8_t>> before = elFieldImages(console.fields);
    auto editorImages = [&] {
        std::vector<std::vector<std::uint8_t>> out;
        DeviceControl::Broker& broker = DeviceControl::Broker::getInstance();
        for (const std::string& name : names) {
            MMS::IField* mine = nullptr;
            std::vector<std::uint8_t> image;
            if (!hlib_failed(broker.getField(&mine, name.c_str())) && mine != nullptr) {
                std::uint32_t size = 0;
                if (!hlib_failed(mine->getFieldImageSize(&size)) && size > 0) {
                    image.resize(size);
                    std::uint32_t written = 0;
                    if (hlib_failed(mine->exportFieldImage(image.data(), size, &written, MMS::BYTE_ORDER_LITTLE)) ||
                        written > size) {
                        written = 0;
                    }
                    image.resize(written);
                }
                (void)broker.releaseField(mine, name.c_str());
            }
            out.push_back(std::move(image));
        }
        return out;
    };
    auto consoleImages = [&] {
        std::vector<std::vector<std::uint8_t>> out;
        EXPECT_TRUE(peer.invoke([&](ComControl::ConsoleUnit&) { out = elFieldImages(console.fields); }));
        return out;
    };
    auto expectEqual = [&](const char* when) {
        SCOPED_TRACE(when);
        const std::vector<std::vector<std::uint8_t>> editor = editorImages();
        const std::vector<std::vector<std::uint8_t>> now = consoleImages();
        ASSERT_EQ(editor.size(), names.size());
        ASSERT_EQ(now.size(), names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            EXPECT_FALSE(editor[i].empty()) << names[i];
            EXPECT_TRUE(editor[i] == now[i]) << names[i] << ": the editor's memory differs from the console's";
            // The console's "Property" field holds its own state of the
            // session (the clients connected), which the connection changes.
            if (names[i] != "Property") {
                EXPECT_TRUE(now[i] == before[i]) << names[i] << ": the console's memory changed";
            }
        }
    };
    startConsole("", false, &console);
    ASSERT_NO_FATAL_FAILURE(useLoopback());
    QSignalSpy delivered(gui.get(), &ZORVAN::ZorvanGUISystem::eventsDelivered);
    ASSERT_EQ(send({{"CommandName", "Connect"},
                    {"Direction", "ServerToClient"},
                    {"TargetIP", "127.0.0.1"},
                    {"Password", ""}}),
              0u);
    ASSERT_TRUE(EdTest::waitFor([&] { return system->sync().editorState() == 6; }, 60000));
    expectEqual("at the synchronised state");
    // The views take the synchronised values in at the next delivery pass
    // (the fader banks among them). Anything that wrote back would show
    // either in the editor's memory (not sent yet) or in the console's (sent).
    // "Sync" raises the synchronisation's notices just after it publishes
    // state 6, in the same pass: once it has handled a later message, they
    // are raised; the GUI's bridge has marked them for the views once it
    // has handed the GUI an answer of the device control asked for after
    // that. Then a pass came after this point, or the event timer has
    // stopped because the passes before it left nothing pending.
    ASSERT_TRUE(syncHandledEarlierMessages());
    ASSERT_TRUE(deviceControlHandledEarlierRequests());
    delivered.clear();
    ASSERT_TRUE(EdTest::waitFor(
        [&] { return gui->editorState() == 6 && (delivered.count() > 0 || gui->eventTimerId() == 0); }, 60000));
    // A further pass, when something is still pending (none comes when
    // nothing is).
    delivered.clear();
    ASSERT_TRUE(EdTest::waitFor([&] { return delivered.count() > 0 || gui->eventTimerId() == 0; }));
    expectEqual("a delivery pass later");
    ASSERT_EQ(send({{"CommandName", "Disconnect"}}), 0u);
    EXPECT_TRUE(EdTest::waitFor([&] { return system->sync().editorState() == 0; }));
    peer.stop();
}

}  // namespace
