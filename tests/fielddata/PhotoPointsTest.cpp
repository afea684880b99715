// Photo points: arrow marks, the photo table, the fold of positions, the photo kinds of a
// layer's points, the points added for photos with their joined table, the edit rules, and
// the saving of positions and edits into photos (read back by exiftool).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "fielddata/ExifEditRules.h"
#include "fielddata/ExifInfo.h"
#include "fielddata/PhotoPoints.h"
#include "fielddata/PhotoSaving.h"
#include "layers/GENATR.h"
#include "layers/Gen.h"
#include "layers/GenUndo.h"
#include "platform/UiServices.h"
#include "tests/fielddata/PhotoFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using photofixtures::ExiftoolValue;

// GTEST_SKIP returns from the function it stands in, so this belongs in the test body itself,
// ahead of the first photo made; inside a helper it would leave just the helper and the test would
// run on.
#define REQUIRE_TOOLS() \
  if (!photofixtures::HaveTools()) GTEST_SKIP() << "ImageMagick, exiftool or exiv2 missing"

TEST(PhotoPoints, DirectionArrows) {
  struct Case {
    double direction;
    // In these cases an even sector takes 11 plus half of it (sector 8: 15) and an odd one 22 plus
    // half of it rounded down (sector 15: 22 + 7 = 29); -1 means no arrow.
    int mark;
    const char* note;
  } cases[] = {
      {-1.0, -1, "no direction"},
      {0.0, 11, "north"},
      {10.0, 11, "sector 0"},
      {11.25, 22, "half a sector rounds away from zero"},
      {12.0, 22, "sector 1"},
      {90.0, 13, "east, sector 4"},
      {180.0, 15, "south, sector 8"},
      {337.5, 29, "sector 15"},
      {350.0, 11, "sector 16 is north again"},
      {360.0, 11, "360 is reduced by 360"},
      {400.0, 12, "reduced once: 40 degrees, sector 2"},
      {-20.0, -1, "outside the sectors"},
      {800.0, -1, "reduced once, still beyond"},
  };
  for (const Case& c : cases) EXPECT_EQ(DirectionToArrowMark(c.direction), c.mark) << c.note;
}

// A latitude beyond a pole comes back on the opposite meridian: 95 becomes 180 - 95 = 85 and
// longitude 10 becomes -170. The two values therefore have to be folded together, not one at a
// time. Longitude 180 stays positive, as 540 - 360 shows.
TEST(PhotoPoints, PositionsFoldOverThePoles) {
  struct Case {
    double lon, lat, wantLon, wantLat;
    const char* note;
  } cases[] = {
      {139.0, 35.0, 139.0, 35.0, "inside"},
      {190.0, 35.0, -170.0, 35.0, "longitude 190 is 170 west"},
      {-190.0, 35.0, 170.0, 35.0, "longitude -190 is 170 east"},
      {10.0, 95.0, -170.0, 85.0, "over the north pole: 85, meridian turned by 180"},
      {-170.0, -100.0, 10.0, -80.0, "over the south pole"},
      {0.0, 180.0, 180.0, 0.0, "the opposite meridian on the equator"},
      {540.0, 0.0, 180.0, 0.0, "a full turn more"},
  };
  for (const Case& c : cases) {
    // The fold changes both arguments in place, longitude first, so it works on copies of the
    // constant case.
    double lon = c.lon, lat = c.lat;
    FoldPhotoPosition(lon, lat);
    EXPECT_NEAR(lon, c.wantLon, 1e-12) << c.note;
    EXPECT_NEAR(lat, c.wantLat, 1e-12) << c.note;
  }
  ExifInfo exif;
  // The position is folded before it is split into size and letter: -95 becomes -85, kept as 85
  // with S, while longitude 190 turns by 180 to 370, which is 10 with E.
  SetPhotoPosition(exif, 190.0, -95.0);
  EXPECT_EQ(exif.longitudeRef, "E");
  EXPECT_NEAR(exif.longitude, 10.0, 1e-12);
  EXPECT_EQ(exif.latitudeRef, "S");
  EXPECT_NEAR(exif.latitude, 85.0, 1e-12);
  // The change flags tell a later in-place write which values to replace; a number and a reference
  // letter are sampled here.
  EXPECT_TRUE(exif.changed[ExifInfo::kLatitude] && exif.changed[ExifInfo::kLongitudeRef]);
}

