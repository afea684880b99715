// The GPS receiver's port by its number in the dialog ("COM1" is 1), on the serial port of
// the platform. Numbers stand for Linux devices through one table: the profile section
// "ComPorts" may name a device for "COM<n>"; otherwise 1-10 are /dev/ttyUSB0-9 (USB serial
// adapters, the usual receiver), 11-20 /dev/ttyACM0-9 (receivers that are USB modems) and
// 21-30 /dev/ttyS0-9 (built-in ports).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr const char* kComPortSection = "ComPorts";

// The device of a port number; empty for a number outside 1-30 that the profile does not
// name.
std::string ComPortDevice(int port);

// True when the port is open and set up; otherwise the failure was shown in a warning
// ("COM%d ポート...に失敗しました。" and the system's error text) and the port is closed.
bool OpenComPort(int port, int baud);

// The bytes already waiting, at most size; never waits.
std::size_t ReadComPort(std::uint8_t* buffer, std::size_t size);

void CloseComPort();
