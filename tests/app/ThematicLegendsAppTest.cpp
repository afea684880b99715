// The thematic legends in the running program: the colour-class legend made by the
// dialog's OK where the user left the previous one, switched off with the classes, saved as
// a PNG image (read back with PIL) and as the legend of the KML and KMZ export, carried
// through a work file at the same place (shown and hidden), shown and hidden with its layer
// and from the display-items panel; the graph legend's sizing, menu and switching off.
#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/document/DocLayerWindows.h"
#include "app/ui/CLayerDispDlg.h"
#include "app/CMainFrame.h"
#include "app/CommandTarget.h"
#include "app/ui/GenLegendWindows.h"
#include "app/ui/LayerTreeModel.h"
#include "app/document/UserLayerManager.h"
#include "attributes/ui/FieldPickers.h"
#include "draw/GenDraw.h"
#include "draw/controls/ui/CMultiSelTriCheckTreeCtrl.h"
#include "furniture/ui/FurnitureRegistry.h"
#include "layers/Gen.h"
#include "layers/kml/KmlExport.h"
#include "platform/Dc.h"
#include "platform/UiServices.h"
#include "tests/app/StartedAppTest.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TestSupport.h"
#include "thematic/RankSetting.h"
#include "thematic/ui/CGraphNameDlg.h"
#include "thematic/ui/CRankNameDlg.h"
#include "thematic/ui/CRankUniqueDlg.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Click;
using testsupport::OnDialog;

// Command numbers that Run() sends through the main frame's router. The first opens the
// unique-values dialog, so its answers must be registered before the command runs; the second
// takes the colour classes away together with their legend.
constexpr int kRankUnique = 32894;
constexpr int kRankOff = 32895;

// Each test runs against a started program with a main window of known place and size. The
// accessors walk from the document to the first layer, its drawer and its legend windows on every
// call and keep nothing, so they stay right after a work file has replaced the layer or a new OK
// has made the legend again. Pointers a test has stored itself don't have that protection.
class ThematicLegendsApp : public StartedAppTest {
 protected:
  void SetUp() override {
    StartedAppTest::SetUp();
    Start();
    ASSERT_TRUE(started_);
    // A fixed frame keeps the positions used in the tests, such as (420, 230) and (333, 211),
    // inside the main window. The event rounds after show() let the queued show, move and layout
    // events finish before anything is measured.
    app_->Frame()->setGeometry(50, 60, 900, 700);
    app_->Frame()->show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }

  CKivDoc& Doc() { return *app_->Document(); }
  UserLayerManager& Users() { return Doc().Users(); }
  // Needs an open layer: the first entry is taken without a check and must be a Gen, so call this
  // only after OpenClassifiedPoints() or after reading a work file that holds a layer.
  Gen& Layer() { return *dynamic_cast<Gen*>(Users().Layers()[0].get()); }
  GenDraw& Drawer() { return *dynamic_cast<GenDraw*>(Layer().Drawer()); }
  GenLegendWindows& Legends() { return *dynamic_cast<GenLegendWindows*>(Drawer().LegendWindows()); }
  void Run(int command) { app_->Frame()->Router().Execute(command); }
  // For top-level windows only, whose pos() is in screen coordinates. The result counts from the
  // frame widget's corner and undoes move(mapToGlobal(p)), so a legend moved that way reports p
  // again.
  QPoint ClientPos(const QWidget& w) { return app_->Frame()->mapFromGlobal(w.pos()); }
  // Writes the work file without its first line, the main window's own place: reading it
  // would move the main window by its frame on the test screen, which is not the legends'
  // business.
  void WriteWork(const fs::path& path) {
    ASSERT_EQ(Doc().WriteWorkFile(path.string()), kResultSuccess);
    const std::string bytes = testsupport::ReadFileBytes(path);
    // Lines end in CR LF, and the 2 steps over both characters: in "A\r\nB" the find gives 1 and
    // the text kept starts at 3, with "B".
    testsupport::WriteFileBytes(path, bytes.substr(bytes.find("\r\n") + 2));
  }

