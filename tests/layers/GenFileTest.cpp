// The Generate file and the attribute CSV of the user layer: round trips of every kind
// against texts made independently by python, the CSV read by python's csv module, the
// reader's refusals of damaged files, the pair written safely, and the save of a layer
// shown in Web Mercator.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/PointArray.h"
#include "layers/Gen.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

// The extent is computed here from the same points, so the record is consistent before AppendLine
// takes it. State, colour and style keep the defaults of GenLine, and a test that needs others
// sets them on the returned copy.
GenLine MakeLine(int id, const std::vector<FPOINT>& points) {
  GenLine line;
  line.id = id;
  line.points = points;
  CalcBounds(points.data(), static_cast<int>(points.size()), line.extent);
  return line;
}

// Numbers as python writes them, so that the expectation never passes through our code.
std::string Num(double v) {
  // Seventeen significant digits identify a double exactly, so python's float() gets the same
  // value the layer holds. The longest result is 24 characters (sign, 17 digits, point, and an
  // exponent such as e-308), which fits the buffer with its terminator.
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// The expected Generate text from python's '%21.14E' % v, given a small program of
// records: "P id x y" point record, "I id" id line, "H id x y" header, "V x y" vertex,
// "S" ring separator, "E" end.
std::string PythonGenerate(const std::vector<std::string>& records) {
  // The program formats each record by its first letter and ends every line with CRLF. Only the
  // point record pads its id to ten columns. In '%21.14E' a positive value such as
  // 1.39767123456789E+02 has 20 characters and gets one leading blank, while a negative one fills
  // the width with its sign.
  const std::string program = R"(
import sys
out = []
e = lambda v: '%21.14E' % float(v)
for line in sys.stdin.read().splitlines():
    t = line.split()
    if t[0] == 'P': out.append('%10d %s %s' % (int(t[1]), e(t[2]), e(t[3])))
    elif t[0] == 'I': out.append('%d' % int(t[1]))
    elif t[0] == 'H': out.append('%d %s %s' % (int(t[1]), e(t[2]), e(t[3])))
    elif t[0] == 'V': out.append('%s %s' % (e(t[1]), e(t[2])))
    elif t[0] == 'S': out.append('-99999')
    elif t[0] == 'E': out.append('END')
sys.stdout.write(''.join(l + '\r\n' for l in out))
)";
  // One record per line on the program's standard input; python splits at blanks, so a record must
  // not hold a blank inside a value.
  std::string input;
  for (const std::string& r : records) input += r + "\n";
  return testsupport::RunPython(program, {}, input).out;
}

// The rows of a CP932 CSV as python's csv module reads them, one line per row with the
// fields separated by U+241F and line breaks inside fields shown as U+2424.
std::vector<std::string> PythonCsvRows(const fs::path& file) {
  const std::string program = R"(
import csv, sys
with open(sys.argv[1], encoding='cp932', newline='') as f:
    for row in csv.reader(f):
        sys.stdout.write('\u241f'.join(x.replace('\r\n', '\u2424') for x in row) + '\n')
)";
  const std::string out = testsupport::RunPython(program, {file.string()}).out;
  std::vector<std::string> rows;
  std::size_t pos = 0;
  // Splits the output at LF. After the last LF pos equals the size and the loop ends, so no empty
  // row is added; text without a final LF is still kept as a row, because substr then takes
  // everything that is left.
  while (pos < out.size()) {
    const std::size_t nl = out.find('\n', pos);
    rows.push_back(out.substr(pos, nl - pos));
    pos = nl == std::string::npos ? out.size() : nl + 1;
  }
  return rows;
}

// Builds an expected row in the form PythonCsvRows returns, so that the two compare as plain
// strings. Fields are given unquoted, as the csv module delivers them.
std::string Row(const std::vector<std::string>& fields) {
  std::string row;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) row += "\u241f";
    std::string f = fields[i];
    // Each pass replaces one CRLF, and the mark put in its place holds no CRLF itself, so the loop
    // ends after as many passes as the field has breaks.
    for (std::size_t p; (p = f.find("\r\n")) != std::string::npos;) f.replace(p, 2, "\u2424");
    row += f;
  }
  return row;
}

