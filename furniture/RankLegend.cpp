/*
 * Measures a colour-class legend at its natural pixel size and draws it from that layout, at scale
 * 1 for the screen or at another scale for a page. MeasureRankLegend has to run first, on the same
 * content, because the drawing takes its column widths, digit height and padding from the layout.
 * The screen and the scaled routes meet in DrawContents, so both place titles, samples and texts
 * by the same arithmetic. A change to the spacing there must be matched in the measuring, or texts
 * will no longer fit the picture.
 */
#include "furniture/RankLegend.h"

#include <algorithm>
#include <cstdio>

#include "common/Numbers.h"
#include "draw/controls/ControlHost.h"
#include "draw/controls/Legend.h"
#include "draw/controls/LegendSample.h"
#include "furniture/LegendTitle.h"
#include "layers/GenRecords.h"
#include "platform/Dc.h"
#include "platform/TextCodec.h"
#include "thematic/RankSetting.h"

namespace {

constexpr int kMargin = 8;
constexpr int kSampleHeight = 17;
constexpr int kMinRow = 18;
constexpr int kTitleGap = 3;
constexpr int kColumnGap = 8;
constexpr int kBorders = 2;
constexpr platform::Colour kWhite = 0xFFFFFF;
constexpr platform::Colour kBlack = 0x000000;
constexpr double kPenDivisor = 109.0;
constexpr const char* kFirstSuffix = "以下";
constexpr const char* kOtherSuffix = "未満";

int Round(double v) { return RoundToInt(v); }

// "以下" and "未満" are set two pixels smaller than the items.
platform::LogFont SmallFont(const platform::LogFont& item) {
  // For a negative height, which gives the character size, adding 2 makes the font smaller: -12
  // becomes -10.
  platform::LogFont small = item;
  small.height += 2;
  return small;
}

platform::LogFont Scaled(platform::LogFont font, double s) {
  // The cast drops the fraction towards zero, so -13 at scale 1.5 gives -19.
  font.height = static_cast<int>(font.height * s);
  return font;
}

std::string Bound(const RankSetting& rank, double value, int width) {
  char buffer[96];
  // The width is a minimum filled with blanks on the left; 0 gives the bare number, which is how
  // the measuring finds its length.
  std::snprintf(buffer, sizeof buffer, "%*.*f", width, std::clamp(rank.decimal, 0, RankSetting::kMaxDecimals), value);
  return buffer;
}

// The clamp keeps loops over the classes inside the record's arrays, whatever count the record
// holds.
int Count(const RankSetting& rank) {
  return std::clamp(static_cast<int>(rank.count), 0, RankSetting::CapacityOf(rank.type));
}

// The width a text takes: the width of "0" for each CP932 byte, as the columns are
// planned, but never less than the text really needs, so that every text fits.
int TextWidth(platform::Dc& dc, std::string_view text, int digitWidth) {
  const int estimate = digitWidth * static_cast<int>(platform::Cp932Length(text));
  return std::max(estimate, dc.GetTextExtent(text).cx);
}

// Value ranges share one border colour and border style across the classes, while the other types
// take both from the class itself.
Legend Sample(const RankSetting& rank, int geometry, int i) {
  const std::size_t k = static_cast<std::size_t>(i);
  Legend item;
  item.kind = geometry == kKindLine ? kLegendLine : geometry == kKindPolygon ? kLegendFill : kLegendMark;
  item.colour = rank.colors[k];
  item.opacity = rank.alpha;
  if (rank.type == RankSetting::kByValueRanges) {
    item.borderColour = rank.color2;
    item.style = rank.styles[k];
    item.borderStyle = rank.style2;
  } else {
    item.borderColour = rank.colors2[k];
    item.style = rank.styles[k];
    item.borderStyle = rank.styles2[k];
  }
  return item;
}

// The contents at scale s from (ox, oy): s 1 at the origin is the screen picture, drawn
// with the screen samples; any other call draws the samples for dpi.
void DrawContents(platform::Dc& dc, const RankLegendContent& legend, const RankLegendLayout& layout, double ox,
                  double oy, double s, int contentWidth, int dpi, bool screen) {
  // The record is used without a null check, so callers must have tested it.
  const RankSetting& rank = *legend.rank;
  const SampleTools tools{ControlMarks(), ControlPatterns()};
  dc.SetBackgroundOpaque(false);
  if (!rank.title.empty()) {
    dc.SelectFont(Scaled(legend.titleStyle.font, s));
    dc.SetTextColour(legend.titleStyle.textColor);
    // contentWidth is already in target pixels, so it is not multiplied by s; the top margin is.
    DrawLegendTitle(dc, rank.title, Round(ox + contentWidth / 2.0), Round(oy + kMargin * s));
  }
  const platform::LogFont itemFont = Scaled(legend.itemStyle.font, s);
  const platform::LogFont smallFont = Scaled(SmallFont(legend.itemStyle.font), s);
  dc.SelectFont(itemFont);
  dc.SetTextColour(legend.itemStyle.textColor);
  dc.SetTextAlign(platform::kTextLeft | platform::kTextTop);
  const int ch = layout.digitHeight;
  // The taller of sample and text sets the row and the other is centred in it. A digit height of
  // 23 moves the sample down 3 and steps 24; a height of 13 moves the text down 2 and steps 18.
  // The step equals rowHeight in MeasureRankLegend and must stay so.
  const int r17 = std::max(kSampleHeight, ch);
  const double sampleOffset = Round((r17 - kSampleHeight) / 2.0) * s;
  const double textOffset = (ch < kSampleHeight ? Round((kSampleHeight - ch) / 2.0) : 0) * s;
  const double step = (r17 + 1) * s;
  // Leaves 8 pixels below the last row in both cases: the measured height is 16 plus the rows
  // without a title, and the title height plus 23 with one, where the rows start at the title
  // height plus 15.
  const double y0 = (rank.title.empty() ? kMargin : layout.titleRow + 12) * s;
  const double q = layout.sampleWidth * s;
  auto sample = [&](int i, double left, double top) {
    const Legend item = Sample(rank, legend.geometry, i);
    // The screen sample has its fixed pixel size, while the scaled one keeps fractional edges.
    if (screen) {
      const int l = Round(left);
      const int t = Round(top);
      DrawLegendSample(dc, item, RECT{l, t, l + layout.sampleWidth, t + kSampleHeight}, tools);
    } else {
      DrawLegendSampleScaled(dc, item, left, top, left + q, top + kSampleHeight * s, dpi, tools);
    }
    // The sample painters leave their own font and colours selected.
    dc.SelectFont(itemFont);
    dc.SetTextColour(legend.itemStyle.textColor);
    dc.SetBackgroundOpaque(false);
    dc.SetTextAlign(platform::kTextLeft | platform::kTextTop);
  };
  const int count = Count(rank);
  if (rank.type == RankSetting::kByValueRanges) {
    double y = y0;
    for (int i = 0; i < count; ++i) {
      // Positions stay fractional and are rounded only when used, so rounding errors do not add up
      // down the rows.
      sample(i, ox + kMargin * s, oy + y + sampleOffset);
      const std::string text = RankLegendRangeText(rank, layout, i);
      const int tx = Round(ox + (layout.sampleWidth + 16) * s);
      const int ty = Round(oy + y + textOffset);
      dc.TextOut(tx, ty, text);
      // The end is measured while the item font is still selected; the smaller suffix then follows
      // directly after the text.
      const int end = tx + dc.GetTextExtent(text).cx;
      dc.SelectFont(smallFont);
      dc.TextOut(end + Round(s), ty + Round(s), i == 0 ? kFirstSuffix : kOtherSuffix);
      dc.SelectFont(itemFont);
      y += step;
    }
    return;
  }
  // At least 1, because rows is a divisor below and a layout without columns has 0.
  const int rows = std::max(1, layout.columns.rows);
  double x = kMargin * s;
  double y = y0;
  for (int i = 0; i < count; ++i) {
    sample(i, ox + x, oy + y + sampleOffset);
    dc.TextOut(Round(ox + x + (layout.sampleWidth + kMargin) * s), Round(oy + y + textOffset),
               rank.legends[static_cast<std::size_t>(i)]);
    y += step;
    if ((i + 1) % rows == 0) {
      const std::size_t column = static_cast<std::size_t>(i / rows);
      // The measured width already includes the sample and its spacing, so only the gap between
      // columns is added.
      const int width = column < layout.columnWidths.size() ? layout.columnWidths[column] : 0;
      x += (width + kColumnGap) * s;
      y = y0;
    }
  }
}

}  // namespace

