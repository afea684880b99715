// The binary layer file and the clipboard's object image: round trips of every kind, the
// file read by an independent reader in python, hand-made files of versions 3, 4 and 6
// written with python's struct, paste mode, relative paths, and a table of damaged images
// that must all be refused without a read outside the bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "common/ByteCursor.h"
#include "common/WebMercator.h"
#include "layers/Gen.h"
#include "layers/GenUndo.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace layerfixtures;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

// The reader of the file's tables, in python, printing one line per record. The attribute
// section's shift (53 steps through the non-zero byte values) is undone here on its own.
const char* kPythonReader = R"(
import struct, sys
d = open(sys.argv[1], 'rb').read()
SH = 53
g = lambda v: '%.17g' % v
out = []
ver = d[18] - 48
size, flag, layout, np_, nl, ng, nt, na = struct.unpack_from('<8i', d, 20)
assert d[:18] == b'Vandrelok Binary v' and d[19] == 0 and size == len(d)
assert d[52:64] == b'\0' * 12
out.append('H %d %d %d %d %d %d %d %d %d' % (ver, size, flag, layout, np_, nl, ng, nt, na))
o = 64
for _ in range(np_):
    i, x, y, c, s = struct.unpack_from('<iddii', d, o); o += 28
    out.append('P %d %s %s %d %d' % (i, g(x), g(y), c, s))
for _ in range(nl):
    i, n = struct.unpack_from('<ii', d, o); o += 8
    p = struct.unpack_from('<%dd' % (2 * n), d, o); o += 16 * n
    c, s = struct.unpack_from('<ii', d, o); o += 8
    out.append('L %d %d %s %d %d' % (i, n, ' '.join(g(p[k]) + ':' + g(p[k + 1]) for k in range(0, 2 * n, 2)), c, s))
for _ in range(ng):
    i, lx, ly, c = struct.unpack_from('<iddi', d, o); o += 24
    refs = struct.unpack_from('<%di' % c, d, o); o += 4 * c
    (r,) = struct.unpack_from('<i', d, o); o += 4
    rings = struct.unpack_from('<%di' % r, d, o); o += 4 * r
    col, fill, bc, bs = struct.unpack_from('<4i', d, o); o += 16
    out.append('G %d %s %s %s | %s %d %d %d %d' % (i, g(lx), g(ly), ' '.join(map(str, refs)), ' '.join(map(str, rings)), col, fill, bc, bs))
for _ in range(nt):
    res, x, y, tc, bc, bm, v, gs = struct.unpack_from('<iddiiiii', d, o); o += 40
    face = d[o:o + 32].split(b'\0')[0].decode('cp932'); o += 32
    ph, w, a = struct.unpack_from('<3i', d, o); o += 12
    fl = d[o]; o += 1
    out.append('T %d %s %s %d %d %d %d %d %s %d %d %d %d %d %d' % (res, g(x), g(y), tc, bc, bm, v, gs, face, ph, w, a, fl & 1, (fl >> 2) & 3, (fl >> 4) & 3))
sec = bytes(0 if b == 0 else (b - 1 - SH) % 255 + 1 for b in d[o:])
texts = sec.split(b'\0')
assert len(texts) == 9 * na + 1 and texts[-1] == b''
for k in range(na):
    out.append('A ' + '|'.join(t.decode('cp932') for t in texts[9 * k:9 * k + 9]))
sys.stdout.write('\n'.join(out) + '\n')
)";

