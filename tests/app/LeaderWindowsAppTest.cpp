#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/document/LeaderWindows.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/commands/EditCommands.h"
#include "app/commands/PrintCommands.h"
#include "app/document/UserLayerManager.h"
#include "app/commands/VertexEditCommands.h"
#include "common/MercatorDisplay.h"
#include "furniture/LeaderLine.h"
#include "furniture/ui/AppPrinter.h"
#include "furniture/ui/CLeadDlg.h"
#include "furniture/ui/FurnitureRegistry.h"
#include "layers/Gen.h"
#include "layers/ObjectRef.h"
#include "platform/Dc.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/app/ViewPixels.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr FRECT kRange{139.0, 35.0, 140.0, 35.5};
// The point lies inside the square park.
constexpr FPOINT kTower{139.6, 35.2};
// Both objects lie inside kRange, so one view shows them together. The tower is at 139.6, 35.2,
// which is within the park's 139.5 to 139.9 by 35.05 to 35.3.
constexpr FRECT kPark{139.5, 35.05, 139.9, 35.3};
constexpr int kDpi = 150;

// The thresholds leave room for blended edge pixels. The layers' own colours, 0x80FF80, 0x008000
// and 0x800000, have no red above 200 in either byte order, so they can't pass for a leader line.
bool IsRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80; }
bool IsYellow(QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) < 60; }
bool IsBlack(QRgb c) { return qRed(c) < 80 && qGreen(c) < 80 && qBlue(c) < 80; }
// A red pixel within two pixels of p.
bool RedNear(const QImage& image, QPoint p) {
  // The 5 by 5 block absorbs rounding: the tests halve integer points and truncate proportions to
  // int, which can miss a thin line by a pixel. The contains test comes first because
  // QImage::pixel must not be given a point outside the image.
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      const QPoint q = p + QPoint(dx, dy);
      if (image.rect().contains(q) && IsRed(image.pixel(q))) return true;
    }
  }
  return false;
}

