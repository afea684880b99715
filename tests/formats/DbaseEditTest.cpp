// Changing dBase tables in memory: conversions between the stored kinds, record slots,
// subsets, record blocks (also damaged ones), joined fields, restructuring and the
// recoding of UTF-8 tables with its list of what did not convert.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "formats/dbase/Dbase.h"
#include "platform/UiServices.h"
#include "tests/formats/DbfFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using dbftest::Bytes;
using dbftest::MakeDbf;

// Builds the table by restructuring an empty one: -1 for each field means that it has no old field
// to take values from. The checks are EXPECT, so a failure is reported and the test goes on.
Dbase MakeTable(const std::vector<DbaseField>& fields, int records) {
  Dbase table;
  std::vector<int> none(fields.size(), -1);
  EXPECT_TRUE(table.RestructureFields(fields, none));
  EXPECT_EQ(table.AppendBlankRecords(records), records);
  return table;
}

TEST(DbaseEdit, ValuesConvertBetweenKinds) {
  platform::ScopedRecordingUi ui;
  Dbase table = MakeTable({DbaseField::Make("i", 'N', 6, 0), DbaseField::Make("r", 'N', 10, 2),
                           DbaseField::Make("t", 'C', 8, 0)},
                          1);
  // Integer fields are held as 32-bit values, so numbers outside this range must stop at its ends
  // rather than wrap.
  constexpr int kMax = std::numeric_limits<std::int32_t>::max();
  constexpr int kMin = std::numeric_limits<std::int32_t>::min();
  struct Case {
    const char* note;
    int field;
    // Selects the setter under test; the argument of the other one is ignored in that row.
    bool byText;      // SetText with text, else SetDouble with number
    const char* text;
    double number;
    const char* gotText;
    int gotInt;
    double gotDouble;
  };
  // The declared width does not limit numbers in memory: a field of length 6 holds 2147483647, and
  // a real field of two decimals keeps 3.14159 and rounds only its text. A text field does limit
  // them: 123456789 needs nine places in eight, becomes asterisks and then reads as 0.
  const Case cases[] = {
      {"integer from text", 0, true, "  42abc", 0, "42", 42, 42},
      {"integer: leading integer only", 0, true, "-7.9", 0, "-7", -7, -7},
      {"integer saturates", 0, true, "99999999999", 0, "2147483647", kMax, kMax},
      {"integer from -5.5, half away", 0, false, "", -5.5, "-6", -6, -6},
      {"integer from 1e300", 0, false, "", 1e300, "2147483647", kMax, kMax},
      {"integer from -1e300", 0, false, "", -1e300, "-2147483648", kMin, kMin},
      {"real from text", 1, true, "3.14159", 0, "3.14", 3, 3.14159},
      {"real -2.5 rounds half away", 1, false, "", -2.5, "-2.50", -3, -2.5},
      {"real beyond int32", 1, false, "", 1e12, "1000000000000.00", kMax, 1e12},
      {"text trimmed", 2, true, "  12.5x ", 0, "12.5x", 12, 12.5},
      {"text of a number", 2, false, "", 1234.4, "1234", 1234, 1234},
      {"text too short for the number", 2, false, "", 123456789, "********", 0, 0},
  };
  for (const Case& c : cases) {
    if (c.byText) {
      ASSERT_TRUE(table.SetText(1, c.field, c.text)) << c.note;
    } else {
      ASSERT_TRUE(table.SetDouble(1, c.field, c.number)) << c.note;
    }
    EXPECT_EQ(table.GetText(1, c.field).value_or("?"), c.gotText) << c.note;
    EXPECT_EQ(table.GetInt(1, c.field), c.gotInt) << c.note;
    EXPECT_DOUBLE_EQ(table.GetDouble(1, c.field), c.gotDouble) << c.note;
  }
  // Saturation, rounding and asterisks all happen without a message to the user.
  EXPECT_TRUE(ui.Texts().empty());

  // The loop left other values behind, so known ones are set for the comparisons below.
  table.SetText(1, 0, "42");
  table.SetText(1, 1, "3.5");
  table.SetText(1, 2, "東京");
  struct EqualCase {
    int field;
    const char* text;
    bool equal;
  };
  // Each kind compares in its own way. An integer takes the leading integer of the text, so "42.9"
  // equals 42; a real compares as a number, so "3.50" equals 3.5; a text must match exactly, so a
  // trailing blank counts. An empty text equals none of these values.
  const EqualCase equals[] = {
      {0, "42", true},  {0, " 42", true},   {0, "42.9", true}, {0, "", false},   {0, "43", false},
      {1, "3.5", true}, {1, "3.50", true},  {1, "3.5001", false}, {1, "", false},
      {2, "東京", true}, {2, "東京 ", false}, {2, "", false},
  };
  for (const EqualCase& c : equals) {
    EXPECT_EQ(table.ValueEquals(1, c.field, c.text), c.equal) << c.field << " '" << c.text << "'";
  }
  // Only record 1 and fields 0 to 2 exist. A position outside the table compares as unequal
  // instead of failing.
  EXPECT_FALSE(table.ValueEquals(2, 0, "42"));
  EXPECT_FALSE(table.ValueEquals(1, 3, "42"));
}

