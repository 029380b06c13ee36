/*
 * Records what client commands report and lets a test push one text line through decoding and
 * dispatch. Two receivers append a text entry for most callbacks to one shared list, so a test can
 * compare exact calls and their order, even between meter and parameter traffic. The harness hands
 * both receivers and a session to a context, picks the command factory from the line's keyword,
 * dispatches a fresh command and releases it. What lasts from line to line is therefore the
 * session's settings and subscriptions, the decoder's tables and the recorded calls.
 */
#pragma once

// Recording receivers for the client command set and a harness that feeds
// reply and notification lines through the session's decoder into the
// command of the line's keyword.

#include "scp_ClientCommand.h"
#include "scp_test_harness.h"

namespace scptest {

// Writes the callback name and its arguments, separated by single spaces, into calls. Tests
// compare these strings whole, so changing a word, the argument order or the spacing breaks them.
// Handlers that merely answer a question (addressText and the get functions) leave no entry and so
// do not disturb calls.back().
class RecordingReceiver : public IScpClientDeviceReceiver, public IScpClientParameterReceiver {
public:
  std::vector<std::string> calls;
  // The position in this list is the handle that find gives out. IO:Current/InCh/HAGain is handle
  // 0, which is the second number in an entry such as "setValue 2 0 1 0 18".
  std::vector<std::string> params{"IO:Current/InCh/HAGain", "IO:Current/Dev/MuteOn"};
  // Size that getInfo reports for every handle. With 4 here, a line with x "all" and a fixed y
  // makes four writes, x 0 to 3.
  std::int32_t xnum = 4;
  std::int32_t ynum = 3;
  // Cells, as (x, y), whose writes check answers with 0x80000007, whatever writeResult holds.
  std::set<std::pair<std::int32_t, std::int32_t>> refuse;
  HResult writeResult = 0;
  std::vector<std::uint8_t> meterBytes;
  // Stays -1 until meter data arrives, so a delivery of zero bytes can be told from no delivery.
  std::int32_t meterCount = -1;
  ScpParameterInfo lastInfo;
  // info.unit is a pointer, so the struct copy in lastInfo copies the pointer and not its text.
  // The characters are kept here for use after the callback has returned.
  std::string lastUnit;
  ScpSceneInfo lastScene;
  ScpMeterDescription lastMeter;