// The same lines made from a layer's records (the values the fixtures put in).
std::string ExpectedLines(const Gen& g, const std::vector<std::string>& attributeLines) {
  // The records go into body in the order the python reader meets them: points, lines, polygons,
  // texts, then attributes. The two results are compared as whole strings, so a change to a field,
  // a space or the order in kPythonReader must be made here too.
  std::string s;
  const int np = g.PointRecordCount(), nl = g.LineRecordCount(), ng = g.PolygonRecordCount(),
            nt = g.TextRecordCount();
  const int na = static_cast<int>(attributeLines.size());
  std::string body;
  long long size = 64;
  for (int i = 1; i <= np; ++i) {
    const GenPoint& p = g.Point(i);
    body += "P " + std::to_string(p.id) + " " + Num(p.x) + " " + Num(p.y) + " " +
            std::to_string(p.colour) + " " + std::to_string(p.symbol) + "\n";
    size += 28;
  }
  for (int i = 1; i <= nl; ++i) {
    const GenLine& l = g.Line(i);
    body += "L " + std::to_string(l.id) + " " + std::to_string(l.points.size()) + " ";
    for (std::size_t k = 0; k < l.points.size(); ++k) {
      body += (k ? " " : "") + Num(l.points[k].x) + ":" + Num(l.points[k].y);
    }
    body += " " + std::to_string(l.colour) + " " + std::to_string(l.lineStyle) + "\n";
    size += 16 + 16 * static_cast<long long>(l.points.size());
  }
  for (int i = 1; i <= ng; ++i) {
    const GenPolygon& p = g.Polygon(i);
    body += "G " + std::to_string(p.id) + " " + Num(p.labelX) + " " + Num(p.labelY) + " ";
    for (std::size_t k = 0; k < p.lines.size(); ++k) body += (k ? " " : "") + std::to_string(p.lines[k]);
    body += " | ";
    for (std::size_t k = 0; k < p.ringsPerRegion.size(); ++k) {
      body += (k ? " " : "") + std::to_string(p.ringsPerRegion[k]);
    }
    body += " " + std::to_string(p.fillColour) + " " + std::to_string(p.fillCode) + " " +
            std::to_string(p.boundaryColour) + " " + std::to_string(p.boundaryStyle) + "\n";
    size += 44 + 4 * static_cast<long long>(p.lines.size() + p.ringsPerRegion.size());
  }
  for (int i = 1; i <= nt; ++i) {
    const GenText& t = g.Text(i);
    // A text record begins with an integer that is not an object id. It is expected to be 0 in the
    // file, which is why a fixed 0 stands here where the other kinds print their id.
    body += "T 0 " + Num(t.x) + " " + Num(t.y) + " " + std::to_string(t.textColour) + " " +
            std::to_string(t.backgroundColour) + " " + std::to_string(t.backgroundMode) + " " +
            std::to_string(t.vertical) + " " + std::to_string(t.groundSize) + " " + t.faceName +
            " " + std::to_string(t.pixelHeight) + " " + std::to_string(t.weight) + " " +
            std::to_string(t.angle) + " " + std::to_string(t.italic) + " " +
            std::to_string(t.horizontalPlacement) + " " + std::to_string(t.verticalPlacement) + "\n";
    size += 85;
  }
  for (const std::string& a : attributeLines) {
    body += "A " + a + "\n";
    // nine texts and their terminators; the fixtures' texts are the CP932 bytes counted here
  }
  (void)size;
  // The header line goes in front last. 5 is the version the layer is expected to write, and the
  // word SIZE takes the place of the byte count, which PythonRead cuts out and hands back so that
  // it can be checked against the real file.
  s = "H 5 SIZE 0 " + std::to_string(g.AttributeLayout()) + " " + std::to_string(np) + " " +
      std::to_string(nl) + " " + std::to_string(ng) + " " + std::to_string(nt) + " " +
      std::to_string(na) + "\n" + body;
  return s;
}

// Joins the fields with a bar, as the python reader does for its lines starting with A. That
// reader takes exactly nine texts per record, so the two agree only while kAttrFieldCount is nine.
std::string RecordLine(const GENATR& r) {
  std::string s;
  for (int i = 0; i < kAttrFieldCount; ++i) s += (i ? "|" : "") + r.fields[static_cast<std::size_t>(i)];
  return s;
}

// Record numbers start at 1, like the object numbers. Slot 0 of the attribute vector belongs to no
// object and is skipped, and an empty vector gives no lines.
std::vector<std::string> RecordLines(const Gen& g) {
  std::vector<std::string> lines;
  for (std::size_t i = 1; i < g.Attributes().size(); ++i) lines.push_back(RecordLine(g.Attributes()[i]));
  return lines;
}

// The python reader's lines with the header's size replaced by SIZE, and that size.
std::string PythonRead(const fs::path& file, long long& size) {
  std::string out = testsupport::RunPython(kPythonReader, {file.string()}).out;
  // The search starts behind "H ", so it finds the blank after the version. For "H 5 1234 0 1" a
  // is 3 and b is 8, the size is 1234 and the line comes back as "H 5 SIZE 0 1".
  const std::size_t a = out.find(' ', 2);
  const std::size_t b = out.find(' ', a + 1);
  // Output without these two blanks, such as that of a reader that stopped early, is returned
  // unchanged and size keeps the caller's value. The comparison then fails and shows what was
  // printed.
  if (a == std::string::npos || b == std::string::npos) return out;
  size = std::stoll(out.substr(a + 1, b - a - 1));
  return out.substr(0, a + 1) + "SIZE" + out.substr(b);
}

// One maker for each object kind. Tests that loop over this table cover all four record layouts,
// so a new kind needs an entry here.
Gen* (*const kMakers[])(Gen&) = {MakePointLayer, MakeLineLayer, MakePolygonLayer, MakeTextLayer};

