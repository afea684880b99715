// User layers through a work file on the running program (offscreen): a shapefile-backed
// layer with its edits, display and lists, the windows of objects of layers that lost
// objects before they were saved, and a round trip of every kind of user layer with every
// display record changed from its defaults.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/document/InfoWindows.h"
#include "app/document/LeaderWindows.h"
#include "app/CMainFrame.h"
#include "app/document/UserLayerManager.h"
#include "common/MercatorDisplay.h"
#include "furniture/ui/CAttrInfoDlg.h"
#include "furniture/ui/CLeadCalcDlg.h"
#include "furniture/ui/FurnitureRegistry.h"
#include "layers/GenEx.h"
#include "layers/GenPolygonOps.h"
#include "layers/ObjectRef.h"
#include "layers/UserLayerWorkLines.h"
#include "platform/Settings.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::Settings;

// Command id that OpenShapefileBacked sends to the document; the file it asks for comes from the
// list scripted on ui_.
constexpr int kOpenShapefileBacked = 32882;

// Tests that need a shapefile call this first and skip when either tool is absent, so a machine
// without GDAL reports a skip and not a failure.
bool HaveOgr() { return testsupport::HaveTool("ogr2ogr") && testsupport::HaveTool("ogrinfo"); }

// Gives each test a running program with its own settings file and work directory. Two
// process-wide states, the settings path and the Mercator flag, are saved in SetUp and put back in
// TearDown so that they don't leak into other tests.
class UserLayerWorkFile : public ::testing::Test {
 protected:
  // The order matters: settings are redirected to the temporary directory and the recording UI is
  // installed before the program is created, so its start-up already reads the test's own values
  // and any prompt is recorded.
  void SetUp() override {
    previous_ = Settings::Instance().FilePath();
    Settings::UseFile(dir_.path() / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
    Settings::Instance().SetInt("Config", "projMerca", 0);
    platform::SetUiServices(&ui_);
    app_ = std::make_unique<CKivApp>();
    // A failure here ends SetUp and skips the test body, but TearDown still runs, with doc_ left
    // null.
    ASSERT_TRUE(app_->InitInstance());
    app_->Frame()->resize(900, 700);
    app_->Frame()->show();
    Settle();
    doc_ = app_->Document();
  }
  // The program exits while the temporary settings file is still current; only then is the
  // previous path restored, so settings written during the exit cannot reach the earlier file.
  void TearDown() override {
    platform::SetUiServices(nullptr);
    if (app_) app_->ExitInstance();
    app_.reset();
    Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }
  // Runs several passes because handling one event can post another, for example a show that leads
  // to a resize and then a paint.
  static void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  std::string Path(const std::string& name) const { return (dir_.path() / name).string(); }

  // Points A to D with a name and a population, written by ogr2ogr in CP932.
  std::string MakeShapefile(const std::string& name) {
    // Point i lies at (139.2 + 0.2i, 35.1 + 0.1i) with a population of 10(i + 1), so the third,
    // 髙橋, is at about (139.6, 35.3) with 30. The character 髙 is in CP932 but not in the plain JIS
    // X 0208 set, so it tests the table's encoding as well.
    std::string geojson = "{\"type\":\"FeatureCollection\",\"features\":[";
    const char* names[] = {"A", "B", "髙橋", "D"};
    for (int i = 0; i < 4; ++i) {
      if (i > 0) geojson += ',';
      geojson += std::string("{\"type\":\"Feature\",\"properties\":{\"name\":\"") + names[i] +
                 "\",\"pop\":" + std::to_string(10 * (i + 1)) +
                 "},\"geometry\":{\"type\":\"Point\",\"coordinates\":[" + std::to_string(139.2 + 0.2 * i) + "," + std::to_string(35.1 + 0.1 * i) + "]}}";
    }
    geojson += "]}";
    testsupport::WriteFileBytes(dir_.path() / "src.geojson", geojson);
    const std::string shp = Path(name);
    // An EXPECT and not an ASSERT, because ASSERT macros can only be used in functions that return
    // void. A failed conversion is reported here and the path is returned all the same.
    EXPECT_EQ(testsupport::Run({"ogr2ogr", "-f", "ESRI Shapefile", "-lco", "ENCODING=CP932", shp, Path("src.geojson")})
                  .exitCode,
              0);
    // Without these two side files the shapefile names neither its projection nor its encoding
    // when it is opened. replace_extension changes a temporary path, so shp keeps its .shp ending,
    // and removing a file that doesn't exist is not an error.
    fs::remove(fs::path(shp).replace_extension(".prj"));
    fs::remove(fs::path(shp).replace_extension(".cpg"));
    return shp;
  }
  // Relies on the newly opened layer becoming the edit layer. The result is null when the edit
  // layer is of another kind, so callers check it before use.
  GenEx* OpenShapefileBacked(const std::string& shp) {
    ui_.ScriptFiles({shp});
    EXPECT_TRUE(doc_->OnCommand(kOpenShapefileBacked));
    return dynamic_cast<GenEx*>(doc_->Users().EditLayer());
  }
  // Points A to D as Generate text, their titles the letters.
  std::string PointFile(const std::string& name) {
    Gen layer;
    layer.SetGeometryKind(kKindPoint);
    // Fills slot 0 of the attribute table with an empty record, since objects are numbered from 1:
    // point A has id 1 and its record is at index 1.
    layer.Attributes().emplace_back();
    for (int i = 0; i < 4; ++i) {
      GenPoint p;
      p.id = i + 1;
      p.x = 139.2 + 0.2 * i;
      p.y = 35.3;
      layer.AppendPoint(p);
      layer.Attributes().push_back(layerfixtures::Record(std::string(1, static_cast<char>('A' + i))));
    }
    EXPECT_EQ(layer.Save(Path(name)), kResultSuccess);
    return Path(name);
  }
  // Squares A, B and C in a row, A and B sharing an edge.
  std::string SquareFile(const std::string& name) {
    Gen layer;
    layer.SetGeometryKind(kKindPolygon);
    layer.Attributes().emplace_back();
    for (int i = 0; i < 3; ++i) {
      GenPolygon square;
      square.id = i + 1;
      // Each square is 0.2 wide with its label point in the centre: A runs from 139.1 to 139.3
      // with its label at 139.2, and B starts at 139.3, which gives the shared edge that the merge
      // needs.
      const double x0 = 139.1 + (i == 2 ? 0.4 : 0.2 * i);
      square.labelX = x0 + 0.1;
      square.labelY = 35.2;
      // Each square gets an outline of its own, so the edge between A and B is present in two
      // lines. The polygon refers to its line by the index AppendLine returns.
      square.lines = {layer.AppendLine(layerfixtures::MakeLine(0, layerfixtures::Box(x0, 35.1, x0 + 0.2, 35.3)))};
      square.ringsPerRegion = {1};
      // The extent is computed after the polygon is appended, as the call takes the index of a
      // polygon already in the layer.
      layer.UpdatePolygonExtent(layer.AppendPolygon(square));
      layer.Attributes().push_back(layerfixtures::Record(std::string(1, static_cast<char>('A' + i))));
    }
    // Nodes are built once all lines are in the layer and before it is saved.
    layer.BuildNodes();
    EXPECT_EQ(layer.Save(Path(name)), kResultSuccess);
    return Path(name);
  }
  // Compares the file name without its directory and returns the first match, so the layers of one
  // test need distinct file names. Null means that no layer matches or that the match is not a
  // Gen.
  Gen* LayerNamed(const std::string& file) const {
    for (const auto& layer : doc_->Users().Layers()) {
      if (fs::path(layer->PathName()).filename() == file) return dynamic_cast<Gen*>(layer.get());
    }
    return nullptr;
  }
  // The titles of the objects the windows of kind (info 0, else the measure kind) stand on.
  std::vector<std::string> WindowTitles(int kind) const {
    std::vector<std::string> titles;
    for (CFloatingWnd* w : doc_->Furniture().leaderWindows) {
      ObjectRef target;
      if (const auto* info = qobject_cast<const CAttrInfoDlg*>(w); info != nullptr && kind == 0) {
        target = info->Target();
      } else if (const auto* measure = qobject_cast<const CLeadCalcDlg*>(w);
                 measure != nullptr && measure->MeasureKind() == kind) {
        target = measure->Target();
      } else {
        continue;
      }
      const auto* layer = dynamic_cast<const Gen*>(target.layer);
      // Windows of the layers the reading closed are gone with them.
      bool open = false;
      for (const auto& entry : doc_->Users().Layers()) open = open || entry.get() == target.layer;
      if (!open) continue;
      const GENATR* record = layer != nullptr ? layer->GetAttributes(target.index) : nullptr;
      titles.push_back(record != nullptr ? std::string(record->fields[0]) : std::string("?"));
    }
    return titles;
  }

  // Declared first and so destroyed last: the directory outlives the program and the recording UI,
  // which are declared after it.
  testsupport::TempDir dir_;
  fs::path previous_;
  bool mercator_ = false;
  platform::ScopedRecordingUi ui_;
  std::unique_ptr<CKivApp> app_;
  // Owned by the program; not valid once app_ has been reset.
  CKivDoc* doc_ = nullptr;
};

// A shapefile opened with its dBase table, edited and saved: the work file names it with
// "GenExFile", its display and tooltip lines follow it, the lists count it; reopened, the
// layer comes back as the same kind with its edits and display. A hand-written line opens it
// too.
TEST_F(UserLayerWorkFile, AShapefileBackedLayerComesBackWithItsEditsDisplayAndLists) {
  if (!HaveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
  // Opened first so that the shapefile layer is at position 1 and not 0, which lets the EditLayer
  // and SnapLayer lines below show a position other than the default.
  ASSERT_TRUE(doc_->Users().OpenUserLayers({PointFile("a.gen")}));
  const std::string shp = MakeShapefile("pts.shp");
  GenEx* layer = OpenShapefileBacked(shp);
  ASSERT_NE(layer, nullptr);
  // Records count from 1 and columns from 0, so this replaces the name of the second point, B. The
  // character ① is another one that CP932 has beyond plain JIS X 0208.
  ASSERT_TRUE(layer->SetDbfValue(2, 0, "東京①"));
  layer->AddEdits(1);
  DrawSetting display = layer->GetDrawSettings();
  display.pointColor = 0x00FF8000;
  display.pointMark = 7;
  display.labelDataSource = DrawSetting::kFromJoinedTable;
  display.pointLabelColumn = 1;
  layer->SetDrawSettings(display);
  TooltipSettings tips;
  tips.shown = {1, 1, 0, 0, 0, 0, 0};
  // The two tooltip slots that are shown carry an item; the five hidden ones hold -1.
  tips.item = {1, 3, -1, -1, -1, -1, -1};
  layer->SetTooltipSettings(tips);
  layer->SetSnapMode(3);
  ASSERT_EQ(doc_->Users().SaveLayer(layer), UserLayerManager::kSaved);
  const std::string work = Path("map.wrk");
  ASSERT_EQ(doc_->WriteWorkFile(work), kResultSuccess);
  // The work file is written in CP932, while the literals here are UTF-8, so the text is converted
  // before searching.
  const std::string text = platform::Utf8FromCp932(testsupport::ReadFileBytes(work));
  // One search string covers three lines, which checks that the display and tooltip lines follow
  // the layer's own line directly and in this order.
  const std::size_t at = text.find("GenExFile=pts.shp\r\nGenDisp=" + FormatGenDispValue(layer->GetDrawSettings()) +
                                   "\r\nInfoToolTip2=" + FormatInfoToolTipValue(tips) + "\r\n");
  EXPECT_NE(at, std::string::npos) << text;
  // The lists have one entry per layer: snap mode 0 for a.gen and 3 for the shapefile, neither of
  // them read-only. EditLayer gives the position of the shapefile layer.
  EXPECT_NE(text.find("EditLayer=1\r\nSnapLayer=0,3\r\nReadonlyLayer=0,0\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("CsvFile="), std::string::npos) << "the table comes with the shapefile";

  ASSERT_EQ(doc_->ReadWorkFile(work), kResultSuccess);
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(ui_.Texts().empty()) << ui_.Texts().front();
  // Two layers and not four: reading replaces the layers that were open. The old layer pointer
  // must not be used from here on.
  ASSERT_EQ(doc_->Users().Layers().size(), 2u);
  auto* back = dynamic_cast<GenEx*>(LayerNamed("pts.shp"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->DataKind(), kDataKindGenEx);
  EXPECT_EQ(back, doc_->Users().EditLayer());
  EXPECT_EQ(back->SnapModeBits(), 3);
  EXPECT_EQ(back->Table().GetText(2, 0).value_or("?"), "東京①");
  // Record 3 was not edited, so it shows that saving the edit to record 2 kept the rest of the
  // table intact.
  EXPECT_EQ(back->Table().GetText(3, 0).value_or("?"), "髙橋");
  // Compared with the values set by the test, not with the earlier layer object, which the reading
  // has replaced.
  EXPECT_EQ(FormatGenDispValue(back->GetDrawSettings()), FormatGenDispValue(display));
  EXPECT_EQ(back->GetTooltipSettings(), tips);

  // A line written by hand.
  const std::string hand = Path("hand.wrk");
  // The name has no directory, so the shapefile has to be found beside the work file.
  testsupport::WriteFileBytes(hand, "GenExFile=pts.shp\r\n");
  ASSERT_EQ(doc_->ReadWorkFile(hand), kResultSuccess);
  ASSERT_EQ(doc_->Users().Layers().size(), 1u);
  EXPECT_EQ(doc_->Users().Layers()[0]->DataKind(), kDataKindGenEx);
  EXPECT_EQ(doc_->Users().Layers()[0]->GetPointCount(), 4);
}

// Points A to D with A deleted, squares A to C with A and B merged: windows on C and D (and
// on square C) written, the work file read back. A layer saved before the work file is read
// back without the objects it lost, one whose save was declined as it was last saved: both
// bring the windows back on the same objects.
TEST_F(UserLayerWorkFile, WindowsComeBackOnTheirObjectsAfterObjectsWereDeleted) {
  // One way of leaving the edited layers before the work file is written. The expected lines are
  // separated by '|' and have to appear in that order.
  struct Case {
    bool saved;
    const char* lines;  // the window lines expected, in order
    const char* note;
  };
  // Point A is deleted, so among the live points B, C and D, C is 2 and D is 3; in the unsaved
  // file they are still 3 and 4. Merging squares A and B leaves C as the first live polygon with
  // the merged one after it, so C is 1 when saved and 3 when not.
  const Case cases[] = {
      {true, "InfoWnd=2,|PointWnd=2,|PointWnd=3,|AreaWnd=1,", "saved: the place among the live objects"},
      {false, "InfoWnd=3,|PointWnd=3,|PointWnd=4,|AreaWnd=3,", "declined: the record as the file still holds it"},
  };
  for (const Case& c : cases) {
    doc_->CloseAllLayers();
    // The files are written afresh for each case, because the saved case overwrites them with the
    // reduced layers.
    ASSERT_TRUE(doc_->Users().OpenUserLayers({PointFile("points.gen"), SquareFile("squares.gen")})) << c.note;
    Gen* points = LayerNamed("points.gen");
    Gen* squares = LayerNamed("squares.gen");
    ASSERT_TRUE(points != nullptr && squares != nullptr) << c.note;
    points->SelectObject(kKindPoint, 1);
    points->DeleteSelected(true);
    points->AddEdits(1);
    squares->SelectObject(kKindPolygon, 1);
    squares->SelectObject(kKindPolygon, 2);
    std::vector<FRECT> rects;
    std::vector<int> merged;
    std::vector<int> created;
    ASSERT_TRUE(GenPolygonOps(*squares).MergeSelectedPolygons(rects, merged, created)) << c.note;
    squares->AddEdits(1);
    squares->DeselectAll();
    // Two live records remain of the squares: C and the merged polygon.
    ASSERT_EQ(squares->GetLiveAttributeCount(), 2) << c.note;

    // Deleted objects keep their slots until the layer is saved, so C is still object 3 and D
    // object 4 here, in both cases.
    CAttrInfoDlg* info = doc_->Information().CreateInfoWindow(MakeObjectRef(points, 3), 1, 0);
    CLeadCalcDlg* onC = doc_->Leaders().OpenMeasureWindow(MakeObjectRef(points, 3), CLeadCalcDlg::kPosition, 0);
    CLeadCalcDlg* onD = doc_->Leaders().OpenMeasureWindow(MakeObjectRef(points, 4), CLeadCalcDlg::kPosition, 0);
    CLeadCalcDlg* area = doc_->Leaders().OpenMeasureWindow(MakeObjectRef(squares, 3), CLeadCalcDlg::kArea, 0);
    ASSERT_TRUE(info != nullptr && onC != nullptr && onD != nullptr && area != nullptr) << c.note;
    for (QWidget* w : {static_cast<QWidget*>(info), static_cast<QWidget*>(onC), static_cast<QWidget*>(onD),
                       static_cast<QWidget*>(area)}) {
      w->show();
    }
    Settle();
    if (c.saved) {
      ASSERT_EQ(doc_->Users().SaveLayer(points), UserLayerManager::kSaved) << c.note;
      ASSERT_EQ(doc_->Users().SaveLayer(squares), UserLayerManager::kSaved) << c.note;
    }
    const std::string work = Path("objects.wrk");
    ASSERT_EQ(doc_->WriteWorkFile(work), kResultSuccess) << c.note;
    const std::string text = testsupport::ReadFileBytes(work);
    // Each search starts after the previous hit, which enforces the order of the lines. The
    // leading newline ties a match to the start of a line, and the comma after the number keeps
    // "PointWnd=2," from matching a 20.
    std::size_t from = 0;
    const std::string expected = c.lines;
    for (std::size_t start = 0; start < expected.size();) {
      const std::size_t bar = expected.find('|', start);
      const std::string line = "\n" + expected.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
      const std::size_t found = text.find(line, from);
      EXPECT_NE(found, std::string::npos) << c.note << ": " << line << "\n" << text;
      if (found != std::string::npos) from = found + 1;
      // After the last piece there is no bar, so start jumps to the end of the string and the loop
      // stops.
      start = bar == std::string::npos ? expected.size() : bar + 1;
    }

    // Drops what was recorded while the layers were edited and the work file was written, so the
    // check below sees only messages from the reading.
    ui_.Clear();
    ASSERT_EQ(doc_->ReadWorkFile(work), kResultSuccess) << c.note;
    Settle();
    EXPECT_TRUE(ui_.Texts().empty()) << c.note << ": " << ui_.Texts().front();
    // The titles are the real proof: whichever number was written, the windows must stand on the
    // same objects again.
    EXPECT_EQ(WindowTitles(0), std::vector<std::string>{"C"}) << c.note;
    EXPECT_EQ(WindowTitles(CLeadCalcDlg::kPosition), (std::vector<std::string>{"C", "D"})) << c.note;
    EXPECT_EQ(WindowTitles(CLeadCalcDlg::kArea), std::vector<std::string>{"C"}) << c.note;
    // Closes this case's windows before the next turn closes the layers their objects belong to.
    doc_->Furniture().CloseLeaderWindows();
  }
}

// Every kind of user layer the work file names, each with every field of its display record
// and its tooltip changed from the defaults: read back with the same records, and written
// again byte for byte.
TEST_F(UserLayerWorkFile, EveryKindOfUserLayerRoundTripsWithItsDisplayChanged) {
  if (!HaveOgr()) GTEST_SKIP() << "ogr2ogr not installed";
  const std::string points = PointFile("points.gen");
  std::string lines = Path("lines.gen");
  std::string squares = SquareFile("squares.gen");
  std::string texts = Path("texts.gen");
  std::string binary = Path("lines.vlt");
  {
    Gen line;
    layerfixtures::MakeLineLayer(line);
    ASSERT_EQ(line.Save(lines), kResultSuccess);
    // The same line layer is saved as text and as binary, so both file kinds are opened from the
    // same data.
    ASSERT_EQ(line.SaveBinary(binary), kResultSuccess);
    Gen text;
    layerfixtures::MakeTextLayer(text);
    ASSERT_EQ(text.Save(texts), kResultSuccess);
  }
  ASSERT_TRUE(doc_->Users().OpenUserLayers({points, lines, squares, texts, binary}));
  ASSERT_NE(OpenShapefileBacked(MakeShapefile("pts.shp")), nullptr);
  // A layer made in the program with no file behind it; the work file describes it with a GenNew
  // line instead of a file name.
  ASSERT_NE(doc_->Users().CreateUserLayer("empty", kDataKindGen, kKindLine, 0), nullptr);
  ASSERT_EQ(doc_->Users().Layers().size(), 7u);

  // Each layer its own values, none of them a default.
  std::vector<std::string> displays;
  // n runs from 1 to 7 and is mixed into many of the values, so a record read back onto the wrong
  // layer would not match.
  int n = 0;
  for (const auto& entry : doc_->Users().Layers()) {
    KivData& layer = *entry;
    ++n;
    DrawSetting d;
    d.layerFlags = 8 + n % 2;
    d.lineFlags = 9;
    d.pointFlags = 1 + 8 * (n % 2);
    d.polygonFlags = 3;
    d.lineLabelSource = 2 + n;
    d.pointLabelSource = 3;
    d.polygonLabelSource = 4;
    // Even at n = 7 the product is 0x070E15, so no colour channel carries into the next.
    d.lineColor = 0x010203u * static_cast<std::uint32_t>(n);
    d.lineStyle = 5 + n;
    d.pointColor = 0x00A0B0C0u + static_cast<std::uint32_t>(n);
    d.pointMark = 12 + n;
    d.fillColor = 0x00102030u + static_cast<std::uint32_t>(n);
    d.brush = 3;
    d.labelStyle.font.height = -20 - n;
    d.labelStyle.font.weight = 700;
    d.labelStyle.font.italic = 1;
    d.labelStyle.font.charSet = 1;
    d.labelStyle.font.faceName = "ＭＳ ゴシック";
    d.labelStyle.textColor = 0x00FF00FFu;
    d.labelStyle.backMode = FontInfo::kBackOpaque;
    d.labelStyle.horzPlace = 2;
    d.labelStyle.vertPlace = 2;
    d.labelStyle.backColor = 0x00808080u;
    d.textFlags = 1;
    d.newTextVertical = 1;
    d.newTextSize = 250 + n;
    d.borderColor = 0x00030201u * static_cast<std::uint32_t>(n);
    d.borderStyle = 4;
    d.labelDataSource = DrawSetting::kFromAttributes;
    d.lineLabelColumn = 1;
    d.pointLabelColumn = 2;
    d.polygonLabelColumn = 3;
    d.shapeRangeOn = 1;
    d.labelRangeOn = 1;
    d.shapeRangeMax = 50000.0 + n;
    d.shapeRangeMin = 1000.0;
    d.labelRangeMax = 25000.0;
    d.labelRangeMin = 2000.0 + n;
    // The expressions contain quotes, a comma and a multi-byte character, which the display line
    // has to carry through writing and reading without splitting.
    d.SetAttributeExpression("[1] & \"、\" & [2]");
    d.SetTableExpression("[name],\"x\"");
    layer.SetDrawSettings(d);
    TooltipSettings tips;
    tips.shown = {0, 1, 1, 0, 1, 0, 1};
    tips.item = {2, 3, 4, -1, 5, -1, 1 + n % 3};
    layer.SetTooltipSettings(tips);
    layer.SetSnapMode(n % 4);
    // Taken from the layer after setting, so the expected text is what the layer really holds.
    displays.push_back(FormatGenDispValue(layer.GetDrawSettings()) + "|" + FormatInfoToolTipValue(tips));
  }
  // The read-only layer (lines.gen) and the edit layer (texts.gen) are different and neither is
  // the last one opened, so a default choice on reading would be noticed.
  doc_->Users().Layers()[1]->SetReadOnly(true);
  doc_->Users().SetEditLayer(doc_->Users().Layers()[3].get());

  const std::string work = Path("all.wrk");
  ASSERT_EQ(doc_->WriteWorkFile(work), kResultSuccess);
  const std::string once = testsupport::ReadFileBytes(work);
  // With the newline before and the line end after it, each key has to match a whole line.
  for (const char* key : {"GenFile=points.gen", "GenFile=lines.gen", "GenFile=squares.gen", "GenFile=texts.gen",
                          "VltFile=lines.vlt", "GenExFile=pts.shp", "GenNew=2,empty"}) {
    EXPECT_NE(once.find(std::string("\n") + key + "\r\n"), std::string::npos) << key << "\n" << once;
  }
  ASSERT_EQ(doc_->ReadWorkFile(work), kResultSuccess);
  EXPECT_TRUE(ui_.Texts().empty()) << ui_.Texts().front();
  ASSERT_EQ(doc_->Users().Layers().size(), 7u);
  // Covers the six layers backed by files; the seventh, "empty", is covered by the layer count and
  // the byte comparison at the end.
  for (std::size_t i = 0; i < 6; ++i) {
    const KivData& layer = *doc_->Users().Layers()[i];
    EXPECT_EQ(FormatGenDispValue(layer.GetDrawSettings()) + "|" + FormatInfoToolTipValue(layer.GetTooltipSettings()),
              displays[i])
        << layer.PathName();
    // The layer at index i was set up with n = i + 1, so index 3 expects snap mode 0 and index 4
    // expects 1.
    EXPECT_EQ(layer.SnapModeBits(), static_cast<int>(i + 1) % 4) << layer.PathName();
    EXPECT_EQ(layer.IsReadOnly(), i == 1) << layer.PathName();
  }
  EXPECT_EQ(doc_->Users().EditLayer(), doc_->Users().Layers()[3].get());
  // The main window's place is the offscreen platform's; everything after it is the file's.
  const std::string again = doc_->FormatWorkFile(work);
  // Both texts are cut at their first line end, which leaves out only the first line, the one with
  // the window's place.
  EXPECT_EQ(again.substr(again.find("\r\n")), once.substr(once.find("\r\n"))) << "written again byte for byte";
}

}  // namespace
