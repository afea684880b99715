// The converted file: a background read from GML written and read back record for record
// and pixel for pixel, Web Mercator backgrounds, the head checks, hostile sheets, files of
// the older versions (head size, label points, settings blocks, class remapping), the save
// through a temporary file, cancelling, and the conversion offer; the points an opened file
// lends its sheets in place, how long it stays mapped, and saving over an open file.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "basemaps/fgd/Kbn.h"
#include "basemaps/fgd/KbnVlk.h"
#include "common/ByteCursor.h"
#include "common/WebMercator.h"
#include "draw/FillPatterns.h"
#include "draw/KbnDraw.h"
#include "draw/MarkManager.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/basemaps/FgdFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

using fgdfixtures::GmlFeature;

// Creates the parent folders first, so a caller can name a file in a folder that does not exist
// yet, as WriteSheets does with "gml". The path comes back as a string because the load and save
// calls take strings.
std::string Write(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  testsupport::WriteFileBytes(path, bytes);
  return path.string();
}

std::string ReadAll(const std::string& path) { return testsupport::ReadFileBytes(path); }

// One GML file per element, features from the generator (names, codes, altitudes, holes
// and several patches among them).
std::vector<std::string> WriteSheets(const std::filesystem::path& dir) {
  // The order matters to the tests: the sheets are expected in this order, so Sheets()[3] is the
  // "Cntr" file, whose features are lines, and the count of 13 is the number the load calls must
  // return.
  const char* elements[] = {"AdmArea", "AdmPt", "BldA", "Cntr", "Cstline", "ElevPt", "GCP",
                            "RailCL",  "RdEdg", "WA",   "WL",   "WStrA",   "SBAPt"};
  std::vector<std::string> paths;
  // Seeds run from 7 to 19, one for each element, so no two files are generated from the same
  // seed.
  unsigned seed = 7;
  for (const char* e : elements) {
    paths.push_back(Write(dir / (std::string("FG-GML-533946-") + e + ".xml"),
                          fgdfixtures::WriteGml(fgdfixtures::MakeFeatures(e, 6, seed++))));
  }
  return paths;
}

// Compares two sheets exactly, with no tolerance, because a save in degrees followed by a read
// must return the same bits. The path of the sheet is not compared. Records are numbered from 1 in
// Arc, Point and Polygon, while the points inside an arc are numbered from 0.
void ExpectSameSheet(const KbnData& a, const KbnData& b) {
  SCOPED_TRACE(a.DisplayName());
  EXPECT_EQ(a.DisplayName(), b.DisplayName());
  EXPECT_EQ(a.FeatureType(), b.FeatureType());
  EXPECT_EQ(a.LongestArc(), b.LongestArc());
  // The three counts are asserted rather than expected, so the loops below never ask b for a
  // record it lacks. A failed assertion leaves this helper only; the calling test goes on.
  ASSERT_EQ(a.GetLineCount(), b.GetLineCount());
  ASSERT_EQ(a.GetPointCount(), b.GetPointCount());
  ASSERT_EQ(a.GetPolygonCount(), b.GetPolygonCount());
  // Compared as raw bytes, so the four doubles must agree bit for bit; even 0.0 against -0.0 would
  // count as a difference.
  EXPECT_EQ(std::memcmp(&a.Extent(), &b.Extent(), sizeof(FRECT)), 0);
  for (int i = 1; i <= a.GetLineCount(); ++i) {
    const KbnArc& x = a.Arc(i);
    const KbnArc& y = b.Arc(i);
    EXPECT_EQ(x.drawClass, y.drawClass);
    EXPECT_EQ(x.typeIndex, y.typeIndex);
    EXPECT_EQ(x.name, y.name);
    EXPECT_EQ(x.altitude, y.altitude);
    // Asserted for the same reason as the record counts: the loop on the next line indexes both
    // arcs by the length of x.
    ASSERT_EQ(x.PointCount(), y.PointCount());
    for (int k = 0; k < x.PointCount(); ++k) EXPECT_EQ(x.points[static_cast<std::size_t>(k)], y.points[static_cast<std::size_t>(k)]);
  }
  for (int i = 1; i <= a.GetPointCount(); ++i) {
    const KbnPoint& x = a.Point(i);
    const KbnPoint& y = b.Point(i);
    EXPECT_EQ(x.drawClass, y.drawClass);
    EXPECT_EQ(x.typeIndex, y.typeIndex);
    EXPECT_EQ(x.admCode, y.admCode);
    EXPECT_EQ(x.text, y.text);
    EXPECT_EQ(x.altitude, y.altitude);
    EXPECT_EQ(x.x, y.x);
    EXPECT_EQ(x.y, y.y);
  }
  for (int i = 1; i <= a.GetPolygonCount(); ++i) {
    const KbnPolygon& x = a.Polygon(i);
    const KbnPolygon& y = b.Polygon(i);
    EXPECT_EQ(x.drawClass, y.drawClass);
    EXPECT_EQ(x.name, y.name);
    EXPECT_EQ(x.admCode, y.admCode);
    EXPECT_EQ(x.patchCount, y.patchCount);
    EXPECT_EQ(x.ringsPerPatch, y.ringsPerPatch);
    EXPECT_EQ(x.arcNumbers, y.arcNumbers);
    EXPECT_EQ(x.labelPoint, y.labelPoint);
    EXPECT_EQ(std::memcmp(&x.extent, &y.extent, sizeof(FRECT)), 0);
  }
}

// Draws the whole background into a 500 by 500 picture with every pass. The result depends only on
// the records, the extent and the settings, so two backgrounds can be compared by comparing their
// pictures.
QImage Paint(const Kbn& kbn) {
  static MarkManager marks;
  static FillPatterns patterns;
  // The comma expression loads the patterns once, on the first call, and later calls reuse them.
  // The marks and patterns are static, so every picture of a run is drawn with the same ones.
  static const bool loaded = (patterns.LoadFillPatterns(), true);
  (void)loaded;
  constexpr int kSize = 500;
  const FRECT e = kbn.Extent();
  VcTransform t;
  // The longer side of the extent fills 480 pixels, which leaves 10 on each side, and both axes
  // share the scale so that shapes keep their proportions. A longer side of 0.01 degrees gives
  // 48000 pixels per degree. An extent of zero size would divide by zero, so the background must
  // hold data.
  t.scaleX = t.scaleY = (kSize - 20) / std::max(e.xmax - e.xmin, e.ymax - e.ymin);
  t.offsetX = 10 - e.xmin * t.scaleX;
  // Rows count downwards while latitude grows upwards, so the vertical offset is taken from ymax,
  // which lands on row 10, whereas the horizontal one is taken from xmin.
  t.offsetY = 10 + e.ymax * t.scaleY;
  t.scaleDenominator = 10000;
  QImage image(kSize, kSize, QImage::Format_RGB32);
  image.fill(Qt::white);
  platform::Dc dc(&image);
  KbnDraw drawer(&marks, &patterns);
  const RECT all{0, 0, kSize, kSize};
  DrawKbnPasses(drawer, kbn, dc, t, all, all, 0, kKbnPassCount);
  return image;
}