  // Three points of three values in their first attribute text, classified by unique
  // values through the dialog and its OK.
  void OpenClassifiedPoints() {
    Gen layer;
    layerfixtures::MakePointLayer(layer);
    const char* values[] = {"北", "中", "南"};
    // Objects count from 1 and the array from 0, hence i - 1. Field 0 is the user id, so the texts
    // go into field 1. They all differ, which gives the three classes the tests count on.
    for (int i = 1; i <= 3; ++i) layer.GetAttributes(i)->fields[1] = values[i - 1];
    ASSERT_EQ(layer.Save((dir_ / "p.gen").string()), kResultSuccess);
    // The layer is saved and opened again so that the document has one of its own. Layer() returns
    // that one, not the local object filled above.
    ASSERT_TRUE(Users().OpenUserLayers({(dir_ / "p.gen").string()}));
    ClassifyAgain();
    ASSERT_TRUE(Layer().AreClassesShown());
  }
  void ClassifyAgain() {
    // Handlers come before the action that opens their dialog: the one for 455 before the command,
    // the one for 531 before the key button is pressed inside it. Heading 2 has to stay the
    // attribute text that OpenClassifiedPoints() fills.
    OnDialog("455", [](QWidget* w) {
      OnDialog("531", [](QWidget* picker) { static_cast<FieldPickerDlg*>(picker)->OnHeading(2); });
      static_cast<CRankUniqueDlg*>(w)->OnChooseFirstKey();
      Click(w, "1");
    });
    Run(kRankUnique);
    QApplication::processEvents();
  }
};

TEST_F(ThematicLegendsApp, TheDialogsOkMakesTheLegendWhereThePreviousOneStood) {
  platform::ScopedRecordingUi ui;
  OpenClassifiedPoints();
  CRankNameDlg* legend = Legends().RankWindow();
  ASSERT_NE(legend, nullptr);
  EXPECT_TRUE(legend->isVisible());
  EXPECT_EQ(legend->size(), legend->RankLayout().window);
  EXPECT_EQ(legend->RankLayout().columns.rows, 3);
  // The default place: the main window's client origin, 50 pixels down.
  const QPoint origin = app_->Frame()->centralWidget()->mapTo(app_->Frame(), QPoint(0, 0));
  // ClientPos() counts from the frame widget's corner while the default place counts from the
  // central widget, so its offset is added. With a central widget starting at (0, 60) the legend
  // is expected at (0, 110).
  EXPECT_EQ(ClientPos(*legend), origin + QPoint(0, CRankNameDlg::kFirstOffset));
  EXPECT_EQ(Doc().Furniture().FindThematicLegendWindow(legend), legend) << "printing and images find it";

  legend->move(app_->Frame()->mapToGlobal(QPoint(420, 230)));
  ClassifyAgain();
  // Fetched anew, because the second OK may have put another window in place of the first.
  CRankNameDlg* again = Legends().RankWindow();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(ClientPos(*again), QPoint(420, 230));

  // A minimised legend comes back at its default place.
  again->showMinimized();
  QApplication::processEvents();
  // Not every window system minimises on request. Where it doesn't, there is no minimised legend
  // to test and this part is passed over.
  if (again->isMinimized()) {
    ClassifyAgain();
    ASSERT_NE(Legends().RankWindow(), nullptr);
    EXPECT_EQ(ClientPos(*Legends().RankWindow()), origin + QPoint(0, CRankNameDlg::kFirstOffset));
  }

  // Off: the window goes with the classes; off again leaves everything alone.
  Run(kRankOff);
  EXPECT_EQ(Legends().RankWindow(), nullptr);
  EXPECT_FALSE(Drawer().HideRankDisplay());
  EXPECT_TRUE(ui.Texts().empty());
}

