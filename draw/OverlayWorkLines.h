// The work-file lines of the view's overlays: GyoDisp (coastline map), BlDisp (graticule),
// MeshDisp1 (regional mesh) and the older MeshDisp, which is read but never written.
//
// A line is "<key>=<values>" with comma-separated values; the Format functions give the
// whole line with its line feed, the Read functions take the values after the equals sign.
// A reader starts from the overlay's current settings, takes the line only when it has
// enough values (at most kMaxWorkLineValues are looked at), and applies the record through
// the overlay's SetSetting; it returns whether the line was taken.
#pragma once

#include <string>
#include <string_view>

class BlDraw;
class GyoDraw;
class MeshDraw;
struct BlGridSetting;
struct GyoDispSetting;
struct MeshDispSetting;

inline constexpr int kMaxWorkLineValues = 20;
inline constexpr const char* kGyoDispKey = "GyoDisp";
inline constexpr const char* kBlDispKey = "BlDisp";
inline constexpr const char* kMeshDisp1Key = "MeshDisp1";
inline constexpr const char* kMeshDispKey = "MeshDisp";

std::string FormatGyoDispLine(const GyoDispSetting& setting);
// At least 2 values: show and names; with more than 6 also the colours and styles.
bool ReadGyoDispLine(std::string_view values, GyoDraw& drawer);

std::string FormatBlDispLine(const BlGridSetting& setting);
// At least 9 values; the limits are taken as written in either display.
bool ReadBlDispLine(std::string_view values, BlDraw& drawer);

// datum, grid bits, label bits, transparency bits, last2, four colours, four styles.
std::string FormatMeshDisp1Line(const MeshDispSetting& setting);
// At least 13 values.
bool ReadMeshDisp1Line(std::string_view values, MeshDraw& drawer);
// The older form: 2 to 14 values set the second-order grid and codes; 15 or more also the
// third-order grid and codes, the two transparency flags, last2, the four colours and the
// four styles.
bool ReadMeshDispLine(std::string_view values, MeshDraw& drawer);