  void log(const std::string& s) { calls.push_back(s); }
  // rfind with start position 0 can match at the front of the entry alone, so "find" does not
  // count a "meterFind" entry. A full entry may be passed as the prefix to count that exact call.
  [[nodiscard]] std::size_t count(const std::string& prefix) const
  {
    std::size_t n = 0;
    for (const auto& c : calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
  // Counts attempts, not successes: the three write handlers log before they call check, so a
  // refused write is included.
  [[nodiscard]] std::size_t writes() const
  {
    return count("setValue") + count("setNormalized") + count("setText");
  }

  HResult onDevInfo(std::int32_t unit, const ScpUnicodeString& data, const ScpUnicodeString& tag) override
  {
    log("onDevInfo " + std::to_string(unit) + " " + u8(data) + " " + u8(tag));
    // The tag "bad" makes the receiver fail with 0x80000009. The tests use it to see what a
    // command turns a receiver's failure into.
    return tag.equals("bad") ? 0x80000009u : 0;
  }
  HResult onDevStatus(std::int32_t unit, const ScpUnicodeString& data, const ScpUnicodeString& tag) override
  {
    log("onDevStatus " + std::to_string(unit) + " " + u8(data) + " " + u8(tag));
    return 0;
  }
  HResult onDevMode(std::int32_t unit, const ScpUnicodeString& mode) override
  {
    log("onDevMode " + std::to_string(unit) + " " + u8(mode));
    // 2 is a success code other than 0. The tests expect 0 from an accepted devmode line, so a
    // command that passed this result on would be noticed.
    return mode.equals("bad") ? 0x80000009u : 2;
  }
  HResult onEvent(std::int32_t unit, const ScpUnicodeString& id, const ScpUnicodeString& data) override
  {
    log("onEvent " + std::to_string(unit) + " " + u8(id) + " " + u8(data));
    // 1 is expected back from an event line, which shows that the receiver's result is passed
    // through.
    return 1;
  }
  // Compares the whole address, case included. On a miss it returns 0x80000005 and leaves *handle
  // as it was.
  HResult find(std::int32_t* handle, const ScpUnicodeString& address) override
  {
    log("find " + u8(address));
    for (std::size_t i = 0; i < params.size(); ++i) {
      if (u8(address) == params[i]) {
        *handle = static_cast<std::int32_t>(i);
        return 0;
      }
    }
    return 0x80000005u;
  }
  // at() throws for a handle outside the list. A negative handle becomes a huge index through the
  // cast and throws as well.
  HResult addressText(ScpUnicodeString* text, std::int32_t handle) override
  {
    (void)text->assign(params.at(static_cast<std::size_t>(handle)).c_str());
    return 0;
  }
  HResult onParameterCount(std::int32_t number) override
  {
    log("onParameterCount " + std::to_string(number));
    return 0;
  }
  HResult check(std::int32_t x, std::int32_t y) const
  {
    return refuse.count({x, y}) != 0 ? 0x80000007u : writeResult;
  }
  HResult setValue(std::int32_t unit, std::int32_t h, std::int32_t x, std::int32_t y, const HVariant& v) override
  {
    log("setValue " + std::to_string(unit) + " " + std::to_string(h) + " " + std::to_string(x) + " " +
        std::to_string(y) + " " + varText(v));
    return check(x, y);
  }
  HResult setNormalized(std::int32_t unit, std::int32_t h, std::int32_t x, std::int32_t y, std::int32_t v,
                        std::int32_t res) override
  {
    log("setNormalized " + std::to_string(unit) + " " + std::to_string(h) + " " + std::to_string(x) + " " +
        std::to_string(y) + " " + std::to_string(v) + " " + std::to_string(res));
    return check(x, y);
  }
  HResult setText(std::int32_t unit, std::int32_t h, std::int32_t x, std::int32_t y,
                  const ScpUnicodeString& text) override
  {
    log("setText " + std::to_string(unit) + " " + std::to_string(h) + " " + std::to_string(x) + " " +
        std::to_string(y) + " " + u8(text));
    return check(x, y);
  }
  HResult onParameterInfo(const ScpParameterInfo& info, std::int32_t index) override
  {
    log("onParameterInfo " + std::to_string(index));
    lastInfo = info;
    lastUnit = info.unit != nullptr ? info.unit : "";
    return 0;
  }
  HResult getValue(std::int32_t, HVariant* value, std::int32_t, std::int32_t, std::int32_t) override
  {
    (void)value->setInt32(0);
    return 0;
  }
  HResult getNormalized(std::int32_t, std::int32_t* value, std::int32_t, std::int32_t, std::int32_t,
                        std::int32_t) override
  {
    *value = 0;
    return 0;
  }
  HResult getText(std::int32_t, ScpUnicodeString* text, std::int32_t, std::int32_t, std::int32_t) override
  {
    (void)text->assign("stored");
    return 0;
  }
  // Fills in x and y and leaves the other members as the caller set them. The handle is ignored.
  HResult getInfo(ScpParameterInfo* info, std::int32_t) override
  {
    info->x = xnum;
    info->y = ynum;
    return 0;
  }
  HResult onSceneCount(const ScpUnicodeString& category, std::int32_t number) override
  {
    log("onSceneCount " + u8(category) + " " + std::to_string(number));
    return 0;
  }
  HResult onSceneInfo(const ScpSceneInfo& info, const ScpUnicodeString& category, std::int32_t index) override
  {
    log("onSceneInfo " + u8(category) + " " + std::to_string(index));
    lastScene = info;
    return 0;
  }
  HResult onCurrentScene(std::int32_t* index, bool modified, std::int32_t unit,
                         const ScpUnicodeString& category) override
  {
    log("onCurrentScene " + std::to_string(*index) + " " + (modified ? "1" : "0") + " " + std::to_string(unit) +
        " " + u8(category));
    return 0;
  }
  HResult onSceneRecalled(std::int32_t unit, const ScpUnicodeString& category, std::int32_t index) override
  {
    log("onSceneRecalled " + std::to_string(unit) + " " + u8(category) + " " + std::to_string(index));
    return 0;
  }
  // Answers with a failure on purpose of the tests: the ssupdate_ex notification is still expected
  // to return 0, so this result must not reach the caller.
  HResult onSceneUpdated(std::int32_t unit, const ScpUnicodeString& category, std::int32_t index) override
  {
    log("onSceneUpdated " + std::to_string(unit) + " " + u8(category) + " " + std::to_string(index));
    return 0x80000009u;
  }
};

// Has its own find and addressText with the same signatures as those of RecordingReceiver. One
// class deriving from both interfaces could give them just one body, and meter lookups need
// different answers. It logs into the RecordingReceiver it is given, which it does not own and
// which must outlive it.
class MeterReceiver : public IScpClientMeterReceiver {
public:
  explicit MeterReceiver(RecordingReceiver* r) : m_R(r) {}
  // A failing code here makes find return it after logging, before the address is looked at.
  HResult findResult = 0;
  HResult find(std::int32_t* handle, const ScpUnicodeString& address) override
  {
    m_R->log("meterFind " + u8(address));
    if (hlib_failed(findResult)) return findResult;
    // Position 0 makes this a prefix test, and the 4 below skips "mtr:". So "mtr:3" gives handle 3
    // and "other" is refused. There is no upper limit: "mtr:8" succeeds here, and it is the
    // session that refuses it.
    if (u8(address).rfind("mtr:", 0) != 0) return 0x80000005u;
    *handle = std::atoi(u8(address).c_str() + 4);
    return 0;
  }
  HResult addressText(ScpUnicodeString* text, std::int32_t) override
  {
    (void)text->assign("mtr");
    return 0;
  }
  HResult onMeterData(std::int32_t unit, const std::uint8_t* bytes, std::int32_t count,
                      std::int32_t handle) override
  {
    m_R->log("onMeterData " + std::to_string(unit) + " " + std::to_string(count) + " " + std::to_string(handle));
    // Copies the bytes so that the test can read them after the call. A count of 0 gives an empty
    // vector.
    m_R->meterBytes.assign(bytes, bytes + count);
    m_R->meterCount = count;
    return 0;
  }
  HResult onMeterInfo(std::int32_t unit, const ScpMeterDescription& info, std::int32_t index) override
  {
    m_R->log("onMeterInfo " + std::to_string(unit) + " " + std::to_string(index) + " " + std::to_string(info.type));
    m_R->lastMeter = info;
    return 0;
  }
  HResult onMeterCount(std::int32_t unit, std::int32_t number) override
  {
    m_R->log("onMeterCount " + std::to_string(unit) + " " + std::to_string(number));
    return 0;
  }

private:
  RecordingReceiver* m_R;
};

// The context and the meter receiver hold plain pointers to members of this object. A copied or
// moved harness would still point into the one it came from, so keep it in place.
class ClientHarness {
public:
  RecordingReceiver receiver;
  MeterReceiver meter{&receiver};
  // Eight meters, so the valid meter indexes are 0 to 7.
  ScpSessionData session{8};
  ScpClientContext context;

  ClientHarness()
  {
    context.device = &receiver;
    context.parameter = &receiver;
    context.meter = &meter;
    context.session = &session;
  }

  // The keyword is token 1 of a plain line, the "command" value of a keyed one.
  HResult run(const std::string& line, std::int32_t unit = 0)
  {
    // Fetched anew for each line, because a format change gives the session another decoder. A
    // pointer kept from an earlier line would feed the wrong one.
    ScpAbstractDecoder* d = session.decoder();
    if (hlib_failed(scpDecodeLine(d, line.data(), line.size()))) return SCP_E_LINE;
    const ScpUnicodeString* keyword = nullptr;
    // A line that produced keys is a keyed one, and its command may stand anywhere, so it is
    // looked up by name. Without keys the words go by position, with the reply word at 0.
    if (d->keys().count() > 0) {
      const std::int32_t k = scpIndexOf(d->keys(), "command");
      keyword = k >= 0 ? d->values().at(static_cast<std::uint32_t>(k)) : nullptr;
    } else {
      keyword = d->values().at(1);
    }
    if (keyword == nullptr) return SCP_E_LINE;
    const IScpClientCommandFactory* f = scpFindClientFactory(*keyword);
    if (f == nullptr) return SCP_E_LINE;
    ScpClientCommand* cmd = f->create();
    if (cmd == nullptr) return SCP_E_ALLOC;
    // The result is saved first because the command is given back before returning. Release goes
    // through the factory that created the command.
    const HResult r = cmd->dispatch(unit, d->keys(), d->values(), context);
    (void)f->release(cmd);
    return r;
  }
};

}  // namespace scptest
