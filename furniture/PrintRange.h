// The print range: the part of the map that printing and the print image use. This part
// holds the range made from the paper: the world rectangle that one printable page covers at
// a scale, centred on a point of the map.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/FPoint.h"
#include "common/Messages.h"
#include "furniture/PrinterDevice.h"

// The range that fills the printable area less the margins (mm) at 1 : scale, centred on
// centre (world coordinates of the display: degrees, or Web Mercator metres). None without a
// printer or when the margins leave no page.
std::optional<FRECT> PrintRangeFromPaper(const PrinterDevice& printer, const Margins& margins,
                                         int scale, const FPOINT& centre);

// The print-range file: its first line "PrintArea=xmin,ymin,xmax,ymax" in longitude and
// latitude (JGD2011 degrees). The line of a range in display coordinates, with its newline.
inline constexpr const char* kPrintAreaKey = "PrintArea";
std::string PrintAreaLine(const FRECT& range);
// The range of a first line, in display coordinates: the key compared without regard to
// case, blanks around the key and the values allowed. None when the key is another, fewer
// than four values follow, or a value lies outside longitude (-180 to 360 degrees, east of
// the date line written either way) or latitude (-90 to 90).
std::optional<FRECT> ReadPrintAreaLine(std::string_view line);
inline constexpr double kPrintAreaMinLon = -180.0;
inline constexpr double kPrintAreaMaxLon = 360.0;
inline constexpr double kPrintAreaMaxLat = 90.0;

// The first line of a print-range file is read up to this many bytes.
inline constexpr std::size_t kMaxPrintAreaLineBytes = 9999;
// Reads the first line of the print-range file at path (at most kMaxPrintAreaLineBytes,
// so that a huge file costs nothing): kResultCannotOpen for anything but a readable regular
// file (a pipe or device is never waited on); else kResultSuccess, with range set when the
// line holds one (ReadPrintAreaLine).
ResultCode ReadPrintAreaFile(const std::string& path, std::optional<FRECT>& range);

// The corner of the print range typed in the print range dialog, checked against the
// opposite corner when it is known: the upper-left corner must stay more than 1e-6 degrees
// west of and north of the lower-right one (and the other way round). Degrees.
inline constexpr double kMinCornerGap = 1e-6;
bool IsUpperLeftCornerValid(const FPOINT& corner, const FRECT& lonLatRange, bool lowerRightKnown);
bool IsLowerRightCornerValid(const FPOINT& corner, const FRECT& lonLatRange, bool upperLeftKnown);
