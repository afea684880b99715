// The openers of images placed by hand: fitted into the view, from the position file, from
// a scale and a resolution, found by themselves (work files), with a plane world file, and
// turned KML overlays on their corners.
#include <gtest/gtest.h>

#include <QImage>

#include <sstream>
#include <string>

#include "common/Messages.h"
#include "platform/UiServices.h"
#include "raster/ImageOpeners.h"
#include "raster/ImagePositions.h"
#include "raster/ImgMap.h"
#include "raster/ImgNrm.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::TempDir;

// Saves a one-colour PNG and returns its full path. The save is checked with EXPECT_TRUE because
// the ASSERT macros cannot be used in a function that returns a value, so the path comes back even
// after a failure.
std::string WritePng(const TempDir& dir, const char* name, int w = 40, int h = 20) {
  QImage picture(w, h, QImage::Format_RGB32);
  picture.fill(qRgb(10, 120, 200));
  const std::string path = (dir.path() / name).string();
  EXPECT_TRUE(picture.save(QString::fromStdString(path)));
  return path;
}

// Builds hooks with fixed answers, so the position shows which hook was used: the rectangle lies
// around 139.2, 35.1 and the view's centre at 140, 36. The scale question gets a copy of answer
// and is confirmed by returning true.
PlacedImageHooks Hooks(ScaleQuestion answer, bool* asked = nullptr) {
  PlacedImageHooks hooks;
  hooks.placementRect = [](int, int) { return FRECT{139.0, 35.0, 139.4, 35.2}; };
  hooks.viewCentre = [] { return FPOINT{140.0, 36.0}; };
  hooks.askScale = [answer, asked](ScaleQuestion& q) {
    if (asked != nullptr) *asked = true;
    q = answer;
    return true;
  };
  return hooks;
}

}  // namespace

// The modes share one picture and run in a fixed order. The position file must be absent for the
// first try by position file and present for the later ones; the scale comes after them to show
// that it does not use the file lying there by then.
TEST(PlacedImageOpeners, EachModeFindsThePositionItsWay) {
  TempDir dir;
  platform::ScopedRecordingUi ui;
  const std::string path = WritePng(dir, "scan.png");
  const PlacedImageHooks hooks = Hooks(ScaleQuestion{25000, 400, 0, 0});

  ImgMap fitted;
  ASSERT_EQ(OpenPlacedImage(fitted, path, &hooks, kPlaceFitToView), kResultSuccess);
  EXPECT_EQ(fitted.Extent(), (FRECT{139.0, 35.0, 139.4, 35.2}));
  EXPECT_EQ(fitted.Corners()[2], (FPOINT{139.4, 35.2}));
  EXPECT_EQ(fitted.EditCount(), 1) << "a fitted position is not saved yet";

  ImgMap missing;
  EXPECT_EQ(OpenPlacedImage(missing, path, &hooks, kPlaceByPositionFile), kResultReported);
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].text, "Vandrelokで作成した画像位置設定ファイルがありません。");

  // Listed lower left, upper left, upper right, lower right. The smallest longitude, 139.0,
  // belongs to corner 1, which the extent check below relies on.
  const ImageCorners turned{FPOINT{139.1, 35.1}, FPOINT{139.0, 35.3}, FPOINT{139.5, 35.4}, FPOINT{139.6, 35.2}};
  testsupport::WriteFileBytes(dir.path() / "scan.imw", FormatPositionFile(turned));
  ImgMap byFile;
  ASSERT_EQ(OpenPlacedImage(byFile, path, &hooks, kPlaceByPositionFile), kResultSuccess);
  for (int i = 0; i < 4; ++i) {
    // The corners have gone through the text of the file and back, so they are compared within
    // 1e-6 degrees, about 0.1 m on the ground.
    EXPECT_NEAR(byFile.Corners()[i].x, turned[i].x, 1e-6) << i;
    EXPECT_NEAR(byFile.Corners()[i].y, turned[i].y, 1e-6) << i;
  }
  EXPECT_EQ(byFile.Extent().xmin, byFile.Corners()[1].x) << "the extent bounds the turned corners";
  // Nothing is left to save when the position came from its own file, against a count of 1 for the
  // fitted and the scaled image.
  EXPECT_EQ(byFile.EditCount(), 0);
  ImgMap found;
  ASSERT_EQ(OpenPlacedImage(found, path, &hooks, kPlaceFindByItself), kResultSuccess);
  EXPECT_EQ(found.Corners(), byFile.Corners()) << "the work file's way takes the position file first";

  // 40 pixels at 1:25,000 and 400 dpi are 63.5 metres across, around the view's middle.
  ImgMap scaled;
  ASSERT_EQ(OpenPlacedImage(scaled, path, &hooks, kPlaceByScale), kResultSuccess);
  ImageCorners want{};
  // 40 pixels / 400 dpi x 0.0254 m x 25000 = 63.5 m, and the 20 rows make 31.75 m. This checks
  // that the opener hands on the answer, the picture's size and the view's centre, not the formula
  // itself.
  ASSERT_TRUE(CornersByScale(ScalePlacement{25000, 400, 0}, 40, 20, FPOINT{140.0, 36.0}, want));
  EXPECT_EQ(scaled.Corners(), want);
  EXPECT_EQ(scaled.EditCount(), 1);
  EXPECT_EQ(RememberedScaleQuestion().scale, 25000) << "kept for the next image";

  // A copy, so that only the answer to the question changes. Returning false stands for a user who
  // cancels.
  PlacedImageHooks cancelling = hooks;
  cancelling.askScale = [](ScaleQuestion&) { return false; };
  ImgMap cancelled;
  EXPECT_EQ(OpenPlacedImage(cancelled, path, &cancelling, kPlaceByScale), kResultReported);
}

