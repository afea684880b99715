/*
 * Makes the TIFF files for the raster tests and decodes them a second way, so that the program's
 * own reader can be compared with an independent one. Make comes first: it runs a Python script
 * that draws the base images with Pillow and derives the variants with gdal_translate and tiffcp.
 * The two reading functions then take the same directory and return pixels through Pillow. Data
 * passes between the scripts and C++ as arguments on the way in and as whitespace-separated text
 * on standard output on the way back.
 */
#include "tests/raster/TiffFixtures.h"

#include <sstream>

#include "tests/support/TestSupport.h"

namespace tifffixtures {
namespace {

// The base images by PIL, the 8-bit colour map rewrite, the hand-made file with its
// directory at offset 1000, then the variants by gdal_translate and tiffcp.
constexpr const char* kMakeScript = R"PY(
import struct, sys
from PIL import Image
d, W, H = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])

bits = Image.new('1', (W, H))
ones = Image.new('L', (W, H))
for y in range(H):
    for x in range(W):
        v = 1 if (x * 3 + y * 5) % 7 < 3 else 0
        bits.putpixel((x, y), v)
        ones.putpixel((x, y), v)
bits.save(d + '/bw.tif')
ones.save(d + '/bw01.png')

palette = []
for i in range(256):
    palette += [(i * 37) % 256, (i * 91 + 13) % 256, 255 - i]
pal = Image.new('P', (W, H))
pal.putpalette(palette)
for y in range(H):
    for x in range(W):
        pal.putpixel((x, y), (x * 7 + y * 11) % 256)
pal.save(d + '/pal16.tif')

pal4 = Image.new('P', (W, H))
pal4.putpalette(palette[:48])
for y in range(H):
    for x in range(W):
        pal4.putpixel((x, y), (x + 2 * y) % 16)
pal4.save(d + '/pal4src.png')

grey = Image.new('L', (W, H))
g16 = Image.new('I;16', (W, H))
rgb = Image.new('RGB', (W, H))
for y in range(H):
    for x in range(W):
        grey.putpixel((x, y), (x * 13 + y * 29) % 256)
        g16.putpixel((x, y), (x * 1771 + y * 2917) % 65536)
        rgb.putpixel((x, y), ((x * 7) % 256, (y * 11) % 256, (x * y) % 256))
grey.save(d + '/grey8.tif')
g16.save(d + '/grey16.tif')
rgb.save(d + '/rgb.png')

# The colour map of pal16.tif rewritten with 8-bit values, as some writers store it.
data = bytearray(open(d + '/pal16.tif', 'rb').read())
assert data[:2] == b'II'
ifd = struct.unpack_from('<I', data, 4)[0]
for i in range(struct.unpack_from('<H', data, ifd)[0]):
    tag, typ, count, value = struct.unpack_from('<HHII', data, ifd + 2 + 12 * i)
    if tag == 320:
        for k in range(count):
            v = struct.unpack_from('<H', data, value + 2 * k)[0]
            struct.pack_into('<H', data, value + 2 * k, v >> 8)
open(d + '/pal8.tif', 'wb').write(bytes(data))

# Big-endian 8-bit grey: pixels at 8, the first directory at 1000, 72/1 dots per inch.
pixels = grey.tobytes()
out = bytearray(b'MM\x00\x2a' + struct.pack('>I', 1000)) + pixels
out += bytes(1000 - len(out))
entries = [(256, 4, 1, W), (257, 4, 1, H), (258, 3, 1, 8 << 16), (259, 3, 1, 1 << 16),
           (262, 3, 1, 1 << 16), (273, 4, 1, 8), (277, 3, 1, 1 << 16), (278, 4, 1, H),
           (279, 4, 1, W * H), (282, 5, 1, 0), (283, 5, 1, 0), (296, 3, 1, 2 << 16)]
rational = 1000 + 2 + 12 * len(entries) + 4
out += struct.pack('>H', len(entries))
for tag, typ, count, value in entries:
    out += struct.pack('>HHII', tag, typ, count, rational if typ == 5 else value)
out += struct.pack('>I', 0) + struct.pack('>II', 72, 1)
open(d + '/grey-at1000.tif', 'wb').write(bytes(out))

# The tools, each independent step at once.
import subprocess
def run_all(commands):
    runs = [subprocess.Popen(c) for c in commands]
    for c, r in zip(commands, runs):
        if r.wait() != 0:
            sys.exit('failed: ' + ' '.join(c))
