// The colour-class lines of work files: "Rank3" written and read, the older "Rank2", "Rank1"
// and "Rank" forms read.
#include <algorithm>
#include <cstdio>

#include "common/CsvFields.h"
#include "common/Numbers.h"
#include "common/TextHelpers.h"
#include "platform/TextCodec.h"
#include "thematic/RankSetting.h"

namespace {

// Where the class data of each form starts.
constexpr int kRank3ClassStart = 25;
// Fields 0 to 6 are the head shared with "Rank1", 7 to 11 are passed over, and 12 to 15 are the
// settings that "Rank2" adds.
constexpr int kRank2ClassStart = 16;
constexpr int kRank1ClassStart = 12;
// Fields of one unique class in "Rank3" and "Rank2".
constexpr int kRank3UniqueFields = 7;
// This is one less than in "Rank3" because there is no legend field; ParseWorkLineV2 builds the
// legend from the two values.
constexpr int kRank2UniqueFields = 6;
// The oldest form: three leading settings, a fourth (the style) when it has this many fields,
// and always ten classes.
constexpr int kRankFieldsWithStyle = 27;
// Three settings, the opacity, ten colours, eleven boundaries and the unit make 26.
constexpr int kRankMinFields = 26;
constexpr int kRankClasses = 10;

// Typed access to the fields of one line. No index is checked, so each parser compares Size() with
// the length it needs before it reads.
class Fields {
 public:
  explicit Fields(std::span<const std::string> f) : f_(f) {}
  int Size() const { return static_cast<int>(f_.size()); }
  std::int32_t Int(int i) const { return ClampToInt(ReadLeadingInteger(f_[static_cast<std::size_t>(i)])); }
  // Colours are stored as signed numbers; the cast restores the bits, so -1 gives 0xFFFFFFFF.
  std::uint32_t Colour(int i) const { return static_cast<std::uint32_t>(Int(i)); }
  double Real(int i) const { return ReadDouble(f_[static_cast<std::size_t>(i)]); }
  std::string Text(int i, std::size_t bytes) const {
    return platform::CutToCp932Bytes(f_[static_cast<std::size_t>(i)], bytes);
  }
  // The newlines are restored before the cut, so the byte limit applies to the final text and no
  // escape is cut in half.
  std::string Escaped(int i) const {
    return platform::CutToCp932Bytes(UnescapeNewlines(f_[static_cast<std::size_t>(i)]), RankSetting::kTextBytes);
  }

 private:
  // A view only: the caller's strings must outlive this object.
  std::span<const std::string> f_;
};

// Must pass before count is used as an index or in a length check, since it comes straight from
// the file.
bool CountFits(std::int32_t type, std::int32_t count) {
  return count >= 0 && count <= RankSetting::CapacityOf(type);
}

// A boundary decimals count that a printf format can take.
int ClampedDecimals(std::int32_t decimal) { return std::clamp(decimal, 0, RankSetting::kMaxDecimals); }

void AppendInt(std::string& out, std::int64_t v) {
  out += std::to_string(v);
  out += ',';
}

// The largest finite double has 309 digits before the point, so 400 bytes still leave room for the
// sign, the comma and over 80 decimals.
void AppendFixed(std::string& out, double v, int decimals) {
  char text[400];
  std::snprintf(text, sizeof text, "%.*f,", decimals, v);
  out += text;
}

// Writes seven fields. The comma after the last one is left out when last is set, so that the line
// does not end in an empty field.
void AppendStyle(std::string& out, const FontInfo& style, bool last) {
  AppendInt(out, style.font.height);
  AppendInt(out, style.font.weight);
  AppendInt(out, style.font.italic);
  AppendInt(out, style.font.charSet);
  WriteCsvText(out, style.font.faceName);
  out += ',';
  AppendInt(out, static_cast<std::int32_t>(style.textColor));
  out += std::to_string(static_cast<std::int32_t>(style.backColor));
  if (!last) out += ',';
}

// Class ranges read from first: colour and upper boundary per class, the lowest boundary,
// the unit.
void ReadRanges(RankSetting& r, const Fields& f, int first) {
  // With first = 25 and three classes, the colours are at 25, 27 and 29, the upper boundaries at
  // 26, 28 and 30, the lowest boundary at 31 and the unit at 32. The caller has already checked
  // count and the line length.
  for (int i = 0; i < r.count; ++i) {
    r.colors[static_cast<std::size_t>(i)] = f.Colour(first + 2 * i);
    r.bounds[static_cast<std::size_t>(i)] = f.Real(first + 2 * i + 1);
  }
  r.bounds[static_cast<std::size_t>(r.count)] = f.Real(first + 2 * r.count);
  r.unit = f.Text(first + 2 * r.count + 1, RankSetting::kUnitBytes);
  r.SpreadRangeStyles();
}

}  // namespace

