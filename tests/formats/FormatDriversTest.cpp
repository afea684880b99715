// The drivers of the user layer's own formats, on bytes: what each Identify accepts, that
// what each Write gives reads back and writes again to the very same bytes, and that every
// reader survives its input cut at every length with a result code (and, where the format
// allows a partial result, gives the objects before the cut).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ByteCursor.h"
#include "layers/attrcsv/AttributeCsvFormat.h"
#include "layers/binary/BinaryLayerFormat.h"
#include "layers/generate/GenerateFormat.h"
#include "layers/Gen.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/layers/LayerFixtures.h"

namespace {

using namespace layerfixtures;
namespace binary = formats::binary;
namespace generate = formats::generate;
namespace attrcsv = formats::attrcsv;

struct Fixture {
  const char* name;
  Gen* (*make)(Gen&);
};

const Fixture kFixtures[] = {
    {"points", MakePointLayer},
    {"lines", MakeLineLayer},
    {"polygons", MakePolygonLayer},
    {"texts", MakeTextLayer},
};

// A fixture with texts that stress every writer: CP932 characters, a half-width katakana
// whose byte the binary file's shift must not turn into a terminator, commas, quotes and a
// line break inside a field.
void Make(const Fixture& f, Gen& g) {
  f.make(g);
  GENATR& first = g.Attributes()[1];
  first.fields[kAttrTitle] += "～㎡";
  first.fields[kAttrContent] = "ﾋｶﾘ, \"引用\"\r\n二行目";
  first.fields[kAttrRemarks] = "①";
}

std::string BinaryOf(const Fixture& f) {
  Gen g;
  Make(f, g);
  std::string image;
  binary::Write(g, image, nullptr, false);
  return image;
}

std::string GenerateOf(const Fixture& f) {
  Gen g;
  Make(f, g);
  std::string text;
  generate::Write(g, text);
  return text;
}

std::string CsvOf(const Fixture& f) {
  Gen g;
  Make(f, g);
  std::string csv;
  attrcsv::Write(g, "/nowhere/x.csv", kCsvNoCoordinates, false, csv);
  return csv;
}

// The geometry of a Generate text as the layer's file opening reads it before its CSV.
void ReadGeometry(const std::string& text, Gen& g) {
  ASSERT_EQ(generate::Read(AsBytes(text), g), kResultSuccess);
}

// --- Identify --------------------------------------------------------------------------------

std::string OldHeader(char version) {
  std::string h = "Vandrelok Binary v";
  h += version;
  h += '\0';
  h.resize(48, '\0');
  return h;
}

TEST(FormatDrivers, IdentifyTellsEachFormatFromTheOthers) {
  platform::ScopedRecordingUi ui;
  struct Case {
    std::string bytes;
    bool binary, generate, csv;
    const char* note;
  };
  const Case cases[] = {
      {BinaryOf(kFixtures[0]), true, false, false, "a point image as written"},
      {BinaryOf(kFixtures[2]), true, false, false, "a polygon image as written"},
      {OldHeader('3'), true, false, false, "the oldest version read"},
      {OldHeader('6'), true, false, false, "the newest version read"},
      {OldHeader('2'), false, false, false, "a version before the oldest"},
      {OldHeader('7'), false, false, false, "a version after the newest"},
      {"Vandrelok Binary v", false, false, false, "the magic text without its version"},
      {"Vandrelok Binary 5", false, false, false, "the magic text cut short"},
      {GenerateOf(kFixtures[0]), false, true, false, "point records as written"},
      {GenerateOf(kFixtures[1]), false, true, false, "a line file as written"},
      {GenerateOf(kFixtures[2]), false, true, false, "a polygon file as written"},
      {"END\r\n", false, true, false, "a file of no object is still Generate text"},
      {"\r\n \t\r\n1,139.5,35.5\nend\n", false, true, false, "blank lines first, commas"},
      {"  7\r\n", false, true, false, "an id line"},
      {"1 2 3 4\r\n", false, false, false, "four tokens: no line of the format"},
      {"1 2 x\r\n", false, false, false, "a letter that is no exponent"},
      {"\xEF\xBB\xBF" "1 2 3\r\n", false, false, false, "a byte order mark"},
      {"\r\n  \r\n", false, false, false, "blank lines only"},
      {CsvOf(kFixtures[0]), false, false, true, "a point CSV as written"},
      {CsvOf(kFixtures[3]), false, false, true, "a text layer's CSV as written"},
      {"UserID,a\r\n", false, false, true, "the user id column first"},
      {"userid,a\r\n", false, false, false, "the column name in other letter case"},
      {"ID,UserID\r\n", false, false, false, "the user id column not first"},
      {"", false, false, false, "no bytes"},
  };
  for (const Case& c : cases) {
    const auto bytes = AsBytes(c.bytes);
    EXPECT_EQ(binary::Identify(bytes), c.binary) << c.note;
    EXPECT_EQ(generate::Identify(bytes), c.generate) << c.note;
    EXPECT_EQ(attrcsv::Identify(bytes), c.csv) << c.note;
  }
}

// --- Write(Read(bytes)) == bytes ---------------------------------------------------------------

TEST(FormatDrivers, WhatEachWriterWritesReadsBackToTheSameBytes) {
  platform::ScopedRecordingUi ui;
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(f.name);

    const std::string image = BinaryOf(f);
    binary::LayerImage parsed;
    ASSERT_EQ(binary::Read(AsBytes(image), parsed), kResultSuccess);
    EXPECT_EQ(parsed.version, 5);
    Gen fromImage;
    ASSERT_GT(binary::ReadInto(AsBytes(image), fromImage, nullptr), 0);
    std::string imageAgain;
    binary::Write(fromImage, imageAgain, nullptr, false);
    EXPECT_EQ(imageAgain, image);
    EXPECT_EQ(binary::Read(AsBytes(image + '\0'), parsed), kResultBadFormat) << "a byte too many";

    const std::string text = GenerateOf(f);
    Gen fromText;
    ReadGeometry(text, fromText);
    std::string textAgain;
    ASSERT_EQ(generate::Write(fromText, textAgain), kResultSuccess);
    EXPECT_EQ(textAgain, text);

    // The CSV read onto the geometry read from the Generate text, as a file opens (a text
    // layer comes back as points and becomes texts through its CSV's header).
    const std::string csv = CsvOf(f);
    ASSERT_EQ(attrcsv::Read(AsBytes(csv), fromText, ""), kResultSuccess);
    EXPECT_EQ(fromText.GeometryKind(), parsed.kind);
    std::string csvAgain;
    ASSERT_TRUE(attrcsv::Write(fromText, "/nowhere/x.csv", kCsvNoCoordinates, false, csvAgain));
    EXPECT_EQ(csvAgain, csv);
  }
  EXPECT_TRUE(ui.Texts().empty());
}

