// JPEG, PNG and own raster images: decoded pixels against PIL's decoding of the same files
// (tests/raster/ImageFixtures.py), the header queries, damaged and oversized input, the
// writers read back by PIL, the choice by extension and the own raster form.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/UiServices.h"
#include "raster/Ras.h"
#include "tests/raster/OwnRasterFixture.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

// The span only views the string's storage, so the string has to outlive every use of it. A
// temporary, as in Bytes(bytes.substr(0, 5)), lasts until the end of the whole call expression,
// which is long enough for a reader that takes what it needs before returning.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// One fixture as the script describes it. MakeFixtures fills it from two output lines, the first
// with the fields down to result in this order, the second with the pixels.
struct Expected {
  std::string name;
  int width = 0;
  int height = 0;
  int bits = 0;
  int colours = 0;
  // Largest difference allowed in a single colour channel; 0 asks for exactly PIL's value.
  int tolerance = 0;
  std::string resolution;  // "-": none
  // What ReadPng or ReadJpeg must return for the file. When it is not success, the size and pixel
  // fields are not compared.
  ResultCode result = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB, top-down
};

// Makes the fixtures in dir and reads what PIL says of them.
std::vector<Expected> MakeFixtures(const TempDir& dir) {
  const std::string script = std::string(VANDRELOK_SOURCE_DIR) + "/tests/raster/ImageFixtures.py";
  const testsupport::CommandResult run = testsupport::Run({testsupport::kPython, script, dir.path().string()});
  // An EXPECT, because ASSERT macros need a function that returns void. After a failed run the
  // function goes on with whatever was printed, and the count check in DecodedPixelsMatchPil stops
  // a list that is too short.
  EXPECT_EQ(run.exitCode, 0);
  std::vector<Expected> cases;
  std::istringstream in(run.out);
  std::string head, pixels;
  // Lines are taken in pairs, so the script has to print a pixel line for a file that cannot be
  // decoded too, if only an empty one; otherwise each later case would take its neighbour's line
  // as its own.
  while (std::getline(in, head) && std::getline(in, pixels)) {
    Expected e;
    std::istringstream h(head);
    // The fields are split at white space, so a name must not contain a space and no field may be
    // empty. That is why a missing resolution is written as "-".
    h >> e.name >> e.width >> e.height >> e.bits >> e.colours >> e.tolerance >> e.resolution >> e.result;
    std::istringstream p(pixels);
    std::string hex;
    while (p >> hex) e.pixels.push_back(static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16)));
    cases.push_back(e);
  }
  return cases;
}

// 0xRRGGBB of pixel (x, y from the top) of the bitmap.
std::uint32_t Rgb(const CDib& dib, int x, int y) {
  const std::uint32_t c = dib.GetPixelColor(x, y);  // 0x00BBGGRR
  // Swaps the outer two bytes and keeps green in place: 0x00332211 becomes 0x112233, the order in
  // which the PIL values are parsed.
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// The worst channel counts, not the sum: 0x102030 against 0x12202B differs by 2, 0 and 5 and gives
// 5. Subtracting the packed values instead would weigh red far more than blue.
int ChannelDistance(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  }
  return worst;
}

// The comparison respects case, so it suits the fixture names but says nothing of how Load treats
// an extension.
bool IsPng(const std::string& name) { return name.size() > 4 && name.substr(name.size() - 4) == ".png"; }

class ImageFiles : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, so all tests share one directory and one run of
  // the script. Files a test writes stay there for the tests after it; a new test needs file names
  // that the others do not rely on.
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    cases_ = new std::vector<Expected>(MakeFixtures(*dir_));
  }
  static void TearDownTestSuite() {
    delete cases_;
    delete dir_;
  }
  static std::string Path(const std::string& name) { return (*dir_ / name).string(); }

  // Static because gtest builds a new fixture object for each test, while the directory and the
  // cases must last for the whole suite.
  static TempDir* dir_;
  static std::vector<Expected>* cases_;
};

TempDir* ImageFiles::dir_ = nullptr;
std::vector<Expected>* ImageFiles::cases_ = nullptr;

