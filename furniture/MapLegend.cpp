/*
 * Lays out, draws and stores a map legend. MeasureLegend gives the natural window and client
 * sizes; RenderLegendClient paints with the same geometry, and FrameLegendPicture adds the border
 * that the client size leaves out. The enlarged and printed drawings both go through
 * DrawLegendScaledContent, which scales that geometry to fit. For storage, FormatLegendLine writes
 * one text line, and three parsers read the generations of its value, each filling a local legend
 * first so that a refused value leaves the caller's alone. LegendItemMemory is one object shared
 * by the whole process.
 */
#include "furniture/MapLegend.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "common/CsvFields.h"
#include "common/FileUtil.h"
#include "common/Numbers.h"
#include "common/TextHelpers.h"
#include "draw/controls/ControlHost.h"
#include "draw/controls/LegendSample.h"
#include "platform/Dc.h"
#include "platform/TextCodec.h"

namespace {

constexpr int kHeadingWeight = 700;
// Names whose cell is at most this high sit in a row of the sample's height.
constexpr int kRowTextLimit = 18;
// The layout's fixed parts: margins and gaps around the columns and rows.
constexpr int kWidthExtra = 26;
// Two of the 12 are the border and 8 the top margin, which leaves 2 pixels below the last row's
// gap.
constexpr int kHeightExtra = 12;
// Used for both sizes: in height it is the second margin that RenderLegendClient leaves under the
// heading.
constexpr int kHeadingGap = 8;
constexpr int kHeadingOffset = 2;
constexpr int kEnlargedDpi = 109;
constexpr double kPenDivisor = 109.0;
constexpr platform::Colour kBlack = 0x000000;
// The style fields of a line: height, weight, italic, character set, face, text colour,
// background colour.
constexpr int kStyleFields = 7;
// The heading and two styles of seven fields fill 0 to 14. The oldest form has no count, so there
// the items begin at this index.
constexpr int kCountField = 15;
constexpr int kFirstItemField = 16;
// Name, kind, colour, style, border colour and border style; the older forms stop after the style.
constexpr int kLegend2ItemFields = 6;
constexpr int kLegend1ItemFields = 4;
// Fields beside the items: heading, two styles, the count, the rectangle and visibility.
constexpr int kLegend2OtherFields = 20;
constexpr int kLegend1OtherFields = 20;
// Polygon brushes 7 and 8 of the older forms: no fill, with the border in the fill's
// colour and line style code minus 6.
constexpr int kOldBorderBrushFirst = 7;
constexpr int kOldBorderBrushLast = 8;
// Brush 7 gives border style 1, brush 8 gives border style 2.
constexpr int kOldBorderStyleOffset = 6;

int Round(double v) { return RoundToInt(v); }

int IntField(const std::string& text) {
  // Clamped first, because a number in the file may not fit an int.
  const long long v = ReadLeadingInteger(text);
  return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// Does no bounds check: the caller must have made sure that first + 7 fields exist. The parsers do
// so by refusing values of fewer than 15 fields.
FontInfo StyleFrom(const std::vector<std::string>& fields, int first) {
  FontInfo style;
  style.SetDefaults();
  style.ParseFields(std::span<const std::string>(fields.data() + first, kStyleFields));
  return style;
}

// The heading and the two styles, fields 0 to 14.
void ReadHead(const std::vector<std::string>& fields, LegendContent& out) {
  // The item style comes before the heading's, in fields 1 to 7 and 8 to 14, the order in which
  // FormatLegendLine writes them.
  out.title = fields[0];
  out.itemStyle = StyleFrom(fields, 1);
  out.titleStyle = StyleFrom(fields, 1 + kStyleFields);
}

// An item of the older forms: name, kind, colour and style code, the border from the
// brush codes 7 and 8 of polygons.
Legend OldItem(const std::vector<std::string>& fields, int at) {
  Legend item;
  item.text = fields[static_cast<std::size_t>(at)];
  item.kind = IntField(fields[static_cast<std::size_t>(at + 1)]);
  item.colour = static_cast<platform::Colour>(IntField(fields[static_cast<std::size_t>(at + 2)]));
  item.style = IntField(fields[static_cast<std::size_t>(at + 3)]);
  if (item.kind == kLegendFill && item.style >= kOldBorderBrushFirst && item.style <= kOldBorderBrushLast) {
    item.borderColour = item.colour;
    item.borderStyle = item.style - kOldBorderStyleOffset;
  }
  return item;
}

// Appends a comma and then seven fields, in the order StyleFrom hands to ParseFields; kStyleFields
// must follow a change here.
void AppendStyle(std::string& out, const FontInfo& s) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, ",%d,%d,%d,%d,", s.font.height, s.font.weight, s.font.italic, s.font.charSet);
  out += buffer;
  // A face name is read from a CSV field and may hold a comma or a quote.
  WriteCsvText(out, s.font.faceName);
  std::snprintf(buffer, sizeof buffer, ",%d,%d", static_cast<int>(s.textColor), static_cast<int>(s.backColor));
  out += buffer;
}