TEST(DbaseEdit, DefaultTableSlotsAndSubsets) {
  Dbase table;
  table.InitDefault();
  ASSERT_EQ(table.FieldCount(), 1);
  const DbaseField& id = *table.GetField(0);
  EXPECT_EQ(id.Name(), "id");
  EXPECT_EQ(id.typeLetter, 'N');
  EXPECT_EQ(id.length, 6);
  EXPECT_EQ(id.decimals, 0);
  EXPECT_EQ(id.kind, kDbaseInteger);
  // The six digits are the width in the file; in memory the value takes 4 bytes, which is why the
  // record buffer is 4 long.
  EXPECT_EQ(id.size, 4);
  EXPECT_EQ(id.offset, 0);
  EXPECT_EQ(table.RecordBufferLength(), 4);
  EXPECT_EQ(table.RecordCount(), 0);

  // Capacity: n + 100 slots for an empty table, then twice plus 100 plus n when fewer than
  // n slots are free.
  EXPECT_EQ(table.AppendBlankRecords(3), 3);
  EXPECT_EQ(table.Capacity(), 103);
  // The return value is the new record count, not the number added: 3 + 99 is 102.
  EXPECT_EQ(table.AppendBlankRecords(99), 102);
  EXPECT_EQ(table.Capacity(), 103);
  EXPECT_EQ(table.AppendBlankRecords(1), 103);
  // 102 records in 103 slots already count as full, so one more record makes the table grow to
  // 307. The subset below likewise has 4 slots for 3 records.
  EXPECT_EQ(table.Capacity(), 2 * 103 + 100 + 1);
  EXPECT_EQ(table.AppendBlankRecords(0), 103);
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(table.GetDeletionFlag(r), ' ');
    table.SetDouble(r, 0, r * 10);
  }

  Dbase subset;
  // The order differs from the table's, and 999 lies beyond its 103 records. That entry becomes a
  // blank record rather than being dropped, so the subset still lines up with the list.
  const int list[] = {3, 1, 999};
  subset.CopySubset(table, list);
  ASSERT_EQ(subset.RecordCount(), 3);
  EXPECT_EQ(subset.GetInt(1, 0), 30);
  EXPECT_EQ(subset.GetInt(2, 0), 10);
  EXPECT_EQ(subset.GetInt(3, 0), 0);
  EXPECT_EQ(subset.Capacity(), 4);

  // Field definitions copied onto records of another layout keep the records' bytes.
  Dbase wide;
  std::vector<int> none = {-1, -1};
  ASSERT_TRUE(wide.RestructureFields(
      std::vector<DbaseField>{DbaseField::Make("id", 'N', 6, 0), DbaseField::Make("x", 'C', 5, 0)}, none));
  // The records were 4 bytes long and the new layout needs 4 + 5 = 9. The id keeps its place and
  // value, and the added text starts blank.
  subset.CopyFieldsFrom(wide);
  EXPECT_EQ(subset.FieldCount(), 2);
  EXPECT_EQ(subset.RecordBufferLength(), 9);
  EXPECT_EQ(subset.GetInt(1, 0), 30);
  EXPECT_EQ(subset.GetText(1, 1).value_or("?"), "");
  // Writes into the part of the record the old layout did not have, so the records themselves must
  // have grown, not just the definitions.
  EXPECT_TRUE(subset.SetText(1, 1, "abc"));
  EXPECT_EQ(subset.GetText(1, 1).value_or("?"), "abc");
}