TEST_F(ThematicLegendsApp, SavedPictureIsAPngOfTheWindowsSize) {
  if (!testsupport::HaveTool(testsupport::kPython)) GTEST_SKIP() << "python3 missing";
  platform::ScopedRecordingUi ui;
  OpenClassifiedPoints();
  CRankNameDlg* legend = Legends().RankWindow();
  ASSERT_NE(legend, nullptr);
  const RankSetting& rank = *Layer().GetRankSetting();
  // Prints one line with format, size and mode, then 1 or 0 for each colour argument. Colours come
  // as numbers with red in the lowest byte: 255 becomes (255, 0, 0) and 65280 becomes (0, 255, 0).
  // The match is exact, so a blended shade doesn't count.
  const char* program = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
print(im.format, im.size[0], im.size[1], im.mode)
rgb = im.convert('RGB')
colours = set(rgb.getdata())
for c in sys.argv[2:]:
    v = int(c)
    print(1 if (v & 255, (v >> 8) & 255, (v >> 16) & 255) in colours else 0)
)";
  // The first argument is the picture's path and the class colours follow, in the order the script
  // reads them. The path is replaced further down for the second picture.
  std::vector<std::string> args{(dir_ / "legend.png").string()};
  for (int i = 0; i < rank.count; ++i) args.push_back(std::to_string(rank.colors[static_cast<std::size_t>(i)]));
  ASSERT_EQ(legend->SaveImage(args[0]), kResultSuccess);
  std::string expected = "PNG " + std::to_string(legend->width()) + " " + std::to_string(legend->height()) + " RGB\n";
  for (int i = 0; i < rank.count; ++i) expected += "1\n";
  EXPECT_EQ(testsupport::RunPython(program, args).out, expected) << "every class colour is on the picture";

  // An enlarged window saves the natural picture stretched to its size.
  legend->PlaceAt(QRect(legend->pos(), legend->size() * 2));
  ASSERT_TRUE(legend->UsesEnlargedPicture());
  args[0] = (dir_ / "large.png").string();
  ASSERT_EQ(legend->SaveImage(args[0]), kResultSuccess);
  // Without colour arguments the script prints its first line only, so this compares format, size
  // and mode and leaves the colours out.
  const std::string large = testsupport::RunPython(program, {args[0]}).out;
  EXPECT_EQ(large, "PNG " + std::to_string(legend->width()) + " " + std::to_string(legend->height()) + " RGB\n");
  EXPECT_EQ(legend->SaveImage((dir_ / "legend.xyz").string()), kResultBadExtension);
}

TEST_F(ThematicLegendsApp, KmlAndKmzCarryTheLegendPicture) {
  if (!testsupport::HaveTool(testsupport::kPython)) GTEST_SKIP() << "python3 missing";
  platform::ScopedRecordingUi ui;
  OpenClassifiedPoints();
  KmlExportOptions options;
  // The writer tests true only while there is a legend that can give a picture, as the end of this
  // test shows. It is asked for again at each export, so it reflects the legend's state at that
  // moment.
  ASSERT_TRUE(ColourClassLegendWriter(Layer()));
  const fs::path kml = dir_ / "out.kml";
  ASSERT_EQ(ExportKml(Layer(), kml.string(), options, ColourClassLegendWriter(Layer())), kResultSuccess);
  EXPECT_TRUE(fs::exists(dir_ / "out.png"));
  EXPECT_NE(testsupport::ReadFileBytes(kml).find("<href>out.png</href>"), std::string::npos);
  // The picture exists: another name unless the user lets it be replaced.
  ui.Script({platform::Answer::No});
  // The one scripted answer refuses to replace out.png. The picture then goes to out_0.png, and
  // the rewritten out.kml must point to the new name, not to the old picture.
  ASSERT_EQ(ExportKml(Layer(), kml.string(), options, ColourClassLegendWriter(Layer())), kResultSuccess);
  EXPECT_TRUE(fs::exists(dir_ / "out_0.png"));
  EXPECT_NE(testsupport::ReadFileBytes(kml).find("<href>out_0.png</href>"), std::string::npos);

  const fs::path kmz = dir_ / "out.kmz";
  ASSERT_EQ(ExportKmz(Layer(), kmz.string(), options, ColourClassLegendWriter(Layer())), kResultSuccess);
  // The names are sorted, so the order of the entries in the archive doesn't matter. Opening the
  // picture with PIL proves it is a real PNG, and the last line proves that doc.kml refers to it.
  const auto listed = testsupport::RunPython(R"(
import sys, zipfile, io
from PIL import Image
z = zipfile.ZipFile(sys.argv[1])
print(sorted(z.namelist()))
print(Image.open(io.BytesIO(z.read('files/legend.png'))).format)
print(1 if b'files/legend.png' in z.read('doc.kml') else 0)
)",
                                             {kmz.string()});
  EXPECT_EQ(listed.out, "['doc.kml', 'files/legend.png']\nPNG\n1\n");

  // A minimised legend, or none, gives no picture.
  Legends().RankWindow()->showMinimized();
  QApplication::processEvents();
  if (Legends().RankWindow()->isMinimized()) {
    EXPECT_FALSE(ColourClassLegendWriter(Layer()));
  }
  Run(kRankOff);
  EXPECT_FALSE(ColourClassLegendWriter(Layer()));
}