// Record 1 must already exist. Over the 255 non-zero values the byte 203 (0xCB) is stored as (203
// - 1 + 53) % 255 + 1 = 1, and the reader gets (1 - 1 - 53) % 255 + 1 = 203 back. No text byte can
// become a NUL this way.
void AddAwkwardTexts(Gen& g) {
  // "ﾋ" is the byte 0xCB, which a shift of 53 modulo 256 would turn into a terminator.
  g.Attributes()[1].fields[kAttrContent] = "ﾋｶﾘ 半角と全角、改行\r\n二行目";
  // Commas, quotes and the line break in the field above need no escaping in the file, because a
  // NUL alone ends a text. They have to come back unchanged.
  g.Attributes()[1].fields[kAttrRemarks] = "ｶﾝﾏ,\"引用\"";
}

// Each file is read twice, by python and by a second layer. A mistake made alike in the writer and
// in the layer's own reader would pass the second check but not the first.
TEST(BinaryLayerFileTest, RoundTripOfEveryKindAgreesWithPython) {
  platform::ScopedRecordingUi ui;
  TempDir dir;
  for (auto make : kMakers) {
    Gen g;
    make(g);
    AddAwkwardTexts(g);
    const fs::path file = dir / ("layer" + std::to_string(g.GeometryKind()) + ".vlt");
    SCOPED_TRACE(file.string());
    ASSERT_EQ(g.SaveBinary(file.string()), kResultSuccess);

    // Stays 0 if the python output cannot be split, which the file size comparison below then
    // reports. That comparison is needed because ExpectedLines leaves the size out.
    long long pySize = 0;
    EXPECT_EQ(PythonRead(file, pySize), ExpectedLines(g, RecordLines(g)));
    EXPECT_EQ(static_cast<long long>(fs::file_size(file)), pySize);

    // A new layer with no kind set, so the kind it ends up with has to come from the file.
    Gen back;
    ASSERT_EQ(back.LoadBinaryFile(file.string()), kResultSuccess);
    EXPECT_EQ(back.GeometryKind(), g.GeometryKind());
    EXPECT_EQ(Picture(back), Picture(g));
    EXPECT_EQ(back.PathName(), file.string());
  }
  EXPECT_TRUE(ui.Texts().empty());
}

// With true as its last argument BuildBinary writes selected objects only. It returns the image's
// length in bytes, and 0 when there is nothing to write.
TEST(BinaryLayerFileTest, LayoutAndSelectionImages) {
  Gen g;
  MakePointLayer(g);
  g.SetAttributeLayout(kAttributeLayoutRoad);
  std::string image;
  EXPECT_EQ(g.BuildBinary(image, nullptr, true), 0) << "nothing selected";
  g.Point(2).state = kStateSelected;
  ASSERT_GT(g.BuildBinary(image, nullptr, true), 0);
  Gen back;
  ASSERT_EQ(back.ParseBinary(AsBytes(image), nullptr), 1);
  // The selected point was number 2 and becomes number 1 in the image. It keeps its own id, 102,
  // and its attribute record moves with it, so the pairing of object n with record n still holds.
  EXPECT_EQ(back.Point(1).id, 102);
  EXPECT_EQ(back.Attributes()[1].fields[kAttrTitle], "点2");
  EXPECT_EQ(back.AttributeLayout(), kAttributeLayoutRoad);

  // One point with an empty record: header, one point record and nine NULs.
  Gen one;
  one.SetGeometryKind(kKindPoint);
  one.AppendPoint(GenPoint{});
  // Two entries make one record: the unused slot 0 and record 1 for the single point.
  one.Attributes().resize(2);
  one.Point(1).state = kStateSelected;
  EXPECT_EQ(one.BuildBinary(image, nullptr, true), 64 + 28 + 9);
}

TEST(BinaryLayerFileTest, EmptyLayerWritesNoFile) {
  TempDir dir;
  Gen g;
  g.SetGeometryKind(kKindPoint);
  EXPECT_EQ(g.SaveBinary((dir / "empty.vlt").string()), kResultReported);
  EXPECT_FALSE(fs::exists(dir / "empty.vlt"));
}

std::string HandMade(const std::vector<std::string>& args) { return HandMadeBinaryImage(args); }