TEST_F(ImageFiles, DecodedPixelsMatchPil) {
  // Without this an empty list would let the loop below pass with nothing checked.
  ASSERT_GE(cases_->size(), 15u);
  for (const Expected& e : *cases_) {
    SCOPED_TRACE(e.name);
    Ras ras;
    const std::string path = Path(e.name);
    // Calls the reader for the format directly, so this test does not depend on the choice by
    // extension, which ExtensionChoosesTheReader covers.
    const ResultCode result = IsPng(e.name) ? ras.ReadPng(path) : ras.ReadJpeg(path);
    ASSERT_EQ(result, e.result);
    if (result != kResultSuccess) {
      EXPECT_TRUE(ras.Bitmap().IsEmpty());
      continue;
    }
    const CDib& dib = ras.Bitmap();
    ASSERT_EQ(dib.Width(), e.width);
    ASSERT_EQ(dib.Height(), e.height);
    EXPECT_EQ(dib.BitsPerPixel(), e.bits);
    EXPECT_EQ(dib.ColorCount(), e.colours);
    // An ASSERT, since the loop indexes e.pixels by width and height and would run past the end of
    // a shorter list.
    ASSERT_EQ(e.pixels.size(), static_cast<std::size_t>(e.width) * e.height);
    for (int y = 0; y < e.height; ++y) {
      for (int x = 0; x < e.width; ++x) {
        // Both sides count rows from the top, so pixel (2, 1) of an image 5 wide is entry 1 * 5 +
        // 2 = 7.
        const std::uint32_t want = e.pixels[static_cast<std::size_t>(y) * e.width + x];
        EXPECT_LE(ChannelDistance(Rgb(dib, x, y), want), e.tolerance)
            << "pixel " << x << "," << y << " " << std::hex << Rgb(dib, x, y) << " want " << want;
      }
    }
    // The same bytes from memory give the same image.
    Ras fromMemory;
    const std::string bytes = ReadFileBytes(path);
    // The same 0 is passed for PNG and for JPEG files, so the loader has to tell the two apart by
    // their content.
    ASSERT_EQ(fromMemory.LoadImageFromMemory(Bytes(bytes), 0), kResultSuccess);
    // The form of std::equal with four iterators also compares the lengths, so a block that is
    // merely a prefix of the other does not pass.
    EXPECT_TRUE(std::equal(dib.PackedBlock().begin(), dib.PackedBlock().end(),
                           fromMemory.Bitmap().PackedBlock().begin(), fromMemory.Bitmap().PackedBlock().end()));
  }
}

TEST_F(ImageFiles, HeaderQueries) {
  for (const Expected& e : *cases_) {
    SCOPED_TRACE(e.name);
    int width = 0, height = 0, bits = 0;
    // Preset to a word no header supplies, so that a query which clears the string for a file
    // without resolution is told apart from one that leaves it alone.
    std::string resolution = "unchanged";
    const ResultCode result = Ras::ReadImageInfo(Path(e.name), &width, &height, &bits, &resolution);
    // The query has one failure code for these files, whichever code the full decoder gives for
    // the same damage.
    ASSERT_EQ(result, e.result == kResultSuccess ? kResultSuccess : kResultDecoderFailed);
    if (result != kResultSuccess) continue;
    EXPECT_EQ(width, e.width);
    EXPECT_EQ(height, e.height);
    // PNG headers give the file's own bits per pixel, JPEG headers the decoded depth.
    if (!IsPng(e.name)) {
      EXPECT_EQ(bits, e.bits);
    }
    EXPECT_EQ(resolution, e.resolution == "-" ? "unchanged" : e.resolution);
    // Null out arguments are allowed.
    EXPECT_EQ(Ras::ReadImageInfo(Path(e.name), nullptr, nullptr, nullptr, nullptr), kResultSuccess);
  }
  // The depth the file declares, for which the loop above makes no check on PNG files: 16 for the
  // first image, and 32, four channels of 8 bits, for the second.
  int bits = 0;
  ASSERT_EQ(Ras::ReadImageInfo(Path("grey16.png"), nullptr, nullptr, &bits, nullptr), kResultSuccess);
  EXPECT_EQ(bits, 16);
  ASSERT_EQ(Ras::ReadImageInfo(Path("rgba_white.png"), nullptr, nullptr, &bits, nullptr), kResultSuccess);
  EXPECT_EQ(bits, 32);
}

