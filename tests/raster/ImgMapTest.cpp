#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "raster/ImgMap.h"

namespace {

using Corners = std::array<FPOINT, 4>;

const Corners kStart{{{139.0, 35.0}, {139.0, 35.5}, {139.75, 35.5}, {139.75, 35.0}}};

void ExpectCorners(const Corners& got, const Corners& want, double tolerance = 0.0) {
  for (std::size_t i = 0; i < 4; ++i) {
    if (tolerance == 0.0) {
      EXPECT_EQ(got[i].x, want[i].x) << "corner " << i;
      EXPECT_EQ(got[i].y, want[i].y) << "corner " << i;
    } else {
      EXPECT_NEAR(got[i].x, want[i].x, tolerance) << "corner " << i;
      EXPECT_NEAR(got[i].y, want[i].y, tolerance) << "corner " << i;
    }
  }
}

void ExpectExtentIsBounds(const ImgMap& image) {
  const Corners& c = image.Corners();
  FRECT b{c[0].x, c[0].y, c[0].x, c[0].y};
  for (const FPOINT& p : c) {
    b.xmin = std::min(b.xmin, p.x);
    b.ymin = std::min(b.ymin, p.y);
    b.xmax = std::max(b.xmax, p.x);
    b.ymax = std::max(b.ymax, p.y);
  }
  EXPECT_EQ(image.Extent().xmin, b.xmin);
  EXPECT_EQ(image.Extent().ymin, b.ymin);
  EXPECT_EQ(image.Extent().xmax, b.xmax);
  EXPECT_EQ(image.Extent().ymax, b.ymax);
}

// A transform of 1000 pixels per degree across and 1200 up, so device and world turn
// differently.
VcTransform Transform() {
  VcTransform t;
  t.scaleX = 1000;
  t.scaleY = 1200;
  t.offsetX = -138.5 * 1000;
  t.offsetY = 36.0 * 1200;
  t.scaleDenominator = 25000;
  return t;
}

}  // namespace

TEST(ImgMap, NewImageHasStacksFrameAndNoLock) {
  ImgMap image;
  EXPECT_EQ(image.Display().frame, 1);
  EXPECT_EQ(image.IsPositionLocked(), 0);
  ASSERT_NE(image.UndoStack(), nullptr);
  ASSERT_NE(image.RedoStack(), nullptr);
  EXPECT_EQ(image.UndoStack()->Partner(), image.RedoStack());
  EXPECT_EQ(image.RedoStack()->Partner(), image.UndoStack());
  image.LockPosition();
  EXPECT_EQ(image.IsPositionLocked(), 1);
  image.UnlockPosition();
  EXPECT_EQ(image.IsPositionLocked(), 0);
}

