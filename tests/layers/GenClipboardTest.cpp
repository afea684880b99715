// Objects through the clipboard (the in-process clipboard of Qt's offscreen platform): the
// formats by kind and coordinates, copy and paste with ids kept and one undo step, and
// blocks that do not hold together refused with the message and without an undo group.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "formats/binary/LayerImage.h"
#include "layers/Gen.h"
#include "layers/GenUndo.h"
#include "platform/Clipboard.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"

using namespace layerfixtures;

namespace {

constexpr const char* kFetchFailed = "クリップボードのデータ取得に失敗しました。";

void PutBytes(const std::string& format, const std::string& bytes) {
  ASSERT_TRUE(platform::PutClipboardBytes(format, bytes.size(), bytes.data()));
}

std::string SelectedImage(Gen& g) {
  std::string image;
  g.BuildBinary(image, nullptr, true);
  return image;
}

void SetWord(std::string& bytes, std::size_t at, std::int32_t value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

}  // namespace

TEST(GenClipboard, FormatsNameKindAndCoordinates) {
  const struct {
    bool shapefile;
    int kind;
    bool mercator;
    const char* format;
  } cases[] = {
      {false, kKindPoint, false, "GEN_PNT"},      {false, kKindLine, false, "GEN_ARC"},
      {false, kKindPolygon, false, "GEN_POL"},    {false, kKindText, false, "GEN_TXT"},
      {false, kKindPoint, true, "GEN_PNT_MER"},   {false, kKindText, true, "GEN_TXT_MER"},
      {true, kKindPolygon, false, "GENEX_POL"},   {true, kKindLine, true, "GENEX_ARC_MER"},
      {true, kKindText, false, ""},               {false, kKindNode, false, ""},
      {false, 0, false, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ObjectClipboardFormat(c.shapefile, c.kind, c.mercator), c.format)
        << c.kind << (c.mercator ? " mercator" : "");
  }
  Gen g;
  MakePolygonLayer(g);
  EXPECT_EQ(g.ClipboardFormat(), "GEN_POL");
  g.SetCoordinateKind(3);
  EXPECT_EQ(g.ClipboardFormat(), "GEN_POL_MER");
}

TEST(GenClipboard, CopyThenPasteAppendsTheSameObjectsUnderOneUndoStep) {
  platform::ScopedRecordingUi ui;
  Gen source;
  MakePolygonLayer(source);
  source.SelectObject(kKindPolygon, 1);  // the polygon with a hole: two boundary lines
  ASSERT_TRUE(source.CopyToClipboard());
  EXPECT_TRUE(platform::HasClipboardFormat("GEN_POL"));
  EXPECT_FALSE(platform::HasClipboardFormat("GEN_PNT"));

  Gen target;
  MakePolygonLayer(target);
  const std::string before = Picture(target);
  std::vector<FRECT> rects;
  ASSERT_EQ(target.Paste(rects), 1);
  EXPECT_TRUE(ui.shown().empty());
  ASSERT_EQ(target.PolygonRecordCount(), 3);
  const GenPolygon& pasted = target.Polygon(3);
  EXPECT_EQ(pasted.id, 31) << "ids travel with the objects";
  EXPECT_EQ(pasted.state, kStateNormal);
  EXPECT_EQ(pasted.lines, (std::vector<std::int32_t>{4, 5})) << "refers to the new lines";
  EXPECT_EQ(target.Line(4).points, source.Line(1).points);
  EXPECT_EQ(target.Line(5).points, source.Line(2).points);
  EXPECT_GT(pasted.area, 0.0) << "measures are computed after the paste";
  EXPECT_EQ(target.GetAttributes(3)->fields, source.GetAttributes(1)->fields);
  EXPECT_FALSE(rects.empty());
  EXPECT_EQ(target.Undo().GroupCount(), 1);
  EXPECT_EQ(target.Undo().GetLastGroupName().value_or(""), "貼り付け");

  // One step takes all of it back, attribute records included.
  std::vector<FRECT> undoRects;
  std::vector<int> restored, removed;
  int objects = 0, rows = 0;
  ASSERT_TRUE(target.Undo().Replay(undoRects, restored, removed, objects, rows));
  EXPECT_EQ(target.GetPolygonCount(), 2);
  EXPECT_EQ(target.GetLiveAttributeCount(), 2);

  // Pasting into the layer that was copied gives two objects with the same id.
  ASSERT_EQ(source.Paste(rects), 1);
  std::vector<int> same;
  EXPECT_EQ(source.FindObjectsById(31, same), 2);

  // Another geometry kind, or Web Mercator, does not see the block.
  Gen points;
  MakePointLayer(points);
  EXPECT_EQ(points.Paste(rects), 0);
  Gen mercator;
  MakePolygonLayer(mercator);
  mercator.SetCoordinateKind(3);
  EXPECT_EQ(mercator.Paste(rects), 0);
  EXPECT_EQ(mercator.PolygonRecordCount(), 2);
}

TEST(GenClipboard, CopyWithNothingSelectedLeavesTheClipboardAlone) {
  platform::ScopedRecordingUi ui;
  Gen points;
  MakePointLayer(points);
  points.SelectObject(kKindPoint, 2);
  ASSERT_TRUE(points.CopyToClipboard());
  const std::string copied = SelectedImage(points);

  Gen lines;
  MakeLineLayer(lines);
  EXPECT_FALSE(lines.CopyToClipboard());
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].text, "コピーするデータがありません。");
  std::vector<std::uint8_t> still;
  ASSERT_EQ(platform::GetClipboardBytes("GEN_PNT", still), copied.size());
  EXPECT_EQ(std::string(still.begin(), still.end()), copied);
}