// Every drawable item and its names on, so that the picture shows every record.
KbnDispSetting Everything() {
  KbnDispSetting s;
  s.ShowAllShapes();
  s.ShowAllNames();
  s.minScaleDenominator = 123456;
  return s;
}

// A head of the version with the given kind and sheet count; the size field is set by
// Seal once the sheets are appended.
std::string Head(int version, int kind, int sheets) {
  // The length of the head depends on the version, and bytes not set below stay zero, the settings
  // block included where the version has one.
  std::string out(VlkSheetsOffset(version), '\0');
  std::memcpy(out.data(), kVlkMagic, kVlkMagicBytes);
  // Byte 17 is the last of the 18 characters "Vandrelok Kiban v5". One digit is written, so
  // version must lie between 0 and 9.
  out[17] = static_cast<char>('0' + version);
  std::string fields;
  // A placeholder for the file size at byte 20; the kind follows at byte 24 and the sheet count at
  // byte 28. Until Seal has run, the size does not match the file.
  AppendI32(fields, 0);
  AppendI32(fields, kind);
  AppendI32(fields, sheets);
  std::memcpy(out.data() + 20, fields.data(), fields.size());
  return out;
}

// Writes the current length into bytes 20 to 23, so it has to run after the last append, and the
// string must already hold at least 24 bytes. A test that wants a wrong size changes the field
// after sealing.
void Seal(std::string& file) {
  std::string size;
  AppendI32(size, static_cast<std::int32_t>(file.size()));
  std::memcpy(file.data() + 20, size.data(), 4);
}

// The values written into a sheet's head. The counts are not derived from the blocks, so a test
// can make the head claim more records than follow, or a negative number of them.
struct SheetHead {
  std::string name = "sheet";
  FRECT extent{139.0, 35.0, 140.0, 36.0};
  int type = kKbnWL;
  int arcs = 0, points = 0, polygons = 0, longest = 0;
};

// A sheet head and its blocks as given (block sizes from the blocks unless overridden).
std::string Sheet(const SheetHead& h, const std::string& arcs, const std::string& points,
                  const std::string& polygons, int arcBytes = -2) {
  // The name field starts as zeros and at most 63 bytes are copied in, so at least one NUL remains
  // at the end of its 64 bytes.
  std::string out(kVlkSheetNameBytes, '\0');
  std::memcpy(out.data(), h.name.data(), std::min<std::size_t>(h.name.size(), 63));
  AppendF64(out, h.extent.xmin);
  AppendF64(out, h.extent.ymin);
  AppendF64(out, h.extent.xmax);
  AppendF64(out, h.extent.ymax);
  AppendI32(out, h.type);
  AppendI32(out, h.arcs);
  AppendI32(out, h.points);
  AppendI32(out, h.polygons);
  AppendI32(out, h.longest);
  // The marker for "take the real size" is -2, so other negative sizes can still be written on
  // purpose; the damaged sheets use -5. With the two sizes after it this closes a head of 64 + 32
  // + 32 = 128 bytes.
  AppendI32(out, arcBytes == -2 ? static_cast<std::int32_t>(arcs.size()) : arcBytes);
  AppendI32(out, static_cast<std::int32_t>(points.size()));
  AppendI32(out, static_cast<std::int32_t>(polygons.size()));
  return out + arcs + points + polygons;
}

// One arc record: class, type index, the name field, the points.
std::string Arc(int cls, int type, const std::string& nameField, std::vector<FPOINT> pts) {
  // The points start at 8 + the length of the name field + 4 bytes into the record. With NoName
  // that is 16, with "ab" and its NUL it is 15, so the name decides where the doubles fall in the
  // file.
  std::string out;
  AppendI32(out, cls);
  AppendI32(out, type);
  out += nameField;
  AppendI32(out, static_cast<std::int32_t>(pts.size()));
  for (const FPOINT& p : pts) {
    AppendF64(out, p.x);
    AppendF64(out, p.y);
  }
  return out;
}

// An empty name takes four zero bytes in a record, not a single NUL. Other names end directly
// after their NUL, without padding.
std::string NoName() { return std::string(4, '\0'); }

// The address ranges at which the process has the file at path mapped, read from the
// kernel's own list; a file renamed over or deleted since keeps its ranges under its old
// name, marked " (deleted)", which counts when deleted is true.
struct Range {
  std::uintptr_t begin = 0;
  std::uintptr_t end = 0;
};
std::vector<Range> MappingsOf(const std::string& path, bool deleted = false) {
  // Only the folder is resolved, because the kernel lists paths with symbolic links resolved while
  // the file itself may already be gone, and canonical fails on a missing path. The comparison is
  // for the whole name, so a call finds either the live file or a replaced one, never both.
  const std::string want = std::filesystem::canonical(std::filesystem::path(path).parent_path()).string() + "/" +
                           std::filesystem::path(path).filename().string() + (deleted ? " (deleted)" : "");
  std::ifstream maps("/proc/self/maps");
  std::vector<Range> ranges;
  std::string line;
  while (std::getline(maps, line)) {
    std::istringstream fields(line);
    std::string addresses, perms, offset, device, inode;
    fields >> addresses >> perms >> offset >> device >> inode;
    std::string name;
    // Read to the end of the line, not as one word, since the path may contain spaces and the "
    // (deleted)" mark has one. A mapping without a file leaves name empty and is passed over.
    std::getline(fields >> std::ws, name);
    if (name != want) continue;
    const std::size_t dash = addresses.find('-');
    // The addresses come as two hexadecimal numbers joined by a dash. The second is the first byte
    // after the range, which is why Inside tests it with "less than".
    ranges.push_back({static_cast<std::uintptr_t>(std::stoull(addresses.substr(0, dash), nullptr, 16)),
                      static_cast<std::uintptr_t>(std::stoull(addresses.substr(dash + 1), nullptr, 16))});
  }
  return ranges;
}

// With no ranges the answer is false, so the same call also serves for a file that is not mapped
// at all.
bool Inside(const std::vector<Range>& ranges, const void* at) {
  const auto a = reinterpret_cast<std::uintptr_t>(at);
  return std::any_of(ranges.begin(), ranges.end(), [a](const Range& r) { return a >= r.begin && a < r.end; });
}