TEST_F(ImageFiles, PaletteBeyondItsEntriesIsBlackAndRowsArePadded) {
  Ras ras;
  ASSERT_EQ(ras.ReadPng(Path("pal4_five.png")), kResultSuccess);
  // Entry 4 is the last of the five the file defines. It must survive the blackening of entries 5
  // to 15, which fill up the 16 places of a 4-bit table.
  EXPECT_EQ(ras.Bitmap().GetColor(4).red, 10);
  for (int i = 5; i < 16; ++i) {
    const RgbQuad q = ras.Bitmap().GetColor(i);
    EXPECT_EQ(q.red + q.green + q.blue, 0) << i;
  }
  // A colour JPEG of width 3: rows of 12 bytes, 9 of pixels and 3 zero.
  ASSERT_EQ(ras.ReadJpeg(Path("rgb_w3.jpg")), kResultSuccess);
  // Rows are padded to a multiple of four bytes, so 3 * 3 = 9 becomes 12. The padding has to be
  // zeroed because whole blocks are compared byte by byte in other tests, and leftover bytes would
  // make equal images differ.
  ASSERT_EQ(ras.Bitmap().Stride(), 12);
  const auto pixels = ras.Bitmap().Pixels();
  for (int row = 0; row < 2; ++row) {
    for (int i = 9; i < 12; ++i) EXPECT_EQ(pixels[static_cast<std::size_t>(row * 12 + i)], 0);
  }
  // A grey JPEG carries the grey table of 256 entries.
  ASSERT_EQ(ras.ReadJpeg(Path("grey_w5.jpg")), kResultSuccess);
  // In a grey table entry i has the value i, so index 200 must give 200.
  EXPECT_EQ(ras.Bitmap().GetColor(200).green, 200);
}

TEST_F(ImageFiles, TruncatedPngFailsWithReadError) {
  const std::string bytes = ReadFileBytes(Path("rgb_w5.png"));
  Ras ras;
  ASSERT_EQ(ras.LoadPngFromMemory(Bytes(bytes)), kResultSuccess);
  // A copy, because PackedBlock views the bitmap's own memory and would follow any change made by
  // the failing loads.
  const std::vector<std::uint8_t> before(ras.Bitmap().PackedBlock().begin(), ras.Bitmap().PackedBlock().end());
  // Starts right after the 8 bytes of the PNG signature and ends one byte short of the whole file.
  // Even a file that lacks only the last byte of its closing chunk must fail, so the reader may
  // not stop once it has all the pixels.
  for (std::size_t cut = 8; cut < bytes.size(); ++cut) {
    // A copy of exactly the cut length, so that a read past it shows under the sanitizers.
    const std::vector<std::uint8_t> head(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_EQ(ras.LoadPngFromMemory(head), kResultReadFailed) << cut;
  }
  // The old image stays; a cut inside the signature is not a PNG.
  EXPECT_TRUE(std::equal(before.begin(), before.end(), ras.Bitmap().PackedBlock().begin(),
                         ras.Bitmap().PackedBlock().end()));
  EXPECT_EQ(ras.LoadPngFromMemory(Bytes(bytes.substr(0, 5))), kResultBadFormat);
}

TEST_F(ImageFiles, OversizedImagesAreRefusedBeforeAllocating) {
  const std::string huge = ReadFileBytes(Path("huge.png"));
  // Taken before the loads, so that the growth can be held against a bound of 64 MiB below. Under
  // AddressSanitizer the figure also holds the tool's own bookkeeping and is not compared.
  const std::uint64_t before = testsupport::ResidentBytes();
  Ras ras;
  EXPECT_EQ(ras.LoadPngFromMemory(Bytes(huge)), kResultNoMemory);
  // Naming the format takes another way in, which must apply the same limit.
  EXPECT_EQ(ras.LoadImageFromMemory(Bytes(huge), kImageFormatPng), kResultNoMemory);
  if (!testsupport::UnderAddressSanitizer()) {
    EXPECT_LT(testsupport::ResidentBytes(), before + (64u << 20));
  }
  EXPECT_TRUE(ras.Bitmap().IsEmpty());
  int width = 0;
  // Reading the header needs no pixel memory, so it succeeds for an image that is too large to
  // decode.
  EXPECT_EQ(ReadPngInfo(Bytes(huge), &width, nullptr, nullptr, nullptr), kResultSuccess);
  EXPECT_EQ(width, 100000);
  // The cap is the declared size: one pixel over it is refused, for JPEG as well.
  const std::string png = ReadFileBytes(Path("rgb_w5.png"));
  // The limit counts pixels and is inclusive: the image is 5 wide and has 15 pixels, so 14 refuses
  // it and 15 lets it through.
  EXPECT_EQ(ras.LoadPngFromMemory(Bytes(png), nullptr, 14), kResultNoMemory);
  EXPECT_EQ(ras.LoadPngFromMemory(Bytes(png), nullptr, 15), kResultSuccess);
  const std::string jpg = ReadFileBytes(Path("rgb_13x7.jpg"));
  // The JPEG has 13 * 7 = 91 pixels, so a limit of 90 refuses it and 91 is enough.
  EXPECT_EQ(ras.DecodeJpeg(Bytes(jpg), 13 * 7 - 1), kResultNoMemory);
  EXPECT_EQ(ras.DecodeJpeg(Bytes(jpg), 13 * 7), kResultSuccess);
}

TEST_F(ImageFiles, DamagedJpegGivesResultCodes) {
  const std::string jpg = ReadFileBytes(Path("rgb_13x7.jpg"));
  Ras ras;
  // Only half of the two-byte marker that opens a JPEG. The reader has to check the length before
  // it looks at the second byte.
  EXPECT_EQ(ras.DecodeJpeg(Bytes(std::string("\xFF"))), kResultBadFormat);
  EXPECT_EQ(ras.DecodeJpeg(Bytes(std::string("GIF89a"))), kResultBadFormat);
  // A stream cut anywhere either decodes (the missing end is made up) or fails with 0.
  for (std::size_t cut = 2; cut < jpg.size(); cut += 7) {
    const std::vector<std::uint8_t> head(jpg.begin(), jpg.begin() + static_cast<std::ptrdiff_t>(cut));
    const ResultCode r = ras.DecodeJpeg(head);
    EXPECT_TRUE(r == kResultSuccess || r == kResultDecoderFailed) << cut << " " << r;
  }
}

// Pixels PIL reads from each file (RRGGBB, top-down), in one run of python for all.
std::vector<std::vector<std::uint32_t>> PilPixels(const std::vector<std::string>& paths) {
  const testsupport::CommandResult run = testsupport::RunPython(
      "import sys\nfrom PIL import Image\n"
      "for path in sys.argv[1:]:\n"
      "    print(' '.join('%02X%02X%02X' % p for p in Image.open(path).convert('RGB').getdata()))\n",
      paths);
  std::vector<std::vector<std::uint32_t>> all;
  std::istringstream in(run.out);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::uint32_t> pixels;
    std::istringstream words(line);
    std::string hex;
    while (words >> hex) pixels.push_back(static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16)));
    all.push_back(pixels);
  }
  return all;
}

