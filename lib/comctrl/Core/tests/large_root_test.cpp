// A whole-memory sync of one large root over 127.0.0.1: the link's blocks
// grow to carry it, the sync completes and the editor's root is then the
// console's byte for byte. No timing verdict: the bound is generous.
#include "comctrl_ConsolePeer.h"
#include "comctrl_MmsFieldFacade.h"
#include "comctrl_ServerUnit.h"

#include "comctrl_test_loop.h"
#include "comctrl_test_mms.h"
#include "os_support.h"
#include "vsock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

using namespace ComControl;

namespace {

// A root of channels x 4 KiB of uint32 values.
std::string largeRootDefinition(std::uint32_t channels)
{
  // Each channel holds 1024 values of 4 bytes, so 2048 channels make 2048 x 4096 = 8388608 bytes
  // of values.
  return "<function name=\"Big\" collections=\"2\" parameters=\"1\"><collections>"
         "<collection name=\"Ch\" arraysize=\"" +
         std::to_string(channels) +
         "\"><parameter name=\"V\" type=\"uint32_t\" arraysize=\"1024\">"
         "<default>0</default></parameter></collection></collections></function>";
}

// Writes a pattern into every value of the root through one image import.
bool largeRootFill(MMS::Field& field, std::uint32_t seed)
{
  std::uint32_t size = 0;
  if (hlib_failed(field.getImageSize(&size, "Big", nullptr, 0, true))) return false;
  std::vector<std::uint8_t> image(size);
  std::uint32_t written = 0;
  std::uint32_t dataBytes = 0;
  // Exporting first gives the import an image the field laid out itself, in which just the values
  // are replaced. The check of dataBytes against written keeps the unsigned subtraction below from
  // wrapping.
  if (hlib_failed(field.exportImage(image.data(), &written, size, "Big", nullptr, nullptr, 0, true, false,
                                    MMS::BYTE_ORDER_LITTLE, 0, false, nullptr)) ||
      hlib_failed(field.getDataSize(&dataBytes, "Big")) || dataBytes > written) {
    return false;
  }
  // The values are taken as the last dataBytes of the image; what precedes them stays as exported.
  // Adding the offset makes neighbouring values differ by 4, so data landing at the wrong place
  // shows in the comparison. The product wraps modulo 2^32: seed 3 gives 3668339987 + i.
  for (std::uint32_t i = written - dataBytes; i + 4 <= written; i += 4) {
    const std::uint32_t v = seed * 2654435761u + i;
    std::memcpy(&image[i], &v, 4);
  }
  return !hlib_failed(field.importImage(image.data(), written, nullptr, 0, "Big", nullptr, nullptr, 0, 7, false,
                                        MMS::IMPORT_NO_NOTICE, 0));
}

// The OS layer and the socket service for the test.
class LargeRootSync : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_EQ(os_init(), OS_OK);
    ASSERT_EQ(vsock_startService(), VSOCK_OK);
  }
  void TearDown() override
  {
    // Undoes SetUp in reverse order. GoogleTest runs this even when an assertion in SetUp failed.
    vsock_stopService();
    (void)os_exit();
  }
};

}  // namespace

TEST_F(LargeRootSync, EightMebibyteRootCompletes)
{
  const std::string xml = largeRootDefinition(2048);  // 8 MiB of values
  // The locks and the trigger are declared before the fields that receive their addresses, so they
  // are destroyed after them.
  ComCoreFieldLock editorLock;
  ComCoreFieldLock consoleLock;
  ComCoreFieldTrigger trigger;
  HResult r1 = 0;
  HResult r2 = 0;
  auto editorField = comCoreTextField(&trigger, &editorLock, "Big", xml, &r1);
  auto consoleField = comCoreTextField(&trigger, &consoleLock, "Big", xml, &r2);
  ASSERT_EQ(r1, 0u);
  ASSERT_EQ(r2, 0u);
  std::uint32_t dataBytes = 0;
  ASSERT_EQ(consoleField->getDataSize(&dataBytes, "Big"), 0u);
  ASSERT_EQ(dataBytes, 8u << 20);
  ASSERT_TRUE(largeRootFill(*consoleField, 3));
  MmsFieldFacade editorFacade(editorField.get(), 0x70);
  MmsFieldFacade consoleFacade(consoleField.get(), 0x60);
  ASSERT_EQ(editorFacade.attach(), 0u);
  ASSERT_EQ(consoleFacade.attach(), 0u);
  // The images must differ beforehand, or the equality at the end would hold without any sync.
  ASSERT_NE(comCoreFieldImage(*editorField), comCoreFieldImage(*consoleField));

  ConsolePeer peer;
  ConsolePeerConfig config;
  config.fields.push_back({"Big", "BIG", &consoleFacade});
  config.originId = 240;
  ASSERT_EQ(peer.start(config), 0u);
  LoopEditor editor(1);
  editor.runner.start(&editor);
  const HResult r = editor.call([&]() -> HResult {
    ServerUnit& u = editor.unit;
    VCOM::VComSocketAddress local;
    // The first nonzero result skips all later steps and becomes the result of the call. The field
    // name "Big" and the tag "BIG" match the entry given to the peer's config above.
    HResult x = u.initialize(0, 1, 1, 0, 0, local, &editor.runner, &editor, 0x100000);
    if (!x) x = u.setEventChannelName(0, "EVT");
    if (!x) x = u.setupEventMessenger(0, "EVT", &editor.filter, 240);
    if (!x) x = u.setMmsChannelName(0, "BIG");
    if (!x) x = u.setupMmsSynchronizer(0, "Big", &editorFacade, nullptr, 0, 240);
    VCOM::VComSocketAddress console;
    if (!x) x = console.setAddress(4, "127.0.0.1");
    if (!x) x = u.connect(console, peer.getPort());
    return x;
  });
  ASSERT_EQ(r, 0u);
  // A connect result of 0 does not yet mean the link is up, so the sync waits until both sides
  // report the connection.
  ASSERT_TRUE(loopWaitFor([&] { return editor.connected.load() && peer.isConnected(); }));

  // Direction 2 takes the console's memory, the side that was filled, over to the editor.
  ASSERT_EQ(editor.call([&]() { return editor.unit.startMmsSync(0, 2); }), 0u);
  ASSERT_TRUE(editor.waitOnline(300000)) << "the sync of an 8 MiB root did not complete";
  EXPECT_TRUE(editor.connected.load());
  EXPECT_EQ(comCoreFieldImage(*editorField), comCoreFieldImage(*consoleField));
}