TEST(PhotoPoints, TableHeaderAndRow) {
  const std::vector<std::string> header = PhotoTableHeader();
  // The header has one column more than a row, because UserID leads it. Entry n of a row therefore
  // stands under header n + 1: the title is row[2] and header[3].
  ASSERT_EQ(header.size(), 26u);
  EXPECT_EQ(header[0], "UserID");
  EXPECT_EQ(header[1], "ファイル名（拡張子なし）");
  EXPECT_EQ(header[3], "タイトル");
  EXPECT_EQ(header[23], "GPS日付(UTC)");
  EXPECT_EQ(header[25], "GPS日時（日本時間）");
  ExifInfo exif;
  exif.title = "題";
  exif.latitudeRef = "N";
  exif.latitude = 35.5014583;
  exif.longitudeRef = "E";
  exif.longitude = 139.75;
  exif.directionRef = "M";
  exif.direction = 123.4;
  exif.pixelWidth = 640;
  std::vector<std::string> row = MakePhotoTableRow(exif, "/photos/a b.JPG");
  ASSERT_EQ(row.size(), 25u);
  EXPECT_EQ(row[0], "a b");
  EXPECT_EQ(row[1], "/photos/a b.JPG");
  EXPECT_EQ(row[2], "題");
  // Missing values show in two ways: an unset pixel size is written as -1, an unset altitude as an
  // empty text.
  EXPECT_EQ(row[10], "640");
  EXPECT_EQ(row[11], "-1") << "a number the Exif does not hold";
  // 0.5014583 degrees are 30.0875 minutes, and 0.0875 minutes are 5.25 seconds, printed with three
  // decimals.
  EXPECT_EQ(row[14], "35:30:05.250");
  EXPECT_EQ(row[17], "") << "no altitude";
  EXPECT_EQ(row[19], "磁気方位");
  // The direction is shown in whole degrees, so 123.4 loses its fraction, while the altitude below
  // keeps one decimal and 12.34 becomes 12.3m.
  EXPECT_EQ(row[20], "123度");
  exif.directionRef = "T";
  exif.altitude = 12.34;
  row = MakePhotoTableRow(exif, "x.jpg");
  EXPECT_EQ(row[19], "真方位");
  EXPECT_EQ(row[17], "12.3m");
  // The folder is passed with its closing slash.
  EXPECT_EQ(PhotoTablePath("/photos/"), "/photos/ExifInfo.csv");
}

// Holds an empty layer and a temporary folder. gtest builds a new fixture for every test, so
// points and files do not carry over from one to the next.
class PhotoLayerTest : public ::testing::Test {
 protected:
  // A point layer whose points carry the given image files at the given positions.
  void Points(const std::vector<std::pair<FPOINT, std::string>>& points) {
    layer_.SetGeometryKind(kKindPoint);
    // Points are numbered from 1, so a blank record fills place 0 and record n belongs to point n.
    // It is added just once, which lets a test call Points again to append more.
    if (layer_.Attributes().empty()) layer_.Attributes().emplace_back();
    for (const auto& [at, image] : points) {
      GenPoint p;
      // The count is taken before the append, so the first point gets id 1.
      p.id = layer_.PointRecordCount() + 1;
      p.x = at.x;
      p.y = at.y;
      layer_.AppendPoint(p);
      GENATR record;
      record.fields[kAttrTitle] = "point " + std::to_string(p.id);
      record.fields[kAttrImageFile] = image;
      layer_.Attributes().push_back(record);
    }
  }
  testsupport::TempDir dir_;
  Gen layer_;
};

