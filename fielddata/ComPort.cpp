/*
 * Turns a port number into a Linux device name, opens that device through the platform's serial
 * port and reports a failure to the user.
 */
#include "fielddata/ComPort.h"

#include <cstdio>

#include "common/Messages.h"
#include "platform/SerialPort.h"
#include "platform/Settings.h"

namespace {

struct DeviceRange {
  int first;
  int last;
  const char* prefix;
};

constexpr DeviceRange kDefaultDevices[] = {
    {1, 10, "/dev/ttyUSB"},
    {11, 20, "/dev/ttyACM"},
    {21, 30, "/dev/ttyS"},
};

}  // namespace

// The profile is asked first, so it can rename a number inside 1-30 as well as add one outside.
// Without an entry, port 12 falls in the range from 11 and gives /dev/ttyACM1.
std::string ComPortDevice(int port) {
  char key[32];
  std::snprintf(key, sizeof key, "COM%d", port);
  std::string named = platform::Settings::Instance().GetString(kComPortSection, key, "");
  if (!named.empty()) return named;
  for (const DeviceRange& range : kDefaultDevices) {
    if (port >= range.first && port <= range.last) return range.prefix + std::to_string(port - range.first);
  }
  return {};
}

bool OpenComPort(int port, int baud) {
  const std::string device = ComPortDevice(port);
  platform::SerialOpenResult result;
  if (device.empty()) {
    // With no device to open, the port is closed here, so that a connection opened earlier does
    // not stay in use after the failure.
    platform::CloseSerialPort();
    result = {platform::SerialFailure::Open, "No such device"};
  } else {
    result = platform::OpenSerialPort(device, baud);
  }
  const char* format = nullptr;
  switch (result.failure) {
    case platform::SerialFailure::None: return true;
    case platform::SerialFailure::Open: format = "COM%d ポートのオープンに失敗しました。\n%s"; break;
    case platform::SerialFailure::ReadSettings: format = "COM%d ポートのDCB取得に失敗しました。\n%s"; break;
    case platform::SerialFailure::WriteSettings: format = "COM%d ポートのDCB設定に失敗しました。\n%s"; break;
    case platform::SerialFailure::Timeouts: format = "COM%d ポートのタイムアウト設定に失敗しました。\n%s"; break;
  }
  // Each format takes the port number first and the error text second.
  ShowWarning(format, port, result.errorText.c_str());
  return false;
}

std::size_t ReadComPort(std::uint8_t* buffer, std::size_t size) {
  return platform::ReadSerialPort(buffer, size);
}

void CloseComPort() { platform::CloseSerialPort(); }
