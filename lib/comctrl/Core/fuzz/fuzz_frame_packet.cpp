// Frames and packets from the peer: the bytes go through the multiplexer to
// the event, file-transfer and memory-sync handlers, and straight into every
// packet parser.
#include "comctrl_ConsoleNetworkProtocol.h"
#include "comctrl_ESP.h"
#include "comctrl_EventMessenger.h"
#include "comctrl_FileTransferer.h"
#include "comctrl_MmsSynchronizer.h"
#include "comctrl_test_field.h"

#include "hlib_variant.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

class FuzzSocket : public ComControl::IEspSocket {
public:
  HResult read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* got) override
  {
    // Hands out at most what is left of the input. Once pos reaches size the read still succeeds
    // but reports 0 bytes.
    const std::size_t n = std::min<std::size_t>(count, size - pos);
    std::memcpy(buffer, data + pos, n);
    pos += n;
    *got = static_cast<std::uint32_t>(n);
    return 0;
  }
  HResult write(const std::uint8_t*, std::uint32_t count, std::uint32_t* written) override
  {
    *written = count;
    return 0;
  }
  // A constant, so the sending side never runs out of room, and write above accepts whatever it is
  // given.
  std::uint32_t getSendSpace() override { return 15000; }
  void close() override {}
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t pos = 0;
};

class FuzzExecutor : public ComControl::IEventExecutor {
public:
  HResult execute(std::uint32_t, const char*, const char*) override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  using namespace ComControl;
  // Every parser on the raw bytes (as one packet).
  const auto n = static_cast<std::uint32_t>(size);
  cnpEventMsg e;
  (void)cnpParseEvent(data, n, CNP_EVENT_REQ, &e);
  cnpFileMsg f;
  for (std::uint32_t c : {CNP_SEND_FILE_REQ, CNP_FILE_DATA_REQ, CNP_FILE_DATA_RES, CNP_DELETE_FILE_REQ}) {
    (void)cnpParseFileMsg(data, n, c, &f);
  }
  cnpDirSyncMsg d;
  (void)cnpParseDirSyncMsg(data, n, CNP_SYNC_START_REQ, &d);
  // A packet header is nine bytes, and cnpBeginParse is given no length, so shorter inputs must
  // not reach it.
  if (size >= 9) {
    cnpParseState st;
    (void)cnpBeginParse(data, &st);
    // The size in the parse state can only come from the packet's own bytes. Cutting it to n keeps
    // the readers inside the input, even when the header claims more.
    if (st.size > n) st.size = n;
    HVariant v;
    std::uint32_t values[8];
    // Each successful read moves the state on to the next parameter. The loop ends with the first
    // failure, which is also how the end of the packet shows.
    while (!hlib_failed(cnpGetDataValueForSetPrm(data, &st, &v))) {}
    (void)cnpBeginParse(data, &st);
    if (st.size > n) st.size = n;
    // The 8 is the capacity of values, so a parameter with more elements is refused instead of
    // written past the array.
    while (!hlib_failed(cnpGetDataValue(data, &st, CNP_U32, values, 8))) {}
  }

  // The same bytes as a stream of frames.
  static ComCoreFakeField field({"Mixing", "MixingB"}, 16);
  // The socket and the handlers are new for each input, while the field above is static and
  // carries its values from one input to the next.
  FuzzSocket socket;
  socket.data = data;
  socket.size = size;
  FuzzExecutor exec;
  EventMessenger events;
  FileTransferer files;
  MmsSynchronizer mms;
  (void)events.setTag("EEVT");
  (void)events.setup("EVT", &exec, 240);
  (void)files.setTag("d000");
  files.init(false, nullptr, 0);
  (void)files.setup("SceneA", nullptr, 240);
  (void)mms.setTag("MMIX");
  mms.setOwner(size % 2 == 0, nullptr);
  (void)mms.setup("Mixing", &field, nullptr, 0, 240);
  // Declared after the socket and the handlers, so it is destroyed before the objects attached to
  // it.
  ESP esp(3, 4096);
  (void)esp.attach(&socket);
  (void)events.attach(&esp);
  (void)files.attach(&esp);
  (void)mms.attach(&esp);
  (void)esp.setChannel(0, "EEVT", &events);
  (void)esp.setChannel(1, "d000", &files);
  (void)esp.setChannel(2, "MMIX", &mms);
  for (std::uint32_t i = 0; i < 3; ++i) (void)esp.enableChannel(i);
  // The size test comes first because an empty input has no data[0]. An odd first byte starts a
  // sync before the stream is read.
  if (size > 0 && data[0] & 1) (void)mms.startSync(true);
  // At most four rounds, so an input that is not fully read cannot hang the run.
  for (int i = 0; i < 4 && socket.pos < socket.size; ++i) {
    (void)esp.onReceived();
    (void)esp.onSent();
  }
  return 0;
}
