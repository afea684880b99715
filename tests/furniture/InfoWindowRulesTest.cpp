// The information windows' rules without a window: the format table and its height changes,
// the fall-back of the photo formats, the sizes, the cascades of one click and of "open
// all", the default style, and the photo of an image-file attribute (turned by its Exif as
// PIL's exif_transpose turns it).
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "furniture/FloatingWindowRules.h"
#include "furniture/InfoWindowRules.h"
#include "raster/Ras.h"
#include "tests/fielddata/PhotoFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(InfoWindowRules, FormatTableAndItsHeightChanges) {
  // One row per format, giving the parts its window shows, the height those parts add and the
  // smallest size it can be dragged to.
  struct Row {
    int format;
    bool caption, systemMenu, keywordRow, both;
    int overhead, minWidth, minHeight;
  } const rows[] = {
      {1, true, true, true, false, 46, 80, 70},
      {2, true, false, false, false, 20, 42, 42},
      {3, false, false, false, false, 0, 20, 20},
      {4, true, false, false, true, 38, 42, 62},
      {5, false, false, false, true, 18, 24, 32},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.format);
    const InfoFormatRow& f = InfoFormatOf(r.format);
    EXPECT_EQ(f.caption, r.caption);
    EXPECT_EQ(f.systemMenu, r.systemMenu);
    EXPECT_EQ(f.keywordRow, r.keywordRow);
    EXPECT_EQ(f.photoAndContents, r.both);
    EXPECT_EQ(f.heightOverhead, r.overhead);
    EXPECT_EQ(f.minWidth, r.minWidth);
    EXPECT_EQ(f.minHeight, r.minHeight);
    // The frame's tracking limits say the same.
    const TrackingLimits limits = FloatingTrackingLimits(FloatingKind::kInfo, 0, 0, r.format);
    // The same minimums are reachable through two functions, so a change to the table has to show
    // up in both.
    EXPECT_EQ(limits.minWidth, r.minWidth);
    EXPECT_EQ(limits.minHeight, r.minHeight);
  }
  EXPECT_STREQ(InfoFormatOf(0).label, InfoFormatOf(1).label) << "out of range: format 1";
  EXPECT_STREQ(InfoFormatOf(4).label, "表示 4：　タイトルと画像と内容");

  // The change in height is the new format's overhead less the old one's: from 1 to 4 it is 38 -
  // 46 = -8, and from 5 to 2 it is 20 - 18 = 2. The rest of the window keeps its height.
  struct Change {
    int from, to, delta;
    const char* note;
  } const changes[] = {
      {3, 1, 46, "3 to 1: taller by the keyword row and caption"},
      {1, 4, -8, "1 to 4: shorter"},
      {5, 2, 2, "5 to 2: two taller"},
      {2, 2, 0, "no change"},
      {4, 3, -38, "4 to 3"},
  };
  for (const Change& c : changes) {
    EXPECT_EQ(HeightAfterFormatChange(200, c.from, c.to), 200 + c.delta) << c.note;
  }
}

TEST(InfoWindowRules, PhotoFormatsFallBackWithoutPhotoAndContents) {
  // Formats 4 and 5 need both a photo and contents. Lacking either, 4 becomes 2 and 5 becomes 3,
  // which keeps the caption or its absence; formats 1 to 3 stay as they are whatever the object
  // has.
  struct Case {
    int format;
    bool photo, contents;
    int expected;
  } const cases[] = {
      {4, true, true, 4},  {5, true, true, 5},  {4, true, false, 2}, {5, true, false, 3},
      {4, false, true, 2}, {5, false, true, 3}, {4, false, false, 2}, {1, false, false, 1},
      {2, true, false, 2}, {3, false, true, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EffectiveInfoFormat(c.format, c.photo, c.contents), c.expected)
        << c.format << " photo " << c.photo << " contents " << c.contents;
  }
}

TEST(InfoWindowRules, SizesAndDefaultStyle) {
  // Each size from 0 to 3 halves the side, starting at 360. A size outside that range gets 180,
  // the same as size 1.
  const int sides[][2] = {{0, 360}, {1, 180}, {2, 90}, {3, 45}, {-1, 180}, {4, 180}};
  for (const auto& s : sides) EXPECT_EQ(InfoWindowSide(s[0]), s[1]) << s[0];

  const FontInfo normal = InfoWindowDefaultStyle(false);
  EXPECT_EQ(FormatTextStyleSetting(normal), "-14,400,0,128,ＭＳ Ｐゴシック,0,2,0,0,16777215");
  // Only the first field of the style differs between the two: -14 normally and 80 when enlarged.
  const FontInfo enlarged = InfoWindowDefaultStyle(true);
  EXPECT_EQ(FormatTextStyleSetting(enlarged), "80,400,0,128,ＭＳ Ｐゴシック,0,2,0,0,16777215");
}