TEST_F(PhotoLayerTest, PhotoKinds) {
  REQUIRE_TOOLS();
  const fs::path png = dir_ / "plain.png";
  photofixtures::MakePng(png, 8, 8);
  const fs::path tagged = dir_ / "tagged.jpg";
  // MakeGeotagged takes the latitude first, whereas the points below hold the longitude as x and
  // the latitude as y.
  photofixtures::MakeGeotagged(tagged, 35.25, 139.5, "II");
  const fs::path west = dir_ / "west.jpg";
  photofixtures::MakeGeotagged(west, -20.0, -45.0, "MM");
  const fs::path text = dir_ / "notes.txt";
  testsupport::WriteFileBytes(text, "not an image");
  // Point 3 lies 0.0000002 degrees east of its photo and already counts as moved. Point 4 does
  // not, since 315 - 360 = -45 is the photo's own longitude. Point 7 has both signs turned, which
  // a comparison of sizes without the N/S and E/W letters would miss.
  Points({{{1, 1}, png.string()},
          {{139.5, 35.25}, tagged.string()},
          {{139.5000002, 35.25}, tagged.string()},
          {{315.0, -20.0}, west.string()},  // read as 180-330 east: folds to 45 west
          {{1, 1}, ""},
          {{1, 1}, text.string()},
          {{45.0, 20.0}, west.string()}});  // the mirror image of the photo's position
  struct Case {
    int index;
    // The columns are a photo without a position, a geotagged photo and a moved one. A moved photo
    // is geotagged too, so points 3 and 7 have two marks; a missing name or a file that is no
    // image has none.
    bool kinds[3];
  } cases[] = {
      {1, {true, false, false}},
      {2, {false, true, false}},
      {3, {false, true, true}},
      {4, {false, true, false}},
      {5, {false, false, false}},
      {6, {false, false, false}},
      {7, {false, true, true}},
  };
  for (const Case& c : cases) {
    for (int kind = 0; kind < 3; ++kind) {
      EXPECT_EQ(layer_.IsPhotoPoint(kind, c.index), c.kinds[kind]) << c.index << " kind " << kind;
    }
  }
  std::vector<PhotoPointRow> rows;
  // The collected rows come in point order, here points 3 and 7.
  layer_.CollectPhotoPoints(rows, kPhotoMoved);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].index, 3);
  EXPECT_EQ(rows[0].imageFile, tagged.string());
  EXPECT_EQ(rows[0].title, "point 3");
  EXPECT_TRUE(layer_.HasPhotoPoints(kPhotoWithoutPosition));
  // A deleted point is no photo point.
  layer_.Point(1).state = kStateDeleted;
  // Point 1 was the one photo without a position, so deleting it empties that kind.
  EXPECT_FALSE(layer_.HasPhotoPoints(kPhotoWithoutPosition));
  Gen lines;
  lines.SetGeometryKind(kKindLine);
  EXPECT_FALSE(lines.HasPhotoPoints(kPhotoGeotagged));
}