// How many arcs of the background view their points inside the ranges.
int ArcsInside(const Kbn& kbn, const std::vector<Range>& ranges) {
  int n = 0;
  for (const auto& sheet : kbn.Sheets()) {
    // Only the address of an arc's first point is tested, which is enough because the points of an
    // arc lie in one run, either wholly in the file or wholly in a copy.
    for (int i = 1; i <= sheet->GetLineCount(); ++i) n += Inside(ranges, sheet->Arc(i).points.data()) ? 1 : 0;
  }
  return n;
}

// Records what the window is told; cancels at the given call of IsCancelled.
class ScriptedProgress : public KbnOpenProgress {
 public:
  // With the default of 0 nothing is ever cancelled, since the first question already raises the
  // counter to 1.
  explicit ScriptedProgress(int cancelAt = 0) : cancelAt_(cancelAt) {}
  void Begin(const std::string& title, int range) override {
    title_ = title;
    range_ = range;
  }
  void SetText(const std::string& text) override { texts_.push_back(text); }
  // True for exactly one call: with cancelAt 3 the answers are false, false, true and then false
  // again. The code being tested must therefore act on the first true answer and not ask again to
  // confirm it.
  bool IsCancelled() override { return ++asked_ == cancelAt_; }
  void SetPos(int pos) override { positions_.push_back(pos); }
  void End() override { ended_ = true; }

  int cancelAt_;
  int asked_ = 0;
  std::string title_;
  int range_ = 0;
  std::vector<std::string> texts_;
  std::vector<int> positions_;
  bool ended_ = false;
};

}  // namespace

// Saves a background made from GML, opens the file in a second background and compares the two by
// record, by settings and by picture. The picture would also show a difference in a value that the
// record comparison does not look at.
TEST(KbnVlk, GmlBackgroundRoundTripsRecordsSettingsAndPixels) {
  platform::ScopedRecordingUi ui;
  testsupport::TempDir dir;
  Kbn fromGml(Kbn::kKind2500);
  ASSERT_EQ(fromGml.LoadGmlFiles(WriteSheets(dir / "gml")), 13);
  fromGml.SetDispSetting(Everything());
  const std::string vlk = (dir / "out.vlk").string();
  ScriptedProgress saving;
  ASSERT_EQ(fromGml.SaveVlk(vlk, &saving), kResultSuccess);
  EXPECT_EQ(saving.title_, "基盤地図情報 2500");
  EXPECT_EQ(saving.range_, 13);
  EXPECT_EQ(saving.texts_.front(), "ファイル保存中   1 / 13");
  EXPECT_EQ(saving.positions_.back(), 13);
  for (const auto& sheet : fromGml.Sheets()) EXPECT_EQ(sheet->PathName(), vlk) << "sheets refer to the file";

  // Made with another kind than the saved one, so the check on Kind further down can only pass if
  // the kind was taken from the file.
  Kbn fromVlk(Kbn::kKindBasic);
  ScriptedProgress reading;
  EXPECT_EQ(fromVlk.LoadVlk(vlk, &reading), 13);
  EXPECT_EQ(reading.title_, "Vandrelok用 基盤地図情報形式ファイルの読み込み中");
  EXPECT_EQ(reading.texts_, std::vector<std::string>{vlk});
  EXPECT_EQ(fromVlk.Kind(), Kbn::kKind2500) << "the head's kind";
  EXPECT_EQ(fromVlk.DispSetting().ToBlock(), fromGml.DispSetting().ToBlock());
  ASSERT_EQ(fromVlk.Sheets().size(), fromGml.Sheets().size());
  for (std::size_t i = 0; i < fromGml.Sheets().size(); ++i) ExpectSameSheet(*fromGml.Sheets()[i], *fromVlk.Sheets()[i]);
  EXPECT_EQ(std::memcmp(&fromVlk.Extent(), &fromGml.Extent(), sizeof(FRECT)), 0);

  const QImage before = Paint(fromGml);
  const QImage after = Paint(fromVlk);
  // Guards the pixel comparison against two blank pictures being equal. The format has four bytes
  // per pixel and no padding between rows, so the 250000 pixels can be walked as one array; the
  // mask drops the unused top byte.
  EXPECT_GT(std::count_if(reinterpret_cast<const QRgb*>(before.constBits()),
                          reinterpret_cast<const QRgb*>(before.constBits()) + before.width() * before.height(),
                          [](QRgb c) { return (c & 0xFFFFFF) != 0xFFFFFF; }),
            1000)
      << "the picture shows the data";
  EXPECT_TRUE(before == after) << "same pixels";

  // The block sizes of the file are those the sheet reports.
  const std::string bytes = ReadAll(vlk);
  // The sheets follow the head without gaps, so the head plus the reported sizes must give the
  // file's length to the byte.
  std::uint64_t total = kVlkHeadBytes;
  for (const auto& sheet : fromVlk.Sheets()) total += sheet->GetSerializedSize().total;
  EXPECT_EQ(bytes.size(), total);
  EXPECT_TRUE(ui.Texts().empty());
}

// The file holds degrees whatever the background shows. The same GML is loaded twice, once in each
// system, so that the degrees read back can be compared with degrees that never went through the
// projection.
TEST(KbnVlk, WebMercatorBackgroundWritesDegreesAndStaysInMercator) {
  platform::ScopedRecordingUi ui;
  testsupport::TempDir dir;
  const std::vector<std::string> gml = WriteSheets(dir / "gml");
  Kbn degrees(Kbn::kKindBasic);
  degrees.LoadGmlFiles(gml);
  Kbn mercator(Kbn::kKindBasic);
  mercator.SetWebMercator(true);
  mercator.LoadGmlFiles(gml);
  // A copy, not a reference: it is compared after the save and again with a third background at
  // the end.
  const FPOINT held = mercator.Sheets()[3]->Arc(1).points[0];
  ASSERT_EQ(mercator.SaveVlk((dir / "m.vlk").string()), kResultSuccess);
  EXPECT_EQ(mercator.Sheets()[3]->Arc(1).points[0], held) << "memory untouched";
  // Kind 3 is what a sheet of a Mercator background reports, and kind 1 what a sheet read back in
  // degrees reports.
  EXPECT_EQ(mercator.Sheets()[3]->CoordinateKind(), 3);

  Kbn back(Kbn::kKindBasic);
  ASSERT_EQ(back.LoadVlk((dir / "m.vlk").string()), 13);
  for (std::size_t s = 0; s < back.Sheets().size(); ++s) {
    const KbnData& got = *back.Sheets()[s];
    const KbnData& want = *degrees.Sheets()[s];
    EXPECT_EQ(got.CoordinateKind(), 1);
    for (int i = 1; i <= got.GetLineCount(); ++i) {
      for (int k = 0; k < got.Arc(i).PointCount(); ++k) {
        // Projecting and unprojecting rounds, so equality is too much to ask here. A tolerance of
        // 1e-9 degrees is about a tenth of a millimetre on the ground.
        EXPECT_NEAR(got.Arc(i).points[static_cast<std::size_t>(k)].x, want.Arc(i).points[static_cast<std::size_t>(k)].x, 1e-9);
        EXPECT_NEAR(got.Arc(i).points[static_cast<std::size_t>(k)].y, want.Arc(i).points[static_cast<std::size_t>(k)].y, 1e-9);
      }
    }
    for (int i = 1; i <= got.GetPointCount(); ++i) EXPECT_NEAR(got.Point(i).y, want.Point(i).y, 1e-9);
  }
  // Opened into a Mercator background the sheets are converted again.
  Kbn shown(Kbn::kKindBasic);
  shown.SetWebMercator(true);
  shown.LoadVlk((dir / "m.vlk").string());
  EXPECT_NEAR(shown.Sheets()[3]->Arc(1).points[0].x, held.x, 1e-6);
  EXPECT_NEAR(shown.Sheets()[3]->Arc(1).points[0].y, held.y, 1e-6);
}