SampleTools Tools() { return SampleTools{ControlMarks(), ControlPatterns()}; }

}  // namespace

LegendContent::LegendContent() {
  titleStyle.SetDefaults();
  // Set after SetDefaults so that the defaults cannot undo the bold weight.
  titleStyle.font.weight = kHeadingWeight;
  itemStyle.SetDefaults();
}

// A single line item widens the sample column of every row, so both drawings and the measurement
// ask this before they place anything.
bool LegendContent::HasLineItem() const {
  return std::any_of(items.begin(), items.end(), [](const Legend& item) { return item.kind == kLegendLine; });
}

// Adds up the column widths and row heights. Two point items with names at most 60 wide and 12
// high, without a heading, give a = 21, b = 60 and h = 34: a window of 107 by 54 and a client of
// 105 by 52.
LegendLayout MeasureLegend(const LegendContent& legend) {
  LegendLayout layout;
  layout.hasLineItem = legend.HasLineItem();
  const int a = layout.hasLineItem ? kLegendLineSampleWidth : kLegendSampleWidth;
  layout.sampleWidth = a;
  // Text can only be measured on a surface, so a one-pixel picture serves as one.
  QImage scratch(1, 1, QImage::Format_RGB32);
  platform::Dc dc(&scratch);
  int b = 0;
  int h = 0;
  if (!legend.title.empty()) {
    dc.SelectFont(legend.titleStyle.font);
    const platform::TextSize size = dc.GetTextExtent(legend.title);
    // The heading spans both columns, so the sample width is taken off its share. A heading 100
    // wide beside 21-pixel samples gives b = 87 and a client width of 132, unless a name is wider.
    b = size.cx - a + kHeadingGap;
    h = size.cy + kHeadingGap;
  }
  dc.SelectFont(legend.itemStyle.font);
  for (const Legend& item : legend.items) {
    const platform::TextSize size = dc.GetTextExtent(item.text);
    b = std::max(b, size.cx);
    // The gap below the row is not included; it is added for all items at once in the window's
    // height.
    h += size.cy < kRowTextLimit ? kLegendSampleHeight : size.cy;
  }
  layout.textWidth = b;
  layout.textHeight = h;
  const int n = static_cast<int>(legend.items.size());
  layout.window = QSize(a + b + kWidthExtra, h + kLegendRowGap * n + kHeightExtra);
  layout.client = layout.window - QSize(2 * kLegendBorder, 2 * kLegendBorder);
  return layout;
}