// Palette images get every index in turn; 24-bit ones a smooth blend that JPEG keeps well.
void FillPattern(CDib& dib) {
  auto pixels = dib.Pixels();
  // Because 37 is odd, the sequence 0, 37, 74 and so on repeats only after 256 bytes. It fills the
  // padding as well, and 24-bit images keep it there, so a writer that took padding for pixels
  // would show.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>((i * 37) % 256);
  if (dib.BitsPerPixel() == 24) {
    for (int y = 0; y < dib.Height(); ++y) {
      for (int x = 0; x < dib.Width(); ++x) {
        std::uint8_t* p = pixels.data() + static_cast<std::size_t>(y) * dib.Stride() + 3 * x;
        // For the 7 x 5 images the three channels stay within 40 to 160, 80 to 200 and 90 to 140.
        // At 16 pixels wide blue wraps from x = 11 on (260 becomes 4), which does not matter there
        // because that test compares no colours.
        p[0] = static_cast<std::uint8_t>(40 + 20 * x);   // blue grows to the right
        p[1] = static_cast<std::uint8_t>(200 - 30 * y);  // green grows upwards
        p[2] = static_cast<std::uint8_t>(90 + 5 * x + 5 * y);
      }
    }
  }
  if (dib.ColorCount() > 0) {
    std::vector<RgbQuad> table(static_cast<std::size_t>(dib.ColorCount()));
    for (std::size_t i = 0; i < table.size(); ++i) {
      // The value 255 - i differs for each entry, so no two indices share a colour and a wrong
      // index is noticed. Entry 10 becomes 30, 245, 70.
      table[i] = {static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 7), 0};
    }
    dib.SetColorTable(table);
  }
}