TEST_F(PhotoLayerTest, AddedPhotoPointsJoinThePhotoTable) {
  platform::ScopedRecordingUi ui;
  layer_.SetGeometryKind(kKindPoint);
  const std::vector<std::string> header = PhotoTableHeader();
  // Rows carry 25 values under the 26 columns of the header, because the UserID is not part of
  // them.
  std::vector<std::vector<std::string>> rows(2, std::vector<std::string>(25));
  rows[0][0] = "first";
  rows[0][1] = "/p/first.jpg";
  rows[1][0] = "second";
  rows[1][1] = "/p/second.jpg";
  AttributeMapping mapping;
  // The sources index the row without its UserID: 0 is the bare file name, which becomes the
  // title, and 1 is the full path.
  mapping.source[kAttrTitle] = 0;
  mapping.source[kAttrImageFile] = 1;
  // The setting has to exist before the points are added; otherwise the switch from attributes to
  // the joined table could not be seen.
  layer_.EnsureRankSetting();
  ASSERT_EQ(layer_.GetRankSetting()->src, RankSetting::kFromAttributes);
  // The symbols run parallel to the positions, so point 1 gets 13 and point 2 gets 1, while the
  // colour is shared.
  layer_.AddPhotoPoints({{139, 35}, {140, 36}}, 0xFF, {13, 1}, header, rows, mapping, "/p/ExifInfo.csv");
  EXPECT_EQ(layer_.GetRankSetting()->src, RankSetting::kFromJoinedTable) << "the photo table joined as after a join";
  ASSERT_EQ(layer_.GetPointCount(), 2);
  EXPECT_EQ(layer_.Point(1).symbol, 13);
  EXPECT_EQ(layer_.Point(2).colour, 0xFFu);
  EXPECT_EQ(layer_.Point(2).id, 2);
  EXPECT_EQ(layer_.GetAttributes(2)->fields[kAttrTitle], "second");
  EXPECT_EQ(layer_.GetAttributes(2)->fields[kAttrImageFile], "/p/second.jpg");
  EXPECT_EQ(layer_.JoinedTablePath(), "/p/ExifInfo.csv");
  EXPECT_EQ(layer_.JoinedCsv().Header(), header);
  ASSERT_EQ(layer_.GetJoinedRowCount(), 2);
  EXPECT_EQ(layer_.FindCsvRowById(2)->fields[0], "second");
  EXPECT_EQ(layer_.JoinedEditCount(), 1) << "offered for saving";
  // Both points and their table rows form one undo step.
  EXPECT_EQ(layer_.Undo().GroupCount(), 1);

  // The same table again: the rows are added to it.
  layer_.AddPhotoPoints({{141, 37}}, 0xFF, {1}, header, {rows[0]}, mapping, "/q/ExifInfo.csv");
  // The equal header lets the row join the two already there. The path of the first table stays,
  // and no question is asked.
  EXPECT_EQ(layer_.GetJoinedRowCount(), 3);
  EXPECT_EQ(layer_.JoinedTablePath(), "/p/ExifInfo.csv");
  EXPECT_TRUE(ui.Texts().empty());

  // Another table joined: No keeps it and adds no rows; Yes puts the photo table in its place.
  std::vector<std::string> other = {"UserID", "名称"};
  // Changing the header in place makes the joined table a foreign one while its path stays, which
  // is why the question names the first path.
  layer_.JoinedCsv().Header() = other;
  // The answers are used up in order: No for the first of the next two calls, Yes for the second.
  ui.Script({platform::Answer::No, platform::Answer::Yes});
  layer_.AddPhotoPoints({{142, 38}}, 0xFF, {1}, header, {rows[1]}, mapping, "/r/ExifInfo.csv");
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_EQ(ui.Texts()[0], "結合しているCSVデータ［ /p/ExifInfo.csv ］があります。\n"
                           "結合を解除して、Exifファイルの情報を結合CSVとして作成しますか？");
  // No refuses the table rows but not the point, so the layer grows from 3 points to 4.
  EXPECT_EQ(layer_.GetPointCount(), 4);
  EXPECT_EQ(layer_.GetJoinedRowCount(), 3);
  EXPECT_EQ(layer_.JoinedCsv().Header(), other);
  layer_.AddPhotoPoints({{143, 39}}, 0xFF, {1}, header, {rows[1]}, mapping, "/r/ExifInfo.csv");
  // After Yes the old rows are gone and the new one stands alone. Its point is the fifth, so it is
  // found under id 5, not under its place in the table.
  EXPECT_EQ(layer_.GetJoinedRowCount(), 1);
  EXPECT_EQ(layer_.JoinedTablePath(), "/r/ExifInfo.csv");
  EXPECT_EQ(layer_.FindCsvRowById(5)->fields[0], "second");
}