QImage RenderLegendClient(const LegendContent& legend, const QSize& client) {
  // At least one pixel each way, since a QImage without area is null; a null picture here
  // therefore means that it could not be allocated.
  QImage picture(std::max(1, client.width()), std::max(1, client.height()), QImage::Format_RGB32);
  if (picture.isNull()) return picture;
  platform::Dc dc(&picture);
  dc.FillRect(0, 0, picture.width(), picture.height(), legend.itemStyle.backColor);
  dc.SetBackgroundOpaque(false);
  dc.SetTextAlign(platform::kTextLeft | platform::kTextTop);
  const int width = client.width();
  int y = kLegendMargin;
  if (!legend.title.empty()) {
    dc.SelectFont(legend.titleStyle.font);
    dc.SetTextColour(legend.titleStyle.textColor);
    const platform::TextSize size = dc.GetTextExtent(legend.title);
    // Centred, then moved 2 pixels left: a heading 100 wide in a client of 132 starts at 14.
    dc.TextOut((width - size.cx) / 2 - kHeadingOffset, kLegendMargin, legend.title);
    // The margins above and below the heading; MeasureLegend counts the same room, so rows end
    // where it expects them.
    y = size.cy + 2 * kLegendMargin;
  }
  dc.SelectFont(legend.itemStyle.font);
  dc.SetTextColour(legend.itemStyle.textColor);
  // The height of "0" stands for every name, so all rows are equally high.
  const int d = dc.GetTextExtent("0").cy;
  const bool wide = legend.HasLineItem();
  const int sampleRight = kLegendMargin + (wide ? kLegendLineSampleWidth : kLegendSampleWidth);
  const int nameX = sampleRight + kLegendSampleGap;
  const SampleTools tools = Tools();
  for (const Legend& item : legend.items) {
    int sampleTop = y;
    int nameY = y;
    int rowHeight = kLegendSampleHeight;
    // The lower of sample and name is centred on the other: names 12 high start 2 below the row's
    // top, while names 24 high push the sample down by 3 and make the row 24 high.
    if (d < kRowTextLimit) {
      nameY = y + (kLegendSampleHeight - d) / 2;
    } else {
      sampleTop = y + (d - kLegendSampleHeight) / 2;
      rowHeight = d;
    }
    DrawLegendSample(dc, item, RECT{kLegendMargin, sampleTop, sampleRight, sampleTop + kLegendSampleHeight}, tools);
    // The sample may have changed the selection: the name's font and colour again.
    dc.SelectFont(legend.itemStyle.font);
    dc.SetTextColour(legend.itemStyle.textColor);
    dc.SetBackgroundOpaque(false);
    dc.SetTextAlign(platform::kTextLeft | platform::kTextTop);
    dc.TextOut(nameX, nameY, item.text);
    y += rowHeight + kLegendRowGap;
  }
  return picture;
}

// Grows the picture by the border on each side, so a client of 105 by 52 becomes the 107 by 54 of
// the window in MeasureLegend.
QImage FrameLegendPicture(const QImage& client) {
  QImage picture(client.width() + 2 * kLegendBorder, client.height() + 2 * kLegendBorder, QImage::Format_RGB32);
  if (picture.isNull()) return picture;
  platform::Dc dc(&picture);
  dc.FillRect(0, 0, picture.width(), picture.height(), kBlack);
  dc.BitBlt(kLegendBorder, kLegendBorder, client.width(), client.height(), client, 0, 0);
  return picture;
}

QImage RenderEnlargedLegendClient(const LegendContent& legend, const QSize& size, const QSize& naturalClient) {
  QImage picture(std::max(1, size.width()), std::max(1, size.height()), QImage::Format_RGB32);
  if (picture.isNull()) return picture;
  platform::Dc dc(&picture);
  dc.FillRect(0, 0, picture.width(), picture.height(), legend.itemStyle.backColor);
  // With an empty naturalClient this draws nothing, and the picture shows the background colour
  // alone.
  DrawLegendScaledContent(dc, legend, 1, 1, size.width() - 1, size.height() - 1, kEnlargedDpi, naturalClient);
  return picture;
}

