// The keyword, text and date searches of a user layer, the dialog rows of the condition
// searches, and the colour-class skip shared by every search.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "draw/GenDraw.h"
#include "thematic/RankSetting.h"
#include "layers/Gen.h"
#include "layers/GenRecords.h"
#include "layers/SearchCondition.h"
#include "layers/SearchConditionSet.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

// A point layer, one point per record; point i has user id ids[i - 1].
void MakePoints(Gen& layer, const std::vector<GENATR>& records, const std::vector<int>& ids) {
  layer.SetGeometryKind(kKindPoint);
  // Objects are numbered from 1, so the attribute vector needs a placeholder at index 0. Without
  // it the record of point 1 would sit at index 0, and a lookup by point number would read the
  // next object's record.
  layer.Attributes().emplace_back();
  // The list of ids must be at least as long as the records, since ids[i] is not checked.
  for (std::size_t i = 0; i < records.size(); ++i) {
    GenPoint p;
    p.id = ids[i];
    p.x = 139.0 + static_cast<double>(i) * 0.01;
    p.y = 35.0;
    layer.AppendPoint(p);
    layer.Attributes().push_back(records[i]);
  }
}

// Fills the fields from the front, so text n in these tests is fields[n - 1]; fields past the end
// of the list keep their default. The list must not be longer than the field array.
GENATR Texts(std::initializer_list<const char*> fields) {
  GENATR r;
  std::size_t i = 0;
  for (const char* f : fields) r.fields[i++] = f;
  return r;
}

std::vector<int> Selected(const Gen& layer) {
  std::vector<int> out;
  layer.GetSelectedIndices(out);
  return out;
}

// SelectByKeyword takes its candidates from the caller; passing the live objects makes a case run
// over the whole layer.
std::vector<int> All(const Gen& layer) {
  std::vector<int> out;
  layer.ListLiveObjects(out);
  return out;
}

// The target is a bit mask: bit 0 asks for the user id and bit n for text n, but in the road
// layout bit 7 covers texts 7 and 8 together. Record 2 shows it: 旧道 is in its text 7 and ＡＢＣ in
// its text 8, and bit 7 finds the record by either.
TEST(KeywordSearch, FieldBitsModesAndCase) {
  // Road-route records: text 1 route id, 2 route name, 6 the shared routes as a list, 7 and
  // 8 the shared common names.
  const std::vector<GENATR> records = {
      Texts({"R1", "国道１号", "", "", "", "xy,AB", "", "", ""}),
      Texts({"R2", "県道", "", "", "", "", "旧道", "ＡＢＣ通り", ""}),
      Texts({"ab", "", "", "", "", "", "", "", ""}),
      Texts({"", "", "", "", "", "xyab", "", "", ""}),
  };
  Gen layer;
  // Id 12 is given twice so that one search must return two points. Record 2 has id 0 because a
  // search text that is not a number reads as 0 and must meet an object there.
  MakePoints(layer, records, {12, 0, 7, 12});
  layer.SetAttributeLayout(kAttributeLayoutRoad);
  struct Case {
    int bits;
    // For "ab" in text 6, contains accepts the "xyab" of record 4, while equals compares whole
    // sub-values: it finds "AB" in "xy,AB" once lower-cased and refuses "xyab".
    int mode;
    int matchCase;
    const char* text;
    // The layout travels in the request and decides which bits count. With 0, bit 1 is ignored:
    // record 3 has "ab" as its text 1 but is not found, while record 2 is, through user id 0.
    int layout;
    std::vector<int> expected;
    const char* note;
  } const cases[] = {
      {1 << 6, kKeywordContains, 0, "ab", 1, {1, 4}, "comma sub-values, lower-cased; xyab contains ab"},
      {1 << 6, kKeywordEquals, 0, "ab", 1, {1}, "equals tests each comma field"},
      {1 << 6, kKeywordEquals, 1, "ab", 1, {}, "match case: AB is not ab"},
      {1 << 7, kKeywordContains, 0, "ａｂｃ", 1, {2}, "text 8 after text 7, full-width folded"},
      {1 << 7, kKeywordContains, 0, "旧道", 1, {2}, "text 7"},
      {1 << 0, kKeywordContains, 0, "12", 1, {1, 4}, "user id only"},
      {1 << 0, kKeywordContains, 0, "abc", 1, {2}, "no number reads as user id 0"},
      {(1 << 0) | (1 << 1), kKeywordContains, 0, "ab", 0, {2}, "other layout: user id only"},
      {1 << 1, kKeywordContains, 0, "", 1, {1, 2, 3, 4}, "empty text: every field contains it"},
      {1 << 1, kKeywordEquals, 0, "", 1, {4}, "empty text equals only empty fields"},
      {1 << 2, kKeywordContains, 0, "国道", 1, {1}, "text 2"},
  };
  for (const Case& c : cases) {
    // The selection is kept on the layer, so it is cleared first; otherwise objects found by the
    // case before could appear in Selected.
    layer.ResetStates();
    SearchCondition request;
    request.target = c.bits;
    request.matchMode = c.mode;
    request.matchCase = c.matchCase;
    request.text = c.text;
    request.layout = c.layout;
    // The search runs inside this check, so it has to stay ahead of the next one, which reads the
    // selection it leaves.
    EXPECT_EQ(layer.SelectByKeyword(request, All(layer)), static_cast<int>(c.expected.size()))
        << c.note;
    EXPECT_EQ(Selected(layer), c.expected) << c.note;
  }
  // Only the candidates are tested; indexes outside the layer are passed over.
  layer.ResetStates();
  SearchCondition request;
  request.target = 1 << 0;
  request.text = "12";
  // Point 1 also has user id 12 but is not a candidate, so only point 4 is found. The other
  // numbers are the placeholder's, one past the four points and a negative one.
  EXPECT_EQ(layer.SelectByKeyword(request, {4, 0, 99, -1}), 1);
  EXPECT_EQ(Selected(layer), std::vector<int>({4}));
}