// Each case starts from a head that would pass and breaks one thing. PeekVlkKind tells the valid
// file from the refused ones; LoadVlk returns 0 for all of them, since the valid one holds no
// sheets.
TEST(KbnVlk, HeadChecksTable) {
  platform::ScopedRecordingUi ui;
  testsupport::TempDir dir;
  std::string good = Head(5, Kbn::kKind25000, 0);
  Seal(good);
  struct Case {
    const char* note;
    std::string bytes;
    ResultCode peek;
  };
  std::string shortBy1 = good;
  // The integers are stored low byte first, so byte 20 is the lowest of the size field.
  shortBy1[20] = static_cast<char>(shortBy1[20] - 1);
  std::string v6 = good;
  v6[17] = '6';
  std::string v0 = good;
  v0[17] = '0';
  std::string magic = good;
  magic[0] = 'v';
  // A hundred sheets need at least 100 × 128 = 12800 bytes for their heads, and this file ends
  // where its own head does.
  std::string tooMany = Head(5, 1, 100);
  Seal(tooMany);
  std::string negative = Head(5, 1, -1);
  Seal(negative);
  std::string v5Short = Head(1, 1, 0);  // a version 1 head labelled version 5
  v5Short[17] = '5';
  // Sealed after the relabelling, so the size field is right and only the length of the head can
  // give the file away.
  Seal(v5Short);
  const Case cases[] = {
      {"valid, no sheets", good, kResultSuccess},
      {"size field one byte smaller than the file", shortBy1, kResultBadFormat},
      {"version 6", v6, kResultBadFormat},
      {"version 0", v0, kResultBadFormat},
      {"wrong magic", magic, kResultBadFormat},
      {"35 bytes", good.substr(0, 35), kResultBadFormat},
      {"empty", "", kResultBadFormat},
      {"more sheets than the bytes hold", tooMany, kResultBadFormat},
      {"negative sheet count", negative, kResultBadFormat},
      {"shorter than its version's head", v5Short, kResultBadFormat},
  };
  for (const Case& c : cases) {
    const std::string path = Write(dir / "h.vlk", c.bytes);
    int kind = 0;
    EXPECT_EQ(PeekVlkKind(path, kind), c.peek) << c.note;
    if (c.peek == kResultSuccess) {
      EXPECT_EQ(kind, Kbn::kKind25000) << c.note;
    }
    Kbn kbn(Kbn::kKindBasic);
    EXPECT_EQ(kbn.LoadVlk(path), 0) << c.note;
  }
  int kind = 0;
  EXPECT_EQ(PeekVlkKind((dir / "missing.vlk").string(), kind), kResultCannotOpen);
  // A folder exists but cannot be read as a file, so it has to give the same result as a missing
  // path and not that of a bad format.
  EXPECT_EQ(PeekVlkKind(dir.path().string(), kind), kResultCannotOpen) << "a folder";
}

