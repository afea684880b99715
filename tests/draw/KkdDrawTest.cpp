// Drawing of the Digital Map 2500 layers, checked by pixels on the two folder sets of
// kkd_fixture.py (kept in plane metres): colours of the arcs and fills per switch, the
// sheet frame from type-5 arcs or from the corners, the name steps with their duplicate
// rules, scroll suppression, the sheet name that must fit, and the label pass for printing.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "basemaps/kkd/Kkd.h"
#include "draw/KkdDraw.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using S = KkdDispSetting;

constexpr int kWidth = 880;
constexpr int kHeight = 480;
constexpr double kScale = 0.4;  // pixels per metre

// Set A's offsets (X north, Y east, metres from its lower left) in pixels, 100 m margin.
int Px(double yEast) { return static_cast<int>((yEast + 100) * kScale + 0.5); }
int Py(double xNorth) { return kHeight - static_cast<int>((xNorth + 100) * kScale + 0.5); }

VcTransform MapTransform(int outputMode = kOutputScreen, double scale = kScale) {
  VcTransform t;
  t.scaleX = t.scaleY = scale;
  t.offsetX = 6100 * scale;
  t.offsetY = kHeight - 36100 * scale;
  t.scaleDenominator = 2500;
  t.outputMode = outputMode;
  return t;
}

struct Sets {
  testsupport::TempDir dir;
  std::vector<std::unique_ptr<Kkd>> layers;

  Sets() {
    const std::string module =
        testsupport::ReadFileBytes(std::string(VANDRELOK_SOURCE_DIR) + "/tests/basemaps/kkd_fixture.py");
    const auto r = testsupport::RunPython(module + "\nfor p in two_sets(sys.argv[1]): print(p)\n", {dir.path().string()});
    EXPECT_EQ(r.exitCode, 0);
    for (const char* set : {"13101a", "13101b"}) {
      for (int category = 0; category < kKkdCategoryCount; ++category) {
        auto k = std::make_unique<Kkd>();
        EXPECT_EQ(k->Load((dir.path() / set / (std::string(set) + ".txt")).string(), category), kResultSuccess);
        layers.push_back(std::move(k));
      }
    }
  }
  std::vector<const Kkd*> All() const {
    std::vector<const Kkd*> out;
    for (const auto& l : layers) out.push_back(l.get());
    return out;
  }
  Kkd& Layer(int set, int category) { return *layers[static_cast<std::size_t>(set * kKkdCategoryCount + category)]; }
};

QImage Paint(const std::vector<const Kkd*>& layers, const S& s, int first = 0, int end = KkdDraw::kStepEnd,
             const VcTransform& t = MapTransform(), bool scrolling = false) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  platform::Dc dc(&image);
  KkdDraw drawer;
  drawer.SetScrolling(scrolling);
  const RECT all{0, 0, kWidth, kHeight};
  DrawKkdSteps(drawer, layers, s, dc, t, all, all, first, end);
  return image;
}

bool IsWhite(QRgb c) { return qRed(c) == 255 && qGreen(c) == 255 && qBlue(c) == 255; }
int Ink(const QImage& image, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = std::max(y0, 0); y < std::min(y1, image.height()); ++y) {
    for (int x = std::max(x0, 0); x < std::min(x1, image.width()); ++x) n += IsWhite(image.pixel(x, y)) ? 0 : 1;
  }
  return n;
}
int Blue(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == qRgb(0, 0, 255) ? 1 : 0;
  }
  return n;
}