TEST(ExifEditRules, ValuesInPlaceOrFullRewrite) {
  // A record as a read of a photo with every tag leaves it.
  ExifInfo base;
  base.title = "Title";
  base.model = "Model";
  base.photographerCopyright = "Taro";
  base.originalDateTime = "2020:01:02 03:04:05";
  base.altitude = 12.3;
  base.direction = 90.0;
  base.directionRef = "T";
  // The counts include the closing zero byte of an Exif text: Title and Model need 6, Taro needs
  // 5. A new text fits in place up to that count, so Short (6) fits and Longer title (13) does
  // not.
  base.valueCounts = {6, 6, 5};
  for (auto f : {ExifInfo::kTitle, ExifInfo::kModel, ExifInfo::kCopyright, ExifInfo::kOriginalDateTime,
                 ExifInfo::kAltitude, ExifInfo::kDirection, ExifInfo::kDirectionRef}) {
    // A position marks the tag as present in the file. Nothing is written in this test, so the
    // same number can serve for all of them.
    base.valuePositions[f] = 100;
  }
  // These are the values as the dialog first shows them; each case below edits a copy, and a
  // change is judged against what was shown.
  const ExifEditValues shown = ExifEditValuesFrom(base);
  EXPECT_TRUE(shown.shootingTimeOn);
  EXPECT_EQ(shown.year, 2020);
  EXPECT_EQ(shown.second, 5);
  EXPECT_EQ(shown.altitude, "12.3");
  EXPECT_EQ(shown.direction, "90");
  EXPECT_EQ(shown.directionRef, 0);
  EXPECT_TRUE(shown.directionRefEnabled);

  struct Case {
    // Lambdas without captures convert to this plain function pointer, so an edit cannot use the
    // test's local variables.
    void (*edit)(ExifEditValues&);
    // The expected return value of ApplyExifEditValues: true asks for the whole Exif block to be
    // written anew, false means that flagged values can be replaced where they stand.
    bool full;
    int flag;  // the one flag set, -1 none
    const char* note;
  } cases[] = {
      {[](ExifEditValues&) {}, false, -1, "nothing changed"},
      {[](ExifEditValues& v) { v.altitude = "50"; }, false, ExifInfo::kAltitude, "altitude with its tag"},
      {[](ExifEditValues& v) { v.altitude = "12.30"; }, false, -1, "the same altitude as shown"},
      {[](ExifEditValues& v) { v.altitude = ""; }, true, -1, "altitude cleared"},
      {[](ExifEditValues& v) { v.title = "Short"; }, false, ExifInfo::kTitle, "a title not longer"},
      {[](ExifEditValues& v) { v.title = "Longer title"; }, true, -1, "a longer title"},
      {[](ExifEditValues& v) { v.title = ""; }, true, -1, "an empty title"},
      {[](ExifEditValues& v) { v.editor = "H"; }, true, -1, "a longer copyright value"},
      {[](ExifEditValues& v) { v.photographer = "Jiro"; }, false, ExifInfo::kCopyright, "copyright of the same length"},
      {[](ExifEditValues& v) { v.day = 3; }, false, ExifInfo::kOriginalDateTime, "the shooting time"},
      {[](ExifEditValues& v) { v.shootingTimeOn = false; v.day = 3; }, false, -1, "the check box clear"},
      {[](ExifEditValues& v) { v.direction = "360"; }, false, ExifInfo::kDirection, "a direction of 360"},
      {[](ExifEditValues& v) { v.directionRef = 1; }, false, ExifInfo::kDirectionRef, "magnetic"},
      {[](ExifEditValues& v) { v.direction = ""; }, true, -1, "direction cleared"},
  };
  for (const Case& c : cases) {
    // Applying changes the record and the edit changes the values, so both start afresh for each
    // case.
    ExifInfo exif = base;
    ExifEditValues values = shown;
    c.edit(values);
    ASSERT_FALSE(CheckExifEditValues(values).has_value()) << c.note;
    EXPECT_EQ(ApplyExifEditValues(exif, values), c.full) << c.note;
    // All flags are checked, not just the expected one. The full rewrites have -1 here, so they
    // must leave every flag clear.
    for (int f = 0; f < ExifInfo::kInPlaceFieldCount; ++f) {
      EXPECT_EQ(exif.changed[f], f == c.flag) << c.note << " flag " << f;
    }
  }
  // A photo without an altitude or a shooting time: the values need the full rewrite.
  ExifInfo bare;
  // This record has no value positions, so even a short number has no place to go and needs the
  // full rewrite. The new altitude is stored in the record all the same, ready for that write.
  ExifEditValues v = ExifEditValuesFrom(bare);
  EXPECT_FALSE(v.shootingTimeOn);
  EXPECT_FALSE(v.directionRefEnabled);
  v.altitude = "5";
  EXPECT_TRUE(ApplyExifEditValues(bare, v));
  EXPECT_EQ(bare.altitude, 5.0);
  ExifInfo unchanged;
  ExifEditValues clear = ExifEditValuesFrom(unchanged);
  EXPECT_FALSE(ApplyExifEditValues(unchanged, clear)) << "the check box clear and no time: nothing";
  EXPECT_EQ(unchanged.originalDateTime, "");

  struct Refusal {
    const char* altitude;
    const char* direction;
    const char* message;
  } refusals[] = {
      {"-0.1", "", "高度は、０メートル以上を入力して下さい。"},
      {"", "360.5", "撮影方向は、0～360度の範囲で入力して下さい。"},
      {"", "-1", "撮影方向は、0～360度の範囲で入力して下さい。"},
  };
  // The limits themselves pass: 360 is accepted in the table above, 360.5 is refused here. An
  // empty text means no value and is not a range error.
  for (const Refusal& r : refusals) {
    ExifEditValues values;
    values.altitude = r.altitude;
    values.direction = r.direction;
    // An accepted input gives no message, which value_or turns into an empty text that cannot
    // equal the expected one.
    EXPECT_EQ(CheckExifEditValues(values).value_or(""), r.message);
  }
}

