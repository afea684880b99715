// The dialogs of the GPX and KML exchange on Qt's offscreen platform: the import and export
// menus, the GPX read menu, the mapping dialogs of the import products and of the GPS log,
// the GPX export dialog and the KML options dialog. Each is made, its controls set, closed
// with OK or Cancel, and its result checked against the cases of the dialogs' rules.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <string>
#include <vector>

#include "common/DataKinds.h"
#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/ComboBoxImageList.h"
#include "draw/controls/ui/MarkButton.h"
#include "formats/dbase/Dbase.h"
#include "formats/gpx/GpxHandler.h"
#include "formats/gpx/ui/CExportGpxDlg.h"
#include "formats/gpx/ui/CImportGpxDlg.h"
#include "formats/gpx/ui/CImportGpxMenuDlg.h"
#include "formats/kml/ui/CExportKmlDlg.h"
#include "formats/ui/CImportMenuDlg.h"
#include "layers/Gen.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"

namespace {

using formats::gpx::GpxLayerOptions;
using formats::gpx::SourceRow;

// A cell that was never given an item and a cell with empty text both come back as "", because
// QTableWidget::item() returns null for the former. Comparing with "" therefore checks that
// nothing is shown, not that an item exists.
std::string Cell(const QTableWidget* list, int row, int column) {
  const QTableWidgetItem* item = list->item(row, column);
  return item != nullptr ? item->text().toStdString() : std::string();
}

// Controls are found by object name, which is the decimal control id. An id without a push button
// gives null, so a test that can't count on the button has to assert it before using it.
QPushButton* Button(const QWidget* dialog, int id) {
  return dialog->findChild<QPushButton*>(QString::number(id));
}

// --- Menus -------------------------------------------------------------------------------

TEST(ExchangeMenus, ButtonsAndTheirKinds) {
  CImportMenuDlg import;
  EXPECT_EQ(import.objectName().toStdString(), "331");
  EXPECT_EQ(import.windowTitle().toStdString(), "インポート");
  ASSERT_NE(Button(&import, 1078), nullptr);
  EXPECT_EQ(Button(&import, 1078)->text().toStdString(), "　GPX ファイル（GPS Exchange Format）");
  import.OnKindButton(1078);
  EXPECT_EQ(import.result(), kDataKindGpx);
  CImportMenuDlg esc;
  // reject() is public and virtual in QDialog, so the call through the base compiles whatever
  // access the menu class gives it, and still reaches an override. The result is then the menu's
  // own cancel value in place of a data kind.
  static_cast<QDialog&>(esc).reject();
  EXPECT_EQ(esc.result(), CImportMenuDlg::kCancelResult);
  // The predicate is asked about data kinds, not button ids. Accepting KML alone leaves 1075
  // enabled and greys 1071.
  CImportMenuDlg some([](int kind) { return kind == kDataKindKml; });
  EXPECT_TRUE(Button(&some, 1075)->isEnabled());
  EXPECT_FALSE(Button(&some, 1071)->isEnabled());

  // Polygons offer no GPX, lines no CSV, points everything.
  struct Case {
    int geometry;
    std::vector<int> disabled;
  };
  for (const Case& c : {Case{kKindPolygon, {1076, 1077, 1078}}, Case{kKindLine, {1077, 1078}},
                        Case{kKindPoint, {}}}) {
    CExportMenuDlg menu(c.geometry);
    for (int id = 1071; id <= 1078; ++id) {
      // Both states are checked for the ids 1071 to 1078. For a line, 1071 to 1076 must be enabled
      // and 1077 and 1078 greyed, so a button greyed by mistake fails as well as one left open.
      const bool off = std::find(c.disabled.begin(), c.disabled.end(), id) != c.disabled.end();
      EXPECT_EQ(Button(&menu, id)->isEnabled(), !off) << c.geometry << " " << id;
    }
  }
  CExportMenuDlg menu(kKindPoint);
  menu.OnKindButton(1074);
  EXPECT_EQ(menu.result(), kDataKindKmz);
}

// --- GPX read menu -------------------------------------------------------------------------

TEST(CImportGpxMenuDlg, GroupsNamesAndRefusals) {
  // The messages the dialog raises are collected here, oldest first, so a refusal can be checked
  // by its text without anyone closing a message box.
  platform::ScopedRecordingUi ui;
  GpxLayerOptions options;
  CImportGpxMenuDlg dialog;
  // The three numbers decide which groups are offered. With 0, 0 and 2, products 1 to 4 are greyed
  // and left without a name, while 5 to 7 get one.
  dialog.SetSource(options, "/data/歩行 1.gpx", 0, 0, 2);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "GPXファイル 歩行 1.gpx の読み込み");
  for (int p = 1; p <= 4; ++p) {
    EXPECT_FALSE(dialog.Check(p)->isEnabled()) << p;
    EXPECT_FALSE(dialog.NameEdit(p)->isEnabled()) << p;
    EXPECT_TRUE(dialog.NameEdit(p)->text().isEmpty()) << p;
  }
  // A suggested name is the file name without folder and extension plus a suffix for the product:
  // "/data/歩行 1.gpx" gives "歩行 1" and then "_trk_p.gen". The blank inside the name is kept.
  EXPECT_EQ(dialog.NameEdit(5)->text().toStdString(), "歩行 1_trk_p.gen");
  EXPECT_EQ(dialog.NameEdit(6)->text().toStdString(), "歩行 1_trk.gen");
  EXPECT_EQ(dialog.NameEdit(7)->text().toStdString(), "歩行 1_trk_a.gen");

