// PrintSetting: the print settings the map view keeps (print mode, scale, page numbers,
// margins, print range and whether the range is shown), their value in the work file, and
// the checks of the print settings dialog.
//
// The work-file value carries the printer's paper size and orientation beside the settings;
// they belong to the printer, so the reader hands them back instead of storing them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/FPoint.h"
#include "furniture/PrinterDevice.h"

struct PrintSetting {
  int mode = 0;           // 0 one page, 1 by scale over pages, 2 as the screen hard copy
  int scale = 25000;      // denominator for mode 1 (modes 0 and 2 store the one used)
  int pageNumbers = 0;    // mode 1 prints "page / count" under each page
  Margins margins{};      // mm from the paper edge, by MarginSide
  FRECT range{};          // display coordinates; empty (all 0) when there is none
  int rangeShown = 0;

  friend bool operator==(const PrintSetting&, const PrintSetting&) = default;
};

inline constexpr const char* kPrintEnvKey = "PrintEnv";
// The printer's paper as the work file keeps it (the printer driver's codes; 0 leaves the
// printer's own).
struct PaperChoice {
  int paperSize = 0;
  int orientation = 0;
  friend bool operator==(const PaperChoice&, const PaperChoice&) = default;
};

// The value of the "PrintEnv" line: fourteen fields, the range in longitude and latitude
// (converted from Web Mercator display), margins with one decimal.
std::string WritePrintEnvValue(const PrintSetting& setting, const PaperChoice& paper);
// Applies a "PrintEnv" value in groups, each only when the value is long enough: mode (0 to
// 2) and a positive scale from 2 fields; range and its flag from 8; margins from 12; the
// paper from 14 (returned, for the printer). A field that is not a number reads as 0.
std::optional<PaperChoice> ReadPrintEnvValue(std::string_view value, PrintSetting& setting);

// The scales the print settings accept.
inline constexpr double kMinPrintScale = 100.0;
inline constexpr double kMaxPrintScale = 400000000.0;
// At least this much of the printable size must stay between opposite margins (mm).
inline constexpr double kMinPrintableLeft = 50.0;

struct PrintCheck {
  bool ok = false;
  std::string message;
  bool scaleRefused = false;  // the refusal was the scale's
  int scale = 0;
  Margins margins{};
};
// The checks of the print settings dialog in their order: the scale text, each margin text
// (by MarginSide), then, when the printable size in mm is known, the margins against it.
PrintCheck CheckPrintSettings(std::string_view scaleText, const std::array<std::string, 4>& marginTexts,
                              std::optional<std::pair<double, double>> printableMm);
