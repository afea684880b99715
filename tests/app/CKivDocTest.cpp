/*
 * Checks the document object on its own, with no running program behind it: the documents are
 * built with a null application pointer. The fixture first points the shared settings at an ini
 * file in a temporary directory, so a document starts from defaults, and two documents built in
 * one test meet only through what was stored there. The layer tests fill the document's lists with
 * stub layers, or attach a drawer to a real Gen, and then read the state queries back. The path
 * and kind queries are static and need neither document nor settings.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "layers/BackgroundListManager.h"
#include "app/document/CKivDoc.h"
#include "app/document/InfoWindows.h"
#include "app/document/UserLayerManager.h"
#include "draw/GenDraw.h"
#include "layers/Gen.h"
#include "platform/Settings.h"
#include "tests/support/TestSupport.h"

namespace {

using platform::Settings;

// Settings is one shared instance, so the redirection must come before a test builds its document,
// and the old path must come back afterwards or later tests would keep using this file. TearDown
// runs before the members are destroyed, so the settings have let go of the file by the time dir_
// goes.
class DocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = Settings::Instance().FilePath();
    Settings::UseFile(dir_ / "VandrelokDesk.ini");
  }
  void TearDown() override { Settings::UseFile(previous_); }

  testsupport::TempDir dir_;
  std::filesystem::path previous_;
};

TEST_F(DocTest, AFirstStartHasEmptyFoldersAndTheDefaultStyles) {
  CKivDoc doc(nullptr);
  // The cast works because the folder enumerators are expected to run from 0 to kLastFolderCount -
  // 1 without gaps.
  for (int i = 0; i < CKivDoc::kLastFolderCount; ++i) {
    EXPECT_EQ(doc.GetLastFolder(static_cast<CKivDoc::LastFolder>(i)), "");
  }
  const FontInfo& normal = doc.Information().InfoTextStyle(CKivDoc::kInfoStyleNormal);
  EXPECT_EQ(normal.font.faceName, "ＭＳ Ｐゴシック");
  EXPECT_EQ(normal.font.height, -14);
  EXPECT_EQ(normal.backColor, 0xFFFFFFu);
  EXPECT_EQ(normal.backMode, FontInfo::kBackOpaque);
  EXPECT_EQ(doc.Information().InfoTextStyle(CKivDoc::kInfoStyleMaximised).font.height, 80);

  // Indices 1 and 5 have no row, so this test does not pin their styles. The index is streamed
  // into each failure message because the loop hides which row failed.
  struct Furniture {
    int index, height, weight;
    const char* face;
  } const furniture[] = {
      {0, -21, 700, "ＭＳ Ｐゴシック"}, {2, -12, 400, "ＭＳ Ｐゴシック"},
      {3, -13, 700, "ＭＳ Ｐゴシック"}, {4, -14, 400, "ＭＳ ゴシック"},
      {6, -12, 400, "ＭＳ ゴシック"},
  };
  for (const Furniture& f : furniture) {
    const FontInfo& s = doc.FurnitureTextStyle(f.index);
    EXPECT_EQ(s.font.height, f.height) << f.index;
    EXPECT_EQ(s.font.weight, f.weight) << f.index;
    EXPECT_EQ(s.font.faceName, f.face) << f.index;
  }
}

TEST_F(DocTest, TextStyleSettings) {
  CKivDoc doc(nullptr);
  // The rows share one document, so their order matters. The second row leaves style 0 with height
  // -16 and background 0x00FF00 (65280); the third row, one field short, must bring back -14 and
  // white. A text that is too short therefore resets the style instead of keeping what it held.
  struct Case {
    const char* text;
    int index;
    int height;
    std::uint32_t textColor, backColor;
    int backMode;
    const char* face;
    const char* note;
  } const cases[] = {
      {"-16,700,1,128,ＭＳ ゴシック,255,1,2,1", 0, -16, 255, 0xFFFFFF, 1, "ＭＳ ゴシック",
       "nine fields keep the white background"},
      {"-16,700,1,128,ＭＳ ゴシック,255,1,2,1,65280", 0, -16, 255, 0x00FF00, 1, "ＭＳ ゴシック",
       "the tenth field is the background colour"},
      {"-16,700,1,128,ＭＳ ゴシック,255,1,2", 0, -14, 0, 0xFFFFFF, 2, "ＭＳ Ｐゴシック",
       "eight fields leave the defaults"},
      {"", 1, 80, 0, 0xFFFFFF, 2, "ＭＳ Ｐゴシック", "the maximised style's default height"},
  };
  for (const Case& c : cases) {
    doc.Information().ReadTextStyleSetting(c.text, c.index);
    const FontInfo& s = doc.Information().InfoTextStyle(c.index);
    EXPECT_EQ(s.font.height, c.height) << c.note;
    EXPECT_EQ(s.textColor, c.textColor) << c.note;
    EXPECT_EQ(s.backColor, c.backColor) << c.note;
    EXPECT_EQ(s.backMode, c.backMode) << c.note;
    EXPECT_EQ(s.font.faceName, c.face) << c.note;
  }
}

TEST_F(DocTest, FoldersAndStylesSurviveTheNextStart) {
  {
    // The inner block destroys this document before the next one is built, so the values can reach
    // the second one only through the settings. The folder name and the font setting are both
    // written here, the former with a non-ASCII character to cover the encoding on the way out and
    // back.
    CKivDoc doc(nullptr);
    doc.SetLastFolder(CKivDoc::kFolderGen, "/data/層");
    doc.Information().ReadTextStyleSetting("-20,400,0,128,IPAGothic,16711680,1,1,1,255", 1);
  }
  CKivDoc doc(nullptr);
  EXPECT_EQ(doc.GetLastFolder(CKivDoc::kFolderGen), "/data/層");
  const FontInfo& s = doc.Information().InfoTextStyle(1);
  EXPECT_EQ(s.font.height, -20);
  EXPECT_EQ(s.font.faceName, "IPAGothic");
  // 16711680 in the stored text is 0xFF0000, the sixth field; the tenth field, 255, is the
  // background.
  EXPECT_EQ(s.textColor, 0xFF0000u);
  EXPECT_EQ(s.backColor, 255u);
}

TEST(DocQueries, WorkFilePathsAndDataKinds) {
  // Only the ending counts, in any case: "/a/b.wrk.gen" ends in another extension and "/a/wrk" has
  // no dot.
  struct Case {
    const char* path;
    bool work;
  } const paths[] = {
      {"/a/b.wrk", true}, {"/a/b.WRK", true}, {"C:\\x\\y.Wrk", true}, {"/a/b.wrk.gen", false},
      {"/a/wrk", false},  {"/a/b.wr", false}, {"", false},
  };
  for (const Case& c : paths) EXPECT_EQ(CKivDoc::IsWorkFilePath(c.path), c.work) << c.path;
  EXPECT_TRUE(CKivDoc::IsUserGroupKind(30));
  EXPECT_FALSE(CKivDoc::IsUserGroupKind(31));
  EXPECT_TRUE(CKivDoc::IsVectorGroupKind(32));
  EXPECT_TRUE(CKivDoc::IsImageGroupKind(33));
  EXPECT_FALSE(CKivDoc::IsGsiTileKind(62));
  // The accepted range is 63 to 102 with both ends included; 62 and 103 on either side are
  // refused.
  EXPECT_TRUE(CKivDoc::IsGsiTileKind(63));
  EXPECT_TRUE(CKivDoc::IsGsiTileKind(102));
  EXPECT_FALSE(CKivDoc::IsGsiTileKind(103));
}

}  // namespace

namespace {

// A layer whose contents the test sets directly.
class StubLayer : public KivData {
 public:
  int points = 0;
  int joinedRows = 0;
  bool selected = false;
  int GetPointCount() const override { return points; }
  int GetJoinedRowCount() const override { return joinedRows; }
  bool AnySelected() const override { return selected; }
};

// The list owns the layer. The returned pointer lets a test change the stub later and is valid
// only until the list drops the entry.
StubLayer* AddLayer(LayerList& list, int dataKind, int geometry, int points) {
  auto layer = std::make_unique<StubLayer>();
  layer->SetDataKind(dataKind);
  layer->SetGeometryKind(geometry);
  layer->points = points;
  // Taken before the move, after which layer is null.
  StubLayer* raw = layer.get();
  list.push_back(std::move(layer));
  return raw;
}

TEST_F(DocTest, StateQueriesFollowTheLayers) {
  CKivDoc doc(nullptr);
  EXPECT_TRUE(doc.IsEmpty());
  EXPECT_TRUE(doc.Users().AreAllLayersEmpty()) << "true without user layers";
  EXPECT_TRUE(doc.Users().IsEditLayerEmpty());
  EXPECT_TRUE(doc.Users().IsEditLayerCsvEmpty());
  EXPECT_FALSE(doc.Users().EditLayerHasSelection());
  EXPECT_EQ(doc.Users().GetLayerCount(), 0);

  // Both layers have line geometry (2) and differ in point count and data kind, so the
  // editable-line answers below turn on the points and the DBF answers on kind 9.
  StubLayer* empty = AddLayer(doc.Users().Layers(), 2, 2, 0);
  StubLayer* lines = AddLayer(doc.Users().Layers(), 9, 2, 3);
  AddLayer(doc.Users().Layers(), 30, 1, 0);  // a group entry
  doc.Users().SetEditLayer(empty);
  EXPECT_FALSE(doc.IsEmpty());
  EXPECT_FALSE(doc.Users().AreAllLayersEmpty());
  EXPECT_TRUE(doc.Users().IsEditLayerEmpty());
  EXPECT_FALSE(doc.Users().IsEditableLineLayer()) << "an empty layer is not editable";
  EXPECT_EQ(doc.Users().GetLayerCount(), 2) << "groups do not count";
  EXPECT_FALSE(doc.Users().IsEditLayerDbf());

  doc.Users().SetEditLayer(lines);
  EXPECT_TRUE(doc.Users().IsEditLayerDbf());
  EXPECT_TRUE(UserLayerManager::IsDbfLayer(lines));
  EXPECT_TRUE(doc.Users().IsEditableLineLayer());
  EXPECT_FALSE(doc.Users().IsEditablePolygonLayer());
  EXPECT_TRUE(doc.Users().IsEditLayerCsvEmpty());
  // Joined rows alone decide whether the edit layer's CSV counts as empty; the layer's three
  // points did not.
  lines->joinedRows = 4;
  EXPECT_FALSE(doc.Users().IsEditLayerCsvEmpty());

  EXPECT_FALSE(doc.Users().AnyLayerHasSelection());
  empty->selected = true;
  EXPECT_TRUE(doc.Users().AnyLayerHasSelection());
  EXPECT_FALSE(doc.Users().EditLayerHasSelection()) << "the selection is on another layer";

  lines->SetAttributeLayout(3);
  EXPECT_TRUE(doc.Users().IsEditLayerSpecialLayout());

  // Clearing the list destroys the stubs, so empty and lines dangle from here on. The edit layer
  // is set to null before the next query for the same reason.
  doc.Users().Layers().clear();
  doc.Users().SetEditLayer(nullptr);
  // With no user layers left, a single background layer is enough to make the document non-empty.
  AddLayer(*BackgroundListOf(doc, kDataKindShpBackgroundUtm), 17, 2, 1);
  EXPECT_FALSE(doc.IsVectorBackgroundClosed());
  EXPECT_TRUE(doc.IsRasterClosed());
  EXPECT_FALSE(doc.IsEmpty());
  // KML overlays count on the raster side, although the vector background added above did not.
  AddLayer(*BackgroundListOf(doc, kDataKindKmlOverlays), 55, 0, 0);
  EXPECT_FALSE(doc.IsRasterClosed());
}

}  // namespace

TEST_F(DocTest, UserLayersGetTheirDrawerWithTheUserLayerDefaults) {
  CKivDoc doc(nullptr);
  Gen layer;
  // Set before the drawer is attached, because the expected label placement is the one for
  // polygons.
  layer.SetGeometryKind(kKindPolygon);
  doc.Users().AttachDrawer(layer);
  auto* drawer = dynamic_cast<GenDraw*>(layer.Drawer());
  ASSERT_NE(drawer, nullptr);
  EXPECT_EQ(drawer->UserLayer(), &layer);
  const DrawSetting& s = drawer->DisplaySettings();
  EXPECT_EQ(s.lineFlags, 1);
  EXPECT_EQ(s.nodeFlags, 0);
  EXPECT_EQ(s.pointFlags, 1);
  EXPECT_EQ(s.polygonFlags, 3);
  EXPECT_EQ(s.labelDataSource, DrawSetting::kFromAttributes);
  EXPECT_EQ(s.lineColor, 0x4080FFu);
  EXPECT_EQ(s.lineStyle, 3);
  EXPECT_EQ(s.pointColor, 0x0000FFu);
  EXPECT_EQ(s.labelStyle.font.height, -13);
  EXPECT_EQ(s.labelStyle.horzPlace, 1) << "polygon labels centred";
  EXPECT_EQ(s.labelStyle.backMode, FontInfo::kBackOpaque);
  // The previous settings start equal to the current ones, so a fresh drawer shows no pending
  // change.
  EXPECT_TRUE(drawer->PreviousSettings() == s);
}