  dialog.OnOk();
  // The whole list is compared, so this also shows that SetSource() raised no message of its own.
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{"読み込むデータ形式にチェックを入れて下さい。"});
  // A QDialog's result starts as Rejected, so this value means that OnOk() returned without
  // accepting.
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  // Check() and NameEdit() count products from 1, the arrays in the options from 0. Product 6 is
  // therefore products[5] and layerNames[5].
  dialog.Check(6)->setChecked(true);
  dialog.NameEdit(6)->clear();
  dialog.OnOk();
  EXPECT_EQ(ui.Texts().back(), "レイヤの名称を入力して下さい。");
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(options.products[5], 0) << "nothing copied before OK succeeds";
  // A name of blanks is a name.
  dialog.NameEdit(6)->setText(" ");
  dialog.OnOk();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(options.products, (std::array<int, 7>{0, 0, 0, 0, 0, 1, 0}));
  EXPECT_EQ(options.layerNames[5], " ");
  // Names are copied for unticked products too: product 5 keeps its suggestion although
  // products[4] is 0. Code reading the options has to go by products, not by whether a name is
  // present.
  EXPECT_EQ(options.layerNames[4], "歩行 1_trk_p.gen");
  EXPECT_TRUE(options.layerNames[0].empty());
}

// --- Mapping dialogs --------------------------------------------------------------------

// The rows of two waypoints with extensions (12 columns).
std::vector<SourceRow> WaypointRows() {
  // The columns stand in the order of the twelve names that the test using these rows gives to
  // SetGpxItems(). A mapping stores column numbers, so 0 is name, 1 cmt, 7 日付 and 11 kpw:Keywords.
  // The second row has only a name.
  return {{"東京駅", "c1", "d1", "t1", "Flag", "3.5", "2024-05-01T00:00:00Z", "2024-05-01", "09:00:00",
           "a.jpg", "http://x/", "k"},
          {"皇居", "", "", "", "", "", "", "", "", "", "", ""}};
}

