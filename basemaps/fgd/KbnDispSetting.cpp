/*
 * Stores the display settings of the background layer and moves them between the in-memory record,
 * a comma-separated text line and a binary block. Class styles of all tables lie in one flat
 * array, and the count tables here fix where each table starts, so record, line and block depend
 * on the same counts. Two older layouts can be read but not written; ConvertFromOld1 and
 * ConvertFromOld2 carry their values into a current record. Classes without an old counterpart
 * keep what that record held, so it should be filled, for instance by SetDefaults, before
 * converting.
 */
#include "basemaps/fgd/KbnDispSetting.h"

#include <cstdio>
#include <limits>

#include "common/ByteCursor.h"
#include "common/Numbers.h"

namespace {

// Entry counts of the class tables in record order, per layout.
constexpr std::array<int, kKbnTableCount> kCurrentCounts = {8, 9, 1, 6, 6, 8, 9, 1, 11, 4, 9, 8,
                                                            1, 1, 7, 8, 3, 1, 1, 6, 13, 13, 13};
constexpr std::array<int, kKbnTableCount> kOld2Counts = {7, 7, 1, 6, 6, 8, 7, 1, 10, 3, 9, 8,
                                                         1, 1, 7, 8, 3, 1, 1, 5, 11, 13, 13};
// The last two tables have count 0, so the same table ids work for this layout and those two
// simply take no room. Its lines do not mention them, which is why kOld1Tables is 21.
constexpr std::array<int, kKbnTableCount> kOld1Counts = {7, 7, 1, 6, 6, 8, 7, 1, 10, 3, 9, 8,
                                                         1, 1, 6, 8, 3, 1, 1, 5, 10, 0, 0};
constexpr int kOld1Tables = 21;

// The older lines hold RdEdg before RdCompt, unlike their blocks.
constexpr std::array<KbnClassTableId, kOld1Tables> kOld1LineOrder = {
    kKbnTableAdmArea, kKbnTableAdmBdry, kKbnTableAdmPt,  kKbnTableBldA,    kKbnTableBldL,
    kKbnTableCntr,    kKbnTableCommBdry, kKbnTableCommPt, kKbnTableCstline, kKbnTableElevPt,
    kKbnTableGCP,     kKbnTableRailCL,  kKbnTableRdArea, kKbnTableRdASL,   kKbnTableRdEdg,
    kKbnTableRdCompt, kKbnTableSBArea,  kKbnTableSBBdry, kKbnTableSBAPt,   kKbnTableWA,
    kKbnTableWL};

constexpr int kFontFields = 10;
constexpr int kFieldsPerClass = 3;

// A table starts after the sum of the counts before it. For id 2 that is 8 + 9 = 17 in the current
// layout but 7 + 7 = 14 in the older ones, so a position is valid only within its own layout.
// Changing one count shifts each later table.
KbnClassTableSpan SpanIn(const std::array<int, kKbnTableCount>& counts, KbnClassTableId id) {
  int first = 0;
  for (int i = 0; i < id; ++i) first += counts[static_cast<std::size_t>(i)];
  return {first, counts[static_cast<std::size_t>(id)]};
}

// Clamps to the 32-bit range, so 3000000000 becomes 2147483647 instead of wrapping to a negative
// number.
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

// The parts of every layout's line: switches, tables in a given order, text styles.
struct LineLayout {
  int shapes;
  int names;
  // The order in which the tables follow each other in the line. Where a table is stored comes
  // from the table function instead, so the two orders may differ.
  std::span<const KbnClassTableId> tableOrder;
  KbnClassTableSpan (*table)(KbnClassTableId);
  int fonts;
};

// Reads switches, tables and text styles into the given arrays of a scratch record; the
// position after them, or -1 when a table count is out of bounds.
long long ParseCommon(std::span<const std::string> fields, const LineLayout& layout,
                      std::int32_t* shapes, std::int32_t* names, KbnClassStyle* classes,
                      FontInfo* fonts) {
  std::size_t pos = 0;
  const std::size_t switches = static_cast<std::size_t>(layout.shapes + layout.names);
  // This one check covers both loops below, which then index the fields without testing.
  if (fields.size() < switches) return -1;
  for (int i = 0; i < layout.shapes; ++i) shapes[i] = IntField(fields[pos++]);
  for (int i = 0; i < layout.names; ++i) names[i] = IntField(fields[pos++]);
  for (KbnClassTableId id : layout.tableOrder) {
    const KbnClassTableSpan span = layout.table(id);
    // The line may list fewer classes than the table holds; the remaining ones keep their values.
    // The position advances by what the line used, not by the table's size: a table of 2 classes
    // takes 1 + 3 * 2 = 7 fields.
    const int used = ParseKbnClassTable(fields, pos, classes + span.first, span.count);
    if (used < 0) return -1;
    pos += static_cast<std::size_t>(used);
  }
  // Text styles the line does not reach keep what the record held.
  for (int i = 0; i < layout.fonts && pos + kFontFields <= fields.size(); ++i) {
    fonts[i].ParseFields(fields.subspan(pos, kFontFields));
    pos += kFontFields;
  }
  return static_cast<long long>(pos);
}

std::array<KbnClassTableId, kKbnTableCount> RecordOrder() {
  std::array<KbnClassTableId, kKbnTableCount> order{};
  for (int i = 0; i < kKbnTableCount; ++i) order[static_cast<std::size_t>(i)] = static_cast<KbnClassTableId>(i);
  return order;
}
// Lives at namespace level because LineLayout and LineOrderOf pass it on as a span, which does not
// own the array.
const std::array<KbnClassTableId, kKbnTableCount> kRecordOrder = RecordOrder();

// Fields of the binary blocks.
void AppendClass(std::string& out, const KbnClassStyle& c) {
  // The field order must match the class loop in ReadBlock.
  AppendI32(out, c.shown);
  AppendU32(out, c.color);
  AppendI32(out, c.style);
}

bool ReadBlock(std::span<const std::uint8_t> bytes, std::size_t need, std::span<std::int32_t> shapes,
               std::span<std::int32_t> names, std::span<KbnClassStyle> classes,
               std::span<FontInfo> fonts) {
  // The only length check: the reads below ignore their results because need covers all four
  // arrays. Nothing is written when it fails, and surplus bytes are accepted.
  if (bytes.size() < need) return false;
  ByteReader in(bytes);
  for (std::int32_t& v : shapes) in.ReadI32(v);
  for (std::int32_t& v : names) in.ReadI32(v);
  for (KbnClassStyle& c : classes) {
    in.ReadI32(c.shown);
    in.ReadU32(c.color);
    in.ReadI32(c.style);
  }
  for (FontInfo& f : fonts) {
    ReadFontInfoBlock(in.Rest(), f);
    // ReadFontInfoBlock works on a view of the remaining bytes, so the reader has to be moved past
    // the block separately.
    in.Skip(kFontInfoBlockBytes);
  }
  return true;
}

// Copies old entries into a table of the new record: map[i] is the old class of new class
// i, -1 keeps the new class's default.
template <typename Old, std::size_t N>
void MapTable(KbnDispSetting& to, const Old& from, KbnClassTableId id, const std::array<int, N>& map) {
  // One old class may feed several new ones. The map {0, -1, 1, 2} gives new class 2 the style of
  // old class 1 and leaves new class 1 untouched.
  for (std::size_t i = 0; i < N; ++i) {
    if (map[i] >= 0) to.Class(id, static_cast<int>(i)) = from.Class(id, map[i]);
  }
}

template <typename Old>
void CopyWholeTable(KbnDispSetting& to, const Old& from, KbnClassTableId id) {
  // The old count drives the loop, so the current table must be at least as long and number these
  // classes alike.
  const int n = Old::Table(id).count;
  for (int i = 0; i < n; ++i) to.Class(id, i) = from.Class(id, i);
}

// What both older layouts convert alike.
template <typename Old>
void ConvertCommon(KbnDispSetting& to, const Old& from) {
  // Switches and label fonts are carried over by position, so items of the current record beyond
  // the old counts keep their values.
  for (int i = 0; i < Old::kShapeCount; ++i) to.shapeShown[static_cast<std::size_t>(i)] = from.shapeShown[static_cast<std::size_t>(i)];
  for (int i = 0; i < Old::kNameCount; ++i) {
    to.nameShown[static_cast<std::size_t>(i)] = from.nameShown[static_cast<std::size_t>(i)];
    to.nameFont[static_cast<std::size_t>(i)] = from.nameFont[static_cast<std::size_t>(i)];
  }
  // These tables have the same count in all three layouts, so they need no map.
  for (KbnClassTableId id : {kKbnTableAdmPt, kKbnTableBldA, kKbnTableBldL, kKbnTableCntr,
                             kKbnTableCommPt, kKbnTableGCP, kKbnTableRailCL, kKbnTableRdArea,
                             kKbnTableRdASL, kKbnTableRdEdg, kKbnTableSBArea, kKbnTableSBBdry,
                             kKbnTableSBAPt}) {
    CopyWholeTable(to, from, id);
  }
  // The older boundary tables end at class 6; classes 7 and 8 have no source.
  constexpr std::array<int, 9> kBoundaries = {0, 1, 2, 3, 4, 5, 6, -1, -1};
  MapTable(to, from, kKbnTableAdmArea, std::array<int, 8>{0, 1, 2, 3, 4, 5, 6, -1});
  MapTable(to, from, kKbnTableAdmBdry, kBoundaries);
  MapTable(to, from, kKbnTableCommBdry, kBoundaries);
  // Renumbered rather than extended: new class 1 takes old class 7, and new classes 4 and 5 both
  // take old class 1.
  MapTable(to, from, kKbnTableCstline, std::array<int, 11>{0, 7, 8, 9, 1, 1, 2, 3, 4, 5, 6});
  MapTable(to, from, kKbnTableElevPt, std::array<int, 4>{0, -1, 1, 2});
  MapTable(to, from, kKbnTableWA, std::array<int, 6>{0, 1, 2, 3, 4, -1});
}

}  // namespace