TEST(KkdDraw, ColoursOfTheDefaultSwitches) {
  platform::ScopedRecordingUi ui;
  Sets sets;
  const QImage image = Paint(sets.All(), S{});
  const struct {
    const char* note;
    int x, y;
    QRgb colour;
  } probes[] = {
      {"moat (5105) filled cyan", Px(875), Py(200), qRgb(0, 255, 255)},
      {"river area (5101) filled cyan", Px(475), Py(750), qRgb(0, 255, 255)},
      {"river outline (5101) blue", Px(400), Py(750), qRgb(0, 0, 255)},
      {"park (6200) filled", Px(200), Py(700), qRgb(224, 224, 255)},
      {"public building (3500) filled", Px(650), Py(150), qRgb(255, 128, 128)},
      {"railway (2300) black", Px(700), Py(800), qRgb(0, 0, 0)},
      {"road (2110) grey", Px(300), Py(250), qRgb(128, 128, 128)},
      {"block (1108) light grey", Px(600), Py(750), qRgb(192, 192, 192)},
      {"municipal boundary (1101) red", Px(500), Py(0), qRgb(255, 0, 0)},
  };
  for (const auto& p : probes) EXPECT_EQ(image.pixel(p.x, p.y), p.colour) << p.note;
  EXPECT_NE(image.pixel(Px(800), Py(200)), qRgb(0, 0, 255)) << "the moat's outline (5105) is not drawn";

  S off;
  off.values.fill(0);
  EXPECT_EQ(Ink(Paint(sets.All(), off), 0, 0, kWidth, kHeight), 0) << "every switch off draws nothing";
  S waterOnly = off;
  waterOnly.values[S::kWater] = 1;
  const QImage water = Paint(sets.All(), waterOnly);
  EXPECT_EQ(water.pixel(Px(875), Py(200)), qRgb(0, 255, 255));
  EXPECT_TRUE(IsWhite(water.pixel(Px(650), Py(150))));
  EXPECT_TRUE(IsWhite(water.pixel(Px(700), Py(375))));
}

TEST(KkdDraw, SheetFrameFromFrameArcsOrCorners) {
  platform::ScopedRecordingUi ui;
  Sets sets;
  S s;
  s.values[S::kMunicipalBoundaries] = 0;
  s.values[S::kTownBoundaries] = 0;
  // Set A has extent headers: its frame is its type-5 arcs (the north and west edges).
  // Set B, east of it, has corner headers: its frame runs round all four corners, so its
  // east edge, which no type-5 arc draws, is red too.
  const int northA = Py(1000);
  const int eastB = Px(2000);
  const QImage plain = Paint(sets.All(), s, 1, 2);
  EXPECT_TRUE(IsWhite(plain.pixel(Px(500), northA)));
  EXPECT_TRUE(IsWhite(plain.pixel(eastB, Py(500))));
  s.values[S::kSheetFrames] = 1;
  const QImage framed = Paint(sets.All(), s, 1, 2);
  EXPECT_EQ(framed.pixel(Px(500), northA), qRgb(255, 0, 0));
  EXPECT_EQ(framed.pixel(eastB, Py(500)), qRgb(255, 0, 0));
}

TEST(KkdDraw, NamesFollowTheirSwitchesAndScrolling) {
  platform::ScopedRecordingUi ui;
  Sets sets;
  S names;
  names.values.fill(0);
  EXPECT_FALSE(names.HasLabels());
  names.values[S::kBlockCodes] = 1;
  names.values[S::kSheetNames] = 1;
  EXPECT_FALSE(names.HasLabels()) << "block codes and sheet names stay inside their objects";
  for (int sw : {S::kMunicipalityNames, S::kTownNames, S::kRailwayNames, S::kStationNames, S::kRoadNames,
                 S::kWaterNames, S::kParkNames, S::kPublicBuildingNames}) {
    S one;
    one.values.fill(0);
    one.values[static_cast<std::size_t>(sw)] = 1;
    EXPECT_TRUE(one.HasLabels()) << sw;
    EXPECT_GT(Blue(Paint(sets.All(), one, 2, 6)), 0) << "switch " << sw << " writes names";
    if (sw != S::kStationNames) {
      EXPECT_EQ(Blue(Paint(sets.All(), one, 2, 6, MapTransform(), true)), 0) << "switch " << sw << " while scrolling";
    } else {
      EXPECT_GT(Blue(Paint(sets.All(), one, 2, 6, MapTransform(), true)), 0) << "stations are written while scrolling";
    }
  }
  // The sheet name: written while it fits inside the sheet, not when the sheet is small.
  S sheet;
  sheet.values.fill(0);
  sheet.values[S::kSheetNames] = 1;
  EXPECT_GT(Blue(Paint(sets.All(), sheet, 5, 6)), 0);
  EXPECT_EQ(Blue(Paint(sets.All(), sheet, 5, 6, MapTransform(kOutputScreen, 0.03))), 0);
}