TEST(CImportGpxDlg, DefaultMappingsOfTheProductsAndTheLog) {
  struct Case {
    int product;  // 0: GPS log points, -1: GPS log line
    std::vector<std::string> names;
    // Nine entries, one for each row of the attribute list, in its order.
    std::vector<std::string> mapped;  // source name per attribute item, "" none
  };
  const std::vector<std::string> point12{"name", "cmt", "desc", "type", "sym", "ele", "time", "日付",
                                         "時刻", "kpw:ImageSrc", "kpw:Url", "kpw:Keywords"};
  const std::vector<std::string> path8{"name", "cmt", "desc", "type", "number", "time", "日付", "時刻"};
  const std::vector<std::string> trackPoints{"name", "ele", "speed", "time", "日付", "時刻"};
  // The defaults depend on which names are on offer. Product 2 gets the first nine point names,
  // without the kpw: ones, so items 5 and 6 stay empty. Item 2 takes sym or, on paths, type. Item
  // 4 takes desc, and speed for the track points, which have no desc.
  const std::vector<Case> cases{
      {1, point12, {"name", "日付", "sym", "ele", "desc", "kpw:ImageSrc", "kpw:Url", "time", "時刻"}},
      {2, {point12.begin(), point12.begin() + 9}, {"name", "日付", "sym", "ele", "desc", "", "", "time", "時刻"}},
      {6, path8, {"name", "日付", "type", "number", "desc", "", "", "time", "時刻"}},
      {5, trackPoints, {"name", "日付", "", "ele", "speed", "", "", "time", "時刻"}},
      {0, {}, {"時刻", "日付", "", "標高", "", "", "", "time", ""}},
      {-1, {}, {"時刻", "日付", "", "点数", "", "", "", "time", ""}},
  };
  // No rows are needed, as the default mapping comes from the column names alone.
  const std::vector<SourceRow> rows;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.product);
    CImportGpxDlg dialog(rows);
    if (c.product > 0) {
      GpxLayerOptions options;
      // The product number goes in as the kind, counted from 1, and its layer name sits one place
      // lower in the array.
      options.kind = c.product;
      options.layerNames[static_cast<std::size_t>(c.product - 1)] = "x.gen";
      dialog.SetGpxItems(options, c.names);
    } else {
      // The log is chosen by geometry, 1 for points and 2 for the line, so the cases 0 and -1 are
      // translated here.
      dialog.SetGpsLogItems(c.product == 0 ? 1 : 2);
      EXPECT_EQ(dialog.windowTitle().toStdString(), "Vandrelokの属性情報へ転記");
    }
    for (int item = 0; item < 9; ++item) {
      EXPECT_EQ(Cell(dialog.AttributeList(), item, 1), c.mapped[static_cast<std::size_t>(item)]) << item;
    }
  }
}

TEST(CImportGpxDlg, AssignClearStepAndStyles) {
  platform::ScopedRecordingUi ui;
  const std::vector<SourceRow> rows = WaypointRows();
  CImportGpxDlg dialog(rows);
  GpxLayerOptions options;
  options.kind = 1;
  options.layerNames[0] = "駅_wpt.gen";
  dialog.SetGpxItems(options, {"name", "cmt", "desc", "type", "sym", "ele", "time", "日付", "時刻",
                               "kpw:ImageSrc", "kpw:Url", "kpw:Keywords"});
  EXPECT_EQ(dialog.windowTitle().toStdString(), "ウェイポイント→ 点データ 駅_wpt.gen に読み込み");
  // Colours have red in the lowest byte. 0x0000FF is thus red, and the 0x4080FF expected for lines
  // is red 255, green 128, blue 64.
  EXPECT_EQ(dialog.ColourButton()->GetColour(), 0x0000FFu) << "red";
  // The dialog is never shown, so isVisible() would be false for its children in either case.
  // isVisibleTo() tells whether the control would appear once the dialog does.
  EXPECT_TRUE(dialog.Mark()->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.LineStyles()->isVisibleTo(&dialog));
  EXPECT_EQ(dialog.findChild<QLineEdit*>("1121")->text().toStdString(), "1/2");
  EXPECT_EQ(Cell(dialog.SourceList(), 0, 1), "東京駅");

  // Stepping wraps both ways.
  dialog.OnPrevious();
  // Going back from row 0 of two lands on row 1, shown as "2/2"; the next step forward returns to
  // row 0. The counter shows the row number plus one.
  EXPECT_EQ(dialog.findChild<QLineEdit*>("1121")->text().toStdString(), "2/2");
  EXPECT_EQ(Cell(dialog.SourceList(), 0, 1), "皇居");
  dialog.OnNext();
  EXPECT_EQ(dialog.CurrentRow(), 0);

  // Without a chosen attribute item the assignment is refused.
  dialog.AttributeList()->clearSelection();
  dialog.OnAssign();
  EXPECT_EQ(ui.Texts().back(), "Vandrelokの項目を選択して下さい。");
  dialog.OnClear();
  EXPECT_EQ(ui.Texts().back(), "Vandrelokの項目を選択して下さい。");
  // Keyword (3) gets cmt (1); then the selection moves on to content, which is cleared.
  dialog.AttributeList()->selectRow(3);
  // The assignment joins the selected rows of the two lists: attribute row 3 with source row 1, so
  // entry 3 of the mapping becomes 1.
  dialog.SourceList()->selectRow(1);
  dialog.OnAssign();
  EXPECT_EQ(Cell(dialog.AttributeList(), 3, 1), "cmt");
  // Nothing is selected anew before this call. It clears row 4, which held desc, only because
  // OnAssign() moved the selection on from row 3.
  dialog.OnClear();
  EXPECT_EQ(Cell(dialog.AttributeList(), 4, 1), "");
  dialog.SourceList()->clearSelection();
  dialog.AttributeList()->selectRow(0);
  // The attribute item is chosen this time, so the refusal is about the missing GPX item. Item 0
  // keeps its default, as the 0 at the start of the expected mapping confirms.
  dialog.OnAssign();
  EXPECT_EQ(ui.Texts().back(), "GPXファイルの項目を選択して下さい。");

  // A vector mark brings its colour and greys the button; an ordinary mark frees it.
  dialog.OnMarkChanged(10001);
  EXPECT_FALSE(dialog.ColourButton()->isEnabled());
  EXPECT_NE(dialog.ColourButton()->GetColour(), 0x0000FFu);
  dialog.OnMarkChanged(3);
  EXPECT_TRUE(dialog.ColourButton()->isEnabled());
  // The mark is set on the control itself, and this is the code that Style() returns after OK.
  dialog.Mark()->SetCode(3);

  dialog.OnOk();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // Column numbers per attribute item, -1 for none. Entry 3 is the cmt assigned by hand and entry
  // 4 the cleared desc; the others are defaults, such as 9 for kpw:ImageSrc and 6 for time.
  const std::array<std::int32_t, 9> expected{0, 7, 4, 1, -1, 9, 10, 6, 8};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(dialog.Mapping().source[static_cast<std::size_t>(i)], expected[static_cast<std::size_t>(i)]) << i;
  EXPECT_EQ(dialog.Mapping().source[AttributeMapping::kColour], -1);
  EXPECT_EQ(dialog.Style(), 3);
}