TEST_F(ImageFiles, WrittenImagesReadBackInPil) {
  // A refusal has one of two causes here: a depth that the format's writer does not take (8 bits
  // for JPEG, 32 for PNG), or an extension that cannot be written at all.
  struct Case {
    const char* name;
    int bits;
    int tolerance;  // JPEG is lossy
    ResultCode result;
  } const cases[] = {
      {"out24.png", 24, 0, kResultSuccess}, {"out8.png", 8, 0, kResultSuccess},
      {"out4.png", 4, 0, kResultSuccess},   {"out1.png", 1, 0, kResultSuccess},
      {"OUT24.JPG", 24, 24, kResultSuccess}, {"out8.jpg", 8, 0, kResultWriteFailed},
      {"out32.png", 32, 0, kResultWriteFailed}, {"out24.bmp", 24, 0, kResultSuccess},
      {"out24.gif", 24, 0, kResultBadExtension},
  };
  // The bitmaps are kept until the second loop, since PIL reads all the files in one run after the
  // first loop has ended.
  std::vector<Ras> written(std::size(cases));
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    Ras& ras = written[i];
    ASSERT_TRUE(ras.Bitmap().Create(7, 5, c.bits));
    FillPattern(ras.Bitmap());
    const std::string path = Path(c.name);
    ASSERT_EQ(ras.WriteImageFile(path, kTiffCompressionNone, 0), c.result);
    if (c.result != kResultSuccess) {
      // The refusal must come before the file is created, or an empty file would be left behind.
      EXPECT_FALSE(fs::exists(path));
      continue;
    }
    paths.push_back(path);
    // Read back by our own readers too (the extension decides, in any case).
    Ras back;
    ASSERT_EQ(back.Load(path), kResultSuccess);
    EXPECT_EQ(back.Bitmap().Width(), 7);
    // Without any position the extent is the pixel box, from 0, 0 to width and height.
    EXPECT_EQ(back.Extent(), (FRECT{0, 0, 7, 5}));
    EXPECT_EQ(back.PathName(), path);
  }
  const std::vector<std::vector<std::uint32_t>> pil = PilPixels(paths);
  ASSERT_EQ(pil.size(), paths.size());
  // Counts only the files that were written, since pil has no entry for the refused ones. The BMP
  // is case 7 but result 5.
  std::size_t next = 0;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    if (c.result != kResultSuccess) continue;
    SCOPED_TRACE(c.name);
    const std::vector<std::uint32_t>& pixels = pil[next++];
    ASSERT_EQ(pixels.size(), 35u);
    // The sum of the worst channel differences. Its limit of 35 * 8 = 280 allows 8 per pixel on
    // average, much tighter than the 24 that a single JPEG pixel may be off.
    long total = 0;
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 7; ++x) {
        const int d = ChannelDistance(Rgb(written[i].Bitmap(), x, y), pixels[static_cast<std::size_t>(y * 7 + x)]);
        EXPECT_LE(d, c.tolerance) << x << "," << y;
        total += d;
      }
    }
    // A channel swap would be off by 50 and more everywhere.
    EXPECT_LE(total, 35 * 8);
  }
}

TEST_F(ImageFiles, EncodeJpegNeverPassesItsBuffer) {
  Ras ras;
  ASSERT_TRUE(ras.Bitmap().Create(16, 16, 24));
  FillPattern(ras.Bitmap());
  std::vector<std::uint8_t> whole;
  ASSERT_EQ(ras.EncodeJpeg(whole, 90), kResultSuccess);
  std::vector<std::uint8_t> buffer(whole.size() + 64, 0xAB);
  // The span ends 64 bytes before the vector does and has exactly the length of the encoded image,
  // so a buffer that just fits must be accepted.
  const std::size_t n = ras.EncodeJpeg(std::span<std::uint8_t>(buffer.data(), buffer.size() - 64), 90);
  ASSERT_EQ(n, whole.size());
  EXPECT_TRUE(std::equal(whole.begin(), whole.end(), buffer.begin()));
  // About half of the needed space, followed by 16 marker bytes that lie outside the span.
  std::vector<std::uint8_t> small(whole.size() / 2 + 16, 0xCD);
  // This overload returns the number of bytes written, and 0 tells that the image did not fit. The
  // part inside the span may have been written to by then, so only the marker bytes are checked.
  EXPECT_EQ(ras.EncodeJpeg(std::span<std::uint8_t>(small.data(), small.size() - 16), 90), 0u);
  for (std::size_t i = small.size() - 16; i < small.size(); ++i) EXPECT_EQ(small[i], 0xCD);
}

