// The legend's contents apart from its window: a heading and a column of items, each a
// style sample and its name. Here are the layout that gives the window its natural size,
// the screen picture, the scaled drawing (enlarged windows, printed pages and print
// images), the one-line text form in its three generations ("Legend2", "Legend1" and the
// oldest "Legend"), and the legend files that hold one such line.
//
// Sizes are device pixels. The window keeps a one-pixel border: the natural size includes
// it, the picture the window shows is the client picture framed by that border. Texts are
// UTF-8; legend files and work files are CP932.
#pragma once

#include <QImage>
#include <QSize>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/FontInfo.h"
#include "common/Messages.h"
#include "draw/controls/Legend.h"
#include "platform/DeviceCoords.h"

namespace platform {
class Dc;
}

// Geometry of the screen drawing.
inline constexpr int kLegendMargin = 8;            // left and top margin
inline constexpr int kLegendSampleWidth = 21;      // point and polygon samples
inline constexpr int kLegendLineSampleWidth = 53;  // every sample once a line item is there
inline constexpr int kLegendSampleHeight = 17;
inline constexpr int kLegendSampleGap = 8;         // between the sample and the name
inline constexpr int kLegendRowGap = 4;            // extra space below each row
inline constexpr int kLegendBorder = 1;            // the window's border, each side

// The editor composes at most this many items.
inline constexpr int kMaxEditorLegendItems = 65;
// A "Legend2" line may announce at most this many items.
inline constexpr int kMaxLegendLineItems = 1000;
// The readers split a line into at most these many fields: 6 × 80 + 20, so a line gives
// back at most 80 items.
inline constexpr int kLegend2MaxFields = 500;
inline constexpr int kLegend1MaxFields = 240;
// A legend file's first line is read up to this many bytes.
inline constexpr std::size_t kLegendFileLineBytes = 9999;

inline constexpr const char* kLegendKey = "Legend";
inline constexpr const char* kLegend1Key = "Legend1";
inline constexpr const char* kLegend2Key = "Legend2";
inline constexpr const char* kDefaultLegendTitle = "凡 例";

struct LegendContent {
  std::string title = kDefaultLegendTitle;
  FontInfo titleStyle;  // heading font and colour
  FontInfo itemStyle;   // item names; its background colour is the whole legend's
  std::vector<Legend> items;

  // A new legend: the default styles, the heading bold.
  LegendContent();
  bool operator==(const LegendContent&) const = default;

  bool HasLineItem() const;
};

// The screen layout.
struct LegendLayout {
  bool hasLineItem = false;
  int sampleWidth = kLegendSampleWidth;  // a
  int textWidth = 0;                     // b
  int textHeight = 0;                    // h
  QSize window;                          // (a + b + 26) × (h + 4n + 12), border included
  QSize client;                          // the window less its border
};
LegendLayout MeasureLegend(const LegendContent& legend);

// The client picture of the layout, drawn at its width (heading centred, rows below).
QImage RenderLegendClient(const LegendContent& legend, const QSize& client);
// The picture the window shows: the client picture inside the one-pixel black border.
QImage FrameLegendPicture(const QImage& client);
// The enlarged client picture of size: background, then the scaled drawing into
// (1, 1, width − 1, height − 1) at 109 dpi; naturalClient is the client size of the layout.
QImage RenderEnlargedLegendClient(const LegendContent& legend, const QSize& size, const QSize& naturalClient);

// The scaled drawing into x, y, w, h at dpi for the samples; naturalClient as above.
void DrawLegendScaledContent(platform::Dc& dc, const LegendContent& legend, int x, int y, int w, int h,
                             int dpi, const QSize& naturalClient);
// The legend on a printed page or print image in rect (L, T, R, B): background, the
// scaled drawing inset by half the pen and, with frame, a black frame of pen width
// trunc(dpi / 109).
void DrawScaledLegend(platform::Dc& dc, const RECT& rect, int dpi, bool frame, const LegendContent& legend,
                      const QSize& naturalClient);

// The "Legend2" form: "key=" and the value, with the window rectangle (client coordinates
// of the main window) and the visibility; ends in a line feed. Face names are written as
// they are.
std::string FormatLegendLine(std::string_view key, const LegendContent& legend, const RECT& window, bool visible);

// The parsers of a value already split into fields. They return the number of fields used
// (the index of the field after the items, where the rectangle follows), or 0 when the
// value is refused; out is changed only when accepted.
int ParseLegend2(const std::vector<std::string>& fields, LegendContent& out);
int ParseLegend1(const std::vector<std::string>& fields, LegendContent& out);
// The oldest form: fields 0-14 and groups of four from field 15; false when refused.
bool ParseLegendOld(const std::vector<std::string>& fields, LegendContent& out);

// Writes the legend file: its one "Legend2" line. kResultCannotOpen when it cannot be
// written; an existing file is replaced only by a complete one.
ResultCode WriteLegendFile(const std::filesystem::path& path, const LegendContent& legend, const RECT& window,
                           bool visible);
// Reads the first line of a legend file. kResultCannotOpen when the file cannot be opened;
// kResultBadFormat when the line is not a "Legend1" or "Legend2" line that its parser
// accepts (nothing is reported for that); kResultSuccess with out replaced (the rectangle
// and visibility are not used).
ResultCode ReadLegendFile(const std::filesystem::path& path, LegendContent& out);
// The same on the line's bytes (CP932), for the file and for tests.
ResultCode ReadLegendFileLine(std::string_view cp932Line, LegendContent& out);

// What the item editor remembers for the whole run of the program, shared by every
// document: the item that seeds a new item (the last one added or changed with OK), and the
// last colour and style codes of each kind, taken when an item's kind is switched.
struct LegendKindValues {
  platform::Colour colour = 0;
  std::int32_t style = 0;
  platform::Colour borderColour = 0;
  std::int32_t borderStyle = 0;
  friend bool operator==(const LegendKindValues&, const LegendKindValues&) = default;
};

struct LegendItemMemory {
  Legend lastItem;
  // By kind: point, line, polygon.
  LegendKindValues kinds[3];

  LegendItemMemory();
  // The values of a run's start.
  void Reset();
  static LegendItemMemory& Get();
};