// These images do not come from BuildBinary, which writes version 5, so they are the check that
// older and newer layouts are still understood. Each block reads into a layer of its own, and none
// of them may show a message.
TEST(BinaryLayerFileTest, HandMadeOldAndNewVersionsRead) {
  platform::ScopedRecordingUi ui;
  TempDir dir;
  {
    SCOPED_TRACE("version 3: size at offset 24, boundaries derived from the fill");
    const fs::path file = dir / "v3.vlt";
    WriteFileBytes(file, HandMade({"v3"}));
    Gen g;
    ASSERT_EQ(g.LoadBinaryFile(file.string()), kResultSuccess);
    EXPECT_EQ(g.GeometryKind(), kKindPolygon);
    ASSERT_EQ(g.PolygonRecordCount(), 2);
    EXPECT_EQ(g.Polygon(1).fillCode, 8);
    EXPECT_EQ(g.Polygon(1).boundaryColour, 0x00FF00u);
    EXPECT_EQ(g.Polygon(1).boundaryStyle, 2);
    EXPECT_EQ(g.Polygon(2).fillCode, 3);
    EXPECT_EQ(g.Polygon(2).boundaryColour, 0xA0A0A0u);
    EXPECT_EQ(g.Polygon(2).boundaryStyle, 1);
    EXPECT_EQ(g.Polygon(2).lines, std::vector<std::int32_t>{2});
    EXPECT_EQ(g.Polygon(2).extent.xmin, 141.0);
    EXPECT_EQ(g.Attributes()[2].fields[kAttrTitle], "古い面2");
  }
  {
    SCOPED_TRACE("version 4: flag word 2 states the size two bytes larger");
    const fs::path file = dir / "v4.vlt";
    WriteFileBytes(file, HandMade({"v4"}));
    Gen g;
    ASSERT_EQ(g.LoadBinaryFile(file.string()), kResultSuccess);
    EXPECT_EQ(g.GeometryKind(), kKindPoint);
    EXPECT_EQ(g.Point(1).id, 5);
    EXPECT_EQ(g.Point(1).x, 139.75);
    EXPECT_EQ(g.Point(1).colour, 0x123456u);
    EXPECT_EQ(g.Attributes()[1].fields[kAttrTitle], "四");
  }
  {
    SCOPED_TRACE("version 6: 101-byte text with placements as ints, last 8 bytes skipped");
    const fs::path file = dir / "v6.vlt";
    WriteFileBytes(file, HandMade({"v6"}));
    Gen g;
    ASSERT_EQ(g.LoadBinaryFile(file.string()), kResultSuccess);
    EXPECT_EQ(g.GeometryKind(), kKindText);
    EXPECT_EQ(g.AttributeLayout(), 1);
    const GenText& t = g.Text(1);
    EXPECT_EQ(t.id, 0);
    EXPECT_EQ(t.faceName, "ＭＳ ゴシック");
    EXPECT_EQ(t.italic, 1);
    EXPECT_EQ(t.horizontalPlacement, 1);
    EXPECT_EQ(t.verticalPlacement, 2);
    EXPECT_EQ(t.groundSize, 250);
    EXPECT_EQ(t.angle, 300);
    EXPECT_EQ(g.Attributes()[1].fields[kAttrTitle], "六");
  }
  {
    SCOPED_TRACE("version 5: placement byte 0x15");
    Gen g;
    const std::string image = HandMade({"v5text"});
    ASSERT_EQ(g.ParseBinary(AsBytes(image), nullptr), 1);
    // 0x15 is binary 01 01 01. Bit 0 is the italic flag, bits 2 and 3 hold the horizontal
    // placement and bits 4 and 5 the vertical one, so each of the three values is 1.
    EXPECT_EQ(g.Text(1).italic, 1);
    EXPECT_EQ(g.Text(1).horizontalPlacement, 1);
    EXPECT_EQ(g.Text(1).verticalPlacement, 1);
  }
  {
    SCOPED_TRACE("version 5: size plus two only with the flag word 2");
    Gen g;
    // The same kind of image is parsed twice and only the flag word differs. With 2 the stated
    // size may exceed the bytes present by two, while with 0 the same difference means refusal.
    EXPECT_EQ(g.ParseBinary(AsBytes(HandMade({"v5plus2", "2"})), nullptr), 1);
    Gen h;
    EXPECT_EQ(h.ParseBinary(AsBytes(HandMade({"v5plus2", "0"})), nullptr), -1);
  }
  EXPECT_TRUE(ui.Texts().empty());
}

