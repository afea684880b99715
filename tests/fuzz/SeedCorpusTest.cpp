// The seed corpora of the fuzz targets (fuzz/corpus/<target>/) are small valid files made
// here by the tests' own generators: the layers of the layer tests saved in both formats,
// bitmaps, grids and texts as the readers' tests make them. The test checks that the
// stored corpora are exactly what the generators make now, so that a change of a writer
// shows; with VANDRELOK_UPDATE_FUZZ_CORPUS=1 in the environment it writes them instead.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <span>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "common/DateTime.h"
#include "common/Dms.h"
#include "common/FileKindSniffer.h"
#include "common/Numbers.h"
#include "basemaps/fgd/Kbn.h"
#include "raster/CDib.h"
#include "raster/GsiDem.h"
#include "common/ByteCursor.h"
#include "raster/Ras.h"
#include "draw/MarkManager.h"
#include "draw/MyPageFile.h"
#include "fielddata/ExifInfo.h"
#include "fielddata/GpsNmea.h"
#include "furniture/MapLegend.h"
#include "formats/gpx/GpxWriter.h"
#include "layers/kml/KmlWriter.h"
#include "formats/kml/Kmz.h"
#include "layers/Gen.h"
#include "layers/GenEx.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/basemaps/DmFixtures.h"
#include "tests/common/GridFixtures.h"
#include "tests/fielddata/ExifBlocks.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/raster/OwnRasterFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ZmnFixtures.h"
#include "tiles/TileLayers.h"
#include "thematic/RankSetting.h"
#include "tiles/TileSettingsFile.h"

namespace {

namespace fs = std::filesystem;
using namespace layerfixtures;

// Seeds of one target: file name to bytes.
using Seeds = std::map<std::string, std::string>;

// Lies in the source tree, not in the build folder, so an update run changes the files that are
// kept with the sources.
fs::path CorpusDir() { return fs::path(VANDRELOK_SOURCE_DIR) / "fuzz" / "corpus"; }

// One raw byte as a string, used for the option bytes in front of many seeds. The count
// constructor keeps a zero byte, which a C string would lose.
std::string Byte(int b) { return std::string(1, static_cast<char>(b)); }

// One layer in its three saved forms, with the two numbers that the attribute CSV seeds put in
// front of the text.
struct SavedLayer {
  std::string name;
  int kind;  // the attribute_csv target's kind byte: 0 points, 1 lines, 2 polygons
  // Written as a single byte in front of the CSV, so a fixture layer must stay below 256 objects.
  int objects;
  std::string gen;
  std::string csv;
  std::string binary;
};

// The layers of the layer tests, saved as Generate file with attribute CSV and as binary.
std::vector<SavedLayer> SavedLayers() {
  // Takes the place of the user interface while the layers are saved, so that a message cannot
  // stop the run.
  platform::ScopedRecordingUi ui;
  testsupport::TempDir dir;
  struct Maker {
    const char* name;
    Gen* (*make)(Gen&);
    int kind;
  };
  // Text layers carry kind 0, the same as points.
  const Maker makers[] = {{"points", MakePointLayer, 0},
                          {"lines", MakeLineLayer, 1},
                          {"polygons", MakePolygonLayer, 2},
                          {"texts", MakeTextLayer, 0}};
  std::vector<SavedLayer> saved;
  for (const Maker& m : makers) {
    Gen layer;
    m.make(layer);
    // The measures are brought up to date before saving, because they could otherwise be missing
    // from the files or out of date in them.
    layer.UpdateMeasures(false);
    const fs::path gen = dir / (std::string(m.name) + ".gen");
    // One Save writes both files: the Generate file under the given name and the attribute CSV
    // beside it with the extension changed to .csv, which is read back below.
    EXPECT_EQ(layer.Save(gen.string()), kResultSuccess) << m.name;
    // Attribute record 0 belongs to no object, so the number of objects is one less than the size.
    SavedLayer s{m.name, m.kind, static_cast<int>(layer.Attributes().size()) - 1,
                 testsupport::ReadFileBytes(gen),
                 testsupport::ReadFileBytes(fs::path(gen).replace_extension(".csv")), {}};
    // A result above zero counts as success. The last argument is false here, so the image holds
    // the whole layer and not just a selection.
    EXPECT_GT(layer.BuildBinary(s.binary, nullptr, false), 0) << m.name;
    saved.push_back(std::move(s));
  }
  return saved;
}

// The images of shapefile-backed layers of the three kinds, each object with a record of a
// text, an integer and a real field (the polygon layer with one object selected, whose
// image holds that object only).
Seeds GenExSeeds() {
  platform::ScopedRecordingUi ui;
  struct Maker {
    const char* name;
    Gen* (*make)(Gen&);
    bool selectedOnly;
  };
  const Maker makers[] = {{"points", MakePointLayer, false},
                          {"lines", MakeLineLayer, false},
                          {"polygons-selected", MakePolygonLayer, true}};
  const std::vector<DbaseField> fields = {DbaseField::Make("NAME", 'C', 12, 0),
                                          DbaseField::Make("POP", 'N', 8, 0),
                                          DbaseField::Make("RATE", 'N', 10, 3)};
  Seeds seeds;
  for (const Maker& m : makers) {
    // A new layer for each maker, so no field, record or selection carries over from the one
    // before.
    GenEx layer;
    m.make(layer);
    layer.UpdateMeasures(false);
    const std::vector<int> none(fields.size(), -1);
    // The fields must be defined before records are appended and filled, since the cells below are
    // addressed by field index.
    EXPECT_TRUE(layer.Table().RestructureFields(fields, none));
    const int n = layer.ObjectRecordCount();
    layer.Table().AppendBlankRecords(n);
    // Records count from 1 and fields from 0. Record 2 gets 名2, 200 and 0.25.
    for (int r = 1; r <= n; ++r) {
      layer.Table().SetText(r, 0, "名" + std::to_string(r));
      layer.Table().SetText(r, 1, std::to_string(100 * r));
      // Multiples of 0.125 are exact in binary and fit the three decimals of RATE, so the stored
      // text does not depend on rounding.
      layer.Table().SetDouble(r, 2, 0.125 * r);
    }
    // Selects object 1 of the kind that the layer holds; the image built next is then limited to
    // it.
    if (m.selectedOnly) layer.SelectObject(layer.GeometryKind(), 1);
    std::string image;
    EXPECT_GT(layer.BuildBinary(image, nullptr, m.selectedOnly), 0) << m.name;
    seeds[std::string(m.name) + ".vlt"] = image;
  }
  return seeds;
}

// Encodes a small bitmap filled with a fixed pattern, so that each run gives the same bytes. A
// failed step is reported but does not stop the run.
std::string Bmp(int width, int height, int bits) {
  CDib dib;
  EXPECT_TRUE(dib.Create(width, height, bits));
  auto pixels = dib.Pixels();
  // The cast keeps the low byte: index 7 gives 259, stored as 3.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 37);
  if (bits <= 8) {
    // Up to 8 bits a pixel is an index into a colour table of 2, 16 or 256 entries; 24 and 32 bits
    // hold the colour itself and need no table.
    std::vector<RgbQuad> table(static_cast<std::size_t>(1) << bits);
    for (std::size_t i = 0; i < table.size(); ++i) {
      table[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 128, 0};
    }
    dib.SetColorTable(table);
  }
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(dib.EncodeBmp(bytes), kResultSuccess);
  return {bytes.begin(), bytes.end()};
}

// A small image of the given depth as PNG or JPEG, made by our own writers.
std::string EncodedImage(int width, int height, int bits, bool png) {
  Ras ras;
  EXPECT_TRUE(ras.Bitmap().Create(width, height, bits));
  auto pixels = ras.Bitmap().Pixels();
  // A pattern other than that of Bmp; index 9 gives 268, stored as 12.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 29 + 7);
  if (bits <= 8) {
    std::vector<RgbQuad> table(static_cast<std::size_t>(1) << bits);
    for (std::size_t i = 0; i < table.size(); ++i) {
      table[i] = {static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 5), 60, 0};
    }
    ras.Bitmap().SetColorTable(table);
  }
  std::vector<std::uint8_t> bytes;
  // The level 6 and the quality 80 are part of what fixes the bytes. A change in either encoder's
  // output makes the seeds built from these images differ from the stored ones.
  EXPECT_EQ(png ? ras.EncodePng(bytes, 6) : ras.EncodeJpeg(bytes, 80), kResultSuccess);
  return {bytes.begin(), bytes.end()};
}