// On a text layer the search compares the string of the object, and the request sets no target
// bits. An empty search text also behaves differently from the point layer: contains finds only
// the empty text 3 here, not all four objects.
TEST(KeywordSearch, TextObjectsByStartContainsEquals) {
  Gen layer;
  layer.SetGeometryKind(kKindText);
  layer.Attributes().emplace_back();
  for (const char* text : {"東京駅", "新東京", "", "TOKYO"}) {
    // The GenText gets only a position; its string goes into text 1 of the attribute record, where
    // the search has to find it.
    GenText t;
    t.x = 139.7;
    t.y = 35.6;
    layer.AppendText(t);
    layer.Attributes().push_back(Texts({text}));
  }
  struct Case {
    int mode;
    const char* text;
    std::vector<int> expected;
  } const cases[] = {
      {kMatchStartsWith, "東京", {1}},
      {kMatchContains, "東京", {1, 2}},
      {kMatchEquals, "新東京", {2}},
      {kMatchContains, "tokyo", {4}},
      {kMatchContains, "", {3}},
  };
  for (const Case& c : cases) {
    layer.ResetStates();
    SearchCondition request;
    request.matchMode = c.mode;
    request.text = c.text;
    layer.SelectByKeyword(request, All(layer));
    EXPECT_EQ(Selected(layer), c.expected) << c.text;
  }
}

TEST(KeywordSearch, DatesInEitherOrder) {
  // Record 1 carries both dates, so reading the wrong field would change the results. Record 3
  // lies exactly on the first day of the range and uses slashes, which checks the inclusive end
  // and the second separator; record 4 is one day past the end.
  const std::vector<GENATR> records = {
      Texts({"a", "2021-03-15", "", "", "", "", "", "", "2022/1/1"}),
      Texts({"b", "", "", "", "", "", "", "", "2021-03-20"}),
      Texts({"c", "2021/03/01", "", "", "", "", "", "", ""}),
      Texts({"d", "2021-04-01", "", "", "", "", "", "", ""}),
  };
  Gen layer;
  MakePoints(layer, records, {1, 2, 3, 4});
  struct Case {
    int item;
    // The two bounds may be swapped, but both must read as dates: an empty second bound does not
    // mean an open range.
    const char* from;
    const char* to;
    std::vector<int> expected;
    const char* note;
  } const cases[] = {
      {kDateRegistration, "2021-03-31", "2021-03-01", {1, 3}, "reversed range, ends included"},
      {kDateRegistration, "2021-03-01", "2021-03-31", {1, 3}, "same range in order"},
      {kDateUpdate, "2021-03-01", "2021-03-31", {2}, "update date is text 9"},
      {kDateRegistration, "abc", "2021-03-31", {}, "a date that does not read matches nothing"},
      {kDateRegistration, "2021-03-01", "", {}, "an empty second date selects nothing"},
  };
  for (const Case& c : cases) {
    layer.ResetStates();
    SearchCondition request;
    request.target = c.item;
    request.from = c.from;
    // The second date has no field of its own; it uses the one that holds the search string in a
    // keyword search.
    request.text = c.to;
    EXPECT_EQ(layer.SelectByDate(request), static_cast<int>(c.expected.size())) << c.note;
    EXPECT_EQ(Selected(layer), c.expected) << c.note;
  }
}

