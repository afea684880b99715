#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>

#include <memory>
#include <vector>

#include "draw/GenDraw.h"
#include "furniture/LeaderLine.h"
#include "furniture/ui/CLeadDlg.h"
#include "layers/Gen.h"
#include "platform/Dc.h"
#include "tests/layers/LayerFixtures.h"

namespace {

bool IsRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }
// A red pixel within one pixel of (x, y).
bool RedNear(const QImage& image, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (IsRed(image.pixel(x + dx, y + dy))) return true;
    }
  }
  return false;
}

// The view as a leader window sees it: 100 pixels per degree, world (139, 36) at logical
// (0, 0), the client area 400 x 300 scrolled to logical (0, 0) at the screen origin of
// the owner's client area. Every band asked for is recorded.
class FakeView : public LeaderView {
 public:
  explicit FakeView(QWidget* client) : client_(client) {
    setting.showInfoLeader = true;
    setting.infoLeaderColor = 0x0000FF;
    setting.infoLeaderStyle = 3;
    setting.showMeasureLeader = true;
    setting.measureLeaderStyle = 9;
  }
  const DocDisplaySetting& LeaderSettings() const override { return setting; }
  std::optional<VcTransform> ViewTransform() const override {
    VcTransform t;
    t.scaleX = 100.0;
    t.scaleY = 100.0;
    t.offsetX = -13900.0;
    t.offsetY = 3600.0;
    return t;
  }
  RECT ViewClientRect() const override { return {0, 0, 400, 300}; }
  POINT ScreenToLogical(const QPoint& screen) const override {
    const QPoint p = client_->mapFromGlobal(screen);
    return {p.x(), p.y()};
  }
  void InvalidateSegmentBand(const POINT& a, const POINT& b, int half) override {
    bands.push_back({a, b, half});
  }

  struct Band {
    POINT a;
    POINT b;
    int half;
  };
  DocDisplaySetting setting = DocDisplaySetting::Defaults();
  std::vector<Band> bands;

 private:
  QWidget* client_;
};

class TestLeader : public CLeadDlg {
 public:
  explicit TestLeader(FloatingKind kind) : CLeadDlg(kind) {}
  void Layout() override {
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    SetPicture(picture);
  }
  void DrawScaled(platform::Dc& dc, const RECT& page, double, int) override {
    dc.FillRect(page.left, page.top, page.right, page.bottom, 0x00FFFF);
  }
  void Recalculate() override { ++recalculations; }
  int recalculations = 0;
};

class LeaderWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_ = std::make_unique<QMainWindow>();
    owner_->setGeometry(100, 100, 400, 300);
    owner_->show();
    QApplication::processEvents();
    view_ = std::make_unique<FakeView>(owner_.get());
    points_.SetGeometryKind(kKindPoint);
    for (double x : {139.5, 145.0}) {  // the second lies outside the client area
      GenPoint p;
      p.x = x;
      p.y = 35.5;
      points_.AppendPoint(p);
    }
    layerfixtures::AddRecords(points_, 2, "点");
    points_.SetDrawer(std::make_unique<GenDraw>(&points_, nullptr, nullptr));
  }
  void TearDown() override {
    for (CFloatingWnd* w : windows_) delete w;
    owner_.reset();
  }
  TestLeader* Open(int index, int kind, QPoint at) {
    auto* w = new TestLeader(kind == kLeaderInfo ? FloatingKind::kInfo : FloatingKind::kMeasure);
    windows_.push_back(w);
    EXPECT_TRUE(w->CreateWindow(owner_.get()));
    w->SetTarget(MakeObjectRef(&points_, index), view_.get());
    w->SetLeaderKind(kind);
    w->move(owner_->mapToGlobal(at));
    w->show();
    QApplication::processEvents();
    return w;
  }

  std::unique_ptr<QMainWindow> owner_;
  std::unique_ptr<FakeView> view_;
  Gen points_;
  std::vector<CFloatingWnd*> windows_;
};

