/*
 * Checks the classification record in memory, without files or dialogs. A layer owns at most one
 * record: it has to be created with EnsureRankSetting before SetRankSetting can replace it, and
 * editors work on a copy that they hand back whole. Numbers find their class through the count and
 * the boundaries, while unique values are first turned into typed keys by PrepareKeyValues, which
 * needs the field, count and values already in place. The last test covers the order in which
 * unique values are sorted.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "layers/Gen.h"
#include "common/Numbers.h"
#include "thematic/RankSetting.h"
#include "thematic/UniqueValueSort.h"

namespace {

// The layer holds the record; editors hand back whole copies and learn whether anything
// changed, as the display settings do.
TEST(RankSetting, TheLayerReplacesTheWholeRecordOnlyWhenItDiffers) {
  Gen layer;
  EXPECT_EQ(layer.GetRankSetting(), nullptr) << "none until a classification is made";
  RankSetting edited;
  edited.alpha = 128;
  // SetRankSetting does not create a record, and its false here means the same as for an equal
  // one: nothing was changed.
  EXPECT_FALSE(layer.SetRankSetting(edited)) << "no record to replace";
  EXPECT_EQ(layer.GetRankSetting(), nullptr);

  layer.EnsureRankSetting();
  ASSERT_NE(layer.GetRankSetting(), nullptr);
  EXPECT_EQ(*layer.GetRankSetting(), RankSetting{}) << "made with the defaults";

  // The steps run in order on one layer, each starting from the result of the one before. That is
  // why setting alpha to 100 a second time reports no change.
  struct Step {
    const char* note;
    void (*edit)(RankSetting&);
    bool changed;
  };
  const Step steps[] = {
      {"the same record", [](RankSetting&) {}, false},
      {"alpha", [](RankSetting& r) { r.alpha = 100; }, true},
      {"alpha again, same value", [](RankSetting& r) { r.alpha = 100; }, false},
      {"type", [](RankSetting& r) { r.type = 1; }, true},
      {"unmatched shown", [](RankSetting& r) { r.unmatch = RankSetting::kShowUnmatched; }, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.note);
    // The edit goes to a copy, because the layer compares what it is given with its own record; an
    // edit made in place would leave no difference to report.
    RankSetting copy = *layer.GetRankSetting();
    s.edit(copy);
    EXPECT_EQ(layer.SetRankSetting(copy), s.changed);
    EXPECT_EQ(*layer.GetRankSetting(), copy);
  }

  // A second Ensure keeps what is there; a Cancel hands back the copy taken at the start.
  const RankSetting before = *layer.GetRankSetting();
  layer.EnsureRankSetting();
  EXPECT_EQ(*layer.GetRankSetting(), before);
  // The record still holds alpha 100 and type 1 from the steps, so going back to the defaults
  // counts as a change.
  EXPECT_TRUE(layer.SetRankSetting(RankSetting{}));
  EXPECT_EQ(*layer.GetRankSetting(), RankSetting{});
}

}  // namespace

namespace {

// The boundary rule of the class ranges, with the examples worked by hand: class i holds
// bounds[i+1] <= v < bounds[i], class 0 also bounds[0] itself.
TEST(RankSetting, ClassRangesTakeTheirLowerBoundaryAndTheTopValue) {
  // With boundaries 100, 100, 50, 0 the range of class 0 is empty except for the top value, so 100
  // gives class 0 and 99.9 falls to class 1. The last case lowers the floor to -10 so that
  // kNoNumber lies inside the boundaries; it must be ruled out before the ranges are searched.
  struct Case {
    std::vector<double> bounds;
    double value;
    int expected;
    const char* note;
  } const cases[] = {
      {{100, 100, 50, 0}, 100, 0, "a doubled top boundary: class 0 holds exactly 100"},
      {{100, 100, 50, 0}, 99.9, 1, "just below the top"},
      {{100, 100, 50, 0}, 50, 1, "a boundary belongs to the class below it"},
      {{100, 100, 50, 0}, 49, 2, ""},
      {{100, 100, 50, 0}, 0, 2, "the lowest boundary itself"},
      {{100, 100, 50, 0}, -1, -1, "below every class"},
      {{100, 100, 50, 0}, 101, -1, "above every class"},
      {{100, 50, 0}, 100, 0, "two classes: the top value"},
      {{100, 50, 0}, 99.9, 0, ""},
      {{100, 50, 0}, 50, 0, ""},
      {{100, 50, 0}, 49.9, 1, ""},
      {{100, 50, 0}, 0, 1, ""},
      {{100, 50, 0}, 100.1, -1, ""},
      {{100, 50, 0}, -0.1, -1, ""},
      {{100, 50, -10}, kNoNumber, -1, "the no-number marker lies inside but has no class"},
  };
  for (const Case& c : cases) {
    RankSetting r;
    // There is one boundary more than there are classes: four boundaries give a count of 3.
    r.count = static_cast<int>(c.bounds.size()) - 1;
    for (std::size_t i = 0; i < c.bounds.size(); ++i) r.bounds[i] = c.bounds[i];
    EXPECT_EQ(r.RangeClassOf(c.value), c.expected) << c.value << " " << c.note;
  }
}

// Pins the default values, then shows how a layer's geometry and joined rows alter them when its
// record is made.
TEST(RankSetting, DefaultsRampFromRedToCyanAndPolygonsFillWithBrushZero) {
  const RankSetting r;
  EXPECT_EQ(r.type, 0);
  EXPECT_EQ(r.src, 0);
  EXPECT_EQ(r.item1, -1);
  EXPECT_EQ(r.item6, -1);
  EXPECT_EQ(r.count, 10);
  EXPECT_EQ(r.style, 1);
  EXPECT_EQ(r.color2, 0xA0A0A0u);
  EXPECT_EQ(r.alpha, 255);
  EXPECT_EQ(r.unmatch, 0);
  EXPECT_EQ(r.colors[0], 0x6060FFu) << "RGB(255,96,96)";
  EXPECT_EQ(r.colors[9], 0xE0E080u) << "RGB(128,224,224)";
  // The colour ramp covers entries 0 to 9; the entry below the last class stays black.
  EXPECT_EQ(r.colors[10], 0u);
  RankSetting polygon;
  polygon.SetDefaults(true);
  EXPECT_EQ(polygon.style, 0);

  // The layer's own record: a polygon layer with joined rows classifies by the table.
  Gen layer;
  // The geometry kind and the joined rows must be in place before EnsureRankSetting, which looks
  // at both when it makes the record: style 0 for the polygons and src 1 for the table.
  layer.SetGeometryKind(kKindPolygon);
  auto row = std::make_unique<JoinedCsvRow>();
  row->id = 1;
  row->fields = {"a"};
  layer.JoinedCsv().AppendRow(std::move(row));
  layer.JoinedCsv().SortRows();
  layer.EnsureRankSetting();
  EXPECT_EQ(layer.GetRankSetting()->style, 0);
  EXPECT_EQ(layer.GetRankSetting()->src, 1);
  RankSetting changed = *layer.GetRankSetting();
  // Moves the count away from its default of 10 so that the reset has something to undo.
  changed.count = 3;
  layer.SetRankSetting(changed);
  layer.ResetRankSetting();
  EXPECT_EQ(*layer.GetRankSetting(), polygon) << "reset to the polygon defaults";
}

// The same field number can have another kind on polygons: 12 is a real number for lines but an
// integer for polygons, whose real fields are 14 and 15. Kind 1 fills valueInts1, kind 2 fills
// valueReals1, and kind 0 has no numeric check here.
TEST(RankSetting, KeyKindsFollowTheFieldAndTheGeometry) {
  struct Case {
    int field;
    bool polygon;
    int kind;
  } const cases[] = {
      {0, false, 1},  {10, false, 1}, {11, false, 1}, {12, false, 2}, {13, false, 0}, {5, false, 0},
      {0, true, 1},   {12, true, 1},  {13, true, 1},  {14, true, 2},  {15, true, 2},  {3, true, 0},
  };
  for (const Case& c : cases) {
    RankSetting r;
    r.count = 2;
    r.item1 = c.field;
    r.values1[0] = "  -42abc";
    r.values1[1] = "12.6";
    // Reads item1, count and values1, so it has to come after they are set, and again after any of
    // them changes.
    r.PrepareKeyValues(1, c.polygon);
    EXPECT_EQ(r.keyKind1, c.kind) << c.field << (c.polygon ? " polygon" : "");
    if (c.kind == 1) {
      EXPECT_EQ(r.valueInts1[0], -42) << "leading blanks, sign and digits up to the first other";
      // Reading stops at the decimal point, so 12.6 is cut to 12 and not rounded to 13.
      EXPECT_EQ(r.valueInts1[1], 12);
    }
    if (c.kind == 2) {
      EXPECT_EQ(r.valueReals1[1], 12.6);
    }
  }
}

// Shows when keys compare as numbers and when as text. As text "10" comes before "9", as numbers
// after it, so these two values reveal which rule was used. A second field of -1 means there is
// one key.
TEST(SortUniqueValues, NumericKeysByTheirSourceAndTwoKeysByBoth) {
  struct Case {
    int src, first, second;
    // In the joined column a single "a" switches the whole column to text order. In the last case
    // the first byte of the Japanese letter is 0xE3, which would be negative as a signed char and
    // sort before "B"; compared unsigned it comes last.
    std::vector<std::pair<std::string, std::string>> in, out;
    const char* note;
  } const cases[] = {
      {1, 2, -1, {{"10", ""}, {"9", ""}, {"", ""}}, {{"", ""}, {"9", ""}, {"10", ""}},
       "joined values and an empty one: numeric, the empty text first as 0"},
      {1, 2, -1, {{"10", ""}, {"9", ""}, {"a", ""}}, {{"10", ""}, {"9", ""}, {"a", ""}}, "a text among them"},
      {0, 3, -1, {{"10", ""}, {"9", ""}}, {{"10", ""}, {"9", ""}}, "attribute texts compare as text"},
      {0, 11, -1, {{"10", ""}, {"9", ""}}, {{"9", ""}, {"10", ""}}, "styles are numbers"},
      {0, 3, 0, {{"b", "2"}, {"a", "10"}, {"b", "10"}, {"a", "9"}},
       {{"a", "9"}, {"a", "10"}, {"b", "2"}, {"b", "10"}}, "by the first text, then the user id as number"},
      {0, 3, -1, {{"ab", ""}, {"a", ""}, {"\xe3\x81\x82", ""}, {"B", ""}},
       {{"B", ""}, {"a", ""}, {"ab", ""}, {"\xe3\x81\x82", ""}}, "bytes unsigned, a prefix first"},
  };
  for (const Case& c : cases) {
    std::vector<ColumnValueEntry> values;
    // The third member is the same for all entries, so it cannot influence the order.
    for (const auto& [a, b] : c.in) values.push_back({a, b, 1});
    SortUniqueValues(c.src, c.first, c.second, values);
    std::vector<std::pair<std::string, std::string>> got;
    for (const ColumnValueEntry& v : values) got.emplace_back(v.first, v.second);
    EXPECT_EQ(got, c.out) << c.note;
  }
}

}  // namespace