// The iteration order of a directory is unspecified, so the names are sorted to make two listings
// comparable. Subdirectories appear by name and are not entered.
std::vector<std::string> DirectoryNames(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// --- Generate files of every kind ------------------------------------------------------------

TEST(GenFile, PointsWriteTheirRecordsAsPythonFormatsThemAndReadBack) {
  platform::ScopedRecordingUi ui;
  TempDir dir;
  Gen layer;
  layer.SetGeometryKind(kKindPoint);
  struct {
    int id;
    double x, y;
    int state;
  } const points[] = {
      {5, 139.76712345678901, 35.681234567890123, kStateNormal},   // positive: a blank first
      {7, -0.000123456789, -12.5, kStateDeleted},                  // deleted: not written
      {9, -179.99999999999, 1e-5, kStateSelected},                 // negative: "-" first
      {-3, 0.0, 123456789.125, kStateNormal},                      // large exponent
  };
  std::vector<std::string> expected;
  for (const auto& p : points) {
    GenPoint gp;
    gp.id = p.id;
    gp.x = p.x;
    gp.y = p.y;
    gp.state = p.state;
    // The Generate record has only an id and two coordinates. Colour and symbol can come back only
    // through the CSV that Save writes beside it, which the checks after loading rely on.
    gp.colour = 0x123456;
    gp.symbol = 4;
    layer.AppendPoint(gp);
    // The expectation is gathered while the layer is filled, leaving out the deleted record, so
    // ids 5, 9 and -3 remain in their order.
    if (p.state != kStateDeleted) expected.push_back("P " + std::to_string(p.id) + " " + Num(p.x) + " " + Num(p.y));
  }
  // A point file ends with one END. Line and polygon files have one END for each vertex group and
  // another for the file.
  expected.push_back("E");
  const fs::path path = dir / "pts.gen";
  ASSERT_EQ(layer.Save(path.string()), kResultSuccess);
  EXPECT_EQ(ReadFileBytes(path), PythonGenerate(expected));

  Gen back;
  ASSERT_EQ(back.Load(path.string()), kResultSuccess);
  ASSERT_EQ(back.GeometryKind(), kKindPoint);
  ASSERT_EQ(back.PointRecordCount(), 3);
  // k numbers the records of the loaded layer, from 1, and moves on only for points that were
  // written. The point with id 9 is third in the array but record 2 in the file.
  int k = 1;
  for (const auto& p : points) {
    if (p.state == kStateDeleted) continue;
    EXPECT_EQ(back.Point(k).id, p.id);
    // The file keeps 15 significant digits, so rounding changes a value by at most half a unit in
    // the fourteenth decimal of its mantissa, relatively no more than 5e-15. For the x of 0.0 the
    // tolerance is zero and the value must come back exactly.
    EXPECT_NEAR(back.Point(k).x, p.x, std::fabs(p.x) * 1e-14);
    EXPECT_NEAR(back.Point(k).y, p.y, std::fabs(p.y) * 1e-14);
    EXPECT_EQ(back.Point(k).colour, 0x123456u) << "from the CSV";
    EXPECT_EQ(back.Point(k).symbol, 4);
    ++k;
  }
  // Three points were written, and record 0 holds the column headings, which makes four.
  EXPECT_EQ(back.Attributes().size(), 4u);
  EXPECT_EQ(back.DisplayName(), "pts.gen （点）");
  EXPECT_TRUE(ui.Texts().empty());
}

// Both kinds are written from records with ids and vertices, compared byte for byte with python's
// text, then loaded again. Lines also check that a deleted record leaves no group; polygons check
// how several rings share one header.
TEST(GenFile, LinesAndPolygonsWriteTheirGroupsAndRingsAndReadBack) {
  platform::ScopedRecordingUi ui;
  TempDir dir;
  const std::vector<FPOINT> a = {{139.1, 35.1}, {139.2, 35.15}, {139.3, 35.05}};
  const std::vector<FPOINT> outer = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  const std::vector<FPOINT> hole = {{2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}};
  // The island lies inside the hole, which lies inside the outer ring. This nesting is what the
  // region count after loading depends on.
  const std::vector<FPOINT> island = {{2.5, 2.5}, {3.5, 2.5}, {3, 3.5}, {2.5, 2.5}};
  const std::vector<FPOINT> other = {{20, 0}, {21, 0}, {21, 1}, {20, 0}};

  Gen lines;
  lines.SetGeometryKind(kKindLine);
  lines.AppendLine(MakeLine(11, a));
  GenLine deleted = MakeLine(12, {{1, 1}, {2, 2}});
  deleted.state = kStateDeleted;
  lines.AppendLine(deleted);
  lines.AppendLine(MakeLine(13, {{-1.5, 2.25}, {-1.75, 2.5}}));
  std::vector<std::string> expectLines = {"I 11"};
  for (const FPOINT& v : a) expectLines.push_back("V " + Num(v.x) + " " + Num(v.y));
  expectLines.insert(expectLines.end(), {"E", "I 13", "V -1.5 2.25", "V -1.75 2.5", "E", "E"});
  const fs::path linePath = dir / "l.gen";
  ASSERT_EQ(lines.Save(linePath.string()), kResultSuccess);
  EXPECT_EQ(ReadFileBytes(linePath), PythonGenerate(expectLines));

  Gen linesBack;
  ASSERT_EQ(linesBack.Load(linePath.string()), kResultSuccess);
  ASSERT_EQ(linesBack.GeometryKind(), kKindLine);
  ASSERT_EQ(linesBack.LineRecordCount(), 2);
  EXPECT_EQ(linesBack.Line(1).id, 11);
  // Exact comparison is possible because these coordinates have few decimal digits: the 15 digits
  // in the file parse to the same doubles.
  EXPECT_EQ(linesBack.Line(1).points, a);
  EXPECT_EQ(linesBack.Line(2).id, 13);

  Gen polygons;
  polygons.SetGeometryKind(kKindPolygon);
  GenPolygon p1;
  p1.id = 21;
  p1.labelX = 5;
  p1.labelY = 6;
  for (const auto* ring : {&outer, &hole, &island}) p1.lines.push_back(polygons.AppendLine(MakeLine(21, *ring)));
  polygons.AppendPolygon(p1);
  GenPolygon p2;
  p2.id = 22;
  p2.labelX = 20.5;
  p2.labelY = 0.5;
  p2.lines.push_back(polygons.AppendLine(MakeLine(22, other)));
  polygons.AppendPolygon(p2);
  // A polygon group starts with its id and label point, not with a vertex.
  std::vector<std::string> expectPolygons = {"H 21 5 6"};
  bool first = true;
  for (const auto* ring : {&outer, &hole, &island}) {
    // The separator stands only before a further ring of the same polygon. Each ring, separated or
    // not, is closed by its own END, and a new polygon starts with a header instead.
    if (!first) expectPolygons.push_back("S");
    first = false;
    for (const FPOINT& v : *ring) expectPolygons.push_back("V " + Num(v.x) + " " + Num(v.y));
    expectPolygons.push_back("E");
  }
  expectPolygons.push_back("H 22 20.5 0.5");
  for (const FPOINT& v : other) expectPolygons.push_back("V " + Num(v.x) + " " + Num(v.y));
  expectPolygons.insert(expectPolygons.end(), {"E", "E"});
  const fs::path polygonPath = dir / "a.gen";
  ASSERT_EQ(polygons.Save(polygonPath.string()), kResultSuccess);
  EXPECT_EQ(ReadFileBytes(polygonPath), PythonGenerate(expectPolygons));

  Gen back;
  ASSERT_EQ(back.Load(polygonPath.string()), kResultSuccess);
  ASSERT_EQ(back.GeometryKind(), kKindPolygon);
  ASSERT_EQ(back.PolygonRecordCount(), 2);
  ASSERT_EQ(back.LineRecordCount(), 4);
  EXPECT_EQ(back.Polygon(1).id, 21);
  EXPECT_EQ(back.Polygon(1).LineCount(), 3);
  EXPECT_EQ(back.Polygon(1).RegionCount(), 2) << "outer with hole, island of its own";
  EXPECT_EQ(back.Polygon(1).labelX, 5.0);
  EXPECT_EQ(back.Polygon(2).lines, std::vector<std::int32_t>{4});
  EXPECT_EQ(back.Line(3).points, island);
  EXPECT_EQ(back.Polygon(2).fillColour, 0u) << "from the CSV, as saved";
  EXPECT_TRUE(ui.Texts().empty());
}

// The Generate file holds only numbers and positions, so text, face, colours and placement must
// all survive the CSV. The second annotation has a break, a comma and quotes in its text, and a
// comma and quotes in its face name, to test the quoting.
TEST(GenFile, TextLayerRoundTripsAnnotationsWithBreaksCommasAndQuotes) {
  platform::ScopedRecordingUi ui;
  TempDir dir;
  Gen layer;
  layer.SetGeometryKind(kKindText);
  struct {
    const char* text;
    const char* face;
  } const texts[] = {
      {"東京駅", "ＭＳ ゴシック"},
      {"一行目\r\n二行目, \"引用\"", "Face, with \"comma\""},
      {"", "IPAGothic"},
  };
  // Record 0 is the heading record. It must exist before the loop appends to the vector, or each
  // annotation's text would sit one place before its object.
  layer.Attributes().resize(1);
  int k = 0;
  for (const auto& t : texts) {
    GenText text;
    text.x = 139.0 + k;
    text.y = 35.0 - k;
    // The values grow with k (255, 256, 257), so a colour read from the wrong row does not match.
    text.textColour = 0x0000FF + k;
    text.backgroundColour = 0xFFFFFF;
    text.backgroundMode = 2;
    text.vertical = k % 2;
    text.groundSize = 500 * k;
    text.faceName = t.face;
    text.pixelHeight = -12 - k;
    text.weight = 700;
    text.angle = 450 * k;
    text.italic = 1;
    text.horizontalPlacement = k;
    // This runs opposite to the horizontal placement: 0 and 2 for the first text, 2 and 0 for the
    // third. Swapped columns would show there, though not in the second text, where both are 1.
    text.verticalPlacement = 2 - k;
    layer.AppendText(text);
    GENATR record;
    record.fields[kAttrTitle] = t.text;
    layer.Attributes().push_back(record);
    ++k;
  }
  const fs::path path = dir / "t.gen";
  ASSERT_EQ(layer.Save(path.string()), kResultSuccess);
  // The test gives the annotations no ids; the file numbers them by position from 1.
  EXPECT_EQ(ReadFileBytes(path), PythonGenerate({"P 1 139 35", "P 2 140 34", "P 3 141 33", "E"}));

  const std::vector<std::string> rows = PythonCsvRows(dir / "t.csv");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], Row({"UserID", "注記", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14"}));
  // The row for k = 1: text colour 255 + 1 = 256, background 0xFFFFFF = 16777215, mode 2, vertical
  // 1, ground size 500, the face, height -12 - 1 = -13, weight 700, angle 450, italic 1, then the
  // placements 1 and 2 - 1 = 1.
  EXPECT_EQ(rows[2], Row({"2", texts[1].text, "256", "16777215", "2", "1", "500", texts[1].face, "-13", "700",
                          "450", "1", "1", "1"}));

  Gen back;
  ASSERT_EQ(back.Load(path.string()), kResultSuccess);
  ASSERT_EQ(back.GeometryKind(), kKindText) << "the header's text column";
  ASSERT_EQ(back.TextRecordCount(), 3);
  EXPECT_EQ(back.DisplayName(), "t.gen （注記）");
  for (int i = 1; i <= 3; ++i) {
    const GenText& a = layer.Text(i);
    const GenText& b = back.Text(i);
    EXPECT_EQ(back.GetAttributes(i)->fields[kAttrTitle], texts[i - 1].text);
    EXPECT_EQ(b.faceName, a.faceName);
    EXPECT_EQ(b.x, a.x);
    EXPECT_EQ(b.textColour, a.textColour);
    EXPECT_EQ(b.vertical, a.vertical);
    EXPECT_EQ(b.groundSize, a.groundSize);
    EXPECT_EQ(b.pixelHeight, a.pixelHeight);
    EXPECT_EQ(b.angle, a.angle);
    EXPECT_EQ(b.italic, a.italic);
    EXPECT_EQ(b.horizontalPlacement, a.horizontalPlacement);
    EXPECT_EQ(b.verticalPlacement, a.verticalPlacement);
  }
  EXPECT_TRUE(ui.Texts().empty());
}

// --- The attribute CSV -----------------------------------------------------------------------

// Image names that exist in no case are looked for once per folder, not once per row: a
// table of thousands of missing photos beside thousands of files loads under a CPU limit
// that a listing per row (millions of names read) exceeds by far. A name in another case
// is still found.
TEST(GenAttributeCsv, MissingImagesBesideManyFilesAreLookedUpInOneListing) {
  constexpr int kFiles = 10000;
  constexpr int kRows = 5000;
  TempDir dir;
  for (int i = 0; i < kFiles; ++i) WriteFileBytes(dir / ("f" + std::to_string(i) + ".jpg"), "");
  Gen points;
  points.SetGeometryKind(kKindPoint);
  // One record for the headings first, so that records[i] belongs to point i.
  std::vector<GENATR> records(1);
  for (int i = 1; i <= kRows; ++i) {
    GenPoint p;
    p.id = i;
    p.x = 139.0 + i * 1e-4;
    p.y = 35.0;
    points.AppendPoint(p);
    GENATR& record = records.emplace_back();
    record.fields[kAttrImageFile] = (dir / ("missing" + std::to_string(i) + ".JPG")).string();
  }
  // On a case-sensitive file system only f17.jpg exists, so this name can be resolved only by
  // comparing without regard to case.
  records[2].fields[kAttrImageFile] = (dir / "F17.JPG").string();
  points.Attributes() = std::move(records);
  const fs::path csv = dir / "p.csv";
  ASSERT_EQ(points.WriteAttributeCsv(csv.string(), kCsvNoCoordinates, false), 1);

  // The limit applies to a whole process and a lowered hard limit cannot be raised again without
  // privilege, so the reading runs in a child. The child's processor time starts at zero, so
  // making the files and writing the CSV do not count against it.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit limit{5, 5};  // seconds of processor time
    setrlimit(RLIMIT_CPU, &limit);
    platform::ScopedRecordingUi ui;
    Gen back;
    back.SetGeometryKind(kKindPoint);
    // The rows are matched to objects by position, so the layer needs its points before the CSV is
    // read.
    for (int i = 1; i <= kRows; ++i) back.AppendPoint(GenPoint{});
    // The name with a match becomes the absolute path with the case found on disk. The names
    // without one keep the relative form that the CSV holds. The last row is checked too, which
    // shows that the whole table was read.
    const bool read = back.ReadAttributeCsv(csv.string()) == kResultSuccess &&
                      back.GetAttributes(2)->fields[kAttrImageFile] == (dir / "f17.jpg").string() &&
                      back.GetAttributes(1)->fields[kAttrImageFile] == "missing1.JPG" &&
                      back.GetAttributes(kRows)->fields[kAttrImageFile] == "missing" + std::to_string(kRows) + ".JPG";
    // The child reports through its exit status, since a failed expectation in its own memory
    // would never reach the parent. _exit skips exit handlers and the flush of buffers copied from
    // the parent, which could print output twice.
    _exit(read ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child that uses up its time is ended by a signal and did not exit normally, so this
  // separates being too slow from reading wrong values.
  ASSERT_TRUE(WIFEXITED(status)) << "stopped by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the texts read back";
}

TEST(GenAttributeCsv, PythonReadsEveryFieldOfPointAndPolygonRows) {
  platform::ScopedRecordingUi ui;
  TempDir dir;
  WriteFileBytes(dir / "photo.jpg", "x");
  Gen points;
  points.SetGeometryKind(kKindPoint);
  GenPoint p;
  p.id = 42;
  p.x = 139.5;
  p.y = 35.25;
  p.colour = 0xFF00FF;
  p.symbol = 3;
  points.AppendPoint(p);
  GENATR header;
  GENATR record;
  // The nine fields in the order of the attribute columns. Between them they need quoting for a
  // comma, quotes and a break, must keep blanks at both ends, and use characters such as ㎡ and ～
  // that have to survive the conversion to CP932.
  record.fields = {"題名, \"カンマ\"", "2024/01/02", "登録者", "キー", "内容\r\n二行目", (dir / "photo.jpg").string(),
                   "https://example.org/a?b=1", " 前後の空白 ", "㎡～"};
  points.Attributes() = {header, record};
  const fs::path csv = dir / "p.csv";
  ASSERT_EQ(points.WriteAttributeCsv(csv.string(), kCsvLatLon, false), 1);
  std::vector<std::string> rows = PythonCsvRows(csv);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], Row({"UserID", "緯度", "経度", "タイトル", "登録日", "登録者", "キーワード", "内容", "画像ファイル",
                          "リンクファイル", "備考", "更新日", "表示色", "記号"}));
  // With kCsvLatLon latitude and then longitude follow the id, each with eight decimals, so y
  // comes before x.
  std::vector<std::string> expected = {"42", "35.25000000", "139.50000000"};
  for (const std::string& f : record.fields) expected.push_back(f);
  // Three columns (id, latitude, longitude) precede the attribute fields, hence the offset of 3.
  expected[3 + kAttrImageFile] = "photo.jpg";  // relative to the CSV's folder
  // 0xFF00FF as a decimal number: 255 * 65536 + 255 = 16711935.
  expected.push_back("16711935");
  expected.push_back("3");
  EXPECT_EQ(rows[1], Row(expected));

  // Read back (a file without the export's coordinate columns): the relative image path
  // becomes absolute again, the URL stays.
  ASSERT_EQ(points.WriteAttributeCsv(csv.string(), kCsvNoCoordinates, false), 1);
  Gen back;
  back.SetGeometryKind(kKindPoint);
  // This point does not carry the id 42 of the CSV row, so reading takes the id over and reports
  // that one was transferred.
  back.AppendPoint(GenPoint{});
  ASSERT_EQ(back.ReadAttributeCsv(csv.string()), kResultSuccess);
  ASSERT_NE(back.GetAttributes(1), nullptr);
  EXPECT_EQ(back.GetAttributes(1)->fields[kAttrImageFile], (dir / "photo.jpg").string());
  EXPECT_EQ(back.GetAttributes(1)->fields, record.fields);
  EXPECT_EQ(back.Point(1).colour, 0xFF00FFu);
  EXPECT_EQ(back.Point(1).id, 42) << "the CSV's user id is taken over";
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_NE(ui.Texts()[0].find("属性データの UserID 1 個を図形データに転記しました。"), std::string::npos);

  Gen polygons;
  polygons.SetGeometryKind(kKindPolygon);
  GenPolygon g;
  g.id = 8;
  g.fillColour = 0x00C0C0;
  g.fillCode = 5;
  g.boundaryColour = 0x102030;
  g.boundaryStyle = 3;
  g.area = 1234.4;
  g.perimeter = 150.5;
  polygons.AppendPolygon(g);
  const fs::path polygonCsv = dir / "g.csv";
  ASSERT_EQ(polygons.WriteAttributeCsv(polygonCsv.string(), kCsvNoCoordinates, false), 1);
  rows = PythonCsvRows(polygonCsv);
  ASSERT_EQ(rows.size(), 2u) << "an empty attribute vector still writes the object";
  // After the id come nine blank attribute fields. The colours are decimal: 0x00C0C0 = 49344 and
  // 0x102030 = 1056816. Area and perimeter are whole numbers: 1234.4 gives 1234, and 150.5 gives
  // 150, not the 151 that rounding halves up would give.
  EXPECT_EQ(rows[1], Row({"8", "", "", "", "", "", "", "", "", "", "49344", "5", "1056816", "3", "1234", "150"}));
}

TEST(GenAttributeCsv, PlaneColumnsFollowTheChosenZone) {
  if (!testsupport::HaveTool("cs2cs")) GTEST_SKIP() << "cs2cs missing";
  platform::ScopedRecordingUi ui;
  // The scripted answer to the zone dialog. There is one answer only, which the first write uses,
  // so the second write finds the dialog cancelled.
  ui.ScriptZones({9});
  TempDir dir;
  Gen layer;
  layer.SetGeometryKind(kKindPoint);
  GenPoint p;
  p.id = 1;
  p.x = 139.7671;
  p.y = 35.6812;
  layer.AppendPoint(p);
  const fs::path csv = dir / "xy.csv";
  ASSERT_EQ(layer.WriteAttributeCsv(csv.string(), kCsvPlaneXY, false), 1);
  const std::vector<std::string> rows = PythonCsvRows(csv);
  ASSERT_EQ(rows.size(), 2u);
  // EPSG:6677 gives northing first, as the X and Y of the plane zones.
  const auto r = testsupport::Run({"cs2cs", "-f", "%.4f", "EPSG:6668", "EPSG:6677"}, "35.6812 139.7671\n");
  // cs2cs prints the values separated by white space, and reading stops before the height that
  // follows them.
  std::istringstream in(r.out);
  std::string north, east;
  in >> north >> east;
  // Cuts the row after its third column. U+241F takes three bytes, so with lengths n and e the
  // second separator starts at 4 + n and the third at 7 + n + e. The search starts at 2 + n + e,
  // which is past the second one because an easting with four decimals is longer than two
  // characters.
  EXPECT_EQ(rows[1].substr(0, rows[1].find("\u241f", 2 + north.size() + east.size())),
            Row({"1", north, east}));
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].kind, platform::RecordingUiServices::Kind::PlaneZone);

  // Cancelling the zone writes nothing.
  const fs::path cancelled = dir / "none.csv";
  EXPECT_EQ(layer.WriteAttributeCsv(cancelled.string(), kCsvPlaneXY, false), 0);
  EXPECT_FALSE(fs::exists(cancelled));
}

