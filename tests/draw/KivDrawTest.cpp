/*
 * Checks KivDraw and its free drawing functions by painting into small white images and comparing
 * the inked pixels, and by logging the calls that reach the window. TestLayer supplies boxes of
 * marked and selected objects, TestDrawer draws a pixel per object state and notes the no-offset
 * mask, and TestHost plays the window with flags a test can set. In a quick redraw, control goes
 * from RedrawAfterEdit to the refresh of the data windows, then to Draw for marked and again for
 * selected objects on the host's image, and last to the host, which shows the patch or recomposes.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "draw/DrawerHost.h"
#include "draw/KivDraw.h"
#include "layers/GenRecords.h"
#include "layers/KivData.h"
#include "platform/Dc.h"

namespace {

using Pixel = std::pair<int, int>;

// The pixels of image that are not white.
std::set<Pixel> Inked(const QImage& image) {
  std::set<Pixel> inked;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // An RGB32 image reports alpha as 0xFF, so white is exactly 0xFFFFFFFF. A pixel only
      // slightly off white counts as ink, which the exact shape comparisons need.
      if (image.pixel(x, y) != 0xFFFFFFFFu) inked.insert({x, y});
    }
  }
  return inked;
}

QImage Blank(int w = 40, int h = 40) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// A layer whose drawer answers what the test sets and logs what it draws.
class TestLayer : public KivData {
 public:
  explicit TestLayer(int geometryKind) { SetGeometryKind(geometryKind); }
  void CollectObjectRects(std::vector<FRECT>& rects, int state) const override {
    // Appends and never clears, so a caller can gather marked and selected boxes into one vector;
    // other states add nothing.
    if (state == kStateMarked) rects.insert(rects.end(), marked.begin(), marked.end());
    if (state == kStateSelected) rects.insert(rects.end(), selected.begin(), selected.end());
  }
  std::vector<FRECT> marked;
  std::vector<FRECT> selected;
};

class TestDrawer : public KivDraw {
 public:
  TestDrawer(KivData* layer, DrawerHost* host) : KivDraw(layer, host) {}
  void Draw() override {
    // The mask is logged before the surface is looked at, so masks holds one entry per Draw call,
    // even for a call without a surface.
    masks.push_back(NoOffsetState());
    if (Surface() != nullptr) {
      // One object at world (1, 1) in each state; only those the pass filter lets through.
      for (int state : {kStateNormal, kStateMarked, kStateSelected}) {
        // Each state is offered to both passes and IsObjectSkipped decides, so the picture shows
        // the filter's work. The host's transform puts a state at pixel (10 + 10 * state, 30), a
        // separate column for each; the selected pass paints in the selection colour, the normal
        // one in black.
        for (bool selectedPass : {false, true}) {
          if (IsObjectSkipped(selectedPass, state)) continue;
          POINT p;
          WorldToDevice({1.0 + state, 1.0}, p);
          ApplyPrintOffset(&p, 1);
          Surface()->FillRect(p.x, p.y, p.x + 1, p.y + 1, selectedPass ? kSelectionColour : 0);
        }
      }
    }
  }
  RECT ComputeLabelMargin(const DrawSetting& s, bool) const override {
    // Labels reach by the label height to the right and by half of it below.
    const int h = std::abs(s.labelStyle.font.height);
    return {1, 2, h, h / 2};
  }
  int RefreshDataWindows(QWidget*) override {
    ++refreshes;
    // Plays a data window that asks for a full repaint while it is refreshed. The flag has to be
    // set during the refresh, because RedrawAfterEdit clears an older value beforehand.
    if (cancelOnRefresh) Host()->SetQuickRedrawCancelled(true);
    return 0;
  }
  std::vector<int> masks;
  int refreshes = 0;
  bool cancelOnRefresh = false;
};

class TestHost : public DrawerHost {
 public:
  void SetQuickRedrawCancelled(bool on) override { cancelled = on; }
  bool QuickRedrawCancelled() const override { return cancelled; }
  std::optional<VcTransform> ViewTransform() const override {
    VcTransform t;
    t.scaleX = 10;
    t.scaleY = 10;
    t.offsetX = 0;
    t.offsetY = 40;
    return t;
  }
  RECT ViewClientRect() const override { return {0, 0, 40, 40}; }
  QImage* CurrentLayerImage() override { return haveImage ? &image : nullptr; }
  void ShowPatchedLayerImage() override { ++patchedShown; }
  void RedrawAll() override { calls.push_back("RedrawAll"); }
  void InvalidateAll() override { calls.push_back("InvalidateAll"); }
  void RedrawLayersInRects(const std::vector<FRECT>& rects) override {
    calls.push_back("RedrawLayersInRects " + std::to_string(rects.size()));
  }
  void InvalidateLogicalRect(const RECT&) override { calls.push_back("InvalidateLogicalRect"); }
  bool IsTopUserLayer(const KivData*) const override { return top; }
  void ShowCrossingCircles(const std::vector<FPOINT>& points) override {
    circles = points;
    calls.push_back("ShowCrossingCircles");
  }

  bool cancelled = false;
  int patchedShown = 0;
  bool haveImage = true;
  bool top = true;
  QImage image = Blank();
  // Keeps the logged calls in order. ShowPatchedLayerImage is counted in patchedShown instead and
  // does not appear here.
  std::vector<std::string> calls;
  std::vector<FPOINT> circles;
};

TEST(KivDraw, PassFilter) {
  // The rows spell out one rule. Normal and marked objects belong to the normal pass, selected
  // ones to the selected pass, deleted ones to neither. On the screen a mask other than 0 also
  // shuts out states that differ from it, so with mask 1 a marked object passes and a normal one
  // does not; page output ignores the mask. Selected-only mode lets just the selected objects
  // through.
  struct Case {
    bool selectedPass;
    int state;
    int mask;  // the no-offset flag as the quick redraw sets it
    bool selectedOnly;
    int outputMode;
    bool skipped;
    const char* why;
  } const cases[] = {
      {false, kStateNormal, 0, false, kOutputScreen, false, "normal object, normal pass"},
      {true, kStateNormal, 0, false, kOutputScreen, true, "normal object, selected pass"},
      {false, kStateSelected, 0, false, kOutputScreen, true, "selected objects wait for their pass"},
      {true, kStateSelected, 0, false, kOutputScreen, false, "selected pass"},
      {false, kStateMarked, 0, false, kOutputScreen, false, "marked objects look normal"},
      {false, kStateDeleted, 0, false, kOutputScreen, true, "deleted, normal pass"},
      {true, kStateDeleted, 2, false, kOutputScreen, true, "deleted, whatever the mask"},
      {false, kStateNormal, 1, false, kOutputScreen, true, "quick redraw of marked objects"},
      {false, kStateMarked, 1, false, kOutputScreen, false, "the marked object itself"},
      {true, kStateSelected, 1, false, kOutputScreen, true, "not in the marked round"},
      {true, kStateSelected, 2, false, kOutputScreen, false, "selected round"},
      {false, kStateNormal, 1, false, kOutputPrintPage, false, "image output: no mask"},
      {false, kStateNormal, 0, true, kOutputScreen, true, "selected-only mode"},
      {false, kStateMarked, 0, true, kOutputScreen, true, "selected-only mode"},
      {true, kStateSelected, 0, true, kOutputScreen, false, "selected-only mode"},
  };
  TestHost host;
  TestDrawer drawer(nullptr, &host);
  for (const Case& c : cases) {
    VcTransform t;
    t.scaleX = 1;
    t.scaleY = 1;
    t.outputMode = c.outputMode;
    drawer.SetTransform(t);
    drawer.SetNoOffsetState(c.mask);
    drawer.SetSelectedOnly(c.selectedOnly);
    EXPECT_EQ(drawer.IsObjectSkipped(c.selectedPass, c.state), c.skipped) << c.why;
  }
}

TEST(KivDraw, ChangedLabelMarginsCoverOldAndNewSettings) {
  TestDrawer drawer(nullptr, nullptr);
  DrawSetting s = drawer.DisplaySettings();
  s.labelStyle.font.height = -20;
  ASSERT_TRUE(drawer.SetDisplaySettings(s));
  EXPECT_EQ(drawer.GetLabelMargin(), (RECT{1, 2, 20, 10})) << "the current settings only";
  s.labelStyle.font.height = -8;
  // The record with height -20 becomes the previous one. The identical call that follows must not
  // replace it, or the old margins would be lost before the next query.
  ASSERT_TRUE(drawer.SetDisplaySettings(s));
  EXPECT_FALSE(drawer.SetDisplaySettings(s)) << "an identical record changes nothing";
  // Reading the changed margins has a side effect. The first call takes the larger of old and new
  // in each place, max(20, 8) and max(10, 4), and then brings the previous copy up to date, so a
  // second call sees the new settings alone.
  EXPECT_EQ(drawer.GetChangedLabelMargin(), (RECT{1, 2, 20, 10})) << "the larger, old margins";
  EXPECT_EQ(drawer.GetChangedLabelMargin(), (RECT{1, 2, 8, 4})) << "the previous copy caught up";
}

// The screen shapes, pixel by pixel, from the table of mark styles: rectangles leave out
// their right and bottom edges, lines their end point.
std::set<Pixel> ExpectedMark(int style, int x, int y) {
  std::set<Pixel> p;
  auto line = [&](int x1, int y1, int x2, int y2) {
    // n is the longer side, so the loop is exact for horizontal, vertical and 45-degree lines, the
    // sorts used below. The end point is left out: from (17, 17) to (24, 24) n is 7 and the last
    // pixel is (23, 23).
    const int n = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    const int sx = (x2 > x1) - (x2 < x1);
    const int sy = (y2 > y1) - (y2 < y1);
    for (int i = 0; i < n; ++i) p.insert({x1 + i * sx, y1 + i * sy});
  };
  auto frame = [&](int l, int t, int r, int b) {
    for (int i = l; i < r; ++i) {
      p.insert({i, t});
      p.insert({i, b - 1});
    }
    for (int j = t; j < b; ++j) {
      p.insert({l, j});
      p.insert({r - 1, j});
    }
  };
  switch (style) {
    case 1: frame(x - 3, y - 3, x + 4, y + 4); break;
    case 2:
      line(x - 3, y - 3, x + 4, y + 4);
      line(x - 3, y + 3, x + 4, y - 4);
      break;
    case 4:
      frame(x - 6, y - 6, x + 7, y + 7);
      frame(x - 7, y - 7, x + 8, y + 8);
      break;
    case 5:
      // Three parallel diagonals side by side thicken each stroke of the X.
      line(x - 6, y - 5, x + 6, y + 7);
      line(x - 6, y - 6, x + 7, y + 7);
      line(x - 5, y - 6, x + 7, y + 6);
      line(x - 6, y + 5, x + 6, y - 7);
      line(x - 6, y + 6, x + 7, y - 7);
      line(x - 5, y + 6, x + 7, y - 6);
      break;
    case 6: p.insert({x, y}); break;
    case 7:
      // A 2 x 2 block whose lower right pixel is (x, y), since each line loses its end point.
      line(x - 1, y - 1, x + 1, y - 1);
      line(x - 1, y, x + 1, y);
      break;
    case 8:
      // A 4 x 4 block without its corners: rows of 2, 4, 4 and 2 pixels.
      line(x - 1, y - 2, x + 1, y - 2);
      line(x - 2, y - 1, x + 2, y - 1);
      line(x - 2, y, x + 2, y);
      line(x - 1, y + 1, x + 1, y + 1);
      break;
    // Styles without a shape give an empty set, so for 9 and -1 the test demands that nothing is
    // painted. The circles 0 and 3 would also end up here and are checked by their bounds instead.
    default: break;
  }
  return p;
}

TEST(KivDraw, VertexMarksOnScreen) {
  for (int style : {1, 2, 4, 5, 6, 7, 8, 9, -1}) {
    QImage image = Blank();
    {
      // The inner block destroys the Dc, so painting has ended before the image is read. The null
      // brush keeps the frames hollow, as ExpectedMark has them.
      platform::Dc dc(&image);
      dc.SelectPen(platform::Pen{platform::kPenSolid, 1, 0, {}});
      dc.SelectBrush(platform::Brush{platform::BrushKind::Null, 0});
      DrawVertexMark(dc, 20, 20, style, 0x0000FF);
    }
    EXPECT_EQ(Inked(image), ExpectedMark(style, 20, 20)) << "style " << style;
  }
  // The circles fill the box (x-4, y-4)-(x+5, y+5) and (x-8, y-8)-(x+9, y+9).
  struct Box {
    int style;
    int left, top, right, bottom;  // inclusive
  } const boxes[] = {{0, 16, 16, 24, 24}, {3, 12, 12, 28, 28}};
  for (const Box& b : boxes) {
    QImage image = Blank();
    {
      platform::Dc dc(&image);
      dc.SelectBrush(platform::Brush{platform::BrushKind::Null, 0});
      DrawVertexMark(dc, 20, 20, b.style, 0);
    }
    const std::set<Pixel> inked = Inked(image);
    ASSERT_FALSE(inked.empty()) << b.style;
    int l = 99, t = 99, r = -1, bt = -1;
    for (const Pixel& p : inked) {
      l = std::min(l, p.first);
      r = std::max(r, p.first);
      t = std::min(t, p.second);
      bt = std::max(bt, p.second);
    }
    EXPECT_EQ((std::vector<int>{l, t, r, bt}), (std::vector<int>{b.left, b.top, b.right, b.bottom}))
        << "style " << b.style;
  }
  // Style 6 paints in the mark's colour whatever pen is selected.
  QImage image = Blank();
  {
    platform::Dc dc(&image);
    DrawVertexMark(dc, 5, 6, 6, 0x0000FF);
  }
  EXPECT_EQ(image.pixelColor(5, 6), QColor(255, 0, 0));
}

TEST(KivDraw, ScaledMarksGrowWithTheResolution) {
  // At 218 dpi r(k) = trunc(k * 218 / 109) = 2k.
  struct Case {
    int style;
    int left, top, right, bottom;  // inclusive bounds of the ink
    const char* why;
  } const cases[] = {
      {1, 14, 14, 26, 26, "square of half size r(3) = 6"},
      {2, 14, 14, 25, 26, "X of half size 6, lines without their end points"},
      {4, 6, 6, 34, 34, "outer square of half size r(7) = 14"},
      {6, 20, 20, 21, 21, "r(1) x r(1) = 2 x 2 in the colour"},
      {8, 16, 16, 24, 24, "filled circle of radius r(2) = 4"},
  };
  // The bounds follow from the half size: 20 - 6 to 20 + 6 is 14 to 26 for the square. The X
  // reaches row 26 but not column 26, which fits two strokes that run left to right and lose their
  // end points, the second one starting at the lower left.
  for (const Case& c : cases) {
    QImage image = Blank();
    {
      platform::Dc dc(&image);
      dc.SelectPen(platform::Pen{platform::kPenSolid, 1, 0, {}});
      dc.SelectBrush(platform::Brush{platform::BrushKind::Null, 0});
      DrawVertexMarkScaled(dc, 20, 20, c.style, 0, 218);
    }
    const std::set<Pixel> inked = Inked(image);
    ASSERT_FALSE(inked.empty()) << c.why;
    int l = 99, t = 99, r = -1, b = -1;
    for (const Pixel& p : inked) {
      l = std::min(l, p.first);
      r = std::max(r, p.first);
      t = std::min(t, p.second);
      b = std::max(b, p.second);
    }
    EXPECT_EQ((std::vector<int>{l, t, r, b}), (std::vector<int>{c.left, c.top, c.right, c.bottom}))
        << c.why;
  }
}

// Tops of the separate bands of ink rows, from the top of the image.
std::vector<int> InkBandTops(const QImage& image) {
  std::vector<int> tops;
  bool previous = false;
  for (int y = 0; y < image.height(); ++y) {
    bool inked = false;
    for (int x = 0; x < image.width() && !inked; ++x) inked = image.pixel(x, y) != 0xFFFFFFFFu;
    // A band starts where an inked row follows a blank one, so text lines need a blank row between
    // them; a letter made of separate parts, such as a small i, would count twice.
    if (inked && !previous) tops.push_back(y);
    previous = inked;
  }
  return tops;
}

TEST(KivDraw, MultiLineLabels) {
  auto draw = [](const std::string& text, int vertical) {
    QImage image = Blank(60, 400);
    TestDrawer drawer(nullptr, nullptr);
    {
      platform::Dc dc(&image);
      platform::LogFont font;
      font.height = -12;
      dc.SelectFont(font);
      drawer.SetSurface(&dc);
      drawer.TextOutLines(10, 200, text, vertical, 20);
      // The drawer was given a pointer to dc, which is destroyed at the end of this block;
      // clearing it leaves nothing dangling.
      drawer.SetSurface(nullptr);
    }
    return InkBandTops(image);
  };
  // A single line is not moved by centring, as (1 - 1) * 20 / 2 is 0. Its measured top t therefore
  // serves for the three alignments and keeps the font's own spacing out of the expected values.
  const std::vector<int> one = draw("I", 1);
  ASSERT_EQ(one.size(), 1u);
  const int t = one[0];
  struct Case {
    std::string text;
    int vertical;
    std::vector<int> tops;
    const char* why;
  } const cases[] = {
      {"I;I;I", 1, {t - 20, t, t + 20}, "three lines centred: (3 - 1) * 20 / 2 up"},
      {"I;I;I", 2, {t - 40, t - 20, t}, "the last line at y"},
      {"I;I;I", 0, {t, t + 20, t + 40}, "the first line at y"},
      {"I;I", 1, {t - 10, t + 10}, "two lines: 20 / 2 up"},
      {"", 1, {}, "nothing for an empty text"},
  };
  for (const Case& c : cases) EXPECT_EQ(draw(c.text, c.vertical), c.tops) << c.why;
  EXPECT_EQ(draw("I;I;I;I;I;I;I;I;I;I;I", 0).size(), 10u) << "an eleventh line is dropped";
}

TEST(KivDraw, QuickRedrawPatchesTheCachedImage) {
  TestHost host;
  TestLayer layer(kKindLine);
  // The test sets no surface: RedrawAfterEdit has to point the drawer at the host's image, or the
  // pixels checked below would stay white.
  TestDrawer drawer(&layer, &host);
  drawer.RedrawAfterEdit(nullptr);
  EXPECT_EQ(drawer.refreshes, 1) << "the data windows are refreshed";
  EXPECT_EQ(drawer.masks, (std::vector<int>{kStateMarked, kStateSelected}))
      << "marked objects, then selected ones";
  EXPECT_EQ(drawer.NoOffsetState(), 0) << "reset after the quick redraw";
  // World (1 + state, 1) is pixel (10 + 10 * state, 30).
  EXPECT_EQ(host.image.pixelColor(10, 30), QColor(Qt::white)) << "normal objects are not drawn";
  EXPECT_EQ(host.image.pixelColor(20, 30), QColor(Qt::black)) << "the marked one, normal look";
  EXPECT_EQ(host.image.pixelColor(30, 30), QColor(255, 0, 255)) << "the selected one";
  EXPECT_EQ(host.calls, (std::vector<std::string>{"InvalidateAll"}))
      << "the top layer needs no recomposition: the patched image is shown";
}

TEST(KivDraw, QuickRedrawFallsBackWhereAPartialOneCannotBeRight) {
  struct Case {
    const char* why;
    // set runs after layer and drawer exist and before the redraw. draws tells the outcomes apart:
    // 2 means the image was patched and a recomposition may follow, 0 that the quick redraw was
    // given up before anything was drawn.
    std::function<void(TestHost&, TestLayer&, TestDrawer&)> set;
    int geometryKind;
    std::vector<std::string> calls;
    int draws;
  } const cases[] = {
      {"a layer under others: the marked boxes are recomposed",
       [](TestHost& h, TestLayer& l, TestDrawer&) {
         h.top = false;
         l.marked = {{0, 0, 1, 1}, {2, 2, 3, 3}};
       },
       kKindLine, {"InvalidateAll", "RedrawLayersInRects 2"}, 2},
      {"a layer under others with nothing marked", [](TestHost& h, TestLayer&, TestDrawer&) { h.top = false; },
       kKindLine, {"InvalidateAll"}, 2},
      {"a text layer under others: the whole view",
       [](TestHost& h, TestLayer& l, TestDrawer&) {
         h.top = false;
         l.marked = {{0, 0, 1, 1}};
       },
       kKindText, {"InvalidateAll", "RedrawAll"}, 2},
      {"selected-only mode", [](TestHost&, TestLayer&, TestDrawer& d) { d.SetSelectedOnly(true); },
       kKindLine, {"RedrawAll"}, 0},
      {"no current composition", [](TestHost& h, TestLayer&, TestDrawer&) { h.haveImage = false; },
       kKindLine, {"RedrawAll"}, 0},
      {"a data window asked for a full repaint",
       [](TestHost&, TestLayer&, TestDrawer& d) { d.cancelOnRefresh = true; }, kKindLine, {}, 0},
  };
  for (const Case& c : cases) {
    TestHost host;
    host.cancelled = true;  // left over from an earlier redraw: cleared first
    TestLayer layer(c.geometryKind);
    TestDrawer drawer(&layer, &host);
    c.set(host, layer, drawer);
    drawer.RedrawAfterEdit(nullptr);
    EXPECT_EQ(host.calls, c.calls) << c.why;
    EXPECT_EQ(static_cast<int>(drawer.masks.size()), c.draws) << c.why;
  }
}

TEST(KivDraw, AQuickRedrawHasThePatchedImageShownOnceOnly) {
  TestHost host;
  TestLayer layer(kKindLine);
  TestDrawer drawer(&layer, &host);
  drawer.RedrawAfterEdit(nullptr);
  EXPECT_EQ(host.patchedShown, 1) << "the window shows the patch and then composes again";
  TestHost noImage;
  noImage.haveImage = false;
  TestDrawer fallback(&layer, &noImage);
  fallback.RedrawAfterEdit(nullptr);
  EXPECT_EQ(noImage.patchedShown, 0) << "nothing was patched";
}

TEST(KivDraw, TranslucentColourClassesRecomposeMarkedAndSelectedObjects) {
  // The number after RedrawLayersInRects is one marked box plus two selected ones, 3, or the
  // marked box alone, 1. Opacities 0 and 128 count as translucent, 255 as opaque. A translucent
  // fill painted again over the old picture would mix with it, so there the selected boxes are
  // recomposed too.
  struct Case {
    int geometryKind;
    bool classesShown;
    bool record;
    int opacity;
    bool top;
    std::vector<std::string> calls;
    const char* why;
  } const cases[] = {
      {kKindPolygon, true, true, 128, true, {"InvalidateAll", "RedrawLayersInRects 3"},
       "translucent classes: marked and selected boxes, even on the top layer"},
      {kKindLine, true, true, 0, false, {"InvalidateAll", "RedrawLayersInRects 3"},
       "a line layer under others: the same three boxes"},
      {kKindPolygon, true, true, 255, true, {"InvalidateAll"}, "opaque classes patch well"},
      {kKindPolygon, true, true, 255, false, {"InvalidateAll", "RedrawLayersInRects 1"},
       "opaque classes under others: the marked box only"},
      {kKindPoint, true, true, 128, true, {"InvalidateAll"}, "point marks are drawn opaque"},
      {kKindPolygon, false, true, 128, true, {"InvalidateAll"}, "the classes are switched off"},
      {kKindPolygon, true, false, 128, true, {"InvalidateAll"}, "no classification"},
  };
  for (const Case& c : cases) {
    TestHost host;
    host.top = c.top;
    TestLayer layer(c.geometryKind);
    layer.marked = {{0, 0, 1, 1}};
    layer.selected = {{2, 2, 3, 3}, {4, 4, 5, 5}};
    TestDrawer drawer(&layer, &host);
    DrawSetting s = drawer.DisplaySettings();
    s.thematicFlags = c.classesShown ? DrawSetting::kClassesShown : 0;
    drawer.SetDisplaySettings(s);
    if (c.record) {
      RankSetting rank;
      rank.alpha = c.opacity;
      layer.EnsureRankSetting();
      layer.SetRankSetting(rank);
    }
    drawer.RedrawAfterEdit(nullptr);
    EXPECT_EQ(host.calls, c.calls) << c.why;
  }
}

TEST(KivDraw, CrossingPointsAreHandedToTheWindow) {
  TestHost host;
  TestDrawer drawer(nullptr, &host);
  drawer.MarkCrossingPoints({});
  EXPECT_TRUE(host.calls.empty()) << "an empty list changes nothing";
  const std::vector<FPOINT> points = {{1, 1}, {2, 3}};
  drawer.MarkCrossingPoints(points);
  EXPECT_EQ(host.circles, points);
  // An empty list neither calls the window nor clears the remembered points.
  drawer.MarkCrossingPoints({});
  EXPECT_EQ(drawer.CrossingPoints(), points) << "still remembered";

  // A circle of the box (x-8, y-8)-(x+9, y+9) with a 2-pixel magenta pen.
  QImage image = Blank();
  VcCoord coord;
  // The same numbers as the host's view: world (2, 2) gives x = 2 * 10 = 20 and y = 40 - 20 = 20,
  // so the circle's box starts at 12 both ways.
  coord.SetScaleOffset(10, 10, 0, 40);
  {
    platform::Dc dc(&image);
    DrawCrossingCircles(dc, coord, {{2, 2}});  // pixel (20, 20)
  }
  EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::white)) << "hollow";
  EXPECT_EQ(image.pixelColor(12, 20), QColor(255, 0, 255)) << "the left edge";
  EXPECT_EQ(image.pixelColor(20, 12), QColor(255, 0, 255)) << "the top edge";
}

}  // namespace
