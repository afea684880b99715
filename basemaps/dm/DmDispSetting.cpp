/*
 * Fills, queries, writes and reads the display settings record of the DM background. The class
 * rows of all groups lie in one flat array, and BlockStart turns a group index into the offset of
 * its block, so every row access depends on the sizes in kDmBlockRows. WriteWorkLine and
 * ReadFields must keep the same field order, because the work line carries no field names. Reading
 * overwrites only what the value holds; everything else stays as the record had it.
 */
#include "basemaps/dm/DmDispSetting.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "common/Numbers.h"

namespace {

// Fields taken per text style: the 13 styles fill 130 of the 456 fields.
constexpr int kFontFields = 10;
constexpr int kFieldsPerRow = 3;

// Groups by index.
constexpr int kG11 = 0, kG21 = 1, kG22 = 2, kG23 = 3, kG24 = 4, kG30 = 5, kG34 = 6, kG35 = 7, kG41 = 8,
              kG42 = 9, kG51 = 10, kG52 = 11, kG61 = 12, kG62 = 13, kG63 = 14, kG71 = 15, kG72 = 16,
              kG73 = 17, kG81 = 18;

// Clamps before the cast, so 3000000000 becomes 2147483647 instead of a negative number. Colours
// are read through here too; a COLORREF of at most 0xFFFFFF is not affected.
std::int32_t IntField(const std::string& text) {
  const long long v = ReadLeadingInteger(text);
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v);
}

void AppendInt(std::string& out, long long v) {
  out += std::to_string(v);
  out += ',';
}

}  // namespace

// Adds up the blocks before g: group index 3 starts at 6 + 7 + 5 = 18.
int DmDispSetting::BlockStart(int g) {
  int first = 0;
  for (int i = 0; i < g && i < kDmGroupCount; ++i) first += kDmBlockRows[static_cast<std::size_t>(i)];
  return first;
}

// Row checks nothing itself: a class one past its block would land on the first row of the next
// block. Both indexes are therefore tested here.
const DmClassRow* DmDispSetting::RowOf(int g, int c) const {
  if (g < 0 || g >= kDmGroupCount || c < 0 || c >= kDmBlockRows[static_cast<std::size_t>(g)]) return nullptr;
  return &Row(g, c);
}

