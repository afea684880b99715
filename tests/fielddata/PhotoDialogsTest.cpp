// The photo dialogs on the offscreen platform: the mapping dialog's defaults, pages and
// answer; the photo lists with their thumbnails and buttons; the Exif edit dialog from a
// photo to the record.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>

#include <filesystem>
#include <string>
#include <vector>

#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/MarkButton.h"
#include "fielddata/ExifInfo.h"
#include "fielddata/PhotoPoints.h"
#include "fielddata/ui/CExifEditDlg.h"
#include "fielddata/ui/CExifListDlg.h"
#include "fielddata/ui/CExifToAtrDlg.h"
#include "layers/GENATR.h"
#include "layers/Gen.h"
#include "platform/UiServices.h"
#include "tests/fielddata/PhotoFixtures.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using photofixtures::ExiftoolValue;

// Has to be a macro: GTEST_SKIP returns from the function it stands in, and from a helper it would
// leave only the helper while the test ran on.
#define REQUIRE_TOOLS() \
  if (!photofixtures::HaveTools()) GTEST_SKIP() << "ImageMagick, exiftool or exiv2 missing"

// Keeps a missing item apart from an empty one. The link file row below expects "", which a cell
// without an item would not satisfy.
std::string Cell(QTableWidget* list, int row, int column) {
  QTableWidgetItem* item = list->item(row, column);
  return item != nullptr ? item->text().toStdString() : std::string("<none>");
}

