// Graphs through the program: the graph lines of work files read and written again, the
// commands 32891 and 32892 with their states, and the graph settings dialog worked as the
// user works it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/CommandTarget.h"
#include "app/document/UserLayerManager.h"
#include "common/MercatorDisplay.h"
#include "draw/GenDraw.h"
#include "layers/Gen.h"
#include "platform/Settings.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/app/StartedAppTest.h"
#include "tests/app/ViewPixels.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TestSupport.h"
#include "thematic/ui/CGraphDlg.h"

namespace {

namespace fs = std::filesystem;
using platform::Settings;

constexpr int kGraphShow = 32891;
constexpr int kGraphHide = 32892;
// Two font groups of seven values each. The first is read back as the title font (height -20) and
// the second as the item font (text colour 65280), so they differ in each place the tests look at.
const std::string kStyles = "-20,700,1,128,IPAGothic,255,16777215,-16,400,0,128,IPAPGothic,65280,0";

// Each test begins with the program already running, since SetUp calls Start itself. Work files
// and layers are written to the fixture's temporary folder and reach the document by being opened
// from there.
class GraphsApp : public StartedAppTest {
 protected:
  void SetUp() override {
    StartedAppTest::SetUp();
    Start();
  }

  UserLayerManager& Users() { return app_->Document()->Users(); }
  CKivDoc& Doc() { return *app_->Document(); }

  // Three points whose attribute fields 1-8 (list columns 2-9) hold point × column; field 7
  // (column 8) of the third point is negative.
  Gen* PointLayer() {
    // This local layer serves only to write p.gen. The pointer returned belongs to the layer the
    // document opened from that file, so it stays good after the local one is gone.
    Gen layer;
    layerfixtures::MakePointLayer(layer);
    for (int i = 1; i <= 3; ++i) {
      // The list column is the field index plus one, because column 0 is the user id. Point 2,
      // field 3 therefore holds 2 × 4 = 8, which lets a test work out its legend sums from the row
      // numbers.
      for (int f = 1; f <= 8; ++f) layer.GetAttributes(i)->fields[static_cast<std::size_t>(f)] = std::to_string(i * (f + 1));
    }
    // Field 7 is list column 8, which would otherwise hold 3 × 8 = 24. One negative value in a
    // single point is enough to make the whole column unusable for graphs.
    layer.GetAttributes(3)->fields[7] = "-5";
    const fs::path path = dir_.path() / "p.gen";
    EXPECT_EQ(layer.Save(path.string()), kResultSuccess);
    EXPECT_TRUE(Users().OpenUserLayers({path.string()}));
    return dynamic_cast<Gen*>(Users().EditLayer());
  }
  // The layer must have a GenDraw as its drawer, since the result of the cast is dereferenced at
  // once.
  GenDraw& Drawer(Gen& layer) { return *dynamic_cast<GenDraw*>(layer.Drawer()); }

