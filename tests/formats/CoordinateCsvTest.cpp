// Coordinate texts of the CSV import in the nine notations, the records of a CSV table in
// either encoding, and the mapping and export option dialogs driven as the user would.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <cmath>
#include <string>
#include <vector>

#include "draw/controls/ui/CheckListBox.h"
#include "formats/csv/CoordinateCsv.h"
#include "formats/csv/CoordinateText.h"
#include "formats/geojson/ui/CExportGeoJsonDlg.h"
#include "formats/ui/CImportCsvDlg.h"
#include "layers/Gen.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"

namespace {

// Expected degrees from unsigned parts. A negative value negates the whole result: -Dms(135, 30,
// 36.5) is about -135.5101, while Dms(-135, 30, 36.5) would give about -134.4899.
double Dms(double d, double m, double s) { return d + m / 60.0 + s / 3600.0; }

TEST(CoordinateText, NineNotations) {
  struct Case {
    // 0 to 2 are one number in degrees, minutes or seconds, 3 to 7 separate the parts by colons,
    // dots or marks, and 8 packs the digits. Packed text splits from the right of the whole part:
    // 354012.5 is 35, 40, 12.5 and 1394500 is 139, 45, 00.
    int notation;
    std::string text;
    double degrees;
    const char* note;
  } const cases[] = {
      {0, "35.6812", 35.6812, "degrees"},
      {0, " -135.5", -135.5, "leading blanks and a sign"},
      {1, "2140.872", 2140.872 / 60.0, "minutes"},
      {2, "128452.32", 128452.32 / 3600.0, "seconds"},
      {3, "-135:30:36.5", -Dms(135, 30, 36.5), "a minus in front negates the whole"},
      {3, "35:30.9:00", Dms(35, 30, 0), "minutes are whole: 30.9 counts as 30"},
      {3, "35:40", Dms(35, 40, 0), "missing seconds count as 0"},
      {4, "35.40.12.5", Dms(35, 40, 12.5), "the seconds keep their fraction"},
      {4, "135.5.7", Dms(135, 5, 7), "whole seconds"},
      {5, "35ﾟ40'12.5\"", Dms(35, 40, 12.5), "half-width marks"},
      {6, "35°40′12″", Dms(35, 40, 12), "full-width marks"},
      {6, "35゜40’12”", Dms(35, 40, 12), "the other full-width marks"},
      {7, "35度40分12.25秒", Dms(35, 40, 12.25), "kanji marks"},
      {7, "\t-139度45分", -Dms(139, 45, 0), "a tab before the sign"},
      {8, "354012.5", Dms(35, 40, 12.5), "packed"},
      {8, "1394500", Dms(139, 45, 0), "packed, three-digit degrees"},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(ParseCoordinateValue(c.notation, c.text), c.degrees, 1e-12) << c.note << ": " << c.text;
  }
}

// The reader takes raw bytes, so the text is copied byte for byte, without any recoding.
std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(CoordinateCsv, RecordsOfEitherEncoding) {
  // Lines end in a bare line feed here, and one line feed lies inside quotes, where it must not
  // end the record.
  const std::string utf8 =
      "名前,緯度,経度\n"
      "\"駅\n北口\",35.681,139.767\n"
      "\n"
      "  \n"
      ",\n"
      "\"a,b\",35.0,\n";
  for (const bool cp932 : {false, true}) {
    SCOPED_TRACE(cp932 ? "CP932" : "UTF-8");
    // Only the UTF-8 pass starts with a byte order mark. The first field is compared with the
    // plain header text, so the mark must not end up in it.
    const std::string bytes = cp932 ? platform::Cp932FromUtf8(utf8) : "\xEF\xBB\xBF" + utf8;
    CsvRecords records;
    ASSERT_EQ(ReadCoordinateCsv(Bytes(bytes), records), kResultSuccess);
    // Six candidates go in: the header, the quoted record, an empty line, a line of blanks, a lone
    // comma and the last record. The empty line and the blanks drop out, leaving four.
    ASSERT_EQ(records.size(), 4u) << "blank lines are left out, a record of two empty fields is not";
    EXPECT_EQ(records[0], (std::vector<std::string>{"名前", "緯度", "経度"}));
    EXPECT_EQ(records[1], (std::vector<std::string>{"駅\r\n北口", "35.681", "139.767"})) << "a quoted line feed";
    EXPECT_EQ(records[2], (std::vector<std::string>{"", ""}));
    EXPECT_EQ(records[3], (std::vector<std::string>{"a,b", "35.0", ""})) << "the comma before the line feed ends a field";
  }
  // Input of no bytes is a success with no records, not an error.
  CsvRecords none;
  ASSERT_EQ(ReadCoordinateCsv({}, none), kResultSuccess);
  EXPECT_TRUE(none.empty());
}

// A table of every notation, written in CP932 and in UTF-8: the records read back give the
// same degrees in both.
TEST(CoordinateCsv, EveryNotationInBothEncodings) {
  struct Case {
    int notation;
    const char* latitude;
    const char* longitude;
  } const cases[] = {
      {0, "35.6812", "139.7671"},         {1, "2140.872", "8386.026"},
      {2, "128452.32", "503161.56"},      {3, "35:40:52.32", "139:46:1.56"},
      {4, "35.40.52.32", "139.46.1.56"},  {5, "35ﾟ40'52.32\"", "139ﾟ46'1.56\""},
      {6, "35°40′52.32″", "139°46′1.56″"}, {7, "35度40分52.32秒", "139度46分1.56秒"},
      {8, "354052.32", "1394601.56"},
  };
  // The table's texts are exact: 40/60 + 52.32/3600 is 0.6812 and 46/60 + 1.56/3600 is 0.7671, so
  // these agree with the decimal degrees of notation 0.
  const double latitude = 35 + 40 / 60.0 + 52.32 / 3600;
  const double longitude = 139 + 46 / 60.0 + 1.56 / 3600;
  for (const Case& c : cases) {
    // Notations 0-2 are the same place in other units; each row is checked by its own value.
    const double lat = c.notation == 0 ? 35.6812 : latitude;
    const double lon = c.notation == 0 ? 139.7671 : longitude;
    std::string table = "名前,緯度,経度\r\n";
    // Only the name is quoted. In notation 5 the coordinates end in a double quote themselves, so
    // the reader meets a quote in an unquoted field and must still find three fields.
    table += std::string("\"東京\",") + c.latitude + "," + c.longitude + "\r\n";
    for (const bool cp932 : {true, false}) {
      SCOPED_TRACE(std::to_string(c.notation) + (cp932 ? " CP932" : " UTF-8"));
      CsvRecords records;
      // The UTF-8 pass has no byte order mark here, so the encoding has to be recognised from the
      // bytes themselves.
      ASSERT_EQ(ReadCoordinateCsv(Bytes(cp932 ? platform::Cp932FromUtf8(table) : table), records), kResultSuccess);
      ASSERT_EQ(records.size(), 2u);
      ASSERT_EQ(records[1].size(), 3u);
      EXPECT_EQ(records[1][0], "東京");
      // Minutes and seconds as a single number get a looser bound, a millionth of a degree, or
      // about 0.1 m of latitude.
      const double tolerance = c.notation == 1 || c.notation == 2 ? 1e-6 : 1e-12;
      EXPECT_NEAR(ParseCoordinateValue(c.notation, records[1][1]), lat, tolerance);
      EXPECT_NEAR(ParseCoordinateValue(c.notation, records[1][2]), lon, tolerance);
    }
  }
}

// --- The mapping dialog ------------------------------------------------------------------

void Map(CImportCsvDlg& dialog, int item, int field) {
  // OnAssign pairs the rows selected in the two lists, so both selections must be made first. Both
  // numbers count from 0.
  dialog.TargetList()->selectRow(item);
  dialog.FieldList()->selectRow(field);
  dialog.OnAssign();
}

TEST(CImportCsvDlg, MappingOfPointsAndLines) {
  // Stands in for the message boxes, so the texts the dialogs raise can be read back in order.
  platform::ScopedRecordingUi ui;
  // The third record is one field shorter than the others, which shows below whether the field
  // list follows the current record.
  const CsvRecords records = {{"id", "lat", "lon", "name"}, {"7", "35.5", "139.5", "a"}, {"8", "36", "140"}};
  // The last argument is the notation that Notation() returns; a table of latitude and longitude
  // has one, while the plane table further down passes -1.
  CImportCsvDlg points("/data/t.csv", records, 1, 4);
  EXPECT_EQ(points.objectName(), "333");
  EXPECT_EQ(points.windowTitle().toStdString(), "CSVファイルのインポート  /data/t.csv");
  ASSERT_EQ(points.TargetList()->rowCount(), CImportCsvDlg::kPointItems);
  EXPECT_EQ(points.TargetList()->item(1, 0)->text().toStdString(), "緯度　（必須）");
  EXPECT_EQ(points.TargetList()->item(13, 0)->text().toStdString(), "記号");
  EXPECT_TRUE(points.findChild<QCheckBox*>("1021")->isChecked());
  // The position shown counts from 1 and includes the header record, while CurrentRecord counts
  // from 0.
  EXPECT_EQ(points.findChild<QWidget*>("1121")->property("text").toString().toStdString(), "1/3");
  points.OnPrevious();
  EXPECT_EQ(points.CurrentRecord(), 2) << "previous wraps around";
  EXPECT_EQ(points.FieldList()->rowCount(), 3);
  points.OnNext();
  EXPECT_EQ(points.CurrentRecord(), 0);

  // With neither coordinate mapped the message names both. Once latitude is set, the next OK
  // complains of longitude alone.
  points.OnOk();
  EXPECT_EQ(ui.Texts().back(), "緯度経度に対応する番号を設定して下さい。");
  Map(points, 1, 1);
  points.OnOk();
  EXPECT_EQ(ui.Texts().back(), "経度に対応する番号を設定して下さい。");
  // The list shows the assigned field counted from 1 in two digits, so field 1 reads "02", while
  // Mapping() keeps the 1.
  EXPECT_EQ(points.TargetList()->item(1, 1)->text().toStdString(), "02");
  Map(points, 2, 2);
  Map(points, 12, 0);
  // isVisibleTo asks whether the control would show if its dialog did, so the check works without
  // opening a window.
  EXPECT_FALSE(points.findChild<QWidget*>("1075")->isVisibleTo(&points)) << "colour comes from a column";
  points.OnOk();
  EXPECT_EQ(points.result(), QDialog::Accepted);
  // One entry per target item: the field's index from 0, or -1 where nothing is assigned. Item 12
  // maps to field 0, so 0 must not be taken for unassigned.
  std::vector<int> expected(CImportCsvDlg::kPointItems, -1);
  expected[1] = 1;
  expected[2] = 2;
  expected[12] = 0;
  EXPECT_EQ(points.Mapping(), expected);
  EXPECT_EQ(points.Notation(), 4);
  EXPECT_EQ(points.Style(), 1);

  CImportCsvDlg lines("p.csv", records, 2, -1);
  ASSERT_EQ(lines.TargetList()->rowCount(), CImportCsvDlg::kLineItems);
  EXPECT_EQ(lines.TargetList()->item(0, 0)->text().toStdString(), "X座標　（必須）");
  EXPECT_FALSE(lines.findChild<QPushButton*>("1077")->isVisibleTo(&lines)) << "no notation for plane tables";
  EXPECT_EQ(lines.findChild<QLabel*>("1171")->text().toStdString(), "線種");
  lines.OnOk();
  EXPECT_EQ(ui.Texts().back(), "X座標Y座標に対応する番号を設定して下さい。");
  Map(lines, 0, 1);
  Map(lines, 1, 2);
  lines.findChild<QCheckBox*>("1021")->setChecked(false);
  lines.OnOk();
  // The mapping of a line table holds just the X and Y columns, in the order of the target list.
  EXPECT_EQ(lines.Mapping(), (std::vector<int>{1, 2}));
  EXPECT_FALSE(lines.SkipFirst());
  EXPECT_EQ(lines.Style(), 3) << "the third line style at the start";
  EXPECT_EQ(lines.Colour(), 0x0000FFu);
}

// --- The GeoJSON export options ----------------------------------------------------------

TEST(CExportGeoJsonDlg, ItemsAndColumnsByKind) {
  Gen points;
  points.SetGeometryKind(kKindPoint);
  // A joined table with a header and no rows is enough, since the dialog offers columns by their
  // header. With the key left out, list row 0 is a and row 1 is b.
  points.JoinCsvTable("j.csv", {"key", "a", "b"}, {});
  // The 99 is a leftover on purpose: it would still be there if OK added to the vectors instead of
  // replacing them.
  std::vector<int> items{99};
  std::vector<int> columns{99};
  CExportGeoJsonDlg dialog(points, items, columns);
  EXPECT_EQ(dialog.objectName(), "325");
  EXPECT_EQ(dialog.Item(11)->text().toStdString(), "記号");
  EXPECT_FALSE(dialog.Item(12)->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.Item(15)->isVisibleTo(&dialog));
  ASSERT_EQ(dialog.Columns()->count(), 2) << "the key column is not offered";
  // Ticking all gives 0 to 11 for points, so the hidden items 12 and 15 do not reach the result.
  dialog.SetAllItems(true);
  dialog.Columns()->SetCheck(1, 1);
  dialog.OnOk();
  EXPECT_EQ(items, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(columns, (std::vector<int>{2})) << "b is the joined table's column 2";

  Gen lines;
  lines.SetGeometryKind(kKindLine);
  // Takes the vectors filled by the point dialog, so the old column 2 must be gone after OK,
  // although this dialog has no columns to choose.
  CExportGeoJsonDlg lineDialog(lines, items, columns);
  EXPECT_EQ(lineDialog.Item(11)->text().toStdString(), "線種");
  EXPECT_EQ(lineDialog.Item(12)->text().toStdString(), "距離");
  EXPECT_FALSE(lineDialog.Columns()->isEnabled()) << "no column at all";
  lineDialog.SetAllItems(true);
  lineDialog.OnOk();
  EXPECT_EQ(items.size(), 13u);
  EXPECT_TRUE(columns.empty());

  Gen polygons;
  polygons.SetGeometryKind(kKindPolygon);
  CExportGeoJsonDlg polygonDialog(polygons, items, columns);
  // Ticking all and clearing again must leave nothing behind, so that item 15, hidden for points,
  // is the only one returned.
  polygonDialog.SetAllItems(true);
  polygonDialog.SetAllItems(false);
  polygonDialog.Item(15)->setChecked(true);
  polygonDialog.OnOk();
  EXPECT_EQ(items, (std::vector<int>{15}));
}

}  // namespace