std::string FormatRankLegendStyles(const FontInfo& title, const FontInfo& items) {
  std::string out;
  AppendStyle(out, title, false);
  AppendStyle(out, items, true);
  return out;
}

// Writes five legend fields, fifteen settings, the title and four zeros, which makes the 25 fields
// before kRank3ClassStart. A change in this order has to be made in ParseWorkLineV3 as well.
void RankSetting::PrintWorkLine(std::string& out, std::string_view key, const std::array<int, 5>& legendPlace) const {
  // The clamped n is also what is written as the count, so the number of classes that follow
  // agrees with it.
  const int n = std::clamp(count, 0, CapacityOf(type));
  const int decimals = ClampedDecimals(decimal);
  out.append(key);
  out += '=';
  for (const int v : legendPlace) AppendInt(out, v);
  // The list needs a single element type, hence the int64 casts; color2 goes through int32 first
  // so that it is written signed, as Colour reads it.
  for (const std::int64_t v : {std::int64_t{type}, std::int64_t{src}, std::int64_t{item1}, std::int64_t{item2},
                               std::int64_t{item3}, std::int64_t{item4}, std::int64_t{item5}, std::int64_t{item6},
                               std::int64_t{n}, std::int64_t{style}, std::int64_t{static_cast<std::int32_t>(color2)},
                               std::int64_t{style2}, std::int64_t{alpha}, std::int64_t{unmatch},
                               std::int64_t{decimals}}) {
    AppendInt(out, v);
  }
  WriteCsvField(out, title);
  // Fields 21 to 24, which ParseWorkLineV3 passes over.
  out += "0,0,0,0,";
  if (type == kByValueRanges) {
    for (int i = 0; i < n; ++i) {
      AppendInt(out, static_cast<std::int32_t>(colors[static_cast<std::size_t>(i)]));
      AppendFixed(out, bounds[static_cast<std::size_t>(i)], decimals);
    }
    // The lowest boundary has no colour and follows the pairs.
    AppendFixed(out, bounds[static_cast<std::size_t>(n)], decimals);
    WriteCsvField(out, unit);
    return;
  }
  for (int i = 0; i < n; ++i) {
    const auto c = static_cast<std::size_t>(i);
    AppendInt(out, static_cast<std::int32_t>(colors[c]));
    AppendInt(out, styles[c]);
    AppendInt(out, static_cast<std::int32_t>(colors2[c]));
    AppendInt(out, styles2[c]);
    // Line breaks inside the texts are escaped because the settings must stay on one line. The
    // legend comes before the values.
    WriteCsvField(out, EscapeNewlines(legends[c]));
    WriteCsvField(out, EscapeNewlines(values1[c]));
    WriteCsvField(out, EscapeNewlines(values2[c]));
  }
}

// Fields 0 to 4, the legend's place, are not read here. The members are filled while the checks go
// on, so after a false return they may be partly overwritten.
bool RankSetting::ParseWorkLineV3(std::span<const std::string> fields) {
  const Fields f(fields);
  if (f.Size() < kRank3ClassStart) return false;
  type = f.Int(5);
  src = f.Int(6);
  item1 = f.Int(7);
  item2 = f.Int(8);
  item3 = f.Int(9);
  item4 = f.Int(10);
  item5 = f.Int(11);
  item6 = f.Int(12);
  count = f.Int(13);
  style = f.Int(14);
  color2 = f.Colour(15);
  style2 = f.Int(16);
  alpha = f.Int(17);
  unmatch = f.Int(18);
  decimal = ClampedDecimals(f.Int(19));
  title = f.Text(20, kTextBytes);
  if (!CountFits(type, count)) return false;
  if (type == kByValueRanges) {
    // 25 leading fields, two per class, the lowest boundary and the unit: three classes need 33
    // fields.
    if (f.Size() < 2 * count + 27) return false;
    ReadRanges(*this, f, kRank3ClassStart);
    return true;
  }
  if (f.Size() < kRank3UniqueFields * count + kRank3ClassStart) return false;
  for (int i = 0; i < count; ++i) {
    // The second class (i = 1) starts at 25 + 7 = 32, and two classes need 39 fields.
    const int at = kRank3ClassStart + kRank3UniqueFields * i;
    const auto c = static_cast<std::size_t>(i);
    colors[c] = f.Colour(at);
    styles[c] = f.Int(at + 1);
    colors2[c] = f.Colour(at + 2);
    styles2[c] = f.Int(at + 3);
    legends[c] = f.Escaped(at + 4);
    values1[c] = f.Escaped(at + 5);
    values2[c] = f.Escaped(at + 6);
  }
  return true;
}

