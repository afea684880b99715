/*
 * Opens a pseudo-terminal pair, enters the slave's device name in the settings under a COM number,
 * writes test bytes into the master, and on destruction removes the entry and closes both ends.
 */
#include "tests/fielddata/PtyReceiver.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "fielddata/ComPort.h"
#include "platform/Settings.h"

namespace nmeafixtures {

PtyReceiver::PtyReceiver(int port) : port_(port) {
  char name[256] = {};
  termios raw{};
  cfmakeraw(&raw);
  // On failure both handles stay -1, so ok() is false and no entry is made.
  if (openpty(&master_, &slave_, name, &raw, nullptr) != 0) {
    master_ = slave_ = -1;
    return;
  }
  device_ = name;
  platform::Settings::Instance().SetString(kComPortSection, "COM" + std::to_string(port_), device_);
}

PtyReceiver::~PtyReceiver() {
  platform::Settings::Instance().Remove(kComPortSection, "COM" + std::to_string(port_));
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
}

void PtyReceiver::Send(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write may take part of the bytes, so the loop sends the rest.
    const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    ASSERT_GT(n, 0);
    done += static_cast<std::size_t>(n);
  }
  ::tcdrain(master_);
}

}  // namespace nmeafixtures