TEST(CImportGpxDlg, LinesTakeTheThirdLineStyle) {
  const std::vector<SourceRow> rows;
  CImportGpxDlg dialog(rows);
  GpxLayerOptions options;
  options.kind = 3;
  dialog.SetGpxItems(options, {"name", "cmt", "desc", "type", "number", "time", "日付", "時刻"});
  EXPECT_FALSE(dialog.Mark()->isVisibleTo(&dialog));
  EXPECT_TRUE(dialog.LineStyles()->isVisibleTo(&dialog));
  EXPECT_EQ(dialog.ColourButton()->GetColour(), 0x4080FFu);
  // With no rows the counter still starts at 1, and CurrentRow() stays 0 when stepping.
  EXPECT_EQ(dialog.findChild<QLineEdit*>("1121")->text().toStdString(), "1/0");
  dialog.OnNext();  // no rows: nothing to step
  EXPECT_EQ(dialog.CurrentRow(), 0);
  dialog.OnOk();
  EXPECT_EQ(dialog.GeometryKind(), 2);
  // A second combo is filled from the same source and read at index 2, so the test follows the
  // list of line styles and doesn't fix a style code.
  QComboBox reference;
  ComboLine().Fill(&reference);
  EXPECT_EQ(dialog.Style(), reference.itemData(2).toInt());
}

TEST(CImportGpxPolDlg, StartingStylesAndResult) {
  const std::vector<SourceRow> rows;
  CImportGpxPolDlg dialog(rows);
  GpxLayerOptions options;
  options.kind = 7;
  dialog.SetGpxItems(options, {"name", "cmt", "desc", "type", "number", "time", "日付", "時刻"});
  EXPECT_EQ(dialog.FillCombo()->currentIndex(), 6);
  EXPECT_EQ(dialog.BoundaryCombo()->currentIndex(), 1);
  // Only the boundary is changed. The result then shows one value as it opened, fill pattern 6,
  // beside one that was set, boundary style 4; both equal the combo index.
  dialog.BoundaryCombo()->setCurrentIndex(4);
  dialog.OnOk();
  EXPECT_EQ(dialog.FillColour(), 0xC0C0C0u);
  EXPECT_EQ(dialog.BoundaryColour(), 0xA0A0A0u);
  EXPECT_EQ(dialog.FillPattern(), 6);
  EXPECT_EQ(dialog.BoundaryStyle(), 4);
  EXPECT_EQ(dialog.Mapping().source[0], 0);
  EXPECT_EQ(dialog.Mapping().source[3], 4) << "keyword from number";
}