// --- Class tables ----------------------------------------------------------------------------

void PrintKbnClassTable(std::string& out, int count, const KbnClassStyle* first) {
  AppendInt(out, count);
  for (int i = 0; i < count; ++i) {
    AppendInt(out, first[i].shown);
    // Written as a signed number, so a colour with its top bit set appears negative;
    // ParseKbnClassTable turns it back into the same 32 bits.
    AppendInt(out, static_cast<std::int32_t>(first[i].color));
    AppendInt(out, first[i].style);
  }
}

// Returns the number of fields consumed, count included, or -1. All checks precede the first
// write, so a rejected table leaves the styles unchanged. A count of 0 is valid and consumes one
// field.
int ParseKbnClassTable(std::span<const std::string> fields, std::size_t pos, KbnClassStyle* first,
                       int capacity) {
  if (pos >= fields.size()) return -1;
  const long long count = ReadLeadingInteger(fields[pos]);
  // The bound keeps the writes inside the table and the multiplication below small.
  if (count < 0 || count > capacity) return -1;
  const std::size_t need = 1 + kFieldsPerClass * static_cast<std::size_t>(count);
  if (fields.size() - pos < need) return -1;
  std::size_t p = pos + 1;
  for (long long i = 0; i < count; ++i) {
    first[i].shown = IntField(fields[p]);
    // Not read through IntField, whose clamping would alter colours above 2147483647. The cast
    // keeps the low 32 bits, so -1 and 4294967295 give the same colour.
    first[i].color = static_cast<std::uint32_t>(ReadLeadingInteger(fields[p + 1]));
    first[i].style = IntField(fields[p + 2]);
    p += kFieldsPerClass;
  }
  return static_cast<int>(need);
}