// A small elevation-model XML document: width x height tuples from the start point (0, 0).
std::string DemXml(const char* type, int width, int height) {
  // The grid's upper limit is the last index, not the count: a 6 x 4 model writes "5 3". The mesh
  // code and corners are the same for each size.
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Dataset xmlns:gml=\"http://www.opengis.net/gml/3.2\">\n"
                    "<DEM><type>" + std::string(type) + "</type><mesh>533946</mesh><coverage>\n"
                    "<gml:boundedBy><gml:Envelope><gml:lowerCorner>35.6666666 139.75</gml:lowerCorner>"
                    "<gml:upperCorner>35.75 139.875</gml:upperCorner></gml:Envelope></gml:boundedBy>\n"
                    "<gml:gridDomain><gml:Grid><gml:limits><gml:GridEnvelope><gml:low>0 0</gml:low><gml:high>" +
                    std::to_string(width - 1) + " " + std::to_string(height - 1) +
                    "</gml:high></gml:GridEnvelope></gml:limits></gml:Grid></gml:gridDomain>\n"
                    "<gml:rangeSet><gml:DataBlock><gml:tupleList>\n";
  for (int i = 0; i < width * height; ++i) {
    // The test for 5 comes first. Tuples 0, 5 and 10 are sea, 7 and 14 have no data, and 8 is
    // ground with the height 24.25; a tuple divisible by both, such as 35, would be sea.
    xml += i % 5 == 0 ? "海水面,-9999.\n" : i % 7 == 0 ? "データなし,-9999.\n" : "地表面," + std::to_string(i * 3) + ".25\n";
  }
  xml += "</gml:tupleList></gml:DataBlock></gml:rangeSet>\n<gml:coverageFunction><gml:GridFunction>"
         "<gml:startPoint>0 0</gml:startPoint></gml:GridFunction></gml:coverageFunction>\n"
         "</coverage></DEM>\n</Dataset>\n";
  return xml;
}

// A digital-map mesh file of a first-order mesh (1 km, 80 x 80), every row present.
std::string DemMeshFile() {
  // The head record is 1009 blanks into which fields are placed at fixed columns. The replacements
  // are as long as what they replace, so the record keeps its length.
  std::string head(1009, ' ');
  head.replace(0, 6, "533946");
  head.replace(23, 3, "080");
  // One flag for each of the 80 rows, from column 225; a 1 marks the row as present.
  for (int i = 0; i < 80; ++i) head[225 + static_cast<std::size_t>(i)] = '1';
  std::string bytes = head + "\r\n";
  for (int r = 0; r < 80; ++r) {
    char number[16];
    // Each row starts with the mesh code and its row number from 1, so the first is 533946001.
    // With 80 values of five characters, a row is 409 characters long before its line end.
    std::snprintf(number, sizeof number, "533946%03d", r + 1);
    bytes += number;
    for (int c = 0; c < 80; ++c) {
      char value[8];
      // Heights start at -50 for the first cell, so negative values occur. The width of 5 keeps
      // the columns fixed, as the values have no separator between them.
      std::snprintf(value, sizeof value, "%5d", (r * 37 + c * 11) % 3000 - 50);
      bytes += value;
    }
    bytes += "\r\n";
  }
  return bytes;
}

// A single-band GeoTIFF of little-endian samples in one strip with a tie point and pixel
// scale in degrees: 16-bit integers or 32-bit floats.
std::string DemTiff(int width, int height, bool real) {
  // The samples are built first because the offsets of all that follows depend on their length.
  // The file is then header, samples, pixel scale, tie point and directory, in that order.
  std::string samples;
  for (int i = 0; i < width * height; ++i) {
    std::uint32_t word = 0;
    if (real) {
      const float v = static_cast<float>(i) * 1.25f - 3.0f;
      // Copies the bits of the float into an integer, so the shifts below write it low byte first
      // whatever the byte order of the machine.
      std::memcpy(&word, &v, 4);
      for (int k = 0; k < 4; ++k) samples += static_cast<char>((word >> (8 * k)) & 0xFF);
    } else {
      // Negative samples go in as two's complement: the first is -20, which is 0xFFEC, written as
      // EC FF.
      const auto v = static_cast<std::uint16_t>(i * 7 - 20);
      samples += static_cast<char>(v & 0xFF);
      samples += static_cast<char>(v >> 8);
    }
  }
  struct Entry {
    std::uint16_t tag, type;
    std::uint32_t count, value;
  };
  const std::uint32_t bits = real ? 32 : 16;
  const std::uint32_t dataAt = 8;
  // For 5 x 4 samples of 16 bits the data takes 40 bytes from 8, the scale starts at 48, the tie
  // point at 72 and the directory at 120. The steps of 24 and 48 are three and six doubles and
  // must match what is written below.
  const std::uint32_t scaleAt = dataAt + static_cast<std::uint32_t>(samples.size());
  const std::uint32_t tieAt = scaleAt + 24;
  const std::uint32_t ifdAt = tieAt + 48;
  // TIFF requires the entries in ascending tag order. A value that fits in four bytes stands in
  // the entry itself; the doubles do not fit, so their entries hold the offset.
  const Entry entries[] = {{256, 4, 1, static_cast<std::uint32_t>(width)}, {257, 4, 1, static_cast<std::uint32_t>(height)},
                           {258, 3, 1, bits}, {259, 3, 1, 1}, {262, 3, 1, 1}, {273, 4, 1, dataAt},
                           {277, 3, 1, 1}, {278, 4, 1, static_cast<std::uint32_t>(height)},
                           {279, 4, 1, static_cast<std::uint32_t>(samples.size())}, {339, 3, 1, real ? 3u : 2u},
                           {33550, 12, 3, scaleAt}, {33922, 12, 6, tieAt}};
  std::string out = "II";
  out += static_cast<char>(42);
  out += static_cast<char>(0);
  AppendU32(out, ifdAt);
  out += samples;
  for (double d : {0.001, 0.001, 0.0}) AppendF64(out, d);
  // Ties pixel (0, 0) to 139.5, 35.7. With the scale of 0.001, five columns cover 0.005 degrees.
  for (double d : {0.0, 0.0, 0.0, 139.5, 35.7, 0.0}) AppendF64(out, d);
  // The entry count takes two bytes, low byte first; the second is written as zero, so the table
  // must stay below 256 entries.
  out += static_cast<char>(std::size(entries) & 0xFF);
  out += static_cast<char>(0);
  for (const Entry& e : entries) {
    out += static_cast<char>(e.tag & 0xFF);
    out += static_cast<char>(e.tag >> 8);
    out += static_cast<char>(e.type & 0xFF);
    out += static_cast<char>(e.type >> 8);
    AppendU32(out, e.count);
    AppendU32(out, e.value);
  }
  // A zero offset ends the chain: no further directory follows.
  AppendU32(out, 0);
  return out;
}

