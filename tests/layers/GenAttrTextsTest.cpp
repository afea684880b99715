// The nine texts of an attribute record packed in one block: every text reads back as set
// whatever its length or bytes, the others stay as they were, a record of empty texts holds
// no block, copies are deep, and a text may be set from the record's own texts. Then the
// progress a long Generate load reports to the window that opens it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "common/LoadProgress.h"
#include "layers/GENATR.h"
#include "layers/Gen.h"
#include "tests/support/TestSupport.h"

namespace {

std::array<std::string, kAttrFieldCount> Texts(const GENATR& record) {
  std::array<std::string, kAttrFieldCount> texts;
  for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = record.fields[i];
  return texts;
}

TEST(GenAttrTextsTest, EmptyRecordsHoldNoBlockAndReadEmpty) {
  GENATR record;
  EXPECT_TRUE(record.fields.AllEmpty());
  for (const GenAttrText text : std::as_const(record.fields)) EXPECT_TRUE(text.empty());
  EXPECT_TRUE(std::as_const(record.fields)[9].empty()) << "past the ninth field";

  record.fields[kAttrKeyword] = "公園";
  EXPECT_FALSE(record.fields.AllEmpty());
  record.fields[kAttrKeyword].clear();
  EXPECT_TRUE(record.fields.AllEmpty()) << "the last text emptied frees the block";
  EXPECT_EQ(record.fields, GenAttrTexts());
}

TEST(GenAttrTextsTest, EveryTextReadsBackAsSetAndLeavesTheOthers) {
  // Lengths around the steps of the length bytes, NUL and high bytes inside texts.
  const std::vector<std::string> cases = {
      "",
      "a",
      std::string(127, 'x'),
      std::string(128, 'y'),
      std::string(16383, 'z'),
      std::string(16384, 'w'),
      std::string(300000, 'v'),
      std::string("nul\0inside", 10),
      "地点 123456\r\n二行目 😀",
      std::string("\x80\xFF\x7F", 3),
  };
  const std::array<std::string, kAttrFieldCount> base = {"題", "2024/04/01", "", "公園", "内容",
                                                         "", "link", "備考", "2025/01/02"};
  for (const std::string& text : cases) {
    for (int field = 0; field < kAttrFieldCount; ++field) {
      GENATR record;
      for (std::size_t i = 0; i < base.size(); ++i) record.fields[i] = base[i];
      record.fields[static_cast<std::size_t>(field)] = text;
      std::array<std::string, kAttrFieldCount> expected = base;
      expected[static_cast<std::size_t>(field)] = text;
      EXPECT_EQ(Texts(record), expected) << "length " << text.size() << " in field " << field;
      EXPECT_EQ(std::as_const(record.fields)[static_cast<std::size_t>(field)].size(), text.size());
    }
  }
}

TEST(GenAttrTextsTest, CopiesAreDeepAndTextsMayComeFromTheRecordItself) {
  GENATR a;
  a.fields = {"一", "二", "三"};
  GENATR b = a;
  b.fields[0] = "changed";
  EXPECT_EQ(std::string(a.fields[0]), "一") << "the copy has a block of its own";
  EXPECT_NE(a.fields, b.fields);

  // Set from a text of the same record: the old block is still read while the new is made.
  a.fields[4] = a.fields[1];
  a.fields[1] = a.fields[2];
  a.fields[2] += "四";
  EXPECT_EQ(Texts(a), (std::array<std::string, kAttrFieldCount>{"一", "三", "三四", "", "二", "", "", "", ""}));
  const std::array<std::string_view, 3> own = {a.fields[2], a.fields[0], a.fields[4]};
  a.fields.Assign(own);
  EXPECT_EQ(Texts(a), (std::array<std::string, kAttrFieldCount>{"三四", "一", "二", "", "", "", "", "", ""}));

  GENATR moved = std::move(a);
  EXPECT_EQ(std::string(moved.fields[0]), "三四");
  b = moved;
  EXPECT_EQ(b.fields, moved.fields);
}

TEST(GenAttrTextsTest, GetFieldAnswersNothingForDeletedRecordsAndOtherIndexes) {
  GENATR record;
  record.fields[kAttrTitle] = "題名";
  ASSERT_NE(record.GetField(kAttrTitle), nullptr);
  EXPECT_EQ(*record.GetField(kAttrTitle), "題名");
  EXPECT_EQ(record.GetFieldLength(kAttrTitle), 4u) << "CP932 bytes";
  EXPECT_EQ(record.GetField(-1), nullptr);
  EXPECT_EQ(record.GetField(kAttrFieldCount), nullptr);
  record.state = kStateDeleted;
  EXPECT_EQ(record.GetField(kAttrTitle), nullptr);
}

// --- Load progress -------------------------------------------------------------------------

class RecordingProgress : public LoadProgress {
 public:
  void SetPos(int pos) override { positions.push_back(pos); }
  std::vector<int> positions;
};

// Saves a point layer of n points with a title each as a Generate file and its CSV.
std::string SavePointLayer(const testsupport::TempDir& dir, int n) {
  Gen layer;
  layer.SetGeometryKind(kKindPoint);
  layer.Attributes().resize(1);
  for (int i = 0; i < n; ++i) {
    GenPoint p;
    p.id = i + 1;
    p.x = 135.0 + (i % 100) * 0.01;
    p.y = 35.0 + (i / 100) * 0.01;
    layer.AppendPoint(p);
    GENATR record;
    record.fields[kAttrTitle] = "地点 " + std::to_string(i);
    layer.Attributes().push_back(std::move(record));
  }
  const std::string path = (dir.path() / "points.gen").string();
  EXPECT_EQ(layer.Save(path), kResultSuccess);
  return path;
}

TEST(GenLoadProgressTest, LongLoadsReportRisingPositionsThroughBothFiles) {
  testsupport::TempDir dir;
  constexpr int kPoints = 3 * static_cast<int>(kLoadProgressLines);
  const std::string path = SavePointLayer(dir, kPoints);

  RecordingProgress progress;
  {
    ScopedLoadProgress installed(progress);
    Gen layer;
    ASSERT_EQ(layer.Load(path), kResultSuccess);
    EXPECT_EQ(layer.ObjectRecordCount(), kPoints);
    EXPECT_EQ(std::string(layer.Attributes()[kPoints].fields[kAttrTitle]), "地点 " + std::to_string(kPoints - 1));
  }
  ASSERT_FALSE(progress.positions.empty());
  EXPECT_TRUE(std::is_sorted(progress.positions.begin(), progress.positions.end()));
  EXPECT_GE(progress.positions.front(), 0);
  EXPECT_LE(progress.positions.back(), kLoadProgressRange);
  const auto inAttributes = [](int pos) { return pos >= 450; };
  EXPECT_FALSE(inAttributes(progress.positions.front())) << "the geometry file reports first";
  EXPECT_TRUE(std::any_of(progress.positions.begin(), progress.positions.end(), inAttributes))
      << "the attribute file reports too";

  // Out of the scope nothing reports to it; a small file never reports.
  const std::size_t reported = progress.positions.size();
  Gen again;
  ASSERT_EQ(again.Load(path), kResultSuccess);
  EXPECT_EQ(progress.positions.size(), reported);
  testsupport::TempDir small;
  const std::string smallPath = SavePointLayer(small, 100);
  {
    ScopedLoadProgress installed(progress);
    Gen layer;
    ASSERT_EQ(layer.Load(smallPath), kResultSuccess);
  }
  EXPECT_EQ(progress.positions.size(), reported);
}

}  // namespace