// --- Current layout --------------------------------------------------------------------------

KbnClassTableSpan KbnDispSetting::Table(KbnClassTableId id) { return SpanIn(kCurrentCounts, id); }

void KbnDispSetting::SetDefaults() {
  shapeShown.fill(0);
  for (KbnShapeItem on : {kKbnShapeAdmBdry, kKbnShapeBldA, kKbnShapeBldL, kKbnShapeCntrIndex,
                          kKbnShapeCntrIntermediate, kKbnShapeCommBdry, kKbnShapeCstline,
                          kKbnShapeRailCL, kKbnShapeRdCompt, kKbnShapeRdEdg, kKbnShapeSBBdry,
                          kKbnShapeWA, kKbnShapeWL, kKbnShapeWStrA, kKbnShapeWStrL}) {
    shapeShown[on] = 1;
  }
  nameShown.fill(0);

  // Colour and style of classes [from, to] of a table.
  auto set = [this](KbnClassTableId id, int from, int to, std::uint32_t color, int style) {
    // Both ends are included, and each class is switched on. Together the calls below reach every
    // class of every table, so nothing of the earlier record survives; a class added to
    // kCurrentCounts needs a call here too.
    for (int i = from; i <= to; ++i) Class(id, i) = KbnClassStyle{1, color, style};
  };
  // Red sits in the low byte: 0x0000FF is red and 0xFF0000 is blue.
  constexpr std::uint32_t kRed = 0x0000FF;
  set(kKbnTableAdmArea, 0, 1, kRed, 53);
  set(kKbnTableAdmArea, 2, 3, kRed, 9);
  set(kKbnTableAdmArea, 4, 6, kRed, 7);
  set(kKbnTableAdmArea, 7, 7, kRed, 53);
  for (KbnClassTableId id : {kKbnTableAdmBdry, kKbnTableCommBdry}) {
    set(id, 0, 1, kRed, 53);
    set(id, 2, 3, kRed, 9);
    set(id, 4, 6, kRed, 7);
    set(id, 7, 7, kRed, 53);
    set(id, 8, 8, kRed, 9);
  }
  set(kKbnTableAdmPt, 0, 0, 0x808080, 20);
  set(kKbnTableCommPt, 0, 0, 0x808080, 20);
  set(kKbnTableBldA, 0, 0, 0xD0D0D0, 0);
  set(kKbnTableBldA, 1, 1, 0x40C0FF, 0);
  set(kKbnTableBldA, 2, 2, 0xC0E0C0, 0);
  set(kKbnTableBldA, 3, 3, 0x40C0FF, 0);
  set(kKbnTableBldA, 4, 5, 0xD0D0D0, 0);
  set(kKbnTableBldL, 0, 0, 0xA0A0A0, 1);
  set(kKbnTableBldL, 1, 1, 0x808080, 1);
  set(kKbnTableBldL, 2, 2, 0xA0A0A0, 7);
  set(kKbnTableBldL, 3, 3, 0x808080, 7);
  set(kKbnTableBldL, 4, 5, 0xA0A0A0, 1);
  set(kKbnTableCntr, 0, 3, 0x64B4DC, 2);
  set(kKbnTableCntr, 4, 7, 0x64B4DC, 1);
  set(kKbnTableCstline, 0, 0, 0xFF8000, 1);
  set(kKbnTableCstline, 1, 1, 0x808080, 1);
  set(kKbnTableCstline, 2, 3, 0xFF8000, 1);
  set(kKbnTableCstline, 4, 10, 0x808080, 1);
  set(kKbnTableElevPt, 0, 3, 0x6080A4, 21);
  set(kKbnTableGCP, 0, 0, kRed, 1011);
  set(kKbnTableGCP, 1, 1, kRed, 1002);
  set(kKbnTableGCP, 2, 2, 0xFF0000, 1002);
  set(kKbnTableGCP, 3, 3, 0x00FF00, 1002);
  set(kKbnTableGCP, 4, 4, 0x606060, 1002);
  set(kKbnTableGCP, 5, 5, 0x606060, 1003);
  set(kKbnTableGCP, 6, 8, 0x606060, 21);
  set(kKbnTableRailCL, 0, 0, 0x606060, 81);
  set(kKbnTableRailCL, 1, 1, 0xC08080, 81);
  set(kKbnTableRailCL, 2, 2, 0x008080, 81);
  set(kKbnTableRailCL, 3, 3, 0x008080, 2);
  set(kKbnTableRailCL, 4, 4, 0x606060, 7);
  set(kKbnTableRailCL, 5, 5, 0x606060, 8);
  set(kKbnTableRailCL, 6, 7, 0x606060, 81);
  set(kKbnTableRdArea, 0, 0, 0xE0E0E0, 0);
  set(kKbnTableRdASL, 0, 0, 0x008000, 1);
  set(kKbnTableRdCompt, 0, 1, 0x808080, 7);
  set(kKbnTableRdCompt, 2, 2, 0x808080, 1);
  set(kKbnTableRdCompt, 3, 6, 0x808080, 7);
  set(kKbnTableRdEdg, 0, 0, 0x808080, 1);
  set(kKbnTableRdEdg, 1, 1, 0x808080, 2);
  set(kKbnTableRdEdg, 2, 2, 0x808080, 12);
  set(kKbnTableRdEdg, 3, 4, 0x808080, 7);
  set(kKbnTableRdEdg, 5, 5, 0x808080, 8);
  set(kKbnTableRdEdg, 6, 7, 0x808080, 1);
  set(kKbnTableSBArea, 0, 0, 0xC0E0FF, 1);
  set(kKbnTableSBArea, 1, 1, 0xC0FFFF, 1);
  set(kKbnTableSBArea, 2, 2, 0xC0C0C0, 1);
  set(kKbnTableSBBdry, 0, 0, 0xC0C0C0, 1);
  set(kKbnTableSBAPt, 0, 0, 0x808080, 21);
  set(kKbnTableWA, 0, 5, 0xFFFFC0, 0);
  set(kKbnTableWL, 0, 3, 0xFF8000, 1);
  set(kKbnTableWL, 4, 4, 0x808080, 1);
  set(kKbnTableWL, 5, 6, 0xFF8000, 1);
  set(kKbnTableWL, 7, 12, 0x808080, 1);
  set(kKbnTableWStrA, 0, 3, 0x808080, 0);
  set(kKbnTableWStrA, 4, 4, 0xFFFFC0, 0);
  set(kKbnTableWStrA, 5, 12, 0x808080, 0);
  set(kKbnTableWStrL, 0, 3, 0x808080, 1);
  set(kKbnTableWStrL, 4, 4, 0xFF8000, 1);
  set(kKbnTableWStrL, 5, 12, 0x808080, 1);

  // The common font values come first and the exceptions after them; in the other order this loop
  // would erase the exceptions.
  for (FontInfo& f : nameFont) {
    f.SetDefaults();
    f.font.height = -12;
  }
  nameFont[kKbnNameAdmPt].font.height = -13;
  nameFont[kKbnNameCntrIndex].font.height = -13;
  nameFont[kKbnNameSBAPt].font.height = -11;
  nameFont[kKbnNameElevPt].font.height = -10;
  nameFont[kKbnNameGCP].font.height = -10;
  for (KbnNameItem centred : {kKbnNameAdmPt, kKbnNameCntrIndex, kKbnNameCntrIntermediate,
                              kKbnNameCommPt, kKbnNameSBAPt, kKbnNameWA, kKbnNameWStrA}) {
    nameFont[centred].horzPlace = 1;
  }
  for (KbnNameItem contour : {kKbnNameCntrIndex, kKbnNameCntrIntermediate}) {
    nameFont[contour].font.italic = 1;
    nameFont[contour].backMode = FontInfo::kBackOpaque;
    nameFont[contour].textColor = 0x6080A4;
  }
  nameFont[kKbnNameElevPt].textColor = 0x808080;
  nameFont[kKbnNameGCP].textColor = 0x808080;
  for (KbnNameItem water : {kKbnNameCstline, kKbnNameWA, kKbnNameWL, kKbnNameWStrA, kKbnNameWStrL}) {
    nameFont[water].textColor = 0xFF0000;
  }

  scaleLimited = 0;
  // The smallest scale has the largest denominator, so the range runs from 1:100000000 to 1:1.
  minScaleDenominator = 100000000.0;
  maxScaleDenominator = 1.0;
}