void DrawLegendScaledContent(platform::Dc& dc, const LegendContent& legend, int x, int y, int w, int h, int dpi,
                             const QSize& naturalClient) {
  if (naturalClient.width() <= 0 || naturalClient.height() <= 0 || w <= 0 || h <= 0) return;
  // The smaller ratio is used, so that the content fits both ways. A natural 105 by 52 in 210 by
  // 156 gives s = 2, not 3; the spare height stays empty at the bottom.
  const double s = std::min(static_cast<double>(h) / naturalClient.height(),
                            static_cast<double>(w) / naturalClient.width());
  platform::LogFont titleFont = legend.titleStyle.font;
  // The cast cuts towards zero and keeps the sign: -15 at s = 1.5 becomes -22.
  titleFont.height = static_cast<int>(titleFont.height * s);
  platform::LogFont itemFont = legend.itemStyle.font;
  itemFont.height = static_cast<int>(itemFont.height * s);
  dc.SetBackgroundOpaque(false);
  dc.SetTextAlign(platform::kTextLeft | platform::kTextTop);
  // Row positions stay fractional and are rounded only where text is drawn, so rounding errors do
  // not add up from row to row.
  double rowY = y + kLegendMargin * s;
  if (!legend.title.empty()) {
    dc.SelectFont(titleFont);
    dc.SetTextColour(legend.titleStyle.textColor);
    const platform::TextSize size = dc.GetTextExtent(legend.title);
    // The heading is centred in the full width w, while the rows below keep to the scaled left
    // margin even when w has room to spare.
    dc.TextOut(x + (w - size.cx) / 2 - Round(kHeadingOffset * s), y + Round(kLegendMargin * s), legend.title);
    // The heading's height is measured in the scaled font, so it is not multiplied by s again.
    rowY = y + 2 * kLegendMargin * s + size.cy;
  }
  dc.SelectFont(itemFont);
  const double t = kLegendSampleHeight * s;
  const double o = dc.GetTextExtent("0").cy;
  const bool wide = legend.HasLineItem();
  const double left = x + kLegendMargin * s;
  const double right = left + (wide ? kLegendLineSampleWidth : kLegendSampleWidth) * s;
  const int nameX = Round(right + kLegendSampleGap * s);
  const SampleTools tools = Tools();
  for (const Legend& item : legend.items) {
    double sampleTop = rowY;
    double nameY = rowY;
    double rowHeight = t;
    // The same centring as in RenderLegendClient, decided against the scaled sample height. At s =
    // 2 the sample is 34 high: names 24 high move down by 5, names 40 high move the sample down by
    // 3.
    if (o > t) {
      sampleTop = rowY + (o - t) / 2;
      rowHeight = o;
    } else {
      nameY = rowY + (t - o) / 2;
    }
    DrawLegendSampleScaled(dc, item, left, sampleTop, right, sampleTop + t, dpi, tools);
    // Selected again for each row, as the sample may have changed the font, colour, background
    // mode or alignment.
    dc.SelectFont(itemFont);
    dc.SetTextColour(legend.itemStyle.textColor);
    dc.SetBackgroundOpaque(false);
    dc.SetTextAlign(platform::kTextLeft | platform::kTextTop);
    dc.TextOut(nameX, Round(nameY), item.text);
    rowY += rowHeight + kLegendRowGap * s;
  }
}

void DrawScaledLegend(platform::Dc& dc, const RECT& rect, int dpi, bool frame, const LegendContent& legend,
                      const QSize& naturalClient) {
  // The pen width is cut to a whole number: 600 dpi gives 5, 300 gives 2, and anything below 109
  // gives 0.
  const int p = static_cast<int>(dpi / kPenDivisor);
  // Half the pen, rounded up: a pen of 5 insets the content by 3 at the left and top, while its
  // width and height shrink by the full 5.
  const int hp = static_cast<int>(p * 0.5 + 0.5);
  dc.FillRect(rect.left, rect.top, rect.right, rect.bottom, legend.itemStyle.backColor);
  DrawLegendScaledContent(dc, legend, rect.left + hp, rect.top + hp, rect.right - rect.left - p,
                          rect.bottom - rect.top - p, dpi, naturalClient);
  if (frame) {
    // The frame is drawn last, over the content's edge, and is at least one pixel wide even when p
    // is 0.
    dc.SelectPen(platform::Pen{platform::kPenSolid, std::max(1, p), kBlack, {}});
    // Without the null brush, Rectangle would fill its inside and cover the legend just drawn.
    dc.SelectBrush(platform::Brush{platform::BrushKind::Null, 0, 0, nullptr});
    dc.Rectangle(rect.left, rect.top, rect.right, rect.bottom);
  }
}