// Calls PlaceByScale directly on a loaded image. The hook notes the resolution it is offered and
// then cancels, so the call has to return false.
TEST(PlacedImageOpeners, ScaleQuestionStartsFromTheFilesResolution) {
  TempDir dir;
  const std::string path = WritePng(dir, "dots.png");
  ImgMap image;
  ASSERT_EQ(image.Load(path), kResultSuccess);
  image.SetResolution("350dpi");
  int seen = -1;
  PlacedImageHooks hooks = Hooks(ScaleQuestion{});
  hooks.askScale = [&seen](ScaleQuestion& q) {
    seen = q.dpi;
    return false;
  };
  EXPECT_FALSE(PlaceByScale(image, hooks));
  EXPECT_EQ(seen, 350);
}

TEST(PlacedImageOpeners, WorldFilesNotInDegreesAreRefusedByTheWorkFilesWay) {
  TempDir dir;
  platform::ScopedRecordingUi ui;
  const std::string path = WritePng(dir, "plane.png");
  // World file order: pixel width, two rotation terms, pixel height (negative, as rows run south),
  // then x and y of the upper left pixel's centre. Half a 0.5 m pixel outwards puts the picture's
  // corner at -8000.5, -35000.0, far outside the range of degrees.
  testsupport::WriteFileBytes(dir.path() / "plane.pgw", "0.5\n0\n0\n-0.5\n-8000.25\n-35000.25\n");
  ImgMap image;
  const PlacedImageHooks hooks = Hooks(ScaleQuestion{});
  EXPECT_EQ(OpenPlacedImage(image, path, &hooks, kPlaceFindByItself), kResultReported);
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].text, "経緯度座標系以外のワールドファイルを利用できません。");
}

// A plane world file through zone 9, against cs2cs; the position is locked and the zone kept.
TEST(PlacedImageOpeners, PlaneImagesAreConvertedLockedAndKeepTheirZone) {
  ASSERT_TRUE(testsupport::HaveTool("cs2cs"));
  TempDir dir;
  platform::ScopedRecordingUi ui;
  const std::string path = WritePng(dir, "plane.png", 400, 300);
  ImgMap none;
  // Tried before plane.pgw is written, so the expected message is the one about a world file that
  // cannot be opened.
  EXPECT_EQ(OpenPlaneImage(none, path, 9), kResultReported);
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].text, path + "\nワールドファイルを開けません。");

  testsupport::WriteFileBytes(dir.path() / "plane.pgw", "0.5\n0\n0\n-0.5\n-8000.25\n-35000.25\n");
  ImgMap image;
  ASSERT_EQ(OpenPlaneImage(image, path, 9), kResultSuccess);
  EXPECT_EQ(image.IsPositionLocked(), 1);
  EXPECT_EQ(image.PlaneZone(), 9);
  const ImageCorners plane = WorldFileCorners(WorldFileValues{0.5, 0, 0, -0.5, -8000.25, -35000.25}, 400, 300);
  std::string input;
  // EPSG:6677, zone 9, takes northing before easting, so y is written first; EPSG:6668 answers
  // latitude before longitude, and the loop below reads it that way.
  for (const FPOINT& p : plane) input += std::to_string(p.y) + " " + std::to_string(p.x) + "\n";
  const auto r = testsupport::Run({"cs2cs", "-f", "%.10f", "EPSG:6677", "EPSG:6668"}, input);
  ASSERT_EQ(r.exitCode, 0);
  std::istringstream in(r.out);
  // cs2cs answers in input order, so corners and output lines are walked together. 1e-8 degrees is
  // about 1 mm.
  for (const FPOINT& p : image.Corners()) {
    double lat = 0, lon = 0, h = 0;
    ASSERT_TRUE(in >> lat >> lon >> h);
    EXPECT_NEAR(p.x, lon, 1e-8);
    EXPECT_NEAR(p.y, lat, 1e-8);
  }
}