bool KbnDispSetting::HasLabels() const {
  for (std::int32_t v : nameShown) {
    if (v != 0) return true;
  }
  return false;
}

// The order of the parts must match ParseCommon, followed by the three scale fields ParseWorkLine
// expects. The key and the equals sign are not among the fields a parser takes.
void KbnDispSetting::PrintWorkLine(std::string& out, std::string_view key) const {
  out += key;
  out += '=';
  for (std::int32_t v : shapeShown) AppendInt(out, v);
  for (std::int32_t v : nameShown) AppendInt(out, v);
  for (KbnClassTableId id : kRecordOrder) {
    const KbnClassTableSpan span = Table(id);
    // Writes the full table with its count in front, which lets the parser find the next table.
    PrintKbnClassTable(out, span.count, &classStyle[static_cast<std::size_t>(span.first)]);
  }
  for (const FontInfo& f : nameFont) {
    out += f.Format();
    out += ',';
  }
  AppendInt(out, scaleLimited);
  char buf[64];
  // Without decimals a denominator of 2500.4 comes back as 2500. It also means no decimal
  // separator can be mistaken for a field separator.
  std::snprintf(buf, sizeof buf, "%.0f,%.0f\n", minScaleDenominator, maxScaleDenominator);
  out += buf;
}

bool KbnDispSetting::ParseWorkLine(std::span<const std::string> fields, bool readScale) {
  if (fields.size() < static_cast<std::size_t>(kMinLineFields)) return false;
  // Parsing goes into a copy that is assigned back only on success, so a line that breaks off in a
  // later table does not leave a half-changed record.
  KbnDispSetting s = *this;
  const LineLayout layout{kShapeCount, kNameCount, kRecordOrder, &KbnDispSetting::Table, kNameCount};
  const long long pos = ParseCommon(fields, layout, s.shapeShown.data(), s.nameShown.data(),
                                    s.classStyle.data(), s.nameFont.data());
  if (pos < 0) return false;
  const std::size_t p = static_cast<std::size_t>(pos);
  // If the scale fields are absent or not wanted, the current limits stay and the line still
  // counts as read.
  if (readScale && p + 3 <= fields.size()) {
    s.scaleLimited = IntField(fields[p]);
    s.minScaleDenominator = ReadDouble(fields[p + 1]);
    s.maxScaleDenominator = ReadDouble(fields[p + 2]);
  }
  *this = s;
  return true;
}

