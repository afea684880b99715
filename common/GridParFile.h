// The parameter-file text form of the datum correction grids: a few header lines, then one
// line per third-order mesh with its eight-digit mesh code and the latitude and longitude
// corrections in arc-seconds at the mesh's south-west corner:
//
//   MeshCode dB(sec) dL(sec)
//   46303582  12.79799  -8.13354
//
// The header's text is not interpreted. Blank lines are skipped everywhere.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "common/DatumGrids.h"
#include "common/Messages.h"

// Header lines allowed before the first data line; a file with more is not a grid file.
inline constexpr int kMaxParHeaderLines = 64;

// Adds the nodes of bytes to nodes. kResultBadFormat with a short explanation in detail
// (and nodes unchanged) when a line after the header is not a data line, a mesh code is not
// a third-order code, a correction is not a plain number of less than 1000 seconds, or no
// data line follows the header.
ResultCode ReadGridParFile(std::span<const std::uint8_t> bytes, GridNodes& nodes,
                           std::string& detail);