TEST(GenAttributeCsv, OldRowsGiveMarksAndBoundaries) {
  platform::ScopedRecordingUi ui;
  TempDir dir;
  struct Case {
    const char* value;  // field 10 of an 11-field point row
    std::uint32_t colour;
    int symbol;
  } const marks[] = {
      {"7", 0x00FF00, 2},   // the documented examples of old mark numbers
      {"30", 0x00FFFF, 8},
      {"31", 0x0000FF, 1},
      {"", 0x0000FF, 1},
  };
  std::string text = "UserID,a,b,c,d,e,f,g,h,i,color\r\n";
  Gen layer;
  layer.SetGeometryKind(kKindPoint);
  int id = 1;
  // Row and point get the same id in the same pass. The ids then already agree, so reading has
  // nothing to transfer or report, and an empty message list shows that the blank lines were not
  // counted.
  for (const Case& c : marks) {
    // Ten commas after the id put the value in field 10, the last of the eleven that the heading
    // has.
    text += std::to_string(id) + ",,,,,,,,,," + c.value + "\r\n\r\n";  // blank lines between rows
    GenPoint p;
    p.id = id++;
    layer.AppendPoint(p);
  }
  WriteFileBytes(dir / "m.csv", text);
  ASSERT_EQ(layer.ReadAttributeCsv((dir / "m.csv").string()), kResultSuccess);
  EXPECT_TRUE(ui.Texts().empty()) << "blank lines are not rows";
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(layer.Point(i + 1).colour, marks[i].colour) << marks[i].value;
    EXPECT_EQ(layer.Point(i + 1).symbol, marks[i].symbol) << marks[i].value;
  }

  // 14 fields: the boundary follows the fill.
  Gen polygons;
  polygons.SetGeometryKind(kKindPolygon);
  polygons.AppendPolygon(GenPolygon{});
  polygons.AppendPolygon(GenPolygon{});
  WriteFileBytes(dir / "b.csv",
                 "h0,h1,h2,h3,h4,h5,h6,h7,h8,h9,h10,h11,h12,h13\r\n"
                 "0,,,,,,,,,,1193046,8,,\r\n"
                 "0,,,,,,,,,,1193046,3,,\r\n");
  ASSERT_EQ(polygons.ReadAttributeCsv((dir / "b.csv").string()), kResultSuccess);
  // Field 10 is the fill colour, 1193046 = 0x123456, field 11 the fill code, and the two boundary
  // fields are blank. With code 8 the boundary takes the fill colour and style 2; with code 3 it
  // gets 0xA0A0A0 and style 1.
  EXPECT_EQ(polygons.Polygon(1).boundaryColour, 0x123456u);
  EXPECT_EQ(polygons.Polygon(1).boundaryStyle, 2);
  EXPECT_EQ(polygons.Polygon(2).boundaryColour, 0xA0A0A0u);
  EXPECT_EQ(polygons.Polygon(2).boundaryStyle, 1);
}

