// Texts of a drawing far larger than the screen (a DXF text tens of metres to kilometres
// high, or of no finite height) drawn at full view on screen and on a page of 600 dpi: each
// is drawn within a bounded address space and processor time, a child process running
// under both limits, and covers the window where its letters lie.
#include <gtest/gtest.h>

#include <QImage>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <span>
#include <string>

#include "common/CoordinateCodes.h"
#include "draw/DxfDraw.h"
#include "layers/dxf/Dxf.h"
#include "platform/Dc.h"

namespace {

constexpr int kZone = 9;

// A drawing of one line 100 m long, diagonal, and one red text of height mm standing on its
// lower end: the letters rise through the window however large they are.
std::string Drawing(const char* height, const char* text) {
  std::string dxf;
  const auto pair = [&dxf](int code, const std::string& value) { dxf += std::to_string(code) + "\n" + value + "\n"; };
  pair(0, "SECTION");
  pair(2, "ENTITIES");
  pair(0, "LINE");
  pair(8, "0");
  pair(10, "0");
  pair(20, "0");
  pair(11, "100000");
  pair(21, "100000");
  pair(0, "TEXT");
  pair(8, "0");
  pair(62, "1");
  pair(10, "0");
  pair(20, "0");
  pair(40, height);
  pair(1, text);
  pair(0, "ENDSEC");
  pair(0, "EOF");
  return dxf;
}

// Pixels of the image that are not white.
long long Inked(const QImage& image) {
  long long n = 0;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) n += (line[x] & 0xFFFFFF) != 0xFFFFFF;
  }
  return n;
}

// The drawing at full view on a square image of side pixels; the pixels inked by texts
// (the line's own pixels taken away), or -1 when it could not be drawn.
long long TextPixels(const std::string& dxf, int side) {
  Dxf layer;
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(dxf.data()), dxf.size());
  if (layer.LoadBytes(bytes, "large.dxf") != kResultSuccess) return -1;
  if (!layer.ConvertFromPlane(kUnitMillimetre, false, kZone)) return -1;
  const FRECT& e = layer.Extent();
  VcTransform t;
  t.scaleX = t.scaleY = std::min(side / (e.xmax - e.xmin), side / (e.ymax - e.ymin));
  t.offsetX = -e.xmin * t.scaleX;
  t.offsetY = e.ymax * t.scaleY;
  t.scaleDenominator = 25000;
  DxfDraw drawer(&layer);
  const RECT client{0, 0, side, side};
  long long inked[2] = {};
  for (const bool texts : {false, true}) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::Dc dc(&image);
    PrepareDrawer(drawer, &dc, t, client, client);
    drawer.DrawLayer(false);
    if (texts) drawer.DrawLayer(true);
    drawer.SetSurface(nullptr);
    inked[texts ? 1 : 0] = Inked(image);
  }
  return inked[1] - inked[0];
}

// Address space in use now, in bytes.
long long AddressSpace() {
  long pages = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
  std::fclose(f);
  return static_cast<long long>(pages) * sysconf(_SC_PAGESIZE);
}

// Processor seconds used so far.
long long CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1;
}

// Soft limits on address space and processor time for the life of the object: an
// allocation beyond the room fails, a drawing that runs too long ends the process.
class Limits {
 public:
  Limits(long long room, long long seconds) {
    getrlimit(RLIMIT_AS, &space_);
    getrlimit(RLIMIT_CPU, &cpu_);
    rlimit space = space_;
    space.rlim_cur = static_cast<rlim_t>(AddressSpace() + room);
    setrlimit(RLIMIT_AS, &space);
    rlimit cpu = cpu_;
    cpu.rlim_cur = static_cast<rlim_t>(CpuSeconds() + seconds);
    setrlimit(RLIMIT_CPU, &cpu);
  }
  ~Limits() {
    setrlimit(RLIMIT_AS, &space_);
    setrlimit(RLIMIT_CPU, &cpu_);
  }

 private:
  rlimit space_{};
  rlimit cpu_{};
};

TEST(DxfLargeTexts, DrawnWithinBoundedMemoryAndTime) {
  struct Case {
    const char* height;  // millimetres
    int side;            // pixels of the window
    bool inked;          // letters fall into the window
    const char* note;
  } const cases[] = {
      {"1e4", 800, true, "10 m: 80 pixels on screen"},
      {"1e4", 4800, true, "10 m on a page of 600 dpi: 480 pixels"},
      {"5e5", 800, true, "500 m: 4,000 pixels, five windows wide"},
      {"5e5", 4800, true, "500 m on the page: 24,000 pixels"},
      {"1e300", 800, false, "no finite height after conversion: not drawn"},
  };
  for (const Case& c : cases) {
    long long pixels = 0;
    {
      // Room for the page images and the drawing, far less than a glyph painted whole at
      // these sizes asks for (gigabytes to terabytes); a minute of processor time.
      const Limits limits(1LL << 30, 60);
      pixels = TextPixels(Drawing(c.height, "田A"), c.side);
    }
    ASSERT_GE(pixels, 0) << c.note;
    EXPECT_EQ(pixels > 0, c.inked) << c.note;
  }
}

}  // namespace
