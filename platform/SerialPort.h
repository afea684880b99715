// The serial port of the process, on Qt SerialPort: at most one device open at a time,
// read without ever waiting. A failure gives the step that failed and the system's
// description of the error, and leaves the port closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

enum class SerialFailure { None, Open, ReadSettings, WriteSettings, Timeouts };

struct SerialOpenResult {
  SerialFailure failure = SerialFailure::None;
  std::string errorText;  // the system's description, in its words
};

// Opens device (a path such as "/dev/ttyUSB0") for reading and writing, not shared, as
// 8 data bits, no parity, one stop bit, no flow control at the given baud rate, with DTR
// and RTS raised where the device has such lines. Closes a port that is open first.
SerialOpenResult OpenSerialPort(const std::string& device, int baud);

// Up to size bytes that have already arrived; 0 when none are waiting or no port is open.
std::size_t ReadSerialPort(std::uint8_t* buffer, std::size_t size);

// Discards what is pending either way and closes; nothing when no port is open.
void CloseSerialPort();

bool IsSerialPortOpen();

}  // namespace platform