RankLegendColumns RankLegendColumnLayout(int count) {
  RankLegendColumns layout;
  if (count <= 0) return layout;
  if (count <= kRankLegendRowsPerColumn * kRankLegendMaxColumns) {
    // c + 1 is the number of columns, and the rows are rounded up. For 100 classes c is 2, giving
    // (100 + 2) / 3 = 34 rows in 3 columns rather than 36, 36 and 28.
    const int c = (count - 1) / kRankLegendRowsPerColumn;
    layout.rows = (count + c) / (c + 1);
  } else {
    // Beyond the limit the columns grow longer instead: 721 classes give 740 / 20 = 37 rows.
    layout.rows = (count + kRankLegendMaxColumns - 1) / kRankLegendMaxColumns;
  }
  layout.columns = (count + layout.rows - 1) / layout.rows;
  return layout;
}

int RankLegendSampleWidth(int geometry) {
  switch (geometry) {
    case kKindLine: return 53;
    case kKindPolygon: return 25;
    default: return 18;
  }
}

std::string RankLegendRangeText(const RankSetting& rank, const RankLegendLayout& layout, int i) {
  // Class i lies between bound i + 1, printed as the lower, and bound i, the upper. The clamp
  // keeps i + 1 inside the array.
  const std::size_t k = static_cast<std::size_t>(std::clamp(i, 0, RankSetting::kBoundCapacity - 2));
  return Bound(rank, rank.bounds[k + 1], layout.lowerChars) + "～" + Bound(rank, rank.bounds[k], layout.upperChars) +
         rank.unit;
}