// With the last argument true only selected objects are written and the return value is still 1.
// Text layers number their rows anew, while road rows keep the id of the line.
TEST(GenAttributeCsv, SelectedOnlyHoldsForTextAndRoadLayersToo) {
  platform::ScopedRecordingUi ui;
  TempDir dir;
  Gen texts;
  texts.SetGeometryKind(kKindText);
  texts.Attributes().resize(1);
  for (int i = 0; i < 3; ++i) {
    GenText t;
    // Only the middle annotation is selected, so a filter that took the first or last one would be
    // noticed by its text.
    t.state = i == 1 ? kStateSelected : kStateNormal;
    texts.AppendText(t);
    GENATR r;
    r.fields[kAttrTitle] = "text" + std::to_string(i);
    texts.Attributes().push_back(r);
  }
  ASSERT_EQ(texts.WriteAttributeCsv((dir / "t.csv").string(), kCsvNoCoordinates, true), 1);
  std::vector<std::string> rows = PythonCsvRows(dir / "t.csv");
  ASSERT_EQ(rows.size(), 2u);
  // The id is 1 although the annotation is the second of the layer, because only written rows are
  // counted. A search from byte 2 starts inside the first three-byte separator, so it finds the
  // second one and the cut keeps id and text.
  EXPECT_EQ(rows[1].substr(0, rows[1].find("\u241f", 2)), Row({"1", "text1"}));

  Gen roads;
  roads.SetGeometryKind(kKindLine);
  roads.SetAttributeLayout(kAttributeLayoutRoad);
  roads.Attributes().resize(1);
  // Record 0 holds headings, not data of a road, so this text belongs to the heading row, where it
  // is expected in the last column.
  roads.Attributes()[0].fields[kAttrUpdateDate] = "更新日";
  for (int i = 0; i < 2; ++i) {
    GenLine line = MakeLine(100 + i, {{0, 0}, {1, 1}});
    // Written as a whole number, this becomes 1235. In the road layout the length stands between
    // the attribute fields, after the common name, not behind them.
    line.length = 1234.6;
    line.colour = 255;
    line.lineStyle = 2;
    line.state = i == 0 ? kStateSelected : kStateNormal;
    roads.AppendLine(line);
    GENATR r;
    // The sixth text is itself a comma-separated list. The road layout spreads it over four
    // columns, so "1号,2号" fills two of them and the other two stay blank.
    r.fields = {"R1", "国道", "通称", "事務所", "住所", "1号,2号", "通称2", "通称3", "2024"};
    roads.Attributes().push_back(r);
  }
  ASSERT_EQ(roads.WriteAttributeCsv((dir / "r.csv").string(), kCsvNoCoordinates, true), 1);
  rows = PythonCsvRows(dir / "r.csv");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], Row({"UserID", "路線番号ID", "路線名", "通称名", "区間延長", "事務所名", "住所", "重用路線２",
                          "重用路線３", "重用路線４", "重用路線５", "通称名２", "通称名３", "表示色", "線種", "更新日"}));
  EXPECT_EQ(rows[1], Row({"100", "R1", "国道", "通称", "1235", "事務所", "住所", "1号", "2号", "", "", "通称2", "通称3",
                          "255", "2", "2024"}));
}