// --- GPX export ---------------------------------------------------------------------------

TEST(CExportGpxDlg, OutputsDefaultMappingsAndRows) {
  platform::ScopedRecordingUi ui;
  Gen points;
  layerfixtures::MakePointLayer(points);
  GpxLayerOptions options;
  CExportGpxDlg dialog(options, points);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "GPXファイルに書き出し");
  EXPECT_TRUE(dialog.Output(CExportGpxDlg::kWaypoints)->isChecked());
  EXPECT_FALSE(dialog.OrderCheck()->isEnabled()) << "no attribute list window";
  EXPECT_EQ(dialog.Kind(), 8);
  EXPECT_EQ(dialog.GpxItems(), (std::vector<std::string>{"name", "cmt", "desc", "type", "sym", "ele", "time"}));
  // One entry per GPX item, holding the attribute item counted from 1, with 0 for none. Name takes
  // item 1, cmt nothing, desc item 5. The options filled by OK count from 0 and use -1 for none,
  // so each number is one lower there.
  EXPECT_EQ(dialog.OpenMapping(), (std::vector<int>{1, 0, 5, 0, 3, 4, 8}));
  EXPECT_EQ(dialog.Counter()->text().toStdString(), "1/3");
  EXPECT_EQ(Cell(dialog.AttributeList(), 0, 1), "点1");
  dialog.OnPrevious();
  EXPECT_EQ(Cell(dialog.AttributeList(), 0, 1), "点3");

  // A manual assignment is dropped by a change of output and back.
  dialog.GpxList()->selectRow(1);
  dialog.AttributeList()->selectRow(6);
  // GPX row 1 is cmt and attribute row 6 is item 7 when counted from 1, so the entry goes from 0
  // to 7. The GPX list then shows that item's title beside cmt.
  dialog.OnAssign();
  EXPECT_EQ(dialog.OpenMapping()[1], 7);
  EXPECT_EQ(Cell(dialog.GpxList(), 1, 1), "リンクファイル");
  // click() emits clicked() as a user's press does, whereas setChecked() would not.
  dialog.Output(CExportGpxDlg::kTrack)->click();
  EXPECT_EQ(dialog.Kind(), 10);
  EXPECT_EQ(dialog.GpxItems(), (std::vector<std::string>{"ele", "time", "speed"}));
  // The mapping is rebuilt for the three track items. Speed takes item 5, the one desc uses for
  // waypoints, matching the import, where speed goes to the same item.
  EXPECT_EQ(dialog.OpenMapping(), (std::vector<int>{4, 8, 5}));
  dialog.Output(CExportGpxDlg::kWaypoints)->click();
  EXPECT_EQ(dialog.OpenMapping(), (std::vector<int>{1, 0, 5, 0, 3, 4, 8}));

  // A GPX item chosen but no attribute item: refused.
  dialog.GpxList()->selectRow(0);
  dialog.AttributeList()->clearSelection();
  dialog.OnAssign();
  EXPECT_EQ(ui.Texts().back(), "Vandrelokの項目を選択して下さい。");
  dialog.GpxList()->clearSelection();
  // Clearing needs only a GPX item, so its absence is what gets reported.
  dialog.OnClear();
  EXPECT_EQ(ui.Texts().back(), "GPXファイルの項目を選択して下さい。");

  dialog.Output(CExportGpxDlg::kRoute)->click();
  dialog.OnOk();
  // The kind depends on output and geometry: for points waypoints give 8, the route 9 and the
  // track 10, while the track of a line layer gives 12. The fields below are the route's defaults
  // less one, for instance time 8 stored as 7.
  EXPECT_EQ(options.kind, 9);
  EXPECT_EQ(options.name, 0);
  EXPECT_EQ(options.cmt, -1);
  EXPECT_EQ(options.desc, 4);
  EXPECT_EQ(options.sym, 2);
  EXPECT_EQ(options.ele, 3);
  EXPECT_EQ(options.time, 7);
  EXPECT_EQ(options.speed, -1);
  ASSERT_EQ(dialog.Rows().size(), 3u);
  // Rows are counted from 0 but objectIndex from 1, so the third row names object 3.
  EXPECT_EQ(dialog.Rows()[2].objectIndex, 3);
}