TEST(KkdDraw, LabelPassPlacesNamesForPrinting) {
  platform::ScopedRecordingUi ui;
  Sets sets;
  S s;
  for (int sw : {S::kBlockCodes, S::kPublicBuildingNames, S::kRoadNames, S::kRailwayNames}) {
    s.values[static_cast<std::size_t>(sw)] = 1;
  }
  const std::vector<const Kkd*> buildings{&sets.Layer(0, kKkdPublicBuildings)};
  // Printing without a label pass writes no polygon name.
  EXPECT_EQ(Blue(Paint(buildings, s, 2, 3, MapTransform(kOutputPrint))), 0);
  KkdDraw drawer;
  const RECT all{0, 0, kWidth, kHeight};
  for (int c : {kKkdPublicBuildings, kKkdBlocks, kKkdRoads}) drawer.PlaceLabels(sets.Layer(0, c), MapTransform(), all, s);
  // Two public buildings of one name: one label. Two blocks: both labelled.
  int placed = 0;
  for (const auto& p : sets.Layer(0, kKkdPublicBuildings).Polygons()) placed += p.label.x != kKkdNoLabel;
  EXPECT_EQ(placed, 1);
  for (const auto& p : sets.Layer(0, kKkdBlocks).Polygons()) EXPECT_NE(p.label.x, kKkdNoLabel) << p.id;
  for (const auto& a : sets.Layer(0, kKkdRoads).Arcs()) EXPECT_NE(a.label.x, kKkdNoLabel) << a.id;
  EXPECT_GT(Blue(Paint(buildings, s, 2, 3, MapTransform(kOutputPrint))), 0);
}

}  // namespace

namespace {

TEST(KkdDraw, APartOfTheViewMatchesTheWholeView) {
  platform::ScopedRecordingUi ui;
  Sets sets;
  S s;
  for (int i = 0; i < S::kSwitchCount; ++i) s.values[static_cast<std::size_t>(i)] = 1;
  // Dashed lines start their dashes where the painter meets them, which a part does not
  // share with the whole.
  s.values[S::kTownBoundaries] = 0;
  // The screen repaints a part into a bitmap of its own size, the part's corner being the
  // print offset: fills, lines, polygon and station names and the sheet names must land
  // where the whole view has them. (Line names follow the visible part of their line.)
  const RECT all{0, 0, kWidth, kHeight};
  const RECT part{Px(150), Py(900), Px(950), Py(150)};
  auto paint = [&](const RECT& update) {
    QImage image(update.right - update.left, update.bottom - update.top, QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::Dc dc(&image);
    KkdDraw drawer;
    DrawKkdSteps(drawer, sets.All(), s, dc, MapTransform(), all, update, 0, KkdDraw::kStepLineNames);
    DrawKkdSteps(drawer, sets.All(), s, dc, MapTransform(), all, update, KkdDraw::kStepStationNames, KkdDraw::kStepEnd);
    return image;
  };
  const QImage image = paint(part);
  const QImage expected = paint(all).copy(part.left, part.top, image.width(), image.height());
  int differ = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) differ += image.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
  }
  EXPECT_GT(Blue(expected), 100);
  EXPECT_EQ(differ, 0);
}

}  // namespace