void KbnDispSetting::ConvertFromOld2(const KbnDispSettingOld2& old) {
  ConvertCommon(*this, old);
  CopyWholeTable(*this, old, kKbnTableWStrA);
  CopyWholeTable(*this, old, kKbnTableWStrL);
  // New class 4 takes old class 6, while new classes 5 and 6 take old 4 and 5.
  MapTable(*this, old, kKbnTableRdCompt, std::array<int, 7>{0, 1, 2, 3, 6, 4, 5});
  MapTable(*this, old, kKbnTableWL,
           std::array<int, 13>{0, 0, 1, 10, 7, 8, 9, 2, 2, 3, 4, 5, 6});
}

void KbnDispSetting::ConvertFromOld1(const KbnDispSettingOld1& old) {
  ConvertCommon(*this, old);
  // This layout has only 6 classes here, old 0 to 5, so new class 4 has no source. Likewise its WL
  // table ends at old class 9, hence the -1 where ConvertFromOld2 uses 10. The WStrA and WStrL
  // tables stay as they were.
  MapTable(*this, old, kKbnTableRdCompt, std::array<int, 7>{0, 1, 2, 3, -1, 4, 5});
  MapTable(*this, old, kKbnTableWL,
           std::array<int, 13>{0, 0, 1, -1, 7, 8, 9, 2, 2, 3, 4, 5, 6});
}

