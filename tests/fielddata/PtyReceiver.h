// A GPS receiver stand-in: a pseudo-terminal whose device the program opens as its serial
// port (named for a COM number in the profile section of the port table) while the test
// writes the receiver's bytes into the other end.
#pragma once

#include <string>

namespace nmeafixtures {

class PtyReceiver {
 public:
  // Opens the pair and names its device for port in the profile.
  explicit PtyReceiver(int port);
  ~PtyReceiver();
  PtyReceiver(const PtyReceiver&) = delete;
  PtyReceiver& operator=(const PtyReceiver&) = delete;

  bool ok() const { return master_ >= 0; }
  const std::string& device() const { return device_; }
  // Writes bytes as the receiver sends them.
  void Send(const std::string& bytes);

 private:
  int master_ = -1;
  int slave_ = -1;
  int port_;
  std::string device_;
};

}  // namespace nmeafixtures