// Objects hidden by their colour class are passed over by every search.
TEST(KeywordSearch, ColourClassHiddenObjectsAreSkipped) {
  // Both points get the same texts, dates and user id, so a search that ignored the colour class
  // would find two objects instead of one.
  const std::vector<GENATR> records = {Texts({"x", "2021-01-01"}), Texts({"x", "2021-01-01"})};
  Gen layer;
  MakePoints(layer, records, {5, 5});
  // Three things together hide point 2: this class colour of -1, the classes being shown, and
  // unmatched objects being set to hidden.
  layer.Point(2).classColour = -1;
  auto drawer = std::make_unique<GenDraw>(&layer, nullptr, nullptr);
  // The layer takes ownership of the drawer. It comes before the draw settings because a layer
  // without a drawer refuses them.
  layer.SetDrawer(std::move(drawer));
  // The settings are read, changed and written back so that the flags already set are kept.
  DrawSetting settings = layer.GetDrawSettings();
  settings.thematicFlags |= DrawSetting::kClassesShown;
  layer.SetDrawSettings(settings);
  RankSetting rank;
  rank.unmatch = RankSetting::kHideUnmatched;
  layer.EnsureRankSetting();
  layer.SetRankSetting(rank);

  SearchConditionSet text;
  text.rows[0] = SearchConditionRow{0, 0, kMatchEquals, "x"};
  SearchConditionSet numeric;
  numeric.kind = 0;
  // Item 0 means text 1 in the text condition above, but the user id in a numeric one (kind 0).
  numeric.rows[0] = SearchConditionRow{0, 0, kOpEqual, "5"};
  SearchCondition keyword;
  keyword.target = 1;
  keyword.text = "5";
  SearchCondition date;
  date.from = "2021-01-01";
  date.text = "2021-01-01";
  const std::vector<int> expected = {1};
  layer.ResetStates();
  EXPECT_EQ(layer.SelectByTextCondition(text), 1);
  EXPECT_EQ(Selected(layer), expected);
  layer.ResetStates();
  EXPECT_EQ(layer.SelectByNumericCondition(numeric), 1);
  layer.ResetStates();
  EXPECT_EQ(layer.SelectByKeyword(keyword, All(layer)), 1);
  EXPECT_EQ(Selected(layer), expected);
  layer.ResetStates();
  EXPECT_EQ(layer.SelectByDate(date), 1);
  EXPECT_EQ(Selected(layer), expected);
  // Shown unmatched: both are found.
  rank.unmatch = RankSetting::kShowUnmatched;
  // Only the treatment of unmatched objects changes, so finding both points now proves that the
  // class, and not the data, held point 2 back.
  layer.SetRankSetting(rank);
  layer.ResetStates();
  EXPECT_EQ(layer.SelectByDate(date), 2);
}

// Each set bit gives one name in angle brackets followed by a line break, in bit order. Bit 0 is
// the user id and bit n takes the layout's name for text n; no bits give an empty string.
TEST(KeywordSearch, NotFoundItemNamesFollowTheLayout) {
  EXPECT_EQ(KeywordItemNames((1 << 0) | (1 << 2) | (1 << 7), kAttributeLayoutStandard),
            "<User ID>\n<キーワード>\n<備考>\n");
  EXPECT_EQ(KeywordItemNames((1 << 1) | (1 << 6), kAttributeLayoutRoad), "<路線番号ID>\n<重用路線>\n");
  EXPECT_EQ(KeywordItemNames(0, kAttributeLayoutRoad), "");
}