// --- Damaged input ---------------------------------------------------------------------------

TEST(GenFile, DamagedFilesAreRefusedWithTheirLineNumbers) {
  struct Case {
    const char* note;
    const char* text;
    ResultCode result;
    const char* message;  // the first message, or "" for none
  } const cases[] = {
      {"a name in a coordinate", "1 139.5 35.5\n\n2 139.5x 35.5\nEND\n", kResultBadFormat, "3:  2 139.5x 35.5"},
      {"four tokens", "1\n1 2\n3 4 5 6\nEND\n", kResultBadFormat, "3:  3 4 5 6"},
      {"only END lines", "END\n  end\nEND\n", kResultNoData, ""},
      {"an empty file", "", kResultNoData, ""},
      {"a number that is not one", "1\n1e5e 2\n3 4\nEND\nEND\n", kResultBadFormat, "2:  1e5e 2"},
      {"an overflowing number", "1\n1e999 2\n3 4\nEND\nEND\n", kResultBadFormat, "2:  1e999 2"},
      {"a point file with a single number", "1 2 3\n4\nEND\n", kResultBadFormat,
       "Error 点データの座標値がありません。2行目\n"},
      {"a point file with two numbers and no END", "1 2 3\n\n4 5\n", kResultBadFormat,
       "Error 3行目のフィールド数が 2\n"},
  };
  for (const Case& c : cases) {
    platform::ScopedRecordingUi ui;
    // A file that got through the reader would lead to the question about its missing attribute
    // CSV; No ends such a load.
    ui.Script({platform::Answer::No});
    TempDir dir;
    WriteFileBytes(dir / "bad.gen", c.text);
    // Taken after the damaged file is written, so the later comparison shows only what the load
    // itself adds or removes.
    const std::vector<std::string> before = DirectoryNames(dir.path());
    Gen layer;
    EXPECT_EQ(layer.Load((dir / "bad.gen").string()), c.result) << c.note;
    if (*c.message == '\0') {
      EXPECT_TRUE(ui.Texts().empty()) << c.note;
    } else {
      ASSERT_FALSE(ui.Texts().empty()) << c.note;
      // Only the first message is compared, as others may follow it.
      EXPECT_EQ(ui.Texts()[0], c.message) << c.note;
    }
    EXPECT_EQ(DirectoryNames(dir.path()), before) << c.note << ": nothing written";
  }
}