TEST(DbaseEdit, RecordBlocksTravelWholeAndAreCheckedWhenDamaged) {
  Dbase table = MakeTable({DbaseField::Make("名前", 'C', 6, 0), DbaseField::Make("n", 'N', 4, 0),
                           DbaseField::Make("r", 'F', 9, 3)},
                          3);
  for (int r = 1; r <= 3; ++r) {
    table.SetText(r, 0, std::string("値") + std::to_string(r));
    table.SetDouble(r, 1, r);
    table.SetDouble(r, 2, r + 0.25);
  }
  // A head of 40 bytes, 296 for each of the three field descriptors, and one record of 6 + 4 + 8 =
  // 18 bytes: 946 in all.
  const std::size_t oneSize = 40 + 296 * 3 + 18;
  // Without an output string the call only reports the size.
  EXPECT_EQ(table.MakeRecordBlock(0, nullptr), oneSize);
  std::string one;
  EXPECT_EQ(table.MakeRecordBlock(2, &one), oneSize);
  ASSERT_EQ(one.size(), oneSize);

  std::string block;
  // The block keeps the order of this list: record 3 comes first, which the adopted copy below
  // confirms.
  const int two[] = {3, 1};
  ASSERT_EQ(table.WriteRecordBlock(two, block), 40 + 296 * 3 + 2 * 18u);
  // The head and the first descriptor, by the layout of the block.
  auto i32 = [&](std::size_t at) {
    // The bytes are copied out because a position inside a string need not be aligned for an int32
    // read.
    std::int32_t v;
    std::memcpy(&v, block.data() + at, 4);
    return v;
  };
  EXPECT_EQ(block.substr(0, 8), std::string(8, '\0'));
  // In the head, byte 8 holds the record count, 16 the field count and 20 the record length.
  EXPECT_EQ(i32(8), 2);
  EXPECT_EQ(i32(12), 2);
  EXPECT_EQ(i32(16), 3);
  EXPECT_EQ(i32(20), 18);
  EXPECT_EQ(block.substr(24, 16), std::string(16, '\0'));
  // A descriptor starts with 12 bytes of name in CP932, padded with zeros. Six int32 values
  // follow: type letter, length, decimals, kind, size in memory and offset in the record.
  EXPECT_EQ(block.substr(40, 12), dbftest::Cp932("名前") + std::string(8, '\0'));
  EXPECT_EQ(i32(52), 'C');
  EXPECT_EQ(i32(56), 6);
  EXPECT_EQ(i32(60), 0);
  EXPECT_EQ(i32(64), kDbaseText);
  EXPECT_EQ(i32(68), 6);
  EXPECT_EQ(i32(72), 0);
  // The last 260 bytes of the descriptor are zero for a field that was not joined; 12 + 24 + 260
  // makes the 296.
  EXPECT_EQ(block.substr(76, 260), std::string(260, '\0'));
  EXPECT_EQ(i32(40 + 296 + 32), 6);  // second field's offset

  // An empty table takes the block's fields and records.
  Dbase adopted;
  ASSERT_TRUE(adopted.AppendRecordBlock(Bytes(block)));
  ASSERT_EQ(adopted.RecordCount(), 2);
  EXPECT_EQ(adopted.GetText(1, 0).value_or(""), "値3");
  EXPECT_EQ(adopted.GetText(2, 0).value_or(""), "値1");
  EXPECT_DOUBLE_EQ(adopted.GetDouble(1, 2), 3.25);
  // A fitting table appends them.
  ASSERT_TRUE(table.AppendRecordBlock(Bytes(block)));
  ASSERT_EQ(table.RecordCount(), 5);
  EXPECT_EQ(table.GetText(4, 0).value_or(""), "値3");
  EXPECT_EQ(table.GetInt(5, 1), 1);
  // A table of other fields gets as many blank records.
  Dbase other;
  other.InitDefault();
  // Appending succeeds although the fields differ, but no values are taken over, so the record
  // count still keeps step. Replacing has no such fallback and answers -1.
  ASSERT_TRUE(other.AppendRecordBlock(Bytes(block)));
  EXPECT_EQ(other.RecordCount(), 2);
  EXPECT_EQ(other.GetInt(1, 0), 0);
  EXPECT_EQ(other.ReplaceFromRecordBlock(Bytes(block), 1), -1);

  // Replacing one record.
  EXPECT_EQ(table.ReplaceFromRecordBlock(Bytes(one), 1), 1);
  EXPECT_EQ(table.GetText(1, 0).value_or(""), "値2");
  EXPECT_EQ(table.ReplaceFromRecordBlock(Bytes(one), 0), 1);  // fits, nothing copied
  // A block of no records is well formed. Replacing from it gives 0, as opposed to -1 for a block
  // that does not fit, and appending it succeeds without adding anything.
  std::string none;
  table.WriteRecordBlock({}, none);
  EXPECT_EQ(table.ReplaceFromRecordBlock(Bytes(none), 1), 0);
  EXPECT_TRUE(table.AppendRecordBlock(Bytes(none)));
  EXPECT_EQ(table.RecordCount(), 5);
  // A joined field's source path is part of the descriptor: a block without it does not fit.
  Dbase joined = table;
  DbaseField extra = DbaseField::Make("k", 'C', 2, 0);
  const int column[] = {0};
  // The -1 stands where the later calls pass the table's key field, and there are no rows, so the
  // field is added without any values.
  joined.AppendJoinedFields("/data/a.csv", column, std::span<const DbaseField>(&extra, 1), -1, {}, 0);
  std::string joinedBlock;
  const int first[] = {1};
  joined.WriteRecordBlock(first, joinedBlock);
  Dbase adoptedJoined;
  ASSERT_TRUE(adoptedJoined.AppendRecordBlock(Bytes(joinedBlock)));
  EXPECT_EQ(adoptedJoined.GetField(3)->sourcePath, "/data/a.csv");
  EXPECT_EQ(joined.ReplaceFromRecordBlock(Bytes(joinedBlock), 2), 1);
  // Clears the source path while the field itself stays. The path alone then makes the descriptors
  // differ, and the same block is refused.
  joined.ClearJoinedMarks();
  EXPECT_EQ(joined.ReplaceFromRecordBlock(Bytes(joinedBlock), 2), -1);

  // Damaged blocks change nothing: every cut, and counts and sizes beyond the bytes.
  for (std::size_t cut = 0; cut < block.size(); ++cut) {
    // Each cut gets a fresh copy, so one wrong change could not carry over into the next round. A
    // cut exactly between the two records must fail as well, since the head still announces two.
    Dbase target = table;
    const std::string part = block.substr(0, cut);
    EXPECT_FALSE(target.AppendRecordBlock(Bytes(part))) << cut;
    EXPECT_EQ(target.RecordCount(), 5);
    EXPECT_EQ(target.ReplaceFromRecordBlock(Bytes(part), 1), -1) << cut;
  }
  // One int32 of a good block is overwritten at this byte position, leaving the rest valid, so
  // each refusal has a single cause.
  struct Patch {
    const char* note;
    std::size_t at;
    std::int32_t value;
  };
  // Three records would need 54 bytes where 36 follow, and offset 13 plus size 6 ends at 19 in a
  // record of 18. The huge count and length would overflow a 32-bit product, so the size check has
  // to hold for them too.
  const Patch patches[] = {
      {"record count too large", 8, 3},          {"negative record count", 8, -1},
      {"record count 2^31 - 1", 8, 0x7FFFFFFF},  {"field count too large", 16, 4},
      {"negative field count", 16, -2},          {"record length too large", 20, 1 << 30},
      {"negative record length", 20, -18},       {"field size against its kind", 40 + 28, 5},
      {"field past the record", 40 + 32, 13},    {"unknown kind", 40 + 24, 3},
      {"field length 0", 40 + 16, 0},            {"field length 256", 40 + 16, 256},
  };
  for (const Patch& p : patches) {
    std::string damaged = block;
    std::memcpy(damaged.data() + p.at, &p.value, 4);
    // An empty table accepts any sound layout, so the refusal must come from checking the block
    // itself and not from a mismatch of fields.
    Dbase empty;
    EXPECT_FALSE(empty.AppendRecordBlock(Bytes(damaged))) << p.note;
    EXPECT_EQ(empty.RecordCount(), 0) << p.note;
    EXPECT_EQ(empty.FieldCount(), 0) << p.note;
  }
}