// A leader window of the test's own: a plain yellow picture, printed as a yellow box, and
// a count of its recalculations.
class YellowLeader : public CLeadDlg {
 public:
  explicit YellowLeader(FloatingKind kind) : CLeadDlg(kind) {}
  void Layout() override {
    // The fixed picture stands in for real content, so the window needs nothing from its target to
    // be laid out.
    QImage picture(80, 40, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    SetPicture(picture);
  }
  void DrawScaled(platform::Dc& dc, const RECT& page, double, int) override {
    // The colour has its red in the low byte, so 0x00FFFF is red plus green, the yellow that
    // IsYellow looks for.
    dc.FillRect(page.left, page.top, page.right, page.bottom, 0x00FFFF);
  }
  void Recalculate() override { ++recalculations; }
  int recalculations = 0;
};

class LeaderWindowsApp : public ::testing::Test {
 protected:
  // The settings file path and the Mercator flag are process-wide, so both are saved before being
  // changed. The temporary file, its projMerca value and the recording UI have to be in place
  // before InitInstance starts the application.
  void SetUp() override {
    previous_ = platform::Settings::Instance().FilePath();
    platform::Settings::UseFile(dir_ / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
    // The print tests place points by straight proportion of latitude, which would not hold on a
    // Mercator map.
    platform::Settings::Instance().SetInt("Config", "projMerca", 0);
    platform::SetUiServices(&ui_);
    app_ = std::make_unique<CKivApp>();
    ASSERT_TRUE(app_->InitInstance());
    app_->Frame()->resize(900, 700);
    app_->Frame()->show();
    Settle();
    view_ = app_->View();
    OpenLayers();
    DocDisplaySetting s = Doc().DisplaySetting();
    s.showInfoLeader = true;
    s.infoLeaderColor = 0x0000FF;  // red
    s.infoLeaderStyle = 3;
    s.showMeasureLeader = true;
    s.measureLeaderColor = 0x0000FF;
    s.measureLeaderStyle = 1;
    Doc().SetDisplaySetting(s, true);
  }
  // The application is destroyed before the settings path goes back, so settings written during
  // its exit still land in the temporary file. In tests that install no print hook, previousHook_
  // is empty and this clears the hook.
  void TearDown() override {
    SetPrintDialogHook(previousHook_);
    platform::SetUiServices(nullptr);
    if (app_) app_->ExitInstance();
    app_.reset();
    platform::Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }
  static void Settle() {
    // One pass is not enough, since handling an event can post another, as when a move or show
    // leads to a repaint.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  CKivDoc& Doc() { return *app_->Document(); }

  void OpenLayers() {
    const std::string parkPath = (dir_ / "park.gen").string();
    const std::string towerPath = (dir_ / "tower.gen").string();
    // Written by layers that are gone before the files open: a layer holds its file.
    SaveLayers(parkPath, towerPath);
    ASSERT_TRUE(Doc().Users().OpenUserLayers({parkPath, towerPath}));
    ASSERT_TRUE(view_->SetViewArea(kRange));
    Settle();
    // The layers are told apart by geometry kind, so the tests don't depend on the order in which
    // the document lists them.
    for (const auto& layer : Doc().Users().Layers()) {
      auto* gen = dynamic_cast<Gen*>(layer.get());
      if (gen != nullptr && gen->GeometryKind() == kKindPoint) tower_ = gen;
      if (gen != nullptr && gen->GeometryKind() == kKindPolygon) park_ = gen;
    }
    ASSERT_NE(tower_, nullptr);
    ASSERT_NE(park_, nullptr);
    ASSERT_FALSE(tower_->IsReadOnly());
  }

  // The layers are locals, so they are destroyed on return and OpenLayers can then open the files.
  // The function returns void because the ASSERT macros need that.
  static void SaveLayers(const std::string& parkPath, const std::string& towerPath) {
    Gen park;
    park.SetGeometryKind(kKindPolygon);
    GenPolygon square;
    square.id = 5;
    square.labelX = (kPark.xmin + kPark.xmax) / 2;
    square.labelY = (kPark.ymin + kPark.ymax) / 2;
    square.lines = {park.AppendLine(
        layerfixtures::MakeLine(0, layerfixtures::Box(kPark.xmin, kPark.ymin, kPark.xmax, kPark.ymax)))};
    square.ringsPerRegion = {1};
    square.fillColour = 0x80FF80;
    square.fillCode = 0;
    square.boundaryColour = 0x008000;
    square.boundaryStyle = 1;
    park.UpdatePolygonExtent(park.AppendPolygon(square));
    // The blank record fills slot 0, so that record 1 belongs to object 1. The tests address the
    // park and the tower as index 1 for the same reason.
    park.Attributes().emplace_back();
    park.Attributes().push_back(layerfixtures::Record("公園", "緑地"));
    park.BuildNodes();
    Gen tower;
    tower.SetGeometryKind(kKindPoint);
    GenPoint p;
    p.id = 7;
    p.x = kTower.x;
    p.y = kTower.y;
    p.colour = 0x800000;
    tower.AppendPoint(p);
    tower.Attributes().emplace_back();
    tower.Attributes().push_back(layerfixtures::Record("東京タワー", "電波塔"));
    ASSERT_EQ(park.Save(parkPath), kResultSuccess);
    ASSERT_EQ(tower.Save(towerPath), kResultSuccess);
  }

  // A leader window on object index of layer, its top-left corner at the world point.
  YellowLeader* OpenLeader(Gen* layer, int index, int kind, FPOINT topLeft) {
    // The document's furniture list keeps the raw pointer, so a test may go on using it after the
    // window itself has closed. Failures are reported with EXPECT because ASSERT can't be used in
    // a function that returns a value.
    auto* w = new YellowLeader(kind == kLeaderInfo ? FloatingKind::kInfo : FloatingKind::kMeasure);
    Doc().Furniture().leaderWindows.push_back(w);
    EXPECT_TRUE(w->CreateWindow(app_->Frame()));
    w->SetTarget(MakeObjectRef(layer, index), view_);
    w->SetLeaderKind(kind);
    POINT at{};
    EXPECT_TRUE(view_->WorldToScreen(topLeft, at));
    w->move(at.x, at.y);
    w->show();
    Settle();
    return w;
  }
  QImage Grab() {
    view_->viewport()->repaint();
    return view_->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  // A client point of the viewport from a logical one.
  QPoint Client(POINT logical) const {
    // Logical coordinates start at the client rectangle's corner, not at zero. With a left edge of
    // 100, a logical x of 150 is viewport pixel 50.
    const RECT client = view_->LogicalClientRect();
    return {logical.x - client.left, logical.y - client.top};
  }
  void MoveMouse(const FPOINT& world) {
    const QPoint p = viewpixels::Pixel(*view_, world.x, world.y);
    // sendEvent delivers the event before it returns, so the hover text can be read straight after
    // this call. No button is down, so the move is not a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(p), view_->viewport()->mapToGlobal(QPointF(p)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view_->viewport(), &move);
  }

  platform::RecordingUiServices ui_;
  testsupport::TempDir dir_;
  std::filesystem::path previous_;
  bool mercator_ = false;
  std::unique_ptr<CKivApp> app_;
  // The view and the two layers belong to the application and its document; these pointers only
  // borrow them.
  CKivView* view_ = nullptr;
  Gen* tower_ = nullptr;
  Gen* park_ = nullptr;
  PrintDialogHook previousHook_;
};

TEST_F(LeaderWindowsApp, TheLeaderFollowsItsObjectThroughEditsAndUndo) {
  YellowLeader* info = OpenLeader(tower_, 1, kLeaderInfo, {139.2, 35.45});
  // Both windows target the same object, so the edits reach them alike. Only the measure window is
  // expected to recalculate; the info window's count must stay at 0.
  YellowLeader* measure = OpenLeader(tower_, 1, kLeaderMeasure, {139.8, 35.45});
  Doc().Users().SelectEditLayer(tower_);
  const FPOINT moved{kTower.x + 0.1, kTower.y - 0.05};
  // The steps build on one another and must run in this order. The tower goes from 139.6, 35.2 to
  // 139.7, 35.15, back, and forward again, so undoing the deletion returns it to the moved place.
  // Each edit, undo or redo adds one recalculation, giving 1 to 5.
  const struct {
    const char* note;
    std::function<void()> edit;
    bool shown;
    FPOINT anchor;
    int recalculations;
  } kSteps[] = {
      {"opened", [] {}, true, kTower, 0},
      {"moved with the selection",
       [&] {
         tower_->SelectAll();
         Doc().Edit().MoveSelection(moved.x - kTower.x, moved.y - kTower.y);
       },
       true, moved, 1},
      {"move undone", [&] { Doc().Users().OnUndo(); }, true, kTower, 2},
      {"move redone", [&] { Doc().Users().OnRedo(); }, true, moved, 3},
      {"deleted",
       [&] {
         tower_->SelectAll();
         Doc().Edit().DeleteSelection();
       },
       false, moved, 4},
      {"deletion undone", [&] { Doc().Users().OnUndo(); }, true, moved, 5},
  };
  QPoint lastMiddle;
  for (const auto& step : kSteps) {
    step.edit();
    Settle();
    const QImage shot = Grab();
    POINT expected{};
    VcCoord coord;
    // The expected anchor comes from the view's current transform and the step's world point,
    // independently of what the leader window computed.
    coord.SetTransform(*view_->GetTransform());
    ASSERT_TRUE(coord.WorldToDevice(step.anchor, expected));
    EXPECT_EQ(measure->recalculations, step.recalculations) << step.note;
    EXPECT_EQ(info->recalculations, 0) << step.note;
    if (!step.shown) {
      // lastMiddle still holds the midpoint from the step before the deletion, which is where a
      // line left behind would show.
      EXPECT_FALSE(RedNear(shot, lastMiddle)) << step.note << ": the old line is gone";
      POINT a;
      POINT c;
      EXPECT_FALSE(info->ComputeLeader(a, c)) << step.note;
      continue;
    }
    // The line was drawn from the object's new anchor by the edit itself.
    EXPECT_EQ(info->LastAnchor().x, expected.x) << step.note;
    EXPECT_EQ(info->LastAnchor().y, expected.y) << step.note;
    // The window lies up and left of the point: its bottom-left... or right corner.
    const QPoint a = Client(info->LastAnchor());
    const QPoint c = Client(info->LastCorner());
    lastMiddle = (a + c) / 2;
    EXPECT_TRUE(RedNear(shot, lastMiddle)) << step.note;
    EXPECT_TRUE(RedNear(shot, Client(measure->LastAnchor()) + (Client(measure->LastCorner()) - Client(measure->LastAnchor())) / 2))
        << step.note;
  }
  // The window's corner nearest to the point: below and right of the window's centre.
  const QRect frame = info->frameGeometry();
  // QRect::bottomRight would be one pixel short: a frame at x 100 with width 80 has right() 179,
  // while the leader ends at 180.
  const QPoint corner = view_->viewport()->mapFromGlobal(frame.topLeft() + QPoint(frame.width(), frame.height()));
  EXPECT_EQ(Client(info->LastCorner()), corner);

  // The kind's switch off: no line; the window's own switch off: none either.
  DocDisplaySetting s = Doc().DisplaySetting();
  // The line needs both switches on. The kind's switch is turned back on before the window's own
  // is tried, so each absence has a single cause.
  s.showInfoLeader = false;
  Doc().SetDisplaySetting(s, true);
  Settle();
  EXPECT_FALSE(RedNear(Grab(), lastMiddle));
  s.showInfoLeader = true;
  Doc().SetDisplaySetting(s, true);
  info->OnToggleLeader();
  Settle();
  EXPECT_FALSE(RedNear(Grab(), lastMiddle));
  info->OnToggleLeader();
  Settle();
  EXPECT_TRUE(RedNear(Grab(), lastMiddle));

  // Closing the layer closes its windows; their objects stay until all furniture closes.
  ui_.Script({platform::Answer::No});  // the edits are not saved
  Doc().Users().CloseUserLayer(tower_);
  EXPECT_FALSE(info->HasWindow());
  // The target is cleared along with the window, so the surviving object keeps no pointer to the
  // closed layer.
  EXPECT_EQ(info->Target().layer, nullptr);
  EXPECT_EQ(Doc().Furniture().leaderWindows.size(), 2u);
  EXPECT_FALSE(RedNear(Grab(), lastMiddle));
}

TEST_F(LeaderWindowsApp, AReshapedPolygonMovesItsLeader) {
  YellowLeader* info = OpenLeader(park_, 1, kLeaderInfo, {139.1, 35.45});
  Doc().Users().SelectEditLayer(park_);
  const POINT before = info->LastAnchor();
  // The park's north-east corner (vertex 2 of its ring) pulled far to the east.
  MoveVertexTo(Doc(), 0, {139.99, 35.3}, 1, 2);
  Settle();
  EXPECT_NE(info->LastAnchor().x, before.x);
  VcCoord coord;
  coord.SetTransform(*view_->GetTransform());
  RECT box{};
  // The pulled corner keeps its latitude and widens the park's extent from 139.9 to 139.99. The
  // anchor's exact place is left open: it must have moved and must lie within the new extent.
  ASSERT_TRUE(coord.WorldRectToDevice({kPark.xmin, kPark.ymin, 139.99, kPark.ymax}, box));
  EXPECT_GE(info->LastAnchor().x, box.left);
  EXPECT_LE(info->LastAnchor().x, box.right);
  EXPECT_TRUE(RedNear(Grab(), (Client(info->LastAnchor()) + Client(info->LastCorner())) / 2));
}

TEST_F(LeaderWindowsApp, TheHoverTooltipShowsPointsBeforePolygons) {
  std::vector<ObjectRef> found;
  Doc().Leaders().FindObjectsUnderPoint(kTower, found);
  ASSERT_EQ(found.size(), 1u) << "the point hides the park under it";
  EXPECT_EQ(found[0].layer, tower_);
  found.clear();
  Doc().Leaders().FindObjectsUnderPoint({139.85, 35.1}, found);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].layer, park_);
  found.clear();
  Doc().Leaders().FindObjectsUnderPoint({139.2, 35.4}, found);
  EXPECT_TRUE(found.empty());

  // The mouse over each: the titles by the default settings, then the chosen items.
  MoveMouse(kTower);
  EXPECT_EQ(view_->InfoTip().HoverText(), "東京タワー");
  MoveMouse({139.85, 35.1});
  EXPECT_EQ(view_->InfoTip().HoverText(), "公園");
  TooltipSettings items;
  // The two arrays run in parallel: the first three entries are shown, and the -1 entries are
  // switched off. For the park they give its id 5, the second text of its record, and the area.
  items.shown = {1, 1, 1, 0, 0, 0, 0};
  items.item = {0, 2, 11, -1, -1, -1, -1};  // user id, keyword, area
  park_->SetTooltipSettings(items);
  MoveMouse({139.86, 35.1});
  std::string area;
  std::string perimeter;
  // The expected area text is taken from the layer, so the check doesn't depend on how the number
  // is formatted.
  ASSERT_TRUE(park_->FormatPolygonMeasures(1, area, perimeter));
  EXPECT_EQ(view_->InfoTip().HoverText(), "5\n緑地\n" + area);
  MoveMouse({139.2, 35.4});
  EXPECT_EQ(view_->InfoTip().HoverText(), "");
  // Switched off while a measurement runs.
  view_->InfoTip().ActivateInfoTip(false);
  MoveMouse(kTower);
  EXPECT_EQ(view_->InfoTip().HoverText(), "");
  view_->InfoTip().ActivateInfoTip(true);
}

TEST_F(LeaderWindowsApp, ThePrintImageDrawsTheLeaderBetweenTheMapAndTheWindow) {
  YellowLeader* info = OpenLeader(tower_, 1, kLeaderInfo, {139.2, 35.45});
  PrintSetting& setting = view_->GetPrintSetting();
  setting.range = kRange;
  setting.rangeShown = 1;
  // The size query and the rendering must be given the same scale and resolution, or the picture
  // would not fit the image. The setting is held by reference, so a later call prints whatever
  // range it has by then.
  auto render = [&] {
    PrintJob& job = view_->Printing();
    job.PreparePrint();
    int w = 0;
    int h = 0;
    job.GetPrintImageSize(1000000.0, 96, w, h);
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    job.RenderPrintImage(painter, 1000000.0, 96);
    painter.end();
    return image;
  };
  const QImage image = render();
  ASSERT_GT(image.width(), 100);
  // Page points by proportion of the print range.
  auto page = [&](const FPOINT& p) {
    // Rows grow downwards while latitude grows upwards, hence ymax - p.y. The tower lies at 0.6 /
    // 1.0 of the width and 0.3 / 0.5 of the height, so about 60 percent along both.
    return QPoint(static_cast<int>((p.x - kRange.xmin) / (kRange.xmax - kRange.xmin) * image.width()),
                  static_cast<int>((kRange.ymax - p.y) / (kRange.ymax - kRange.ymin) * image.height()));
  };
  const QPoint anchor = page(kTower);
  // The window's lower-right corner over the map, where the line ends.
  const QPoint corner = page({info->worldRect.xmax, info->worldRect.ymin});
  EXPECT_TRUE(RedNear(image, (anchor + corner) / 2));
  EXPECT_TRUE(RedNear(image, anchor + (corner - anchor) / 4));
  const QPoint inside = page({(info->worldRect.xmin + info->worldRect.xmax) / 2,
                              (info->worldRect.ymin + info->worldRect.ymax) / 2});
  EXPECT_TRUE(IsYellow(image.pixel(inside))) << "the window over its line";

  // The object outside the printed range: no anchor, no line; the window still prints.
  setting.range = {139.0, 35.3, 140.0, 35.5};
  const QImage without = render();
  int red = 0;
  for (int y = 0; y < without.height(); ++y) {
    for (int x = 0; x < without.width(); ++x) red += IsRed(without.pixel(x, y)) ? 1 : 0;
  }
  EXPECT_EQ(red, 0);
  EXPECT_FALSE(HasOutputAnchor(info->OutputAnchor()));
}

TEST_F(LeaderWindowsApp, APrintedPageCarriesTheLeader) {
  if (!testsupport::HaveTool("pdftoppm")) GTEST_SKIP();
  const std::filesystem::path pdf = dir_ / "map.pdf";
  // The hook takes the dialog's place and returns true as if the user had accepted. Zero margins
  // let the sheet be used to its edges, and TearDown puts the former hook back.
  previousHook_ = SetPrintDialogHook([&](QPrinter& printer, int) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    printer.setResolution(kDpi);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    printer.setFromTo(0, 0);
    return true;
  });
  YellowLeader* info = OpenLeader(tower_, 1, kLeaderInfo, {139.2, 35.45});
  PrintSetting& s = view_->GetPrintSetting();
  s.mode = 0;
  s.range = kRange;
  s.rangeShown = 1;
  s.margins = {0, 0, 0, 0};
  view_->Printing().PreparePrint();
  app_->Frame()->Router().Execute(viewcmd::kPrintCommand);
  const std::string prefix = (dir_ / "page").string();
  // Rasterising at the printer's own resolution gives one pixel per printer dot, about 1754 by
  // 1240 for landscape A4. With -singlefile the output is the prefix plus .png, without a page
  // number.
  ASSERT_EQ(testsupport::Run({"pdftoppm", "-r", std::to_string(kDpi), "-png", "-singlefile", pdf.string(), prefix})
                .exitCode,
            0);
  const QImage sheet = QImage(QString::fromStdString(prefix + ".png")).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(sheet.isNull());
  // The map's neat line: first and last black rows and columns through the page's middle.
  int top = -1;
  int bottom = -1;
  for (int y = 0; y < sheet.height(); ++y) {
    if (IsBlack(sheet.pixel(sheet.width() / 2, y))) {
      if (top < 0) top = y;
      bottom = y;
    }
  }
  int left = -1;
  int right = -1;
  for (int x = 0; x < sheet.width(); ++x) {
    if (IsBlack(sheet.pixel(x, sheet.height() / 2))) {
      if (left < 0) left = x;
      right = x;
    }
  }
  // If no black line was found, both ends are still -1 and the difference is 0, so the test stops
  // here instead of measuring from a missing frame.
  ASSERT_GT(bottom - top, 100);
  ASSERT_GT(right - left, 100);
  auto page = [&](const FPOINT& p) {
    // Both edge pixels belong to the map, hence the + 1. With left 100 and right 1099 the map is
    // 1000 pixels wide and the tower falls near x 700.
    return QPoint(left + static_cast<int>((p.x - kRange.xmin) / (kRange.xmax - kRange.xmin) * (right + 1 - left)),
                  top + static_cast<int>((kRange.ymax - p.y) / (kRange.ymax - kRange.ymin) * (bottom + 1 - top)));
  };
  const QPoint anchor = page(kTower);
  const QPoint corner = page({info->worldRect.xmax, info->worldRect.ymin});
  EXPECT_TRUE(RedNear(sheet, (anchor + corner) / 2)) << "midway at " << ((anchor + corner) / 2).x();
  EXPECT_TRUE(IsYellow(sheet.pixel(page({(info->worldRect.xmin + info->worldRect.xmax) / 2,
                                          (info->worldRect.ymin + info->worldRect.ymax) / 2}))));
}

}  // namespace