// Every kind of edit, committed as the tools commit it (a group, a snapshot, the edit):
// undo gives back the corners bit for bit and the extent with them, redo gives the edited
// corners back, and the edit counter follows.
TEST(ImgMap, UndoOfEveryEditGivesTheCornersBackExactly) {
  struct Case {
    const char* note;
    const char* group;
    std::function<void(ImgMap&)> edit;
    int edits;
  };
  const Case cases[] = {
      {"corner 2", "画像の変形", [](ImgMap& m) { m.SetCorner(2, FPOINT{139.8123456789, 35.6000000001}); }, 1},
      {"left edge", "画像の変形", [](ImgMap& m) { m.MoveEdge(0, -0.1 / 3, 0.0); }, 1},
      {"bottom edge", "画像の変形", [](ImgMap& m) { m.MoveEdge(3, 0.0, 0.7 / 9); }, 1},
      {"moved", "画像の変形", [](ImgMap& m) { m.MoveBy(0.3 / 7, -0.2 / 11); }, 1},
      {"rotated", "画像の回転・拡大・縮小",
       [](ImgMap& m) {
         m.SetTransform(Transform());
         m.SetCentre(FPOINT{139.3, 35.2});
         m.SaveCorners();
         m.Rotate(0.3);
         m.AddEdits(1);
       },
       1},
      {"scaled", "画像の回転・拡大・縮小",
       [](ImgMap& m) {
         m.SetCentre(FPOINT{139.1, 35.4});
         m.SaveCorners();
         m.Zoom(1.0 / 3, 2.5);
         m.AddEdits(1);
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    ImgMap image;
    image.SetCorners(kStart);
    image.UndoStack()->BeginGroup(c.group, true);
    image.Undo().SnapshotImage();
    c.edit(image);
    EXPECT_EQ(image.EditCount(), c.edits);
    const Corners edited = image.Corners();
    ExpectExtentIsBounds(image);

    std::vector<FRECT> rects;
    ASSERT_TRUE(image.Undo().ReplayImage(rects));
    image.AddEdits(-1);
    ExpectCorners(image.Corners(), kStart);
    ExpectExtentIsBounds(image);
    EXPECT_EQ(rects.size(), 2u) << "the extents before and after";
    EXPECT_EQ(image.GetUndoCount(), 0);
    EXPECT_EQ(image.GetRedoCount(), 1);
    EXPECT_EQ(image.RedoStack()->GetLastGroupName().value_or(""), c.group);

    ASSERT_TRUE(image.Redo().ReplayImage(rects));
    ExpectCorners(image.Corners(), edited);
    EXPECT_EQ(image.GetUndoCount(), 1);
    EXPECT_EQ(image.GetRedoCount(), 0);
    EXPECT_FALSE(image.Redo().ReplayImage(rects)) << "nothing left to redo";
  }
}

// A chain of edits unwinds one group at a time, back to the first position; a new edit
// after an undo clears the redo stack.
TEST(ImgMap, ChainOfEditsUnwindsAndNewEditClearsRedo) {
  ImgMap image;
  image.SetCorners(kStart);
  std::vector<Corners> before;
  for (int k = 0; k < 5; ++k) {
    image.UndoStack()->BeginGroup("画像の変形", true);
    image.Undo().SnapshotImage();
    before.push_back(image.Corners());
    if (k % 2 == 0) {
      image.SetCorner(k % 4, FPOINT{139.0 + k * 0.01, 35.0 + k * 0.02});
    } else {
      image.MoveEdge(k % 4, 0.001 * k, -0.002 * k);
    }
  }
  EXPECT_EQ(image.EditCount(), 5);
  std::vector<FRECT> rects;
  for (int k = 4; k >= 0; --k) {
    ASSERT_TRUE(image.Undo().ReplayImage(rects));
    ExpectCorners(image.Corners(), before[static_cast<std::size_t>(k)]);
  }
  EXPECT_FALSE(image.Undo().ReplayImage(rects));
  EXPECT_EQ(image.GetRedoCount(), 5);
  ASSERT_TRUE(image.Redo().ReplayImage(rects));
  image.UndoStack()->BeginGroup("画像の変形", true);
  image.Undo().SnapshotImage();
  image.MoveBy(1, 1);
  EXPECT_EQ(image.GetRedoCount(), 0) << "a new edit clears redo";
}

TEST(ImgMap, RefusedIndexesChangeNothing) {
  ImgMap image;
  image.SetCorners(kStart);
  for (int i : {-1, 4, 100}) {
    EXPECT_FALSE(image.SetCorner(i, FPOINT{0, 0}));
    image.MoveEdge(i, 1, 1);
  }
  ExpectCorners(image.Corners(), kStart);
  EXPECT_EQ(image.EditCount(), 0);
}

// Edges join corners e and e + 1: left 0-1, top 1-2, right 2-3, bottom 3-0.
TEST(ImgMap, EdgesMoveTheirTwoCorners) {
  const int moved[4][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
  for (int e = 0; e < 4; ++e) {
    ImgMap image;
    image.SetCorners(kStart);
    image.MoveEdge(e, 0.25, -0.5);
    for (int i = 0; i < 4; ++i) {
      const bool along = i == moved[e][0] || i == moved[e][1];
      EXPECT_EQ(image.Corners()[i].x, kStart[i].x + (along ? 0.25 : 0.0)) << e << " " << i;
      EXPECT_EQ(image.Corners()[i].y, kStart[i].y + (along ? -0.5 : 0.0)) << e << " " << i;
    }
  }
}

// Rotation turns in device space about the centre: the shape on screen is kept whatever
// the x and y scales, a positive angle turns clockwise on the screen, and every preview
// starts from the saved corners.
TEST(ImgMap, RotateTurnsOnTheScreenFromTheSavedCorners) {
  ImgMap image;
  image.SetCorners(kStart);
  image.SetTransform(Transform());
  image.SetCentre(FPOINT{139.375, 35.25});
  image.SaveCorners();
  image.Rotate(0.0);
  ExpectCorners(image.Corners(), kStart, 1e-12);
  image.Rotate(1.0);
  image.Rotate(M_PI / 2);  // not 1 + pi/2: previews do not accumulate
  // Device lengths: 0.75 degree x 1000 across, 0.5 x 1200 up; a quarter turn swaps them.
  double x0, y0, x1, y1, x3, y3;
  image.WorldToDeviceF(image.Corners()[0], x0, y0);
  image.WorldToDeviceF(image.Corners()[1], x1, y1);
  image.WorldToDeviceF(image.Corners()[3], x3, y3);
  EXPECT_NEAR(std::hypot(x3 - x0, y3 - y0), 750.0, 1e-6);
  EXPECT_NEAR(std::hypot(x1 - x0, y1 - y0), 600.0, 1e-6);
  // Clockwise on the screen (y down): the bottom edge, pointing right, now points down.
  EXPECT_NEAR(x3 - x0, 0.0, 1e-6);
  EXPECT_NEAR(y3 - y0, 750.0, 1e-6);
  ExpectExtentIsBounds(image);
  image.RestoreCorners();
  ExpectCorners(image.Corners(), kStart);
}

TEST(ImgMap, ZoomScalesAboutTheCentreAndMirrorsWithNegativeFactors) {
  ImgMap image;
  image.SetCorners(kStart);
  image.SetCentre(FPOINT{139.25, 35.25});
  image.SaveCorners();
  image.Zoom(1, 1);
  ExpectCorners(image.Corners(), kStart);
  image.Zoom(1, 2);
  EXPECT_EQ(image.Extent().xmin, 139.0);
  EXPECT_EQ(image.Extent().xmax, 139.75);
  EXPECT_EQ(image.Extent().ymin, 34.75);
  EXPECT_EQ(image.Extent().ymax, 35.75);
  image.Zoom(-1, 1);  // mirrored through the centre, from the saved corners
  EXPECT_EQ(image.Corners()[0].x, 139.5);
  EXPECT_EQ(image.Corners()[2].x, 138.75);
  EXPECT_EQ(image.Corners()[0].y, 35.0);
}

TEST(ImgMap, WebMercatorConvertsOnce) {
  ImgMap image;
  image.SetCorners(kStart);
  EXPECT_TRUE(image.ToWebMercator());
  EXPECT_EQ(image.CoordinateKind(), 3);
  const Corners once = image.Corners();
  EXPECT_NEAR(once[0].x, 139.0 * 20037508.342789244 / 180.0, 1e-3);
  EXPECT_TRUE(image.ToWebMercator());
  ExpectCorners(image.Corners(), once);
  EXPECT_NEAR(image.Extent().xmax, once[2].x, 1e-9);
}