RankLegendLayout MeasureRankLegend(const RankLegendContent& legend) {
  RankLegendLayout layout;
  if (legend.rank == nullptr) return layout;
  const RankSetting& rank = *legend.rank;
  // The one-pixel image only provides a device to measure text on.
  QImage scratch(1, 1, QImage::Format_RGB32);
  platform::Dc dc(&scratch);
  layout.sampleWidth = RankLegendSampleWidth(legend.geometry);
  dc.SelectFont(legend.titleStyle.font);
  const platform::TextSize title = MeasureLegendTitle(dc, rank.title);
  layout.titleHeight = title.cy;
  layout.titleRow = title.cy + kTitleGap;
  const int titleNeed = rank.title.empty() ? 0 : title.cx + kMargin;
  dc.SelectFont(legend.itemStyle.font);
  const platform::TextSize digit = dc.GetTextExtent("0");
  layout.digitWidth = digit.cx;
  layout.digitHeight = digit.cy;
  const int rowHeight = digit.cy < kMinRow ? kMinRow : digit.cy + 1;
  int height = rank.title.empty() ? 16 : title.cy + 23;
  int contentsNeed = 0;
  const int count = Count(rank);
  if (rank.type == RankSetting::kByValueRanges) {
    for (int i = 0; i < count; ++i) {
      const std::size_t k = static_cast<std::size_t>(std::min(i, RankSetting::kBoundCapacity - 2));
      // The range text is padded to these lengths, so they must be complete before the next loop
      // measures it.
      layout.upperChars = std::max(layout.upperChars, static_cast<int>(Bound(rank, rank.bounds[k], 0).size()));
      layout.lowerChars = std::max(layout.lowerChars, static_cast<int>(Bound(rank, rank.bounds[k + 1], 0).size()));
    }
    int textNeed = 0;
    for (int i = 0; i < count; ++i) {
      textNeed = std::max(textNeed, TextWidth(dc, RankLegendRangeText(rank, layout, i), digit.cx));
    }
    // The suffix is drawn in the smaller font, so it is measured in that font too.
    dc.SelectFont(SmallFont(legend.itemStyle.font));
    contentsNeed = layout.sampleWidth + textNeed + dc.GetTextExtent(kOtherSuffix).cx + 17;
    height += rowHeight * count;
  } else if (count > 0) {
    layout.columns = RankLegendColumnLayout(count);
    layout.columnWidths.assign(static_cast<std::size_t>(layout.columns.columns), 0);
    for (int i = 0; i < count; ++i) {
      // Classes fill a column from top to bottom before the next begins, as in the drawing.
      int& width = layout.columnWidths[static_cast<std::size_t>(i / layout.columns.rows)];
      width = std::max(width, TextWidth(dc, rank.legends[static_cast<std::size_t>(i)], digit.cx));
    }
    for (int& width : layout.columnWidths) {
      // A column whose texts have no width gets no room for samples either.
      if (width > 0) width += layout.sampleWidth + 16;
      contentsNeed += width;
    }
    // Gaps lie only between columns: 100 classes in 34 rows have 99 / 34 = 2 gaps, or 16 pixels.
    contentsNeed += kColumnGap * ((count - 1) / layout.columns.rows);
    height += rowHeight * layout.columns.rows;
  }
  const int width = std::max(titleNeed, contentsNeed) + kMargin;
  layout.window = QSize(width, height);
  layout.client = QSize(std::max(1, width - kBorders), std::max(1, height - kBorders));
  return layout;
}