void DmDispSetting::SetDefaults() {
  groupShown.fill(0);
  for (int g : {kG21, kG22, kG23, kG24, kG30, kG34, kG35, kG51, kG52, kG61, kG71, kG72}) {
    groupShown[static_cast<std::size_t>(g)] = 1;
  }
  recordedText.fill(1);
  // Rows not set below stay hidden with show 0, for example row 0 of group 35 and row 1 of group
  // 34.
  rows.fill(DmClassRow{});
  auto set = [this](int g, int r, std::int32_t show, std::uint32_t colour, std::int32_t style) {
    Row(g, r) = DmClassRow{show, colour, style};
  };
  // Fills rows from 0 upwards with one colour. The list must not be longer than the group's block,
  // or it runs into the next one. Colours are 0x00BBGGRR, so 0x0000FF is red.
  auto styles = [&set](int g, std::uint32_t colour, std::initializer_list<int> list) {
    int r = 0;
    for (int s : list) set(g, r++, 1, colour, s);
  };
  styles(kG11, 0x0000FF, {53, 53, 9, 9, 7, 7});
  styles(kG21, 0x808080, {1, 2, 12, 7, 7, 8, 1});
  styles(kG22, 0x808080, {7, 7, 1, 7, 7});
  set(kG23, 0, 1, 0x606060, 81);
  set(kG23, 1, 1, 0xC08080, 81);
  set(kG23, 2, 1, 0x008080, 81);
  set(kG23, 3, 1, 0x008080, 2);
  set(kG23, 4, 1, 0x606060, 8);
  set(kG23, 5, 1, 0x606060, 7);
  set(kG23, 6, 1, 0x606060, 81);
  set(kG24, 0, 1, 0x606060, 1);
  set(kG24, 1, 1, 0x808080, 0);
  set(kG30, 0, 1, 0xD0D0D0, 1);
  set(kG30, 1, 1, 0xA0A0A0, 1);
  set(kG30, 2, 1, 0xC0E0C0, 1);
  set(kG30, 3, 1, 0x40C0FF, 7);
  set(kG30, 4, 1, 0xD0D0D0, 1);
  for (int g : {kG34, kG41, kG52}) set(g, 0, 1, 0xD0D0D0, 1);
  set(kG35, 1, 1, 0x808080, 0);
  for (int g : {kG42, kG62, kG63}) {
    set(g, 0, 1, 0xD0D0D0, 1);
    set(g, 1, 1, 0x808080, 0);
  }
  styles(kG51, 0xFF8000, {1, 1, 1, 1, 1, 1, 1, 1});
  styles(kG61, 0xD0D0D0, {1, 1, 1});
  styles(kG71, 0x64B4DC, {2, 1, 8, 8, 2, 1, 8, 8, 1});
  set(kG71, 9, 1, 0, 0);
  set(kG71, 10, 1, 0, 0);
  set(kG72, 0, 1, 0x64B4DC, 1);
  set(kG72, 1, 1, 0x808080, 0);
  styles(kG73, 0x606060, {1002, 1003, 21, 1002, 1003, 21, 21});
  set(kG73, 7, 1, 0x0000FF, 1011);
  set(kG73, 8, 1, 0x0000FF, 1011);
  set(kG73, 9, 1, 0x6080A4, 21);
  set(kG73, 10, 1, 0x6080A4, 21);
  set(kG73, 11, 1, 0x606060, 21);
  set(kG73, 12, 1, 0, 0);
  set(kG73, 13, 1, 0, 0);
  for (int r = 0; r < 9; ++r) set(kG81, r, 1, 0, 0);
  set(kG81, 9, 1, 0x808080, 21);

  // Every style is reset first because the loops below set only some of the members.
  for (FontInfo& f : textStyles) f.SetDefaults();
  constexpr int kCentred = 1;
  constexpr int kAbove = 2;
  const std::int32_t contourHeights[] = {-13, -12};
  for (int i = 0; i < 2; ++i) {
    FontInfo& f = textStyles[static_cast<std::size_t>(kDmFirstContourLabelStyle + i)];
    f.font.height = contourHeights[i];
    f.font.italic = 1;
    f.textColor = 0x6080A4;
    f.backMode = FontInfo::kBackOpaque;
    f.horzPlace = kCentred;
  }
  const std::uint32_t controlColours[] = {0x6080A4, 0x808080};
  for (int i = 0; i < 2; ++i) {
    FontInfo& f = textStyles[static_cast<std::size_t>(kDmFirstControlLabelStyle + i)];
    f.font.height = -10;
    f.textColor = controlColours[i];
    f.vertPlace = kAbove;
  }
  const std::int32_t annotationHeights[] = {-13, -12, -12, -12, -12, -12, -12, -13, -10};
  for (int i = 0; i < 9; ++i) {
    FontInfo& f = textStyles[static_cast<std::size_t>(kDmFirstAnnotationStyle + i)];
    f.font.height = annotationHeights[i];
    // i counts from kDmFirstAnnotationStyle, so blue (0xFF0000) goes to text style 4 + 5 = 9 and
    // 0x6080A4 to style 11.
    f.textColor = i == 5 ? 0xFF0000 : i == 7 ? 0x6080A4 : 0x808080;
    f.vertPlace = kAbove;
  }
  scaleLimited = 0;
  smallestScale = 100000000.0;
  largestScale = 1.0;
}