// One dialog is carried through the whole test, so each step relies on the page, selection and
// numbers left by the one before.
TEST(ExifToAtrDlg, DefaultsPagesAndAnswer) {
  platform::ScopedRecordingUi ui;
  // Two photos of 25 values each. Only the first value differs between them, so the first cell of
  // the Exif list tells which page is shown.
  std::vector<std::vector<std::string>> rows(2, std::vector<std::string>(25, "v"));
  rows[0][0] = "first";
  rows[1][0] = "second";
  CExifToAtrDlg dialog(PhotoTableHeader(), rows);
  EXPECT_EQ(dialog.objectName().toStdString(), "336");
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Vandrelokの属性情報へ転記");
  QTableWidget* targets = dialog.TargetList();
  QTableWidget* fields = dialog.ExifList();
  ASSERT_EQ(targets->rowCount(), 9);
  // The default mapping, by the names of its columns.
  const char* expected[9][2] = {{"タイトル", "01"}, {"登録日", "10"}, {"登録者", "05"},
                                {"キーワード", "25"}, {"内容", "03"}, {"画像ファイル", "02"},
                                {"リンクファイル", ""}, {"備考", "21"}, {"更新日", "06"}};
  // The numbers on screen count from 1 while the mapping in the answer counts from 0: "10" for 登録日
  // comes back as source[1] == 9. An empty cell means no source.
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(Cell(targets, i, 0), expected[i][0]);
    EXPECT_EQ(Cell(targets, i, 1), expected[i][1]);
  }
  ASSERT_EQ(fields->rowCount(), 25);
  EXPECT_EQ(Cell(fields, 0, 1), "ファイル名（拡張子なし）");
  EXPECT_EQ(Cell(fields, 9, 1), "撮影日時");
  EXPECT_EQ(Cell(fields, 24, 1), "GPS日時（日本時間）");
  EXPECT_EQ(Cell(fields, 20, 1), "撮影方向");
  EXPECT_EQ(Cell(fields, 4, 1), "機種");
  auto* counter = dialog.findChild<QLineEdit*>("1121");
  // Three pages for two photos, because the page of column names counts as the first.
  EXPECT_EQ(counter->text().toStdString(), "1/3");
  EXPECT_TRUE(dialog.findChild<QCheckBox*>("1021")->isChecked());
  EXPECT_EQ(dialog.findChild<ColorButton*>("1075")->GetColour(), 255u);
  EXPECT_EQ(targets->selectedItems().front()->row(), 0);

  dialog.OnNext();
  EXPECT_EQ(Cell(fields, 0, 1), "first");
  dialog.OnNext();
  dialog.OnNext();  // past the last photo: the column names again
  EXPECT_EQ(counter->text().toStdString(), "1/3");
  EXPECT_EQ(Cell(fields, 0, 1), "ファイル名（拡張子なし）");
  // Going back from the first page wraps to the last one, the second photo.
  dialog.OnPrevious();
  EXPECT_EQ(Cell(fields, 0, 1), "second");

  // Without a chosen Exif row the second message; then the mapping and the next item.
  fields->clearSelection();
  dialog.OnAssign();
  EXPECT_EQ(ui.Texts().back(), "Exifファイルの項目を選択して下さい。");
  // Now neither list has a selection, and the message asks for the target, so the target is
  // checked before the Exif row.
  targets->clearSelection();
  dialog.OnAssign();
  EXPECT_EQ(ui.Texts().back(), "Vandrelokの項目を選択して下さい。");
  dialog.OnClear();
  EXPECT_EQ(ui.Texts().back(), "Vandrelokの項目を選択して下さい。");
  // Exif row 22 is stored as number 23, and the selection then moves on to row 7. The OnClear that
  // follows acts on that new row, taking 備考 from 21 to 0.
  targets->selectRow(6);
  fields->selectRow(22);
  dialog.OnAssign();
  EXPECT_EQ(dialog.Numbers()[6], 23);
  EXPECT_EQ(targets->selectedItems().front()->row(), 7);
  dialog.OnClear();
  EXPECT_EQ(dialog.Numbers()[7], 0);

  // A vector mark brings its own colour and locks the colour button.
  auto* colour = dialog.findChild<ColorButton*>("1075");
  // Setting the code on the button does not stand in for the dialog's handler here; the test calls
  // OnMarkChanged itself with the same code.
  dialog.findChild<MarkButton*>("1076")->SetCode(10001);
  dialog.OnMarkChanged(10001);
  EXPECT_FALSE(colour->isEnabled());
  dialog.findChild<MarkButton*>("1076")->SetCode(5);
  dialog.OnMarkChanged(5);
  EXPECT_TRUE(colour->isEnabled());
  dialog.findChild<QCheckBox*>("1021")->setChecked(false);
  // The answer is read after OnOk, and so reflects the last mark, 5, and the cleared check box,
  // which comes back as arrows == false.
  dialog.OnOk();
  const ExifToAtrChoice& choice = dialog.Choice();
  EXPECT_EQ(choice.mapping.source[0], 0);
  EXPECT_EQ(choice.mapping.source[1], 9);
  EXPECT_EQ(choice.mapping.source[6], 22);
  // The number 0 left by OnClear comes back as -1, since 0 is a valid source here: the first Exif
  // column.
  EXPECT_EQ(choice.mapping.source[7], -1);
  EXPECT_EQ(choice.mapping.source[9], -1) << "no style comes from the table";
  EXPECT_EQ(choice.symbol, 5);
  EXPECT_FALSE(choice.arrows);
}

// Gives each test an empty layer and a folder for its photos. The dialogs work on layer_ itself,
// and the callback handed to them counts its calls in changes_.
class PhotoListTest : public ::testing::Test {
 protected:
  void AddPoint(FPOINT at, const std::string& image, const std::string& title = "t") {
    layer_.SetGeometryKind(kKindPoint);
    // Puts a blank record at index 0 before the first real one. Point ids start at 1, so the
    // record of point n is then found at index n.
    if (layer_.Attributes().empty()) layer_.Attributes().emplace_back();
    GenPoint p;
    // Must be worked out before AppendPoint, while the count still leaves out the new point.
    p.id = layer_.PointRecordCount() + 1;
    p.x = at.x;
    p.y = at.y;
    layer_.AppendPoint(p);
    GENATR record;
    record.fields[kAttrTitle] = title;
    record.fields[kAttrImageFile] = image;
    layer_.Attributes().push_back(record);
  }
  testsupport::TempDir dir_;
  Gen layer_;
  int changes_ = 0;
};

