/*
 * Takes a command line from text to reply against in-memory providers. ServerHarness::run decodes
 * the line with the session's decoder, looks up a factory by keyword, then binds and executes the
 * command, which reaches the provider, the meter side and the session through the context.
 * Provider methods that log do so before they decide their answer, so refused calls appear in the
 * list too. Handles are plain indices into the params and meters tables, so a test fills these
 * first and keeps their order. One session serves all runs of a harness, so a format change made
 * by one line still holds for the next.
 */
#pragma once

// Recording providers and receivers for the SCP command sets: each call is
// logged as one text line, values live in small in-memory tables. The
// harness feeds RAW or JSON lines through the session's decoder into a
// command and keeps the reply line.

#include "scp_Providers.h"
#include "scp_ServerCommand.h"
#include "scp_Session.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace scptest {

using namespace SCP;

inline std::string u8(const ScpUnicodeString& s) { return s.toBytes('?'); }

inline ScpUnicodeString us(const char* text, std::uint32_t capacity = 256)
{
  ScpUnicodeString s(capacity);
  (void)s.assign(text);
  return s;
}

// Strings are quoted so that the log tells the number 5 from the text "5". Signed and unsigned
// integers print alike, because both go through toInt().
inline std::string varText(const HVariant& v)
{
  if (v.getType() == HVariant::Int32 || v.getType() == HVariant::UInt32) return std::to_string(v.toInt());
  if (v.getType() == HVariant::String) return std::string("\"") + v.toString() + "\"";
  return "<none>";
}

struct Param {
  std::string address;
  std::int32_t xnum = 1;
  std::int32_t ynum = 1;
  // Keyed by (x, y) and filled on demand: a cell that was never written reads as 0, because the
  // accessors use operator[], which inserts it. Neither xnum nor ynum bounds the keys.
  std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> values;
  std::int32_t clipMax = 1000;  // writes above are clipped (answer 1)
};