TEST_F(ThematicLegendsApp, TheLegendSurvivesAWorkFileAtItsPlace) {
  platform::ScopedRecordingUi ui;
  OpenClassifiedPoints();
  ASSERT_NE(Legends().RankWindow(), nullptr);
  Legends().RankWindow()->move(app_->Frame()->mapToGlobal(QPoint(333, 211)));
  const QSize size = Legends().RankWindow()->size();
  const fs::path work = dir_ / "w.wrk";
  WriteWork(work);
  // The line holds the state, then left, top, right and bottom, with right and bottom as place
  // plus size. A legend of 120 by 90 gives "Rank3=1,333,211,453,301,". The closing comma keeps 301
  // from matching a longer number.
  const std::string place = "Rank3=1,333,211," + std::to_string(333 + size.width()) + "," +
                            std::to_string(211 + size.height()) + ",";
  EXPECT_NE(testsupport::ReadFileBytes(work).find(place), std::string::npos) << testsupport::ReadFileBytes(work);

  Doc().OpenWorkFile(work.string());
  QApplication::processEvents();
  // Still one layer: reading replaces the open layers and doesn't add to them. The legend is
  // therefore fetched again below.
  ASSERT_EQ(Users().Layers().size(), 1u);
  CRankNameDlg* read = Legends().RankWindow();
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->isVisible());
  EXPECT_EQ(ClientPos(*read), QPoint(333, 211));
  EXPECT_EQ(read->size(), size);

  // Hidden: written with state 2 and its place, read back hidden at that place.
  read->RunCommand(CRankNameDlg::kHideCommand);
  WriteWork(work);
  EXPECT_NE(testsupport::ReadFileBytes(work).find("Rank3=2,333,211,"), std::string::npos);
  Doc().OpenWorkFile(work.string());
  QApplication::processEvents();
  ASSERT_NE(Legends().RankWindow(), nullptr);
  EXPECT_FALSE(Legends().RankWindow()->isVisible());
  EXPECT_EQ(ClientPos(*Legends().RankWindow()), QPoint(333, 211));

  // An empty rectangle: the default place, 50 pixels below the main window's client origin.
  {
    std::string bytes = testsupport::ReadFileBytes(work);
    const std::size_t at = bytes.find("Rank3=2,333,211,");
    ASSERT_NE(at, std::string::npos);
    // The searched text is 16 characters long, so the search starts at the right edge. The first
    // comma found ends that number and the second ends the bottom edge. The replacement covers the
    // state and all four numbers but not the comma after them, which is why it has none of its
    // own; it also turns the state from hidden to shown.
    const std::size_t end = bytes.find(',', bytes.find(',', at + 16) + 1);
    bytes.replace(at, end - at, "Rank3=1,0,0,0,0");
    testsupport::WriteFileBytes(work, bytes);
    Doc().OpenWorkFile(work.string());
    QApplication::processEvents();
    ASSERT_NE(Legends().RankWindow(), nullptr);
    const QPoint origin = app_->Frame()->centralWidget()->mapTo(app_->Frame(), QPoint(0, 0));
    EXPECT_EQ(ClientPos(*Legends().RankWindow()), origin + QPoint(0, CRankNameDlg::kFirstOffset));
  }

  // Closed: state 0 and no window after reading.
  Legends().RankWindow()->RunCommand(CRankNameDlg::kCloseCommand);
  WriteWork(work);
  EXPECT_NE(testsupport::ReadFileBytes(work).find("Rank3=0,0,0,0,0,"), std::string::npos);
  Doc().OpenWorkFile(work.string());
  EXPECT_EQ(Legends().RankWindow(), nullptr);
  EXPECT_TRUE(Layer().AreClassesShown()) << "the classes stay without their legend";
  EXPECT_TRUE(ui.Texts().empty());
}