// Mode 2 with five moved photos: overwriting three leaves the two others in the list.
TEST_F(PhotoListTest, MovedPhotosOverwrittenByGroups) {
  REQUIRE_TOOLS();
  platform::ScopedRecordingUi ui;
  const fs::path thumb = dir_ / "thumb.jpg";
  // The thumbnail is 16 pixels wide and the photos themselves 64, so a width of 16 below can only
  // come from the embedded thumbnail.
  photofixtures::MakeJpeg(thumb, 16, 12, "blue");
  std::vector<fs::path> photos;
  for (int i = 0; i < 5; ++i) {
    photos.push_back(dir_ / ("p" + std::to_string(i) + ".jpg"));
    // Every photo says longitude 139.0 while its point lies at 139.1 to 139.5, so all five count
    // as moved. Byte orders alternate, II for even numbers and MM for odd, to show later that
    // writing keeps them.
    photofixtures::MakeGeotagged(photos.back(), 35.0, 139.0, i % 2 == 0 ? "II" : "MM",
                                 {"-ThumbnailImage<=" + thumb.string()});
    AddPoint({139.0 + 0.1 * (i + 1), 35.0}, photos.back().string());
  }
  CExifListDlg dialog(layer_, kPhotoListMoved, [this] { ++changes_; });
  EXPECT_EQ(dialog.objectName().toStdString(), "486");
  EXPECT_EQ(dialog.size(), QSize(350, 350));
  QListWidget* list = dialog.List();
  ASSERT_EQ(list->count(), 5);
  auto* overwrite = dialog.findChild<QPushButton*>("1072");
  auto* saveAs = dialog.findChild<QPushButton*>("1073");
  EXPECT_EQ(dialog.findChild<QPushButton*>("1071")->text().toStdString(), "全て上書き保存");
  EXPECT_FALSE(overwrite->isEnabled());
  list->item(1)->setSelected(true);
  EXPECT_TRUE(overwrite->isEnabled() && saveAs->isEnabled());
  EXPECT_EQ(dialog.Thumbnail().Bitmap().Width(), 16) << "the Exif thumbnail";
  list->item(2)->setSelected(true);
  EXPECT_TRUE(dialog.Thumbnail().Bitmap().IsEmpty()) << "two chosen: no thumbnail";
  // Photos 1, 2 and 4 are now chosen, as each setSelected adds to the selection. Photos 0 and 3
  // must stay in the list, and the dialog must stay open for them.
  list->item(4)->setSelected(true);
  dialog.OnOverwrite();
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  ASSERT_EQ(list->count(), 2) << "the two that still differ";
  EXPECT_EQ(list->item(0)->text().toStdString(), photos[0].string());
  EXPECT_EQ(list->item(1)->text().toStdString(), photos[3].string());
  // Photo 2 belongs to the point at 139.0 + 0.1 * 3, so the file now holds the position of its
  // point.
  EXPECT_EQ(ExiftoolValue(photos[2], "GPSLongitude"), "139.3");
  EXPECT_EQ(ExiftoolValue(photos[1], "ExifByteOrder"), "MM");
  EXPECT_TRUE(ui.Texts().empty());
  // Overwriting changes the photos and not the layer, so the change callback must not run.
  EXPECT_EQ(changes_, 0);
}

// Mode 0: "全て選択" chooses every path and shows no thumbnail.
TEST_F(PhotoListTest, NewPhotosSelectAll) {
  REQUIRE_TOOLS();
  platform::ScopedRecordingUi ui;
  for (int i = 0; i < 3; ++i) {
    const fs::path png = dir_ / ("n" + std::to_string(i) + ".png");
    photofixtures::MakePng(png, 8, 8);
    AddPoint({139.0, 35.0}, png.string());
  }
  CExifListDlg dialog(layer_, kPhotoListNew, [this] { ++changes_; });
  EXPECT_EQ(dialog.windowTitle().toStdString(), "画像ファイル");
  // The dialog is never shown, so isVisible would be false for every child. isVisibleTo tells
  // whether the button would appear along with the dialog.
  EXPECT_FALSE(dialog.findChild<QPushButton*>("1072")->isVisibleTo(&dialog));
  EXPECT_EQ(dialog.findChild<QPushButton*>("1071")->text().toStdString(), "全て選択");
  dialog.List()->item(0)->setSelected(true);
  EXPECT_EQ(dialog.Thumbnail().Bitmap().Width(), 8) << "no Exif thumbnail: the image itself";
  dialog.OnAll();
  // OnAll replaces the single choice with all three, and with more than one chosen the thumbnail
  // goes away again.
  EXPECT_EQ(dialog.List()->selectedItems().size(), 3);
  EXPECT_TRUE(dialog.Thumbnail().Bitmap().IsEmpty());
}