TEST(BinaryLayerFileTest, PasteAppendsWithMarkersAndRectangles) {
  Gen source;
  MakePolygonLayer(source);
  std::string image;
  ASSERT_GT(source.BuildBinary(image, nullptr, false), 0);

  Gen target;
  target.SetGeometryKind(kKindPolygon);
  for (int i = 0; i < 10; ++i) target.AppendLine(MakeLine(0, {{130.0 + i, 30.0}, {131.0 + i, 31.0}}));
  // The group has to be open before ParseBinary runs, because the markers for the pasted records
  // go into it. That makes the whole paste a single undo step.
  target.Undo().BeginGroup("貼り付け", true);
  std::vector<FRECT> rects;
  // Passing a rectangle list selects paste mode, while nullptr is used for a plain read. The
  // result counts lines as well as polygons, 3 + 2 = 5, and the list gets one rectangle for each
  // of them.
  ASSERT_EQ(target.ParseBinary(AsBytes(image), &rects), 5);
  EXPECT_EQ(target.Polygon(1).lines, (std::vector<std::int32_t>{11, 12}));
  EXPECT_EQ(target.Polygon(2).lines, (std::vector<std::int32_t>{13}));
  EXPECT_EQ(rects.size(), 5u);
  EXPECT_EQ(rects.back().xmin, 140.0);
  EXPECT_EQ(rects.back().ymax, 36.0);
  EXPECT_EQ(target.GetUndoCount(), 1);

  // The paste is undone as one group: every pasted record is deleted again.
  std::vector<FRECT> r;
  std::vector<int> restored, removed;
  int objects = 0, rows = 0;
  ASSERT_TRUE(target.Undo().Replay(r, restored, removed, objects, rows));
  // Replay works backwards, so the polygon pasted last is removed first. The list names the
  // polygons only, and the pasted lines are checked by their state below.
  EXPECT_EQ(removed, (std::vector<int>{2, 1}));
  for (int i = 11; i <= 13; ++i) EXPECT_EQ(target.Line(i).state, kStateDeleted);
  EXPECT_EQ(target.Line(10).state, kStateNormal);
  EXPECT_EQ(target.Attributes()[1].state, kStateDeleted);

  // A point image into a line layer is refused and appends nothing.
  Gen points;
  MakePointLayer(points);
  ASSERT_GT(points.BuildBinary(image, nullptr, false), 0);
  Gen lines;
  MakeLineLayer(lines);
  EXPECT_EQ(lines.ParseBinary(AsBytes(image), &rects), -1);
  EXPECT_EQ(lines.PointRecordCount(), 0);
  // Still the unused slot 0 and the layer's own two records.
  EXPECT_EQ(lines.Attributes().size(), 3u);
}

TEST(BinaryLayerFileTest, PolygonWithoutItsBoundaryLineKeepsOnlyItsOwnLines) {
  Gen source;
  MakePolygonLayer(source);
  source.SelectObject(kKindPolygon, 1);
  source.Line(2).state = kStateNormal;  // its hole left out of the selection
  std::string image;
  ASSERT_GT(source.BuildBinary(image, nullptr, true), 0);

  Gen target;
  target.SetGeometryKind(kKindPolygon);
  for (int i = 0; i < 10; ++i) target.AppendLine(MakeLine(0, {{130.0 + i, 30.0}, {131.0 + i, 31.0}}));
  std::vector<FRECT> rects;
  ASSERT_EQ(target.ParseBinary(AsBytes(image), &rects), 2);
  EXPECT_EQ(target.LineRecordCount(), 11);
  EXPECT_EQ(target.Polygon(1).lines, std::vector<std::int32_t>{11}) << "no reference to line 10";
  // The region had two rings, its outline and its hole. The ring counts must add up to the number
  // of lines, so the count has to drop to 1 together with the reference.
  EXPECT_EQ(target.Polygon(1).ringsPerRegion, std::vector<std::int32_t>{1});
}

TEST(BinaryLayerFileTest, PasteWithoutRoomForItsMarkersIsRefused) {
  platform::ScopedRecordingUi ui;
  Gen source;
  MakePointLayer(source);
  std::string image;
  ASSERT_GT(source.BuildBinary(image, nullptr, false), 0);
  Gen target;
  target.SetGeometryKind(kKindPoint);
  // A limit this low leaves no room for the undo markers. The paste must then fail as a whole,
  // since points without markers could not be undone.
  target.Undo().SetCapacityLimit(50);
  target.Undo().BeginGroup("貼り付け", true);
  std::vector<FRECT> rects;
  EXPECT_EQ(target.ParseBinary(AsBytes(image), &rects), -1);
  EXPECT_EQ(target.PointRecordCount(), 0);
  EXPECT_TRUE(rects.empty());
  // Unlike a damaged image, which is refused silently, running out of undo room is reported to the
  // user, and once only.
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_NE(ui.Texts()[0].find("メモリの確保に失敗しました。"), std::string::npos);
}

