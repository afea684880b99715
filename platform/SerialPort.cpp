#include "platform/SerialPort.h"

#include <QSerialPort>

#include <memory>

namespace platform {

namespace {

std::unique_ptr<QSerialPort>& Port() {
  static std::unique_ptr<QSerialPort> port;
  return port;
}

SerialOpenResult Fail(SerialFailure failure) {
  SerialOpenResult result{failure, Port()->errorString().toStdString()};
  Port()->close();
  Port().reset();
  return result;
}

}  // namespace

SerialOpenResult OpenSerialPort(const std::string& device, int baud) {
  CloseSerialPort();
  Port() = std::make_unique<QSerialPort>();
  QSerialPort& port = *Port();
  port.setPortName(QString::fromStdString(device));
  if (!port.open(QIODevice::ReadWrite)) return Fail(SerialFailure::Open);
  if (!port.setBaudRate(baud) || !port.setDataBits(QSerialPort::Data8) ||
      !port.setParity(QSerialPort::NoParity) || !port.setStopBits(QSerialPort::OneStop)) {
    return Fail(SerialFailure::WriteSettings);
  }
  if (!port.setFlowControl(QSerialPort::NoFlowControl)) return Fail(SerialFailure::WriteSettings);
  // A pseudo terminal or a USB adapter may have no modem lines: a receiver that needs them
  // powered gets them, one without does not care.
  port.setDataTerminalReady(true);
  port.setRequestToSend(true);
  port.clearError();
  return {};
}

std::size_t ReadSerialPort(std::uint8_t* buffer, std::size_t size) {
  QSerialPort* port = Port().get();
  if (port == nullptr || size == 0) return 0;
  // Picks up what the device holds without waiting; the event loop may have done so already.
  if (port->bytesAvailable() == 0) port->waitForReadyRead(0);
  const qint64 n = port->read(reinterpret_cast<char*>(buffer), static_cast<qint64>(size));
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

void CloseSerialPort() {
  if (!Port()) return;
  Port()->clear(QSerialPort::AllDirections);
  Port()->close();
  Port().reset();
}

bool IsSerialPortOpen() { return Port() != nullptr; }

}  // namespace platform