TEST(InfoWindowRules, CascadeOfOneClickStopsShortOfTheScreenEdges) {
  const POINT limit{1820, 980};  // a 1920 x 1080 screen less 100
  const POINT q{1780, 900};
  // Each further window moves 5 right and 16 down, and the two axes are limited separately. At
  // index 5, y reaches 900 + 80 = 980 and stays there, while x goes on to 1820 at index 8; index 9
  // would be 1825 and is held at 1820.
  const POINT expected[] = {{1780, 900}, {1785, 916}, {1790, 932}, {1795, 948}, {1800, 964},
                            {1805, 980}, {1810, 980}, {1815, 980}, {1820, 980}, {1820, 980}};
  for (int i = 0; i < 10; ++i) {
    const POINT c = ClickCascadeCorner(q, i, limit);
    EXPECT_EQ(c.x, expected[i].x) << i;
    EXPECT_EQ(c.y, expected[i].y) << i;
  }
}

TEST(InfoWindowRules, OpenAllMovesOnlyPastAWindowExactlyOnTheAnchor) {
  const POINT limit{900, 700};
  // A taken corner moves on by 4 right and 6 down until no window has exactly that position, and
  // the result is then kept within the limit. In the chain case 100,100, then 104,106, then
  // 108,112 are taken, which leaves 112,118. From 898,698 the step leads to 902,704, which is
  // brought back to 900,700.
  struct Case {
    POINT q;
    std::vector<POINT> windows;
    POINT expected;
    const char* note;
  } const cases[] = {
      {{100, 100}, {}, {100, 100}, "nothing there"},
      {{100, 100}, {{102, 100}}, {100, 100}, "a window opened for the same anchor sits 2 right: no move"},
      {{100, 100}, {{100, 100}}, {104, 106}, "one window exactly there"},
      {{100, 100}, {{100, 100}, {104, 106}, {108, 112}}, {112, 118}, "a chain of them"},
      {{100, 100}, {{104, 106}}, {100, 100}, "only the next place taken"},
      {{950, 750}, {}, {900, 700}, "beyond the limits: kept within"},
      {{898, 698}, {{898, 698}}, {900, 700}, "moved past the limits, then kept within"},
      {{900, 700}, {{900, 700}, {904, 706}}, {900, 700}, "at the limit: no further search"},
  };
  for (const Case& c : cases) {
    const POINT p = OpenAllCorner(c.q, c.windows, limit);
    EXPECT_EQ(p.x, c.expected.x) << c.note;
    EXPECT_EQ(p.y, c.expected.y) << c.note;
  }
}

// A 40 x 20 JPEG, red on its left half and blue on its right, with the Exif exiftool writes.
void MakeHalves(const std::filesystem::path& path, const std::vector<std::string>& exif) {
  // The two halves differ in colour, so a turn can be told from where the red ends up, not just
  // from the swapped width and height.
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(Qt::blue);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) image.setPixel(x, y, qRgb(255, 0, 0));
  }
  Ras ras;
  // ASSERT macros need a function returning void. A failure here leaves only this helper, and the
  // calling test goes on.
  ASSERT_TRUE(ras.Bitmap().CreateFromBitmap(image));
  ASSERT_EQ(ras.WriteJpeg(path.string(), 95), kResultSuccess);
  if (!exif.empty()) {
    // The tags are added to the finished file, since exiftool edits a picture that already exists.
    ASSERT_TRUE(photofixtures::Exiftool(path, exif));
  }
}

// The quarters of the picture PIL's exif_transpose finds red in ("tl tr bl br").
std::string PilRedSide(const std::filesystem::path& path) {
  // The script is placed between double quotes on the shell line, so its own strings use single
  // quotes only. It probes the centre of each quarter, with loose colour limits because JPEG does
  // not keep exact values.
  const std::string script =
      "import sys\nfrom PIL import Image, ImageOps\n"
      "im = ImageOps.exif_transpose(Image.open(sys.argv[1])).convert('RGB')\n"
      "w, h = im.size\n"
      "probes = {'tl': (w // 4, h // 4), 'tr': (3 * w // 4, h // 4), 'bl': (w // 4, 3 * h // 4), 'br': (3 * w // 4, 3 * h // 4)}\n"
      "print(' '.join(k for k, p in probes.items() if im.getpixel(p)[0] > 200 and im.getpixel(p)[2] < 80))\n";
  // std::system returns only a status, so the printed answer is passed back through a file beside
  // the picture.
  const std::filesystem::path out = path.string() + ".side";
  const std::string command = "/usr/bin/python3 -c \"" + script + "\" '" + path.string() + "' > '" + out.string() + "'";
  // "?" can never equal a list of quarters, so a Python or PIL that does not run shows up as a
  // mismatch and not as agreement.
  if (std::system(command.c_str()) != 0) return "?";
  std::ifstream in(out);
  std::string side;
  std::getline(in, side);
  return side;
}