TEST(DbaseEdit, JoinedFieldsComeAndGo) {
  Dbase table = MakeTable({DbaseField::Make("id", 'N', 4, 0), DbaseField::Make("name", 'C', 6, 0)}, 4);
  const char* names[] = {"東", "西", "南", "北"};
  for (int r = 1; r <= 4; ++r) {
    table.SetDouble(r, 0, r * 10);
    table.SetText(r, 1, names[r - 1]);
  }
  // CSV columns: key, a text, an integer, a real.
  const std::vector<std::vector<std::string>> rows = {
      {"20", "twenty", "2", "2.5"},  {"10", "ten", "1", "1.5"},  {"20", "again", "9", "9.5"},
      {"", "blank", "0", "0"},       {"40"},                       {"30x", "thirty", "3  ", " 3.25"},
  };
  // One definition for each CSV column, the key included, so that a chosen column number indexes
  // both this list and the cells of a row.
  const std::vector<DbaseField> columnFields = {
      DbaseField::Make("key", 'N', 4, 0), DbaseField::Make("word", 'C', 4, 0),
      DbaseField::Make("count", 'N', 3, 0), DbaseField::Make("value", 'N', 8, 2)};
  // Taken before the join, to show afterwards that widening the records left the stored texts
  // alone.
  const std::vector<std::string> before = [&] {
    std::vector<std::string> texts;
    for (int r = 1; r <= 4; ++r) texts.push_back(table.GetText(r, 1).value_or(""));
    return texts;
  }();
  // The new fields follow this order, not that of the CSV columns. Column 7 does not exist and is
  // skipped, so two fields become five.
  const int chosen[] = {3, 1, 2, 7};
  // The 0 after the definitions is the table's key field, and the last 0 is the CSV column it is
  // matched with.
  table.AppendJoinedFields("/j/a.csv", chosen, columnFields, 0, rows, 0);
  ASSERT_EQ(table.FieldCount(), 5);
  EXPECT_EQ(table.RecordBufferLength(), 4 + 6 + 8 + 4 + 4);
  EXPECT_EQ(table.GetField(2)->Name(), "value");
  // The joined fields follow the 4 + 6 bytes of the old record, at 10, then 10 + 8 = 18, then 18 +
  // 4 = 22.
  EXPECT_EQ(table.GetField(2)->offset, 10);
  EXPECT_EQ(table.GetField(3)->offset, 18);
  EXPECT_EQ(table.GetField(4)->offset, 22);
  EXPECT_EQ(table.GetField(4)->sourcePath, "/j/a.csv");

  struct Expect {
    const char* value;
    const char* word;
    int count;
  };
  const Expect expected[] = {
      {"1.50", "ten", 1},      // 10: the second row
      {"2.50", "twen", 2},     // 20: the first of two rows, the word cut to the field
      {"3.25", "thir", 3},     // 30: "30x" read as its leading integer
      {"0.00", "", 0},         // 40: its row has no such cells
  };
  // Keys are compared as integers here because id is one. The row with an empty key matches no
  // record, and record 4 finds its row but gets blank values for the missing cells.
  for (int r = 1; r <= 4; ++r) {
    const Expect& e = expected[r - 1];
    EXPECT_EQ(table.GetText(r, 2).value_or("?"), e.value) << r;
    EXPECT_EQ(table.GetText(r, 3).value_or("?"), e.word) << r;
    EXPECT_EQ(table.GetInt(r, 4), e.count) << r;
    EXPECT_EQ(table.GetText(r, 1).value_or(""), before[static_cast<std::size_t>(r - 1)]);
  }

  // A text key joins on the stored text exactly.
  const std::vector<std::vector<std::string>> textRows = {{"西", "w"}, {"北 ", "n"}, {"東", "e"}};
  const std::vector<DbaseField> textFields = {DbaseField::Make("k", 'C', 2, 0), DbaseField::Make("dir", 'C', 1, 0)};
  const int dirColumn[] = {1};
  // Joins on the name field this time. The row "北 " carries a trailing blank and does not match
  // "北", so record 4 keeps a blank value.
  table.AppendJoinedFields("/j/b.csv", dirColumn, textFields, 1, textRows, 0);
  ASSERT_EQ(table.FieldCount(), 6);
  EXPECT_EQ(table.GetText(1, 5).value_or("?"), "e");
  EXPECT_EQ(table.GetText(2, 5).value_or("?"), "w");
  EXPECT_EQ(table.GetText(4, 5).value_or("?"), "");
  EXPECT_TRUE(table.HasJoinedFields());
  std::vector<std::string> sources;
  table.GetJoinedSources(sources);
  // The sources come in the order they were joined, one entry per file even though a.csv supplied
  // three fields.
  EXPECT_EQ(sources, (std::vector<std::string>{"/j/a.csv", "/j/b.csv"}));

  // A path that was not joined removes nothing and is reported as false.
  EXPECT_FALSE(table.RemoveJoinedFields("/j/c.csv"));
  ASSERT_TRUE(table.RemoveJoinedFields("/j/a.csv"));
  ASSERT_EQ(table.FieldCount(), 3);
  EXPECT_EQ(table.RecordBufferLength(), 4 + 6 + 1);
  EXPECT_EQ(table.GetField(2)->offset, 10);
  // With three fields gone, dir moves from index 5 to 2 and its byte from offset 26 to 10. The
  // value must move along with the definition.
  EXPECT_EQ(table.GetText(2, 5 - 3).value_or("?"), "w");
  EXPECT_EQ(table.GetInt(3, 0), 30);
  ASSERT_TRUE(table.RemoveJoinedFields("/j/b.csv"));
  EXPECT_FALSE(table.HasJoinedFields());
  EXPECT_EQ(table.RecordBufferLength(), 10);
  EXPECT_EQ(table.GetText(4, 1).value_or(""), "北");
}