// The sequence must match ReadBlock, with the scale fields last, where FromBlock looks for them.
std::string KbnDispSetting::ToBlock() const {
  std::string out;
  out.reserve(kBlockBytes);
  for (std::int32_t v : shapeShown) AppendI32(out, v);
  for (std::int32_t v : nameShown) AppendI32(out, v);
  for (const KbnClassStyle& c : classStyle) AppendClass(out, c);
  for (const FontInfo& f : nameFont) AppendFontInfoBlock(out, f);
  AppendI32(out, scaleLimited);
  AppendF64(out, minScaleDenominator);
  AppendF64(out, maxScaleDenominator);
  return out;
}

bool KbnDispSetting::FromBlock(std::span<const std::uint8_t> bytes) {
  KbnDispSetting s = *this;
  if (!ReadBlock(bytes, kBlockBytes, s.shapeShown, s.nameShown, s.classStyle, s.nameFont)) return false;
  // The tail is a 4-byte switch and two 8-byte numbers, 20 bytes in all. It is located from
  // kBlockBytes, not from the end of the input, so a longer input is read correctly.
  ByteReader tail(bytes.subspan(kBlockBytes - 20, 20));
  tail.ReadI32(s.scaleLimited);
  tail.ReadF64(s.minScaleDenominator);
  tail.ReadF64(s.maxScaleDenominator);
  *this = s;
  return true;
}