// The order box switches to the attribute list's rows, in the list's order.
TEST(CExportGpxDlg, TheOrderBoxTakesTheAttributeListsRows) {
  Gen points;
  layerfixtures::MakePointLayer(points);
  // Object 3 comes before object 1 and object 2 is left out. The count thus shows that the
  // selection is taken over, and the titles show that the order is.
  std::vector<AttrListRow> listed(2);
  listed[0].row = 1;
  listed[0].objectIndex = 3;
  listed[1].row = 2;
  listed[1].objectIndex = 1;
  GpxLayerOptions options;
  // Handing over a list is what enables the order box; the box still opens unticked.
  CExportGpxDlg dialog(options, points, nullptr, &listed);
  ASSERT_TRUE(dialog.OrderCheck()->isEnabled());
  EXPECT_FALSE(dialog.OrderCheck()->isChecked());
  EXPECT_EQ(dialog.Counter()->text().toStdString(), "1/3") << "every object until the box is ticked";
  dialog.OrderCheck()->click();
  EXPECT_EQ(dialog.Counter()->text().toStdString(), "1/2");
  EXPECT_EQ(Cell(dialog.AttributeList(), 0, 1), "点3") << "the list's first row";
  dialog.OnNext();
  EXPECT_EQ(Cell(dialog.AttributeList(), 0, 1), "点1");
  dialog.OnOk();
  ASSERT_EQ(dialog.Rows().size(), 2u);
  EXPECT_EQ(dialog.Rows()[0].objectIndex, 3);
  EXPECT_EQ(dialog.Rows()[1].objectIndex, 1);
  // OK closes the dialog but the object lives on, and Rows() follows the box again.
  dialog.OrderCheck()->click();
  EXPECT_EQ(dialog.Rows().size(), 3u) << "unticked: every object in object order";
}

TEST(CExportGpxDlg, LineLayersAndEmptyLayers) {
  Gen lines;
  layerfixtures::MakeLineLayer(lines);
  GpxLayerOptions options;
  CExportGpxDlg dialog(options, lines);
  EXPECT_FALSE(dialog.Output(CExportGpxDlg::kWaypoints)->isEnabled());
  EXPECT_TRUE(dialog.Output(CExportGpxDlg::kTrack)->isChecked());
  EXPECT_EQ(dialog.GpxItems(), (std::vector<std::string>{"name", "cmt", "desc", "type", "number"}));
  // The line items have number in place of sym, ele and time. Type takes item 3 and number item 4,
  // stored as 2 and 3 after OK.
  EXPECT_EQ(dialog.OpenMapping(), (std::vector<int>{1, 0, 5, 3, 4}));
  dialog.OnOk();
  EXPECT_EQ(options.kind, 12);
  EXPECT_EQ(options.number, 3);
  EXPECT_EQ(options.type, 2);

  Gen empty;
  // The geometry is set by hand, since no objects are added that could show it.
  empty.SetGeometryKind(kKindPoint);
  GpxLayerOptions none;
  CExportGpxDlg nothing(none, empty);
  EXPECT_EQ(nothing.Counter()->text().toStdString(), "1/0");
  // The titles in column 0 are filled even without an object; only the values beside them stay
  // empty.
  EXPECT_EQ(Cell(nothing.AttributeList(), 0, 0), "タイトル");
  EXPECT_EQ(Cell(nothing.AttributeList(), 0, 1), "");
  nothing.OnNext();
  EXPECT_EQ(nothing.CurrentRow(), 0);
}

// --- KML options --------------------------------------------------------------------------

