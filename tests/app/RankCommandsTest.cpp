// The colour classification commands on the real application: their enabling and check
// marks, the dialogs they open, hiding the classes, the map as drawn after a preview and
// after Cancel, and both dialogs over the prefectures of Japan read from a shapefile.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/CommandTarget.h"
#include "app/document/UserLayerManager.h"
#include "attributes/ui/FieldPickers.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "draw/GenDraw.h"
#include "furniture/ui/CLegendCreateDlg.h"
#include "layers/Gen.h"
#include "layers/GenEx.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/app/StartedAppTest.h"
#include "tests/app/ViewPixels.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TestSupport.h"
#include "thematic/ui/CRankClassDlg.h"
#include "thematic/ui/CRankUniqueDlg.h"
#include "tools/ToolTable.h"
#include "tools/VcTrack.h"

namespace {

namespace fs = std::filesystem;
using platform::Settings;
using testsupport::Click;
using testsupport::OnDialog;

// The first fixture runs the commands through the router of a started application, and the second
// builds the dialogs directly on a layer loaded from a shapefile, with no application. Dialogs are
// modal, so each answer is registered with OnDialog before the call that opens the dialog, and
// answers for dialogs opened from within another are registered inside its handler. Button "1"
// accepts and "2" cancels. Results are read back from the layer's class record, the colours of its
// objects, the state of the commands and the drawn pixels, and for the prefectures they are
// compared with a Python computation over the same source.
constexpr int kRankClass = 32893;
constexpr int kRankUnique = 32894;
constexpr int kRankOff = 32895;
constexpr int kRankToAttributes = 32896;

void PickColumn(int column) {
  // This only registers the answer, so it has to come before the call that opens the picker.
  // Choosing the heading is the whole answer; no button is clicked afterwards.
  OnDialog("531", [column](QWidget* w) { static_cast<FieldPickerDlg*>(w)->OnHeading(column); });
}

class RankCommandsTest : public StartedAppTest {
 protected:
  void SetUp() override {
    StartedAppTest::SetUp();
    Start();
    ASSERT_TRUE(started_);
  }
  UserLayerManager& Users() { return app_->Document()->Users(); }
  Gen* NewLayer(const char* name, int kind) {
    return dynamic_cast<Gen*>(Users().CreateUserLayer(name, kDataKindGen, kind, 0));
  }
  void Show() {
    // The tests add objects straight to the layers, so the extents are computed again before the
    // zoom. The square of one degree holds the places whose colours are sampled.
    for (const auto& layer : Users().Layers()) layer->CalcExtent();
    app_->View()->Track()->ZoomToExtent({139.0, 35.0, 140.0, 36.0});
    QApplication::processEvents();
    app_->View()->viewport()->repaint();
    QApplication::processEvents();
  }
  QRgb ColourAt(double x, double y) {
    // Pending events run first and the repaint is forced, so the pixel shows the present state of
    // the layer. It also works while a dialog is open, which is how a preview is sampled.
    QApplication::processEvents();
    app_->View()->viewport()->repaint();
    return app_->View()->viewport()->grab().toImage().pixel(viewpixels::Pixel(*app_->View(), x, y));
  }
  void Run(int command) { app_->Frame()->Router().Execute(command); }
  CommandUI State(int command) { return app_->Frame()->Router().Update(command); }