// Puts each damaged sheet in front of a good one and reads the pair, first with the points copied
// and then with them viewed in place, because both ways of reading have to respect the ends of the
// blocks.
TEST(KbnVlk, DamagedSheetsAreRefusedNeverReadPast) {
  SheetHead h;
  h.arcs = 1;
  const std::string arc = Arc(0, 0, NoName(), {{139.1, 35.1}, {139.2, 35.2}});
  struct Case {
    const char* note;
    std::string sheet;
  };
  SheetHead many = h;
  many.arcs = 0x7FFFFFFF;
  SheetHead negative = h;
  negative.arcs = -1;
  SheetHead points = h;
  points.arcs = 0;
  points.points = 1;
  std::string hugePoints = Arc(0, 0, NoName(), {{139.1, 35.1}});
  // With an empty name the count fills bytes 12 to 15 of the record. Setting the highest byte
  // turns 1 into 0x7F000001, which is 2130706433.
  hugePoints[15] = '\x7F';  // the point count becomes about two billion
  std::string unterminated;
  AppendI32(unterminated, 0);
  AppendI32(unterminated, 0);
  unterminated += "name without end";
  SheetHead poly = h;
  poly.arcs = 0;
  poly.polygons = 1;
  poly.type = kKbnWA;
  std::string badPolygon;
  AppendI32(badPolygon, 0);
  badPolygon += NoName();
  AppendI32(badPolygon, 0);
  // Times four this is 2 to the power 32, which becomes 0 in 32-bit arithmetic, so a bounds check
  // on four-byte entries has to be made in a wider type to catch it.
  AppendI32(badPolygon, 0x40000000);  // patch count far beyond the block
  const Case cases[] = {
      {"arc count beyond the block", Sheet(many, arc, "", "")},
      {"negative arc count", Sheet(negative, arc, "", "")},
      {"point count of an arc beyond the block", Sheet(h, hugePoints, "", "")},
      {"name without its NUL", Sheet(h, unterminated, "", "")},
      {"block larger than its records", Sheet(h, arc + "xxxx", "", "")},
      {"point block too short for its point", Sheet(points, "", std::string(20, '\0'), "")},
      {"patch count beyond the block", Sheet(poly, "", "", badPolygon)},
      {"negative block size", Sheet(h, arc, "", "", -5)},
  };
  SheetHead good;
  good.name = "good";
  good.arcs = 1;
  good.longest = 1;  // wrong on purpose: the arcs decide
  // Read as a copy, and as a mapped file's bytes are, with the points viewed where they lie.
  for (const bool lent : {false, true}) {
    SCOPED_TRACE(lent ? "points viewed in place" : "points copied");
    for (const Case& c : cases) {
      platform::ScopedRecordingUi ui;
      std::string bytes = Head(5, Kbn::kKindBasic, 2) + c.sheet + Sheet(good, arc, "", "");
      Seal(bytes);
      // The bytes are held by a shared pointer because the viewed points need an owner that
      // outlives the call. The owner passed to ReadVlk must be the string the bytes belong to; a
      // null owner asks for copies.
      const auto file = std::make_shared<const std::string>(std::move(bytes));
      Kbn kbn(Kbn::kKindBasic);
      // The return value is the sheet count of the head, 2, even though one or both sheets are not
      // taken in. The number of sheets really read has to be asked from Sheets.
      EXPECT_EQ(kbn.ReadVlk(AsBytes(*file), "/d/x.vlk", nullptr, lent ? file : nullptr), 2) << c.note;
      // Either result is allowed because it depends on the damage: with a block size of -5, for
      // example, the place where the next sheet starts cannot be worked out from the head.
      ASSERT_LE(kbn.Sheets().size(), 1u) << c.note;
      // A damaged sheet whose blocks lie inside the file is skipped and the next one read.
      if (kbn.Sheets().size() == 1) {
        EXPECT_EQ(kbn.Sheets()[0]->DisplayName(), "good") << c.note;
        // The good head claims 1 while its arc has two points, so 2 shows that the value is
        // counted from the records.
        EXPECT_EQ(kbn.Sheets()[0]->LongestArc(), 2) << c.note;
      }
      // One message for the file, however many of its sheets were lost.
      ASSERT_EQ(ui.Texts().size(), 1u) << c.note;
      EXPECT_NE(ui.Texts()[0].find("/d/x.vlk"), std::string::npos) << c.note;
    }
  }
  // Every cut of a valid file stops at the head's size check; a cut sealed again is read
  // as far as it goes.
  std::string whole = Head(5, Kbn::kKindBasic, 1) + Sheet(good, arc, "", "");
  Seal(whole);
  // Steps of 7 share no factor with the 4 and 8 byte fields, so the cuts fall at varying places
  // inside them. The file holds one sheet and each cut leaves it incomplete, so none may be taken
  // in.
  for (std::size_t n = 0; n < whole.size(); n += 7) {
    platform::ScopedRecordingUi ui;
    std::string cut = whole.substr(0, n);
    // Sealing makes the size field true again, which lets the cut reach the checks behind it.
    // Below 24 bytes the field itself is not whole, and writing it would run past the string.
    if (cut.size() >= 24) Seal(cut);
    Kbn kbn(Kbn::kKindBasic);
    kbn.ReadVlk(AsBytes(cut), "/d/cut.vlk");
    EXPECT_TRUE(kbn.Sheets().empty()) << n;
  }
}

TEST(KbnVlk, Version1FileHasSmallHeadNoSettingsAndComputedLabels) {
  platform::ScopedRecordingUi ui;
  SheetHead h;
  h.type = kKbnWA;
  h.arcs = 1;
  h.polygons = 1;
  // A closed square of 0.2 degrees: the fifth point repeats the first. The label point worked out
  // later has to lie strictly inside it.
  const std::string ring = Arc(0, 0, NoName(), {{139.0, 35.0}, {139.2, 35.0}, {139.2, 35.2}, {139.0, 35.2}, {139.0, 35.0}});
  std::string polygon;
  AppendI32(polygon, 1);
  polygon += std::string("lake") + '\0';
  AppendI32(polygon, 0);
  AppendI32(polygon, 0);  // one ring
  AppendI32(polygon, 1);
  // The record ends here without a label point, so the reader has to find one from the ring.
  AppendI32(polygon, 1);
  std::string file = Head(1, Kbn::kKindBasic, 1) + Sheet(h, ring, "", polygon);
  Seal(file);
  ASSERT_EQ(file.size(), 1408u + 128u + ring.size() + polygon.size());
  Kbn kbn(Kbn::kKindBasic);
  KbnDispSetting changed;
  changed.HideAllShapes();
  // Settings that differ from the defaults are put in beforehand, so the comparison after the read
  // shows that they were reset and not merely never changed.
  kbn.SetDispSetting(changed);
  kbn.RemoveAll();
  EXPECT_EQ(kbn.ReadVlk(AsBytes(file), "/d/v1.vlk"), 1);
  ASSERT_EQ(kbn.Sheets().size(), 1u);
  EXPECT_TRUE(kbn.DispSetting() == KbnDispSetting{}) << "versions 1 and 2 carry no settings: defaults";
  const KbnPolygon& p = kbn.Sheets()[0]->Polygon(1);
  EXPECT_EQ(p.name, "lake");
  EXPECT_GT(p.labelPoint.x, 139.0);
  EXPECT_LT(p.labelPoint.x, 139.2);
  EXPECT_GT(p.labelPoint.y, 35.0);
  EXPECT_LT(p.labelPoint.y, 35.2);
}