// --- Cut at every length ------------------------------------------------------------------------

TEST(FormatDrivers, NoCutBinaryImageIsAnImage) {
  for (const Fixture& f : kFixtures) {
    const std::string image = BinaryOf(f);
    for (std::size_t n = 0; n < image.size(); ++n) {
      binary::LayerImage parsed;
      ASSERT_EQ(binary::Read(AsBytes(image.substr(0, n)), parsed), kResultBadFormat)
          << f.name << " cut at " << n;
    }
  }
}

// The ends of the lines after which a Generate text holds whole objects: after every END
// line, and for points after every record line.
bool IsObjectBoundary(const std::string& text, std::size_t n, bool points) {
  if (n < 2 || text.compare(n - 2, 2, "\r\n") != 0) return false;
  return points || (n >= 5 && text.compare(n - 5, 5, "END\r\n") == 0);
}

TEST(FormatDrivers, CutGenerateTextReadsTheObjectsBeforeTheCutOrIsRefused) {
  platform::ScopedRecordingUi ui;
  for (const Fixture& f : kFixtures) {
    const std::string text = GenerateOf(f);
    const bool points = f.make == MakePointLayer || f.make == MakeTextLayer;
    for (std::size_t n = 0; n < text.size(); ++n) {
      SCOPED_TRACE(std::string(f.name) + " cut at " + std::to_string(n));
      const std::string cut = text.substr(0, n);
      Gen g;
      const ResultCode result = generate::Read(AsBytes(cut), g);
      ASSERT_TRUE(result == kResultSuccess || result == kResultBadFormat || result == kResultNoData)
          << result;
      if (!IsObjectBoundary(text, n, points)) continue;
      // Whole objects before the cut: they are read and written again as they stood.
      ASSERT_EQ(result, kResultSuccess);
      std::string again;
      generate::Write(g, again);
      EXPECT_EQ(again, cut + "END\r\n");
    }
  }
}

// Where a row of the CSV ends: after a line break outside quotes.
bool IsRowBoundary(const std::string& csv, std::size_t n) {
  if (n < 2 || csv.compare(n - 2, 2, "\r\n") != 0) return false;
  std::size_t quotes = 0;
  for (std::size_t i = 0; i < n; ++i) quotes += csv[i] == '"';
  return quotes % 2 == 0;
}

TEST(FormatDrivers, CutAttributeCsvKeepsTheRowsBeforeTheCut) {
  platform::ScopedRecordingUi ui;
  for (const Fixture& f : kFixtures) {
    const std::string text = GenerateOf(f);
    const std::string csv = CsvOf(f);
    Gen whole;
    ReadGeometry(text, whole);
    ASSERT_EQ(attrcsv::Read(AsBytes(csv), whole, ""), kResultSuccess);
    const std::size_t objects = whole.Attributes().size();

    for (std::size_t n = 0; n < csv.size(); ++n) {
      SCOPED_TRACE(std::string(f.name) + " cut at " + std::to_string(n));
      Gen g;
      ReadGeometry(text, g);
      ui.Clear();
      ui.Script({platform::Answer::Yes});  // go on although rows are missing
      ASSERT_EQ(attrcsv::Read(AsBytes(csv.substr(0, n)), g, ""), kResultSuccess);
      ASSERT_EQ(g.Attributes().size(), objects) << "one record per object, whatever was read";
      if (!IsRowBoundary(csv, n)) continue;
      // Complete rows in the cut, the header included: records 1 to rows - 1 are there.
      std::size_t rows = 0;
      for (std::size_t end = 2; end <= n; ++end) rows += IsRowBoundary(csv, end);
      for (std::size_t i = 1; i < objects; ++i) {
        const GENATR expected = i < rows ? whole.Attributes()[i] : GENATR{};
        EXPECT_EQ(g.Attributes()[i].fields, expected.fields) << "record " << i;
      }
    }
  }
}

// A declined question leaves the layer's records as they were.
TEST(FormatDrivers, DeclinedCsvReadChangesNothing) {
  platform::ScopedRecordingUi ui;
  Gen g;
  MakePointLayer(g);
  const std::string before = Picture(g);
  ui.Script({platform::Answer::No});
  const std::string header = platform::Cp932FromUtf8("UserID,タイトル\r\n");
  EXPECT_EQ(attrcsv::Read(AsBytes(header), g, ""), kResultReported);
  EXPECT_EQ(Picture(g), before);
}

}  // namespace
