// The projection file (".prj") beside a shapefile: one line of well-known text naming the
// coordinate system. Recognition is by fixed prefixes of the system's name, not by a WKT
// parser: geographic systems on JGD2000, JGD2011, WGS84 and the Tokyo datum, the nineteen
// plane rectangular zones of Japan on those datums and northern UTM zones. The writers give
// the one-line text other GIS programs write for the same systems.
//
// Codes are those of the layer's coordinate description: datum 1 Tokyo, 2 JGD2000,
// 3 JGD2011, 4 WGS84; coordinate kind 1 geographic, 2 plane rectangular, 4 UTM; unit
// 1 degree, 2 metre. Setting a layer from what was read is the layer's (layers/LayerPrj).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "common/Messages.h"

// The longest first line taken from a projection file.
inline constexpr std::size_t kPrjLineChars = 1023;

// What a projection file sets; 0 in a field leaves the layer's value as it is.
struct PrjCoordinates {
  int datum = 0;
  int coordinateKind = 0;
  int unit = 0;
  int planeZone = 0;
  int utmZone = 0;
  bool southernUtm = false;  // a southern UTM zone was refused
};

// True when the bytes begin with a projected or geographic system.
bool IdentifyPrj(std::span<const std::uint8_t> bytes);

// Reads the first line of the bytes. 1 when understood, or when the line names neither a
// projected nor a geographic system (nothing set); 14 for no line, a datum or system not
// known, or a southern UTM zone (southernUtm set). Shows nothing.
ResultCode ParsePrj(std::span<const std::uint8_t> bytes, PrjCoordinates& out);

// Reads the first line of the file at path with ParsePrj. 10 when the file cannot be
// opened; a southern UTM zone is reported with its warning.
ResultCode ReadPrjFile(const std::string& path, PrjCoordinates& out);

// The line written for each kind; empty when nothing is written (datum outside 1-4, a
// plane zone outside 1-19 or on WGS84, a UTM zone outside 1-60 or data below the equator).
std::string MakeGeographicPrj(int datum);
std::string MakePlanePrj(int datum, int zone);
std::string MakeUtmPrj(int datum, int zone, double minY);

// By coordinate kind: geographic, plane rectangular or UTM (minY the data's southern edge);
// empty for any other kind.
std::string MakePrjFor(int coordinateKind, int datum, int planeZone, int utmZone, double minY);

// Writes text safely as the projection file at path: 1 written, 0 not written (empty text,
// or the file could not be written, which is reported).
int WritePrjFile(const std::string& path, const std::string& text);