// The edit list and dialog: a photo edited to a new altitude, written in place.
TEST_F(PhotoListTest, EditListAndDialog) {
  REQUIRE_TOOLS();
  platform::ScopedRecordingUi ui;
  const fs::path photo = dir_ / "e.jpg";
  // Fills each field the edit dialog shows with a known value. No thumbnail is embedded, so the
  // list has to show the image itself, 64 pixels wide.
  photofixtures::MakeGeotagged(photo, 35.0, 139.0, "MM",
                               {"-GPSAltitude=10", "-GPSImgDirection=90", "-GPSImgDirectionRef=T",
                                "-DateTimeOriginal=2020:01:02 03:04:05", "-Model=Cam", "-Copyright=Taro"});
  AddPoint({139.0, 35.0}, photo.string());
  CExifListDlg2 list(layer_, [this] { ++changes_; });
  EXPECT_EQ(list.objectName().toStdString(), "487");
  auto* edit = list.findChild<QPushButton*>("1071");
  EXPECT_FALSE(edit->isEnabled());
  list.List()->setCurrentRow(0);
  EXPECT_TRUE(edit->isEnabled());
  EXPECT_EQ(list.Thumbnail().Bitmap().Width(), 64);

  // The answer has to be in place before OnEdit, which asks for the file to save to. It names the
  // photo itself, so the edit is written over the original.
  ui.ScriptSaveFile(platform::SaveFileChoice{photo.string(), 0});
  // Registered ahead of OnEdit, which opens the dialog; the checks inside run against that dialog
  // once it is up.
  testsupport::OnDialog("485", [](QWidget* w) {
    EXPECT_EQ(w->findChild<QLineEdit*>("1122")->text().toStdString(), "Cam");
    EXPECT_EQ(w->findChild<QLineEdit*>("1123")->text().toStdString(), "Taro");
    EXPECT_TRUE(w->findChild<QCheckBox*>("1021")->isChecked());
    EXPECT_EQ(w->findChild<QDateEdit*>("1351")->date(), QDate(2020, 1, 2));
    EXPECT_EQ(w->findChild<QTimeEdit*>("1352")->time(), QTime(3, 4, 5));
    EXPECT_EQ(w->findChild<QLineEdit*>("1125")->text().toStdString(), "10.0");
    EXPECT_EQ(w->findChild<QLineEdit*>("1126")->text().toStdString(), "90");
    auto* combo = w->findChild<QComboBox*>("1231");
    EXPECT_EQ(combo->currentText().toStdString(), "真方位");
    // Typing decides whether the reference can be chosen.
    w->findChild<QLineEdit*>("1126")->setText("");
    EXPECT_FALSE(combo->isEnabled());
    w->findChild<QLineEdit*>("1126")->setText("91");
    EXPECT_TRUE(combo->isEnabled());
    // A refused altitude keeps the dialog open.
    w->findChild<QLineEdit*>("1125")->setText("-3");
    testsupport::Click(w, "1");
    EXPECT_TRUE(w->isVisible());
    w->findChild<QLineEdit*>("1125")->setText("22.2");
    // Clearing the box disables the date fields. The file is then expected to keep its old date,
    // not to lose it.
    w->findChild<QCheckBox*>("1021")->setChecked(false);
    EXPECT_FALSE(w->findChild<QDateEdit*>("1351")->isEnabled());
    testsupport::Click(w, "1");
  });
  list.OnEdit();
  // Exactly one message: the refused -3 gave it, and the second click with 22.2 went through
  // without another.
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{"高度は、０メートル以上を入力して下さい。"});
  EXPECT_EQ(ExiftoolValue(photo, "GPSAltitude"), "22.2");
  EXPECT_EQ(ExiftoolValue(photo, "GPSImgDirection"), "91");
  EXPECT_EQ(ExiftoolValue(photo, "DateTimeOriginal"), "2020:01:02 03:04:05");
  EXPECT_EQ(ExiftoolValue(photo, "ExifByteOrder"), "MM");
}

}  // namespace