TEST(GenFile, ReaderToleratesWhatTheFormatAllows) {
  platform::ScopedRecordingUi ui;
  ui.Script({platform::Answer::Yes, platform::Answer::Yes, platform::Answer::Yes, platform::Answer::Yes});
  TempDir dir;
  // The kind is not stated in the file but follows from its lines: an id alone starts a line,
  // while three numbers may be a point or a polygon header. "7 1 2" followed by "8 3 4" gives
  // points; "1 0.5 0.5" followed by "0 0" gives a polygon.
  struct Case {
    const char* note;
    const char* text;
    int kind;
    int count;  // records of the kind
    int vertices;  // of the last line record
    int warnings;
  } const cases[] = {
      {"lower-case end, LF only", "7 1 2\n8 3 4\nend\n", kKindPoint, 2, 0, 0},
      {"lines after a point file's END are ignored", "7 1 2\nEND\n8 3 4\n9 9\n", kKindPoint, 1, 0, 0},
      {"a line of one vertex warns and is dropped", "1\n1 2\nEND\n2\n1 2\n3 4\nEND\nEND\n", kKindLine, 1, 2, 1},
      {"a last line without its END is kept", "1\n1 2\n3 4\nEND\n2\n1 2\n3 4\n5 6\n7 8\n", kKindLine, 2, 4, 0},
      {"a last ring without its END is kept",
       "1 0.5 0.5\n0 0\n1 0\n1 1\n0 0\nEND\n2 5 5\n4 4\n6 4\n6 6\n4 6\n4 4\n", kKindPolygon, 2, 5, 0},
      {"a ring of two vertices warns", "1 0.5 0.5\n0 0\n1 0\nEND\n2 0 0\n0 0\n1 0\n1 1\nEND\nEND\n", kKindPolygon, 1,
       3, 1},
      {"a separator before any polygon joins none", "-99999\n0 0\n1 0\n1 1\nEND\n3 1 1\n0 0\n2 0\n2 2\nEND\nEND\n",
       kKindPolygon, 1, 3, 0},
  };
  for (const Case& c : cases) {
    // The messages of the case before are dropped, so that the warnings counted below belong to
    // this case alone.
    ui.Clear();
    ui.Script({platform::Answer::Yes});  // no attribute CSV: go on
    WriteFileBytes(dir / "in.gen", c.text);
    Gen layer;
    ASSERT_EQ(layer.Load((dir / "in.gen").string()), kResultSuccess) << c.note;
    EXPECT_EQ(layer.GeometryKind(), c.kind) << c.note;
    const int count = c.kind == kKindPoint ? layer.PointRecordCount()
                      : c.kind == kKindLine ? layer.LineRecordCount()
                                            : layer.PolygonRecordCount();
    EXPECT_EQ(count, c.count) << c.note;
    // The point cases state 0 here, as they have no line records to look at. In a polygon file the
    // last line record is the last ring that was kept.
    if (c.vertices > 0) {
      EXPECT_EQ(layer.Line(layer.LineRecordCount()).VertexCount(), c.vertices) << c.note;
    }
    int warnings = 0;
    // The question about the missing CSV is recorded in the same list, so only entries of the
    // warning kind are counted.
    for (const auto& s : ui.shown()) warnings += s.kind == platform::RecordingUiServices::Kind::WarningNoActivate;
    EXPECT_EQ(warnings, c.warnings) << c.note;
    // Without a CSV the layer still gets blank records: one for each object kept and the heading
    // record. Objects dropped with a warning get none.
    EXPECT_EQ(layer.Attributes().size(), static_cast<std::size_t>(count) + 1) << c.note;
  }
}

TEST(GenFile, AttributeRowsThatDoNotMatchAskBeforeGoingOn) {
  TempDir dir;
  WriteFileBytes(dir / "p.gen", "1 1 2\n2 3 4\n3 5 6\nEND\n");
  // Two rows stand against three points, so the counts differ by one.
  WriteFileBytes(dir / "p.csv", "UserID,タイトル\r\n1,a\r\n2,b\r\n");
  const std::string question = (dir / "p.gen").string() +
                               " の図形データと属性データの数が異なります。\n読み込みを続行しますか？";
  {
    platform::ScopedRecordingUi ui;
    ui.Script({platform::Answer::No});
    Gen layer;
    // After No the load gives kResultReported, not an error of the file, and the question is the
    // only message.
    EXPECT_EQ(layer.Load((dir / "p.gen").string()), kResultReported);
    ASSERT_EQ(ui.Texts().size(), 1u);
    EXPECT_EQ(ui.Texts()[0], question);
  }
  {
    platform::ScopedRecordingUi ui;
    ui.Script({platform::Answer::Yes});
    Gen layer;
    ASSERT_EQ(layer.Load((dir / "p.gen").string()), kResultSuccess);
    ASSERT_EQ(layer.Attributes().size(), 4u);
    // Rows go to objects in file order, so the second point gets the second row.
    EXPECT_EQ(layer.GetAttributes(2)->fields[kAttrTitle], "b");
    EXPECT_EQ(layer.GetAttributes(3)->fields[kAttrTitle], "") << "missing rows are empty records";
  }
  {
    // More rows than objects, and a last row whose quote never closes.
    platform::ScopedRecordingUi ui;
    ui.Script({platform::Answer::Yes});
    // The five rows exceed the three points. The unclosed quote is in a row that belongs to no
    // object, so it brings no message beyond the one question about the counts.
    WriteFileBytes(dir / "p.csv", "UserID,タイトル\r\n1,a\r\n2,b\r\n3,c\r\n4,d\r\n5,\"never closed\r\n");
    Gen layer;
    ASSERT_EQ(layer.Load((dir / "p.gen").string()), kResultSuccess);
    ASSERT_EQ(layer.Attributes().size(), 4u) << "rows beyond the objects are ignored";
    EXPECT_EQ(layer.GetAttributes(3)->fields[kAttrTitle], "c");
    EXPECT_EQ(ui.Texts().size(), 1u);
  }
  {
    platform::ScopedRecordingUi ui;
    ui.Script({platform::Answer::No});
    // A missing file asks a question of its own, with another text than differing counts, but No
    // leads to the same result.
    fs::remove(dir / "p.csv");
    Gen layer;
    EXPECT_EQ(layer.Load((dir / "p.gen").string()), kResultReported);
    ASSERT_EQ(ui.Texts().size(), 1u);
    EXPECT_EQ(ui.Texts()[0], (dir / "p.gen").string() +
                                 " には属性データファイルがありません。\n読み込みを続行しますか？");
  }
}

// --- Saving safely ---------------------------------------------------------------------------

TEST(GenFile, AFailedSaveLeavesBothOldFiles) {
  platform::ScopedRecordingUi ui;
  TempDir dir;
  Gen layer;
  layer.SetGeometryKind(kKindPoint);
  GenPoint p;
  p.id = 1;
  layer.AppendPoint(p);
  const fs::path gen = dir / "x.gen";
  WriteFileBytes(gen, "old gen");
  WriteFileBytes(dir / "x.csv", "old csv");

  // One record too many: the CSV cannot be made, so neither file is touched.
  layer.Attributes().resize(3);
  EXPECT_EQ(layer.Save(gen.string()), kResultReported);
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_EQ(ui.Texts()[0], "属性データが壊れています。3,2\n属性ファイルの保存を中止します。");
  EXPECT_EQ(ReadFileBytes(gen), "old gen");
  EXPECT_EQ(ReadFileBytes(dir / "x.csv"), "old csv");

  // The CSV's place cannot take a file: the renames fail before the layer file is replaced.
  layer.Attributes().resize(2);
  fs::remove(dir / "x.csv");
  fs::create_directory(dir / "x.csv");
  // A file cannot be renamed onto a directory, and the entry inside also keeps the directory from
  // being removed as if it were empty.
  WriteFileBytes(dir / "x.csv" / "inside", "");
  EXPECT_EQ(layer.Save(gen.string()), kResultWriteFailed);
  EXPECT_EQ(ReadFileBytes(gen), "old gen");
  EXPECT_EQ(DirectoryNames(dir.path()), (std::vector<std::string>{"x.csv", "x.gen"})) << "no temporary left";

  // A save that succeeds holds the new file again.
  fs::remove_all(dir / "x.csv");
  // Save with an empty name writes to the layer's own path, so that path has to be set first.
  layer.SetPathName(gen.string());
  ASSERT_EQ(layer.Save(""), kResultSuccess);
  EXPECT_TRUE(layer.HoldsFile());
  EXPECT_NE(ReadFileBytes(gen), "old gen");
  EXPECT_TRUE(fs::exists(dir / "x.csv"));
}

