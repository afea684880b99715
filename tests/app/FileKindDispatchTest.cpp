/*
 * Checks how a numeric file kind is turned into an open-file dialog and then into a list of paths.
 * A recording UI stands in for the real dialogs: a test scripts the chosen paths,
 * ChooseFilesOfKind takes them, and the recorded request and messages are compared afterwards.
 * Kind 52 is the special case, since its chosen position files are exchanged for images found on
 * disk. The last test goes through CKivDoc with kinds that have no table entry, so it moves the
 * process-wide settings to a temporary file first.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/document/CKivDoc.h"
#include "app/document/FileKindDispatch.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

using platform::ScopedRecordingUi;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

// Compares in both directions: each row here must be found in the table, and the table's set of
// kinds must equal the rows' set. A kind added to the table therefore fails this test until it
// gets a row.
TEST(FileKindDispatch, DialogsOfTheKinds) {
  // Kind, dialog title, last-folder key and filter of every kind opened by choosing files.
  struct Case {
    int kind;
    const char* title;
    // Kinds may share a key: 6 to 9 all use "GenShp", while 15 to 17 use "Shp" for the same sort
    // of file.
    const char* folderKey;
    // Label and pattern pairs separated by "|" and closed by "||", with ";" between the patterns
    // of one pair. Kind 20 has two pairs, *.geojson and *.json.
    const char* filter;
  } const cases[] = {
      {3, "Vandrelok用 標高メッシュ形式ファイルの選択", "Vle",
       "Vandrelok用 標高メッシュ形式 (*.vle)|*.vle||"},
      {4, "Vandrelok用 基盤地図情報形式ファイルの選択", "Vlk",
       "Vandrelok用 基盤地図情報形式 (*.vlk)|*.vlk||"},
      {6, "シェープファイル（経緯度座標系）の選択", "GenShp", "シェープファイル (*.shp)|*.shp||"},
      {7, "シェープファイル（平面直角座標系）の選択", "GenShp", "シェープファイル (*.shp)|*.shp||"},
      {8, "シェープファイル（UTM座標系）の選択", "GenShp", "シェープファイル (*.shp)|*.shp||"},
      {9, "編集するシェープファイルの選択", "GenShp", "シェープファイル (*.shp)|*.shp||"},
      {10, "DXFファイルの選択", "Dxf", "AutoCAD DXFファイル (*.dxf)|*.dxf||"},
      {11, "総務省 統計GISからダウンロードしたシェープファイルの選択", "Plaza",
       "シェープファイル (*.shp)|*.shp||"},
      {15, "シェープファイル（経緯度座標系）の選択", "Shp", "シェープファイル (*.shp)|*.shp||"},
      {16, "シェープファイル（平面直角座標系）の選択", "Shp", "シェープファイル (*.shp)|*.shp||"},
      {17, "シェープファイル（UTM座標系）の選択", "Shp", "シェープファイル (*.shp)|*.shp||"},
      {18, "DM（デジタルマッピング）の選択", "Dm", "DM（デジタルマッピング） (*.dm)|*.dm||"},
      {19, "DXFファイルの選択", "Dxf", "AutoCAD DXFファイル (*.dxf)|*.dxf||"},
      {20, "GeoJSONファイルの選択", "GeoJson",
       "GeoJSONファイル (*.geojson)|*.geojson|JSONファイル (*.json)|*.json||"},
      {21, "Google Earth KMLファイルの選択", "Kml", "Google Earth KMLファイル (*.kml)|*.kml||"},
      {22, "Google Earth KMZファイルの選択", "Kml", "Google Earth KMZファイル (*.kmz)|*.kmz||"},
      {23, "GPXファイルの選択", "Gpx", "GPXファイル (*.gpx, *.tour)|*.gpx;*.tour||"},
      {24, "法務省 地図XMLファイルの選択", "Zmn", "法務省 地図XMLファイル (*.xml)|*.xml||"},
      {28, "Csvファイル（経緯度座標系）の選択", "Import",
       "カンマ区切りテキストファイル (*.csv, *.txt)|*.csv;*.txt||"},
      {29, "Csvファイル（平面直角座標系）の選択", "Import",
       "カンマ区切りテキストファイル (*.csv, *.txt)|*.csv;*.txt||"},
      {45, "ASTER GDEMファイルの選択", "DemAster", "ASTER GDEMファイル(*.tif)|*.tif||"},
      {46, "GeoTIFF（標高）ファイルの選択", "DemTiff", "GeoTIFF（標高）ファイル(*.tif)|*.tif||"},
      {47, "25000段彩・陰影画像（日本地図センター）ファイルの選択", "ImgJmc",
       "画像ファイル(*.bmp, *.jpg, *.png, *.tif)|*.bmp;*.jpg;*.jpeg;*.png;*.tif;*.tiff||"},
      {50, "地図画像（正規化処理済）ファイルの選択", "ImgNrm",
       "画像ファイル(*.bmp, *.jpg, *.png, *.tif)|*.bmp;*.jpg;*.jpeg;*.png;*.tif;*.tiff||"},
      {51, "地図画像（画像位置合せが必要）ファイルの選択", "ImgMap",
       "画像ファイル(*.bmp, *.jpg, *.png, *.tif)|*.bmp;*.jpg;*.jpeg;*.png;*.tif;*.tiff||"},
      {52, "地図画像（画像位置合せ済）ファイルの選択", "ImgMap",
       "画像位置合せファイル(*.imw)|*.imw||"},
      {53, "地図画像（画像位置合せが必要）ファイルの選択", "ImgMap",
       "画像ファイル(*.bmp, *.jpg, *.png, *.tif)|*.bmp;*.jpg;*.jpeg;*.png;*.tif;*.tiff||"},
      {54, "地図画像（平面直角座標系）ファイルの選択", "ImgMap",
       "画像ファイル(*.bmp, *.jpg, *.png, *.tif)|*.bmp;*.jpg;*.jpeg;*.png;*.tif;*.tiff||"},
      {55, "Google Earth KMLファイルの選択", "Kml", "Google Earth KMLファイル (*.kml)|*.kml||"},
  };
  std::set<int> expectedKinds;
  for (const Case& c : cases) {
    expectedKinds.insert(c.kind);
    const FileKindEntry* entry = FindFileKindEntry(c.kind);
    // Must stop the test on failure, because the entry is dereferenced below.
    ASSERT_NE(entry, nullptr) << c.kind;
    // The entry stores an index into kLastFolderKeys, so reordering that array without the table
    // shows up here.
    EXPECT_STREQ(CKivDoc::kLastFolderKeys[entry->folder], c.folderKey) << c.kind;

    // A new recorder for each row keeps the dialog count at one and makes the first request this
    // row's own.
    ScopedRecordingUi ui;
    ui.ScriptFiles({"/data/a", "/data/b"});
    EXPECT_EQ(ChooseFilesOfKind(*entry, "/start/here"),
              c.kind == 52 ? std::vector<std::string>{}  // no image beside these names
                           : std::vector<std::string>({"/data/a", "/data/b"}))
        << c.kind;
    ASSERT_EQ(ui.openDialogs().size(), 1u);
    const platform::OpenFileRequest& shown = ui.openDialogs()[0];
    EXPECT_EQ(shown.title, c.title) << c.kind;
    EXPECT_EQ(shown.filter, c.filter) << c.kind;
    EXPECT_EQ(shown.folder, "/start/here") << c.kind;
    EXPECT_TRUE(shown.multiSelect) << c.kind;
    // Holds for kind 52 too: dropping both names leaves an empty list but shows no message.
    EXPECT_TRUE(ui.shown().empty()) << c.kind;
  }
  std::set<int> tableKinds;
  for (const FileKindEntry& entry : FileKindEntries()) tableKinds.insert(entry.dataKind);
  EXPECT_EQ(tableKinds, expectedKinds);
}

// No paths are scripted, which the recorder treats as a cancel. The dialog count of one shows that
// the empty result does not come from a refused kind.
TEST(FileKindDispatch, ACancelledDialogGivesNothingAndSaysNothing) {
  ScopedRecordingUi ui;
  EXPECT_TRUE(ChooseFilesOfKind(*FindFileKindEntry(19), "").empty());
  EXPECT_EQ(ui.openDialogs().size(), 1u);
  EXPECT_TRUE(ui.shown().empty());
}

TEST(FileKindDispatch, PositionFilesAreReplacedByTheirImages) {
  TempDir dir;
  WriteFileBytes(dir / "both.imw", "");
  WriteFileBytes(dir / "both.png", "png");
  WriteFileBytes(dir / "both.jpg", "jpg");
  WriteFileBytes(dir / "alone.imw", "");
  WriteFileBytes(dir / "tiff.imw", "");
  WriteFileBytes(dir / "tiff.tiff", "tiff");
  WriteFileBytes(dir / "upper.imw", "");
  // On a case-sensitive file system, a lookup of "upper.bmp" alone would miss this file.
  WriteFileBytes(dir / "upper.BMP", "bmp");

  ScopedRecordingUi ui;
  ui.ScriptFiles({(dir / "tiff.imw").string(), (dir / "alone.imw").string(),
                  (dir / "both.imw").string(), (dir / "upper.imw").string()});
  // The order is that of the selection, not alphabetical: four chosen names give three images.
  const std::vector<std::string> expected = {
      (dir / "tiff.tiff").string(),  // the only image beside it
      // alone.imw has no image and drops out
      (dir / "both.jpg").string(),   // .jpg is tried before .png
      (dir / "upper.BMP").string(),  // an image named in upper case, as copied from Windows
  };
  EXPECT_EQ(ChooseFilesOfKind(*FindFileKindEntry(52), dir.path().string()), expected);
  EXPECT_TRUE(ui.shown().empty());

  // Other kinds take the chosen names as they are.
  ui.ScriptFiles({(dir / "both.imw").string()});
  // Images do lie beside both.imw, so it is the kind and not the extension that decides on the
  // exchange.
  EXPECT_EQ(ChooseFilesOfKind(*FindFileKindEntry(51), ""),
            std::vector<std::string>{(dir / "both.imw").string()});
}

TEST(FileKindDispatch, KindsWithoutAFileDialogDoNothing) {
  TempDir dir;
  const std::filesystem::path previous = platform::Settings::Instance().FilePath();
  platform::Settings::UseFile(dir / "VandrelokDesk.ini");
  {
    // The inner scope destroys the document while the settings still point at the temporary file.
    CKivDoc doc(nullptr);
    ScopedRecordingUi ui;
    // User layers, map-viewer and tile images, meshes opened by area, tiles, and no kind.
    for (int kind : {0, 1, 2, 5, 12, 14, 25, 35, 44, 48, 49, 56, 152, 153, -1}) {
      EXPECT_EQ(FindFileKindEntry(kind), nullptr) << kind;
      doc.OpenFilesOfKind(kind);
    }
    EXPECT_TRUE(ui.openDialogs().empty());
    EXPECT_TRUE(ui.shown().empty());
  }
  // Reached even after a failed check, as only EXPECT is used above; an ASSERT would return early
  // and leave later tests on this test's settings file.
  platform::Settings::UseFile(previous);
}

}  // namespace
