/*
 * Works out which part of the map a printed page covers, and carries such a range to and from a
 * one-line text form. Ranges are held in display coordinates, while the text holds longitude and
 * latitude, so the writer and the reader convert when the display is Web Mercator.
 * ReadPrintAreaFile isolates the first line and leaves its meaning to ReadPrintAreaLine. The two
 * corner checks stand apart and compare degrees.
 */
#include "furniture/PrintRange.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/CsvFields.h"
#include "common/FileUtil.h"
#include "common/MapScale.h"
#include "common/MercatorDisplay.h"
#include "common/TextHelpers.h"
#include "common/WebMercator.h"

std::optional<FRECT> PrintRangeFromPaper(const PrinterDevice& printer, const Margins& margins,
                                         int scale, const FPOINT& centre) {
  if (!printer.Available() || scale <= 0) return std::nullopt;
  const PrinterMetrics m = printer.Metrics();
  if (m.dpi <= 0) return std::nullopt;
  const std::array<int, 4> d = MarginsToDevice(m, margins);
  const bool mercator = MercatorDisplayFlag();
  // The dots per map unit depend on latitude, so a centre in Web Mercator metres is turned back
  // into degrees first.
  const double latitude = ClampMercatorLat(mercator ? MercatorYToLat(centre.y) : centre.y);
  double px = 0.0;
  double py = 0.0;
  ScaleToPixelsPerUnit(latitude, scale, m.dpi, mercator, px, py);
  const double width = m.printableWidth - d[kMarginLeft] - d[kMarginRight];
  const double height = m.printableHeight - d[kMarginTop] - d[kMarginBottom];
  // Written as !(px > 0.0) so that NaN is refused too; px and py are divisors just below.
  if (!(px > 0.0) || !(py > 0.0) || width <= 0.0 || height <= 0.0) return std::nullopt;
  // Half the page in map units: 4000 dots at 2 dots per unit cover 2000 units, so the range
  // reaches 1000 to either side of the centre.
  const double hw = width / px / 2.0;
  const double hh = height / py / 2.0;
  return FRECT{centre.x - hw, centre.y - hh, centre.x + hw, centre.y + hh};
}

std::string PrintAreaLine(const FRECT& range) {
  FRECT r = range;
  if (MercatorDisplayFlag()) MercatorRectToLonLat(range, r);
  char text[256];
  std::snprintf(text, sizeof text, "%s=%.8f,%.8f,%.8f,%.8f\n", kPrintAreaKey, r.xmin, r.ymin,
                r.xmax, r.ymax);
  return text;
}

std::optional<FRECT> ReadPrintAreaLine(std::string_view line) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const std::string key = TrimText(std::string(line.substr(0, equals)));
  if (!EqualsIgnoreCase(key, kPrintAreaKey)) return std::nullopt;
  std::vector<std::string> fields;
  constexpr int kMaxFields = 16;
  // Fields after the fourth are ignored.
  if (SplitCsvLine(TrimText(std::string(line.substr(equals + 1))), kMaxFields, fields) < 4) {
    return std::nullopt;
  }
  double v[4];
  for (int i = 0; i < 4; ++i) {
    // Text that is no number reads as 0 and passes the check; "nan" fails both comparisons and is
    // refused.
    v[i] = std::strtod(TrimText(fields[static_cast<std::size_t>(i)]).c_str(), nullptr);
    // Values outside these would be written back as lines that do not read (1e308 has 309
    // digits) and put the range where no map is.
    const bool longitude = i % 2 == 0;
    const bool inside = longitude ? v[i] >= kPrintAreaMinLon && v[i] <= kPrintAreaMaxLon
                                  : v[i] >= -kPrintAreaMaxLat && v[i] <= kPrintAreaMaxLat;
    if (!inside) return std::nullopt;
  }
  FRECT r{v[0], v[1], v[2], v[3]};
  // The source is a copy because r is also the destination.
  if (MercatorDisplayFlag()) LonLatRectToMercator(FRECT(r), r);
  return r;
}

ResultCode ReadPrintAreaFile(const std::string& path, std::optional<FRECT>& range) {
  range.reset();
  std::unique_ptr<std::FILE, decltype(&std::fclose)> in(OpenRegularFileForReading(path), &std::fclose);
  if (in == nullptr) return kResultCannotOpen;
  std::string line(kMaxPrintAreaLineBytes, '\0');
  line.resize(std::fread(line.data(), 1, line.size(), in.get()));
  // Without a newline find gives npos, the largest size, so min keeps the whole text.
  line.resize(std::min(line.size(), line.find('\n')));
  range = ReadPrintAreaLine(line);
  return kResultSuccess;
}

// With the opposite corner unknown there is nothing to compare, so the point passes.
bool IsUpperLeftCornerValid(const FPOINT& p, const FRECT& r, bool lowerRightKnown) {
  return !lowerRightKnown || (r.xmax - p.x > kMinCornerGap && p.y - r.ymin > kMinCornerGap);
}

bool IsLowerRightCornerValid(const FPOINT& p, const FRECT& r, bool upperLeftKnown) {
  return !upperLeftKnown || (p.x - r.xmin > kMinCornerGap && r.ymax - p.y > kMinCornerGap);
}