// The separator may be a hyphen, a slash or a colon, and a time after the date is ignored. The
// length is limited as well: the 19 bytes of "2021-03-15T10:00:00" are accepted, one more is not.
TEST(KeywordSearch, CalendarStartDate) {
  struct Case {
    const char* text;
    bool ok;
    int y, m, d;
  } const cases[] = {
      {"2021-03-15", true, 2021, 3, 15},
      {"2021/3/5", true, 2021, 3, 5},
      {"2021:12:31 10:00", true, 2021, 12, 31},
      {"2021-03-15T10:00:00", true, 2021, 3, 15},
      {"2021-03-15T10:00:00Z", false, 0, 0, 0},  // 20 bytes: too long
      {"2021-13-01", false, 0, 0, 0},
      {"2021-03", false, 0, 0, 0},
      {"abc", false, 0, 0, 0},
      {"", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    int y = 0, m = 0, d = 0;
    EXPECT_EQ(ReadCalendarStart(c.text, y, m, d), c.ok) << c.text;
    if (c.ok) {
      // Packing the date into one number, such as 20210315, compares its three parts at once.
      // After a refusal the outputs are not looked at.
      EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d) << c.text;
    }
  }
}

// The rows as the search dialogs read them: the first failing row stops the search.
TEST(SearchDialogRows, MessagesAndLowerCasing) {
  using Rows = std::array<SearchRowInput, kSearchRows>;
  // A value of -1 means that nothing was chosen in that box of the dialog; connector 1 is OR.
  const auto row = [](int connector, int item, int match, const char* text) {
    return SearchRowInput{connector, item, match, text};
  };
  struct Case {
    int kind;
    int matchCase;
    Rows rows;
    // An empty message means the rows were accepted. A connector is demanded only when an earlier
    // row has text: "a" then "b" without one is refused, but an empty row followed by "b" passes.
    const char* message;
  } const cases[] = {
      {1, 0, Rows{}, "検索する文字列を入力して下さい。"},
      {0, 0, Rows{row(-1, 1, 1, "")}, "検索する数値を入力して下さい。"},
      {1, 0, Rows{row(-1, -1, 1, "a")}, "検索項目を選択して下さい。"},
      {1, 0, Rows{row(-1, 0, -1, "a")}, "一致条件を選択して下さい。"},
      {0, 0, Rows{row(-1, 0, -1, "1")}, "演算子を選択して下さい。"},
      {1, 0, Rows{row(-1, 0, 1, "a"), row(-1, 1, 1, "b")}, "AND か OR を選択して下さい。"},
      {1, 0, Rows{row(-1, 0, 1, ""), row(-1, 1, 1, "b")}, ""},  // no earlier text
      {1, 0, Rows{row(-1, 0, 1, "a"), row(-1, -1, -1, ""), row(1, 1, 1, "b")}, ""},
  };
  for (const Case& c : cases) {
    SearchConditionSet set;
    set.kind = c.kind;
    set.matchCase = c.matchCase;
    EXPECT_EQ(ReadConditionRows(c.rows, set), c.message);
  }
  SearchConditionSet set;
  Rows rows{row(-1, 0, 1, "ＡＢc")};
  ASSERT_EQ(ReadConditionRows(rows, set), "");
  // Full-width letters are lower-cased too but stay full-width.
  EXPECT_EQ(set.rows[0].text, "ａｂc");
  set.matchCase = 1;
  ASSERT_EQ(ReadConditionRows(rows, set), "");
  EXPECT_EQ(set.rows[0].text, "ＡＢc");
  // Row 2 empty, row 3 filled: row 3's own connector joins it to row 1.
  Rows joined{row(-1, 0, kMatchEquals, "a"), row(0, 1, 1, ""), row(1, 1, kMatchEquals, "zz")};
  set.matchCase = 0;
  ASSERT_EQ(ReadConditionRows(joined, set), "");
  const std::vector<std::string> fields = {"a", "b"};
  // Supplies the value of an item by number: item 0 is "a" and item 1 is "b".
  const auto getter = [&](int item) -> std::optional<SearchFieldValue> {
    SearchFieldValue v;
    v.text = fields[static_cast<std::size_t>(item)];
    return v;
  };
  // Row 1 holds ("a" equals "a") and row 3 does not ("b" against "zz"), so only OR gives true.
  // Taking the connector 0 of the empty row 2 would not.
  EXPECT_TRUE(MatchesConditionSet(set, getter)) << "a OR zz";
}