// Checks the class tables first by direct calls and then through a whole file, where the class and
// the type of an arc are both stored as 12 and both have to be mapped.
TEST(KbnVlk, OlderVersionsRemapClassesAndConvertSettings) {
  // Version, feature type, stored type index, current class (the tables of the older
  // orders; e.g. the version 4 water-line class 3 is now 7 and its appended 12 is now 3).
  struct Case {
    int version;
    int type;
    int stored;
    int current;
  };
  // The orders differ between versions: road component 4 stays 4 from version 1 but becomes 5 from
  // version 3. The last cases show what is passed through unchanged: version 5, a feature type
  // with no reordering, and indexes outside the table such as -1 and 13.
  const Case cases[] = {
      {1, kKbnCstline, 1, 4}, {1, kKbnCstline, 6, 2}, {1, kKbnCstline, 7, 7},  {1, kKbnWL, 6, 12},
      {1, kKbnWL, 8, 5},      {1, kKbnRdCompt, 4, 4}, {2, kKbnCstline, 8, 1},  {3, kKbnWL, 11, 6},
      {3, kKbnRdCompt, 4, 5}, {3, kKbnRdCompt, 5, 6}, {4, kKbnWL, 3, 7},       {4, kKbnWL, 12, 3},
      {4, kKbnRdCompt, 6, 4}, {4, kKbnCstline, 10, 3}, {5, kKbnWL, 3, 3},      {4, kKbnRdEdg, 3, 3},
      {4, kKbnWL, -1, -1},    {4, kKbnWL, 13, 13},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KbnData::RemapLegacyClass(c.version, c.type, c.stored), c.current)
        << c.version << " " << c.type << " " << c.stored;
  }
  // Through a file: a version 4 water line of stored type 12 reads as class and type 3,
  // and the version 4 settings block is converted.
  platform::ScopedRecordingUi ui;
  SheetHead h;
  h.arcs = 1;
  std::string file = Head(4, Kbn::kKindBasic, 1);
  KbnDispSettingOld2 old;
  std::string block(KbnDispSettingOld2::kBlockBytes, '\0');
  block[0] = 1;  // AdmArea shown
  // The settings lie inside the head, so they overwrite zeros there and do not move the sheets.
  std::memcpy(file.data() + kVlkSettingsOffset, block.data(), block.size());
  file += Sheet(h, Arc(12, 12, std::string("川") + '\0', {{139.0, 35.0}, {139.1, 35.1}}), "", "");
  Seal(file);
  Kbn kbn(Kbn::kKindBasic);
  ASSERT_EQ(kbn.ReadVlk(AsBytes(file), "/d/v4.vlk"), 1);
  const KbnArc& arc = kbn.Sheets()[0]->Arc(1);
  // The mapping must run exactly once. It turns 12 into 3, but by the same table 3 becomes 7, so a
  // second pass would show up here as 7.
  EXPECT_EQ(arc.typeIndex, 3);
  EXPECT_EQ(arc.drawClass, 3);
  ASSERT_TRUE(old.FromBlock(AsBytes(block)));
  // The expected settings are built with the same conversion the reader should use. The check on
  // the AdmArea entry below is independent of it, and would fail if the block had been ignored.
  KbnDispSetting want;
  want.ConvertFromOld2(old);
  EXPECT_TRUE(kbn.DispSetting() == want);
  EXPECT_EQ(kbn.DispSetting().shapeShown[kKbnShapeAdmArea], 1);
}

// Follows names through the fixed field and the file's encoding, then opens the file in a
// background that already has a sheet, where the new sheets are added behind it and opening again
// must not add them twice.
TEST(KbnVlk, NamesSettingsAndRepeatedOpens) {
  platform::ScopedRecordingUi ui;
  testsupport::TempDir dir;
  const std::string longTitle(80, 'n');
  GmlFeature road;
  road.element = "RdEdg";
  road.type = "真幅道路";
  road.points = {{139.7, 35.6}, {139.71, 35.61}};
  Kbn source(Kbn::kKindBasic);
  ASSERT_EQ(source.LoadGmlFiles({Write(dir / (longTitle + ".xml"), fgdfixtures::WriteGml({road})),
                                 Write(dir / "道路縁.xml", fgdfixtures::WriteGml({road}))}),
            2);
  source.SetDispSetting(Everything());
  const std::string vlk = (dir / "n.vlk").string();
  ASSERT_EQ(source.SaveVlk(vlk), kResultSuccess);
  const std::string bytes = ReadAll(vlk);
  // The first sheet begins right after the head and its name field comes first. The title of 80
  // characters keeps 63, and the last of the 64 bytes stays a NUL.
  EXPECT_EQ(bytes.substr(kVlkHeadBytes, 64), std::string(63, 'n') + '\0') << "cut to 63 bytes";
  EXPECT_NE(bytes.find(platform::Cp932FromUtf8("道路縁") + '\0'), std::string::npos) << "names are CP932 in the file";

  Kbn target(Kbn::kKindBasic);
  ASSERT_EQ(target.LoadGmlFiles({Write(dir / "other.xml", fgdfixtures::WriteGml({road}))}), 1);
  EXPECT_EQ(target.LoadVlk(vlk), 2);
  ASSERT_EQ(target.Sheets().size(), 3u);
  EXPECT_EQ(target.Sheets()[1]->DisplayName(), std::string(63, 'n'));
  EXPECT_EQ(target.Sheets()[2]->DisplayName(), "道路縁");
  EXPECT_TRUE(target.DispSetting() == KbnDispSetting{}) << "a background with sheets keeps its settings";
  // The count returned is again the one in the head, so 2 here does not mean that two sheets were
  // added.
  EXPECT_EQ(target.LoadVlk(vlk), 2) << "the head's count";
  EXPECT_EQ(target.Sheets().size(), 3u) << "the second open adds nothing";
}

// A save that is cancelled or cannot start must leave the old file, the folder and the paths of
// the sheets as they were; only a completed save may change them.
TEST(KbnVlk, SaveReplacesThroughATemporaryFileAndCancelKeepsTheOldFile) {
  platform::ScopedRecordingUi ui;
  testsupport::TempDir dir;
  Kbn kbn(Kbn::kKindBasic);
  ASSERT_EQ(kbn.LoadGmlFiles(WriteSheets(dir / "gml")), 13);
  const std::string vlk = Write(dir / "old.vlk", "the old file");
  // The third question is answered with a cancel, early in a save of 13 sheets, when a part of the
  // new file may already be written.
  ScriptedProgress cancelling(3);
  // The result says that the user has been told already, in contrast to kResultCannotOpen further
  // down, so a caller need not show a second message.
  EXPECT_EQ(kbn.SaveVlk(vlk, &cancelling), kResultReported);
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{vlk + " の保存を中止しました。"});
  EXPECT_EQ(ReadAll(vlk), "the old file");
  EXPECT_TRUE(cancelling.ended_);
  EXPECT_NE(kbn.Sheets()[0]->PathName(), vlk) << "the sheets still name their GML";
  // The two entries are the "gml" folder and old.vlk; a temporary file left behind would make
  // three.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator{}), 2)
      << "no partial file left";

  EXPECT_EQ(kbn.SaveVlk((dir / "no-such-folder" / "x.vlk").string()), kResultCannotOpen);
  EXPECT_NE(kbn.Sheets()[0]->PathName(), (dir / "no-such-folder" / "x.vlk").string());
  ASSERT_EQ(kbn.SaveVlk(vlk), kResultSuccess);
  EXPECT_EQ(ReadAll(vlk).substr(0, 18), "Vandrelok Kiban v5");
}