  // Writes the lines as CP932 with CRLF ends and opens the result. The work file lies in the
  // folder where the tests save p.gen, so a GenFile line can give the bare file name. A second
  // call overwrites w.wrk and opens it afresh.
  void Open(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += platform::Cp932FromUtf8(line) + "\r\n";
    testsupport::WriteFileBytes(dir_ / "w.wrk", text);
    Doc().OpenWorkFile((dir_ / "w.wrk").string());
  }
  void Run(int command) { app_->Frame()->Router().Execute(command); }
  CommandUI State(int command) { return app_->Frame()->Router().Update(command); }

};

TEST_F(GraphsApp, AGraph3LineShowsTheGraphsAndIsWrittenBackTheSame) {
  Gen layer;
  layerfixtures::MakePointLayer(layer);
  // Field 2 is list column 3, the first item of the graph line below. The second item is column 0,
  // the user id.
  for (int i = 1; i <= 3; ++i) layer.GetAttributes(i)->fields[2] = std::to_string(10 * i);
  ASSERT_EQ(layer.Save((dir_ / "p.gen").string()), kResultSuccess);
  // A hidden legend window (state 2) with its rectangle, two items, the styles.
  const std::string graph3 =
      "Graph3=2,30,40,230,240,0,2,0,35,12,200,255,2,0,\"人口, 世帯\",\"人\",\"30\",\"15\",3,255,0,65280," + kStyles;
  platform::ScopedRecordingUi ui;
  Open({"GenFile=p.gen", graph3});
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(ui.shown().empty()) << ui.shown().front().text;
  Gen& read = *dynamic_cast<Gen*>(Users().Layers()[0].get());
  GenDraw& drawer = Drawer(read);
  ASSERT_TRUE(drawer.GraphsShown());
  EXPECT_EQ(drawer.GraphSettings().count, 2);
  // The title holds a comma inside its quotes, so this also shows that the line is not simply
  // split at commas.
  EXPECT_EQ(drawer.GraphSettings().title, "人口, 世帯");
  EXPECT_EQ(drawer.GraphEntries().size(), 3u) << "columns 3 and 0 of every point";
  EXPECT_TRUE(Users().IsEditLayerGraphShown());
  FontInfo title;
  FontInfo items;
  Doc().GetGraphLegendFonts(&title, &items);
  EXPECT_EQ(title.font.height, -20);
  EXPECT_EQ(items.textColor, 65280u);

  // The hidden legend window takes the rectangle at its top-left corner, fitted to the
  // picture's proportion: the line comes back with the fitted rectangle.
  const std::array<int, 5> place = drawer.LegendWindows()->LegendPlace(ThematicLegend::kGraph);
  EXPECT_EQ(place[0], 2);
  EXPECT_EQ(place[1], 30);
  EXPECT_EQ(place[2], 40);
  // Only the right and bottom edges may differ from what was read. The text from ",0,2,0,35" on is
  // taken over from the original line, so every value after the rectangle must come back exactly.
  const std::string written = "Graph3=2,30,40," + std::to_string(place[3]) + "," + std::to_string(place[4]) +
                              graph3.substr(graph3.find(",0,2,0,35"));
  const std::string saved = Doc().FormatWorkFile((dir_ / "w.wrk").string());
  EXPECT_NE(saved.find(platform::Cp932FromUtf8(written) + "\r\n"), std::string::npos) << saved;
  // The two searches would also agree if the key were absent, but the check above has already
  // required the line to be there.
  EXPECT_EQ(saved.find("Graph3="), saved.rfind("Graph3=")) << "written once, not kept besides";
}

TEST_F(GraphsApp, DamagedAndOlderGraphLines) {
  Gen layer;
  layerfixtures::MakePointLayer(layer);
  for (int i = 1; i <= 3; ++i) layer.GetAttributes(i)->fields[2] = std::to_string(1000 * i);
  ASSERT_EQ(layer.Save((dir_ / "p.gen").string()), kResultSuccess);
  // The thirteenth value is the item count, here 17, and the loop supplies 17 matching column and
  // colour pairs. The line is thus complete, and it is the count itself that is refused.
  std::string seventeen = "Graph3=0,0,0,0,0,0,0,0,40,15,255,0,17,0,,\"\",\"\",\"\",";
  for (int i = 0; i < 17; ++i) seventeen += "3,255,";
  platform::ScopedRecordingUi ui;
  Open({"GenFile=p.gen", seventeen});
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_NE(ui.shown()[0].text.find("2 行目: グラフの項目数が範囲外"), std::string::npos) << ui.shown()[0].text;
  // A refused graph line does not cost the layer: it is still opened and is the edit layer, only
  // without graphs.
  EXPECT_FALSE(Drawer(*dynamic_cast<Gen*>(Users().EditLayer())).GraphsShown());

  // Graph1 of the third attribute column (field 2) without legend values: computed.
  Open({"GenFile=p.gen", "Graph1=0,0,255,255,80,3,人,0,0,0,0,0"});
  GenDraw& drawer = Drawer(*dynamic_cast<Gen*>(Users().EditLayer()));
  ASSERT_TRUE(drawer.GraphsShown());
  EXPECT_EQ(drawer.GraphSettings().size, 40);
  // Column 3 holds 1000, 2000 and 3000, so the computed maximum is 3000 and the middle value is a
  // quarter of it, 750. The size 80 in the older line is read as 40.
  EXPECT_EQ(drawer.GraphSettings().legendMax, "3000");
  EXPECT_EQ(drawer.GraphSettings().legendMid, "750");
  // A Graph1 line is saved in the Graph3 form, with one item and the computed legend values now
  // written out.
  const std::string saved = Doc().FormatWorkFile((dir_ / "w.wrk").string());
  EXPECT_NE(saved.find("Graph3=0,0,0,0,0,0,0,0,40,15,255,12632256,1,0,,\"" + platform::Cp932FromUtf8("人") +
                       "\",\"3000\",\"750\",3,255,"),
            std::string::npos)
      << saved;
}

TEST_F(GraphsApp, CommandsFollowTheEditLayerAndTheDialogShowsAndHidesGraphs) {
  platform::ScopedRecordingUi ui;
  EXPECT_FALSE(State(kGraphShow).enabled()) << "no user layer";
  Gen* layer = PointLayer();
  ASSERT_NE(layer, nullptr);
  EXPECT_TRUE(State(kGraphShow).enabled());
  EXPECT_FALSE(State(kGraphShow).checked());
  EXPECT_FALSE(State(kGraphHide).enabled());

  // The handler has to be registered before Run, because the command does not return until its
  // modal dialog has been closed. The accept at the end is what lets Run come back.
  testsupport::OnDialog("451", [](QWidget* w) {
    auto* dialog = static_cast<CGraphDlg*>(w);
    auto* fields = dialog->findChild<QListWidget*>("1012");
    // Row numbers in the field list are column numbers, so rows 3 and 5 become items 3 and 5 in
    // the settings.
    fields->item(3)->setSelected(true);
    fields->item(5)->setSelected(true);
    dialog->OnAdd();
    dialog->accept();
  });
  Run(kGraphShow);
  GenDraw& drawer = Drawer(*layer);
  ASSERT_TRUE(drawer.GraphsShown());
  EXPECT_EQ(drawer.GraphSettings().count, 2);
  EXPECT_EQ(drawer.GraphSettings().item[0], 3);
  EXPECT_EQ(drawer.GraphSettings().item[1], 5);
  EXPECT_EQ(drawer.GraphSettings().legendMax, "24") << "3 × 3 + 3 × 5";
  EXPECT_TRUE(State(kGraphShow).checked());
  EXPECT_TRUE(State(kGraphHide).enabled());
  EXPECT_TRUE(Users().IsEditLayerGraphShown()) << "the editing tools are off now";

  // The largest pie is red and yellow on the map.
  layer->CalcExtent();
  app_->View()->Track()->ZoomToExtent({139.0, 35.0, 140.5, 36.0});
  // The new extent is drawn before the picture is taken, so that the pixels read below belong to
  // this zoom.
  QApplication::processEvents();
  app_->View()->viewport()->repaint();
  const QImage shot = app_->View()->viewport()->grab().toImage();
  // Point 3 has the values 9 and 15, in all 24. Red gets 9/24 of the circle, 135 degrees, and
  // yellow the other 225. The samples 15 pixels to either side of the centre fall into one colour
  // each.
  const QPoint at = viewpixels::Pixel(*app_->View(), 139.5 + 0.75, 35.5 - 0.375);
  EXPECT_EQ(shot.pixel(at.x() + 15, at.y() + 1), qRgb(240, 40, 40)) << "red sweeps the right half";
  EXPECT_EQ(shot.pixel(at.x() - 15, at.y() - 1), qRgb(255, 235, 80)) << "yellow the left";

  Run(kGraphHide);
  EXPECT_FALSE(drawer.GraphsShown());
  EXPECT_EQ(drawer.GraphSettings().count, 2) << "the settings stay for the next dialog";
  EXPECT_FALSE(State(kGraphHide).enabled());
}

TEST_F(GraphsApp, DialogAddsColoursChecksValuesAndCancelRestores) {
  platform::ScopedRecordingUi ui;
  Gen* layer = PointLayer();
  ASSERT_NE(layer, nullptr);
  GenDraw& drawer = Drawer(*layer);
  int redraws = 0;
  {
    // The dialog is built directly and not run modally, so the test can call its handlers one by
    // one. The callback counts redraw requests, and the inner block destroys the dialog before the
    // last checks on the drawer.
    CGraphDlg dialog(*layer, FontInfo{}, FontInfo{}, [&redraws] { ++redraws; });
    auto* fields = dialog.findChild<QListWidget*>("1012");
    ASSERT_EQ(fields->count(), 10) << "UserID and the nine attribute names";
    EXPECT_EQ(fields->item(0)->text().toStdString(), "UserID");
    auto* add = dialog.findChild<QPushButton*>("1072");
    EXPECT_FALSE(add->isEnabled()) << "no field chosen";
    // The button is disabled, but calling the handler directly shows that it checks for an empty
    // selection on its own.
    dialog.OnAdd();
    ASSERT_EQ(ui.shown().size(), 1u);
    EXPECT_EQ(ui.shown()[0].text, "追加する項目を選択して下さい。");

    // Five fields: red, yellow, green, blue, then a random colour of channels 16-255.
    for (int row : {2, 3, 4, 5, 6}) fields->item(row)->setSelected(true);
    dialog.OnAdd();
    // This is a copy, so it keeps the state with five items while the dialog goes on changing.
    const GraphSetting five = dialog.Working();
    ASSERT_EQ(five.count, 5);
    EXPECT_EQ(five.itemColor[0], platform::Rgb(240, 40, 40));
    EXPECT_EQ(five.itemColor[1], platform::Rgb(255, 235, 80));
    EXPECT_EQ(five.itemColor[2], platform::Rgb(140, 230, 50));
    EXPECT_EQ(five.itemColor[3], platform::Rgb(40, 80, 255));
    for (int shift : {0, 8, 16}) {
      const int channel = static_cast<int>((five.itemColor[4] >> shift) & 0xFF);
      EXPECT_GE(channel, 16);
    }
    EXPECT_EQ(five.title, fields->item(2)->text().toStdString()) << "the first field names the graph";
    // The drawer has the items before any preview or OK, so Cancel has a real change to undo.
    EXPECT_EQ(drawer.GraphSettings().count, 5) << "the drawer follows the item list";
    EXPECT_EQ(five.legendMax, "60") << "computed: 3 × (2 + 3 + 4 + 5 + 6)";

    // Field 8 has a negative value: fields before it are added, none after it.
    fields->clearSelection();
    // Column 9 holds 9, 18 and 27 and would be accepted by itself. A count of 6, not 7, shows that
    // adding stops at column 8, while column 0, taken before it, stays.
    for (int row : {0, 8, 9}) fields->item(row)->setSelected(true);
    dialog.OnAdd();
    EXPECT_EQ(dialog.Working().count, 6);
    EXPECT_EQ(dialog.Working().item[5], 0) << "the user id";
    EXPECT_EQ(ui.shown().back().text, fields->item(8)->text().toStdString() + "\n負の数がある項目はグラフ表示できません。");
    fields->clearSelection();
    fields->item(2)->setSelected(true);
    // Column 2 is already an item, so it is refused with its name in the message.
    dialog.OnAdd();
    EXPECT_EQ(ui.shown().back().text, fields->item(2)->text().toStdString() + "\nは設定されています。");

    // Bars must fit the preview less 10 pixels: 6 × 48 = 288 fits 290, 6 × 49 does not.
    auto* type = dialog.findChild<QComboBox*>("1231");
    type->setCurrentIndex(GraphSetting::kBar);
    auto* width = dialog.findChild<QLineEdit*>("1121");
    // Setting the text from code does not count as finished editing, so the test calls the handler
    // itself.
    width->setText("49");
    dialog.OnWidthEdited();
    EXPECT_EQ(width->text().toStdString(), std::to_string(drawer.GraphSettings().width)) << "the applied width again";
    width->setText("48");
    dialog.OnWidthEdited();
    EXPECT_EQ(dialog.Working().width, 48);

    // The legend values are checked: the middle above the maximum, the middle 0; equal passes.
    auto* maxEdit = dialog.findChild<QLineEdit*>("1123");
    auto* midEdit = dialog.findChild<QLineEdit*>("1124");
    maxEdit->setText("10");
    midEdit->setText("20");
    EXPECT_FALSE(dialog.CheckAndApply());
    EXPECT_EQ(ui.shown().back().text, "凡例の最大値は中間値より大きくして下さい。");
    midEdit->setText("0");
    EXPECT_FALSE(dialog.CheckAndApply());
    EXPECT_EQ(ui.shown().back().text, "凡例の値は、正の数にして下さい。");
    midEdit->setText("10");
    EXPECT_TRUE(dialog.CheckAndApply());

    // A preview shows the graphs; Cancel puts the settings and the switch back.
    dialog.OnPreview();
    EXPECT_TRUE(drawer.GraphsShown());
    EXPECT_EQ(redraws, 1);
    dialog.reject();
  }
  EXPECT_FALSE(drawer.GraphsShown());
  // The layer had no graphs before the dialog, so restoring means default settings again: the six
  // items, the width 48 and the legend values are all gone.
  EXPECT_EQ(drawer.GraphSettings(), GraphSetting{});
  // One redraw came from the preview and the second from Cancel, which has to take the previewed
  // graphs off the map.
  EXPECT_EQ(redraws, 2);
}

TEST_F(GraphsApp, DeletingKeepsColoursAndTheFixedSizeNeedsTwoItems) {
  platform::ScopedRecordingUi ui;
  Gen* layer = PointLayer();
  CGraphDlg dialog(*layer, FontInfo{}, FontInfo{}, {});
  auto* fields = dialog.findChild<QListWidget*>("1012");
  auto* items = dialog.findChild<QListWidget*>("1011");
  auto* fixed = dialog.findChild<QCheckBox*>("1021");
  fields->item(2)->setSelected(true);
  dialog.OnAdd();
  EXPECT_FALSE(fixed->isEnabled()) << "one item";
  fields->clearSelection();
  for (int row : {3, 4}) fields->item(row)->setSelected(true);
  dialog.OnAdd();
  EXPECT_TRUE(fixed->isEnabled());
  // Row 0 of the item list is column 2, the first item added and the red one.
  items->item(0)->setSelected(true);
  dialog.OnDelete();
  const GraphSetting g = dialog.Working();
  ASSERT_EQ(g.count, 2);
  EXPECT_EQ(g.item[0], 3);
  EXPECT_EQ(g.itemColor[0], platform::Rgb(255, 235, 80)) << "later items move up with their colours";
  // Clearing first makes sure that only row 6 is offered. Rows 3 and 4 are items already and would
  // be refused as duplicates.
  fields->clearSelection();
  fields->item(6)->setSelected(true);
  dialog.OnAdd();
  // Were the colour chosen by the current count of two, the new item would be green, the colour
  // column 4 already has.
  EXPECT_EQ(dialog.Working().itemColor[2], platform::Rgb(40, 80, 255))
      << "the item counter never goes back: the fourth item added takes the fourth colour";
  dialog.reject();
}

}  // namespace