TEST(BinaryLayerFileTest, PathsRelativeToTheFile) {
  TempDir dir;
  // The files have to exist, because a relative path is made absolute on loading only if it leads
  // to a file. The last part of this test shows the other case.
  WriteFileBytes(dir / "photo.jpg", "x");
  WriteFileBytes(dir / "note.txt", "x");
  Gen g;
  MakePointLayer(g);
  g.Attributes()[1].fields[kAttrImageFile] = (dir / "photo.jpg").string();
  g.Attributes()[1].fields[kAttrLinkFile] = (dir / "note.txt").string();
  // A path outside the layer file's directory and a web address are stored as they are, and
  // loading must leave both alone.
  g.Attributes()[2].fields[kAttrImageFile] = "D:/photos/far.jpg";
  g.Attributes()[3].fields[kAttrLinkFile] = "https://example.com/a";
  const fs::path file = dir / "rel.vlt";
  ASSERT_EQ(g.SaveBinary(file.string()), kResultSuccess);
  long long size = 0;
  const std::string lines = PythonRead(file, size);
  // The bars show the positions: the title is field 0, four empty fields follow, the image is
  // field 5 and the link field 6. Both are stored without the directory.
  EXPECT_NE(lines.find("A 点1|||||photo.jpg|note.txt||"), std::string::npos) << lines;
  EXPECT_NE(lines.find("|D:/photos/far.jpg|"), std::string::npos) << lines;

  Gen back;
  ASSERT_EQ(back.LoadBinaryFile(file.string()), kResultSuccess);
  EXPECT_EQ(back.Attributes()[1].fields[kAttrImageFile], (dir / "photo.jpg").string());
  EXPECT_EQ(back.Attributes()[1].fields[kAttrLinkFile], (dir / "note.txt").string());
  EXPECT_EQ(back.Attributes()[2].fields[kAttrImageFile], "D:/photos/far.jpg");
  EXPECT_EQ(back.Attributes()[3].fields[kAttrLinkFile], "https://example.com/a");

  // A relative path whose file is gone stays relative.
  fs::remove(dir / "photo.jpg");
  Gen gone;
  ASSERT_EQ(gone.LoadBinaryFile(file.string()), kResultSuccess);
  EXPECT_EQ(gone.Attributes()[1].fields[kAttrImageFile], "photo.jpg");
}

TEST(BinaryLayerFileTest, LoadResults) {
  TempDir dir;
  Gen g;
  EXPECT_EQ(g.LoadBinaryFile((dir / "missing.vlt").string()), kResultCannotOpen);
  // The magic text and version are right, but these 19 bytes are less than the 64-byte header. The
  // next case is long enough and fails on the magic text.
  WriteFileBytes(dir / "short.vlt", "Vandrelok Binary v5");
  EXPECT_EQ(g.LoadBinaryFile((dir / "short.vlt").string()), kResultBadFormat);
  std::string junk(200, 'x');
  WriteFileBytes(dir / "junk.vlt", junk);
  EXPECT_EQ(g.LoadBinaryFile((dir / "junk.vlt").string()), kResultBadFormat);
  // The same layer went through all three failed loads and must still be empty.
  EXPECT_EQ(g.GetTotalObjectCount(), 0);
}

// --- Damaged images ---------------------------------------------------------------------

void PutI32(std::string& image, std::size_t offset, std::int32_t value) {
  std::string bytes;
  AppendI32(bytes, value);
  image.replace(offset, 4, bytes);
}

std::int32_t GetI32(const std::string& image, std::size_t offset) {
  ByteReader r(AsBytes(image).subspan(offset));
  std::int32_t v = 0;
  r.ReadI32(v);
  return v;
}

std::string ImageOf(Gen* (*make)(Gen&)) {
  Gen g;
  make(g);
  AddAwkwardTexts(g);
  std::string image;
  g.BuildBinary(image, nullptr, false);
  return image;
}

// A refusal must leave no trace, so -1 alone is not enough: no records, no attribute slot, no
// rectangles and no undo data may remain. The group is opened first so that a marker written
// before the damage was noticed would show in Used().
bool Refused(const std::string& image) {
  Gen g;
  std::vector<FRECT> rects;
  g.Undo().BeginGroup("貼り付け", true);
  const int result = g.ParseBinary(AsBytes(image), &rects);
  return result == -1 && g.GetTotalObjectCount() == 0 && g.PointRecordCount() == 0 &&
         g.LineRecordCount() == 0 && g.PolygonRecordCount() == 0 && g.TextRecordCount() == 0 &&
         g.Attributes().empty() && rects.empty() && g.Undo().Used() == 0;
}

// A field of the image (offset) with a value, or the value added to what is there.
struct Damage {
  std::size_t offset;
  std::int32_t value;
  // True adds value to the number in the image, false stores value itself. With -1, a line count
  // of 3 becomes 2 in the first case and -1 in the second.
  bool add;
  const char* note;
};

// Multiplied by the size of any record this exceeds 32 bits, so a length check done in 32-bit
// arithmetic could wrap round and accept the count.
constexpr std::int32_t kHuge = std::numeric_limits<std::int32_t>::max();

