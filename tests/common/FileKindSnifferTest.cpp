/*
 * Checks the numeric file kind that SniffFileKindFromBytes gives for a file's first bytes and its
 * extension. A table of hand-made inputs fixes the expected kinds, and many of its rows differ
 * from a neighbour by a single byte or cut a signature short. The expectations rest on two line
 * reads: the first ends at a line feed or after 63 bytes, and the second starts where it stopped
 * and settles cases such as map XML and DXF. Two further tests show that later bytes change
 * nothing and that random bytes give a known kind without a message on the recording UI.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "common/FileKindSniffer.h"
#include "platform/UiServices.h"

namespace {

// The span carries the string's own length, so NUL bytes inside the input count as data. It only
// borrows the string, which outlives the call.
int Sniff(const std::string& bytes, const std::string& extension) {
  return SniffFileKindFromBytes(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), extension);
}

const std::string kBom = "\xEF\xBB\xBF";
const std::string kXmlDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

std::string ShapefileHeader() {
  // All bytes start as zero, so the first four become 00 00 27 0A, and 0x27 * 256 + 0x0A = 9994.
  std::string h(100, '\0');
  h[2] = '\x27';
  h[3] = '\x0A';  // file code 9994, big-endian; the line read stops here
  h[24] = '\x01';
  return h;
}

TEST(FileKindSniffer, KindsFromFirstBytes) {
  struct Case {
    // A std::string, because some inputs hold NUL bytes; those rows give an explicit length, as a
    // plain literal would end at its first NUL.
    std::string bytes;
    const char* extension;
    int kind;
    const char* note;
  } const cases[] = {
      {"", ".gen", 0, "nothing to read"},
      {ShapefileHeader(), ".shp", 15, "shapefile file code"},
      {ShapefileHeader(), ".gen", 15, "the extension does not matter for a shapefile"},
      {std::string("\0\0\x27", 3), ".shp", 5, "a header cut before the file code ends"},
      {std::string("\0\0\x27\x0B", 4), ".shp", 5, "another last byte of the code"},
      {"Vandrelok Binary2\n\x01\x02", ".vlt", 2, "own binary file, version 2"},
      {"Vandrelok Binary9", ".gen", 2, "whatever the version digit"},
      {"Vandrelok Binary", ".vlt", 2, "the magic alone"},
      {"Vandrelok Binar", ".vlt", 5, "the magic cut short"},
      {"Vandrelok\nBinary", ".vlt", 5, "a line feed inside the magic ends the line read"},
      {kXmlDecl + "\n<gpx version=\"1.1\">\n", ".gpx", 23, "XML that is no map XML"},
      {kXmlDecl + "\r\n<地図 xmlns=\"x\">\r\n", ".xml", 24, "map XML root on the second line"},
      {kBom + kXmlDecl + "\n<地図>\n", ".xml", 24, "byte-order mark before the declaration"},
      {kBom + kXmlDecl + "\n<gpx>\n", ".xml", 23, "byte-order mark, another second line"},
      {kXmlDecl + "\n <地図>\n", ".xml", 23, "the root must start the line"},
      {kXmlDecl + "\n<地", ".xml", 23, "a second line cut inside the root"},
      {kXmlDecl + "\n", ".gpx", 5, "a declaration without a next line"},
      {kXmlDecl, ".gpx", 5, "a declaration without a line feed"},
      {kXmlDecl + "\n<地図>\n", ".kml", 21, ".kml is KML without reading further"},
      {kBom + kXmlDecl + "\n<地図>\n", ".KML", 21, "the extension in any case"},
      {"<?xml", ".Kml", 21, "the XML start alone"},
      {"<?xm", ".kml", 5, "an XML start cut short is no XML"},
      {kBom, ".xml", 5, "a byte-order mark alone"},
      {kBom + "  0\nSECTION\n", ".dxf", 5, "a byte-order mark before anything else"},
      {kBom + "1,139.5,35.5\n", ".gen", 5, "Generate text with a byte-order mark"},
      {"  0\nSECTION\n  2\nHEADER\n", ".dxf", 19, "DXF group code 0, then SECTION"},
      {"0\r\nSECTION\r\n", ".dxf", 19, "DXF with CR LF"},
      {"-0\nSECTION\n", ".txt", 19, "a signed zero is zero"},
      {"999\nSECTION\n", ".dxf", 5, "the first line is not zero"},
      {"  1\nSECTION\n", ".dxf", 5, "group code 1"},
      {"abc\nSECTION\n", ".gen", 19, "text without digits reads as zero"},
      {"0\nSECTIO", ".dxf", 5, "SECTION cut short"},
      {"0\n", ".dxf", 5, "no second line"},
      {"0\n section\n", ".dxf", 5, "SECTION must start the line, in capitals"},
      {"1,139.7,35.6\n2,139.8,35.7\nEND\n", ".gen", 5, "Generate points"},
      {"\n", ".gen", 5, "one empty line"},
      {std::string(63, ' ') + "SECTION\n", ".dxf", 19,
       "a first line of 63 bytes: the second read continues it"},
      {std::string(62, ' ') + "\nSECTION\n", ".dxf", 19, "62 blanks and a line feed"},
      {kXmlDecl + std::string(63 - kXmlDecl.size(), ' ') + "<地図>\n", ".xml", 24,
       "a first line cut at 63 bytes: the second read starts at its 64th byte"},
      {kXmlDecl + std::string(64 - kXmlDecl.size(), ' ') + "<地図>\n", ".xml", 23,
       "one byte later the second read starts with a blank"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sniff(c.bytes, c.extension), c.kind) << c.note;
  }
}

TEST(FileKindSniffer, OnlyTheFirstBytesCount) {
  // Anything beyond the two line reads is ignored, so callers may pass a whole file.
  std::string dxf = std::string(63, ' ') + "SECTION\n";
  EXPECT_EQ(Sniff(dxf + std::string(100000, 'x'), ".dxf"), 19);
  // The first read takes 63 of the 200 zeros and the second starts at the 64th, so SECTION is
  // never reached although it starts the second line of the text.
  std::string longLine(200, '0');
  EXPECT_EQ(Sniff(longLine + "\nSECTION\n", ".dxf"), 5);  // the second read is still zeros
}

TEST(FileKindSniffer, HostileBytesGiveAKindAndNoMessage) {
  platform::ScopedRecordingUi ui;
  // The fixed seed makes each run use the same inputs, so a failing round number can be
  // reproduced.
  std::mt19937 random(20240611);
  for (int round = 0; round < 2000; ++round) {
    // Lengths run from 0 to 159, which covers empty input as well as inputs longer than both line
    // reads.
    std::string bytes(random() % 160, '\0');
    // About one byte in four is a line feed, so short lines are common and the second read gets
    // varied data too.
    for (char& b : bytes) b = static_cast<char>(random() % 4 == 0 ? '\n' : random());
    const int kind = Sniff(bytes, ".gen");
    // KML, kind 21, is left out because the extension here is .gen.
    EXPECT_TRUE(kind == 0 || kind == 2 || kind == 5 || kind == 15 || kind == 19 ||
                kind == 23 || kind == 24)
        << round;
    // Checks both directions: empty input gives 0, and input with at least one byte never does.
    EXPECT_EQ(kind == 0, bytes.empty());
  }
  EXPECT_TRUE(ui.shown().empty());
}

}  // namespace