  fs::path previous_;
  bool mercator_ = false;
};

TEST_F(RankCommandsTest, EnablingAndCheckMarksFollowTheEditLayersClasses) {
  platform::ScopedRecordingUi ui;
  EXPECT_FALSE(State(kRankClass).enabled()) << "no user layer";
  Gen* texts = NewLayer("注記", kKindText);
  layerfixtures::MakeTextLayer(*texts);
  for (int id : {kRankClass, kRankUnique, kRankOff, kRankToAttributes}) {
    EXPECT_FALSE(State(id).enabled()) << id << " on a text layer";
  }
  Gen* points = NewLayer("点", kKindPoint);
  layerfixtures::MakePointLayer(*points);
  // Records count from 1 and fields from 0, so this is the second attribute text, the one chosen
  // later as column 2.
  points->GetAttributes(1)->fields[1] = "10";
  points->GetAttributes(2)->fields[1] = "20";
  points->GetAttributes(3)->fields[1] = "40";
  Users().SetEditLayer(points);
  Show();
  EXPECT_TRUE(State(kRankClass).enabled());
  EXPECT_TRUE(State(kRankUnique).enabled());
  EXPECT_FALSE(State(kRankClass).checked());
  EXPECT_FALSE(State(kRankOff).enabled());
  EXPECT_FALSE(State(kRankToAttributes).enabled());

  // Class ranges of the second attribute text in two classes, applied with OK.
  OnDialog("453", [](QWidget* w) {
    auto* dialog = static_cast<CRankClassDlg*>(w);
    PickColumn(2);
    dialog->OnChooseField();
    // The entries of the list start at one class, so index 1 means two classes, as index 4 means
    // five in the latitude test.
    dialog->findChild<QComboBox*>("1231")->setCurrentIndex(1);
    Click(w, "1");
  });
  // The command returns after the registered handler has closed the dialog, so the checks below
  // see the finished result.
  Run(kRankClass);
  EXPECT_TRUE(ui.Texts().empty());
  EXPECT_TRUE(points->AreClassesShown());
  EXPECT_TRUE(State(kRankClass).checked());
  EXPECT_FALSE(State(kRankUnique).checked());
  EXPECT_TRUE(State(kRankOff).enabled());
  EXPECT_TRUE(State(kRankToAttributes).enabled());
  // The values run from 10 to 40, so two equal classes meet at 25. Class 0 is the upper one and
  // takes 40, its top included; class 1 takes 10, its bottom included.
  EXPECT_EQ(points->Point(1).classColour, static_cast<std::int32_t>(points->GetRankSetting()->colors[1])) << "10";
  EXPECT_EQ(points->Point(3).classColour, static_cast<std::int32_t>(points->GetRankSetting()->colors[0])) << "40";

  // Off: the classes go, the record stays for the next dialog.
  Run(kRankOff);
  EXPECT_FALSE(points->AreClassesShown());
  EXPECT_FALSE(State(kRankOff).enabled());
  EXPECT_FALSE(State(kRankToAttributes).enabled());
  EXPECT_FALSE(State(kRankClass).checked());
  EXPECT_FALSE(State(kRankUnique).checked());
  std::vector<std::string> bounds;
  OnDialog("453", [&bounds](QWidget* w) {
    // Two classes have three boundaries, shown from the top down. The dialog is not given a field
    // this time, so the values can come only from the record kept when the classes were switched
    // off.
    for (int id : {1121, 1122, 1123}) bounds.push_back(w->findChild<QLineEdit*>(QString::number(id))->text().toStdString());
    Click(w, "2");
  });
  Run(kRankClass);
  EXPECT_EQ(bounds, (std::vector<std::string>{"40", "25", "10"}));
  EXPECT_FALSE(points->AreClassesShown()) << "Cancel without a preview leaves the classes hidden";

  // Unique values mark 32894.
  OnDialog("455", [](QWidget* w) {
    PickColumn(2);
    static_cast<CRankUniqueDlg*>(w)->OnChooseFirstKey();
    Click(w, "1");
  });
  Run(kRankUnique);
  EXPECT_TRUE(State(kRankUnique).checked());
  EXPECT_FALSE(State(kRankClass).checked());
  // The values 10, 20 and 40 are all different, which makes one class for each.
  EXPECT_EQ(points->GetRankSetting()->count, 3);
}

// The map as the user sees it: the class colour after a preview, the layer's own colour
// again after Cancel.
TEST_F(RankCommandsTest, CancelAfterPreviewsRestoresTheDrawnMap) {
  platform::ScopedRecordingUi ui;
  Gen* layer = NewLayer("区", kKindPolygon);
  GenPolygon area;
  area.id = 5;
  area.labelX = 139.5;
  area.labelY = 35.5;
  // One closed box serves as the whole boundary: the polygon refers to it by the index AppendLine
  // returns, and ringsPerRegion says one region of one ring.
  area.lines = {layer->AppendLine(layerfixtures::MakeLine(5, layerfixtures::Box(139.2, 35.2, 139.8, 35.8)))};
  area.ringsPerRegion = {1};
  area.fillColour = 0x00FF00;  // green
  area.fillCode = 0;
  // The extent is updated after the polygon has been appended, because it takes the index that
  // AppendPolygon returns.
  layer->UpdatePolygonExtent(layer->AppendPolygon(area));
  layerfixtures::AddRecords(*layer, 1, "区");
  layer->BuildNodes();
  Show();
  const QRgb own = ColourAt(139.5, 35.5);
  ASSERT_EQ(qGreen(own), 255);
  // Green alone would not prove that the polygon is drawn, as a white background has green 255
  // too; blue 0 rules that out.
  ASSERT_EQ(qBlue(own), 0);

  QRgb previewed = 0;
  OnDialog("456", [&](QWidget* w) {
    auto* dialog = static_cast<CRankUniqueDlg*>(w);
    PickColumn(1);
    dialog->OnChooseFirstKey();
    // Colours keep red in the lowest byte, so 0xFF0000 is blue and cannot be mistaken for the
    // layer's own green. Row 1 is the first value row, here the class of the only polygon.
    dialog->MutableRow(1).colour = 0xFF0000;  // blue
    dialog->OnPreview();
    // Sampled while the dialog is still open, since the click on Cancel that follows takes the
    // preview away again.
    previewed = ColourAt(139.5, 35.5);
    Click(w, "2");
  });
  Run(kRankUnique);
  EXPECT_EQ(qBlue(previewed), 255) << "the preview draws the class";
  EXPECT_EQ(qGreen(previewed), 0);
  EXPECT_EQ(ColourAt(139.5, 35.5), own) << "Cancel draws the layer as it was";
  EXPECT_FALSE(layer->AreClassesShown());
}

// The legend text styles reach the document only through OK; OK also brings the default tool
// back, while Cancel keeps the tool of the moment.
TEST_F(RankCommandsTest, OkHandsOverTheLegendStylesAndTheDefaultTool) {
  platform::ScopedRecordingUi ui;
  Gen* points = NewLayer("点", kKindPoint);
  layerfixtures::MakePointLayer(*points);
  Show();
  FontInfo title;
  app_->Document()->GetRankLegendFonts(&title, nullptr);
  const int before = title.font.height;
  const auto runWith = [&](const char* button) {
    // The handlers nest: this dialog opens the font dialog, which in turn asks the UI services for
    // a font. Each answer is prepared before the call that needs it, the scripted font first.
    OnDialog("455", [&ui, button](QWidget* w) {
      auto* dialog = static_cast<CRankUniqueDlg*>(w);
      PickColumn(1);
      dialog->OnChooseFirstKey();
      platform::LogFont font = dialog->TitleStyle().font;
      font.height = -27;
      ui.ScriptFont(font);
      OnDialog("475", [](QWidget* fonts) {
        static_cast<CLegendFont*>(fonts)->OnFont(true);
        Click(fonts, "1");
      });
      dialog->OnLegendFonts();
      // The dialog holds the new height in both runs, so what differs afterwards in the document
      // comes from the button alone.
      EXPECT_EQ(dialog->TitleStyle().font.height, -27);
      Click(w, button);
    });
    Run(kRankUnique);
  };
  // A tool other than the default is set, so that both keeping it and going back to the default
  // can be seen.
  app_->View()->Track()->SetTool(tool::kZoomIn);
  // Cancel runs first, because OK changes both the document's style and the tool and would leave
  // nothing to tell the two buttons apart.
  runWith("2");
  app_->Document()->GetRankLegendFonts(&title, nullptr);
  EXPECT_EQ(title.font.height, before) << "Cancel keeps the document's styles";
  EXPECT_EQ(app_->View()->Track()->ToolIndex(), tool::kZoomIn);
  runWith("1");
  app_->Document()->GetRankLegendFonts(&title, nullptr);
  EXPECT_EQ(title.font.height, -27);
  EXPECT_NE(app_->View()->Track()->ToolIndex(), tool::kZoomIn) << "the default tool again";
}

// --- The prefectures ---------------------------------------------------------------------

// The prefectures of the shared data as a shapefile layer, made by ogr2ogr.
class PrefecturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = testsupport::SharedDataDir() / "coastline" / "ne_10m_admin_1_japan.geojson";
    if (!fs::exists(source_)) GTEST_SKIP() << "source not found: " << source_;
    if (!testsupport::HaveTool("ogr2ogr")) GTEST_SKIP() << "ogr2ogr not installed";
    const std::string shp = (dir_.path() / "prefectures.shp").string();
    ASSERT_EQ(testsupport::Run({"ogr2ogr", "-f", "ESRI Shapefile", "-lco", "ENCODING=CP932", shp, source_.string()})
                  .exitCode,
              0);
    ASSERT_EQ(layer_.Load(shp), kResultSuccess);
    ASSERT_EQ(layer_.GeometryKind(), kKindPolygon);
    // No application sets up this layer, so the test gives it a drawer itself.
    layer_.SetDrawer(std::make_unique<GenDraw>(&layer_, nullptr, nullptr));
    // The tests dereference the class record, so it is made sure to exist here.
    layer_.EnsureRankSetting();
  }
  // Gives the column's index counted from 0, or -1 when the name is missing, which the tests check
  // before they use it.
  int Field(const std::string& name) const {
    for (int i = 0; i < layer_.GetJoinedRowCount(); ++i) {
      if (layer_.GetFieldName(true, i) == name) return i;
    }
    return -1;
  }
  // Python's answer over the GeoJSON source.
  std::string Python(const char* program) {
    // The source path reaches the program as sys.argv[1]. The output keeps the line break that
    // print adds at the end, and the comparisons allow for it.
    const auto result = testsupport::RunPython(program, {source_.string()});
    EXPECT_EQ(result.exitCode, 0);
    return result.out;
  }
  // The table choice answered with the dBase table, then the field picker with field.
  static void PickDbfField(int field) {
    OnDialog("523", [field](QWidget* w) {
      w->findChild<QRadioButton*>("1302")->click();
      // Registered before the click on OK, as the field picker follows the table choice.
      PickColumn(field);
      Click(w, "1");
    });
  }

  fs::path source_;
  testsupport::TempDir dir_;
  // Declared after dir_, so it is destroyed first, while the folder with its files still exists.
  GenEx layer_;
};