// Writes the heading, item style, heading style, item count, six fields per item, then rectangle
// and visibility. ParseLegend2 reads by position, so any change of order or number must be made in
// both.
std::string FormatLegendLine(std::string_view key, const LegendContent& legend, const RECT& window, bool visible) {
  std::string line(key);
  line += '=';
  WriteCsvText(line, legend.title);
  AppendStyle(line, legend.itemStyle);
  AppendStyle(line, legend.titleStyle);
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, ",%d", static_cast<int>(legend.items.size()));
  line += buffer;
  for (const Legend& item : legend.items) {
    line += ',';
    WriteCsvField(line, item.text);
    std::snprintf(buffer, sizeof buffer, "%d,%d,%d,%d,%d", item.kind, static_cast<int>(item.colour), item.style,
                  static_cast<int>(item.borderColour), item.borderStyle);
    line += buffer;
  }
  std::snprintf(buffer, sizeof buffer, ",%d,%d,%d,%d,%d\n", window.left, window.top, window.right, window.bottom,
                visible ? 1 : 0);
  line += buffer;
  return line;
}

// Checks the sizes first, then reads items from field 16 in steps of six. The result is the index
// after the last item: two items give 28, where the rectangle begins.
int ParseLegend2(const std::vector<std::string>& fields, LegendContent& out) {
  const long long count = static_cast<long long>(fields.size());
  if (count <= kCountField) return 0;
  const long long n = ReadLeadingInteger(fields[kCountField]);
  // Bounding n first keeps the product below small and the later casts to int exact.
  if (n <= 0 || n > kMaxLegendLineItems) return 0;
  // The 20 covers the 16 fields before the items and the four of the rectangle. FormatLegendLine
  // writes visibility as one more, and a value without it is accepted too.
  if (count < kLegend2ItemFields * n + kLegend2OtherFields) return 0;
  LegendContent legend;
  ReadHead(fields, legend);
  for (int i = 0; i < n; ++i) {
    const int at = kFirstItemField + kLegend2ItemFields * i;
    Legend item;
    item.text = fields[static_cast<std::size_t>(at)];
    item.kind = IntField(fields[static_cast<std::size_t>(at + 1)]);
    item.colour = static_cast<platform::Colour>(IntField(fields[static_cast<std::size_t>(at + 2)]));
    item.style = IntField(fields[static_cast<std::size_t>(at + 3)]);
    item.borderColour = static_cast<platform::Colour>(IntField(fields[static_cast<std::size_t>(at + 4)]));
    item.borderStyle = IntField(fields[static_cast<std::size_t>(at + 5)]);
    legend.items.push_back(std::move(item));
  }
  out = std::move(legend);
  return kFirstItemField + kLegend2ItemFields * static_cast<int>(n);
}

// Like ParseLegend2 but with four fields per item and an exact length: three items need 32 fields,
// and one more or less is refused.
int ParseLegend1(const std::vector<std::string>& fields, LegendContent& out) {
  const long long count = static_cast<long long>(fields.size());
  if (count <= kCountField) return 0;
  const long long n = ReadLeadingInteger(fields[kCountField]);
  if (n <= 0 || n > kMaxLegendLineItems) return 0;
  if (count != kLegend1ItemFields * n + kLegend1OtherFields) return 0;
  LegendContent legend;
  ReadHead(fields, legend);
  for (int i = 0; i < n; ++i) legend.items.push_back(OldItem(fields, kFirstItemField + kLegend1ItemFields * i));
  out = std::move(legend);
  return kFirstItemField + kLegend1ItemFields * static_cast<int>(n);
}