bool DmDispSetting::HasLabels() const {
  auto shown = [this](int g, int first, int count) {
    if (groupShown[static_cast<std::size_t>(g)] == 0) return false;
    for (int r = first; r < first + count; ++r) {
      if (Row(g, r).show != 0) return true;
    }
    return false;
  };
  // Group 81 is tested for rows 0-8 only: its row 9 is the symbol row and draws no text. A group
  // that is switched off counts as having no labels whatever its rows say.
  return shown(kG71, kDmContourLabelRow, 2) || shown(kG73, kDmControlLabelRow, 2) || shown(kG81, 0, 9);
}

// The field count is 19 group switches, 3 text switches, 19 block counts, 94 * 3 = 282 row fields,
// 130 font fields and 3 for the scale range, 456 in all.
void DmDispSetting::WriteWorkLine(std::string& out, std::string_view key) const {
  out += key;
  out += '=';
  for (std::int32_t v : groupShown) AppendInt(out, v);
  for (std::int32_t v : recordedText) AppendInt(out, v);
  for (int g = 0; g < kDmGroupCount; ++g) {
    const int count = kDmBlockRows[static_cast<std::size_t>(g)];
    // The row count precedes each block so that ReadFields can find the next block even when the
    // count differs from the size it knows.
    AppendInt(out, count);
    for (int r = 0; r < count; ++r) {
      const DmClassRow& row = Row(g, r);
      AppendInt(out, row.show);
      AppendInt(out, row.colour);
      AppendInt(out, row.style);
    }
  }
  for (const FontInfo& f : textStyles) {
    out += f.Format();
    out += ',';
  }
  AppendInt(out, scaleLimited);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.0f,%.0f\n", smallestScale, largestScale);
  out += buf;
}

void DmDispSetting::ReadFields(std::span<const std::string> fields, bool withScaleRange) {
  std::size_t pos = 0;
  // Tested before every read, so a short value ends the reading early instead of running past the
  // fields.
  auto has = [&fields](std::size_t p, std::size_t n) { return p + n <= fields.size(); };
  for (std::size_t i = 0; i < groupShown.size() && has(pos, 1); ++i) groupShown[i] = IntField(fields[pos++]);
  for (std::size_t i = 0; i < recordedText.size() && has(pos, 1); ++i) recordedText[i] = IntField(fields[pos++]);
  for (int g = 0; g < kDmGroupCount && has(pos, 1); ++g) {
    // A negative count holds no rows; a count beyond the block moves past rows that are
    // not stored.
    const long long count = std::max(0, IntField(fields[pos++]));
    const int size = kDmBlockRows[static_cast<std::size_t>(g)];
    // A row is stored only when all three of its fields are present; a count below the block size
    // leaves the later rows as they were.
    for (long long r = 0; r < count && r < size && has(pos + static_cast<std::size_t>(r) * kFieldsPerRow, kFieldsPerRow); ++r) {
      const std::size_t p = pos + static_cast<std::size_t>(r) * kFieldsPerRow;
      DmClassRow& row = Row(g, static_cast<int>(r));
      row.show = IntField(fields[p]);
      row.colour = static_cast<std::uint32_t>(IntField(fields[p + 1]));
      row.style = IntField(fields[p + 2]);
    }
    const std::size_t skip = static_cast<std::size_t>(count) * kFieldsPerRow;
    // A count of 8 for a block of 6 stores six rows but still moves 24 fields on. pos never
    // exceeds the field count here, so the subtraction cannot wrap, and an oversized count stops
    // at the end.
    pos = skip > fields.size() - pos ? fields.size() : pos + skip;
  }
  for (FontInfo& f : textStyles) {
    if (!has(pos, kFontFields)) break;
    f.ParseFields(fields.subspan(pos, kFontFields));
    pos += kFontFields;
  }
  if (withScaleRange && has(pos, 3)) {
    scaleLimited = IntField(fields[pos]);
    smallestScale = ReadDouble(fields[pos + 1]);
    largestScale = ReadDouble(fields[pos + 2]);
  }
}