TEST(CExportKmlDlg, DefaultsOpenAsTheyShould) {
  KmlExportOptions options;
  CExportKmlDlg dialog(options, true);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Google Earth KML");
  EXPECT_TRUE(dialog.Shown(3)->isChecked());
  EXPECT_TRUE(dialog.Bold(3)->isChecked());
  EXPECT_TRUE(dialog.Shown(4)->isChecked());
  EXPECT_FALSE(dialog.Bold(4)->isChecked());
  EXPECT_FALSE(dialog.Shown(0)->isChecked());
  EXPECT_TRUE(dialog.WebMapLink()->isChecked());
  EXPECT_EQ(dialog.ImageSizeCombo()->currentText().toStdString(), "240");
  EXPECT_EQ(dialog.LabelCombo()->currentText().toStdString(), "タイトル");
  EXPECT_EQ(dialog.LabelScaleEdit()->text().toStdString(), "1.0");
  EXPECT_EQ(dialog.LabelColourButton()->GetColour(), 0xFFFFFFu);

  KmlExportOptions odd;
  // Neither value is among the choices: 500 falls back to 240, while label item 7 leaves the combo
  // without a selection. OK writes back what the controls hold, so the options end up with 240 and
  // -1.
  odd.maxImageSize = 500;
  odd.labelItem = 7;
  CExportKmlDlg other(odd, true);
  EXPECT_EQ(other.ImageSizeCombo()->currentText().toStdString(), "240");
  EXPECT_EQ(other.LabelCombo()->currentIndex(), -1);
  other.OnOk();
  EXPECT_EQ(odd.labelItem, -1);
  EXPECT_EQ(odd.maxImageSize, 240);
}

TEST(CExportKmlDlg, ScalesBoldAndLineLayers) {
  KmlExportOptions options;
  CExportKmlDlg dialog(options, true);
  struct Case {
    const char* typed;
    const char* shown;
  };
  // Scales are held to 0 through 4. A value outside is replaced by the limit with one decimal, so
  // 5 becomes "4.0"; one inside keeps its text as typed, hence "4" and not "4.0".
  for (const Case& c : {Case{"5", "4.0"}, Case{"-2", "0.0"}, Case{"2.5", "2.5"}, Case{"4", "4"}}) {
    dialog.LabelScaleEdit()->setText(c.typed);
    // setText() doesn't emit editingFinished(), so the handler is called directly.
    dialog.OnScaleEdited(dialog.LabelScaleEdit());
    EXPECT_EQ(dialog.LabelScaleEdit()->text().toStdString(), c.shown) << c.typed;
  }
  // Bold of keyword forces shown; unchecking shown clears bold.
  dialog.Shown(2)->setChecked(false);
  dialog.Bold(2)->setChecked(true);
  // setChecked() emits no clicked(), so the handler is called by hand, after the box has its new
  // state as it would be after a real click.
  dialog.OnBoldClicked(2);
  EXPECT_TRUE(dialog.Shown(2)->isChecked());
  dialog.Shown(3)->setChecked(false);
  dialog.OnShownClicked(3);
  EXPECT_FALSE(dialog.Bold(3)->isChecked());
  dialog.SymbolScaleEdit()->setText("2.5");
  dialog.ImageSizeCombo()->setCurrentIndex(5);
  dialog.LabelCombo()->setCurrentIndex(3);
  dialog.WebMapLink()->setChecked(false);
  dialog.OnOk();
  EXPECT_EQ(options.labelScale, 4.0);
  EXPECT_EQ(options.symbolScale, 2.5);
  EXPECT_EQ(options.maxImageSize, 1024);
  EXPECT_EQ(options.labelItem, 3);
  EXPECT_EQ(options.webMapLink, 0);
  // Each entry is 0 for hidden, 1 for shown and 3 for shown in bold, so bold adds 2. Item 2 was
  // forced to shown by its bold box, item 3 lost both, and item 4 keeps its default.
  EXPECT_EQ(options.descriptionItems, (std::array<std::int32_t, 7>{0, 0, 3, 0, 1, 0, 0}));

  // A line layer shows no label colour or scales, and OK leaves them as they were.
  KmlExportOptions line;
  // Both values differ from the defaults, so OK writing the hidden controls back would be noticed.
  line.labelColour = 0x123456;
  line.labelScale = 3.0;
  CExportKmlDlg lines(line, false);
  EXPECT_FALSE(lines.LabelColourButton()->isVisibleTo(&lines));
  EXPECT_FALSE(lines.LabelScaleEdit()->isVisibleTo(&lines));
  EXPECT_FALSE(lines.findChild<QWidget*>("1171")->isEnabled());
  lines.OnOk();
  EXPECT_EQ(line.labelColour, 0x123456u);
  EXPECT_EQ(line.labelScale, 3.0);
  EXPECT_EQ(line.symbolScale, 1.0);

  // Escape does not close it; Enter in an edit does not either.
  CExportKmlDlg keys(options, true);
  // The dialog has to be visible first, or staying open would prove nothing.
  keys.show();
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // sendEvent() delivers at once and doesn't take ownership, so the event can live on the stack
  // and no event loop is needed. By default QDialog closes on Escape and presses its default
  // button on Enter.
  QCoreApplication::sendEvent(&keys, &escape);
  EXPECT_TRUE(keys.isVisible());
  keys.LabelScaleEdit()->setFocus();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(&keys, &enter);
  EXPECT_TRUE(keys.isVisible());
}