// World files that place no area: every pixel on one point or line. Refused with the
// message of a world file that cannot be used, nothing placed.
TEST(PlacedImageOpeners, PlaneWorldFilesWithoutPixelSizeAreRefused) {
  const struct {
    const char* text;
    const char* note;
  } cases[] = {
      {"0\n0\n0\n0\n0\n0\n", "zeros"},
      {"a\nb\nc\nd\ne\nf\n", "text that holds no number"},
      {"0.5\n0\n0\n0\n-8000.25\n-35000.25\n", "no pixel height"},
      {"0\n0\n0\n-0.5\n-8000.25\n-35000.25\n", "no pixel width"},
  };
  for (const auto& c : cases) {
    // A new directory and recorder for each case keep its world file and message count apart from
    // the others.
    TempDir dir;
    platform::ScopedRecordingUi ui;
    const std::string path = WritePng(dir, "plane.png", 40, 30);
    testsupport::WriteFileBytes(dir.path() / "plane.pgw", c.text);
    ImgMap image;
    EXPECT_EQ(OpenPlaneImage(image, path, 9), kResultReported) << c.note;
    ASSERT_EQ(ui.shown().size(), 1u) << c.note;
    EXPECT_EQ(ui.shown()[0].text, path + "\nサポートしていないワールドファイルです。") << c.note;
  }
}