// The server's three providers on one recording object.
class RecordingProvider : public IScpServerDeviceProvider,
                          public IScpServerParameterProvider {
public:
  std::vector<std::string> calls;
  std::vector<Param> params;
  std::vector<std::string> meters{"mtr:0", "mtr:1", "mtr:2"};
  // Holds cells, not parameters: a pair listed here is refused for every handle.
  std::set<std::pair<std::int32_t, std::int32_t>> refuseRead;  // (x, y)
  // A failing code makes write() return it and store nothing; a value that hlib_failed does not
  // count as a failure has no effect.
  HResult refuseWrite = 0;
  std::string devText = "QZ6";
  std::int32_t currentScene = 4;
  std::uint8_t modified = 1;
  ScpStringTable lastEvent;
  std::vector<std::string> lastEventWords;

  void log(const std::string& s) { calls.push_back(s); }
  // Tests for "starts with": rfind from position 0 can only match at the front. "find" therefore
  // does not count "meterFind ..." lines, but "getInfo 1" also counts "getInfo 12".
  [[nodiscard]] std::size_t count(const std::string& prefix) const
  {
    std::size_t n = 0;
    for (const auto& c : calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }

  // device
  HResult getDevInfo(ScpUnicodeString* data, const ScpUnicodeString& tag) override
  {
    log("getDevInfo " + u8(tag));
    if (!tag.equals("version")) return 0x80000009u;
    (void)data->assign(devText.c_str());
    return 0;
  }
  // Unlike getDevInfo, answers the same devText for every tag, so no tag is refused here.
  HResult getDevStatus(ScpUnicodeString* data, const ScpUnicodeString& tag) override
  {
    log("getDevStatus " + u8(tag));
    (void)data->assign(devText.c_str());
    return 0;
  }
  HResult setDevMode(const ScpUnicodeString& mode) override
  {
    log("setDevMode " + u8(mode));
    return mode.equals("run") ? 0 : 0x80000009u;
  }
  HResult raiseEvent(const ScpUnicodeString& id, const ScpStringTable& data) override
  {
    std::string s = "raiseEvent " + u8(id);
    // Only the words of the latest event are kept; the log line holds the id and the words of each
    // one.
    lastEventWords.clear();
    for (std::uint32_t i = 0; i < data.count(); ++i) {
      lastEventWords.push_back(u8(*data.item(i)));
      s += " " + lastEventWords.back();
    }
    log(s);
    return 0;
  }

  // parameters
  HResult find(std::int32_t* handle, const ScpUnicodeString& address) override
  {
    // Accepts the stored address or the same address behind "alias:", both giving the same handle,
    // so a test can look up by alias and see which address the command reports back. With
    // duplicate addresses the lowest index wins.
    log("find " + u8(address));
    for (std::size_t i = 0; i < params.size(); ++i) {
      if (u8(address) == params[i].address || u8(address) == "alias:" + params[i].address) {
        *handle = static_cast<std::int32_t>(i);
        return 0;
      }
    }
    return 0x80000005u;
  }
  // Not logged. at() throws std::out_of_range for a handle that find never gave out; a negative
  // one becomes a huge index and throws as well.
  HResult addressText(ScpUnicodeString* text, std::int32_t handle) override
  {
    (void)text->assign(params.at(static_cast<std::size_t>(handle)).address.c_str());
    return 0;
  }
  std::int32_t getParameterCount() override { return static_cast<std::int32_t>(params.size()); }
  // Common end of the four setters. Only the upper limit is applied: with clipMax 1000, writing
  // 1500 stores 1000 and answers 1, while 1000 itself is stored unchanged and answers 0.
  HResult write(std::int32_t handle, std::int32_t x, std::int32_t y, std::int32_t v)
  {
    if (hlib_failed(refuseWrite)) return refuseWrite;
    Param& p = params.at(static_cast<std::size_t>(handle));
    const std::int32_t stored = v > p.clipMax ? p.clipMax : v;
    p.values[{x, y}] = stored;
    return stored != v ? 1 : 0;
  }
  HResult setValue(std::int32_t peer, std::int32_t h, std::int32_t x, std::int32_t y, const HVariant& v) override
  {
    log("setValue " + std::to_string(peer) + " " + std::to_string(h) + " " + std::to_string(x) + " " +
        std::to_string(y) + " " + varText(v));
    // A string value is stored as 0 and not parsed; numeric text goes through setText instead.
    return write(h, x, y, v.getType() == HVariant::String ? 0 : v.toInt());
  }
  HResult setNormalized(std::int32_t peer, std::int32_t h, std::int32_t x, std::int32_t y, std::int32_t v,
                        std::int32_t res) override
  {
    // The resolution is only logged. The value is stored unscaled, so getNormalized and getValue
    // return the same number.
    log("setNormalized " + std::to_string(peer) + " " + std::to_string(h) + " " + std::to_string(x) + " " +
        std::to_string(y) + " " + std::to_string(v) + " " + std::to_string(res));
    return write(h, x, y, v);
  }
  HResult setRelative(std::int32_t peer, std::int32_t h, std::int32_t x, std::int32_t y, std::int32_t step,
                      std::int32_t a, std::int32_t b) override
  {
    log("setRelative " + std::to_string(peer) + " " + std::to_string(h) + " " + std::to_string(x) + " " +
        std::to_string(y) + " " + std::to_string(step) + " " + std::to_string(a) + " " + std::to_string(b));
    // The step is added to the stored value and the sum is clipped by write(): 990 plus 20 gives
    // 1010, stored as 1000 with answer 1. The parameters a and b only reach the log.
    Param& p = params.at(static_cast<std::size_t>(h));
    return write(h, x, y, p.values[{x, y}] + step);
  }
  HResult setText(std::int32_t peer, std::int32_t h, std::int32_t x, std::int32_t y,
                  const ScpUnicodeString& text) override
  {
    log("setText " + std::to_string(peer) + " " + std::to_string(h) + " " + std::to_string(x) + " " +
        std::to_string(y) + " " + u8(text));
    // atoi reads the leading number and ignores the rest, so the "5 dB" that getText produces is
    // stored as 5 again. Text without a leading number is stored as 0.
    return write(h, x, y, std::atoi(u8(text).c_str()));
  }
  // Common end of the three getters. On a refusal *v is left as it was, so callers must test the
  // result before using it.
  HResult read(std::int32_t h, std::int32_t x, std::int32_t y, std::int32_t* v)
  {
    if (refuseRead.count({x, y}) != 0) return 0x80000007u;
    *v = params.at(static_cast<std::size_t>(h)).values[{x, y}];
    return 0;
  }
  HResult getValue(std::int32_t peer, HVariant* value, std::int32_t h, std::int32_t x, std::int32_t y) override
  {
    log("getValue " + std::to_string(peer) + " " + std::to_string(h) + " " + std::to_string(x) + " " +
        std::to_string(y));
    std::int32_t v = 0;
    const HResult r = read(h, x, y, &v);
    // The variant is filled only on success, so a refused read leaves the caller's value as it
    // came in.
    if (!hlib_failed(r)) (void)value->setInt32(v);
    return r;
  }
  HResult getNormalized(std::int32_t peer, std::int32_t* value, std::int32_t res, std::int32_t h, std::int32_t x,
                        std::int32_t y) override
  {
    log("getNormalized " + std::to_string(peer) + " " + std::to_string(res) + " " + std::to_string(h) + " " +
        std::to_string(x) + " " + std::to_string(y));
    return read(h, x, y, value);
  }
  HResult getText(std::int32_t peer, ScpUnicodeString* text, std::int32_t h, std::int32_t x,
                  std::int32_t y) override
  {
    log("getText " + std::to_string(peer) + " " + std::to_string(h) + " " + std::to_string(x) + " " +
        std::to_string(y));
    std::int32_t v = 0;
    const HResult r = read(h, x, y, &v);
    if (!hlib_failed(r)) (void)text->assign((std::to_string(v) + " dB").c_str());
    return r;
  }
  HResult getInfo(ScpParameterInfo* info, std::int32_t handle) override
  {
    log("getInfo " + std::to_string(handle));
    // An unknown handle is answered with an error here, where the read and write paths throw
    // through at().
    if (handle < 0 || static_cast<std::size_t>(handle) >= params.size()) return 0x80000005u;
    const Param& p = params[static_cast<std::size_t>(handle)];
    std::snprintf(info->name, sizeof info->name, "%s", p.address.c_str());
    info->x = p.xnum;
    info->y = p.ynum;
    info->maximum = p.clipMax;
    info->unit = "dB";
    // The parameter with handle 7 reports a different value type from the others, so a test that
    // needs this case has to add at least eight parameters.
    info->valueType = handle == 7 ? 7 : 0;
    return 0;
  }
  std::int32_t getSceneCount(const ScpUnicodeString& category) override
  {
    log("getSceneCount " + u8(category));
    // Fixed for every category and not tied to getSceneInfo, which answers any index without a
    // range check.
    return 300;
  }
  HResult getSceneInfo(ScpSceneInfo* info, const ScpUnicodeString& category, std::int32_t index) override
  {
    log("getSceneInfo " + u8(category) + " " + std::to_string(index));
    // Scene numbers are padded to three digits, so index 5 gives "005". Index 9 is the one scene
    // with another kind.
    std::snprintf(info->text1, sizeof info->text1, "%03d", index);
    std::snprintf(info->text2, sizeof info->text2, "Title");
    info->kind = index == 9 ? 9 : 1;
    return 0;
  }
  HResult getCurrentScene(std::int32_t* index, std::uint8_t* mod, const ScpUnicodeString& category) override
  {
    log("getCurrentScene " + u8(category));
    *index = currentScene;
    *mod = modified;
    return 0;
  }
  HResult recallScene(std::int32_t peer, const ScpUnicodeString& category, std::int32_t index) override
  {
    log("recallScene " + std::to_string(peer) + " " + u8(category) + " " + std::to_string(index));
    return 0;
  }
  HResult storeScene(std::int32_t peer, const ScpUnicodeString& category, std::int32_t index) override
  {
    log("storeScene " + std::to_string(peer) + " " + u8(category) + " " + std::to_string(index));
    // Storing refuses a negative index, while recallScene accepts any, so a failing scene command
    // is tested through a store.
    return index < 0 ? 0x80000004u : 0;
  }

  // meters (IScpServerMeterProvider::find / addressText share the names)
  HResult meterFind(std::int32_t* handle, const ScpUnicodeString& address)
  {
    log("meterFind " + u8(address));
    for (std::size_t i = 0; i < meters.size(); ++i) {
      if (u8(address) == meters[i] || u8(address) == "alias:" + meters[i]) {
        *handle = static_cast<std::int32_t>(i);
        return 0;
      }
    }
    return 0x80000005u;
  }
  std::int32_t getMeterCount() { return static_cast<std::int32_t>(meters.size()); }
  HResult getMeterInfo(ScpMeterDescription* info, std::int32_t index)
  {
    log("getMeterInfo " + std::to_string(index));
    if (index >= static_cast<std::int32_t>(meters.size())) return 0x80000005u;
    for (std::size_t i = 0; i < meters[static_cast<std::size_t>(index)].size(); ++i) {
      // Widens each byte to one UTF-16 unit, which is right for the plain ASCII meter addresses
      // used here.
      info->address[i] = static_cast<char16_t>(meters[static_cast<std::size_t>(index)][i]);
    }
    info->count = 16;
    info->type = 3;
    return 0;
  }
};

// Disambiguates the meter provider's find/addressText from the parameter
// provider's.
class MeterSide : public IScpServerMeterProvider {
public:
  explicit MeterSide(RecordingProvider* p) : m_P(p) {}
  HResult find(std::int32_t* handle, const ScpUnicodeString& address) override { return m_P->meterFind(handle, address); }
  HResult addressText(ScpUnicodeString* text, std::int32_t handle) override
  {
    (void)text->assign(m_P->meters.at(static_cast<std::size_t>(handle)).c_str());
    return 0;
  }
  std::int32_t getMeterCount() { return m_P->getMeterCount(); }
  HResult getMeterInfo(ScpMeterDescription* info, std::int32_t index) override
  {
    return m_P->getMeterInfo(info, index);
  }

private:
  RecordingProvider* m_P;
};

// Feeds lines to server commands through a session.
class ServerHarness {
public:
  RecordingProvider provider;
  MeterSide meterSide{&provider};
  ScpSessionData session{8};
  ScpServerContext context;
  std::string reply;
  // The result of bind() itself, which run() replaces by SCP_E_LINE when it fails. It is set only
  // once a command exists; after an earlier exit it still holds the value of the previous run.
  HResult bindResult = 0;

  ServerHarness()
  {
    // The context points at members of this same object, so it is valid only while the harness
    // lives and stays at its address.
    context.device = &provider;
    context.parameter = &provider;
    context.meter = &meterSide;
    context.session = &session;
  }

  // Decodes the line with the session's decoder, creates the command of its
  // keyword, binds, checks, executes and writes the reply. The result is the
  // command's (0x80000003 for a line that does not fit).
  HResult run(const std::string& line, std::int32_t peer = 1)
  {
    reply.clear();
    ScpAbstractDecoder* d = session.decoder();
    if (hlib_failed(scpDecodeLine(d, line.data(), line.size()))) return SCP_E_LINE;
    const ScpUnicodeString* keyword = nullptr;
    // A decoded line with keys is a JSON one, where the keyword is the value stored under
    // "command" at any position. Without keys the keyword is the first value.
    if (d->keys().count() > 0) {
      const std::int32_t k = scpIndexOf(d->keys(), "command");
      keyword = k >= 0 ? d->values().at(static_cast<std::uint32_t>(k)) : nullptr;
    } else {
      keyword = d->values().at(0);
    }
    if (keyword == nullptr) return SCP_E_LINE;
    const IScpServerCommandFactory* f = scpFindServerFactory(*keyword);
    if (f == nullptr) return SCP_E_LINE;
    ScpServerCommand* cmd = f->create();
    if (cmd == nullptr) return SCP_E_ALLOC;
    HResult r = cmd->bind(d->keys(), d->values());
    bindResult = r;
    // A bind that succeeds is not enough: the command must also have its arguments, or it is not
    // executed and the reply stays empty.
    if (hlib_failed(r) || !cmd->isComplete(SCP_ROLE_ARGUMENT | SCP_ROLE_REST)) {
      r = SCP_E_LINE;
    } else {
      // Read before execute, because the command may change the session's format. The reply is
      // JSON if the session was in JSON before or after the command.
      const bool json = session.format() != 0;  // the reply goes out in the format after the command
      r = cmd->execute(peer, context);
      writeReply(*cmd, session.format() != 0 || json);
    }
    (void)f->release(cmd);
    // There is no return between create() and this point, so each created command goes back to its
    // own factory, even when bind or execute fails.
    return r;
  }

  void writeReply(const ScpServerCommand& cmd, bool json)
  {
    reply.clear();
    // The buffer is allocated for the first reply and reused after that; reset() makes it ready
    // for the next one. If allocation or writing fails, the reply stays empty.
    if (!out.isAllocated() && out.allocate(0, 32768) != 0) return;
    out.reset();
    if (cmd.writeReply(json, session.encoding() == 1, &out) != 0) return;
    unsigned char c = 0;
    while (out.read(c) == 0) reply.push_back(static_cast<char>(c));
  }

private:
  ScpOutputStream out;
};

}  // namespace scptest
