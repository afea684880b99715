/*
 * Checks the bitmap class from creation and colour tables to .bmp files, QImage conversion and
 * drawing. Test pictures come from position formulas, are packed into the pixel block by writers
 * in the test itself and are compared through ExpectedColor, so swapped rows, columns or channels
 * show up. PIL and ImageMagick act as outside readers and writers of files, while damaged files
 * are built byte by byte to pin down the result codes. Tests that expect a refusal first give the
 * object an image, so they can see what is left of it.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRect>

#include <cstdint>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/Messages.h"
#include "raster/CDib.h"
#include "tests/support/TestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t Rgb(int r, int g, int b) {
  // Red sits in the low byte, as in a COLORREF: Rgb(1, 2, 3) is 0x030201.
  return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) |
         (static_cast<std::uint32_t>(b) << 16);
}

// Test-side pixel writers: they pack pixels the way the .bmp layout is defined (rows bottom
// first, most significant bits first), independently of the class under test.
void PutIndex(CDib& dib, int x, int y, int index) {
  // Row 0 of the picture is the last row in memory, so y counts back from Height() - 1. Stride
  // includes the padding at the end of each row.
  std::uint8_t* row = dib.Pixels().data() + static_cast<std::size_t>(dib.Height() - 1 - y) * dib.Stride();
  switch (dib.BitsPerPixel()) {
    case 1:
      // Clears the pixel's bit before setting it, leaving the seven neighbours alone. For x = 10
      // that is bit 0x20 of byte 1.
      row[x / 8] = static_cast<std::uint8_t>((row[x / 8] & ~(0x80 >> (x % 8))) | (index ? 0x80 >> (x % 8) : 0));
      break;
    case 4:
      // Two pixels share a byte, the even x in the high half: x = 3 is the low half of byte 1.
      row[x / 2] = static_cast<std::uint8_t>(x % 2 ? (row[x / 2] & 0xF0) | index
                                                   : (row[x / 2] & 0x0F) | (index << 4));
      break;
    default: row[x] = static_cast<std::uint8_t>(index);
  }
}

void PutRgb(CDib& dib, int x, int y, std::uint32_t color) {
  const int bytes = dib.BitsPerPixel() / 8;
  std::uint8_t* p = dib.Pixels().data() + static_cast<std::size_t>(dib.Height() - 1 - y) * dib.Stride() + x * bytes;
  // Pixels are stored blue, green, red, the reverse of the byte order in color, so the top byte
  // goes first. At 32 bits the fourth byte is left as it is.
  p[0] = static_cast<std::uint8_t>(color >> 16);
  p[1] = static_cast<std::uint8_t>(color >> 8);
  p[2] = static_cast<std::uint8_t>(color);
}

// Pixel pictures the tests draw: an index or colour from the position, so that rows and
// columns cannot be mixed up without the comparison noticing.
int IndexAt(int x, int y, int bits) { return (x * 3 + y * 5) % (1 << bits); }
// Red follows x alone and green y alone, so a swap of the axes or channels changes the colour.
// Pixel (2, 1) is red 74, green 71, blue 33.
std::uint32_t ColorAt(int x, int y) { return Rgb((x * 37) % 256, (y * 71) % 256, (x * y * 13 + 7) % 256); }
RgbQuad TableEntry(int i) {
  // The fields run blue, green, red. Green is 255 - i, so no two of the 256 entries are equal and
  // a wrong index gives a wrong colour. Entry 1 is blue 29, green 254, red 94.
  return RgbQuad{static_cast<std::uint8_t>((i * 29) % 256), static_cast<std::uint8_t>(255 - i),
                 static_cast<std::uint8_t>((i * 83 + 11) % 256), 0};
}

CDib MakePicture(int width, int height, int bits) {
  CDib dib;
  EXPECT_TRUE(dib.Create(width, height, bits));
  if (bits <= 8) {
    std::vector<RgbQuad> table;
    for (int i = 0; i < (1 << bits); ++i) table.push_back(TableEntry(i));
    dib.SetColorTable(table);
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Up to 8 bits a pixel is an index into the table set above; beyond that it holds the colour
      // itself.
      if (bits <= 8) PutIndex(dib, x, y, IndexAt(x, y, bits));
      else PutRgb(dib, x, y, ColorAt(x, y));
    }
  }
  return dib;
}

std::uint32_t ExpectedColor(int x, int y, int bits) {
  if (bits > 8) return ColorAt(x, y);
  // Goes through the same index and table formulas as MakePicture, so the expected colour never
  // passes through the class under test.
  const RgbQuad q = TableEntry(IndexAt(x, y, bits));
  return Rgb(q.red, q.green, q.blue);
}

// PIL's view of a .bmp: "mode rawmode width height", the palette as numbers, then the RGB
// pixels row by row, top first, as 0xRRGGBB decimals.
struct PilView {
  std::string mode, rawmode;
  int width = 0, height = 0;
  std::vector<int> palette;
  std::vector<std::uint32_t> pixels;  // COLORREF
};

// PIL's views of several files, read by one run of the interpreter (its start-up is the
// expensive part); false when it fails or reports fewer files.
bool ReadWithPil(const std::vector<std::filesystem::path>& files, std::vector<PilView>& views) {
  // Prints three lines per file: mode and size, palette, pixels. The reading loop below depends on
  // that order and on one print for each line.
  const char* program =
      "import sys\n"
      "from PIL import Image\n"
      "for name in sys.argv[1:]:\n"
      "    im = Image.open(name)\n"
      "    print(im.mode, im.tile[0][3][0] if isinstance(im.tile[0][3], tuple) else im.tile[0][3], im.size[0], im.size[1])\n"
      "    print(' '.join(str(v) for v in (im.getpalette() or [])))\n"
      "    rgb = im.convert('RGB')\n"
      "    print(' '.join(str(r | (g << 8) | (b << 16)) for (r, g, b) in rgb.getdata()))\n";
  std::vector<std::string> args;
  for (const auto& file : files) args.push_back(file.string());
  const testsupport::CommandResult r = testsupport::RunPython(program, args);
  // A file that PIL cannot open ends the script with an error, so one bad file fails the whole
  // batch.
  if (r.exitCode != 0) return false;
  std::istringstream lines(r.out);
  views.assign(files.size(), PilView{});
  for (PilView& view : views) {
    std::string line;
    if (!std::getline(lines, line)) return false;
    std::istringstream head(line);
    head >> view.mode >> view.rawmode >> view.width >> view.height;
    // A true-colour image has no palette, but its empty line is still there and must be read, or
    // the pixels would be taken for the palette.
    std::getline(lines, line);
    std::istringstream pal(line);
    for (int v; pal >> v;) view.palette.push_back(v);
    std::getline(lines, line);
    std::istringstream px(line);
    for (std::uint32_t v; px >> v;) view.pixels.push_back(v);
  }
  return true;
}

// One ImageMagick file to make: the convert arguments that draw it and the output (format
// prefix and path, "BMP3:/tmp/x.bmp").
struct ConvertJob {
  std::vector<std::string> args;
  std::string output;
};

// Makes every file with one run of convert: each job in its own parentheses, so that its
// settings stay its own, written where it ends. The files are those separate runs make.
bool ConvertAll(const std::vector<ConvertJob>& jobs) {
  std::vector<std::string> argv = {"convert", "-respect-parentheses"};
  for (const ConvertJob& job : jobs) {
    argv.push_back("(");
    argv.insert(argv.end(), job.args.begin(), job.args.end());
    argv.insert(argv.end(), {"-write", job.output, ")"});
  }
  // convert insists on a final output. The files have already been written inside the parentheses,
  // so this last result is thrown away.
  argv.push_back("null:");
  return testsupport::Run(argv).exitCode == 0;
}

// ImageMagick's verbose report of a file.
std::string Identify(const std::filesystem::path& file) {
  return testsupport::Run({"identify", "-verbose", file.string()}).out;
}

std::string Field(const std::string& report, const std::string& name) {
  // Finds the first line holding the name after optional indentation and captures the rest of that
  // line. The name goes into the pattern as it is, so it must not contain regex characters. A
  // missing field gives an empty string, which then fails the comparison.
  const std::regex re("\\n\\s*" + name + ": ([^\\n]*)");
  std::smatch m;
  return std::regex_search(report, m, re) ? m[1].str() : std::string();
}

void ExpectSamePixels(const CDib& dib, const std::vector<std::uint32_t>& expected, int width,
                      int height, const std::string& note) {
  // A fatal assertion leaves only this helper, not the calling test. It is needed here because the
  // loops below index expected by width and height.
  ASSERT_EQ(dib.Width(), width) << note;
  ASSERT_EQ(dib.Height(), height) << note;
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(width * height)) << note;
  int wrong = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The counter goes up for each wrong pixel, but only the first five are reported one by one;
      // the total is checked at the end.
      if (dib.GetPixelColor(x, y) != expected[static_cast<std::size_t>(y * width + x)] && wrong++ < 5) {
        ADD_FAILURE() << note << ": pixel " << x << "," << y << " is " << std::hex
                      << dib.GetPixelColor(x, y) << " not " << expected[static_cast<std::size_t>(y * width + x)];
      }
    }
  }
  EXPECT_EQ(wrong, 0) << note;
}

TEST(CDib, CreateAcceptsOnlyTheFiveDepths) {
  struct Case {
    int bits;
    bool ok;
    std::uint32_t colours;
  } const cases[] = {{1, true, 2},   {4, true, 16},  {8, true, 256}, {24, true, 0},
                     {32, true, 0},  {16, false, 0}, {2, false, 0},  {0, false, 0},
                     {-8, false, 0}, {64, false, 0}};
  for (const Case& c : cases) {
    CDib dib;
    // Starts from a 3 x 2 image, so that a refused depth can be seen to leave it in place.
    ASSERT_TRUE(dib.Create(3, 2, 24));
    EXPECT_EQ(dib.Create(13, 7, c.bits), c.ok) << c.bits;
    const BitmapInfoHeader h = dib.Header();
    if (!c.ok) {
      EXPECT_EQ(h.width, 3) << "the old image stays for " << c.bits;
      continue;
    }
    // Sizes from the layout: rows padded to 32 bits, 4 bytes per table entry.
    const std::uint32_t stride = ((c.bits * 13 + 31) / 32) * 4;
    EXPECT_EQ(h.size, 40u);
    EXPECT_EQ(h.width, 13);
    EXPECT_EQ(h.height, 7);
    EXPECT_EQ(h.planes, 1);
    EXPECT_EQ(h.compression, 0u);
    EXPECT_EQ(h.clrUsed, c.colours);
    EXPECT_EQ(h.sizeImage, stride * 7);
    EXPECT_EQ(h.xPelsPerMeter, 0);
    // The packed block is the 40-byte header, the table and the rows, one after the other. At 8
    // bits that is 40 + 1024 + 16 * 7 = 1176 bytes.
    EXPECT_EQ(dib.PackedBlock().size(), 40 + 4 * c.colours + stride * 7);
    EXPECT_EQ(CDib::GetPackedSize(h), 40 + 4 * c.colours + stride * 7);
  }
  CDib dib;
  EXPECT_FALSE(dib.Create(0, 5, 8));
  EXPECT_FALSE(dib.Create(5, -1, 8));
  EXPECT_FALSE(dib.Create(1 << 30, 1 << 30, 24)) << "beyond what a .bmp can hold";
  // Three refused calls on a new object must leave it empty, and Free then returns false as there
  // is nothing to release.
  EXPECT_TRUE(dib.IsEmpty());
  EXPECT_FALSE(dib.Free());
}

TEST(CDib, CreateBlankFillsWithWhiteOrTheBrightestEntry) {
  // The fill byte repeats the chosen index over the pixels it holds: entry 15 at 4 bits gives
  // 0xFF, entry 2 gives 0x22. In the 8-bit row entries 1 and 2 have the same three values in
  // another order, so they tie and the lower index is taken.
  struct Case {
    int bits;
    std::vector<RgbQuad> table;  // the format's table; the rest stays black
    int blankBits;
    std::uint8_t fillByte;
    const char* note;
  } const cases[] = {
      {4, {{0, 0, 0, 0}, {10, 10, 10, 0}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
           {255, 255, 255, 0}},
       4, 0xFF, "white is entry 15 of a 4-bit table"},
      {1, {{255, 255, 255, 0}, {0, 0, 0, 0}}, 1, 0x00, "white is entry 0 of a 1-bit table"},
      {1, {{0, 0, 0, 0}, {255, 255, 255, 0}}, 1, 0xFF, "white is entry 1 of a 1-bit table"},
      {8, {{0, 0, 0, 0}, {200, 10, 10, 0}, {10, 10, 200, 0}, {70, 70, 70, 0}}, 8, 1,
       "no white: the first of the brightest entries"},
      {4, {{0, 0, 0, 0}, {1, 1, 1, 0}, {255, 255, 255, 0}, {255, 255, 255, 0}}, 4, 0x22,
       "the first white entry, repeated in both halves of each byte"},
      {32, {}, 24, 0xFF, "a 32-bit image gives a white 24-bit image"},
      {24, {}, 24, 0xFF, "24 bits stay 24"},
  };
  for (const Case& c : cases) {
    CDib format;
    ASSERT_TRUE(format.Create(2, 2, c.bits));
    format.SetColorTable(c.table);
    CDib blank;
    ASSERT_TRUE(blank.CreateBlank(9, 3, format)) << c.note;
    EXPECT_EQ(blank.BitsPerPixel(), c.blankBits) << c.note;
    EXPECT_EQ(blank.Width(), 9);
    EXPECT_EQ(blank.Height(), 3);
    // Pixels() includes the row padding, so that must carry the fill byte as well: at 24 bits, 9
    // pixels use 27 of 28 bytes.
    for (std::uint8_t b : blank.Pixels()) {
      ASSERT_EQ(b, c.fillByte) << c.note;
    }
    for (std::size_t i = 0; i < c.table.size(); ++i) {
      EXPECT_EQ(blank.GetColor(static_cast<int>(i)).red, c.table[i].red) << c.note;
    }
  }
  // An empty bitmap has no format to take over, so nothing can be created from it.
  CDib empty, blank;
  EXPECT_FALSE(blank.CreateBlank(4, 4, empty));
}

TEST(CDib, ReplaceColorChangesOnlyTheFirstMatch) {
  CDib dib;
  ASSERT_TRUE(dib.Create(4, 4, 4));
  const std::vector<RgbQuad> table = {{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 0, 0}, {0, 0, 255, 0}};
  dib.SetColorTable(table);
  // A copy of the whole block, so that a stray write to the header or the pixels would be noticed
  // as well as one to the table.
  const std::vector<std::uint8_t> before(dib.PackedBlock().begin(), dib.PackedBlock().end());
  // The new colour comes first and the one to look for second; Rgb(9, 9, 9) is not in the table.
  dib.ReplaceColor(Rgb(1, 2, 3), Rgb(9, 9, 9));
  EXPECT_TRUE(std::equal(before.begin(), before.end(), dib.PackedBlock().begin()))
      << "a colour not in the table changes nothing";

  dib.ReplaceColor(Rgb(10, 20, 30), Rgb(0, 0, 0));
  EXPECT_EQ(dib.GetColor(0).red, 10);
  EXPECT_EQ(dib.GetColor(0).green, 20);
  EXPECT_EQ(dib.GetColor(0).blue, 30);
  EXPECT_EQ(dib.GetColor(2).red, 0) << "the second black entry stays";
  // Entry 3 was given as {0, 0, 255, 0}, blue first, so its red is 255 and Rgb(255, 0, 0) finds
  // it.
  dib.ReplaceColor(Rgb(0, 0, 0), Rgb(255, 0, 0));
  EXPECT_EQ(dib.GetColor(3).red, 0) << "COLORREF red is the low byte";
}

TEST(CDib, AttachCompletesTheColourCountAndRefusesBrokenBlocks) {
  CDib source = MakePicture(5, 3, 8);
  std::vector<std::uint8_t> block(source.PackedBlock().begin(), source.PackedBlock().end());
  // Bytes 32 to 35 of the info header hold the number of table entries. Zero stands for a full
  // table, which at 8 bits means 256, and Attach is expected to fill that in.
  block[32] = block[33] = block[34] = block[35] = 0;  // colour count 0 in the header

  CDib dib;
  ASSERT_TRUE(dib.Create(2, 2, 1));
  // Attach hands back the block it replaces: a 40-byte header, two table entries of 4 bytes and
  // two rows padded to 4 bytes, 56 in all.
  std::vector<std::uint8_t> previous = dib.Attach(block);
  EXPECT_EQ(previous.size(), 40u + 8 + 8) << "the 2 x 2 one-bit block comes back";
  EXPECT_EQ(dib.ColorCount(), 256);
  EXPECT_EQ(dib.GetPixelColor(4, 2), ExpectedColor(4, 2, 8));

  // Offsets count from the start of the info header, as a packed block has no file header in
  // front.
  struct Case {
    std::size_t offset;
    std::uint8_t value;
    const char* note;
  } const broken[] = {
      {0, 12, "an OS/2 header size"},  {12, 0, "no planes"},  {14, 16, "16 bits per pixel"},
      {16, 1, "compressed"},           {4, 0, "width 0"},     {32, 7, "a short colour count"},
  };
  for (const Case& c : broken) {
    std::vector<std::uint8_t> bad = block;
    bad[c.offset] = c.value;
    // Clears the next byte too, so the patch sets a 16-bit little-endian value. That is enough for
    // the 32-bit fields as well, whose upper bytes are already zero.
    bad[c.offset + 1] = 0;
    CDib target = MakePicture(3, 3, 24);
    target.Attach(bad);
    // Unlike a failed ReadBmp, a refused Attach does not keep the earlier 3 x 3 image: the object
    // ends up empty.
    EXPECT_TRUE(target.IsEmpty()) << c.note;
  }
  std::vector<std::uint8_t> cut = block;
  // The last byte is only row padding, yet the block must be refused without it.
  cut.resize(cut.size() - 1);
  dib.Attach(cut);
  EXPECT_TRUE(dib.IsEmpty()) << "a block shorter than its header says";
}

TEST(CDib, WrittenFilesReadByPilAndImageMagick) {
  if (!testsupport::HaveTool("identify")) GTEST_SKIP() << "ImageMagick is not installed";
  testsupport::TempDir dir;
  struct Case {
    int bits;
    const char* pilMode;
    const char* pilRawmode;
    const char* imClass;
    const char* imDepth;  // ImageMagick's "bits of the file / bits per channel"
  } const cases[] = {
      {1, "P", "P;1", "PseudoClass", "1/8-bit"},  {4, "P", "P;4", "PseudoClass", "4/8-bit"},
      {8, "P", "P", "PseudoClass", "8-bit"},      {24, "RGB", "BGR", "DirectClass", "8-bit"},
      {32, "RGB", "BGRX", "DirectClass", "8-bit"},
  };
  const int width = 13, height = 7;  // odd sizes, so that every row carries padding
  auto fileOf = [&dir](const Case& c) { return dir / ("w" + std::to_string(c.bits) + ".bmp"); };
  std::vector<std::filesystem::path> files;
  for (const Case& c : cases) {
    const std::string note = std::to_string(c.bits) + " bits";
    const CDib dib = MakePicture(width, height, c.bits);
    files.push_back(fileOf(c));
    // The files are all written before any is read, so that a single interpreter run can look at
    // the whole set.
    ASSERT_EQ(dib.WriteBmp(files.back()), kResultSuccess) << note;
  }
  std::vector<PilView> views;
  ASSERT_TRUE(ReadWithPil(files, views));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const std::string note = std::to_string(c.bits) + " bits";
    const auto& file = files[i];
    const PilView& pil = views[i];
    EXPECT_EQ(pil.mode, c.pilMode) << note;
    EXPECT_EQ(pil.rawmode, c.pilRawmode) << note;
    EXPECT_EQ(pil.width, width);
    EXPECT_EQ(pil.height, height);
    if (c.bits <= 8) {
      // Three numbers per entry: 3 << 1 = 6 at one bit, 3 << 8 = 768 at eight bits.
      ASSERT_EQ(pil.palette.size(), 3u << c.bits) << note;
      for (int i = 0; i < (1 << c.bits); ++i) {
        EXPECT_EQ(pil.palette[3 * i], TableEntry(i).red) << note << " entry " << i;
        EXPECT_EQ(pil.palette[3 * i + 1], TableEntry(i).green) << note << " entry " << i;
        EXPECT_EQ(pil.palette[3 * i + 2], TableEntry(i).blue) << note << " entry " << i;
      }
    }
    std::vector<std::uint32_t> expected;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) expected.push_back(ExpectedColor(x, y, c.bits));
    // Both lists run row by row from the top, so a file written upside down would fail here.
    EXPECT_EQ(pil.pixels, expected) << note;

    const std::string report = Identify(file);
    EXPECT_EQ(Field(report, "Geometry"), "13x7+0+0") << note;
    EXPECT_EQ(Field(report, "Class"), c.imClass) << note;
    EXPECT_EQ(Field(report, "Depth"), c.imDepth) << note;
    if (c.bits <= 8) {
      EXPECT_EQ(Field(report, "Colormap entries"), std::to_string(1 << c.bits)) << note;
    }
  }
}

// Runs PIL programs that each write the file named by argv[1], given as pairs of program and
// file, in one interpreter.
constexpr const char* kRunPilMakers =
    "import sys\n"
    "pairs = sys.argv[1:]\n"
    "for program, name in zip(pairs[0::2], pairs[1::2]):\n"
    "    sys.argv = [sys.argv[0], name]\n"
    "    exec(program, {'__name__': '__main__'})\n";

TEST(CDib, ReadsFilesMadeByImageMagickAndPil) {
  if (!testsupport::HaveTool("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  testsupport::TempDir dir;
  struct Case {
    std::vector<std::string> makeArgs;  // convert arguments before the output file
    const char* pilProgram;             // or a PIL program writing argv[1]
    int bits;
    const char* note;
  } const cases[] = {
      {{"-size", "9x4", "pattern:checkerboard", "-monochrome"}, nullptr, 1, "ImageMagick one-bit"},
      {{"-size", "13x7", "gradient:red-blue", "-colors", "5", "-type", "Palette"}, nullptr, 4,
       "ImageMagick 16-colour palette"},
      {{"-size", "17x60", "gradient:red-blue", "-type", "Palette"}, nullptr, 8,
       "ImageMagick 256-colour palette"},
      {{"-size", "13x7", "gradient:yellow-navy"}, nullptr, 24, "ImageMagick true colour"},
      {{}, "import sys\nfrom PIL import Image\n"
           "im = Image.new('P', (7, 3))\n"
           "im.putpalette([255,0,0, 0,255,0, 0,0,255, 10,20,30, 200,100,50])\n"
           "im.putpixel((1, 1), 3); im.putpixel((2, 0), 4); im.putpixel((6, 2), 2)\n"
           "im.save(sys.argv[1])\n",
       8, "PIL palette of 5 entries in an 8-bit file"},
      {{}, "import sys\nfrom PIL import Image\n"
           "im = Image.new('RGB', (5, 4))\n"
           "im.putdata([((x * 50) % 256, (y * 60) % 256, (x * y * 9) % 256) for y in range(4) for x in range(5)])\n"
           "im.save(sys.argv[1])\n",
       24, "PIL true colour"},
  };
  std::vector<std::filesystem::path> files;
  std::vector<ConvertJob> jobs;
  std::vector<std::string> pilMakers;  // program, file, program, file ...
  for (const Case& c : cases) {
    // The name takes the list's size before the new element is added, giving in0.bmp, in1.bmp and
    // so on. Files stay in the order of the cases, which lets one index serve cases, files and
    // views below.
    files.push_back(dir / ("in" + std::to_string(files.size()) + ".bmp"));
    // A null program means the file comes from ImageMagick; otherwise the PIL script is queued
    // together with its output path.
    if (c.pilProgram) {
      pilMakers.insert(pilMakers.end(), {c.pilProgram, files.back().string()});
    } else {
      std::vector<std::string> args = c.makeArgs;
      // Without this a palette image could be written run-length encoded, which ReadBmp refuses.
      // The BMP3 prefix asks for the plain 40-byte info header for the same reason.
      args.insert(args.end(), {"-compress", "None"});
      jobs.push_back({args, "BMP3:" + files.back().string()});
    }
  }
  ASSERT_TRUE(ConvertAll(jobs)) << "ImageMagick";
  ASSERT_EQ(testsupport::RunPython(kRunPilMakers, pilMakers).exitCode, 0) << "PIL";
  std::vector<PilView> views;
  ASSERT_TRUE(ReadWithPil(files, views));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const auto& file = files[i];
    const PilView& pil = views[i];
    CDib dib;
    ASSERT_EQ(dib.ReadBmp(file), kResultSuccess) << c.note;
    EXPECT_EQ(dib.BitsPerPixel(), c.bits) << c.note;
    // The table is always full at palette depths, even when the file holds fewer entries, as with
    // the 5-entry PIL palette.
    EXPECT_EQ(dib.ColorCount(), c.bits <= 8 ? 1 << c.bits : 0) << c.note;
    ExpectSamePixels(dib, pil.pixels, pil.width, pil.height, c.note);

    BmpInfo info;
    // The static header reader must agree with the full read on size and depth.
    ASSERT_EQ(CDib::ReadBmpInfo(file, info), kResultSuccess) << c.note;
    EXPECT_EQ(info.width, pil.width);
    EXPECT_EQ(info.height, pil.height);
    EXPECT_EQ(info.bitsPerPixel, c.bits);
  }
}

TEST(CDib, RefusesOs2AndRunLengthFiles) {
  if (!testsupport::HaveTool("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  testsupport::TempDir dir;
  struct Case {
    std::vector<std::string> args;
    const char* note;
  } const cases[] = {
      {{"-size", "13x7", "gradient:red-blue", "BMP2:"}, "OS/2 12-byte header"},
      {{"-size", "3x2", "xc:red", "-type", "Palette", "BMP2:"}, "tiny OS/2 file"},
      {{"-size", "13x7", "gradient:red-blue", "-type", "Palette", "-compress", "RLE", "BMP3:"},
       "run-length encoded"},
      {{"-size", "13x7", "gradient:red-blue", "BMP:"}, "a later, longer info header"},
  };
  std::vector<std::filesystem::path> files;
  std::vector<ConvertJob> jobs;
  for (const Case& c : cases) {
    files.push_back(dir / ("r" + std::to_string(files.size()) + ".bmp"));
    // The last argument of a case is the format prefix. It is split off and joined to the path,
    // giving for instance "BMP2:" followed by the file name, and the others draw the picture.
    jobs.push_back({{c.args.begin(), c.args.end() - 1}, c.args.back() + files.back().string()});
  }
  ASSERT_TRUE(ConvertAll(jobs)) << "ImageMagick";
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const auto& file = files[i];
    // None of the files is 2 pixels wide, so a width of 2 afterwards shows that nothing was taken
    // over.
    CDib dib = MakePicture(2, 2, 24);
    EXPECT_EQ(dib.ReadBmp(file), kResultBadFormat) << c.note;
    EXPECT_EQ(dib.Width(), 2) << c.note << ": the previous image stays";
    BmpInfo info;
    EXPECT_EQ(CDib::ReadBmpInfo(file, info), kResultBadFormat) << c.note;
  }
}

// Little-endian field writers for the damaged files.
void Set16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Set32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A valid 8-bit 6 x 3 file with a 4-entry table, built byte by byte from the file layout.
Bytes SmallPaletteFile() {
  // A 14-byte file header, a 40-byte info header, 4 table entries of 4 bytes and 3 rows of 6
  // pixels padded to 8 bytes: 94 bytes, with the pixels starting at 70. The damaged cases patch
  // this layout by offset, so moving a field here means changing them too.
  Bytes b(14 + 40 + 16 + 8 * 3, 0);
  b[0] = 'B';
  b[1] = 'M';
  Set32(b, 2, static_cast<std::uint32_t>(b.size()));
  Set32(b, 10, 14 + 40 + 16);
  Set32(b, 14, 40);
  Set32(b, 18, 6);
  Set32(b, 22, 3);
  Set16(b, 26, 1);
  Set16(b, 28, 8);
  Set32(b, 34, 24);
  Set32(b, 46, 4);
  // The third byte of an entry is red, so the entries are red 0, 60, 120 and 180.
  for (int i = 0; i < 4; ++i) b[54 + 4 * i + 2] = static_cast<std::uint8_t>(60 * i);  // red ramp
  for (int i = 0; i < 24; ++i) b[70 + i] = static_cast<std::uint8_t>(i % 4);
  return b;
}

// A valid 24-bit 2 x 2 file.
Bytes SmallTrueColourFile() {
  // There is no table, so the pixels start at 54. Two pixels take 6 bytes, padded to 8, which
  // makes the file 70 bytes long.
  Bytes b(14 + 40 + 8 * 2, 0);
  b[0] = 'B';
  b[1] = 'M';
  Set32(b, 2, static_cast<std::uint32_t>(b.size()));
  Set32(b, 10, 54);
  Set32(b, 14, 40);
  Set32(b, 18, 2);
  Set32(b, 22, 2);
  Set16(b, 26, 1);
  Set16(b, 28, 24);
  for (std::size_t i = 54; i < b.size(); ++i) b[i] = 0x7F;
  return b;
}

TEST(CDib, DamagedFilesGiveResultCodes) {
  struct Case {
    const char* note;
    Bytes bytes;
    ResultCode expected;
  };
  std::vector<Case> cases;
  auto damaged = [&](const char* note, Bytes b, ResultCode expected) {
    cases.push_back({note, std::move(b), expected});
  };
  const Bytes pal = SmallPaletteFile();
  const Bytes rgb = SmallTrueColourFile();
  // These helpers take the file by value and return the changed copy, so pal and rgb stay intact
  // and patches can be nested.
  auto with32 = [](Bytes b, std::size_t at, std::uint32_t v) { Set32(b, at, v); return b; };
  auto with16 = [](Bytes b, std::size_t at, std::uint16_t v) { Set16(b, at, v); return b; };
  auto cut = [](Bytes b, std::size_t n) { b.resize(n); return b; };

  // Every prefix of a good file is a short read: headers, table or pixels cut off.
  for (std::size_t n = 0; n < pal.size(); ++n) damaged("truncated palette file", cut(pal, n), kResultReadFailed);
  for (std::size_t n = 0; n < rgb.size(); ++n) damaged("truncated true-colour file", cut(rgb, n), kResultReadFailed);
  // Stored low byte first, this makes the file begin with the letters PM.
  damaged("not BM", with16(pal, 0, 0x4D50), kResultBadFormat);
  damaged("OS/2 header size", with32(pal, 14, 12), kResultBadFormat);
  damaged("version 5 header size", with32(pal, 14, 124), kResultBadFormat);
  damaged("header size 0", with32(pal, 14, 0), kResultBadFormat);
  damaged("RLE8", with32(pal, 30, 1), kResultBadFormat);
  damaged("RLE4", with32(pal, 30, 2), kResultBadFormat);
  damaged("bit fields", with32(rgb, 30, 3), kResultBadFormat);
  damaged("16 bits per pixel", with16(rgb, 28, 16), kResultBadFormat);
  damaged("0 bits per pixel", with16(rgb, 28, 0), kResultBadFormat);
  damaged("0 planes", with16(pal, 26, 0), kResultBadFormat);
  damaged("width 0", with32(pal, 18, 0), kResultBadFormat);
  // As a signed number this is -6. Only the height may be negative, where the sign means that the
  // top row comes first.
  damaged("negative width", with32(pal, 18, 0xFFFFFFFA), kResultBadFormat);
  damaged("height 0", with32(pal, 22, 0), kResultBadFormat);
  // This value has no positive counterpart in 32 bits, so it cannot be turned into a row count by
  // changing its sign.
  damaged("most negative height", with32(pal, 22, 0x80000000), kResultBadFormat);
  damaged("width and height beyond a 4 GB file", with32(with32(rgb, 18, 0x7FFFFFFF), 22, 0x7FFFFFFF),
          kResultBadFormat);
  // The header is well formed and only the data is lacking: 100000 rows of 8 bytes are announced
  // and 16 bytes are there. That separates a failed read from a bad format.
  damaged("huge height, pixels missing", with32(rgb, 22, 100000), kResultReadFailed);
  damaged("huge width, pixels missing", with32(pal, 18, 1000000), kResultReadFailed);
  damaged("huge top-down height, pixels missing", with32(rgb, 22, static_cast<std::uint32_t>(-100000)),
          kResultReadFailed);
  damaged("257 colours in an 8-bit file", with32(pal, 46, 257), kResultBadFormat);
  damaged("3 colours in a 1-bit file", with16(with32(pal, 46, 3), 28, 1), kResultBadFormat);
  // With 256 entries the table alone needs 1024 bytes, but only 40 follow the headers.
  damaged("all 256 colours said, 4 there", with32(with32(pal, 46, 256), 10, 0), kResultReadFailed);
  // In 32-bit arithmetic 54 + 4 * 0xFFFFFFFF would wrap round to 50, a position within the file.
  // The expected failure shows that the size must be worked out without wrapping.
  damaged("huge colour count, 24 bits, no pixel offset", with32(with32(rgb, 46, 0xFFFFFFFF), 10, 0),
          kResultReadFailed);
  damaged("pixel offset beyond the file", with32(pal, 10, 5000), kResultReadFailed);
  damaged("pixel offset at the last byte", with32(pal, 10, static_cast<std::uint32_t>(pal.size() - 1)),
          kResultReadFailed);
  damaged("largest pixel offset", with32(pal, 10, 0xFFFFFFFF), kResultReadFailed);
  // An offset below 54 would have the pixels overlap the headers, which is a contradiction in the
  // file and not missing data.
  damaged("pixel offset inside the headers", with32(pal, 10, 20), kResultBadFormat);
  damaged("the good palette file", pal, kResultSuccess);
  damaged("the good true-colour file", rgb, kResultSuccess);
  // The size field in the file header is not relied on: a wrong value there does not stop the
  // read.
  damaged("file size field wrong", with32(pal, 2, 3), kResultSuccess);
  damaged("trailing bytes", [&] { Bytes b = pal; b.resize(b.size() + 9, 0xEE); return b; }(), kResultSuccess);

  for (const Case& c : cases) {
    // Each case starts with a 4 x 4 picture, and both its width and one pixel are checked after a
    // refusal.
    CDib dib = MakePicture(4, 4, 24);
    EXPECT_EQ(dib.ReadBmp(c.bytes), c.expected) << c.note << " (" << c.bytes.size() << " bytes)";
    if (c.expected != kResultSuccess) {
      EXPECT_EQ(dib.Width(), 4) << c.note << ": the previous image stays";
      EXPECT_EQ(dib.GetPixelColor(3, 1), ExpectedColor(3, 1, 24)) << c.note;
    }
    BmpInfo info;
    const ResultCode headers = CDib::ReadBmpInfo(c.bytes, info);
    // The header reader does not look at the table or the pixels, so its code is compared only
    // where the headers are at fault or are themselves cut short.
    if (c.expected == kResultBadFormat || c.bytes.size() < 54) {
      EXPECT_EQ(headers, c.expected) << c.note << " (headers only)";
    }
  }
}

TEST(CDib, ShortTablesAndTopDownFilesReadCompletely) {
  Bytes pal = SmallPaletteFile();
  CDib dib;
  ASSERT_EQ(dib.ReadBmp(pal), kResultSuccess);
  EXPECT_EQ(dib.ColorCount(), 256) << "the 4-entry table is completed";
  // Entry 3 is the last one in the file, with red 60 * 3 = 180; the entries added after it are
  // black.
  EXPECT_EQ(dib.GetColor(3).red, 180);
  EXPECT_EQ(dib.GetColor(4).red, 0);
  EXPECT_EQ(dib.GetColor(255).red, 0);
  // Rows are stored bottom first: the file's first pixel is the picture's lower left.
  EXPECT_EQ(dib.GetPixelColor(0, 2), Rgb(0, 0, 0));
  EXPECT_EQ(dib.GetPixelColor(1, 2), Rgb(60, 0, 0));
  EXPECT_EQ(dib.GetPixelColor(0, 0), Rgb((12 % 4) * 60, 0, 0));
  EXPECT_EQ(dib.GetPixelColor(5, 0), Rgb((17 % 4) * 60, 0, 0));

  // The same pixels stored top row first (negative height) read into the same picture.
  Bytes topDown = pal;
  Set32(topDown, 22, static_cast<std::uint32_t>(-3));
  for (int row = 0; row < 3; ++row) {
    // Copies the 8-byte rows in reverse order: row 0 of the new file takes bytes 86 to 93, the
    // last row of the old one. Together with the negative height this describes the same picture.
    std::copy(pal.begin() + 70 + 8 * (2 - row), pal.begin() + 70 + 8 * (3 - row), topDown.begin() + 70 + 8 * row);
  }
  CDib flipped;
  ASSERT_EQ(flipped.ReadBmp(topDown), kResultSuccess);
  // The sign is dropped on reading, so users of the class see a positive height.
  EXPECT_EQ(flipped.Height(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(flipped.GetPixelColor(x, y), dib.GetPixelColor(x, y)) << x << "," << y;

  // The pixel offset is followed even when the table in front of it is short.
  Bytes gap = pal;
  // Six filler bytes now lie between table and pixels, and the offset field moves from 70 to 76. A
  // reader that expected the pixels right after the table would take 0xAA as an index.
  gap.insert(gap.begin() + 70, 6, 0xAA);
  Set32(gap, 10, 76);
  CDib shifted;
  ASSERT_EQ(shifted.ReadBmp(gap), kResultSuccess);
  EXPECT_EQ(shifted.GetPixelColor(1, 2), Rgb(60, 0, 0));
}

TEST(CDib, FileOperationsAndTheirCodes) {
  testsupport::TempDir dir;
  CDib dib;
  EXPECT_EQ(dib.ReadBmp(dir / "missing.bmp"), kResultCannotOpen);
  BmpInfo info;
  EXPECT_EQ(CDib::ReadBmpInfo(dir / "missing.bmp", info), kResultCannotOpen);
  testsupport::WriteFileBytes(dir / "short.bmp", "BM\x10");
  // The file exists but ends inside its header, so the code differs from that of a missing file.
  EXPECT_EQ(dib.ReadBmp(dir / "short.bmp"), kResultReadFailed);

  // An empty bitmap writes nothing and leaves the old file alone.
  testsupport::WriteFileBytes(dir / "keep.bmp", "old contents");
  EXPECT_EQ(dib.WriteBmp(dir / "keep.bmp"), kResultWriteFailed);
  EXPECT_EQ(testsupport::ReadFileBytes(dir / "keep.bmp"), "old contents");

  // A written file replaces the old one completely, with no temporary file left behind.
  const CDib picture = MakePicture(6, 5, 4);
  ASSERT_EQ(picture.WriteBmp(dir / "keep.bmp"), kResultSuccess);
  CDib back;
  ASSERT_EQ(back.ReadBmp(dir / "keep.bmp"), kResultSuccess);
  // Compares header, table and pixels at once, so the round trip must not change a single byte.
  EXPECT_TRUE(std::ranges::equal(back.PackedBlock(), picture.PackedBlock()));
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 2) << "short.bmp and keep.bmp only";
  const std::string bytes = testsupport::ReadFileBytes(dir / "keep.bmp");
  // Two headers, 16 table entries of 4 bytes and 5 rows of 6 half-byte pixels, each padded from 3
  // bytes to 4: 138 bytes.
  EXPECT_EQ(bytes.size(), 14u + 40 + 64 + 4 * 5);

  EXPECT_EQ(picture.WriteBmp(dir / "no-such-folder" / "x.bmp"), kResultCannotOpen);
}

TEST(CDib, QImageConversions) {
  // From QImage: one-bit stays one bit, an 8-bit palette 8 bits, anything else 24 bits.
  QImage rgb(5, 3, QImage::Format_ARGB32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) rgb.setPixel(x, y, qRgb((x * 50) % 256, y * 100, 7));
  // This format puts the leftmost pixel in the lowest bit, the opposite of a .bmp, so the
  // conversion has to reorder the bits. A width of 11 also runs into a second byte.
  QImage mono(11, 2, QImage::Format_MonoLSB);
  mono.setColorTable({qRgb(255, 255, 0), qRgb(0, 0, 128)});
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 11; ++x) mono.setPixel(x, y, (x + y) % 3 == 0);
  QImage indexed(4, 4, QImage::Format_Indexed8);
  indexed.setColorTable({qRgb(1, 2, 3), qRgb(200, 100, 50), qRgb(0, 255, 0)});
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) indexed.setPixel(x, y, (x * y) % 3);

  struct Case {
    const QImage* image;
    int bits;
    const char* note;
  } const cases[] = {{&rgb, 24, "ARGB"}, {&mono, 1, "one bit"}, {&indexed, 8, "palette"}};
  for (const Case& c : cases) {
    CDib dib;
    ASSERT_TRUE(dib.CreateFromBitmap(*c.image)) << c.note;
    EXPECT_EQ(dib.BitsPerPixel(), c.bits) << c.note;
    // Going back to a QImage tests both directions against the same source pixels.
    const QImage back = dib.CreateDeviceBitmap();
    for (int y = 0; y < c.image->height(); ++y) {
      for (int x = 0; x < c.image->width(); ++x) {
        const QRgb p = c.image->pixel(x, y);
        EXPECT_EQ(dib.GetPixelColor(x, y), Rgb(qRed(p), qGreen(p), qBlue(p))) << c.note << x << "," << y;
        EXPECT_EQ(back.pixel(x, y), qRgb(qRed(p), qGreen(p), qBlue(p))) << c.note << x << "," << y;
      }
    }
  }
  // The rest of an 8-bit table is the grey ramp.
  CDib dib;
  ASSERT_TRUE(dib.CreateFromBitmap(indexed));
  EXPECT_EQ(dib.GetColor(77).red, 77);
  EXPECT_EQ(dib.GetColor(77).blue, 77);
  EXPECT_FALSE(dib.CreateFromBitmap(QImage()));
  EXPECT_EQ(dib.Width(), 4) << "a null image keeps the old one";
  // An empty bitmap gives a null image, not one of some default size.
  EXPECT_TRUE(CDib().CreateDeviceBitmap().isNull());
}

QImage Canvas(int w, int h) {
  QImage canvas(w, h, QImage::Format_RGB32);
  // Pixels that a draw call leaves alone keep this colour, and the tests look for it outside the
  // drawn area.
  canvas.fill(qRgb(1, 2, 3));
  return canvas;
}

TEST(CDib, DrawStretchesWholeBitmapsAndSourceRectangles) {
  for (int bits : {1, 4, 8, 24, 32}) {
    const CDib dib = MakePicture(7, 5, bits);
    const std::string note = std::to_string(bits) + " bits";
    // 1:1 at an offset.
    QImage canvas = Canvas(20, 20);
    {
      // The inner block ends the painter before the canvas is read.
      QPainter p(&canvas);
      dib.Draw(&p, 3, 4, 7, 5);
    }
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x)
        ASSERT_EQ(canvas.pixel(3 + x, 4 + y) & 0xFFFFFF, qRgb(ExpectedColor(x, y, bits) & 0xFF,
                                                             (ExpectedColor(x, y, bits) >> 8) & 0xFF,
                                                             ExpectedColor(x, y, bits) >> 16) & 0xFFFFFF)
            << note << " " << x << "," << y;
    // Pixel (2, 4) lies just left of the drawn area, and (10, 9) just past its lower right corner,
    // as 3 + 7 = 10 and 4 + 5 = 9.
    EXPECT_EQ(canvas.pixel(2, 4), qRgb(1, 2, 3)) << "nothing outside the destination";
    EXPECT_EQ(canvas.pixel(10, 9), qRgb(1, 2, 3));

    // Three times larger, nearest pixel: every 3 x 3 block is one source pixel.
    QImage big = Canvas(21, 15);
    {
      QPainter p(&big);
      dib.Draw(&p, 0, 0, 21, 15);
    }
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 21; ++x) {
        // Integer division maps target columns 0 to 2 to source column 0, and column 20 to source
        // column 6, the last one.
        const std::uint32_t c = ExpectedColor(x / 3, y / 3, bits);
        ASSERT_EQ(big.pixel(x, y), qRgb(c & 0xFF, (c >> 8) & 0xFF, c >> 16)) << note << " " << x << "," << y;
      }

    // A source rectangle counted from the top-left, doubled.
    QImage part = Canvas(8, 4);
    {
      QPainter p(&part);
      dib.DrawRect(&p, QRect(0, 0, 8, 4), QRect(2, 1, 4, 2));
    }
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) {
        // Target column 5 shows source column 2 + 5 / 2 = 4. Source rows count from the top
        // although they are stored from the bottom.
        const std::uint32_t c = ExpectedColor(2 + x / 2, 1 + y / 2, bits);
        ASSERT_EQ(part.pixel(x, y), qRgb(c & 0xFF, (c >> 8) & 0xFF, c >> 16)) << note << " " << x << "," << y;
      }
  }
}

TEST(CDib, DrawClipsTheSourceAndIgnoresNothingToDrawOn) {
  const CDib dib = MakePicture(4, 4, 24);
  // A source rectangle reaching past the right edge: only its inside part is drawn, in its
  // place within the destination.
  QImage canvas = Canvas(8, 4);
  {
    QPainter p(&canvas);
    // Source columns 2 to 5 are asked for, but the picture ends at column 3. Each column is two
    // pixels wide in the target, so only x = 0 to 3 is painted and the rest stays background; the
    // visible part is not stretched to fill the area.
    dib.DrawRect(&p, QRect(0, 0, 8, 4), QRect(2, 0, 4, 4));
  }
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) {
      const QRgb expected = x < 4 ? [&] {
        const std::uint32_t c = ExpectedColor(2 + x / 2, y, 24);
        return qRgb(c & 0xFF, (c >> 8) & 0xFF, c >> 16);
      }()
                                  : qRgb(1, 2, 3);
      EXPECT_EQ(canvas.pixel(x, y), expected) << x << "," << y;
    }
  }
  // Nothing to draw on, nothing to draw: no crash, no change.
  dib.Draw(nullptr, 0, 0, 4, 4);
  // A painter that was never begun on a device is a separate case from a null pointer.
  QPainter inactive;
  dib.Draw(&inactive, 0, 0, 4, 4);
  QImage untouched = Canvas(4, 4);
  {
    QPainter p(&untouched);
    CDib().Draw(&p, 0, 0, 4, 4);
    dib.Draw(&p, 0, 0, 0, 4);
    // This source rectangle starts beyond the 4 x 4 picture, so clipping leaves nothing of it.
    dib.DrawRect(&p, QRect(0, 0, 4, 4), QRect(10, 10, 2, 2));
  }
  EXPECT_EQ(untouched, Canvas(4, 4));
}

TEST(CDib, HalftoneSmoothsAndColorOnColorDoesNot) {
  CDib dib;
  ASSERT_TRUE(dib.Create(2, 1, 24));
  PutRgb(dib, 0, 0, Rgb(0, 0, 0));
  PutRgb(dib, 1, 0, Rgb(255, 255, 255));
  // Draws a black and a white pixel over 40 columns and counts the different values. Red alone is
  // enough, because both source pixels are grey tones. The stretch mode stays set on dib after the
  // call.
  auto distinctGreys = [&](int mode) {
    dib.SetStretchMode(mode);
    QImage canvas = Canvas(40, 1);
    {
      QPainter p(&canvas);
      dib.Draw(&p, 0, 0, 40, 1);
    }
    std::vector<int> greys;
    for (int x = 0; x < 40; ++x) {
      const int g = qRed(canvas.pixel(x, 0));
      if (std::find(greys.begin(), greys.end(), g) == greys.end()) greys.push_back(g);
    }
    return greys.size();
  };
  // Has to come before the calls to distinctGreys, which change the mode.
  EXPECT_EQ(dib.GetStretchMode(), CDib::kStretchColorOnColor) << "the default";
  EXPECT_EQ(distinctGreys(CDib::kStretchColorOnColor), 2u);
  // Smoothing puts a ramp of greys between black and white, while the other mode can only repeat
  // the two source values.
  EXPECT_GT(distinctGreys(CDib::kStretchHalftone), 4u);
}

}  // namespace