TEST_F(PrefecturesTest, UniqueRegionsAreTheDistinctRegionsOfTheSourceInByteOrder) {
  platform::ScopedRecordingUi ui;
  const int region = Field("region");
  ASSERT_GE(region, 0);
  const std::string expected = Python(R"(
import json, sys
d = json.load(open(sys.argv[1], encoding='utf-8'))
print('\n'.join(sorted({f['properties']['region'] for f in d['features']}, key=lambda s: s.encode())))
)");
  int repaints = 0;
  RankDialogHooks hooks;
  hooks.repaint = [&repaints](KivData&) { ++repaints; };
  CRankUniquePolDlg dialog(layer_, FontInfo{}, FontInfo{}, hooks);
  PickDbfField(region);
  dialog.OnChooseFirstKey();
  EXPECT_TRUE(ui.Texts().empty());
  EXPECT_EQ(dialog.Source(), 1);
  std::string rows;
  // Row 0 is not one of the regions, so the listing starts at 1. A line break after each row
  // matches what Python prints.
  for (int i = 1; i < dialog.RowCount(); ++i) rows += dialog.Row(i).text + "\n";
  EXPECT_EQ(rows, expected);
  // The dialog is never executed; calling accept directly applies the classes to the polygons, and
  // the record is read after that.
  dialog.accept();
  // Every prefecture falls in the class of its region.
  const RankSetting& record = *layer_.GetRankSetting();
  int classified = 0;
  for (int i = 1; i <= layer_.PolygonRecordCount(); ++i) {
    // The polygon's id, not its position, leads to its record in the table.
    const std::string value = layer_.Table().GetText(layer_.Polygon(i).id, region).value_or("");
    for (int c = 0; c < record.count; ++c) {
      // The class values are distinct, so a polygon is counted at most once, and the total falls
      // short of 47 if a region has no class.
      if (record.values1[static_cast<std::size_t>(c)] != value) continue;
      EXPECT_EQ(layer_.Polygon(i).classFillColour, static_cast<std::int32_t>(record.colors[static_cast<std::size_t>(c)]));
      ++classified;
    }
  }
  EXPECT_EQ(classified, 47);
}