run_all([
    ['gdal_translate', '-q', '-ot', 'Byte', '-co', 'NBITS=1', '-co', 'PHOTOMETRIC=MINISWHITE',
     d + '/bw01.png', d + '/bw-white.tif'],
    ['tiffcp', '-t', '-w', '16', '-l', '16', d + '/bw.tif', d + '/bw-tiled.tif'],
    ['gdal_translate', '-q', '-co', 'NBITS=4', d + '/pal4src.png', d + '/pal4.tif'],
    ['tiffcp', '-c', 'lzw', d + '/pal16.tif', d + '/pal-lzw.tif'],
    ['tiffcp', '-t', '-w', '16', '-l', '16', d + '/pal16.tif', d + '/pal-tiled.tif'],
    ['gdal_translate', '-q', d + '/rgb.png', d + '/rgb.tif'],
    ['gdal_translate', '-q', '-co', 'INTERLEAVE=BAND', d + '/rgb.png', d + '/rgb-band.tif'],
    ['gdal_translate', '-q', '-co', 'COMPRESS=JPEG', '-co', 'PHOTOMETRIC=YCBCR',
     d + '/rgb.png', d + '/rgb-jpeg.tif'],
])
run_all([
    ['tiffcp', '-B', d + '/rgb.tif', d + '/rgb-be.tif'],
    ['tiffcp', '-c', 'zip', d + '/rgb.tif', d + '/rgb-zip.tif'],
])
)PY";

// Prints one line per file: name, width, height and the pixels as hex, from the top row down.
// Converting to RGB first gives bilevel, palette, grey and colour files the same three bytes per
// pixel, so one parser serves them all. The names must not contain spaces, because the reader
// splits at whitespace.
constexpr const char* kDecodeScript = R"PY(
import sys
from PIL import Image
for name in sys.argv[2:]:
    im = Image.open(sys.argv[1] + '/' + name).convert('RGB')
    print(name, im.width, im.height, im.tobytes().hex())
)PY";

}  // namespace

// Looks for the tools before anything is written, so a caller can tell a machine that lacks one
// from a script that failed by the text in error. On success error is left as it was.
bool Make(const std::filesystem::path& dir, std::string& error) {
  for (const char* tool : {"gdal_translate", "tiffcp", testsupport::kPython}) {
    if (!testsupport::HaveTool(tool)) {
      error = std::string("missing tool ") + tool;
      return false;
    }
  }
  // The order matters: the script takes the directory, width and height as its first three
  // arguments.
  const testsupport::CommandResult r = testsupport::RunPython(
      kMakeScript, {dir.string(), std::to_string(kWidth), std::to_string(kHeight)});
  // The script also ends with a non-zero code when one of the tools it starts fails, so this
  // single check covers the variants as well as the base images.
  if (r.exitCode != 0) {
    error = "making the fixtures failed";
    return false;
  }
  return true;
}

// Returns the pictures by file name with colours packed red lowest, row by row from the top. The
// script stops at a file Pillow can't open, so the map then holds just the files listed before it.
std::map<std::string, Picture> DecodeWithPil(const std::filesystem::path& dir,
                                             const std::vector<std::string>& files) {
  std::vector<std::string> args{dir.string()};
  args.insert(args.end(), files.begin(), files.end());
  const testsupport::CommandResult r = testsupport::RunPython(kDecodeScript, args);
  std::map<std::string, Picture> pictures;
  std::istringstream lines(r.out);
  std::string name, hex;
  Picture p;
  // Stops at the first line that doesn't give all four items, which is also how the end of the
  // output is met.
  while (lines >> name >> p.width >> p.height >> hex) {
    // The picture is reused for each line, so the colours of the previous file have to go first.
    p.colours.clear();
    // Six hex digits make one pixel. Writing i + 5 < size avoids subtracting from an unsigned
    // size, which would wrap for a short string. The digits 0a1400 give 10, 20 and 0, packed as
    // 0x00140A.
    for (std::size_t i = 0; i + 5 < hex.size(); i += 6) {
      const std::uint32_t rr = std::stoul(hex.substr(i, 2), nullptr, 16);
      const std::uint32_t gg = std::stoul(hex.substr(i + 2, 2), nullptr, 16);
      const std::uint32_t bb = std::stoul(hex.substr(i + 4, 2), nullptr, 16);
      p.colours.push_back(rr | (gg << 8) | (bb << 16));
    }
    pictures[name] = p;
  }
  return pictures;
}

// Reads the samples without the RGB conversion, which would not keep their 16 bits. They come row
// by row from the top, so the value for column x and row y is at y * kWidth + x; column 1 of row 0
// holds 1771.
std::vector<int> Grey16Values(const std::filesystem::path& dir) {
  const testsupport::CommandResult r = testsupport::RunPython(
      "import sys\nfrom PIL import Image\n"
      "print(' '.join(str(v) for v in Image.open(sys.argv[1] + '/grey16.tif').getdata()))\n",
      {dir.string()});
  std::vector<int> values;
  std::istringstream in(r.out);
  int v = 0;
  while (in >> v) values.push_back(v);
  return values;
}

}  // namespace tifffixtures