// The question appears only if there is something to gain from converting. Its number of
// appearances is followed through ui.Texts, because a false result alone can mean either not asked
// or answered No.
TEST(KbnVlk, ConversionIsOfferedUnlessOneConvertedFileHoldsEverything) {
  platform::ScopedRecordingUi ui;
  testsupport::TempDir dir;
  Kbn empty(Kbn::kKindBasic);
  EXPECT_FALSE(empty.AskSaveAsVlk());
  const std::vector<std::string> gml = WriteSheets(dir / "gml");
  Kbn kbn(Kbn::kKind25000);
  kbn.LoadGmlFiles({gml[0], gml[1]});
  // One answer is scripted and the first question uses it up. The later question finds none and
  // counts as No.
  ui.Script({platform::Answer::Yes});
  EXPECT_TRUE(kbn.AskSaveAsVlk());
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_EQ(ui.Texts()[0],
            "基盤地図情報 25000 を\nVandrelok専用ファイル（.vlk）として保存しますか？\n\nVandrelok専用ファイルの利点\n"
            "　・読み込みが速くなります。\n　・ファイルサイズが小さくなります。\n　・複数のファイルが１つになります。\n");
  // The capital extension shows that a converted file is recognised without regard to case.
  const std::string vlk = (dir / "one.VLK").string();
  ASSERT_EQ(kbn.SaveVlk(vlk), kResultSuccess);
  EXPECT_FALSE(kbn.AskSaveAsVlk()) << "one converted file: not asked";
  EXPECT_EQ(ui.Texts().size(), 1u);
  // The two sheets saved before now name the .VLK file while this one names its GML, so one
  // converted file no longer holds everything.
  kbn.LoadGmlFiles({gml[2]});
  EXPECT_FALSE(kbn.AskSaveAsVlk()) << "a converted file and a GML file: asked, answered No";
  EXPECT_EQ(ui.Texts().size(), 2u);
  std::string lines;
  kbn.WriteWorkLines(lines, (dir / "w.wrk").string());
  // The two converted sheets share one VlkFile line, the GML line follows directly, and both paths
  // are relative to the folder of the work file.
  EXPECT_EQ(lines.find("VlkFile=one.VLK\nKbn25000File=gml/"), 0u) << lines.substr(0, 80);
}

// A count of zero is valid, not damage. The first record is 16 bytes long with no points after it,
// and reading the second arc correctly shows that the reader stayed in step.
TEST(KbnVlk, ArcWithoutPointsIsReadAsEmpty) {
  platform::ScopedRecordingUi ui;
  SheetHead h;
  h.arcs = 2;
  std::string file = Head(5, Kbn::kKindBasic, 1) +
                     Sheet(h, Arc(0, 0, NoName(), {}) + Arc(1, 1, NoName(), {{139.5, 35.5}, {139.6, 35.6}}), "", "");
  Seal(file);
  Kbn kbn(Kbn::kKindBasic);
  ASSERT_EQ(kbn.ReadVlk(AsBytes(file), "/d/e.vlk"), 1);
  ASSERT_EQ(kbn.Sheets().size(), 1u);
  EXPECT_EQ(kbn.Sheets()[0]->Arc(1).PointCount(), 0);
  EXPECT_EQ(kbn.Sheets()[0]->Arc(2).PointCount(), 2);
  EXPECT_TRUE(ui.Texts().empty());
}

// Points can be viewed in the file only where their doubles lie on an 8-byte boundary; other arcs
// get a copy. The test works out for each arc which case applies and then follows the mapping
// through conversion, closing and files that need none.
TEST(KbnVlk, OpenedFileLendsItsAlignedPointsInPlaceAndCopiesTheOthers) {
  platform::ScopedRecordingUi ui;
  testsupport::TempDir dir;
  // Arcs whose names shift their points off and back onto 8-byte boundaries of the file.
  const std::vector<std::string> names = {NoName(), std::string("ab") + '\0', NoName(),
                                          std::string("c") + '\0', std::string("defg") + '\0',
                                          NoName(), std::string("hijklmn") + '\0', NoName()};
  SheetHead h;
  h.arcs = static_cast<int>(names.size());
  std::string arcs;
  std::vector<std::vector<FPOINT>> written;
  std::vector<bool> aligned;
  const std::size_t arcsAt = kVlkHeadBytes + kVlkSheetHeadBytes;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::vector<FPOINT> pts;
    // Arc i gets 3 + i points. With at most ten points to an arc, i * 10 + k never repeats, so
    // points taken from the wrong arc cannot compare equal. Both coordinates grow with k, so the
    // first point holds the minimum and the last the maximum.
    for (std::size_t k = 0; k < 3 + i; ++k) pts.push_back({139.5 + 0.001 * static_cast<double>(i * 10 + k), 35.5 + 0.002 * static_cast<double>(k)});
    // Counted from the start of the arc block, the first arc has its points at 16. Its record ends
    // at 64, so with a three-byte name the second has them at 64 + 15 = 79, and the two cannot
    // both be aligned. Each point takes 16 bytes, so only the names change the remainder.
    const std::size_t pointsAt = arcsAt + arcs.size() + 8 + names[i].size() + 4;
    aligned.push_back(pointsAt % 8 == 0);
    arcs += Arc(static_cast<int>(i), 0, names[i], pts);
    written.push_back(pts);
  }
  ASSERT_NE(std::count(aligned.begin(), aligned.end(), true), 0) << "the file has arcs of both kinds";
  ASSERT_NE(std::count(aligned.begin(), aligned.end(), false), 0) << "the file has arcs of both kinds";
  std::string bytes = Head(5, Kbn::kKindBasic, 1) + Sheet(h, arcs, "", "");
  Seal(bytes);
  const std::string vlk = Write(dir / "lend.vlk", bytes);

  Kbn kbn(Kbn::kKindBasic);
  ASSERT_EQ(kbn.LoadVlk(vlk), 1);
  ASSERT_EQ(kbn.Sheets().size(), 1u);
  KbnData& sheet = *kbn.Sheets()[0];
  const std::vector<Range> mapped = MappingsOf(vlk);
  // Asserted, because with no ranges Inside would answer false for every arc.
  ASSERT_FALSE(mapped.empty()) << "the sheet keeps the file mapped after the open returned";
  for (std::size_t i = 0; i < names.size(); ++i) {
    const KbnArc& arc = sheet.Arc(static_cast<int>(i) + 1);
    EXPECT_EQ(Inside(mapped, arc.points.data()), aligned[i]) << "arc " << i + 1 << ": viewed in the file when aligned";
    EXPECT_TRUE(std::equal(arc.points.begin(), arc.points.end(), written[i].begin(), written[i].end())) << i + 1;
  }
  const FRECT extent = sheet.Arc(1).extent;
  EXPECT_EQ(extent.xmin, written[0].front().x);
  EXPECT_EQ(extent.ymax, written[0].back().y);
  EXPECT_TRUE(ui.Texts().empty());

  // Converting copies the viewed points first: the mapping is read-only, and is let go.
  ASSERT_TRUE(sheet.ToWebMercator());
  EXPECT_TRUE(MappingsOf(vlk).empty()) << "a converted sheet holds no mapping";
  for (std::size_t i = 0; i < names.size(); ++i) {
    const KbnArc& arc = sheet.Arc(static_cast<int>(i) + 1);
    ASSERT_EQ(arc.points.size(), written[i].size());
    for (std::size_t k = 0; k < arc.points.size(); ++k) {
      FPOINT want;
      LonLatToMercator(written[i][k], want);
      // The conversion starts from the degrees that were written, so the result may differ only in
      // the last few bits, unlike the way back below, which needs a tolerance.
      EXPECT_DOUBLE_EQ(arc.points[k].x, want.x) << i + 1;
      EXPECT_DOUBLE_EQ(arc.points[k].y, want.y) << i + 1;
    }
  }
  ASSERT_TRUE(sheet.WebMercatorToGeographic());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_NEAR(sheet.Arc(static_cast<int>(i) + 1).points[0].x, written[i][0].x, 1e-9);
    EXPECT_NEAR(sheet.Arc(static_cast<int>(i) + 1).points[0].y, written[i][0].y, 1e-9);
  }

  // Opened again, the mapping lives exactly as long as a sheet that views it.
  Kbn again(Kbn::kKindBasic);
  ASSERT_EQ(again.LoadVlk(vlk), 1);
  // The sheet opened first gave up its mapping when it was converted, so the ranges found here
  // belong to this second opening.
  EXPECT_EQ(ArcsInside(again, MappingsOf(vlk)), std::count(aligned.begin(), aligned.end(), true));
  again.RemoveAll();
  EXPECT_TRUE(MappingsOf(vlk).empty()) << "the last sheet gone, the file is unmapped";

  // A file whose arcs are all off the boundaries is copied whole and not kept mapped.
  SheetHead odd;
  odd.arcs = 2;
  // Measured from the start of the arc block, the points begin at 14 and at 62 + 14 = 76, so with
  // two-byte names neither arc has to be viewed.
  std::string oddBytes = Head(5, Kbn::kKindBasic, 1) +
                         Sheet(odd, Arc(0, 0, std::string("x") + '\0', written[0]) + Arc(0, 0, std::string("y") + '\0', written[1]), "", "");
  Seal(oddBytes);
  const std::string oddVlk = Write(dir / "odd.vlk", oddBytes);
  Kbn copied(Kbn::kKindBasic);
  ASSERT_EQ(copied.LoadVlk(oddVlk), 1);
  EXPECT_TRUE(MappingsOf(oddVlk).empty());
  EXPECT_TRUE(std::equal(copied.Sheets()[0]->Arc(2).points.begin(), copied.Sheets()[0]->Arc(2).points.end(),
                         written[1].begin(), written[1].end()));

  // A background shown in Web Mercator converts as it opens, so it copies and keeps nothing.
  Kbn shown(Kbn::kKindBasic);
  shown.SetWebMercator(true);
  ASSERT_EQ(shown.LoadVlk(vlk), 1);
  EXPECT_TRUE(MappingsOf(vlk).empty());
  FPOINT want;
  LonLatToMercator(written[0][0], want);
  EXPECT_DOUBLE_EQ(shown.Sheets()[0]->Arc(1).points[0].x, want.x);
}