TEST_F(ImageFiles, ExtensionChoosesTheReader) {
  const std::string jpg = ReadFileBytes(Path("rgb_w3.jpg"));
  // The same bytes under a name in capitals, so the extension must be compared without regard to
  // case.
  WriteFileBytes(*dir_ / "CAPS.JPG", jpg);
  Ras ras;
  ASSERT_EQ(ras.Load(Path("CAPS.JPG")), kResultSuccess);
  EXPECT_EQ(ras.Resolution(), "300dpi");
  EXPECT_EQ(ras.DisplayName(), "CAPS.JPG");
  // Unknown extensions are refused before anything is opened (the files do not exist).
  for (const char* name : {"a.gif", "a.ico", "a.cur", "noext"}) {
    EXPECT_EQ(ras.Load(Path(name)), kResultBadExtension) << name;
    EXPECT_EQ(Ras::ReadImageInfo(Path(name), nullptr, nullptr, nullptr, nullptr), kResultBadExtension) << name;
  }
  // A known extension gets as far as opening the file, which gives a different code from an
  // unknown one.
  EXPECT_EQ(ras.Load(Path("missing.png")), kResultCannotOpen);
  // A PNG named .jpg is no JPEG; the old image stays.
  WriteFileBytes(*dir_ / "png.jpg", ReadFileBytes(Path("rgb_w5.png")));
  EXPECT_EQ(ras.Load(Path("png.jpg")), kResultBadFormat);
  // 3 is the width of CAPS.JPG, the last image that loaded; all the failed loads in between have
  // left it in place.
  EXPECT_EQ(ras.Bitmap().Width(), 3);
}

// ---- the own raster form ------------------------------------------------------------------

using rasterfixtures::OwnRaster;

// Checks the header of the own form by changing mostly one thing at a time. OwnRaster takes the
// version, the payload format, the payload and an optional error to add to the stored size.
TEST_F(ImageFiles, OwnRasterFiles) {
  const std::string png = ReadFileBytes(Path("rgb_w5.png"));
  const std::string jpg = ReadFileBytes(Path("rgb_w3.jpg"));
  // The first three rows differ in where the payload starts. The row with the wrong magic replaces
  // exactly 17 characters, so nothing else in the file moves. In the last row the stored size
  // matches the shortened payload, so the header passes and the failure comes from the PNG reader
  // with its own code.
  struct Case {
    std::string bytes;
    ResultCode result;
    int width;
    const char* note;
  } const cases[] = {
      {OwnRaster('1', kImageFormatPng, png), kResultSuccess, 5, "version 1: payload at 80"},
      {OwnRaster('2', kImageFormatPng, png), kResultSuccess, 5, "version 2: payload at 128"},
      {OwnRaster('0', kImageFormatJpeg, jpg), kResultSuccess, 3, "version 0: at 128, JPEG"},
      {OwnRaster('3', kImageFormatPng, png), kResultBadFormat, 0, "version above 2"},
      {OwnRaster('2', kImageFormatPng, png, 1), kResultBadFormat, 0, "stored size one more"},
      {OwnRaster('2', kImageFormatPng, png, -1), kResultBadFormat, 0, "stored size one less"},
      {OwnRaster('2', 4, png), kResultBadFormat, 0, "payload format 4"},
      {OwnRaster('2', kImageFormatPng, png).substr(0, 79), kResultBadFormat, 0, "shorter than 80"},
      {"Vandrelok Image x" + OwnRaster('2', kImageFormatPng, png).substr(17), kResultBadFormat, 0, "magic"},
      {OwnRaster('2', kImageFormatJpeg, png), kResultBadFormat, 0, "PNG payload named JPEG"},
      {OwnRaster('1', kImageFormatPng, png.substr(0, 40)), kResultReadFailed, 0, "payload cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    const std::string path = Path("own.vlr");
    WriteFileBytes(path, c.bytes);
    Ras ras;
    ASSERT_EQ(ras.Load(path), c.result);
    if (c.result != kResultSuccess) continue;
    EXPECT_EQ(ras.Bitmap().Width(), c.width);
    // The layer's extent is then the pixel box, as for every loaded image; the header's
    // extent and level are kept by the reader itself.
    Ras direct;
    ASSERT_EQ(direct.ReadOwnRaster(Bytes(c.bytes)), kResultSuccess);
    // These bounds are sums of powers of two and so exact as doubles, which lets them be compared
    // without a tolerance.
    EXPECT_EQ(direct.Extent(), (FRECT{139.5, 35.25, 139.75, 35.5}));
    EXPECT_EQ(direct.Level(), 7);
    int width = 0, height = 0, bits = 0;
    ASSERT_EQ(Ras::ReadImageInfo(path, &width, &height, &bits, nullptr), kResultSuccess);
    // Also 5 for the JPEG row, whose decoded image is 3 wide: the query answers from the header
    // and does not look into the payload.
    EXPECT_EQ(width, 5);  // what the header says
    EXPECT_EQ(bits, 24);
  }
}

}  // namespace