namespace {

// Fields 0-6 of "Rank1" and "Rank2".
void ReadRank12Head(RankSetting& r, const Fields& f) {
  r.type = f.Int(0);
  r.src = f.Int(1);
  r.item1 = f.Int(2);
  // Taken as it stands; the callers check it with CountFits before using it.
  r.count = f.Int(3);
  r.decimal = ClampedDecimals(f.Int(4));
  r.style = f.Int(5);
  r.alpha = f.Int(6);
}

}  // namespace

// The shared head needs only the "Rank1" length, so it is read first, and the "Rank2" length is
// tested before fields 12 to 15. As in ParseWorkLineV3, a false return can leave members changed.
bool RankSetting::ParseWorkLineV2(std::span<const std::string> fields) {
  const Fields f(fields);
  if (f.Size() < kRank1ClassStart) return false;
  ReadRank12Head(*this, f);
  if (!CountFits(type, count) || f.Size() < kRank2ClassStart) return false;
  item2 = f.Int(12);
  color2 = f.Colour(13);
  style2 = f.Int(14);
  unmatch = f.Int(15);
  if (type == kByValueRanges) {
    // 16 leading fields, two per class, the lowest boundary and the unit.
    if (f.Size() < 2 * count + 18) return false;
    ReadRanges(*this, f, kRank2ClassStart);
    return true;
  }
  if (f.Size() < kRank2UniqueFields * count + kRank2ClassStart) return false;
  for (int i = 0; i < count; ++i) {
    const int at = kRank2ClassStart + kRank2UniqueFields * i;
    const auto c = static_cast<std::size_t>(i);
    colors[c] = f.Colour(at);
    styles[c] = f.Int(at + 1);
    colors2[c] = f.Colour(at + 2);
    styles2[c] = f.Int(at + 3);
    values1[c] = f.Escaped(at + 4);
    values2[c] = f.Escaped(at + 5);
    // The values "A" and "B" give the legend "A B", and an empty second value adds no space. Two
    // texts within the limit can exceed it when joined, hence the cut.
    legends[c] = platform::CutToCp932Bytes(values2[c].empty() ? values1[c] : values1[c] + " " + values2[c],
                                           kTextBytes);
  }
  return true;
}

// This form stores its data by column: all colours, then all boundaries, or all styles followed by
// all values. With three classes the colours are at 12 to 14 and rest is 15.
bool RankSetting::ParseWorkLineV1(std::span<const std::string> fields) {
  const Fields f(fields);
  if (f.Size() < kRank1ClassStart) return false;
  ReadRank12Head(*this, f);
  // Covers the colours, which both types have; the longer type-dependent parts are checked further
  // down.
  if (!CountFits(type, count) || f.Size() < count + kRank1ClassStart) return false;
  for (int i = 0; i < count; ++i) colors[static_cast<std::size_t>(i)] = f.Colour(kRank1ClassStart + i);
  const int rest = kRank1ClassStart + count;
  if (type == kByValueRanges) {
    // With three classes the boundaries are at 15 to 18 and the unit at 19, so 20 fields are
    // needed.
    if (f.Size() < 2 * count + 14) return false;
    for (int i = 0; i <= count; ++i) bounds[static_cast<std::size_t>(i)] = f.Real(rest + i);
    unit = f.Text(rest + count + 1, kUnitBytes);
    SpreadRangeStyles();
    return true;
  }
  if (f.Size() < 3 * count + kRank1ClassStart) return false;
  for (int i = 0; i < count; ++i) {
    const auto c = static_cast<std::size_t>(i);
    styles[c] = f.Int(rest + i);
    // The text is taken as stored, without the restoring of newlines that the later forms do.
    values1[c] = f.Text(rest + count + i, kTextBytes);
    legends[c] = values1[c];
    // The line has no outline fields, so each class takes the object's present outline.
    colors2[c] = color2;
    styles2[c] = style2;
  }
  return true;
}

bool RankSetting::ParseWorkLineV0(std::span<const std::string> fields) {
  const Fields f(fields);
  if (f.Size() < kRankMinFields) return false;
  type = kByValueRanges;
  item1 = f.Int(0);
  count = f.Int(1);
  decimal = ClampedDecimals(f.Int(2));
  int at = 3;
  // The extra style shifts all that follows by one: with 26 fields the opacity is field 3 and the
  // colours start at 4, with 27 they are 4 and 5.
  if (f.Size() >= kRankFieldsWithStyle) style = f.Int(at++);
  alpha = f.Int(at++);
  if (!CountFits(type, count)) return false;
  // The line has ten colours and eleven boundaries whatever count says, so all are read to keep
  // the position of the unit right.
  for (int i = 0; i < kRankClasses; ++i) colors[static_cast<std::size_t>(i)] = f.Colour(at + i);
  at += kRankClasses;
  for (int i = 0; i <= kRankClasses; ++i) bounds[static_cast<std::size_t>(i)] = f.Real(at + i);
  at += kRankClasses + 1;
  unit = f.Text(at, kUnitBytes);
  return true;
}