QImage RenderRankLegend(const RankLegendContent& legend, const RankLegendLayout& layout) {
  // At least one pixel each way, since an empty layout would otherwise give a null image.
  QImage picture(std::max(1, layout.client.width()), std::max(1, layout.client.height()), QImage::Format_RGB32);
  if (picture.isNull()) return picture;
  picture.fill(Qt::white);
  if (legend.rank == nullptr) return picture;
  platform::Dc dc(&picture);
  DrawContents(dc, legend, layout, 0, 0, 1.0, picture.width(), kSampleScreenDpi, true);
  return picture;
}

void DrawRankLegendScaled(platform::Dc& dc, const RankLegendContent& legend, const RankLegendLayout& layout, int x,
                          int y, int w, int h, int dpi) {
  const QSize natural = layout.client;
  if (legend.rank == nullptr || natural.width() <= 0 || natural.height() <= 0 || w <= 0 || h <= 0) return;
  // The smaller ratio keeps the proportions and fits both ways: 200 by 100 into 600 by 200 is
  // drawn at 2, not 3.
  const double s = std::min(static_cast<double>(w) / natural.width(), static_cast<double>(h) / natural.height());
  DrawContents(dc, legend, layout, x, y, s, w, dpi, false);
}

void DrawRankLegendPage(platform::Dc& dc, const RankLegendContent& legend, const RankLegendLayout& layout,
                        const RECT& rect, int dpi, bool frame) {
  const int p = static_cast<int>(dpi / kPenDivisor);
  // Half the pen width, rounded up. At 600 dpi the pen is 5 and the half 3, so the contents start
  // 3 dots in and lose 5 in each direction, clear of the frame's inner half.
  const int hp = static_cast<int>(p * 0.5 + 0.5);
  dc.FillRect(rect.left, rect.top, rect.right, rect.bottom, kWhite);
  DrawRankLegendScaled(dc, legend, layout, rect.left + hp, rect.top + hp, rect.right - rect.left - p,
                       rect.bottom - rect.top - p, dpi);
  if (frame) {
    dc.SelectPen(platform::Pen{platform::kPenSolid, std::max(1, p), kBlack, {}});
    // The null brush leaves the contents visible inside the frame, which is drawn last.
    dc.SelectBrush(platform::Brush{platform::BrushKind::Null, 0, 0, nullptr});
    dc.Rectangle(rect.left, rect.top, rect.right, rect.bottom);
  }
}
