/*
 * Checks that datum corrections read from par text and from GeoTIFF end up as the same mesh
 * tables, that damaged input is refused, and that a folder of files becomes the shared set used
 * for conversion. A small synthetic grid, defined by LatAt and LonAt, is written in both forms,
 * read into GridNodes and turned into a DatumGrid by BuildGrid. The folder tests replace the
 * shared current set and reset it when they end. The last tests compare published grids with known
 * figures and with the cct tool, and are skipped where these are not found.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/DatumGrids.h"
#include "common/GSConv.h"
#include "common/GridGeoTiff.h"
#include "common/GridParFile.h"
#include "platform/UiServices.h"
#include "tests/common/GridFixtures.h"
#include "tests/common/ReferenceTools.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::GridTiffOptions;
using testsupport::GroundMetres;
using testsupport::ParLine;

// The span points into the string's own storage, so the string must outlive its use. A temporary
// argument lasts until the end of the full expression, long enough for a reader called in the same
// statement.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// ---- a small grid in both forms ----

// 14 x 12 nodes from 139 43' 30" E, 35 45' 30" N (node (0, 0), the north-west corner)
// over mesh 533946 and its neighbours; a few nodes are the sea (both corrections 0).
constexpr std::uint32_t kWidth = 14;
constexpr std::uint32_t kHeight = 12;
// Positions are whole arc seconds. 503100, 128400 (139 45' E, 35 40' N) is the south-west corner
// of mesh 533946; going two 45" columns west and eleven 30" rows north from it makes that corner
// node (2, 11).
constexpr long long kLon0 = 503100 - 2 * 45;
constexpr long long kLat0 = 128400 + 11 * 30;

// The steps are multiples of 1/32, exact in a float and written in full with five decimals, so the
// tests can compare with EXPECT_EQ. On land the value stays between 10.8 and 12, so 0 comes from
// the sea rule alone.
float LatAt(std::uint32_t i, std::uint32_t j) {
  if ((i + 2 * j) % 7 == 3) return 0;
  return 11.5f + 0.03125f * static_cast<float>(i) - 0.0625f * static_cast<float>(j);
}
// The sea condition must stay the same as in LatAt, because a node counts as sea when both
// corrections are 0.
float LonAt(std::uint32_t i, std::uint32_t j) {
  if ((i + 2 * j) % 7 == 3) return 0;
  return -11.5f - 0.125f * static_cast<float>(i) + 0.03125f * static_cast<float>(j);
}

// The third-order code of node (i, j): the cell whose south-west corner it is.
std::string NodeCode(std::uint32_t i, std::uint32_t j) {
  long long lon = kLon0 + 45LL * i, lat = kLat0 - 30LL * j;
  // Each order divides the remainder of the one before: latitude by 2400", 300" and 30", longitude
  // by 3600", 450" and 45". Node (2, 11) has lat 128400 = 53 * 2400 + 4 * 300 and lon 503100 = 139
  // * 3600 + 6 * 450, which gives 53394600.
  long long p = lat / 2400, r = lat % 2400 / 300, u = lat % 300 / 30;
  long long q = lon / 3600 - 100, s = lon % 3600 / 450, v = lon % 450 / 45;
  char code[16];
  std::snprintf(code, sizeof code, "%02lld%02lld%lld%lld%lld%lld", p, q, r, s, u, v);
  return code;
}

// Sea nodes are left out of the text, whereas SmallGridTiff stores them as zeros; both must come
// out of the readers as absent nodes.
std::string SmallGridPar() {
  std::vector<std::string> codes;
  std::vector<std::pair<float, float>> values;
  for (std::uint32_t j = 0; j < kHeight; ++j) {
    for (std::uint32_t i = 0; i < kWidth; ++i) {
      if (LatAt(i, j) == 0 && LonAt(i, j) == 0) continue;
      codes.push_back(NodeCode(i, j));
      values.push_back({LatAt(i, j), LonAt(i, j)});
    }
  }
  // The lines are built in a second pass, once codes has stopped growing, so no reallocation can
  // move a string after its c_str() was taken.
  std::vector<ParLine> lines;
  for (std::size_t k = 0; k < codes.size(); ++k) {
    lines.push_back({codes[k].c_str(), values[k].first, values[k].second});
  }
  return testsupport::MakeParText(lines);
}

// Samples run west to east within a row and rows run north to south, starting at the tie point,
// node (0, 0). Unlike the par text, a raster has a value for each position, so the sea is written
// as 0 in both bands.
std::string SmallGridTiff(const GridTiffOptions& options = {}) {
  std::vector<float> lat, lon;
  for (std::uint32_t j = 0; j < kHeight; ++j) {
    for (std::uint32_t i = 0; i < kWidth; ++i) {
      lat.push_back(LatAt(i, j));
      lon.push_back(LonAt(i, j));
    }
  }
  return testsupport::MakeGridTiff(kLon0 / 3600.0, kLat0 / 3600.0, kWidth, kHeight, lat, lon, options);
}

// EXPECT_EQ is used because the ASSERT macros need a function returning void. After a failed read
// the caller therefore goes on with whatever nodes holds, and the detail text explains the first
// failure.
DatumGrid GridFromPar(const std::string& text) {
  GridNodes nodes;
  std::string detail;
  EXPECT_EQ(ReadGridParFile(Bytes(text), nodes, detail), kResultSuccess) << detail;
  return nodes.BuildGrid();
}

DatumGrid GridFromTiff(const std::string& bytes) {
  GridNodes nodes;
  std::string detail;
  EXPECT_EQ(ReadGridGeoTiff(Bytes(bytes), nodes, detail), kResultSuccess) << detail;
  return nodes.BuildGrid();
}

// The par result is checked against a literal list of meshes and then serves as the reference for
// all TIFF layouts, so an error common to both readers would still show in the mesh codes.
TEST(GridFiles, BothFormsFillTheSameTables) {
  DatumGrid fromPar = GridFromPar(SmallGridPar());
  // Nodes span 139 43' 30" to 139 51' 45" E and 35 40' 00" to 35 45' 30" N: meshes
  // 533945-533947 and 533955-533957 own some.
  const std::vector<std::int32_t> kMeshes = {533945, 533946, 533947, 533955, 533956, 533957};
  EXPECT_EQ(fromPar.meshCodes, kMeshes);
  // Each mesh takes a full block of kPointsPerMesh latitude and longitude pairs, even if the
  // fixture covers just a corner of it.
  ASSERT_EQ(fromPar.points.size(), kMeshes.size() * kPointsPerMesh * 2);

  struct Variant {
    GridTiffOptions options;
    const char* note;
  };
  GridTiffOptions tiles32, strips5, oneStrip, area, plain;
  // A tile of 32 is larger than the whole 14 x 12 image, so the reader has to drop the padding to
  // the right and below.
  tiles32.blockSide = 32;
  strips5.tiled = false;
  // Twelve rows in strips of 5 make 5, 5 and 2, so the last strip is short.
  strips5.blockSide = 5;
  oneStrip.tiled = false;
  oneStrip.blockSide = kHeight;
  area.pixelIsPoint = false;
  plain.deflatePredictor = false;
  const Variant kVariants[] = {
      {{}, "tiles of 16, DEFLATE with the floating-point predictor"},
      {tiles32, "one partial tile"},
      {strips5, "strips of 5 rows"},
      {oneStrip, "one strip, as the small published grids are stored"},
      {area, "PixelIsArea with the tie point on the pixel corner"},
      {plain, "no compression"},
  };
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.note);
    DatumGrid fromTiff = GridFromTiff(SmallGridTiff(v.options));
    EXPECT_EQ(fromTiff.meshCodes, fromPar.meshCodes);
    // Absent nodes are compared here too, so kAbsentCorrection has to be a value equal to itself;
    // a NaN would make these vectors differ.
    EXPECT_EQ(fromTiff.points, fromPar.points);
  }
}

TEST(GridFiles, MeshTablesHoldTheNodesRowByRowFromTheSouthWest) {
  DatumGrid grid = GridFromPar(SmallGridPar());
  // Mesh 533946 is the second listed; its south-west node is node (2, 11) of the fixture,
  // its north-east node (row 10, column 10) node (12, 1).
  const float* mesh = &grid.points[1 * kPointsPerMesh * 2];
  struct Case {
    int row, column;
    std::uint32_t i, j;
  };
  // Table rows count northwards while j counts southwards, so row r, column c is node (2 + c, 11 -
  // r). Node (12, 1) has the code 53395700 and belongs to another mesh, yet it must also appear as
  // row 10, column 10 here: nodes on an edge are repeated in the neighbouring table.
  const Case kCases[] = {{0, 0, 2, 11}, {0, 1, 3, 11},  {1, 0, 2, 10},
                         {10, 10, 12, 1}, {5, 7, 9, 6}, {7, 0, 2, 4}};
  for (const Case& c : kCases) {
    const float* pair = mesh + (c.row * kMeshNodeSide + c.column) * 2;
    // Node (2, 11) takes this branch as well: 2 + 22 = 24, and 24 % 7 = 3.
    if (LatAt(c.i, c.j) == 0 && LonAt(c.i, c.j) == 0) {
      EXPECT_EQ(pair[0], kAbsentCorrection);
      EXPECT_EQ(pair[1], kAbsentCorrection);
    } else {
      EXPECT_EQ(pair[0], LatAt(c.i, c.j)) << c.row << "," << c.column;
      EXPECT_EQ(pair[1], LonAt(c.i, c.j)) << c.row << "," << c.column;
    }
  }
  // Guards the fixture: (2 + 2 * 4) % 7 = 3. If the sea rule changed, the absent branch could go
  // untested without any failure.
  EXPECT_EQ(LatAt(2, 4), 0) << "the last case is a node of the sea";
}

TEST(GridFiles, ParTextAcceptsItsVariations) {
  struct Case {
    const char* text;
    std::size_t meshes;
    const char* note;
  };
  // A mesh is counted when a node's code begins with its six digits. 53394600 lies on a corner
  // shared with neighbouring meshes, yet it yields one mesh, not four.
  const Case kCases[] = {
      {"header\r\nMeshCode dB dL\r\n53394600  11.65709 -11.63389\r\n", 1, "CRLF lines"},
      {"\x82\xa0\x82\xa2 header\n\n53394600 1 2\n\n53394601\t1\t2", 1,
       "CP932 header, blank lines, tabs, no final line feed"},
      {"53394600 1 2\n53404600 1 2\n", 2, "no header"},
      {"20031007 2.1.2\n53394600 1 2\n", 1, "a header line that begins with eight digits"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.note);
    EXPECT_EQ(GridFromPar(c.text).MeshCount(), c.meshes);
  }
}

// A refused text must leave no trace, even when valid lines come before the bad one, as with the
// trailing words. Numbers are plain decimals here: an exponent or nan is refused like a word.
TEST(GridFiles, DamagedParTextIsRefusedWithoutTouchingTheNodes) {
  const char* const kTexts[] = {
      "",
      "header only\n",
      "h\n5339460a 1 2\n",
      "h\n53394600 1\n",
      "h\n53394600 1 2 3\n",
      "h\n53398600 1 2\n",   // second-order row 8
      "h\n53394800 1 2\n",   // second-order column 8
      "h\n53394600 abc 2\n",
      "h\n53394600 1e5 2\n",
      "h\n53394600 nan 2\n",
      "h\n53394600 1 2\ntrailing words\n",
      "h\n533946001 1 2\n",
      "\x01\x02\x03\xff\xfe binary",
  };
  for (const char* text : kTexts) {
    GridNodes nodes;
    // One node is put in beforehand, so the size check notices both a reader that adds nodes
    // before failing and one that clears the container.
    nodes.Add(503100, 128400, 1, 1);
    std::string detail;
    EXPECT_EQ(ReadGridParFile(Bytes(text), nodes, detail), kResultBadFormat) << text;
    EXPECT_FALSE(detail.empty());
    EXPECT_EQ(nodes.Size(), 1u);
  }
  // More header lines than a grid file has: not a grid file.
  std::string longHeader;
  // The loop runs to <=, which writes one line more than the limit, so the text is refused
  // although a valid data line follows.
  for (int i = 0; i <= kMaxParHeaderLines; ++i) longHeader += "words\n";
  GridNodes nodes;
  std::string detail;
  EXPECT_EQ(ReadGridParFile(Bytes(longHeader + "53394600 1 2\n"), nodes, detail), kResultBadFormat);
}

// The option cases each change one property of a file that otherwise reads well, so a refusal can
// be put down to that property.
TEST(GridFiles, TiffsThatAreNotSuchGridsAreRefused) {
  GridTiffOptions threeBands, doubles, contiguous, minuteScale, noGeo;
  threeBands.samples = 3;
  doubles.bitsPerSample = 64;
  contiguous.separatePlanes = false;
  minuteScale.scaleLonSeconds = 60;
  noGeo.writeGeoTags = false;
  struct Case {
    std::string bytes;
    const char* note;
  };
  // A single row of 9000 pixels, in strips of one row, keeps the file small while its width passes
  // the limit.
  std::vector<float> wide(9000, 1.0f);
  GridTiffOptions wideStrip;
  wideStrip.tiled = false;
  wideStrip.blockSide = 1;
  // Nodes lie on multiples of 45" in longitude: 503100 is 11180 * 45, so 503110 falls between two
  // nodes. The literal "II*\0" becomes a std::string that ends before the NUL, so three bytes
  // reach the reader.
  const Case kCases[] = {
      {SmallGridTiff(threeBands), "three bands"},
      {SmallGridTiff(doubles), "64-bit samples"},
      {SmallGridTiff(contiguous), "samples interleaved"},
      {SmallGridTiff(minuteScale), "pixels of one minute"},
      {SmallGridTiff(noGeo), "no georeferencing"},
      {testsupport::MakeGridTiff((503100 + 10) / 3600.0, 128400 / 3600.0, kWidth, kHeight,
                                 std::vector<float>(kWidth * kHeight, 1.0f),
                                 std::vector<float>(kWidth * kHeight, 1.0f)),
       "tie point 10 seconds off the nodes"},
      {testsupport::MakeGridTiff(130, 35, 9000, 1, wide, wide, wideStrip), "wider than any grid"},
      {"", "empty"},
      {"II*\0", "header cut"},
      {"P6\n1 1\n255\n...", "not a TIFF"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.note);
    GridNodes nodes;
    std::string detail;
    EXPECT_EQ(ReadGridGeoTiff(Bytes(c.bytes), nodes, detail), kResultBadFormat);
    EXPECT_FALSE(detail.empty());
    EXPECT_EQ(nodes.Size(), 0u);
  }
}

// Cuts the good file at every length and then damages each byte in three ways. Success is an
// allowed result, since a changed sample can still decode to a number; what matters is that the
// reader returns one of two codes and adds no nodes when it refuses.
TEST(GridFiles, DamagedTiffsGiveAResultCodeNeverACrash) {
  const std::string good = SmallGridTiff();
  DatumGrid expected = GridFromTiff(good);
  int refused = 0;
  auto check = [&](const std::string& bytes) {
    GridNodes nodes;
    std::string detail;
    ResultCode code = ReadGridGeoTiff(Bytes(bytes), nodes, detail);
    EXPECT_TRUE(code == kResultSuccess || code == kResultBadFormat);
    // Nodes accepted from a damaged file may hold odd values, so the build step is run on them as
    // well.
    if (code == kResultSuccess) {
      nodes.BuildGrid();
    } else {
      ++refused;
      EXPECT_EQ(nodes.Size(), 0u);
    }
  };
  for (std::size_t length = 0; length < good.size(); ++length) check(good.substr(0, length));
  // Must stay before the byte loop, because refused then counts the cut files alone. Up to a tenth
  // of the cuts may still read, as the end of a file need not hold anything the reader uses.
  EXPECT_GT(refused, static_cast<int>(good.size()) * 9 / 10);
  for (std::size_t at = 0; at < good.size(); ++at) {
    // The masks flip the lowest bit, the highest bit and all bits, so counts and offsets change by
    // a little as well as by a lot.
    for (unsigned char mask : {0x01, 0x80, 0xFF}) {
      std::string bytes = good;
      bytes[at] = static_cast<char>(bytes[at] ^ mask);
      check(bytes);
    }
  }
}

// ---- loading a folder ----

TEST(LoadDatumGrids, FileNamesChooseTheGrid) {
  struct Case {
    const char* name;
    int grid;
  };
  // Letter case is ignored and a _BL suffix is optional, but the rest must match a known name:
  // tokachi2003b is accepted and tokachi2003c is not. Grid 0 is the main grid, 1 to 7 are the
  // regional ones, and -1 means the file is not used.
  const Case kCases[] = {
      {"TKY2JGD.par", 0},          {"tky2jgd.TIF", 0},         {"TKY2JGD.tiff", 0},
      {"tokachi2003.par", 1},      {"tokachi2003b.tif", 1},    {"fukuoka2005.par", 2},
      {"noto2007_BL.tif", 3},      {"noto2007.par", 3},        {"chuetsuoki2007.par", 4},
      {"iwatemiyagi2008.tif", 5},  {"miyakojima2008.par", 6},  {"touhokutaiheiyouoki2011.tif", 7},
      {"kumamoto2016_BL.tif", -1}, {"noto2024_BL.tif", -1},    {"TKY2JGD.txt", -1},
      {"TKY2JGD", -1},             {"_BL.par", -1},            {"tokachi2003c.par", -1},
  };
  for (const Case& c : kCases) EXPECT_EQ(DatumGridOfFileName(c.name), c.grid) << c.name;
}

// Resets the shared set even when an ASSERT leaves the test early, so grids loaded in one test
// cannot affect a later one. It is declared first in a test and so is destroyed last.
struct CurrentGridsReset {
  ~CurrentGridsReset() { SetCurrentDatumGrids(nullptr); }
};

TEST(LoadDatumGrids, ReadsBothFormsAppliesLaterFilesAndReportsBadOnes) {
  CurrentGridsReset reset;
  platform::ScopedRecordingUi ui;
  testsupport::TempDir dir;
  // Grid 1 from two files: tokachi2003b (GeoTIFF) replaces tokachi2003's node 53394600 and
  // adds 53394602; 53394601 stays as tokachi2003 gave it.
  testsupport::WriteFileBytes(dir / "tokachi2003.par",
                              testsupport::MakeParText({{"53394600", 1, 1}, {"53394601", 1, 1}}));
  // The middle pixel is 0 in both bands and counts as no node, so it must not overwrite the value
  // 1 that 53394601 already has.
  std::vector<float> lat = {2, 0, 2}, lon = {2, 0, 2};
  testsupport::WriteFileBytes(dir / "tokachi2003b.tif",
                              testsupport::MakeGridTiff(139.75, 35 + 40.0 / 60, 3, 1, lat, lon));
  testsupport::WriteFileBytes(dir / "TKY2JGD.par", SmallGridPar());
  testsupport::WriteFileBytes(dir / "Noto2007_bl.PAR", testsupport::MakeParText({{"55365500", 0.01, 0.01}}));
  // A well-formed file whose name matches no grid is passed over: it appears in neither loaded nor
  // failed, and the same goes for readme.txt.
  testsupport::WriteFileBytes(dir / "kumamoto2016_BL.par", testsupport::MakeParText({{"49305500", 0.01, 0.01}}));
  // The second data line lacks a value. It is the third line of the file counted from 1, which is
  // the number the message has to show.
  testsupport::WriteFileBytes(dir / "iwatemiyagi2008.par",
                              "header\n57406600 0.01 0.01\n57406601 0.01\n");
  testsupport::WriteFileBytes(dir / "readme.txt", "not a grid");

  DatumGridLoadResult result = LoadDatumGrids(dir.path());

  // The order follows the grid numbers 0, 1, 1, 3; sorted by name, Noto2007 would not come last.
  // Within grid 1 the plain file must precede the b file, because the later file wins.
  EXPECT_EQ(result.loaded, (std::vector<fs::path>{dir / "TKY2JGD.par", dir / "tokachi2003.par",
                                                  dir / "tokachi2003b.tif", dir / "Noto2007_bl.PAR"}));
  EXPECT_EQ(result.failed, (std::vector<fs::path>{dir / "iwatemiyagi2008.par"}));
  // Grid 5 stays at 0 although the first data line of its file is valid: a bad file contributes
  // nothing.
  const std::array<std::size_t, kDatumGridCount> kCounts = {6, 1, 0, 1, 0, 0, 0, 0};
  EXPECT_EQ(result.meshCounts, kCounts);
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_NE(ui.Texts()[0].find("iwatemiyagi2008.par"), std::string::npos);
  EXPECT_NE(ui.Texts()[0].find("3 行目"), std::string::npos);

  std::shared_ptr<const DatumGridSet> set = CurrentDatumGrids();
  const DatumGrid& tokachi = set->grids[1];
  ASSERT_EQ(tokachi.meshCodes, std::vector<std::int32_t>{533946});
  const float kExpected[3] = {2, 1, 2};  // row 0, columns 0-2
  for (int column = 0; column < 3; ++column) {
    EXPECT_EQ(tokachi.points[column * 2], kExpected[column]) << column;
    EXPECT_EQ(tokachi.points[column * 2 + 1], kExpected[column]) << column;
  }
  // Column 3 is in neither file, so it must be marked absent and not be left at 0.
  EXPECT_EQ(tokachi.points[3 * 2 + 1], kAbsentCorrection);
  EXPECT_EQ(set->grids[0].meshCodes, GridFromPar(SmallGridPar()).meshCodes);
}

TEST(LoadDatumGrids, MissingFolderLeavesEveryPointToTheFallback) {
  CurrentGridsReset reset;
  platform::ScopedRecordingUi ui;
  // Starts from a set with a filled main grid, to show that a load which finds nothing replaces
  // the old set with empty grids instead of keeping it.
  SetCurrentDatumGrids(std::make_shared<DatumGridSet>(DatumGridSet{{GridFromPar(SmallGridPar())}}));
  testsupport::TempDir dir;
  DatumGridLoadResult result = LoadDatumGrids(dir / "no such folder");
  EXPECT_TRUE(result.loaded.empty());
  EXPECT_TRUE(result.failed.empty());
  EXPECT_TRUE(ui.shown().empty());
  for (const DatumGrid& grid : CurrentDatumGrids()->grids) EXPECT_EQ(grid.MeshCount(), 0u);

  // Created after the load, so it works with the empty set. The results must equal the plain shift
  // exactly, not approximately, because that fallback is all that applies.
  GSConv conv;  // takes the shared set
  double lon = 0, lat = 0, fallbackLon = 0, fallbackLat = 0;
  conv.ConvertLonLat(139.76, 35.67, lon, lat);
  TokyoToJgdByShift(139.76, 35.67, fallbackLon, fallbackLat);
  EXPECT_EQ(lon, fallbackLon);
  EXPECT_EQ(lat, fallbackLat);
}

// ---- the published grids ----

fs::path RealGridDir() { return testsupport::SharedDataDir() / "jgd-grids"; }

// A macro, because GTEST_SKIP returns from the function it stands in and has to end the test
// itself. TKY2JGD.tif stands for the whole folder; the other grids are not looked for.
#define REQUIRE_REAL_GRIDS()                                                          \
  if (!fs::exists(RealGridDir() / "TKY2JGD.tif"))                                     \
    GTEST_SKIP() << "published grids not found in " << RealGridDir().string()         \
                 << " (they are present in CI)";

DatumGrid RealGrid(const char* name) {
  std::string bytes = testsupport::ReadFileBytes(RealGridDir() / name);
  return GridFromTiff(bytes);
}

TEST(PublishedGrids, LoadToTheKnownMeshCountsAndRanges) {
  REQUIRE_REAL_GRIDS();
  CurrentGridsReset reset;
  platform::ScopedRecordingUi ui;
  DatumGridLoadResult result = LoadDatumGrids(RealGridDir());
  EXPECT_TRUE(result.failed.empty());
  EXPECT_TRUE(ui.shown().empty());
  struct Expect {
    std::size_t meshes;
    std::int32_t first, last;
  };
  // The mesh counts and code ranges the conversion is defined with.
  const Expect kExpect[kDatumGridCount] = {
      {4784, 362257, 684210}, {476, 624361, 664543}, {22, 503002, 503054},
      {11, 553655, 553770},   {16, 553854, 563835},  {106, 574066, 594013},
      {10, 372501, 372532},   {1817, 523654, 624120},
  };
  std::shared_ptr<const DatumGridSet> set = CurrentDatumGrids();
  for (int g = 0; g < kDatumGridCount; ++g) {
    SCOPED_TRACE(g);
    const DatumGrid& grid = set->grids[g];
    EXPECT_EQ(grid.MeshCount(), kExpect[g].meshes);
    // front() and back() are undefined on an empty vector, so the loop must not go on without
    // codes.
    ASSERT_FALSE(grid.meshCodes.empty());
    EXPECT_EQ(grid.meshCodes.front(), kExpect[g].first);
    EXPECT_EQ(grid.meshCodes.back(), kExpect[g].last);
  }
  // The published sample row of mesh 533946.
  const DatumGrid& main = set->grids[0];
  // The binary search relies on ascending mesh codes. The position found is also the index of the
  // mesh's block in points, kPointsPerMesh pairs long.
  auto it = std::lower_bound(main.meshCodes.begin(), main.meshCodes.end(), 533946);
  ASSERT_NE(it, main.meshCodes.end());
  const float* mesh = &main.points[(it - main.meshCodes.begin()) * kPointsPerMesh * 2];
  const float kSample[3][2] = {{11.65709f, -11.63389f}, {11.65823f, -11.63771f}, {11.65941f, -11.64156f}};
  for (int column = 0; column < 3; ++column) {
    EXPECT_NEAR(mesh[column * 2], kSample[column][0], 1e-5);
    EXPECT_NEAR(mesh[column * 2 + 1], kSample[column][1], 1e-5);
  }
}

// Deterministic points spread over a box.
class PointStream {
 public:
  PointStream(double lonMin, double lonMax, double latMin, double latMax)
      : lonMin_(lonMin), lonSpan_(lonMax - lonMin), latMin_(latMin), latSpan_(latMax - latMin) {}
  // Longitude is drawn before latitude, in separate statements, so the sequence of points is the
  // same with any compiler.
  void Next(double& lon, double& lat) {
    lon = lonMin_ + lonSpan_ * Unit();
    lat = latMin_ + latSpan_ * Unit();
  }

 private:
  // A linear congruential step that wraps modulo 2^64, which is well defined for unsigned
  // integers. The shift keeps the top 53 bits, as the low bits of such a generator repeat quickly;
  // 53 bits fit a double exactly, and dividing by 2^53 gives a value from 0 up to but not
  // including 1.
  double Unit() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state_ >> 11) / 9007199254740992.0;
  }
  double lonMin_, lonSpan_, latMin_, latSpan_;
  // The fixed start value gives the same points in each run, so a failure can be reproduced.
  std::uint64_t state_ = 20240601;
};

// Sends one "lon lat 0 0" line per point, the zeros being height and time, and keeps the first two
// numbers of each output line. A failed run gives an empty list and a short line is dropped, so
// callers must compare sizes before pairing results by index.
std::vector<std::pair<double, double>> RunCct(const std::vector<std::string>& operation,
                                              const std::vector<std::pair<double, double>>& in) {
  std::string input;
  char line[96];
  for (const auto& p : in) {
    std::snprintf(line, sizeof line, "%.12f %.12f 0 0\n", p.first, p.second);
    input += line;
  }
  // Nine decimals of a degree are about 0.1 mm on the ground, fine enough for a tolerance of 1 mm.
  std::vector<std::string> argv = {"cct", "-d", "9"};
  argv.insert(argv.end(), operation.begin(), operation.end());
  testsupport::CommandResult r = testsupport::Run(argv, input);
  std::vector<std::pair<double, double>> out;
  if (r.exitCode != 0) return out;
  for (const auto& numbers : testsupport::ParseNumberLines(r.out)) {
    if (numbers.size() >= 2) out.push_back({numbers[0], numbers[1]});
  }
  return out;
}

constexpr int kComparedPoints = 200;
constexpr double kMillimetre = 1e-3;

TEST(PublishedGrids, MainGridAgreesWithCctWithinAMillimetre) {
  REQUIRE_REAL_GRIDS();
  if (!testsupport::HaveTool("cct")) GTEST_SKIP() << "cct (proj-bin) missing";
  auto set = std::make_shared<DatumGridSet>();
  set->grids[0] = RealGrid("TKY2JGD.tif");
  GSConv conv(set);
  // Points in cells whose four corners are all there: near the coast the reference tool
  // interpolates the sea's zero nodes, where this conversion falls back.
  std::vector<std::pair<double, double>> in, ours;
  PointStream stream(123, 146, 24, 45.5);
  // Draws until enough points are accepted, so the box must contain complete cells or the loop
  // would not end. in and ours grow together, which keeps their indices matched with the lines cct
  // returns.
  while (static_cast<int>(in.size()) < kComparedPoints) {
    double lon, lat, fx, fy;
    int row, column;
    stream.Next(lon, lat);
    GSConvCell cell;
    int mesh = MeshCellOfPoint(lon, lat, row, column, fx, fy);
    conv.LookupMainCell(mesh, row, column, cell);
    if (!cell.valid) continue;
    in.push_back({lon, lat});
    double x, y;
    conv.ConvertLonLat(lon, lat, x, y);
    ours.push_back({x, y});
  }
  auto expected = RunCct({"+proj=hgridshift", "+grids=" + (RealGridDir() / "TKY2JGD.tif").string()}, in);
  ASSERT_EQ(expected.size(), in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    EXPECT_LT(GroundMetres(ours[i].first, ours[i].second, expected[i].first, expected[i].second),
              kMillimetre)
        << in[i].first << " " << in[i].second;
  }
}

TEST(PublishedGrids, MainThenRegionalGridAgreesWithACctPipeline) {
  REQUIRE_REAL_GRIDS();
  if (!testsupport::HaveTool("cct")) GTEST_SKIP() << "cct (proj-bin) missing";
  auto set = std::make_shared<DatumGridSet>();
  set->grids[0] = RealGrid("TKY2JGD.tif");
  set->grids[7] = RealGrid("touhokutaiheiyouoki2011.tif");
  auto mainOnly = std::make_shared<DatumGridSet>();
  mainOnly->grids[0] = set->grids[0];
  // first applies the main grid alone and supplies the intermediate position that the regional
  // step starts from.
  GSConv conv(set), first(mainOnly);
  std::vector<std::pair<double, double>> in, ours;
  PointStream stream(135.5, 142, 35, 41.5);
  while (static_cast<int>(in.size()) < kComparedPoints) {
    double lon, lat, fx, fy, x, y;
    int row, column;
    stream.Next(lon, lat);
    GSConvCell cell;
    int mesh = MeshCellOfPoint(lon, lat, row, column, fx, fy);
    conv.LookupMainCell(mesh, row, column, cell);
    if (!cell.valid) continue;
    first.ConvertLonLat(lon, lat, x, y);
    // The regional cell is looked up at the shifted position, as the second pipeline step does.
    // Near a cell edge the original position could fall in a different cell.
    mesh = MeshCellOfPoint(x, y, row, column, fx, fy);
    // Regional grids are numbered without the main one, so 6 means set->grids[7].
    conv.LookupRegionalCell(6, mesh, row, column, cell);
    if (!cell.valid) continue;
    in.push_back({lon, lat});
    // Overwrites the intermediate position in x and y with the result of both steps, the one to
    // compare with the pipeline.
    conv.ConvertLonLat(lon, lat, x, y);
    ours.push_back({x, y});
  }
  auto expected = RunCct({"+proj=pipeline", "+step", "+proj=hgridshift",
                          "+grids=" + (RealGridDir() / "TKY2JGD.tif").string(), "+step",
                          "+proj=hgridshift",
                          "+grids=" + (RealGridDir() / "touhokutaiheiyouoki2011.tif").string()},
                         in);
  ASSERT_EQ(expected.size(), in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    EXPECT_LT(GroundMetres(ours[i].first, ours[i].second, expected[i].first, expected[i].second),
              kMillimetre)
        << in[i].first << " " << in[i].second;
  }
}

}  // namespace