// Blocks another program could have put there: every one is refused whole, with the
// message, nothing appended and no undo group opened.
TEST(GenClipboard, MalformedBlocksAreRefusedWithoutAnUndoGroup) {
  Gen source;
  MakePointLayer(source);
  source.SelectAll();
  const std::string good = SelectedImage(source);
  ASSERT_GT(good.size(), kLayerImageHeaderSize);
  constexpr std::size_t kPointCountAt = 32;  // after size, flag and layout words

  struct Case {
    const char* note;
    std::string bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"cut short in the records", good.substr(0, good.size() - 20)});
  cases.push_back({"cut short in the header", good.substr(0, 30)});
  std::string count = good;
  SetWord(count, kPointCountAt, 4);
  cases.push_back({"one point more than the bytes hold", count});
  SetWord(count, kPointCountAt, -1);
  cases.push_back({"a negative count", count});
  SetWord(count, kPointCountAt, 0x7fffffff);
  cases.push_back({"a huge count", count});
  std::string size = good;
  SetWord(size, kLayerImageSizeOffset, 0x7ffffff0);
  cases.push_back({"a huge size word", size});
  std::string longer = good + std::string(16, '\0');
  cases.push_back({"bytes behind the image", longer});
  std::string attributes = good;
  attributes.resize(attributes.size() - 1);
  SetWord(attributes, kLayerImageSizeOffset, static_cast<std::int32_t>(attributes.size()));
  cases.push_back({"an attribute record without its last terminator", attributes});
  cases.push_back({"no image at all", std::string("GEN_PNT and some text")});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    platform::ScopedRecordingUi ui;
    Gen target;
    MakePointLayer(target);
    const std::string before = Picture(target);
    PutBytes("GEN_PNT", c.bytes);
    std::vector<FRECT> rects;
    EXPECT_EQ(target.Paste(rects), 0);
    EXPECT_EQ(Picture(target), before);
    EXPECT_EQ(target.Undo().GroupCount(), 0);
    EXPECT_TRUE(rects.empty());
    ASSERT_EQ(ui.shown().size(), 1u);
    EXPECT_EQ(ui.shown()[0].text, kFetchFailed);
  }

  // The good block itself goes in, as a check that the cases above broke only what they say.
  platform::ScopedRecordingUi ui;
  PutBytes("GEN_PNT", good);
  Gen target;
  MakePointLayer(target);
  std::vector<FRECT> rects;
  EXPECT_EQ(target.Paste(rects), 3);
  EXPECT_TRUE(ui.shown().empty());
}

TEST(GenClipboard, AnEmptyClipboardIsReportedAndChangesNothing) {
  platform::ScopedRecordingUi ui;
  PutBytes("GEN_ARC", "x");
  Gen texts;
  MakeTextLayer(texts);
  std::vector<FRECT> rects;
  EXPECT_EQ(texts.Paste(rects), 0);
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].text, kFetchFailed);
  EXPECT_EQ(texts.Undo().GroupCount(), 0);
}