TEST(GenFile, SavingInWebMercatorWritesTheLoadedDegreesAndLeavesTheLayer) {
  platform::ScopedRecordingUi ui;
  TempDir dir;
  // Coordinates with every digit used, in and around Japan, and far from it.
  std::string text = "1\n";
  // The vertices run from about 122.9 to 140.4 degrees east and 20.4 to 45.6 degrees north. The
  // small term with i % 7 varies the last digits, so they are not evenly stepped.
  for (int i = 0; i < 400; ++i) {
    char line[80];
    std::snprintf(line, sizeof line, "%21.14E %21.14E\r\n", 122.93456789012345 + i * 0.0437117,
                  20.42345678901234 + i * 0.06311 - (i % 7) * 1e-9);
    text += line;
  }
  // Far from Japan too; latitudes within a few degrees of the equator are left out: there
  // the Mercator form itself keeps fewer digits than the file.
  // 41.6712085952765 comes back from Mercator one digit off when converted plainly.
  text += "END\r\n2\r\n 1.40123456789012E+02  4.16712085952765E+01\r\n"
          "-7.12345678901234E-01 -3.31234567890123E+01\r\n 1.79999999999999E+02 -8.5E+01\r\nEND\r\nEND\r\n";
  WriteFileBytes(dir / "in.gen", text);
  Gen layer;
  // in.gen has no attribute CSV, so the load asks whether to go on.
  ui.Script({platform::Answer::Yes});
  ASSERT_EQ(layer.Load((dir / "in.gen").string()), kResultSuccess);
  // The file holds degrees, and kind 1 with freshly computed measures is the state in which the
  // reference pair is saved. The conversion that follows changes the kind to 3.
  layer.SetCoordinateKind(1);
  layer.SetUnit(1);
  layer.UpdateMeasures();
  ASSERT_EQ(layer.Save((dir / "deg.gen").string()), kResultSuccess);
  ASSERT_TRUE(layer.ToWebMercator());
  // A copy, not a reference: a reference would follow a change made by Save, and the comparison
  // below could never fail.
  const GenLine before = layer.Line(1);
  ASSERT_EQ(layer.Save((dir / "merc.gen").string()), kResultSuccess);
  EXPECT_EQ(layer.CoordinateKind(), 3);
  EXPECT_EQ(layer.Line(1).points, before.points) << "the layer is not round-tripped";
  const std::string original = ReadFileBytes(dir / "deg.gen");
  // Equal bytes mean that the save brought the Mercator coordinates back to the degrees of the
  // reference file in all 15 digits, at every vertex. A tolerance would hide a last digit that is
  // one off.
  EXPECT_EQ(ReadFileBytes(dir / "merc.gen"), original);
  EXPECT_EQ(ReadFileBytes(dir / "merc.csv"), ReadFileBytes(dir / "deg.csv"));
}

// --- The record itself -----------------------------------------------------------------------

TEST(GENATR, SerialisedFormIsNineCp932TextsWithRelativeFiles) {
  TempDir dir;
  WriteFileBytes(dir / "link.pdf", "x");
  const std::string base = (dir / "layer.vlt").string();
  GENATR record;
  // The image path lies below the base folder but no such file is made, while link.pdf exists.
  // With the base both are written relative to the folder of layer.vlt.
  record.fields = {"名前", "", "", "キー", "内容\r\n", (dir / "sub" / "a.jpg").string(), (dir / "link.pdf").string(),
                   "", "更新"};
  std::string bytes;
  record.Serialize(bytes, &base);
  // The size has to be asked for with the same base, since relative paths are shorter than the
  // stored ones.
  EXPECT_EQ(bytes.size(), record.GetSerializedSize(&base));
  // Each of the nine texts ends with a zero byte, so an empty field is that byte alone. The
  // terminators are added as characters, because an empty string literal would add nothing.
  const std::string expected = platform::Cp932FromUtf8("名前") + '\0' + '\0' + '\0' + platform::Cp932FromUtf8("キー") +
                               '\0' + platform::Cp932FromUtf8("内容\r\n") + '\0' + "sub/a.jpg" + '\0' + "link.pdf" +
                               '\0' + '\0' + platform::Cp932FromUtf8("更新") + '\0';
  EXPECT_EQ(bytes, expected);

  // Without a base the paths stay as stored; a missing link file stays absolute.
  std::string plain;
  record.Serialize(plain, nullptr);
  EXPECT_NE(plain.find((dir / "link.pdf").string()), std::string::npos);
  EXPECT_EQ(plain.size(), record.GetSerializedSize(nullptr));

  GENATR back;
  // Set before reading, so that a Deserialize that reset the record would be noticed.
  back.state = kStateSelected;
  const auto* data = reinterpret_cast<const std::uint8_t*>(plain.data());
  // The return value is the number of bytes used, which lets a caller find where the next record
  // starts.
  EXPECT_EQ(back.Deserialize(std::span(data, plain.size())), plain.size());
  EXPECT_EQ(back.fields, record.fields);
  EXPECT_EQ(back.state, kStateSelected) << "the state is not serialised";

  // A cut form changes nothing.
  GENATR cut;
  // Only the last terminator is missing, yet the result is 0 and even the complete first field is
  // not taken over: a record is read whole or not at all.
  EXPECT_EQ(cut.Deserialize(std::span(data, plain.size() - 1)), 0u);
  EXPECT_EQ(cut.fields[0], "");

  // A deleted record keeps its texts but answers as if it had none: a null field and the length 0.
  record.state = kStateDeleted;
  EXPECT_EQ(record.GetField(0), nullptr);
  EXPECT_EQ(record.GetFieldLength(0), 0u);
}