// The condition rows over the joined CSV table: a matching row selects every object of
// its id; rows of objects hidden by their class are passed over.
TEST(JoinedCsvSearch, RowsSelectTheirObjects) {
  platform::ScopedRecordingUi ui;
  testsupport::TempDir dir;
  Gen layer;
  // Id 101 is shared by points 1 and 3, so one table row can select two objects.
  MakePoints(layer, {Texts({"a"}), Texts({"b"}), Texts({"c"}), Texts({"d"})}, {101, 102, 101, 103});
  const std::string csv = (dir.path() / "t.csv").string();
  // The table is written in CP932. Row 999 has no object in the layer, and the last row stops
  // after the name, so its pop is empty.
  testsupport::WriteFileBytes(csv, platform::Cp932FromUtf8("ID,name,pop\r\n101,東京,100\r\n102,大阪,abc\r\n999,none,5\r\n103,京都\r\n"));
  ASSERT_EQ(layer.LoadJoinCsv(csv), kResultSuccess);
  SearchConditionSet numeric;
  numeric.kind = 0;
  // Items count the columns after ID: 0 is name and 1 is pop.
  numeric.rows[0] = SearchConditionRow{0, 1, kOpGreater, "50"};
  EXPECT_EQ(layer.SearchJoinedCsv(numeric), 0) << "no drawer: the layer is not shown";
  EXPECT_EQ(ui.Texts(), std::vector<std::string>({" レイヤは非表示です。"}));
  // Clearing the recorded message lets the later check prove that the successful searches showed
  // none.
  ui.Clear();
  auto drawer = std::make_unique<GenDraw>(&layer, nullptr, nullptr);
  layer.SetDrawer(std::move(drawer));
  ASSERT_TRUE(layer.IsSelectableNow());

  std::vector<int> found;
  // The result counts objects, while found receives table rows counted from 0 without the heading.
  // Only row 0 has a pop above 50, and it selects points 1 and 3.
  EXPECT_EQ(layer.SearchJoinedCsv(numeric, &found), 2) << "row 101 selects both of its points";
  EXPECT_EQ(found, std::vector<int>({0}));
  EXPECT_EQ(Selected(layer), std::vector<int>({1, 3}));
  numeric.rows[0] = SearchConditionRow{0, 1, kOpNotEqual, "50"};
  // Row 2 (id 999, pop 5) also differs from 50 but is left out of found, because no object has its
  // id.
  EXPECT_EQ(layer.SearchJoinedCsv(numeric, &found), 4) << "abc and an empty pop: true for not-equal";
  EXPECT_EQ(found, std::vector<int>({0, 1, 3}));
  EXPECT_EQ(Selected(layer), std::vector<int>({1, 2, 3, 4}));

  SearchConditionSet text;
  text.rows[0] = SearchConditionRow{0, 0, kMatchContains, "京"};
  // 京 occurs in 東京 (row 0, points 1 and 3) and 京都 (row 3, point 4), which makes three objects.
  EXPECT_EQ(layer.SearchJoinedCsv(text, &found), 3);
  EXPECT_EQ(found, std::vector<int>({0, 3}));
  EXPECT_TRUE(ui.shown().empty());
  text.rows[0].text = "名古屋";
  EXPECT_EQ(layer.SearchJoinedCsv(text), 0);
  EXPECT_TRUE(Selected(layer).empty()) << "the old selection is cleared";
  EXPECT_EQ(ui.Texts(), std::vector<std::string>({"該当するデータが見つかりませんでした。"}));
  text.quiet = 1;
  ui.Clear();
  EXPECT_EQ(layer.SearchJoinedCsv(text), 0);
  EXPECT_TRUE(ui.shown().empty()) << "quiet";
  EXPECT_EQ(layer.SelectById(101), 2);
  EXPECT_EQ(layer.SelectByKeyText(""), 4) << "every record has an empty keyword";
}

}  // namespace