TEST_F(LeaderWindows, TheLineRunsFromTheAnchorToTheNearCornerAndFollowsTheWindow) {
  // The point (139.5, 35.5) lies at logical (50, 50); the window at (200, 100) is 60 x 40.
  TestLeader* w = Open(1, kLeaderInfo, {200, 100});
  ASSERT_EQ(w->LastAnchor().x, 50);
  EXPECT_EQ(w->LastAnchor().y, 50);
  EXPECT_EQ(w->LastCorner().x, 200);
  EXPECT_EQ(w->LastCorner().y, 100);
  ASSERT_FALSE(view_->bands.empty());
  EXPECT_EQ(view_->bands.back().half, 4) << "style 3";

  // Moving the window repaints the old line's band and the new one's.
  view_->bands.clear();
  w->move(owner_->mapToGlobal(QPoint(30, 150)));
  QApplication::processEvents();
  ASSERT_GE(view_->bands.size(), 2u);
  EXPECT_EQ(view_->bands[0].b.x, 200);  // the old corner first
  EXPECT_EQ(view_->bands.back().b.x, 30);
  EXPECT_EQ(view_->bands.back().b.y, 150);  // below the anchor: the top left corner

  // Drawn on the view's surface in the kind's colour, three pixels wide.
  QImage surface(400, 300, QImage::Format_RGB32);
  surface.fill(Qt::white);
  {
    platform::Dc dc(&surface);
    DrawAllLeaderLines(windows_, view_->setting, &dc);
  }
  EXPECT_TRUE(RedNear(surface, 40, 100));  // half way from (50, 50) to (30, 150)
  EXPECT_EQ(surface.pixel(300, 250), qRgb(255, 255, 255));
}

TEST_F(LeaderWindows, SwitchesCloseAndObjectsWithoutAnAnchor) {
  TestLeader* w = Open(1, kLeaderInfo, {200, 100});
  // The window's own switch off: the band is repainted and the line forgotten.
  view_->bands.clear();
  w->OnToggleLeader();
  EXPECT_FALSE(w->IsLeaderOn());
  ASSERT_EQ(view_->bands.size(), 1u);
  EXPECT_EQ(view_->bands[0].b.x, 200);
  EXPECT_EQ(w->LastAnchor().x, 0);
  EXPECT_EQ(w->LastCorner().y, 0);
  w->OnToggleLeader();
  EXPECT_EQ(w->LastAnchor().x, 50) << "on again: drawn at once";

  // The kind's switch off: nothing drawn, nothing repainted for it, menu or not.
  view_->setting.showInfoLeader = false;
  view_->bands.clear();
  w->RedrawLeader();
  w->InvalidateLeader();
  EXPECT_TRUE(view_->bands.empty());
  QImage surface(400, 300, QImage::Format_RGB32);
  surface.fill(Qt::white);
  {
    platform::Dc dc(&surface);
    DrawAllLeaderLines(windows_, view_->setting, &dc);
  }
  EXPECT_FALSE(RedNear(surface, 125, 75));
  // The band is still repainted when asked for whatever the switches.
  w->InvalidateLeaderBand();
  EXPECT_EQ(view_->bands.size(), 1u);
  view_->setting.showInfoLeader = true;

  // An object outside the view has no line.
  TestLeader* off = Open(2, kLeaderInfo, {200, 200});
  POINT a;
  POINT c;
  EXPECT_FALSE(off->ComputeLeader(a, c));

  // Closing repaints the line away; the object stays, skipped by every pass.
  view_->bands.clear();
  w->close();
  QApplication::processEvents();
  EXPECT_FALSE(w->HasWindow());
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(view_->bands.empty());
  EXPECT_FALSE(CLeadDlg::IsWindowFor(w, &points_, 1));
  view_->bands.clear();
  DrawAllLeaderLines(windows_, view_->setting, nullptr);
  InvalidateLeaderLines(windows_, view_->setting, &points_, -1);
  for (const auto& band : view_->bands) EXPECT_NE(band.b.x, 200) << "the closed window is skipped";
}