// A mapped file must not be rewritten in place, since the open sheets would see the new bytes, or
// lose pages if it became shorter. Replacing it by a rename keeps the old contents alive for as
// long as they are mapped.
TEST(KbnVlk, SavingOverTheOpenFileLeavesItsSheetsAsTheyWere) {
  platform::ScopedRecordingUi ui;
  testsupport::TempDir dir;
  const std::vector<std::string> gml = WriteSheets(dir / "gml");
  Kbn fromGml(Kbn::kKindBasic);
  ASSERT_EQ(fromGml.LoadGmlFiles(gml), 13);
  fromGml.SetDispSetting(Everything());
  const std::string vlk = (dir / "open.vlk").string();
  ASSERT_EQ(fromGml.SaveVlk(vlk), kResultSuccess);

  Kbn open(Kbn::kKindBasic);
  ASSERT_EQ(open.LoadVlk(vlk), 13);
  // Without viewed points the saves below would prove nothing, so this condition is asserted
  // first.
  ASSERT_GT(ArcsInside(open, MappingsOf(vlk)), 0) << "some arcs view the file, or this test shows nothing";
  const QImage before = Paint(open);
  EXPECT_TRUE(before == Paint(fromGml));

  // Saved over itself: the sheets read their points from the file being replaced.
  ASSERT_EQ(open.SaveVlk(vlk), kResultSuccess);
  // After the rename the mapping belongs to a file without a name, which the kernel lists as
  // deleted. The sheets were not moved over to the new file.
  EXPECT_GT(ArcsInside(open, MappingsOf(vlk, true)), 0) << "the sheets still view the replaced file";
  for (std::size_t i = 0; i < open.Sheets().size(); ++i) ExpectSameSheet(*fromGml.Sheets()[i], *open.Sheets()[i]);
  EXPECT_TRUE(Paint(open) == before);
  Kbn reopened(Kbn::kKindBasic);
  // This background maps the new file at the same path, so from here two files with different
  // contents are in use, one of them under the deleted name.
  ASSERT_EQ(reopened.LoadVlk(vlk), 13);
  for (std::size_t i = 0; i < reopened.Sheets().size(); ++i) ExpectSameSheet(*fromGml.Sheets()[i], *reopened.Sheets()[i]);

  // Another background saved over the file while both are open leaves both as they were.
  Kbn other(Kbn::kKindBasic);
  ASSERT_EQ(other.LoadGmlFiles({gml[0]}), 1);
  // Replaces the file once more with one of a single sheet, far shorter than the one it follows,
  // so a background reading through the path and not through its mapping would lose its points.
  ASSERT_EQ(other.SaveVlk(vlk), kResultSuccess);
  EXPECT_TRUE(Paint(open) == before);
  EXPECT_TRUE(Paint(reopened) == before);
  for (std::size_t i = 0; i < open.Sheets().size(); ++i) ExpectSameSheet(*fromGml.Sheets()[i], *open.Sheets()[i]);
  Kbn replaced(Kbn::kKindBasic);
  EXPECT_EQ(replaced.LoadVlk(vlk), 1);

  // Closing the backgrounds unmaps the replaced files.
  open.RemoveAll();
  reopened.RemoveAll();
  // Only replaced files are looked for. The background opened last reads the current file, so a
  // mapping of its own would be listed under the plain name and is not counted here.
  EXPECT_TRUE(MappingsOf(vlk, true).empty());
  EXPECT_TRUE(ui.Texts().empty());
}
