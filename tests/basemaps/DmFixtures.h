// DM files for the tests, made by python from their record layout (dm_fixture.py beside
// this file), so that the columns the reader expects are checked against an independent
// writer of them.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace dmfixtures {

// Runs body after the helpers of dm_fixture.py; body ends with out([...]). The bytes it
// wrote (empty when python failed).
std::string Make(const std::string& body);

inline std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A sheet of a few hundred elements of every kind in zone 9 near Tokyo station
// (lower left X -36000 north, Y -6000 east, metres): roads, buildings, rivers, contours,
// a railway, circles, arcs, symbols, control points and annotations.
std::string SampleSheet(int elements = 300);

}  // namespace dmfixtures
