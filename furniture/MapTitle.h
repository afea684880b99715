// The map title's contents apart from its window: the lines of its text, the layout that
// gives the window its natural size, the picture the window shows, the drawing on a printed
// page or print image, and the work-file value (key "Title").
//
// Sizes are device pixels; the style's font height is the font's height in pixels as the
// style keeps it (negative: character height). Texts are UTF-8; lines end in CR LF or LF.
#pragma once

#include <QImage>
#include <QSize>

#include <string>
#include <string_view>
#include <vector>

#include "common/FontInfo.h"
#include "platform/DeviceCoords.h"

namespace platform {
class Dc;
}

// A title shows at most this many lines; the lines after them are left out of the layout
// and of printing (the editor does not limit the text).
inline constexpr int kMaxTitleLines = 100;

// The style of a new document's first title: the default style, 21-pixel bold.
FontInfo DefaultTitleStyle();

// The text cut into lines: every LF, and every CR LF pair, ends a line; a last line without
// a line break counts only when it is not empty. At most kMaxTitleLines lines.
std::vector<std::string> SplitTitleLines(std::string_view text);

// What a title shows.
struct TitleContent {
  std::string text;
  FontInfo style;     // font, text colour and background colour
  bool hasFrame = true;
};

// The layout of a title on the screen: the margins around the lines and the window size.
struct TitleLayout {
  int lineHeight = 0;  // c: the greatest line height
  int lineWidth = 0;   // d: the greatest line width
  int marginX = 0;     // trunc(c × 0.3)
  int marginY = 0;     // trunc(c × 0.25)
  std::vector<int> heights;  // each line's own height
  QSize size;          // (d + 2·mx) × (n·c + 2·my)
};
TitleLayout MeasureTitle(const TitleContent& title);

// The picture of the natural size: background, the lines from (mx, my) left-aligned in the
// text colour, and with the frame a one-pixel black line on the picture's edge. Never a
// null image (at least one pixel each way).
QImage RenderTitlePicture(const TitleContent& title, const TitleLayout& layout);

// The pen width of the printed frame at dpi: trunc(dpi / 109).
int TitleFramePen(int dpi);

// The title on a printed page or print image in rect (L, T, R, B) at dpi; natural is the
// size of the window's picture (the lines' scale follows it).
void DrawScaledTitle(platform::Dc& dc, const RECT& rect, int dpi, const TitleContent& title,
                     const QSize& natural);

// The work-file value: the text (line breaks as "\n", a CSV text field), the style's seven
// fields, the window rectangle, fixed, frame and visibility.
inline constexpr const char* kTitleKey = "Title";
std::string WriteTitleValue(const TitleContent& title, const RECT& window, bool fixed, bool visible);

// A value read back: at least the text and the style; the rest only when present.
struct TitleValue {
  TitleContent content;
  bool hasRect = false;
  RECT window{};
  bool hasFixed = false;
  bool fixed = false;
  bool hasFrame = false;
  bool visible = true;
};
// False (nothing made) for fewer than 8 fields.
bool ReadTitleValue(std::string_view value, TitleValue& out);
