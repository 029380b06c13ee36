/*
 * Runs the console end of a link on a thread of its own. start builds the unit and sets it up on
 * the runner's thread; after that, the runner's wake-ups and ticks pump the socket, send memory
 * changes and keep the link alive. Incoming events pass through the name filter into execute,
 * which stores them under a mutex and may leave a reply for the next tick. Texts the editor reads
 * go through writeProperty into the field called "Property". A start that fails part-way keeps its
 * unit, so stop must run before start is tried again.
 */
#include "comctrl_ConsolePeer.h"

#include "hlib_debug.h"
#include "hlib_md5.h"
#include "os_support.h"

#include <algorithm>
#include <cstring>

namespace ComControl {

// Sixteen digest bytes become 24 characters: five full groups of three bytes give 20, and the last
// byte alone gives two characters and two '=' signs.
std::string consolePasswordDigest(const char* password)
{
  if (password == nullptr || password[0] == '\0') return std::string();
  std::uint8_t digest[16];
  HMD5Context ctx;
  hlib_md5Init(&ctx);
  hlib_md5Update(&ctx, password, std::strlen(password));
  hlib_md5Final(digest, &ctx);
  static const char* const kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (int i = 0; i < 16; i += 3) {
    const std::uint32_t b0 = digest[i];
    const std::uint32_t b1 = i + 1 < 16 ? digest[i + 1] : 0;
    const std::uint32_t b2 = i + 2 < 16 ? digest[i + 2] : 0;
    // Three bytes make one 24-bit number that is read back as four 6-bit indices. Bytes 4D 61 6E
    // give 0x4D616E, the indices 19, 22, 5 and 46, and so the text "TWFu".
    const std::uint32_t v = b0 << 16 | b1 << 8 | b2;
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(i + 1 < 16 ? kAlphabet[(v >> 6) & 63] : '=');
    out.push_back(i + 2 < 16 ? kAlphabet[v & 63] : '=');
  }
  return out;
}

HResult FilteredEventExecutor::execute(std::uint32_t executorId, const char* eventName, const char* argumentText)
{
  // The null test on the name comes before the search, because std::find compares each std::string
  // with this pointer. The match is exact, so "keepalive" is refused where "KeepAlive" passes.
  if (m_pInner == nullptr || eventName == nullptr ||
      std::find(m_Accepted.begin(), m_Accepted.end(), eventName) == m_Accepted.end()) {
    return 0x80000000u;
  }
  return m_pInner->execute(executorId, eventName, argumentText);
}

const std::vector<std::string>& consoleAcceptedEvents()
{
  static const std::vector<std::string> names = {"SetClientType", "ChangeSelectedCH", "KeepAlive", "NotifySyncStatus",
                                                 "RecallScene",   "Transport",        "PlayList"};
  return names;
}

const std::vector<std::string>& editorAcceptedEvents()
{
  static const std::vector<std::string> names = {"onSetClientType", "KeepAlive",       "ChangeSelectedCH",
                                                 "NotifySyncStatus", "onRecalledScene", "onSetWarningMessage"};
  return names;
}

ConsolePeer::ConsolePeer() : m_Filter(this, consoleAcceptedEvents()) {}

ConsolePeer::~ConsolePeer() { stop(); }

HResult ConsolePeer::start(const ConsolePeerConfig& config, unsigned short port)
{
  if (m_pUnit) return 0x80000003u;
  m_Config = config;
  m_pUnit = std::make_unique<ConsoleUnit>();
  m_Runner.start(this);
  HResult result = 0x80000000u;
  // The task uses locals of start by reference, which works because invoke does not return while a
  // task is under way. Each step runs only while r holds success, so the first failure kept in r
  // is what start returns.
  const bool ran = m_Runner.invoke([&] {
    ConsoleUnit& unit = *m_pUnit;
    const auto nMms = static_cast<std::uint32_t>(m_Config.fields.size());
    const auto nDir = static_cast<std::uint32_t>(m_Config.folders.size());
    HResult r = unit.initialize(1, 1, nMms, 0, nDir, &m_Runner, this, m_Config.bufferSize);
    if (!hlib_failed(r)) r = unit.setEventChannelName(0, "EVT");
    if (!hlib_failed(r)) r = unit.setupEventMessenger(0, "EVT", &m_Filter, 1);
    for (std::uint32_t i = 0; i < nMms && !hlib_failed(r); ++i) {
      const ConsolePeerField& f = m_Config.fields[i];
      r = unit.setMmsChannelName(i, f.shortName.c_str());
      if (!hlib_failed(r)) r = unit.setupMmsSynchronizer(i, f.fieldName.c_str(), f.facade, nullptr, 0, m_Config.originId);
    }
    for (std::uint32_t i = 0; i < nDir && !hlib_failed(r); ++i) {
      const ConsolePeerFolder& d = m_Config.folders[i];
      auto accessor = std::make_unique<FileAccessor>();
      r = accessor->initialize(1, d.path.c_str(), 4096, '/');
      if (!hlib_failed(r)) r = unit.setDirSyncChannelName(i, d.channel.c_str());
      DirSyncOptions options;
      options.useReceivedMap = true;
      if (!hlib_failed(r)) {
        IFileAccessor* files = d.accessor != nullptr ? d.accessor : accessor.get();
        r = unit.setupDirSync(i, d.folderName.c_str(), d.path.c_str(), d.maxEntries, files, m_Config.originId, options);
      }
      // The unit works with the raw pointer, so the accessor is kept here until stop has destroyed
      // the unit. Moving the unique_ptr leaves the object at the same address.
      m_Accessors.push_back(std::move(accessor));
    }
    // These values are written before listen, so an editor that connects finds them in place. A
    // failed write is logged by its path alone and does not fail start.
    if (!hlib_failed(r) && propertyFacade() != nullptr) {
      // What the editor checks first. The password goes in as its digest.
      const std::string digest = consolePasswordDigest(m_Config.password.c_str());
      const struct {
        const char* path;
        std::uint32_t element;
        const char* text;
      } values[] = {
          {kProtocolVersionPath, 0, "1.0"},
          {kPasswordPath, 0, digest.c_str()},
          {kClientTypePath, 0, ""},
          {kClientTypePath, 1, m_Config.otherEditorConnected ? "Editor" : ""},
      };
      for (const auto& v : values) {
        if (hlib_failed(writeProperty(v.path, v.element, v.text))) {
          H_LOG("[W] ConsolePeer::start - Property value %s not written\n", v.path);
        }
      }
    }
    VCOM::VComSocketAddress local;
    if (!hlib_failed(r)) r = local.setAddress(4, "127.0.0.1");
    if (!hlib_failed(r)) r = unit.listen(local, port);
    if (!hlib_failed(r)) m_Port = unit.getListenPort();
    result = r;
  });
  if (!ran) return 0x80000000u;
  return result;
}

void ConsolePeer::stop()
{
  if (!m_pUnit) return;
  (void)m_Runner.invoke([this] { (void)m_pUnit->disconnect(); });
  // The order matters: with the runner stopped, its callbacks cannot touch the unit while it is
  // destroyed, and the accessors go last because the unit still points to them. Received events
  // and the keep-alive count are kept and carry over into a later start.
  m_Runner.stop();
  m_pUnit.reset();
  m_Accessors.clear();
  m_Connected = false;
}

bool ConsolePeer::invoke(const std::function<void(ConsoleUnit&)>& task, std::uint32_t timeoutMs)
{
  if (!m_pUnit) return false;
  return m_Runner.invoke([this, &task] { task(*m_pUnit); }, timeoutMs);
}

std::vector<ConsolePeerEvent> ConsolePeer::receivedEvents()
{
  std::lock_guard<std::mutex> lock(m_EventMutex);
  return m_Events;
}

void ConsolePeer::onSocketEvents()
{
  if (!m_pUnit || !m_pUnit->isInitialised()) return;
  (void)m_pUnit->processSocketEvents();
  // A finished file lets the folders move on without waiting for the tick.
  (void)m_pUnit->process(0);
  // The keep-alive keeps its second on every wake-up of the runner (at
  // least every 10 ms), not only on the 50 ms tick, whose steps drift: the
  // console's keep-alives come 1000 to about 1010 ms apart, as a console's
  // steady timer sends them.
  if (m_pUnit->isConnected()) sendKeepAliveIfDue();
}

void ConsolePeer::onTick(std::uint32_t elapsedMs)
{
  if (!m_pUnit || !m_pUnit->isInitialised()) return;
  (void)m_pUnit->process(elapsedMs);
  (void)m_pUnit->sendMmsChanges();
  if (!m_pUnit->isConnected()) return;
  // The flag is cleared only when the send succeeds, so a reply that could not go out is tried
  // again on the next tick.
  if (m_ReplyClientType && !hlib_failed(m_pUnit->sendEvent(0, 0, "onSetClientType", ""))) {
    m_ReplyClientType = false;
    m_SinceSend = 0;
  }
  m_SinceSend += elapsedMs;
  sendKeepAliveIfDue();
}

void ConsolePeer::sendKeepAliveIfDue()
{
  // Every frame sent counts, the answers to the editor's events too: a
  // keep-alive of its own right after answering the editor's would double
  // what a resting link exchanges.
  std::uint32_t lastSend = 0;
  if (m_pUnit->getLastSendTime(&lastSend)) {
    std::uint32_t now = 0;
    (void)os_getTickCount(&now);
    // Unsigned subtraction stays right when the tick counter wraps: now = 5 and lastSend =
    // 0xFFFFFFF0 give 21 ms. This value replaces the count onTick keeps, which serves only until
    // the socket has reported a first send.
    m_SinceSend = now - lastSend;
  }
  if (m_SinceSend >= 1000 && !hlib_failed(m_pUnit->sendEvent(0, 0, "KeepAlive", ""))) {
    m_SinceSend = 0;
    m_SentKeepAlives.fetch_add(1);
  }
}

void ConsolePeer::onConnected(int) { m_Connected = true; }

void ConsolePeer::onConnectFailed(int) {}

void ConsolePeer::onDisconnected(int)
{
  m_Connected = false;
  // A reply still owed to the client that left must not go to the next one.
  m_ReplyClientType = false;
  // The client that left is no longer listed: the next editor to connect
  // does not find itself named as another editor already connected.
  if (propertyFacade() != nullptr && hlib_failed(writeProperty(kClientTypePath, 0, ""))) {
    H_LOG("[W] ConsolePeer::onDisconnected - client type not cleared\n");
  }
}

void ConsolePeer::onSyncFinished(int)
{
  if (m_Config.onSyncFinished && m_pUnit) m_Config.onSyncFinished(*m_pUnit);
}

HResult ConsolePeer::execute(std::uint32_t, const char* eventName, const char* argumentText)
{
  {
    std::lock_guard<std::mutex> lock(m_EventMutex);
    m_Events.push_back({eventName, argumentText != nullptr ? argumentText : ""});
  }
  if (std::string(eventName) == "SetClientType") {
    // Answered with its own event once the messenger is free (next tick).
    m_ReplyClientType = true;
    // The connected client's type ("TYPE:Editor" gives "Editor") goes into
    // the first entry of the client-type list, which reaches the editor as
    // an online change.
    std::string type = argumentText != nullptr ? argumentText : "";
    // With "TYPE:Editor" the colon is at 4 and the text from 5 on stays. Without a colon the whole
    // text is used, and either way at most 16 bytes are kept.
    const std::string::size_type colon = type.find(':');
    if (colon != std::string::npos) type = type.substr(colon + 1);
    if (type.size() > 16) type.resize(16);
    if (propertyFacade() != nullptr && hlib_failed(writeProperty(kClientTypePath, 0, type.c_str()))) {
      H_LOG("[W] ConsolePeer::execute - client type not written\n");
    }
  }
  return 0;
}

// A null result is not an error for start and the callbacks: they skip their writes, so a peer
// without that field still runs.
IMmsFacade* ConsolePeer::propertyFacade() const
{
  for (const ConsolePeerField& f : m_Config.fields) {
    if (f.fieldName == "Property") return f.facade;
  }
  return nullptr;
}

HResult ConsolePeer::writeProperty(const char* path, std::uint32_t element, const char* text)
{
  IMmsFacade* facade = propertyFacade();
  if (facade == nullptr) return 0x80000000u;
  char root[MMS_ROOT_NAME_SIZE] = {};
  HResult r = facade->getDefaultRootName(root);
  if (hlib_failed(r)) return r;
  MmsAddress address;
  r = facade->resolveAddressText(root, path, &address);
  if (hlib_failed(r)) return r;
  // The path names the list and the last index picks the entry: kClientTypePath with element 1
  // addresses the second client type. An address without levels has no index to replace, and depth
  // - 1 would then fall outside the array.
  if (address.depth == 0) return 0x80000000u;
  address.indices[address.depth - 1] = element;
  HVariant value;
  r = value.setString(text, 64);
  if (hlib_failed(r)) return r;
  // The console's own write (origin 0): a change the link sends once online.
  return facade->setValue(root, address, value, MmsWriteOrigin{1, 0, 0, 1});
}

}  // namespace ComControl