// Builds the seeds of the targets in memory, keyed by target folder and then by file name. Where a
// target takes options, they stand as raw bytes in front of the file content, so a seed can start
// with bytes that are not part of the format. Times, names and patterns are mostly fixed here
// because the results are compared byte for byte with stored files. A generator called here must
// give the same bytes on each run.
std::map<std::string, Seeds> MakeCorpora() {
  std::map<std::string, Seeds> corpora;
  {
    // The leading byte differs with the mesh size of the document: 0 goes with the 10 m one and 1
    // with the 5 m one.
    corpora["dem_xml"]["10m.xml"] = Byte(0) + DemXml("10mメッシュ（標高）", 6, 4);
    corpora["dem_xml"]["5m.xml"] = Byte(1) + DemXml("5mメッシュ（標高）", 5, 3);
    corpora["dem_mesh"]["1km.tem"] = Byte(0) + Byte(0) + Byte(0) + DemMeshFile();
    std::string lem;
    for (int r = 1; r <= 3; ++r) {
      char head[16];
      // The row number is padded to four places, so each head is ten characters long: "09LD35   1"
      // for the first row.
      std::snprintf(head, sizeof head, "09LD35%4d", r);
      lem += head;
      for (int c = 0; c < 4; ++c) {
        char value[8];
        // Row 2, second column, holds -1111 in place of a height. The others follow the position:
        // row 3, third column, is 314.
        std::snprintf(value, sizeof value, "%5d", r == 2 && c == 1 ? -1111 : r * 100 + c * 7);
        lem += value;
      }
      lem += "\r\n";
    }
    // The second and third bytes are 3 and 2 for a file of four columns and three rows, one less
    // than each count.
    corpora["dem_mesh"]["4x3.lem"] = Byte(1) + Byte(3) + Byte(2) + lem;
    corpora["dem_geotiff"]["int16.tif"] = Byte(0) + DemTiff(5, 4, false);
    corpora["dem_geotiff"]["float32.tif"] = Byte(0) + DemTiff(5, 4, true);
    // The same samples as in int16.tif; only the leading byte differs, so another path is taken
    // with equal content.
    corpora["dem_geotiff"]["aster-small.tif"] = Byte(1) + DemTiff(5, 4, false);
    // The own file of one mesh, as the background writes it.
    platform::ScopedRecordingUi ui;
    testsupport::TempDir dir;
    testsupport::WriteFileBytes(dir / "seed.xml", DemXml("10mメッシュ（標高）", 6, 4));
    GsiDem one(2);
    // The model is loaded from a real file, so the XML is written to the temporary folder first.
    // The result 1 means that the one file was taken.
    EXPECT_EQ(one.LoadFiles({(dir / "seed.xml").string()}, false), 1);
    std::string file;
    // The image is formatted under a fixed name and not under the path of the temporary folder.
    EXPECT_TRUE(one.FormatVle("seed.vle", file));
    corpora["vle"]["10m.vle"] = file;
  }
  {
    // The converted fundamental-data file of a line sheet, a point sheet and a polygon sheet
    // with a hole, as the background writes it.
    platform::ScopedRecordingUi ui;
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Dataset xmlns:gml=\"http://www.opengis.net/gml/3.2\" "
        "xmlns=\"http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema\">\n";
    // Wraps a position list in the curve elements. Positions are latitude then longitude,
    // separated by spaces, and the same helper serves lines and the rings of the polygon.
    auto curve = [](const char* pos) {
      return std::string("<gml:Curve srsName=\"fguuid:jgd2011.bl\"><gml:segments><gml:LineStringSegment><gml:posList>") +
             pos + "</gml:posList></gml:LineStringSegment></gml:segments></gml:Curve>";
    };
    const std::pair<const char*, std::string> sheets[] = {
        {"wl", head + "<WL><loc>" + curve("35.1 139.1 35.2 139.2 35.3 139.1") + "</loc><type>一条河川</type><name>川</name></WL>\n</Dataset>\n"},
        {"elev", head + "<ElevPt><pos><gml:Point srsName=\"fguuid:jgd2011.bl\"><gml:pos>35.15 139.15</gml:pos></gml:Point></pos>"
                        "<type>標高点（測点）</type><alti>12.5</alti></ElevPt>\n</Dataset>\n"},
        {"wa", head + "<WA><area><gml:Surface srsName=\"fguuid:jgd2011.bl\"><gml:patches><gml:PolygonPatch><gml:exterior><gml:Ring><gml:curveMember>" +
                   curve("35.0 139.0 35.0 139.2 35.2 139.2 35.2 139.0 35.0 139.0") +
                   "</gml:curveMember></gml:Ring></gml:exterior><gml:interior><gml:Ring><gml:curveMember>" +
                   curve("35.05 139.05 35.1 139.05 35.1 139.1 35.05 139.05") +
                   "</gml:curveMember></gml:Ring></gml:interior></gml:PolygonPatch></gml:patches></gml:Surface></area>"
                   "<type>湖池</type><name>池</name></WA>\n</Dataset>\n"},
    };
    // Collects the three sheets into one set, which is then formatted as a single file.
    Kbn kbn(Kbn::kKindBasic);
    for (const auto& [name, gml] : sheets) {
      auto sheet = std::make_unique<KbnData>();
      // The path is made up and the content comes from memory, so nothing in the result depends on
      // where the test runs.
      EXPECT_EQ(sheet->ReadBytes(AsBytes(gml), std::string("/seed/") + name + ".xml"), kResultSuccess) << name;
      // The set takes over the sheet, which must not be used here afterwards.
      kbn.AddSheet(std::move(sheet));
    }
    std::string file;
    EXPECT_TRUE(kbn.FormatVlk(file));
    corpora["vlk"]["three-sheets.vlk"] = file;
  }
  // The layers are saved once, and the three forms of each feed several targets. A changed layer
  // fixture therefore shows in many corpora at once.
  for (const SavedLayer& s : SavedLayers()) {
    corpora["generate"][s.name + ".gen"] = s.gen;
    // Kind and object count go first, so the target can prepare a layer that fits the CSV before
    // it reads the text.
    corpora["attribute_csv"][s.name + ".csv"] = Byte(s.kind) + Byte(s.objects) + s.csv;
    corpora["binary"][s.name + ".vlt"] = s.binary;
    corpora["layer_draw"][s.name + ".gen"] = s.gen;
    corpora["layer_draw"][s.name + ".vlt"] = s.binary;
    corpora["text_file"][s.name + ".gen"] = Byte(40) + s.gen;
    corpora["text_file"][s.name + ".csv"] = Byte(40) + s.csv;
    // This target gets UTF-8, while the saved CSV is in code page 932; the other CSV seeds keep
    // the bytes as saved.
    corpora["csv_fields"][s.name + ".csv"] = Byte(20) + platform::Utf8FromCp932(s.csv);
    corpora["joined_csv"][s.name + ".csv"] = Byte(0) + s.csv;
    // The sniffer sees only the start of a file, so the seeds are cut to that length. A shorter
    // file is taken whole. The first byte is 0 for Generate files and 1 for binary images.
    corpora["file_sniffer"][s.name + ".gen"] = Byte(0) + s.gen.substr(0, kSniffHeadBytes);
    corpora["file_sniffer"][s.name + ".vlt"] = Byte(1) + s.binary.substr(0, kSniffHeadBytes);
  }
  corpora["genex_binary"] = GenExSeeds();
  // The older versions of the binary image, and the oddities of version 5.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"v3"}, {"v4"}, {"v6"}, {"v5text"}, {"v5plus2", "2"}}) {
    // Only the first argument goes into the file name; "v5plus2" has a second one that the
    // generator needs.
    const std::string image = HandMadeBinaryImage(args);
    EXPECT_FALSE(image.empty()) << args[0];
    corpora["binary"]["hand-" + args[0] + ".vlt"] = image;
    corpora["layer_draw"]["hand-" + args[0] + ".vlt"] = image;
  }

  // A text whose quoted fields hold line feeds, commas and quotes.
  corpora["text_file"]["quoted.csv"] = Byte(8) + "1,\"a\r\nb\",\"c,\"\"d\"\"\"\r\n2,,\"\"\r\n";

  // Covers the depths with a colour table, 1, 4 and 8, and those without. Five pixels a row do not
  // fill a multiple of four bytes at 1, 4, 8 or 24 bits, so these rows need padding in the file.
  for (const int bits : {1, 4, 8, 24, 32}) {
    corpora["bmp"]["bits" + std::to_string(bits) + ".bmp"] = Bmp(5, 3, bits);
  }

  // The same small size as the bitmaps, up to 24 bits.
  for (const int bits : {1, 4, 8, 24}) {
    corpora["png"]["bits" + std::to_string(bits) + ".png"] = EncodedImage(5, 3, bits, true);
  }
  // JPEG works in blocks of 8 x 8 pixels. 9 x 5 leaves partly filled blocks at the edges, while 16
  // x 16 fills its blocks exactly.
  corpora["jpeg"]["rgb.jpg"] = EncodedImage(9, 5, 24, false);
  corpora["jpeg"]["rgb16.jpg"] = EncodedImage(16, 16, 24, false);
  {
    // Exif: the first byte is the editor's choice. A new block on our own JPEG, a hand-made
    // photo of every IFD in each byte order with its rewrite, and one behind an XMP packet.
    const std::string pictureText = EncodedImage(9, 5, 24, false);
    const std::string thumbText = EncodedImage(4, 3, 24, false);
    const std::vector<std::uint8_t> picture(pictureText.begin(), pictureText.end());
    const std::vector<std::uint8_t> thumb(thumbText.begin(), thumbText.end());
    auto text = [](const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); };
    ExifInfo fresh;
    // A fixed time takes the place of the current one, which would change the bytes on each run.
    fresh.SetWriteTime(1700000000);
    fresh.title = "abc";
    fresh.latitude = 35.5;
    fresh.longitude = 139.25;
    fresh.latitudeRef = "N";
    fresh.longitudeRef = "E";
    std::vector<std::uint8_t> out;
    // Puts the new Exif block into a picture that had none; the picture itself stays unchanged and
    // is used again below.
    EXPECT_EQ(fresh.ReplaceApp1Bytes(picture, out), kResultSuccess);
    corpora["exif"]["new.jpg"] = Byte(1) + text(out);
    for (const bool big : {false, true}) {
      const std::vector<std::uint8_t> full = exifblocks::FullPhoto(big, picture, thumb);
      corpora["exif"][big ? "full-mm.jpg" : "full-ii.jpg"] = Byte(7) + text(full);
      ExifInfo rewrite;
      rewrite.SetWriteTime(1700000000);
      // The block has to be read before it can be rewritten, since the rewrite starts from what
      // was read and then takes the changed altitude.
      EXPECT_EQ(rewrite.ReadJpegBytes(full), kResultSuccess);
      rewrite.altitude = 3.0;
      EXPECT_EQ(rewrite.RewriteBytes(full, out), kResultSuccess);
      corpora["exif"][big ? "rewritten-mm.jpg" : "rewritten-ii.jpg"] = Byte(2) + text(out);
      if (big) {
        std::vector<std::uint8_t> xmpFirst{0xFF, 0xD8};
        const std::vector<std::uint8_t> xmp = exifblocks::XmpSegment("seed");
        xmpFirst.insert(xmpFirst.end(), xmp.begin(), xmp.end());
        // A JPEG has one start marker, FF D8. The new vector already begins with it, so the
        // photo's own two bytes are skipped and the XMP segment comes before its Exif block.
        xmpFirst.insert(xmpFirst.end(), full.begin() + 2, full.end());
        corpora["exif"]["xmp-first.jpg"] = Byte(4) + text(xmpFirst);
      }
    }
  }
  // One own raster of each version, with a different image format inside: version 1 holds an 8-bit
  // PNG, version 2 a 24-bit JPEG.
  corpora["vlr"]["v1png.vlr"] = rasterfixtures::OwnRaster('1', kImageFormatPng, EncodedImage(5, 3, 8, true));
  corpora["vlr"]["v2jpeg.vlr"] = rasterfixtures::OwnRaster('2', kImageFormatJpeg, EncodedImage(5, 3, 24, false));

  corpora["grid_par"]["two.par"] = testsupport::MakeParText(
      {{"53394600", 12.79799, -8.13354}, {"53394601", 12.8, -8.14}, {"53394611", 12.81, -8.15}});
  // Six values for a grid of 3 x 2 nodes, one list for latitude and one for longitude; both must
  // have as many values as the grid has nodes.
  const std::vector<float> lat = {10, 11, 12, 13, 14, 15};
  const std::vector<float> lon = {-8, -9, -10, -11, -12, -13};
  // Strips of one row without the predictor, against the tiled layout that the default options
  // give. The other variant changes nothing but the pixel-is-point flag.
  testsupport::GridTiffOptions strips;
  strips.tiled = false;
  strips.blockSide = 1;
  strips.deflatePredictor = false;
  testsupport::GridTiffOptions area;
  area.pixelIsPoint = false;
  corpora["grid_geotiff"]["tiled.tif"] = testsupport::MakeGridTiff(139.5, 35.5, 3, 2, lat, lon);
  corpora["grid_geotiff"]["strips.tif"] = testsupport::MakeGridTiff(139.5, 35.5, 3, 2, lat, lon, strips);
  corpora["grid_geotiff"]["area.tif"] = testsupport::MakeGridTiff(139.5, 35.5, 3, 2, lat, lon, area);

  // The extension byte picks ".kml" (3), ".xml" (5) and ".dxf" (6).
  corpora["file_sniffer"]["map.xml"] =
      Byte(5) + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<地図 xmlns=\"x\">\n";
  corpora["file_sniffer"]["doc.kml"] = Byte(3) + "<?xml version=\"1.0\"?>\n<kml>\n";
  corpora["file_sniffer"]["drawing.dxf"] = Byte(6) + "  0\nSECTION\n  2\nHEADER\n";

  {
    MarkManager marks;
    std::vector<MarkRow> rows;
    // Mixes small mark codes with one above 10000, and the codes are not in ascending order.
    for (const int code : {1, 2, 10005, 500}) marks.AddMyPageRow(rows, code);
    // The text is made in UTF-8 and stored in code page 932, the encoding used for most text seeds
    // here.
    corpora["my_page"]["mypage.txt"] = platform::Cp932FromUtf8(FormatMyPageFile(rows));
  }

  // Covers the awkward cases of a keyed table: blanks around a key, a line break and a comma
  // inside quotes, an empty line, doubled quotes, an empty field, a key that occurs twice, and a
  // last line without a line end.
  corpora["joined_csv"]["keywords.csv"] =
      Byte(1) + platform::Cp932FromUtf8("KEY,名称,値\r\n K1 ,\"東京\r\n港区\",\"1,234\"\r\n\r\nK2,\"say \"\"hi\"\"\",\r\nK1,x");
  // No header, keys out of order, rows of two to four fields and plain line feeds.
  corpora["joined_csv"]["noheader.csv"] = Byte(0) + "3,a,b\n1,c\n2,\"d,e\",f,g\n";
  {
    // A tile settings file of each list, as the lists save them.
    GsimapLayer gsi(20);
    gsi.shown = 1;
    gsi.Gsi().name = "地理院 写真";
    gsi.Gsi().layerId = "seamlessphoto";
    gsi.Gsi().imageFormat = kImageFormatJpeg;
    gsi.Gsi().minZoom = 2;
    gsi.Gsi().maxZoom = 18;
    gsi.cacheFolder = "/data/tiles/";
    // The line is formatted by the layer itself, so a change in its format shows here.
    corpora["tile_settings"]["gsimap.txt"] = FormatTileSettings({gsi.WriteLine(kTileSettingsKeyGsi, "")});
    OsmLayer etc(0, kTileServiceTemplate);
    etc.shown = 1;
    etc.Osm().name = "地図";
    etc.Osm().urlBase = "http://127.0.0.1:9/t";
    etc.Osm().minZoom = 0;
    etc.Osm().maxZoom = 19;
    // Adds a line with a key that is not the list's own, so a reader meets both kinds.
    corpora["tile_settings"]["rastile.txt"] =
        FormatTileSettings({etc.WriteTemplateLine(kTileSettingsKeyTemplate, ""), "other=1,2"});
  }
  {
    // Colour classes: a settings file of each row form, and work-file lines of each form.
    const auto crlf = [](const std::string& text) {
      // Converts to code page 932 first and then puts a CR before each LF. Working byte by byte is
      // possible because the second byte of a two-byte character in that code page is never a line
      // feed.
      std::string out;
      for (const char ch : platform::Cp932FromUtf8(text)) {
        if (ch == '\n') out += '\r';
        out += ch;
      }
      return out;
    };
    auto ranges = std::make_unique<RankSetting>();
    ranges->item1 = 12;
    ranges->count = 3;
    ranges->decimal = 2;
    ranges->unit = "m";
    ranges->title = "長さ";
    // Three classes need four bounds, hence the <=. They run downwards: 300, 200, 100, 0.
    for (int i = 0; i <= 3; ++i) ranges->bounds[static_cast<std::size_t>(i)] = 300 - 100 * i;
    auto unique = std::make_unique<RankSetting>();
    unique->type = 1;
    unique->item1 = 1;
    unique->item2 = 11;
    unique->count = 2;
    unique->values1[0] = "道路";
    unique->values2[0] = "3";
    // The comma inside the value, and the line break in the legend below, test the quoting of the
    // settings text.
    unique->values1[1] = "a, b";
    unique->legends[1] = "二行\r\n凡例";
    corpora["rank_settings"]["ranges.txt"] = crlf(ranges->FormatSettingsText(false));
    corpora["rank_settings"]["unique.txt"] = crlf(unique->FormatSettingsText(false));
    // The same setting as in unique.txt with the polygon flag on, which gives the other row form.
    corpora["rank_settings"]["unique_polygon.txt"] = crlf(unique->FormatSettingsText(true));
    std::string lines;
    for (const RankSetting* r : {ranges.get(), unique.get()}) {
      std::string line;
      // Writes the setting as a work-file line under the key Rank3; the font part is added by hand
      // on the next line.
      r->PrintWorkLine(line, "Rank3", {1, 10, 20, 300, 400});
      lines += line + "-13,700,0,128,ＭＳ Ｐゴシック,0,16777215,-14,400,0,128,ＭＳ ゴシック,0,16777215\n";
    }
    // These three lines are written by hand under other keys, Rank2, Rank1 and Rank, and have
    // fewer or differently arranged fields than the Rank3 lines.
    lines += "Rank2=1,0,3,2,0,1,200,1,0,0,0,0,4,255,2,1,255,1,0,1,a,x,65280,2,0,1,b,\"\"\n";
    lines += "Rank1=0,0,12,2,1,3,128,0,0,0,0,0,255,65280,10,5,0,km\n";
    lines += "Rank=5,10,0,7,200,1,2,3,4,5,6,7,8,9,10,100,90,80,70,60,50,40,30,20,10,0,u\n";
    corpora["rank_settings"]["lines.wrk"] = crlf(lines);
  }
  // World files: image size (in steps of 64 pixels), plane zone, then the file's text.
  corpora["world_file"]["degrees.jgw"] = Byte(15) + Byte(15) + Byte(0) + "0.001\n0\n0\n-0.001\n139.0005\n35.9995\n";
  // Has CR LF line ends and plane zone 9, where the seed before it has plain line feeds and zone
  // 0.
  corpora["world_file"]["plane.tfw"] = Byte(6) + Byte(4) + Byte(9) + "0.5\r\n0\r\n0\r\n-0.5\r\n-8000.25\r\n-35000.25\r\n";
  // The second and third values are not zero, so the image axes are turned against the map axes.
  corpora["world_file"]["rotated.pgw"] = Byte(1) + Byte(1) + Byte(0) + "0.01\n0.002\n0.002\n-0.01\n139.605\n35.795\n";
  // The largest option bytes with values close to the limit of a double. 255 steps of 64 pixels
  // are 16320, and 16320 * 1e307 is over the maximum of about 1.8e308, so a corner computed from
  // it becomes infinite. One line is empty as well.
  corpora["world_file"]["huge.wld"] = Byte(255) + Byte(255) + Byte(19) + "1e307\n0\n\n0\n-1e307\n1e308\n-1e308\n";
  corpora["numbers"]["thousands.txt"] = Byte(12) + FormatThousands("-1234567.891");
  corpora["numbers"]["e21.txt"] = Byte(21) + make_E21(139.123456789012345);
  corpora["numbers"]["hex.txt"] = Byte(6) + "00FF80";
  corpora["date_time"]["ymd.txt"] = "2024/3/5";
  corpora["date_time"]["iso.txt"] = FormatIsoDateTime(false, 1700000000);
  corpora["date_time"]["utc.txt"] = FormatIsoDateTime(true, 1700000000);
  // The leading byte repeats the number of decimals that the value was formatted with, 2 here and
  // 4 in the next seed.
  corpora["dms"]["packed.txt"] = Byte(2) + FormatDmsPacked(135.5014583, 2);
  corpora["dms"]["negative.txt"] = Byte(4) + FormatDmsPacked(-35.25, 4);

  {
    formats::gpx::GpxLayerOptions options;
    // These options are column indexes into the items of an object. Elevation and speed both point
    // to column 1, so one text is used twice.
    options.name = 0;
    options.ele = 1;
    options.time = 2;
    options.speed = 1;
    options.number = 3;
    std::vector<formats::gpx::GpxPointObject> points(2);
    points[0].lon = 139.5;
    points[0].lat = 35.25;
    // The name holds the characters that XML must escape.
    points[0].items = {"<東京> & 駅", "12.5", "2020-05-01T12:00:00+09:00", "3"};
    // Lies outside the valid range of longitude and latitude and has no items, although the
    // options name four columns.
    points[1].lon = 190.5;
    points[1].lat = -95.0;
    std::vector<formats::gpx::GpxLineObject> lines(1);
    lines[0].vertices = {{139.1, 35.1}, {139.2, 35.2}, {139.3, 35.1}};
    lines[0].items = points[0].items;
    // Kinds 8 to 10 are written from the points, 11 and 12 from the lines; the list that is not
    // needed is passed empty.
    for (const int kind : {8, 9, 10, 11, 12}) {
      options.kind = kind;
      corpora["gpx"]["kind" + std::to_string(kind) + ".gpx"] =
          kind < 11 ? formats::gpx::WriteLayer(options, "軌跡", points, {})
                    : formats::gpx::WriteLayer(options, "軌跡", {}, lines);
    }
    formats::gpx::GpxWriter log("log");
    const std::vector<formats::gpx::GpsLogPoint> fixes{{139.1, 35.1, 10.0, 1588302000},
                                                       {139.2, 35.2, 12.5, 1588302005}};
    // The log is written from two fixes five seconds apart; the finished text comes from Close(),
    // so that call has to be last.
    log.WriteTrackLog(fixes);
    corpora["gpx"]["log.gpx"] = log.Close();
    // Starts with the three bytes of the UTF-8 byte order mark. The sign after the last escape is
    // no hex digit, so it does not become part of it.
    corpora["gpx"]["extensions.gpx"] =
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<gpx version=\"1.0\" xmlns:kpw=\"urn:x\">"
        "<wpt lat=\"35\" lon=\"139\"><name>a</name><extensions><kpw:Color>255</kpw:Color>"
        "<kpw:Url>u</kpw:Url></extensions></wpt><rte><name>r</name><number>2</number>"
        "<rtept lat=\"1\" lon=\"2\"/><extensions><kpw:Width>9</kpw:Width></extensions></rte>"
        "<trk><trkseg><trkpt lat=\"1\" lon=\"2\"><speed>3</speed></trkpt></trkseg>"
        "<trkseg><trkpt lat=\"3\" lon=\"4\"/></trkseg></trk></gpx>\n";
  }
  {
    // A KML layer of each kind, and the same points packed as a KMZ with files of fixed times.
    std::vector<GenPoint> points(3);
    // Objects count from 1; entry 0 of the lists stays unused, which is why each has one entry
    // more than the layer has objects.
    points[1] = {kStateNormal, 1, 139.7, 35.6, 0xFF, 1, 0, 0};
    points[2] = {kStateNormal, 2, 140.1, 36.2, 0xFF00, 9, 0, 0};
    std::vector<GenLine> lines(3);
    lines[1].points = {{0, 0}, {4, 0}, {4, 4}, {0, 0}};
    lines[2].points = {{1, 1}, {2, 1}, {2, 2}, {1, 1}};
    std::vector<GenPolygon> polygons(2);
    polygons[1].lines = {1, 2};
    polygons[1].ringsPerRegion = {2};
    std::vector<GENATR> attributes(3);
    attributes[1].fields[kAttrTitle] = "地点";
    attributes[1].fields[kAttrContent] = "a\r\nb";
    KmlExportOptions options;
    options.title = "seed";
    // Makes one document with a writer of its own and a fixed file name. The counts passed are
    // those of the objects, not the sizes of the lists, because of the unused entry 0.
    auto document = [&](int kind) {
      KmlWriter writer;
      writer.Open("seed.kml", options);
      if (kind == kKindPoint) writer.WritePoints(2, points, attributes);
      if (kind == kKindLine) writer.WriteLines(2, lines, attributes);
      if (kind == kKindPolygon) writer.WritePolygons(1, polygons, lines, attributes);
      writer.Close();
      // Close() completes the document, so the text is taken after it; the line ends are converted
      // last.
      return ToCrLf(writer.Text());
    };
    corpora["kml"]["points.kml"] = document(kKindPoint);
    corpora["kml"]["lines.kml"] = document(kKindLine);
    corpora["kml"]["polygons.kml"] = document(kKindPolygon);
    corpora["kml"]["overlay.kml"] = MakeGroundOverlayKml("map.png", FRECT{139.0, 35.0, 140.0, 36.0});
    // A document of network links, and a balloon whose addresses carry character references.
    corpora["kml"]["links.kml"] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>\n"
        "<NetworkLink><Link><href>layers/a.kml</href></Link></NetworkLink>\n"
        "<Placemark><name>p</name><description><![CDATA[<a href=\"x?a=1&amp;b=&#x3C;\">l</a>"
        "<img src='&#20889;.png' width=2>]]></description><Point><coordinates>139,35</coordinates></Point></Placemark>\n"
        "</Document></kml>\n";
    testsupport::TempDir dir;
    fs::create_directories(dir / "files");
    // Uses the points document stored above, so this block has to come after that seed.
    testsupport::WriteFileBytes(dir / "doc.kml", corpora["kml"]["points.kml"]);
    testsupport::WriteFileBytes(dir / "files" / "legend.png", EncodedImage(4, 4, 24, false));
    for (const char* name : {"doc.kml", "files/legend.png"}) {
      // A KMZ is a ZIP archive, which records the time of each file. Without fixed times the
      // archive would differ on each run.
      fs::last_write_time(dir / name, fs::file_time_type::clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{1709600000}}));
    }
    const fs::path kmz = dir / "seed.kmz";
    WriteKmz(dir.path().string(), kmz.string());
    // Read while the temporary folder still exists; it goes away at the end of this block.
    corpora["kmz"]["points.kmz"] = testsupport::ReadFileBytes(kmz);
  }
  {
    // DXF drawings: every section, table and entity type the reader knows, in code page
    // 932, once with line feeds and once with CR LF; and the rules of its failures.
    const auto pairs = [](std::initializer_list<std::pair<int, const char*>> list, bool crlf) {
      std::string out;
      const char* end = crlf ? "\r\n" : "\n";
      for (const auto& [code, value] : list) {
        std::string c = std::to_string(code);
        // The group code is padded on the left to three characters: 0 becomes two blanks and a 0,
        // and 210 stays as it is. The size is tested before subtracting because an unsigned
        // difference below zero would become huge.
        out += std::string(c.size() < 3 ? 3 - c.size() : 0, ' ') + c + end + platform::Cp932FromUtf8(value) + end;
      }
      return out;
    };
    const auto drawing = [&pairs](bool crlf) {
      // The pairs are written in list order, and the order has meaning: a 0 pair opens a section,
      // table or entity, and repeated 10 and 20 pairs are successive vertices. Layer names used by
      // the entities appear partly in the LAYER table and partly not.
      return pairs({{0, "SECTION"}, {2, "HEADER"}, {9, "$EXTMIN"}, {10, "-100.5"}, {20, "-50"}, {30, "0"},
                    {9, "$EXTMAX"}, {10, "100"}, {20, "50.25"}, {9, "$LIMMIN"}, {10, "0"}, {20, "0"},
                    {9, "$LIMMAX"}, {10, "420"}, {20, "297"}, {0, "ENDSEC"},
                    {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LTYPE"}, {0, "LTYPE"}, {2, "CONTINUOUS"},
                    {0, "ENDTAB"}, {0, "TABLE"}, {2, "LAYER"}, {70, "2"}, {0, "LAYER"}, {2, "道路"}, {62, "3"},
                    {0, "LAYER"}, {2, "off"}, {62, "-7"}, {0, "ENDTAB"}, {0, "TABLE"}, {2, "STYLE"},
                    {0, "STYLE"}, {2, "縦"}, {70, "4"}, {0, "ENDTAB"}, {0, "ENDSEC"},
                    {0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B"}, {0, "ENDBLK"}, {0, "ENDSEC"},
                    {0, "SECTION"}, {2, "ENTITIES"},
                    {0, "LINE"}, {8, "道路"}, {10, "-10"}, {20, "-5"}, {30, "2.5"}, {11, "10"}, {21, "5"},
                    {0, "LWPOLYLINE"}, {8, "off"}, {90, "3"}, {70, "1"}, {38, "1"}, {10, "0"}, {20, "0"},
                    {10, "20"}, {20, "0"}, {10, "20"}, {20, "20"}, {210, "0"}, {220, "0"}, {230, "-1"},
                    {0, "POLYLINE"}, {8, "P"}, {66, "1"}, {70, "1"}, {30, "3"}, {0, "VERTEX"}, {8, "P"},
                    {10, "1"}, {20, "1"}, {42, "0.5"}, {0, "VERTEX"}, {10, "5"}, {20, "1"}, {0, "SEQEND"},
                    {0, "3DFACE"}, {8, "F"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {12, "1"}, {22, "1"},
                    {13, "1"}, {23, "1"},
                    {0, "CIRCLE"}, {8, "C"}, {10, "3"}, {20, "4"}, {40, "5"}, {62, "1"},
                    {0, "ARC"}, {8, "C"}, {10, "3"}, {20, "4"}, {40, "6"}, {50, "30"}, {51, "300"},
                    {0, "TEXT"}, {8, "道路"}, {1, "文字列"}, {7, "縦"}, {10, "2"}, {20, "3"}, {40, "2.5"},
                    {50, "12.37"},
                    {0, "MTEXT"}, {8, "T"}, {1, "\\A1;段落\\Pつぎ"}, {10, "4"}, {20, "5"}, {40, "3"},
                    {0, "INSERT"}, {8, "I"}, {2, "B"}, {10, "0"}, {20, "0"},
                    {0, "ENDSEC"}, {0, "EOF"}},
                   crlf);
    };
    // The first byte chooses the Tokyo datum (bit 1) and Web Mercator (bit 2).
    corpora["dxf"]["drawing.dxf"] = Byte(0) + drawing(false);
    // Both option bits are set, so the second drawing runs with other coordinates as well as other
    // line ends.
    corpora["dxf"]["drawing-crlf.dxf"] = Byte(3) + drawing(true);
    // The polyline announces three vertices and gives one.
    corpora["dxf"]["count-mismatch.dxf"] = Byte(0) +
        pairs({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {8, "a"}, {0, "LWPOLYLINE"}, {8, "L"}, {90, "3"},
               {10, "0"}, {20, "0"}, {0, "ENDSEC"}},
              false);
    // The polyline is followed by another entity without SEQEND, and the file stops without
    // closing its section.
    corpora["dxf"]["no-seqend.dxf"] = Byte(1) +
        pairs({{0, "SECTION"}, {2, "ENTITIES"}, {0, "POLYLINE"}, {8, "P"}, {0, "VERTEX"}, {10, "1"}, {20, "1"},
               {0, "LINE"}, {8, "a"}, {0, "TEXT"}, {1, "t"}, {0, "CIRCLE"}, {8, "c"}, {40, "1"}},
              false);
    // Texts 10 m, 1 km, 3 km high and of no finite height over a line of 100 m, drawn at
    // full view: glyphs far larger than any window.
    corpora["dxf"]["large-texts.dxf"] = Byte(0) +
        pairs({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "100000"},
               {21, "100000"}, {0, "TEXT"}, {1, "田A"}, {10, "0"}, {20, "0"}, {40, "1e4"}, {0, "TEXT"},
               {1, "田"}, {10, "50000"}, {20, "50000"}, {40, "1e6"}, {0, "TEXT"}, {1, "A"}, {10, "0"},
               {20, "90000"}, {40, "3e6"}, {50, "45"}, {0, "TEXT"}, {1, "A"}, {10, "0"}, {20, "0"},
               {40, "1e300"}, {0, "ENDSEC"}, {0, "EOF"}},
              false);
  }
  {
    // DM files written by the python writer of the reader tests. The first byte chooses the
    // Tokyo datum (bit 1), Web Mercator (bit 2) and texts drawn as recorded (bit 3).
    corpora["dm"]["sheet.dm"] = Byte(4) + dmfixtures::SampleSheet(40);
    // 3 sets bits 1 and 2, the datum and the projection, while the 4 of the first sheet sets bit 3
    // alone.
    corpora["dm"]["sheet-tokyo-mercator.dm"] = Byte(3) + dmfixtures::SampleSheet(24);
    // Coordinates, sizes and angles are Python expressions evaluated by the writer. The last
    // element is given count=9 with a single point, so the stated number and the content disagree.
    corpora["dm"]["texts-and-arcs.dm"] = Byte(0) + dmfixtures::Make(
        "out(sheet_header(level=1000, unit=10, corrections=[(5, 7)], datum=2) + group_header() +"
        " element(4, 2213, [(0, 100), (-100, 0), (0, -100)]) + element(3, 7102, [(70, 0), (0, 70), (-70, 0)]) +"
        " text_element(8171, '富士山' * 12, (10, 20), size=35, spacing=70, angle=30) +"
        " text_element(7311, '12.5', (30, 40), two_byte=False, size=20) +"
        " element(5, 7301, [(5, 6, 7)], dim=3) + element(2, 2101, [(0, 0)], count=9))");
    // One line of two points is written with records=4, so the sheet ends before the records it
    // announces.
    corpora["dm"]["cut-off.dm"] = Byte(0) + dmfixtures::Make("out(element(2, 2101, [(1, 2), (3, 4)], records=4))");
  }
  {
    // Parcel map XML: grid maps of the reader's tests on arbitrary and public coordinates, a
    // file of self-referring primitives, and one whose data has no width.
    testsupport::TempDir dir;
    // Collected separately because the same files serve two targets; both get a copy at the end.
    Seeds seeds;
    // The entries must all be tuples of one type for the list to be deduced, so the coordinates
    // are written with a decimal point even where they are whole.
    for (const auto& [name, zone, rows, cols, x0, y0, cell] :
         {std::tuple{"grid0.xml", 0, 2, 2, -30000.0, -10000.0, 10.0}, std::tuple{"grid9.xml", 9, 2, 2, -30000.0, -10000.0, 10.0},
          std::tuple{"grid19.xml", 19, 2, 2, -30000.0, -10000.0, 10.0}, std::tuple{"wide.xml", 1, 1, 6, -5000.0, 2000.0, 25.0}}) {
      seeds[name] = testsupport::ReadFileBytes(zmnfixtures::MakeGridMap(dir / name, zone, rows, cols, x0, y0, cell).path);
    }
    // The curve O names itself as its primitive, and the surface is bounded by O. A reader that
    // follows references must stop at such a loop.
    seeds["loops.xml"] = zmnfixtures::MapXml(
        "<空間属性><zmn:GM_Point id=\"A\"><zmn:X>1</zmn:X><zmn:Y>2</zmn:Y></zmn:GM_Point>"
        "<zmn:GM_OrientableCurve id=\"O\"><zmn:GM_OrientablePrimitive.primitive idref=\"O\"/></zmn:GM_OrientableCurve>"
        "<zmn:GM_Surface id=\"S\"><zmn:GM_SurfaceBoundary.exterior><zmn:GM_CompositeCurve.generator idref=\"O\"/>"
        "</zmn:GM_SurfaceBoundary.exterior></zmn:GM_Surface></空間属性>"
        "<主題属性><筆界点><形状 idref=\"A\"/></筆界点><筆><形状 idref=\"S\"/></筆></主題属性>",
        "<座標系>公共座標7系</座標系>");
    // The only geometry is a single point, so its extent is zero in both directions. The map name
    // holds path characters and the sheet corner has an X but no Y.
    seeds["flat.xml"] = zmnfixtures::MapXml(
        "<地図名>../..\\x:y</地図名><空間属性><zmn:GM_Point id=\"A\"><zmn:X>1</zmn:X><zmn:Y>2</zmn:Y></zmn:GM_Point>"
        "</空間属性><主題属性><基準点><形状 idref=\"A\"/></基準点></主題属性>"
        "<図郭><左下座標><zmn:X>1</zmn:X></左下座標></図郭>",
        "<座標系>任意</座標系>");
    corpora["zmn_map_xml"] = seeds;
    corpora["zmn_map_layers"] = seeds;
  }
  {
    // Points whose rows name images that are missing beside the layer, one in another case
    // of no file either: each is looked up in the folder's listing.
    platform::ScopedRecordingUi ui;
    testsupport::TempDir dir;
    Gen points;
    MakePointLayer(points);
    const char* names[] = {"missing.JPG", "Other/none.png", "../up.jpg"};
    // Records count from 1 and the names from 0. The second bound is the length of the name list
    // and must be changed together with it.
    for (int i = 1; i <= points.PointRecordCount() && i <= 3; ++i) {
      // The names are joined to the folder that the CSV is written to, so they lie beside the
      // layer or relative to it; none of these files is created.
      points.GetAttributes(i)->fields[kAttrImageFile] = (dir.path() / names[i - 1]).string();
    }
    const fs::path csv = dir.path() / "missing.csv";
    // If the writer fails, the seed is left out without a message here, but the count of stored
    // files in the test then no longer agrees.
    if (points.WriteAttributeCsv(csv.string(), kCsvNoCoordinates, false) == 1) {
      corpora["attribute_csv"]["missing-images.csv"] =
          Byte(0) + Byte(points.PointRecordCount()) + testsupport::ReadFileBytes(csv);
    }
  }
  {
    // Legend files as the legend window writes them: face names holding commas and quotes.
    testsupport::TempDir dir;
    LegendContent legend;
    legend.title = "凡例, \"北部\"";
    Legend school;
    school.text = "学校";
    school.kind = kLegendMark;
    school.colour = 0x0000FF;
    school.style = 10003;
    // Copied from the first item, so the colour and the other fields are equal; text, kind and
    // style are then replaced.
    Legend field = school;
    field.text = "田, 畑";
    field.kind = kLegendFill;
    field.style = 6;
    legend.items = {school, field};
    const fs::path plain = dir.path() / "plain.txt";
    // The flag at the end is true for this file and false for the next one, which gives both
    // forms.
    if (WriteLegendFile(plain, legend, RECT{5, 6, 105, 206}, true) == kResultSuccess) {
      corpora["legend"]["plain.txt"] = testsupport::ReadFileBytes(plain);
    }
    legend.itemStyle.font.faceName = "Face, \"Odd\"";
    // A face name that is nothing but a separator: unquoted, it would read as two empty fields.
    legend.titleStyle.font.faceName = ",";
    const fs::path odd = dir.path() / "odd.txt";
    if (WriteLegendFile(odd, legend, RECT{1, 2, 3, 4}, false) == kResultSuccess) {
      corpora["legend"]["odd-faces.txt"] = testsupport::ReadFileBytes(odd);
    }
    // Written by hand as one line under the key Legend1, with a single item, unlike the files
    // above that come from the writer.
    corpora["legend"]["legend1.txt"] =
        platform::Cp932FromUtf8("Legend1=h,-12,400,0,128,f,0,16777215,-12,700,0,128,f,0,16777215,1,i,0,255,1,1,2,3,4,1");
  }
  {
    // GPS settings lines: the defaults, and texts with quotes and commas.
    GpsNmea plain;
    corpora["gps_settings"]["defaults.txt"] = plain.FormatSettings();
    GpsNmea odd;
    // The text holds a quote, a comma and a quote, which looks like the boundary between two
    // quoted fields if the quotes are not escaped.
    odd.Settings().pointLayerName = "pts \",\"trk.gpx";
    odd.Settings().lineLayerName = "線";
    odd.Settings().gpxPath = "say \"hi\".gpx";
    odd.Settings().nmeaLogPath = "/tmp/a,b.nmea";
    // Switches both logs on, so the line differs from the defaults in its flags as well as in its
    // texts.
    odd.Settings().gpx = 1;
    odd.Settings().nmeaLog = 1;
    corpora["gps_settings"]["quotes.txt"] = odd.FormatSettings();
  }
  return corpora;
}

// Compares the stored corpora with new ones, or writes them when asked to. Only targets that
// MakeCorpora names are visited, so the folder of a target that has been dropped must be deleted
// by hand.
TEST(SeedCorpus, StoredCorporaAreWhatTheGeneratorsMake) {
  const char* update = std::getenv("VANDRELOK_UPDATE_FUZZ_CORPUS");
  // Only the exact text "1" switches to writing. The null test comes first because a string cannot
  // be made from a null pointer.
  const bool write = update != nullptr && std::string(update) == "1";
  for (const auto& [target, seeds] : MakeCorpora()) {
    const fs::path dir = CorpusDir() / target;
    if (write) {
      // The whole folder is removed before writing, so seeds that no generator makes any more
      // disappear too.
      fs::remove_all(dir);
      fs::create_directories(dir);
    }
    for (const auto& [name, bytes] : seeds) {
      if (write) {
        testsupport::WriteFileBytes(dir / name, bytes);
      } else {
        // A difference is reported and the loop goes on, so one run lists all the files that
        // changed.
        EXPECT_EQ(testsupport::ReadFileBytes(dir / name), bytes)
            << (dir / name) << " differs from its generator; run this test with "
            << "VANDRELOK_UPDATE_FUZZ_CORPUS=1 to write the corpora again";
      }
    }
    // The loop above finds missing or changed seeds but not extra ones. Since file names are
    // unique, an equal count after it means that the folder holds nothing else. The check also
    // runs after writing.
    std::size_t stored = 0;
    std::error_code ec;
    // With the error code a missing folder gives an empty listing instead of an exception, so it
    // shows as a count of 0.
    for (const auto& entry : fs::directory_iterator(dir, ec)) stored += entry.is_regular_file();
    EXPECT_EQ(stored, seeds.size()) << dir << " holds files that no generator makes";
  }
}

}  // namespace