// Adds to the layer fixture what the saving functions take: the list row of a photo point and a
// callback that counts how often a point's image file was changed.
class PhotoSavingTest : public PhotoLayerTest {
 protected:
  PhotoPointRow Row(int index) {
    std::vector<PhotoPointRow> rows;
    // Kinds 0 and 1 are enough, because a moved photo is also a geotagged one. The row is looked
    // up by index, so rows left from the first kind do no harm.
    for (int kind : {0, 1}) {
      layer_.CollectPhotoPoints(rows, kind);
      for (const PhotoPointRow& r : rows) {
        if (r.index == index) return r;
      }
    }
    ADD_FAILURE() << "no photo point " << index;
    return {};
  }
  int changes_ = 0;
  // The lambda keeps a pointer to the fixture, which holds good because gtest neither copies nor
  // moves a fixture.
  ImageFileChanged changed_ = [this] { ++changes_; };
};

// Mode 0: a PNG is saved as a new geotagged JPEG beside it, and the point may take it.
TEST_F(PhotoSavingTest, NewGeotaggedJpegFromAPng) {
  REQUIRE_TOOLS();
  platform::ScopedRecordingUi ui;
  const fs::path png = dir_ / "a.png";
  photofixtures::MakePng(png, 10, 10);
  Points({{{190.0, 35.5}, png.string()}});
  const PhotoPointRow row = Row(1);
  const fs::path jpg = dir_ / "a.jpg";
  // The dialog's answer and the answer to the later question are scripted before the call, since
  // saving asks for both while it runs.
  ui.ScriptSaveFile(platform::SaveFileChoice{jpg.string(), 0});
  ui.Script({platform::Answer::Yes});
  ASSERT_TRUE(SavePhotoPositionAs(layer_, row, kPhotoListNew, changed_));
  ASSERT_EQ(ui.saveDialogs().size(), 1u);
  EXPECT_EQ(ui.saveDialogs()[0].defaultName, jpg.string()) << "the extension replaced by jpg";
  EXPECT_EQ(ui.saveDialogs()[0].folder, dir_.path().string() + "/");
  EXPECT_EQ(ui.saveDialogs()[0].filter, "位置情報付きJPEGファイル (*.jpg)|*.jpg||");
  // For a new JPEG the file dialog itself asks before replacing a file. For moved photos it is
  // told not to, and the saving function asks instead.
  EXPECT_TRUE(ui.saveDialogs()[0].confirmOverwrite);
  EXPECT_EQ(ExiftoolValue(jpg, "GPSLongitude"), "-170") << "longitude 190 is 170 west";
  EXPECT_EQ(ExiftoolValue(jpg, "GPSLongitudeRef"), "W");
  EXPECT_EQ(ExiftoolValue(jpg, "ImageDescription"), "point 1") << "the point's title";
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_EQ(ui.Texts()[0], "属性情報の画像ファイル名を\n\n" + jpg.string() + " に変更しますか？");
  EXPECT_EQ(layer_.GetAttributes(1)->fields[kAttrImageFile], jpg.string());
  // The callback runs once because the attribute really changed; the next test, which keeps the
  // name, expects 0.
  EXPECT_EQ(changes_, 1);
  EXPECT_TRUE(fs::exists(png));
}

