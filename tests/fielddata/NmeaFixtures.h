// NMEA sentences for the receiver tests, made by an independent program (Debian's python3):
// checksums by the exclusive-or of the bytes between "$" and "*", angles in ddmm.mmmm, and
// the expected instants by python's calendar.
#pragma once

#include <string>
#include <vector>

namespace nmeafixtures {

// "$<body>*HH\r\n" with the checksum python computes.
std::string Sentence(const std::string& body);

// One position of a replayed drive: degrees, metres and seconds since 1970 UTC.
struct DrivePoint {
  double lon = 0.0;
  double lat = 0.0;
  double altitude = 0.0;
  long long time = 0;
};

// A drive across Tokyo, from Shinjuku past the Imperial Palace to Tokyo station and on to
// Kasai, one RMC and one GGA a second, with noise between them: sentences with a wrong
// checksum and sentences of other types and talkers. The first fix and the last are "no fix" (quality 0, status V).
struct Drive {
  std::string log;                  // every byte the receiver sends
  std::vector<DrivePoint> points;   // the valid fixes, in order
};
Drive MakeTokyoDrive(int seconds);

}  // namespace nmeafixtures