// Dialog 323: the name from a dBase field or an attribute item, the fields of the balloon's
// table and its width.
TEST(CExportKmlDlg2, NameSourceFieldsAndTableWidth) {
  Dbase table;
  const std::vector<DbaseField> fields = {DbaseField::Make("A", 'C', 5, 0), DbaseField::Make("B", 'C', 5, 0),
                                          DbaseField::Make("C", 'C', 5, 0), DbaseField::Make("D", 'C', 5, 0),
                                          DbaseField::Make("E", 'C', 5, 0)};
  std::vector<int> none(fields.size(), -1);
  // The field list, the name combo and the checks below need these five fields, so the test stops
  // here if they can't be set up.
  ASSERT_TRUE(table.RestructureFields(fields, none));
  KmlExportOptions options;
  // Source 1 is the attribute items and 0 the dBase fields. Label item 9 lies beyond both lists,
  // seven items and five fields, so either source has to fall back to its first entry.
  options.labelSource = 1;
  options.labelItem = 9;
  options.dbfFields = {1, 3, 8};
  CExportKmlDlg2 dialog(options, false, table);
  EXPECT_EQ(dialog.objectName(), "323");
  EXPECT_TRUE(dialog.AttributeSource()->isChecked());
  EXPECT_EQ(dialog.LabelCombo()->count(), 7);
  EXPECT_EQ(dialog.LabelCombo()->currentIndex(), 0) << "item 9 is no attribute item: the first";
  EXPECT_EQ(dialog.TableWidthEdit()->text().toStdString(), "300");
  ASSERT_EQ(dialog.DbfList()->count(), 5);
  std::vector<int> checked;
  for (int i = 0; i < 5; ++i) {
    if (dialog.DbfList()->item(i)->checkState() == Qt::Checked) checked.push_back(i);
  }
  EXPECT_EQ(checked, (std::vector<int>{1, 3})) << "field 8 lies beyond the table";

  // With labelItem 9 and five fields, switching to the dBase source selects the first field.
  dialog.DbfSource()->click();
  EXPECT_EQ(dialog.LabelCombo()->count(), 5);
  EXPECT_EQ(dialog.LabelCombo()->currentText().toStdString(), "A");
  dialog.LabelCombo()->setCurrentIndex(2);
  // Button 1072 ticks the whole field list. Unticking field 0 afterwards leaves 1 to 4, counted
  // from 0; the old entry 8 is gone, since the result is made from the list's ticks.
  dialog.findChild<QPushButton*>("1072")->click();
  dialog.DbfList()->item(0)->setCheckState(Qt::Unchecked);
  dialog.TableWidthEdit()->setText("x");
  dialog.OnOk();
  EXPECT_EQ(options.labelSource, 0);
  EXPECT_EQ(options.labelItem, 2);
  EXPECT_EQ(options.dbfFields, (std::vector<std::int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(options.tableWidth, 0) << "a width that is no number reads as 0";

  // Button 1073 unticks the whole list. The second OK replaces the earlier result, so the fields
  // become empty and are not added to.
  dialog.findChild<QPushButton*>("1073")->click();
  dialog.TableWidthEdit()->setText("512");
  dialog.OnOk();
  EXPECT_TRUE(options.dbfFields.empty());
  EXPECT_EQ(options.tableWidth, 512);
}

}  // namespace