TEST(DbaseEdit, RestructuringKeepsOrConvertsValues) {
  Dbase table = MakeTable({DbaseField::Make("i", 'N', 6, 0), DbaseField::Make("r", 'N', 10, 3),
                           DbaseField::Make("t", 'C', 10, 0), DbaseField::Make("num", 'C', 8, 0)},
                          2);
  table.SetDouble(1, 0, 123456);
  table.SetDouble(1, 1, -2.5);
  // Five characters of two bytes each in CP932 fill the ten bytes completely, so shortening the
  // field has to cut the text.
  table.SetText(1, 2, "あいうえお");
  table.SetText(1, 3, " 17.75 ");
  table.SetDouble(2, 0, -4);
  table.SetDouble(2, 1, 1234.5678);
  table.SetText(2, 2, "abcdefghij");
  table.SetText(2, 3, "x");

  const std::vector<DbaseField> next = {
      DbaseField::Make("t2", 'C', 5, 0),    // from t: cut between characters
      DbaseField::Make("i2", 'N', 8, 0),    // from i, kind kept
      DbaseField::Make("it", 'C', 4, 0),    // from i as text: too long for 123456
      DbaseField::Make("ri", 'N', 5, 0),    // from r rounded half away from zero
      DbaseField::Make("rt", 'C', 9, 0),    // from r as text with r's decimals
      DbaseField::Make("ni", 'N', 4, 0),    // from num: the file parser's integer
      DbaseField::Make("nr", 'F', 8, 2),    // from num: real
      DbaseField::Make("new", 'C', 3, 0),   // new
  };
  // Runs parallel to next and names the old field each new one is filled from. Old fields may be
  // reordered or used more than once, as 0, 1 and 3 are here; -1 starts blank.
  const int oldIndex[] = {2, 0, 0, 1, 1, 3, 3, -1};
  ASSERT_TRUE(table.RestructureFields(next, oldIndex));
  ASSERT_EQ(table.FieldCount(), 8);
  EXPECT_EQ(table.RecordBufferLength(), 5 + 4 + 4 + 4 + 9 + 4 + 8 + 3);
  struct Expect {
    int record;
    int field;
    const char* text;
  };
  // Five bytes hold two characters of two bytes, so "あい" stays and no half character follows. A
  // real becomes an integer by rounding, -2.5 to -3 and 1234.5678 to 1235, but a text is cut at
  // its leading integer, " 17.75 " to 17. Text without a number gives 0.
  const Expect expected[] = {
      {1, 0, "あい"},  {1, 1, "123456"}, {1, 2, "****"},  {1, 3, "-3"}, {1, 4, "-2.500"},
      {1, 5, "17"},    {1, 6, "17.75"},  {1, 7, ""},
      {2, 0, "abcde"}, {2, 1, "-4"},     {2, 2, "-4"},    {2, 3, "1235"}, {2, 4, "1234.568"},
      {2, 5, "0"},     {2, 6, "0.00"},   {2, 7, ""},
  };
  for (const Expect& e : expected) {
    EXPECT_EQ(table.GetText(e.record, e.field).value_or("?"), e.text) << e.record << " " << e.field;
  }

  // Refusals leave the table as it was.
  const std::vector<DbaseField> bad = {DbaseField::Make("z", 'C', 0, 0)};
  const int zero[] = {0};
  EXPECT_FALSE(table.RestructureFields(bad, zero));
  // Eight definitions with a single source index do not match in number, so the call is refused
  // before anything changes.
  EXPECT_FALSE(table.RestructureFields(next, zero));
  EXPECT_EQ(table.FieldCount(), 8);
  EXPECT_EQ(table.GetText(2, 0).value_or("?"), "abcde");
}