bool ParseLegendOld(const std::vector<std::string>& fields, LegendContent& out) {
  const int count = static_cast<int>(fields.size());
  if (count < kCountField) return false;
  // This form announces no count, so the number of items follows from the length. 25 fields give
  // (25 - 15) / 4 = 2 items and the last two fields are ignored; below 19 fields there is no item
  // and the value is refused.
  const int n = (count - kCountField) / kLegend1ItemFields;
  if (n <= 0) return false;
  LegendContent legend;
  ReadHead(fields, legend);
  for (int i = 0; i < n; ++i) legend.items.push_back(OldItem(fields, kCountField + kLegend1ItemFields * i));
  out = std::move(legend);
  return true;
}

ResultCode WriteLegendFile(const std::filesystem::path& path, const LegendContent& legend, const RECT& window,
                           bool visible) {
  std::string line = FormatLegendLine(kLegend2Key, legend, window, visible);
  // Relies on FormatLegendLine ending its line in exactly one line feed.
  line.pop_back();  // the line feed: the file's line ends as a text file's does
  std::string bytes = platform::Cp932FromUtf8(line);
  bytes += "\r\n";
  const ResultCode result = WriteFileReplacing(path, bytes);
  // Every failure of the write is reported to the caller as the same code.
  return result == kResultSuccess ? kResultSuccess : kResultCannotOpen;
}

ResultCode ReadLegendFileLine(std::string_view cp932Line, LegendContent& out) {
  const std::string line = platform::Utf8FromCp932(cp932Line);
  // Only the first equals sign divides the line, so a heading or name may contain others.
  const std::size_t eq = line.find('=');
  if (eq == std::string::npos) return kResultBadFormat;
  const std::string key = TrimText(std::string_view(line).substr(0, eq));
  const std::string value = TrimText(std::string_view(line).substr(eq + 1));
  std::vector<std::string> fields;
  if (EqualsIgnoreCase(key, kLegend1Key)) {
    SplitCsvLine(value, kLegend1MaxFields, fields);
    return ParseLegend1(fields, out) > 0 ? kResultSuccess : kResultBadFormat;
  }
  if (EqualsIgnoreCase(key, kLegend2Key)) {
    SplitCsvLine(value, kLegend2MaxFields, fields);
    return ParseLegend2(fields, out) > 0 ? kResultSuccess : kResultBadFormat;
  }
  // A line with the oldest key, "Legend", also ends here; ParseLegendOld is not tried on legend
  // files.
  return kResultBadFormat;
}

ResultCode ReadLegendFile(const std::filesystem::path& path, LegendContent& out) {
  std::FILE* file = OpenRegularFileForReading(path);
  if (file == nullptr) return kResultCannotOpen;
  std::string line;
  int c = 0;
  // The length is tested before reading, so an overlong line is cut at the limit. c is an int so
  // that EOF stays distinct from the byte 0xFF.
  while (line.size() < kLegendFileLineBytes && (c = std::fgetc(file)) != EOF && c != '\n') {
    line += static_cast<char>(c);
  }
  std::fclose(file);
  // An empty file gives an empty line, which is refused as a bad format, not as a file that cannot
  // be opened.
  return ReadLegendFileLine(line, out);
}

LegendItemMemory::LegendItemMemory() { Reset(); }

// Indexes the array by the kind constants, so each kind needs its slot in kinds and its start
// values here. Only polygons start with a border style other than 0.
void LegendItemMemory::Reset() {
  lastItem = Legend{};
  kinds[kLegendMark] = LegendKindValues{platform::Rgb(255, 0, 0), 1, 0, 0};
  kinds[kLegendLine] = LegendKindValues{platform::Rgb(255, 128, 64), 3, 0, 0};
  kinds[kLegendFill] = LegendKindValues{platform::Rgb(192, 192, 192), 6, platform::Rgb(160, 160, 160), 1};
}

LegendItemMemory& LegendItemMemory::Get() {
  // Created on the first call and then kept, so changes made through the reference are seen by
  // every later caller until Reset.
  static LegendItemMemory memory;
  return memory;
}
