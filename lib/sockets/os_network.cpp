/*
 * Answers interface queries from Qt and time queries from the C library, looked up anew on each
 * call with no state kept in between. The system name that os_getNetworkInterfaces returns is the
 * key for the address and hardware address lookups. IPv4 values are plain integers with the first
 * part on top, the same form as QHostAddress::toIPv4Address, so they pass between the two without
 * byte swapping.
 */
#include "os_network.h"

#include "vsock_posix.h"

#include <QHostAddress>
#include <QNetworkAddressEntry>
#include <QNetworkInterface>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <ctime>

namespace {

constexpr HResult kOsNetFail = 0x80000000u;

HResult osNetFillTime(bool local, int* year, int* month, int* day, int* weekday, int* hour, int* minute,
                      int* second)
{
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  if (local) {
    // The _r variants fill the caller's own struct; the plain ones share a static buffer, which
    // would break calls from several threads.
    localtime_r(&now, &parts);
  } else {
    gmtime_r(&now, &parts);
  }
  // The C library counts years from 1900 and months from 0, so tm_year 124 and tm_mon 0 come out
  // as 2024 and 1.
  if (year != nullptr) *year = parts.tm_year + 1900;
  if (month != nullptr) *month = parts.tm_mon + 1;
  if (day != nullptr) *day = parts.tm_mday;
  if (weekday != nullptr) *weekday = parts.tm_wday;
  if (hour != nullptr) *hour = parts.tm_hour;
  if (minute != nullptr) *minute = parts.tm_min;
  if (second != nullptr) *second = parts.tm_sec;
  return 0;
}

}  // namespace

namespace OSSUPPORT {

IPAddress::IPAddress(const char* text)
{
  (void)parse(text);
}

HResult IPAddress::parse(const char* text)
{
  m_Value = 0;
  std::uint32_t value = 0;
  if (text == nullptr || vsock_parseIpv4(text, VSockIpv4LeadingZeros::Accept, &value) != VSOCK_OK) {
    return kOsNetFail;
  }
  m_Value = value;
  return 0;
}

std::string IPAddress::toString() const
{
  char text[16];
  std::snprintf(text, sizeof(text), "%u.%u.%u.%u", (m_Value >> 24) & 0xFF, (m_Value >> 16) & 0xFF,
                (m_Value >> 8) & 0xFF, m_Value & 0xFF);
  return text;
}

}  // namespace OSSUPPORT

HResult os_getNetworkInterfaces(std::vector<OSSUPPORT::NetworkInterface>* list)
{
  if (list == nullptr) {
    return kOsNetFail;
  }
  const auto interfaces = QNetworkInterface::allInterfaces();
  for (const QNetworkInterface& iface : interfaces) {
    const auto flags = iface.flags();
    if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
        !flags.testFlag(QNetworkInterface::CanMulticast) || flags.testFlag(QNetworkInterface::IsLoopBack)) {
      continue;
    }
    bool hasIpv4 = false;
    for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
      if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) {
        // One IPv4 address is enough; stopping here also keeps an interface with several addresses
        // from being listed more than once.
        hasIpv4 = true;
        break;
      }
    }
    if (hasIpv4) {
      list->push_back(OSSUPPORT::NetworkInterface{iface.name().toStdString(), iface.humanReadableName().toStdString()});
    }
  }
  return 0;
}

HResult os_getInterfaceAddress(const char* interfaceName, bool* automatic, OSSUPPORT::IPAddress* address,
                               OSSUPPORT::IPAddress* netmask, OSSUPPORT::IPAddress* gateway, void* unused)
{
  (void)unused;
  // Done before the name is checked, so the outputs are cleared even when the call fails.
  if (automatic != nullptr) *automatic = false;
  if (address != nullptr) (void)address->clear();
  if (netmask != nullptr) (void)netmask->clear();
  if (gateway != nullptr) (void)gateway->clear();
  if (interfaceName == nullptr) {
    return kOsNetFail;
  }
  const QNetworkInterface iface = QNetworkInterface::interfaceFromName(QString::fromUtf8(interfaceName));
  if (!iface.isValid()) {
    return 0;
  }
  for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
    // The isValid() test keeps the first match: once a value is stored, later IPv4 entries are
    // passed over. IPv6 entries are skipped by their protocol.
    if (address != nullptr && !address->isValid() && entry.ip().protocol() == QAbstractSocket::IPv4Protocol) {
      (void)address->setValue(entry.ip().toIPv4Address());
    }
    if (netmask != nullptr && !netmask->isValid() && entry.netmask().protocol() == QAbstractSocket::IPv4Protocol) {
      (void)netmask->setValue(entry.netmask().toIPv4Address());
    }
  }
  return 0;
}

HResult os_getMacAddress(const char* interfaceName, unsigned char* out, int n)
{
  if (interfaceName == nullptr || out == nullptr || n <= 0) {
    return kOsNetFail;
  }
  const QNetworkInterface iface = QNetworkInterface::interfaceFromName(QString::fromUtf8(interfaceName));
  if (!iface.isValid()) {
    return kOsNetFail;
  }
  // Qt gives the address as hex pairs with colons. Skipping empty parts turns an empty text into
  // no parts at all, so the whole buffer becomes 0.
  const QStringList parts = iface.hardwareAddress().split(QLatin1Char(':'), Qt::SkipEmptyParts);
  for (int i = 0; i < n; ++i) {
    out[i] = 0;
    if (i < parts.size()) {
      bool ok = false;
      // Base 16, so "1A" gives 26. With n = 8 and six parts the last two bytes stay 0; with n = 4
      // only the first four are returned.
      const unsigned value = parts.at(i).toUInt(&ok, 16);
      out[i] = ok ? static_cast<unsigned char>(value & 0xFF) : 0;
    }
  }
  return 0;
}

HResult os_getLocalTime(int* year, int* month, int* day, int* weekday, int* hour, int* minute, int* second)
{
  return osNetFillTime(true, year, month, day, weekday, hour, minute, second);
}

HResult os_getUtcTime(int* year, int* month, int* day, int* weekday, int* hour, int* minute, int* second)
{
  return osNetFillTime(false, year, month, day, weekday, hour, minute, second);
}