TEST(DbaseEdit, RecodingFromUtf8ListsWhatDidNotConvert) {
  testsupport::TempDir dir;
  platform::ScopedRecordingUi ui;
  // A UTF-8 table read without a code page file: its bytes are taken as they are.
  const std::string badName = "名😀";  // 7 bytes
  const std::vector<dbftest::RawField> fields = {{badName, 'C', 12, 0}, {"n", 'N', 3, 0}, {"名称", 'C', 12, 0}};
  // The last value was cut inside a character by its writer.
  const std::string file = MakeDbf(fields, {std::string("値😀") + "     " + "  1" + "東京\xE3\x82    ",
                                            std::string("abc         ") + "  2" + "            "});
  Dbase table;
  ASSERT_EQ(table.ReadDbf(Bytes(file), -1), kResultSuccess);
  // Only the place and name matter: the table was read from memory, no file of this name is
  // written here, and the list is named after it.
  const std::string dbf = (dir / "t.dbf").string();
  ASSERT_TRUE(table.ConvertUtf8ToAnsi(dbf));
  EXPECT_EQ(table.GetField(0)->Name(), "名?");
  EXPECT_EQ(table.GetField(2)->Name(), "名称");
  EXPECT_EQ(table.GetText(1, 0).value_or(""), "値?");
  // The two stray bytes of the cut character become a single question mark.
  EXPECT_EQ(table.GetText(1, 2).value_or(""), "東京?");
  EXPECT_EQ(table.GetText(2, 0).value_or(""), "abc");
  EXPECT_EQ(table.GetInt(2, 1), 2);

  const fs::path list = dir / "t_err.txt";
  ASSERT_TRUE(fs::exists(list));
  // The list is in UTF-8 with a byte order mark, so it can show the original characters that CP932
  // lost. Field names come first with their number from 1, then values as record number, field
  // name and text. Record 2 converted fully and is not listed.
  EXPECT_EQ(testsupport::ReadFileBytes(list),
            "\xEF\xBB\xBF"
            "項目名1: 名😀\r\n"
            "1_名😀   : 値😀\r\n"
            "1_名称    : 東京\xE3\x82\r\n");
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_EQ(ui.Texts()[0], "変換できない文字がありました。\n " + list.string() + " を参照してください。");

  // A table that converts cleanly leaves no list, and removes an old one.
  ui.Clear();
  // Reading again replaces the whole table, so nothing of the earlier losses may carry over into
  // this run.
  const std::string clean = MakeDbf({{"名称", 'C', 12, 0}}, {"東京タワ"});
  ASSERT_EQ(table.ReadDbf(Bytes(clean), -1), kResultSuccess);
  ASSERT_TRUE(table.ConvertUtf8ToAnsi(dbf));
  EXPECT_EQ(table.GetText(1, 0).value_or(""), "東京タワ");
  EXPECT_FALSE(fs::exists(list));
  EXPECT_TRUE(ui.Texts().empty());

  // A table the reader recoded from UTF-8 (its ".cpg" said so) lists what that lost.
  ASSERT_EQ(table.ReadDbf(Bytes(file), -1, "UTF-8"), kResultSuccess);
  // The loss already happened while reading, before ConvertUtf8ToAnsi runs. The list below still
  // shows the original texts, so the table must have kept them from the read.
  EXPECT_EQ(table.GetText(1, 0).value_or(""), "値?");
  ASSERT_TRUE(table.ConvertUtf8ToAnsi(dbf));
  EXPECT_EQ(table.GetText(1, 0).value_or(""), "値?");
  EXPECT_EQ(table.GetText(1, 2).value_or(""), "東京?");
  // After the conversion the table counts as CP932, whatever code page it was read with.
  EXPECT_EQ(table.SourceCodePage(), "CP932");
  EXPECT_EQ(testsupport::ReadFileBytes(list),
            "\xEF\xBB\xBF"
            "項目名1: 名😀\r\n"
            "1_名😀   : 値😀\r\n"
            "1_名称    : 東京\xE3\x82\r\n");

  // The list cannot be written: the table stays as it was.
  ui.Clear();
  ASSERT_EQ(table.ReadDbf(Bytes(file), -1), kResultSuccess);
  // Copied into a string of its own, so the comparison after the failed conversion is against the
  // old bytes.
  const std::string rawName(table.GetField(0)->NameBytes());
  // The folder does not exist, so opening the list fails. The conversion must then give up as a
  // whole, because the lost characters would be recorded nowhere.
  const std::string nowhere = (dir / "missing" / "t.dbf").string();
  EXPECT_FALSE(table.ConvertUtf8ToAnsi(nowhere));
  EXPECT_EQ(table.GetField(0)->NameBytes(), rawName);
  ASSERT_EQ(ui.Texts().size(), 1u);
  // Only parts of the message are compared: the name of the list and the words saying that it
  // could not be opened.
  EXPECT_NE(ui.Texts()[0].find("t_err.txt"), std::string::npos);
  EXPECT_NE(ui.Texts()[0].find("を開くことができません。"), std::string::npos);
}

}  // namespace