// --- Older layouts ---------------------------------------------------------------------------

template <>
KbnClassTableSpan KbnOldDispSetting<KbnOld2Layout>::Table(KbnClassTableId id) { return SpanIn(kOld2Counts, id); }

template <>
KbnClassTableSpan KbnOldDispSetting<KbnOld1Layout>::Table(KbnClassTableId id) { return SpanIn(kOld1Counts, id); }

namespace {

// The overload is picked by the layout's type alone; the argument's value is not used.
std::span<const KbnClassTableId> LineOrderOf(const KbnOld2Layout&) { return kRecordOrder; }
std::span<const KbnClassTableId> LineOrderOf(const KbnOld1Layout&) { return kOld1LineOrder; }

}  // namespace

template <class Layout>
void KbnOldDispSetting<Layout>::Clear() {
  shapeShown.fill(0);
  nameShown.fill(0);
  classStyle.fill(KbnClassStyle{});
  for (FontInfo& f : nameFont) f.SetDefaults();
}

template <class Layout>
bool KbnOldDispSetting<Layout>::ParseWorkLine(std::span<const std::string> fields) {
  if (fields.size() < static_cast<std::size_t>(kMinLineFields)) return false;
  // A scratch copy as in the current layout's parser. Fields after the text styles are ignored,
  // since these layouts read no scale limits.
  KbnOldDispSetting s = *this;
  const LineLayout layout{kShapeCount, kNameCount, LineOrderOf(Layout{}), &KbnOldDispSetting::Table, kNameCount};
  if (ParseCommon(fields, layout, s.shapeShown.data(), s.nameShown.data(), s.classStyle.data(),
                  s.nameFont.data()) < 0) {
    return false;
  }
  *this = s;
  return true;
}

template <class Layout>
bool KbnOldDispSetting<Layout>::FromBlock(std::span<const std::uint8_t> bytes) {
  // Needs no scratch copy, because ReadBlock checks the length before it writes.
  return ReadBlock(bytes, kBlockBytes, shapeShown, nameShown, classStyle, nameFont);
}

// The member templates are defined only in this source file, so other units can link just the
// layouts instantiated here. A further layout needs such a line, a Table specialisation and a
// LineOrderOf overload.
template class KbnOldDispSetting<KbnOld2Layout>;
template class KbnOldDispSetting<KbnOld1Layout>;