TEST_F(ThematicLegendsApp, LegendsFollowTheirLayerAndThePanelsItems) {
  platform::ScopedRecordingUi ui;
  OpenClassifiedPoints();
  Doc().LayerWindows().OnShowLayerPanel();
  CLayerDispDlg& panel = *Doc().LayerWindows().LayerPanel();
  EXPECT_EQ(panel.QueryRankLegend(), nullptr) << "nothing selected";
  const QModelIndex entry = panel.Model(0)->IndexOf(&Layer());
  ASSERT_TRUE(entry.isValid());
  // The panel's legend queries answer for the selected entry, so the row must be selected before
  // the next query can find the legend.
  panel.UserTree()->selectionModel()->select(entry, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  bool shown = false;
  ASSERT_EQ(panel.QueryRankLegend(&shown), Legends().RankWindow());
  EXPECT_TRUE(shown);
  EXPECT_EQ(panel.QueryGraphLegend(), nullptr) << "no graphs shown";
  // The same command hides a visible legend and shows a hidden one. The window itself stays, so
  // RankWindow() can still be used in between.
  panel.OnRankLegend();
  EXPECT_FALSE(Legends().RankWindow()->isVisible());
  panel.OnRankLegend();
  EXPECT_TRUE(Legends().RankWindow()->isVisible());

  // The layer switched off in the panel takes its legend along, and back.
  ASSERT_TRUE(panel.Model(0)->SetShownAt(entry, false));
  EXPECT_FALSE(Legends().RankWindow()->isVisible());
  ASSERT_TRUE(panel.Model(0)->SetShownAt(entry, true));
  EXPECT_TRUE(Legends().RankWindow()->isVisible());
}

TEST_F(ThematicLegendsApp, GraphLegendSizingMenuAndSwitchingOff) {
  platform::ScopedRecordingUi ui;
  OpenClassifiedPoints();
  GraphSetting graph;
  graph.count = 2;
  // The items are field numbers, one colour for each, with red in the lowest byte: 0x0000FF is red
  // and 0x00FF00 is green. The red one is looked for on the printed page below.
  graph.item = {0, 2};
  graph.itemColor = {0x0000FF, 0x00FF00};
  graph.title = "グラフ";
  graph.legendMax = "400";
  graph.legendMid = "100";
  Drawer().SetGraphSettings(graph);
  DrawSetting settings = Layer().GetDrawSettings();
  // Added with OR, so the flag of the colour classes stays set and both legends can exist
  // together. The settings are a copy and take effect only when handed back, which has to happen
  // before the legend is shown.
  settings.thematicFlags |= DrawSetting::kGraphsShown;
  Layer().SetDrawSettings(settings);
  Drawer().ShowGraphLegend();
  CGraphNameDlg* legend = Legends().GraphWindow();
  ASSERT_NE(legend, nullptr);
  EXPECT_EQ(legend->size(), legend->GraphLayout().window);
  // 0.5 is the square root of 100 / 400, not the plain quotient 0.25.
  EXPECT_DOUBLE_EQ(legend->Contents().ratio, 0.5);
  EXPECT_EQ(legend->Contents().names[0], "UserID") << "field 0: the user id";

  legend->PlaceAt(QRect(legend->pos(), legend->size() * 2));
  EXPECT_TRUE(legend->UsesEnlargedPicture()) << "twice as large both ways: drawn again";
  legend->RunCommand(CGraphNameDlg::kNaturalSizeCommand);
  EXPECT_EQ(legend->size(), legend->NaturalSize());
  // With a natural size of 120 by 90 this asks for 240 by 90. The height allows no growth, so
  // keeping the aspect brings the window back to 120 by 90.
  legend->PlaceAt(QRect(legend->pos(), QSize(legend->width() * 2, legend->height())));
  EXPECT_FALSE(legend->UsesEnlargedPicture()) << "wider only: the aspect is kept and the natural picture shrunk";
  EXPECT_EQ(legend->size(), legend->NaturalSize());

  // Printing draws it framed, colour boxes included.
  QImage page(500, 700, QImage::Format_RGB32);
  page.fill(Qt::gray);
  {
    // The inner block ends the drawing before the page's pixels are read.
    platform::Dc dc(&page);
    legend->DrawScaled(dc, RECT{10, 10, 410, 610}, 300, true);
  }
  // x = 10 is the rectangle's left edge. The page was filled with grey, so black here can only
  // come from the frame.
  EXPECT_EQ(page.pixelColor(10, 300), QColor(Qt::black));
  bool red = false;
  for (int y = 10; y < 610 && !red; ++y) {
    for (int x = 10; x < 410 && !red; ++x) red = page.pixelColor(x, y) == QColor(255, 0, 0);
  }
  EXPECT_TRUE(red);

  // Showing the legends lists both, the colour classes first.
  const std::vector<CFloatingWnd*> listed = Doc().Furniture().thematicLegends();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0], Legends().RankWindow());
  EXPECT_EQ(listed[1], legend);

  // The call returns true only when it switched something off. It also takes the graph window
  // away, so the stored legend pointer must not be used from here on.
  EXPECT_TRUE(Drawer().HideGraphDisplay());
  EXPECT_EQ(Legends().GraphWindow(), nullptr);
  EXPECT_FALSE(Drawer().HideGraphDisplay()) << "already off";
  EXPECT_NE(Legends().RankWindow(), nullptr) << "the other legend stays";
}

}  // namespace
