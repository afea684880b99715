// The graph lines of work files: "Graph3" written and read, the older "Graph2", "Graph1" and
// "Graph" forms read.
#include <algorithm>
#include <cmath>

#include "common/CsvFields.h"
#include "common/Numbers.h"
#include "platform/TextCodec.h"
#include "thematic/GraphSetting.h"
#include "thematic/RankSetting.h"

namespace {

// "Graph1" and "Graph2" hold one item; legend values come from the fifteenth value on.
constexpr int kGraph12MinFields = 12;
constexpr int kGraph12LegendFields = 14;
constexpr int kGraph0MinFields = 6;
// The old forms name attribute fields 0 to 9 only.
constexpr int kOldFormLastField = 9;
// Widths a bar can take; anything wider lies beyond every screen.
constexpr int kLargestBarWidth = 1000;

std::int32_t Int(std::span<const std::string> f, int i) {
  return ClampToInt(ReadLeadingInteger(f[static_cast<std::size_t>(i)]));
}

std::uint32_t Colour(std::span<const std::string> f, int i) {
  return static_cast<std::uint32_t>(Int(f, i)) & 0xFFFFFFu;
}

const std::string& Text(std::span<const std::string> f, int i) { return f[static_cast<std::size_t>(i)]; }

// Values a hostile line may hold that no drawing can use are brought into range.
void Tame(GraphSetting& g) {
  g.size = std::clamp(g.size, GraphSetting::kSmallestSize, GraphSetting::kLargestSize);
  g.width = std::clamp(g.width, 1, kLargestBarWidth);
  g.alpha = std::clamp(g.alpha, 0, GraphSetting::kOpaque);
  if (g.type < GraphSetting::kPie || g.type > GraphSetting::kBar) g.type = GraphSetting::kPie;
  if (g.src != GraphSetting::kFromJoinedTable) g.src = GraphSetting::kFromAttributes;
  g.fixed = g.fixed != 0 ? 1 : 0;
}

void ReadPlace(std::span<const std::string> f, int first, GraphSetting::LegendPlace& place) {
  for (int i = 0; i < 5; ++i) place[static_cast<std::size_t>(i)] = Int(f, first + i);
}

void AppendInt(std::string& out, std::int64_t v) {
  out += std::to_string(v);
  out += ',';
}

// The unit and the legend values are always quoted; a quote inside is doubled, so that the
// text reads back as it was.
void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += "\",";
}

}  // namespace

int GraphSetting::ItemCount() const { return std::clamp(count, 0, kMaxItems); }

double GraphSetting::LegendMaximum() const { return ReadDouble(legendMax); }

void GraphSetting::SetTitle(std::string_view text) { title = platform::CutToCp932Bytes(text, kTitleBytes); }

void GraphSetting::SetUnit(std::string_view text) { unit = platform::CutToCp932Bytes(text, kUnitBytes); }

void GraphSetting::SetLegendValues(std::string_view maxText, std::string_view midText) {
  legendMax = platform::CutToCp932Bytes(maxText, kValueBytes);
  legendMid = platform::CutToCp932Bytes(midText, kValueBytes);
}

GraphSetting::LineResult GraphSetting::ParseWorkLine(std::span<const std::string> f, LegendPlace& place) {
  const int n = static_cast<int>(f.size());
  if (n < kGraph3ItemStart) return LineResult::kTooShort;
  SetDefaults();
  src = Int(f, 5);
  type = Int(f, 6);
  fixed = Int(f, 7);
  size = Int(f, 8);
  width = Int(f, 9);
  alpha = Int(f, 10);
  color = Colour(f, 11);
  count = Int(f, 12);
  if (count < 0 || count > kMaxItems) return LineResult::kBadCount;
  if (n < 2 * count + kGraph3ItemStart) return LineResult::kTooShort;
  SetTitle(Text(f, 14));
  SetUnit(Text(f, 15));
  SetLegendValues(Text(f, 16), Text(f, 17));
  for (int i = 0; i < count; ++i) {
    item[static_cast<std::size_t>(i)] = Int(f, kGraph3ItemStart + 2 * i);
    itemColor[static_cast<std::size_t>(i)] = Colour(f, kGraph3ItemStart + 2 * i + 1);
  }
  Tame(*this);
  ReadPlace(f, 0, place);
  return LineResult::kRead;
}

GraphSetting::LineResult GraphSetting::ParseGraph12Line(std::span<const std::string> f, LegendPlace& place,
                                                        bool& missingLegend) {
  const int n = static_cast<int>(f.size());
  if (n < kGraph12MinFields) return LineResult::kTooShort;
  const std::int32_t field = Int(f, 5);
  if (field > kOldFormLastField) return LineResult::kBadField;
  SetDefaults();
  type = Int(f, 0);
  src = Int(f, 1);
  itemColor[0] = Colour(f, 2);
  alpha = Int(f, 3);
  size = Int(f, 4) / 2;
  item[0] = field;
  count = 1;
  SetUnit(Text(f, 6));
  ReadPlace(f, 7, place);
  if (n >= kGraph12LegendFields) SetLegendValues(Text(f, 12), Text(f, 13));
  missingLegend = legendMax.empty() || legendMid.empty();
  Tame(*this);
  return LineResult::kRead;
}

GraphSetting::LineResult GraphSetting::ParseGraph0Line(std::span<const std::string> f, LegendPlace& place) {
  if (static_cast<int>(f.size()) < kGraph0MinFields) return LineResult::kTooShort;
  const std::int32_t field = Int(f, 4);
  if (field > kOldFormLastField) return LineResult::kBadField;
  SetDefaults();
  type = Int(f, 0);
  itemColor[0] = Colour(f, 1);
  alpha = Int(f, 2);
  size = Int(f, 3);
  item[0] = field;
  // The oldest form names one item without counting it: it is read as the graph it showed.
  count = 1;
  SetUnit(Text(f, 5));
  src = kFromJoinedTable;
  Tame(*this);
  place = {1, 0, 0, 0, 0};
  return LineResult::kRead;
}

void GraphSetting::PrintWorkLine(std::string& out, std::string_view key, const LegendPlace& place) const {
  const int n = ItemCount();
  out.append(key);
  out += '=';
  for (const int v : place) AppendInt(out, v);
  for (const std::int64_t v : {std::int64_t{src}, std::int64_t{type}, std::int64_t{fixed}, std::int64_t{size},
                               std::int64_t{width}, std::int64_t{alpha}, std::int64_t{color}, std::int64_t{n},
                               std::int64_t{0}}) {
    AppendInt(out, v);
  }
  WriteCsvField(out, title);
  AppendQuoted(out, unit);
  AppendQuoted(out, legendMax);
  AppendQuoted(out, legendMid);
  for (int i = 0; i < n; ++i) {
    AppendInt(out, item[static_cast<std::size_t>(i)]);
    AppendInt(out, itemColor[static_cast<std::size_t>(i)]);
  }
}

std::string FormatGraphLegendStyles(const FontInfo& title, const FontInfo& items) {
  // The same seven-value form as the colour-class legends.
  return FormatRankLegendStyles(title, items);
}