TEST(GenAttributes, ColumnViewOfBothLayouts) {
  Gen layer;
  layer.SetGeometryKind(kKindLine);
  // The heading record and three objects; objects are addressed from 1.
  layer.Attributes().resize(4);
  layer.Attributes()[1].fields[kAttrTitle] = "1,234";
  layer.Attributes()[2].fields[kAttrTitle] = "";
  layer.Attributes()[3].fields[kAttrTitle] = "abc";
  layer.Attributes()[3].state = kStateDeleted;
  // The comma that groups the thousands is skipped, so "1,234" counts as 1234.
  EXPECT_EQ(layer.GetAttributeNumber(1, 0), 1234.0);
  // A blank field gives 1e-12 instead of 0, so a caller can tell it from a stored zero.
  EXPECT_EQ(layer.GetAttributeNumber(2, 0), 1e-12);
  EXPECT_TRUE(layer.IsNumericColumn(0)) << "blank and deleted records do not count";
  EXPECT_FALSE(layer.IsNumericColumn(1)) << "empty everywhere";
  EXPECT_FALSE(layer.GetAttributeText(3, 0).has_value());
  // Of four records the headings and the deleted one are left out. The blank record 2 counts as
  // live.
  EXPECT_EQ(layer.GetLiveAttributeCount(), 2);
  EXPECT_EQ(layer.GetColumnName(12), "距離(m)");
  std::vector<int> widths;
  layer.GetColumnWidths(widths);
  ASSERT_EQ(widths.size(), 9u);
  // The heading has four characters of two bytes each. That is wider than the five bytes of
  // "1,234", so the heading decides the width.
  EXPECT_EQ(widths[0], 8) << "タイトル in CP932";

  layer.SetAttributeLayout(kAttributeLayoutRoad);
  // Field 5 is read as a small CSV row and appears as the columns from 6 on. The quotes keep the
  // comma inside the second entry, and a third entry does not exist, so column 8 has no text.
  layer.Attributes()[1].fields[5] = "1号,\"2,号\"";
  EXPECT_EQ(layer.GetAttributeText(1, 6), "1号");
  EXPECT_EQ(layer.GetAttributeText(1, 7), "2,号");
  EXPECT_FALSE(layer.GetAttributeText(1, 8).has_value());
  EXPECT_FALSE(layer.GetAttributeText(1, 3).has_value()) << "the length column";
  EXPECT_EQ(layer.GetColumnName(14), "線種");
  EXPECT_FALSE(layer.SetAttributeField(1, 5, "x"));
  EXPECT_TRUE(layer.SetAttributeField(1, 4, "x"));
  layer.ClearAttributes();
  EXPECT_FALSE(layer.IsValidAttributeIndex(1));
}

}  // namespace

namespace {

// A coordinate that is not a finite number would be written as a text no reader takes:
// both writers refuse the save, naming the object, and leave the old files as they were.
TEST(GenFile, ANonFiniteCoordinateIsNeverWritten) {
  const double bad[] = {std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::quiet_NaN()};
  for (const double value : bad) {
    for (const bool binary : {false, true}) {
      platform::ScopedRecordingUi ui;
      TempDir dir;
      Gen layer;
      layer.SetGeometryKind(kKindLine);
      // A valid line comes first, so the bad one is object 2 with ID 9. The two numbers differ,
      // and a message that mixed them up would not match.
      GenLine good;
      good.id = 3;
      good.points = {{139.0, 35.0}, {139.5, 35.5}};
      layer.AppendLine(good);
      GenLine line;
      line.id = 9;
      // Only the second vertex is bad, so a check of the first vertex alone would miss it.
      line.points = {{139.0, 35.0}, {value, 35.5}};
      layer.AppendLine(line);
      const fs::path path = dir / (binary ? "x.vlt" : "x.gen");
      WriteFileBytes(path, "old");
      const ResultCode result = binary ? layer.SaveBinary(path.string()) : layer.Save(path.string());
      EXPECT_EQ(result, kResultReported) << value << " binary " << binary;
      EXPECT_EQ(ui.Texts(), std::vector<std::string>{
                                "2 番目の図形（ID 9）の座標値が不正です。\n保存を中止しました。"})
          << value << " binary " << binary;
      EXPECT_EQ(ReadFileBytes(path), "old") << value << " binary " << binary;
      // The refusal comes before the attribute file is written, so no CSV appears beside the old
      // layer file.
      EXPECT_FALSE(fs::exists(dir / "x.csv"));
    }
  }
}

}  // namespace

namespace {

// A bad line is shown in the user's characters, not as the file's raw CP932 bytes; a file
// that is no Generate text from its first line on gets no line shown at all (its caller
// says the format is not supported, once).
TEST(GenFile, BadLinesAreShownReadablyAndForeignFilesWithoutTheirBytes) {
  // The expected list is complete: one message where a later line is bad, none where the first
  // line already is no Generate text. Each control byte is shown as one question mark. The
  // picture's string is given its length of 16, because it holds zero bytes that would end it
  // early.
  struct Case {
    const char* note;
    std::string bytes;
    std::vector<std::string> messages;
  } const cases[] = {
      {"a CP932 name in a coordinate line",
       "1\n139.5 35.5\n" + platform::Cp932FromUtf8("道路 35") + "\nEND\nEND\n", {"3:  道路 35"}},
      {"control bytes in a later line", std::string("1 2 3\n4 5\x01\x02 6\nEND\n"), {"2:  4 5?? 6"}},
      {"a picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), {}},
      {"another text", "id,name\n1,道路\n", {}},
  };
  for (const Case& c : cases) {
    platform::ScopedRecordingUi ui;
    TempDir dir;
    WriteFileBytes(dir / "x.gen", c.bytes);
    Gen layer;
    EXPECT_EQ(layer.Load((dir / "x.gen").string()), kResultBadFormat) << c.note;
    // The whole list is compared, so a second message for the same file would fail as well.
    EXPECT_EQ(ui.Texts(), c.messages) << c.note;
  }
}

}  // namespace

namespace {

// A file whose every vertex group is dropped (one vertex is no line) holds no object: it
// gives the no-data result after the group's own message, not an empty layer.
TEST(GenFile, AFileWhoseOnlyGroupIsDroppedHasNoData) {
  // The files are complete, with every END in place; the single vertex is their only fault. This
  // separates the case from the damaged files, which give kResultBadFormat.
  struct Case {
    const char* note;
    const char* text;
  } const cases[] = {
      {"a line of one vertex", "12\n139.5 35.5\nEND\nEND\n"},
      {"two lines of one vertex", "12\n139.5 35.5\nEND\n13\n139.6 35.6\nEND\nEND\n"},
      {"a polygon of one vertex", "12 139.5 35.5\n139.5 35.5\nEND\nEND\n"},
  };
  for (const Case& c : cases) {
    platform::ScopedRecordingUi ui;
    TempDir dir;
    WriteFileBytes(dir / "one.gen", c.text);
    Gen layer;
    EXPECT_EQ(layer.Load((dir / "one.gen").string()), kResultNoData) << c.note;
    EXPECT_EQ(layer.ObjectRecordCount(), 0) << c.note;
    ASSERT_FALSE(ui.Texts().empty()) << c.note;
    // Only the part with the vertex count is looked for. Where two groups are dropped, the message
    // checked is that of the first.
    EXPECT_NE(ui.Texts()[0].find("の座標数が 1"), std::string::npos) << c.note << ui.Texts()[0];
  }
}

}  // namespace