// Mode 0 under the photo's own name replaces the photo and asks nothing about the attribute;
// an Exif block without a position is rewritten after the warning.
TEST_F(PhotoSavingTest, NewPositionUnderThePhotosOwnName) {
  REQUIRE_TOOLS();
  platform::ScopedRecordingUi ui;
  const fs::path photo = dir_ / "p.jpg";
  photofixtures::MakeJpeg(photo, 10, 10);
  // The Make tag gives the photo an Exif block that has no position, the state that leads to the
  // warning.
  ASSERT_TRUE(photofixtures::Exiftool(photo, {"-Make=Cam"}));
  Points({{{139.25, 35.75}, photo.string()}});
  ui.ScriptSaveFile(platform::SaveFileChoice{photo.string(), 0});
  ASSERT_TRUE(SavePhotoPositionAs(layer_, Row(1), kPhotoListNew, changed_));
  // The comparison is with the whole list, so it also shows that no question about the attribute
  // followed.
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{"上書き保存すると、既存のExif情報の一部が読めなくなる場合があります。"});
  EXPECT_EQ(ExiftoolValue(photo, "GPSLatitude"), "35.75");
  EXPECT_EQ(ExiftoolValue(photo, "Make"), "Cam");
  EXPECT_EQ(changes_, 0);
}

// Mode 2: overwriting in place; saving elsewhere never replaces another file without asking.
TEST_F(PhotoSavingTest, MovedPhotosOverwrittenOrSavedElsewhere) {
  REQUIRE_TOOLS();
  platform::ScopedRecordingUi ui;
  const fs::path photo = dir_ / "m.jpg";
  photofixtures::MakeGeotagged(photo, 35.0, 139.0, "MM");
  const fs::path other = dir_ / "other.jpg";
  photofixtures::MakeJpeg(other, 4, 4);
  // The bytes are kept to show that a refused overwrite leaves the other file exactly as it was.
  const std::string otherBefore = testsupport::ReadFileBytes(other);
  Points({{{139.5, 35.5}, photo.string()}});
  const PhotoPointRow row = Row(1);
  ASSERT_TRUE(layer_.IsPhotoPoint(kPhotoMoved, 1));

  // Another existing file: the question, and No leaves it.
  ui.ScriptSaveFile(platform::SaveFileChoice{other.string(), 0});
  ui.Script({platform::Answer::No});
  // A refusal counts as not saved and returns false.
  EXPECT_FALSE(SavePhotoPositionAs(layer_, row, kPhotoListMoved, changed_));
  EXPECT_FALSE(ui.saveDialogs().back().confirmOverwrite);
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{other.string() + " は既に存在します。\n上書きしますか？"});
  EXPECT_EQ(testsupport::ReadFileBytes(other), otherBefore);

  // A new name: the copy gets the position, the photo stays; No keeps the attribute.
  ui.Clear();
  const fs::path copy = dir_ / "copy.jpg";
  ui.ScriptSaveFile(platform::SaveFileChoice{copy.string(), 0});
  ui.Script({platform::Answer::No});
  const std::string before = testsupport::ReadFileBytes(photo);
  ASSERT_TRUE(SavePhotoPositionAs(layer_, row, kPhotoListMoved, changed_));
  EXPECT_EQ(testsupport::ReadFileBytes(photo), before);
  EXPECT_EQ(ExiftoolValue(copy, "GPSLatitude"), "35.5");
  EXPECT_EQ(layer_.GetAttributes(1)->fields[kAttrImageFile], photo.string());

  // The photo's own name: no question at all.
  ui.Clear();
  ui.ScriptSaveFile(platform::SaveFileChoice{photo.string(), 0});
  ASSERT_TRUE(SavePhotoPositionAs(layer_, row, kPhotoListMoved, changed_));
  EXPECT_TRUE(ui.Texts().empty());
  EXPECT_EQ(ExiftoolValue(photo, "GPSLongitude"), "139.5");
  // The point and its photo now agree, so the point is no longer listed as moved.
  EXPECT_FALSE(layer_.IsPhotoPoint(kPhotoMoved, 1));

  // Overwriting in place; a photo that no longer reads is reported.
  ui.Clear();
  // These become points 2 and 3 beside the first, hence Row(2) below.
  Points({{{140.0, 36.0}, photo.string()}, {{1, 1}, (dir_ / "gone.jpg").string()}});
  EXPECT_TRUE(OverwritePhotoPosition(Row(2)));
  EXPECT_EQ(ExiftoolValue(photo, "GPSLatitude"), "36");
  // The photo was made with big-endian Exif data, and an in-place write has to keep that order or
  // the other values would read wrongly.
  EXPECT_EQ(ExiftoolValue(photo, "ExifByteOrder"), "MM");
  // The row is filled by hand because Row() reports a test failure when it finds no photo point.
  PhotoPointRow gone;
  gone.imageFile = (dir_ / "gone.jpg").string();
  EXPECT_FALSE(OverwritePhotoPosition(gone));
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{gone.imageFile + "\n\nファイルの読み込みに失敗しました。"});
}