// Uses the same probe points, colour limits and order as PilRedSide, so the two strings can be
// compared directly. A picture left as stored gives "tl bl", one turned a quarter clockwise "tl
// tr", and one turned counter-clockwise "bl br".
std::string OurRedSide(const Ras& photo) {
  const CDib& b = photo.Bitmap();
  const int w = b.Width();
  const int h = b.Height();
  // COLORREF: red in the low byte, blue in the third.
  auto red = [&b](int x, int y) {
    const std::uint32_t c = b.GetPixelColor(x, y);
    return (c & 0xFFu) > 200 && ((c >> 16) & 0xFFu) < 80;
  };
  std::string sides;
  const std::pair<const char*, std::pair<int, int>> probes[] = {
      {"tl", {w / 4, h / 4}}, {"tr", {3 * w / 4, h / 4}}, {"bl", {w / 4, 3 * h / 4}}, {"br", {3 * w / 4, 3 * h / 4}}};
  for (const auto& [name, p] : probes) {
    // The blank goes only between names, as the join in the Python script does it.
    if (red(p.first, p.second)) sides += sides.empty() ? name : std::string(" ") + name;
  }
  return sides;
}

TEST(InfoWindowRules, PhotoIsTurnedUprightOnlyWithAPosition) {
  // Must come before any picture is made, because the Exif cases depend on the external tools.
  if (!photofixtures::HaveTools()) GTEST_SKIP() << "exiftool not installed";
  testsupport::TempDir dir;
  const std::vector<std::string> position = {"-GPSLatitude=35.5", "-GPSLatitudeRef=N", "-GPSLongitude=139.5",
                                             "-GPSLongitudeRef=E"};
  // Turning needs both a GPS position and orientation 6 or 8, and it swaps 40 x 20 into 20 x 40.
  // With orientation 6 but no position, the picture keeps its stored size.
  struct Case {
    const char* name;
    int orientation;  // 0: no Exif at all
    bool gps;
    int width, height;
    const char* note;
  } const cases[] = {
      {"plain.jpg", 0, false, 40, 20, "no Exif"},
      {"upright.jpg", 1, true, 40, 20, "orientation 1"},
      {"clockwise.jpg", 6, true, 20, 40, "6: a quarter clockwise"},
      {"counter.jpg", 8, true, 20, 40, "8: a quarter counter-clockwise"},
      {"upside.jpg", 3, true, 40, 20, "3 is not turned"},
      {"nogps.jpg", 6, false, 40, 20, "no position: as stored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    const std::filesystem::path path = dir / c.name;
    std::vector<std::string> exif;
    if (c.orientation != 0) {
      // The # makes exiftool take the value as a raw number instead of its descriptive text.
      exif.push_back("-Orientation#=" + std::to_string(c.orientation));
      if (c.gps) exif.insert(exif.end(), position.begin(), position.end());
    }
    MakeHalves(path, exif);
    Ras photo;
    ASSERT_TRUE(LoadInfoPhoto(path.string(), photo));
    EXPECT_EQ(photo.Bitmap().Width(), c.width);
    EXPECT_EQ(photo.Bitmap().Height(), c.height);
    // PIL also turns 3 (a half turn), which the window leaves as stored.
    if (c.gps && c.orientation != 3) {
      EXPECT_EQ(OurRedSide(photo), PilRedSide(path)) << "as PIL turns it";
    }
  }
}

TEST(InfoWindowRules, PhotoFailuresLeaveNoPicture) {
  testsupport::TempDir dir;
  const std::filesystem::path text = dir / "note.jpg";
  // The temporary stream is closed at the end of the statement, so the file is complete before it
  // is loaded.
  std::ofstream(text) << "not a picture";
  const std::filesystem::path cut = dir / "cut.png";
  {
    Ras ras;
    ASSERT_TRUE(ras.Bitmap().Create(30, 30, 24));
    ASSERT_EQ(ras.WritePng((dir / "whole.png").string(), 6), kResultSuccess);
    std::ifstream in(dir / "whole.png", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // Half of a real PNG keeps a valid beginning, so the load has to fail on the missing data and
    // not on an unknown file type.
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }
  for (const std::string& name : {std::string(), (dir / "missing.jpg").string(), text.string(), cut.string(),
                                   std::string("http://127.0.0.1:1/none.jpg")}) {
    SCOPED_TRACE(name);
    // A new Ras for each name keeps one attempt from affecting the next.
    Ras photo;
    EXPECT_FALSE(LoadInfoPhoto(name, photo));
    // Failure is reported in two ways, by the return value and by an empty bitmap, so a partly
    // read picture must not remain.
    EXPECT_TRUE(photo.Bitmap().IsEmpty());
  }
}

}  // namespace