TEST(BinaryLayerFileTest, DamagedImagesAreRefused) {
  platform::ScopedRecordingUi ui;
  // Polygon image: 3 lines of 5 vertices (96 bytes each) from 64, then polygon 1 at 352
  // (c at 372, refs at 376 and 380, r at 384, rings at 388), polygon 2 at 408 (c at 428).
  const std::string polygons = ImageOf(MakePolygonLayer);
  // These three checks tie the offsets to the fixture. If MakePolygonLayer changes shape they stop
  // the test before the damage lands in unrelated fields.
  ASSERT_EQ(GetI32(polygons, 372), 2);
  ASSERT_EQ(GetI32(polygons, 384), 1);
  ASSERT_EQ(GetI32(polygons, 428), 1);
  // In the header, 20 is the size, 24 the flag word, and 32, 36, 40, 44 and 48 count points,
  // lines, polygons, texts and attribute records. 68 is the vertex count of the first line, behind
  // its id at 64.
  const Damage polygonDamage[] = {
      {32, 1, false, "a point count in a polygon image"},
      {32, -1, false, "negative point count"},
      {36, 1, true, "line count too large"},
      {36, -1, true, "line count too small"},
      {36, kHuge, false, "line count huge"},
      {36, -1, false, "line count negative"},
      {40, 1, true, "polygon count too large"},
      {40, -1, true, "polygon count too small"},
      {40, kHuge, false, "polygon count huge"},
      {44, 1, false, "texts in a polygon image"},
      {48, 1, true, "attribute count too large"},
      {48, -1, true, "attribute count too small"},
      {48, kHuge, false, "attribute count huge"},
      {48, -5, false, "attribute count negative"},
      {68, 1, true, "vertex count too large"},
      {68, -1, true, "vertex count too small"},
      {68, kHuge, false, "vertex count huge"},
      {68, -1, false, "vertex count negative"},
      {372, 1, true, "boundary line count too large"},
      {372, -1, true, "boundary line count too small"},
      {372, kHuge, false, "boundary line count huge"},
      {372, -1, false, "boundary line count negative"},
      {376, 4, false, "reference past the image's lines"},
      {376, -1, false, "negative line reference"},
      {384, 1, true, "region count too large"},
      {384, kHuge, false, "region count huge"},
      {384, -1, false, "region count negative"},
      {388, 0, false, "a region of no rings"},
      {388, 1, false, "rings that do not add up to the lines"},
      {428, 1, true, "second polygon's line count too large"},
      {20, 1, true, "size field too large"},
      {20, -1, true, "size field too small"},
      {20, -1, false, "size field negative"},
      {24, 2, false, "flag word 2 without the two extra bytes"},
  };
  for (const Damage& d : polygonDamage) {
    SCOPED_TRACE(d.note);
    // Every entry starts from an undamaged copy, so a refusal is due to that one change.
    std::string image = polygons;
    PutI32(image, d.offset, d.add ? GetI32(image, d.offset) + d.value : d.value);
    EXPECT_TRUE(Refused(image));
  }

  // Non-finite coordinates, a bad version, the magic text, the attribute terminators.
  {
    std::string image = polygons;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::string bytes;
    AppendF64(bytes, nan);
    // 72 is the x of the first line's first vertex: 64 for the header, then four bytes each for
    // the id and the vertex count.
    image.replace(72, 8, bytes);
    EXPECT_TRUE(Refused(image)) << "NaN vertex";
  }
  for (char version : {'0', '2', '7', '9', 'x'}) {
    std::string image = polygons;
    // Byte 18 is the version digit, right after the 18 bytes of magic text.
    image[18] = version;
    EXPECT_TRUE(Refused(image)) << version;
  }
  {
    std::string image = polygons;
    image[3] = 'X';
    EXPECT_TRUE(Refused(image)) << "magic";
  }
  {
    // One terminator of the attribute section made a text byte: a record runs off the end.
    std::string image = polygons;
    // The image ends with the terminator of the last text, so this is its final byte and the last
    // text loses its end.
    const std::size_t last = image.rfind('\0');
    image[last] = 'a';
    EXPECT_TRUE(Refused(image)) << "terminator lost";
    // And one byte more than the records fill.
    image = polygons + std::string(1, '\0');
    // The size field is brought up to date so that the size check passes and the surplus byte
    // itself has to be noticed.
    PutI32(image, 20, static_cast<std::int32_t>(image.size()));
    EXPECT_TRUE(Refused(image)) << "trailing byte";
  }

  // Every image cut at every length, with its size field as it was and made to match.
  for (auto make : kMakers) {
    const std::string whole = ImageOf(make);
    // The uncut image must be accepted, otherwise the refusals below would prove nothing about the
    // cuts.
    ASSERT_FALSE(Refused(whole));
    for (std::size_t n = 0; n < whole.size(); ++n) {
      std::string cut = whole.substr(0, n);
      EXPECT_TRUE(Refused(cut)) << "cut at " << n;
      // Below 24 bytes the size field at 20 is not complete and cannot be rewritten. With a
      // matching size the header no longer gives the cut away, so the limits of the tables and of
      // the attribute section have to catch it.
      if (n >= 24) {
        PutI32(cut, 20, static_cast<std::int32_t>(n));
        EXPECT_TRUE(Refused(cut)) << "cut at " << n << " with a matching size";
      }
    }
  }
  EXPECT_TRUE(ui.Texts().empty()) << "refusals show nothing themselves";
}

