// libFuzzer target: random lines through both line decoders into every
// server command (bind, completeness, execute, reply) and every client
// command (dispatch), with recording providers and receivers.
//
// Input: byte 0 bit 0 picks the line format (RAW or JSON), bit 1 makes the
// providers refuse; the rest is one or more lines separated by LF.

#include "scp_client_harness.h"
#include "scp_test_harness.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace scptest;

namespace {

void fuzzServer(ServerHarness& h, const ScpAbstractDecoder& d)
{
  for (const IScpServerCommandFactory* const* f = ScpServerCommandTable; *f != nullptr; ++f) {
    ScpServerCommand* cmd = (*f)->create();
    if (cmd == nullptr) continue;
    const HResult bound = cmd->bind(d.keys(), d.values());
    if (!hlib_failed(bound) && cmd->isComplete(SCP_ROLE_ARGUMENT | SCP_ROLE_REST)) {
      (void)cmd->execute(1, h.context);
      h.writeReply(*cmd, h.session.format() != 0);
    }
    (void)(*f)->release(cmd);
  }
}

void fuzzClient(ClientHarness& h, const ScpAbstractDecoder& d)
{
  for (const IScpClientCommandFactory* const* f = ScpClientCommandTable; *f != nullptr; ++f) {
    ScpClientCommand* cmd = (*f)->create();
    if (cmd == nullptr) continue;
    (void)cmd->dispatch(3, d.keys(), d.values(), h.context);
    (void)(*f)->release(cmd);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size < 1) return 0;
  const std::uint8_t mode = data[0];
  ServerHarness server;
  ClientHarness client;
  Param p;
  p.address = "P";
  p.xnum = 220;
  p.ynum = 3;
  server.provider.params.push_back(p);
  client.receiver.params = {"P"};
  client.receiver.xnum = 50;
  if ((mode & 2) != 0) {
    server.provider.refuseWrite = 0x80000009u;
    server.provider.refuseRead = {{1, 0}, {2, 1}};
    client.receiver.writeResult = 0x80000009u;
  }
  const std::uint32_t format = (mode & 1) != 0 ? 1 : 0;
  (void)server.session.setFormat(format);
  (void)client.session.setFormat(format);
  const char* text = reinterpret_cast<const char*>(data + 1);
  const std::size_t length = size - 1;
  std::size_t start = 0;
  while (start <= length) {
    std::size_t end = start;
    while (end < length && text[end] != '\n') ++end;
    ScpAbstractDecoder* sd = server.session.decoder();
    if (sd != nullptr && !hlib_failed(scpDecodeLine(sd, text + start, end - start))) fuzzServer(server, *sd);
    ScpAbstractDecoder* cd = client.session.decoder();
    if (cd != nullptr && !hlib_failed(scpDecodeLine(cd, text + start, end - start))) fuzzClient(client, *cd);
    // The undecoded form as well: a decoder that kept a damaged line. A
    // "scpmode format" line may have replaced the decoder.
    sd = server.session.decoder();
    if (sd != nullptr) {
      (void)sd->feedText(text + start, end - start);
      fuzzServer(server, *sd);
    }
    start = end + 1;
  }
  return 0;
}