TEST_F(LeaderWindows, WindowsOfAnObjectAndTheirMeasurements) {
  TestLeader* info = Open(1, kLeaderInfo, {200, 100});
  TestLeader* measure = Open(1, kLeaderMeasure, {200, 200});
  TestLeader* other = Open(2, kLeaderMeasure, {300, 200});
  Gen elsewhere;
  const struct {
    const CLeadDlg* window;
    const KivData* layer;
    int index;
    bool is;
  } kCases[] = {
      {info, &points_, 1, true},     {info, &points_, -1, true},  {info, &points_, 2, false},
      {other, &points_, 2, true},    {info, &elsewhere, 1, false}, {nullptr, &points_, 1, false},
  };
  for (const auto& c : kCases) EXPECT_EQ(CLeadDlg::IsWindowFor(c.window, c.layer, c.index), c.is);

  // Only measurement and profile windows compute again, and only those of the object.
  UpdateMeasureWindows(windows_, &points_, 1);
  EXPECT_EQ(info->recalculations, 0);
  EXPECT_EQ(measure->recalculations, 1);
  EXPECT_EQ(other->recalculations, 0);
  UpdateMeasureWindows(windows_, &points_, -1);
  EXPECT_EQ(other->recalculations, 1);

  // A dashed kind's band is 3 pixels either side.
  view_->bands.clear();
  InvalidateLeaderLines(windows_, view_->setting, &points_, 2);
  ASSERT_EQ(view_->bands.size(), 1u);
  EXPECT_EQ(view_->bands[0].half, 3) << "style 9 counts as width 1";

  // Every kind off: the passes do nothing at all.
  DocDisplaySetting off = view_->setting;
  off.showInfoLeader = off.showMeasureLeader = off.showProfileLeader = false;
  view_->bands.clear();
  DrawLeaderLines(windows_, off, &points_, -1);
  EXPECT_TRUE(view_->bands.empty());

  // The layer goes: its windows close and forget it.
  ForgetLeaderLayer(windows_, &points_);
  EXPECT_FALSE(info->HasWindow());
  EXPECT_EQ(measure->Target().layer, nullptr);
  EXPECT_EQ(measure->LeaderKind(), kLeaderMeasure);
}

TEST_F(LeaderWindows, OutputAnchorsAndThePrintedLine) {
  TestLeader* w = Open(1, kLeaderInfo, {200, 100});
  TestLeader* outside = Open(2, kLeaderInfo, {200, 200});
  const VcTransform t = *view_->ViewTransform();
  UpdateLeaderAnchors(windows_, view_->setting, t, RECT{0, 0, 400, 300});
  EXPECT_DOUBLE_EQ(w->OutputAnchor().x, 139.5);
  EXPECT_DOUBLE_EQ(w->OutputAnchor().y, 35.5);
  EXPECT_FALSE(HasOutputAnchor(outside->OutputAnchor())) << "outside the printed extent";
  // A window whose switch is off has no anchor either.
  w->SetLeaderOn(false);
  w->UpdateAnchor(t, RECT{0, 0, 400, 300});
  EXPECT_FALSE(HasOutputAnchor(w->OutputAnchor()));
  w->SetLeaderOn(true);
  w->UpdateAnchor(t, RECT{0, 0, 400, 300});

  // A page at twice the view's scale: the window's place over the map (2, 1)-(2.6, 1.4)
  // degrees from (139, 36) gives page dots (400, 200)-(520, 280); the anchor (100, 100).
  w->worldRect = {141.0, 34.6, 141.6, 35.0};
  outside->worldRect = {141.0, 34.0, 141.6, 34.4};
  VcTransform page = t;
  page.scaleX = page.scaleY = 200.0;
  page.offsetX = -27800.0;
  page.offsetY = 7200.0;
  page.outputMode = kOutputPrint;
  QImage image(800, 600, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    platform::Dc dc(&image);
    DrawLeaderLinesScaled(windows_, view_->setting, dc, page, RECT{0, 0, 800, 600});
  }
  EXPECT_TRUE(RedNear(image, 250, 150)) << "half way to the top left corner (400, 200)";
  int red = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) red += IsRed(image.pixel(x, y)) ? 1 : 0;
  }
  // One line of about 316 dots, 2 dots wide at 96 dpi: nothing for the object without an
  // anchor.
  EXPECT_GT(red, 500);
  EXPECT_LT(red, 800);
  // A minimised window and its line are not printed.
  image.fill(Qt::white);
  w->showMinimized();
  QApplication::processEvents();
  {
    platform::Dc dc(&image);
    DrawLeaderLinesScaled(windows_, view_->setting, dc, page, RECT{0, 0, 800, 600});
  }
  EXPECT_FALSE(RedNear(image, 250, 150));
}

}  // namespace