TEST_F(PhotoSavingTest, EditedPhotoSavedInPlaceOrRewritten) {
  REQUIRE_TOOLS();
  platform::ScopedRecordingUi ui;
  const fs::path photo = dir_ / "e.jpg";
  photofixtures::MakeGeotagged(photo, 35.0, 139.0, "II", {"-GPSAltitude=10", "-Model=Camera"});
  Points({{{139.0, 35.0}, photo.string()}});
  const PhotoPointRow row = Row(1);
  // An in-place save must not change the file's length; the size is compared after the first save.
  const auto size = fs::file_size(photo);
  {
    ExifInfo exif;
    ASSERT_EQ(exif.ReadJpeg(photo.string()), kResultSuccess);
    ExifEditValues v = ExifEditValuesFrom(exif);
    v.altitude = "20.5";
    const bool full = ApplyExifEditValues(exif, v);
    // An Exif altitude is a fraction of fixed size, so 20.5 takes the same room as 10.
    EXPECT_FALSE(full) << "the altitude fits where it stood";
    ui.ScriptSaveFile(platform::SaveFileChoice{photo.string(), 0});
    ASSERT_TRUE(SaveEditedPhoto(layer_, row, exif, full, changed_));
    EXPECT_TRUE(ui.Texts().empty());
    EXPECT_FALSE(ui.saveDialogs().back().confirmOverwrite);
    EXPECT_EQ(ui.saveDialogs().back().defaultName, photo.string());
    EXPECT_EQ(fs::file_size(photo), size);
    EXPECT_EQ(ExiftoolValue(photo, "GPSAltitude"), "20.5");
  }
  {
    // The photo is read again because the first save changed it, and the value positions must
    // match the file as it is now.
    ExifInfo exif;
    ASSERT_EQ(exif.ReadJpeg(photo.string()), kResultSuccess);
    ExifEditValues v = ExifEditValuesFrom(exif);
    v.direction = "45";
    v.directionRef = 0;
    const bool full = ApplyExifEditValues(exif, v);
    EXPECT_TRUE(full) << "no direction tag yet";
    ui.ScriptSaveFile(platform::SaveFileChoice{photo.string(), 0});
    ASSERT_TRUE(SaveEditedPhoto(layer_, row, exif, full, changed_));
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"上書き保存すると、既存のExif情報の一部が読めなくなる場合があります。"});
    EXPECT_EQ(ExiftoolValue(photo, "GPSImgDirection"), "45");
    EXPECT_EQ(ExiftoolValue(photo, "GPSImgDirectionRef"), "T");
    // The altitude of the first save and the camera model were not edited here; both have to
    // survive the rewrite.
    EXPECT_EQ(ExiftoolValue(photo, "GPSAltitude"), "20.5");
    EXPECT_EQ(ExiftoolValue(photo, "Model"), "Camera");
  }
}

}  // namespace