// Every opener that reads world files (normalised images, images that find their place by
// themselves, plane images) takes the same ones and refuses the same ones, each with its
// message and nothing opened: turned images, numbers that are none or place nothing, and
// files cut short. The openers are given every way on to succeed without the world file.
TEST(PlacedImageOpeners, EveryOpenerRefusesTheSameWorldFiles) {
  const std::string bad = "\nサポートしていないワールドファイルです。";
  const std::string turned = "\n回転を含むワールドファイルには対応していません。";
  const std::string notDegrees = "経緯度座標系以外のワールドファイルを利用できません。";
  // Each case writes the same kind of fault once in degrees and once in metres, so one table
  // serves all three openers.
  struct Case {
    const char* note;
    const char* degrees;  // the world file for the geographic openers
    const char* metres;   // for the plane opener (zone 9)
    std::string degreesMessage;  // after the path; empty: opened
    std::string metresMessage;
    // Coordinates that are no degrees: said without the path; a normalised image then goes
    // on to the other ways of finding its place.
    bool notInDegrees = false;
  } const cases[] = {
      {"good", "0.01\n0\n0\n-0.01\n139.605\n35.795\n", "0.5\n0\n0\n-0.5\n-8000.25\n-35000.25\n", "", ""},
      {"rotation", "0.01\n0.002\n0.002\n-0.01\n139.605\n35.795\n", "0.5\n0.1\n0.1\n-0.5\n-8000.25\n-35000.25\n",
       turned, turned},
      {"one rotation term", "0.01\n0\n-0.0001\n-0.01\n139.605\n35.795\n", "0.5\n1e-9\n0\n-0.5\n-8000.25\n-35000.25\n",
       turned, turned},
      {"zeros", "0\n0\n0\n0\n0\n0\n", "0\n0\n0\n0\n0\n0\n", bad, bad},
      {"text", "a\nb\nc\nd\ne\nf\n", "a\nb\nc\nd\ne\nf\n", bad, bad},
      {"1e308 pixels", "1e308\n0\n0\n-1e308\n139.605\n35.795\n", "1e308\n0\n0\n-1e308\n-8000.25\n-35000.25\n", bad,
       bad},
      {"1e308 origin", "0.01\n0\n0\n-0.01\n1e308\n35.795\n", "0.5\n0\n0\n-0.5\n1e308\n-35000.25\n", notDegrees, bad,
       true},
      {"NaN pixel", "nan\n0\n0\n-0.01\n139.605\n35.795\n", "nan\n0\n0\n-0.5\n-8000.25\n-35000.25\n", bad, bad},
      {"NaN origin", "0.01\n0\n0\n-0.01\nnan\n35.795\n", "0.5\n0\n0\n-0.5\n-8000.25\nNaN\n", bad, bad},
      {"NaN rotation", "0.01\nnan\n0\n-0.01\n139.605\n35.795\n", "0.5\n0\nnan\n-0.5\n-8000.25\n-35000.25\n", bad,
       bad},
      {"inf origin", "0.01\n0\n0\n-0.01\n139.605\ninf\n", "0.5\n0\n0\n-0.5\ninf\n-35000.25\n", bad, bad},
      {"-inf pixel", "0.01\n0\n0\n-inf\n139.605\n35.795\n", "0.5\n0\n0\n-infinity\n-8000.25\n-35000.25\n", bad,
       bad},
      {"truncated", "0.01\n0\n0\n-0.01\n139.605\n", "0.5\n0\n0\n-0.5\n-8000.25\n", bad, bad},
  };
  const PlacedImageHooks placed = Hooks(ScaleQuestion{});
  ImagePlacementHooks normalised;
  normalised.placementRect = [](int, int) { return FRECT{139.0, 35.0, 139.4, 35.2}; };
  normalised.editCorners = [](Ras&) { return true; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    TempDir dir;
    const std::string geo = WritePng(dir, "geo.png", 40, 30);
    const std::string plane = WritePng(dir, "plane.png", 40, 30);
    testsupport::WriteFileBytes(dir.path() / "geo.pgw", c.degrees);
    testsupport::WriteFileBytes(dir.path() / "plane.pgw", c.metres);
    // The expected text: empty for success, bare for coordinates that are no degrees, otherwise
    // with the picture's path in front, as for the rotation message.
    const std::string geoMessage = c.degreesMessage.empty() || c.notInDegrees ? c.degreesMessage : geo + c.degreesMessage;
    // A failed ASSERT leaves only this lambda, so the case's remaining openers are still tried.
    // Just the first message is compared here; the callers limit the count to one.
    auto expect = [](const platform::ScopedRecordingUi& ui, ResultCode r, const std::string& message,
                     const char* opener) {
      SCOPED_TRACE(opener);
      if (message.empty()) {
        EXPECT_EQ(r, kResultSuccess);
        EXPECT_TRUE(ui.shown().empty());
        return;
      }
      EXPECT_EQ(r, kResultReported);
      ASSERT_FALSE(ui.shown().empty());
      EXPECT_EQ(ui.shown()[0].text, message);
    };
    {
      platform::ScopedRecordingUi ui;
      ImgNrm image;
      const ResultCode r = OpenNormalizedImage(image, geo, &normalised);
      // With the 1e308 origin this opener shows the message once and still succeeds, while the
      // next one stops with kResultReported on the same file.
      if (c.notInDegrees) {
        EXPECT_EQ(r, kResultSuccess) << "placed by the typed corners";
        ASSERT_EQ(ui.shown().size(), 1u);
        EXPECT_EQ(ui.shown()[0].text, geoMessage);
      } else {
        expect(ui, r, geoMessage, "normalised");
        EXPECT_LE(ui.shown().size(), 1u);
      }
    }
    {
      platform::ScopedRecordingUi ui;
      ImgMap image;
      expect(ui, OpenPlacedImage(image, geo, &placed, kPlaceFindByItself), geoMessage, "placed by itself");
      EXPECT_LE(ui.shown().size(), 1u);
    }
    {
      platform::ScopedRecordingUi ui;
      ImgMap image;
      // In metres the 1e308 origin counts as an unusable world file, not as coordinates that are
      // no degrees.
      expect(ui, OpenPlaneImage(image, plane, 9), c.metresMessage.empty() ? "" : plane + c.metresMessage, "plane");
      EXPECT_LE(ui.shown().size(), 1u);
    }
  }
}

// The corners form a diamond, so each side of the extent comes from a different corner: ymin from
// 0, xmin from 1, ymax from 2, xmax from 3. An extent taken from two opposite corners would have
// no width or no height.
TEST(PlacedImageOpeners, TurnedOverlayLiesOnItsCorners) {
  TempDir dir;
  const std::string path = WritePng(dir, "overlay.png");
  const std::array<FPOINT, 4> corners{FPOINT{139.1, 35.0}, FPOINT{139.0, 35.1}, FPOINT{139.1, 35.2}, FPOINT{139.2, 35.1}};
  ImgMap image;
  ASSERT_EQ(OpenOverlayImage(image, path, corners), kResultSuccess);
  EXPECT_EQ(image.Corners(), corners);
  EXPECT_EQ(image.Extent(), (FRECT{139.0, 35.0, 139.2, 35.2}));
  EXPECT_EQ(image.PositionPath(), (dir.path() / "overlay.imw").string());
  ImgMap missing;
  EXPECT_NE(OpenOverlayImage(missing, (dir.path() / "none.png").string(), corners), kResultSuccess);
}
