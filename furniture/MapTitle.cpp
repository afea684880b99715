/*
 * Lays out and draws a map title, and converts it to and from its work-file value. For the screen,
 * MeasureTitle runs first and RenderTitlePicture draws with the layout it returned, so both need
 * the same content. Printing takes only the natural size and measures again with a scaled font.
 * SplitTitleLines does the cutting for all three, so they agree on the lines. WriteTitleValue and
 * ReadTitleValue share an order of fields known only by position, so they must change together.
 */
#include "furniture/MapTitle.h"

#include <algorithm>
#include <cstdio>

#include "common/CsvFields.h"
#include "common/Numbers.h"
#include "common/TextHelpers.h"
#include "platform/Dc.h"

namespace {

constexpr int kTitleDefaultHeight = -21;
constexpr int kTitleDefaultWeight = 700;
constexpr double kMarginXFactor = 0.3;
constexpr double kMarginYFactor = 0.25;
// Printed pens widen by dpi over this.
constexpr double kPenDivisor = 109.0;
constexpr platform::Colour kFrameColour = 0x000000;
constexpr int kTitleMaxFields = 40;
// The text at index 0 and the style's seven fields at 1 to 7.
constexpr int kTitleMinFields = 8;
// Window coordinates beyond this many pixels from the origin are taken as this far.
constexpr long long kMaxWindowCoordinate = 1000000;

// The caller must have checked the field count, as i is not tested here. Clamping while the value
// is still a long long makes the narrowing to int lossless.
int Field(const std::vector<std::string>& f, int i) {
  const long long v = ReadLeadingInteger(f[static_cast<std::size_t>(i)]);
  return static_cast<int>(std::clamp<long long>(v, -kMaxWindowCoordinate, kMaxWindowCoordinate));
}

// Every line break as CR LF, so that the one-line form turns each into "\n" (a lone LF
// would otherwise end the work-file line in the middle of the value).
std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a bare LF gains a CR, so existing pairs are not doubled: "a\nb\r\nc" becomes
    // "a\r\nb\r\nc".
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

}  // namespace

FontInfo DefaultTitleStyle() {
  FontInfo style;
  // Has to come before the two assignments, which replace only the height and weight.
  style.SetDefaults();
  style.font.height = kTitleDefaultHeight;
  style.font.weight = kTitleDefaultWeight;
  return style;
}

std::vector<std::string> SplitTitleLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size() && static_cast<int>(lines.size()) < kMaxTitleLines; ++i) {
    if (text[i] != '\n') continue;
    std::size_t end = i;
    // The test end > start keeps an empty line from reading before its own start, which for a text
    // beginning with LF would be index -1. "A\r\n\r\nB" gives "A", "" and "B".
    if (end > start && text[end - 1] == '\r') --end;
    lines.emplace_back(text.substr(start, end - start));
    start = i + 1;
  }
  if (start < text.size() && static_cast<int>(lines.size()) < kMaxTitleLines) {
    lines.emplace_back(text.substr(start));
  }
  return lines;
}

TitleLayout MeasureTitle(const TitleContent& title) {
  TitleLayout layout;
  // The one-pixel image is never shown; it only gives the Dc something to measure text on.
  QImage scratch(1, 1, QImage::Format_RGB32);
  platform::Dc dc(&scratch);
  dc.SelectFont(title.style.font);
  const std::vector<std::string> lines = SplitTitleLines(title.text);
  for (const std::string& line : lines) {
    const platform::TextSize size = dc.GetTextExtent(line);
    layout.heights.push_back(size.cy);
    layout.lineHeight = std::max(layout.lineHeight, size.cy);
    layout.lineWidth = std::max(layout.lineWidth, size.cx);
  }
  // With two lines, a greatest height of 21 and a greatest width of 100, the margins are
  // trunc(6.3) = 6 and trunc(5.25) = 5, and the size is 112 × 52.
  layout.marginX = static_cast<int>(layout.lineHeight * kMarginXFactor);
  layout.marginY = static_cast<int>(layout.lineHeight * kMarginYFactor);
  const int n = static_cast<int>(lines.size());
  layout.size = QSize(layout.lineWidth + 2 * layout.marginX, n * layout.lineHeight + 2 * layout.marginY);
  return layout;
}

QImage RenderTitlePicture(const TitleContent& title, const TitleLayout& layout) {
  QImage picture(std::max(1, layout.size.width()), std::max(1, layout.size.height()), QImage::Format_RGB32);
  if (picture.isNull()) return picture;
  platform::Dc dc(&picture);
  dc.FillRect(0, 0, picture.width(), picture.height(), title.style.backColor);
  dc.SelectFont(title.style.font);
  dc.SetBackgroundOpaque(false);
  dc.SetTextAlign(platform::kTextLeft | platform::kTextTop);
  dc.SetTextColour(title.style.textColor);
  const std::vector<std::string> lines = SplitTitleLines(title.text);
  int y = layout.marginY;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    dc.TextOut(layout.marginX, y, lines[i]);
    // Steps by the line's own height, while the window reserves the greatest height for each line.
    // The fallback covers a layout that has fewer heights than the text has lines.
    y += i < layout.heights.size() ? layout.heights[i] : layout.lineHeight;
  }
  if (title.hasFrame) {
    dc.SelectPen(platform::Pen{platform::kPenSolid, 1, kFrameColour, {}});
    dc.SelectBrush(platform::Brush{platform::BrushKind::Null, 0, 0, nullptr});
    dc.Rectangle(0, 0, picture.width(), picture.height());
  }
  return picture;
}