TEST(BinaryLayerFileTest, DamagedFileGivesBadFormat) {
  TempDir dir;
  // The parser's -1 has to reach the caller of LoadBinaryFile as a bad format, with the layer left
  // empty.
  std::string image = ImageOf(MakeLineLayer);
  PutI32(image, 36, kHuge);
  WriteFileBytes(dir / "bad.vlt", image);
  Gen g;
  EXPECT_EQ(g.LoadBinaryFile((dir / "bad.vlt").string()), kResultBadFormat);
  EXPECT_EQ(g.GetTotalObjectCount(), 0);
}

}  // namespace

namespace {

// Full-precision degrees in and around Japan, as a file made elsewhere holds them.
void AddDenseLine(Gen& g, int id, double lon, double lat) {
  GenLine line;
  line.id = id;
  for (int k = 0; k < 500; ++k) {
    // The long fractions fill the whole precision of a double, so rounding in a conversion can
    // show. Over 499 steps the line runs about 6.16 degrees east and 4.93 degrees north.
    line.points.push_back(FPOINT{lon + k * 0.0123456789012345, lat + k * 0.00987654321098765});
  }
  g.AppendLine(line);
}

std::string LayerFileBytes(Gen& g, const fs::path& file) {
  // An EXPECT is used because a fatal gtest assertion cannot stand in a function that returns a
  // value.
  EXPECT_EQ(g.SaveBinary(file.string()), kResultSuccess);
  return ReadFileBytes(file);
}

TEST(BinaryLayerFileTest, WebMercatorDisplayGivesBackTheDegreesItWasLoadedWith) {
  platform::ScopedRecordingUi ui;
  TempDir dir;
  Gen g;
  g.SetGeometryKind(kKindLine);
  AddDenseLine(g, 1, 122.93456789012345, 24.0456789012345);
  AddDenseLine(g, 2, 139.70123456789012, 35.6890123456789);
  AddRecords(g, 2, "線");
  const std::string original = LayerFileBytes(g, dir / "a.vlt");

  // The plain inverse misses some of these by an ulp or two: the test would catch a layer
  // that converts its metres back without its kept degrees.
  int moved = 0;
  for (int i = 1; i <= 2; ++i) {
    for (const FPOINT& v : g.Line(i).points) {
      FPOINT m, back;
      LonLatToMercator(v, m);
      MercatorToLonLat(m, back);
      // Adds 1 for a vertex that differs in x or y. The comparison is exact on purpose, as the
      // smallest difference would change the bytes of the file.
      moved += back.x != v.x || back.y != v.y;
    }
  }
  ASSERT_GT(moved, 0);

  Gen loaded;
  ASSERT_EQ(loaded.LoadBinaryFile((dir / "a.vlt").string()), kResultSuccess);
  // The file's header has no field for the coordinate kind or the unit, so both are set by hand
  // before the conversion.
  loaded.SetCoordinateKind(1);
  loaded.SetUnit(1);
  ASSERT_TRUE(loaded.ToWebMercator());
  ASSERT_TRUE(loaded.WebMercatorToGeographic());
  EXPECT_EQ(LayerFileBytes(loaded, dir / "b.vlt"), original) << "unedited: byte for byte";

  // An edited vertex takes the converted metres; every other coordinate stays exact.
  ASSERT_TRUE(loaded.ToWebMercator());
  // Ten metres in x are about 10 / 111319.5 = 0.00009 degrees of longitude. The edited value must
  // therefore differ from the old one, yet lie well within the 0.001 allowed below.
  loaded.Line(2).points[7].x += 10.0;
  ASSERT_TRUE(loaded.WebMercatorToGeographic());
  const FPOINT edited = loaded.Line(2).points[7];
  EXPECT_NE(edited.x, g.Line(2).points[7].x);
  EXPECT_NEAR(edited.x, g.Line(2).points[7].x, 1e-3);
  // Putting the original vertex back removes the one intended difference. Equal files then prove
  // that the edit disturbed none of the other vertices.
  loaded.Line(2).points[7] = g.Line(2).points[7];
  EXPECT_EQ(LayerFileBytes(loaded, dir / "c.vlt"), original);
}

}  // namespace