// Both sides are reduced to one line of text: six boundaries, a bar and five counts. If the whole
// degrees were 26 and 44, the step would be 3.6 and the boundaries 44, 40.4, 36.8, 33.2, 29.6 and
// 26, applied as 44, 40, 37, 33, 30 and 26.
TEST_F(PrefecturesTest, LatitudeRangesCountThePrefecturesAsPythonDoes) {
  platform::ScopedRecordingUi ui;
  const int latitude = Field("latitude");
  ASSERT_GE(latitude, 0);
  // Five equal classes between the whole degrees around the latitudes, and how many
  // prefectures each holds (bottom included, top excluded, the top of class 0 included).
  const std::string expected = Python(R"(
import json, math, sys
d = json.load(open(sys.argv[1], encoding='utf-8'))
v = [f['properties']['latitude'] for f in d['features']]
lo, hi = math.floor(min(v)), math.ceil(max(v))
b = [hi - (i / 5) * (hi - lo) for i in range(6)]
b[5] = lo
# The boundaries as the dialog shows them, with no decimals, are the ones applied.
b = [float('%.0f' % x) for x in b]
n = [sum(1 for x in v if b[i + 1] <= x < b[i] or (i == 0 and x == b[0])) for i in range(5)]
print(' '.join('%.0f' % x for x in b), '|', ' '.join(map(str, n)))
)");
  int repaints = 0;
  RankDialogHooks hooks;
  hooks.repaint = [&repaints](KivData&) { ++repaints; };
  CRankClassPolDlg dialog(layer_, FontInfo{}, FontInfo{}, hooks);
  PickDbfField(latitude);
  dialog.OnChooseField();
  dialog.findChild<QComboBox*>("1231")->setCurrentIndex(4);
  dialog.accept();
  // A dialog's result starts as rejected, so this holds only if accept went through; the counts
  // below would mean nothing otherwise.
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  const RankSetting& record = *layer_.GetRankSetting();
  std::ostringstream got;
  // Five classes have six boundaries, in the boxes 1121 to 1126 from the top down, joined by
  // single spaces as Python joins them.
  for (int i = 0; i <= 5; ++i) got << (i ? " " : "") << dialog.findChild<QLineEdit*>(QString::number(1121 + i))->text().toStdString();
  got << " |";
  for (int c = 0; c < 5; ++c) {
    int n = 0;
    for (int i = 1; i <= layer_.PolygonRecordCount(); ++i) {
      // Polygons are counted by colour, which works because the classes have different colours;
      // two classes of one colour would each count the polygons of both.
      if (layer_.Polygon(i).classFillColour == static_cast<std::int32_t>(record.colors[static_cast<std::size_t>(c)])) ++n;
    }
    got << " " << n;
  }
  EXPECT_EQ(got.str() + "\n", expected);
}

}  // namespace
