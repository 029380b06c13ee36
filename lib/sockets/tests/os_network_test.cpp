/*
 * Checks address parsing and the os_ calls for interfaces, hardware addresses and the clock,
 * taking QNetworkInterface as the reference for what the machine really has. Success is 0 and
 * refusal is 0x80000000u throughout. The tests share no state, so their order is free. Checks that
 * depend on the machine's interfaces are passed over or skipped where no suitable one exists.
 */
#include "os_network.h"

#include <gtest/gtest.h>

#include <QNetworkInterface>

#include <cstdint>

namespace {

TEST(OsIpAddress, ParseAndText)
{
  struct Row {
    const char* text;
    HResult result;
    std::uint32_t value;
  };
  const Row rows[] = {
      {"192.168.0.2", 0, 0xC0A80002u},
      {"0.0.0.1", 0, 1u},
      {"010.000.000.001", 0, 0x0A000001u},  // leading zeros are decimal
      {"256.1.1.1", 0x80000000u, 0},
      {"1.2.3", 0x80000000u, 0},
      {"", 0x80000000u, 0},
      // Trailing text and characters inside a number are refused.
      {"10.0.0.1 and more", 0x80000000u, 0},
      {"10.0.0.1.", 0x80000000u, 0},
      {"1x2.3.4.5", 0x80000000u, 0},
      {"+1.2.3.4", 0x80000000u, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    OSSUPPORT::IPAddress address(0x01020304u);
    EXPECT_EQ(address.parse(row.text), row.result);
    EXPECT_EQ(address.getValue(), row.value);
  }
  OSSUPPORT::IPAddress address("192.168.0.2");
  EXPECT_EQ(address.toString(), "192.168.0.2");
  EXPECT_TRUE(address.isValid());
  EXPECT_EQ(address.parse(nullptr), 0x80000000u);
  EXPECT_FALSE(address.isValid());
  EXPECT_EQ(OSSUPPORT::IPAddress(0xFFFFFFFFu).toString(), "255.255.255.255");
}

TEST(OsNetwork, InterfaceListHasNoLoopbackOrDownInterface)
{
  std::vector<OSSUPPORT::NetworkInterface> list;
  ASSERT_EQ(os_getNetworkInterfaces(&list), 0u);
  // An empty list is accepted: a machine may have no interface up besides loopback.
  for (const auto& entry : list) {
    SCOPED_TRACE(entry.name);
    const QNetworkInterface iface = QNetworkInterface::interfaceFromName(QString::fromStdString(entry.name));
    ASSERT_TRUE(iface.isValid());
    EXPECT_FALSE(iface.flags().testFlag(QNetworkInterface::IsLoopBack));
    EXPECT_TRUE(iface.flags().testFlag(QNetworkInterface::IsUp));
    EXPECT_TRUE(iface.flags().testFlag(QNetworkInterface::IsRunning));
  }
  EXPECT_EQ(os_getNetworkInterfaces(nullptr), 0x80000000u);
}

TEST(OsNetwork, InterfaceAddressOfLoopbackAndOfUnknownNames)
{
  QString loopbackName;
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
    if (iface.flags().testFlag(QNetworkInterface::IsLoopBack)) {
      loopbackName = iface.name();
      break;
    }
  }
  // The start values differ from the expected zeros and false, so those can only come from the
  // call.
  bool automatic = true;
  OSSUPPORT::IPAddress address(1u);
  OSSUPPORT::IPAddress netmask(1u);
  OSSUPPORT::IPAddress gateway(1u);
  if (!loopbackName.isEmpty()) {
    ASSERT_EQ(os_getInterfaceAddress(loopbackName.toUtf8().constData(), &automatic, &address, &netmask, &gateway),
              0u);
    EXPECT_EQ(address.toString(), "127.0.0.1");
    EXPECT_EQ(netmask.toString(), "255.0.0.0");
    EXPECT_EQ(gateway.getValue(), 0u);
    EXPECT_FALSE(automatic);
  }

  // Set again because the loopback part may have left false here. An unknown name is no error: the
  // call returns 0 and clears the outputs, while a null name is refused.
  automatic = true;
  (void)address.setValue(1);
  EXPECT_EQ(os_getInterfaceAddress("no-such-interface0", &automatic, &address, &netmask, &gateway), 0u);
  EXPECT_EQ(address.getValue(), 0u);
  EXPECT_EQ(netmask.getValue(), 0u);
  EXPECT_FALSE(automatic);
  EXPECT_EQ(os_getInterfaceAddress(nullptr, &automatic, &address, &netmask, &gateway), 0x80000000u);
}

TEST(OsNetwork, MacAddressFillsTheRestWithZeros)
{
  unsigned char bytes[8];
  EXPECT_EQ(os_getMacAddress(nullptr, bytes, 6), 0x80000000u);
  EXPECT_EQ(os_getMacAddress("lo", nullptr, 6), 0x80000000u);
  EXPECT_EQ(os_getMacAddress("lo", bytes, 0), 0x80000000u);
  // Unlike os_getInterfaceAddress, an unknown name is an error here.
  EXPECT_EQ(os_getMacAddress("no-such-interface0", bytes, 6), 0x80000000u);

  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
    const QStringList parts = iface.hardwareAddress().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (parts.size() != 6) {
      continue;
    }
    SCOPED_TRACE(iface.name().toStdString());
    // The 0xAA fill proves that bytes 6 and 7, beyond the 6-byte address, are zeroed by the call.
    for (unsigned char& b : bytes) {
      b = 0xAA;
    }
    ASSERT_EQ(os_getMacAddress(iface.name().toUtf8().constData(), bytes, 8), 0u);
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(bytes[i], parts.at(i).toUInt(nullptr, 16));
    }
    EXPECT_EQ(bytes[6], 0);
    EXPECT_EQ(bytes[7], 0);
    // One matching interface is enough; returning also avoids the skip below.
    return;
  }
  GTEST_SKIP() << "no interface with a 6-byte hardware address";
}

TEST(OsNetwork, TimeFillsOnlyTheGivenFields)
{
  int hour = -1;
  EXPECT_EQ(os_getLocalTime(nullptr, nullptr, nullptr, nullptr, &hour, nullptr, nullptr), 0u);
  EXPECT_GE(hour, 0);
  EXPECT_LE(hour, 23);

  // Fields for which 0 is a valid result start at -1; year, month and day can start at 0, which
  // fails their lower bounds.
  int year = 0, month = 0, day = 0, weekday = -1, minute = -1, second = -1;
  hour = -1;
  EXPECT_EQ(os_getUtcTime(&year, &month, &day, &weekday, &hour, &minute, &second), 0u);
  EXPECT_GE(year, 2024);
  EXPECT_GE(month, 1);
  EXPECT_LE(month, 12);
  EXPECT_GE(day, 1);
  EXPECT_LE(day, 31);
  EXPECT_GE(weekday, 0);
  EXPECT_LE(weekday, 6);
  EXPECT_GE(minute, 0);
  // 60 leaves room for a leap second.
  EXPECT_LE(second, 60);
}

}  // namespace