// Gives 2 at 300 dpi and 5 at 600, but 0 below 109 dpi, so DrawScaledTitle raises the pen to at
// least 1 when it draws the frame.
int TitleFramePen(int dpi) { return static_cast<int>(dpi / kPenDivisor); }

void DrawScaledTitle(platform::Dc& dc, const RECT& rect, int dpi, const TitleContent& title,
                     const QSize& natural) {
  dc.FillRect(rect.left, rect.top, rect.right, rect.bottom, title.style.backColor);
  const int p = TitleFramePen(dpi);
  // Half the pen width, rounded: a pen of 5 gives 3. The text area starts this far inside rect and
  // is smaller by a whole pen width in each direction.
  const int h = static_cast<int>(p * 0.5 + 0.5);
  const int width = rect.right - rect.left - p;
  const int height = rect.bottom - rect.top - p;
  if (natural.width() > 0 && natural.height() > 0 && width > 0 && height > 0) {
    // The smaller ratio lets the text fit both ways. With a natural size of 112 × 52 and an area
    // of 560 × 208, s is min(4, 5) = 4 and a font height of -21 becomes -84.
    const double s = std::min(static_cast<double>(height) / natural.height(),
                              static_cast<double>(width) / natural.width());
    platform::LogFont font = title.style.font;
    font.height = static_cast<int>(font.height * s);
    dc.SelectFont(font);
    const std::vector<std::string> lines = SplitTitleLines(title.text);
    int w = 0;
    int l = 0;
    for (const std::string& line : lines) {
      // Measured again with the scaled font, because text extents need not grow exactly in step
      // with the font height.
      const platform::TextSize size = dc.GetTextExtent(line);
      w = std::max(w, size.cx);
      l = std::max(l, size.cy);
    }
    const int n = static_cast<int>(lines.size());
    // The block of lines is centred as a whole; the lines share one left edge.
    const int x = rect.left + h + (width - w) / 2;
    int y = rect.top + h + (height - n * l) / 2;
    dc.SetBackgroundOpaque(false);
    dc.SetTextAlign(platform::kTextLeft | platform::kTextTop);
    dc.SetTextColour(title.style.textColor);
    for (const std::string& line : lines) {
      dc.TextOut(x, y, line);
      y += l;
    }
  }
  // The frame comes after the background fill, which would cover it, and is drawn even when the
  // area was too small for text. The null brush leaves the text inside untouched.
  if (title.hasFrame) {
    dc.SelectPen(platform::Pen{platform::kPenSolid, std::max(1, p), kFrameColour, {}});
    dc.SelectBrush(platform::Brush{platform::BrushKind::Null, 0, 0, nullptr});
    dc.Rectangle(rect.left, rect.top, rect.right, rect.bottom);
  }
}

std::string WriteTitleValue(const TitleContent& title, const RECT& window, bool fixed, bool visible) {
  std::string value;
  WriteCsvField(value, EscapeNewlines(WithCrLf(title.text)));
  const FontInfo& s = title.style;
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%d,%d,%d,%d,", s.font.height, s.font.weight, s.font.italic,
                s.font.charSet);
  value += buffer;
  // The face name is appended directly, so its length is not bound by the buffer.
  value += s.font.faceName;
  std::snprintf(buffer, sizeof buffer, ",%d,%d,%d,%d,%d,%d,%d,%d,%d", static_cast<int>(s.textColor),
                static_cast<int>(s.backColor), window.left, window.top, window.right, window.bottom,
                fixed ? 1 : 0, title.hasFrame ? 1 : 0, visible ? 1 : 0);
  value += buffer;
  return value;
}

bool ReadTitleValue(std::string_view value, TitleValue& out) {
  std::vector<std::string> f;
  const int n = SplitCsvLine(value, kTitleMaxFields, f);
  if (n < kTitleMinFields) return false;
  // Reached only with enough fields, so a refused value leaves out as it was. From here on,
  // whatever the value lacks keeps its default, such as visible = true.
  out = TitleValue{};
  out.content.style.SetDefaults();
  out.content.style.ParseFields(std::span<const std::string>(f.data() + 1, 7));
  out.content.text = UnescapeNewlines(f[0]);
  // Each test asks for the highest index it reads, so a rectangle counts only when all four
  // coordinates are there.
  if (n > 11) {
    out.hasRect = true;
    out.window = RECT{Field(f, 8), Field(f, 9), Field(f, 10), Field(f, 11)};
  }
  if (n > 12) {
    out.hasFixed = true;
    out.fixed = Field(f, 12) != 0;
  }
  if (n > 13) {
    out.hasFrame = true;
    out.content.hasFrame = Field(f, 13) != 0;
  }
  if (n > 14) out.visible = Field(f, 14) != 0;
  return true;
}
