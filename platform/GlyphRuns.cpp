#include "platform/GlyphRuns.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPointF>
#include <QRawFont>
#include <QString>

#include <cstddef>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform {
namespace {

// Fonts kept per thread; the oldest goes when one more is asked for.
constexpr std::size_t kMostFonts = 16;
// The longest text laid out from the tables, in UTF-8 bytes.
constexpr std::size_t kLongestText = 4096;

// Whether shaping leaves the character alone: no marks that combine with the one before
// (the kana voicing marks, the ideographic tone marks), no joining or contextual forms.
bool ShapesAlone(char16_t c) {
  if (c >= 0x20 && c <= 0x7E) return true;                                 // ASCII
  if (c >= 0x3000 && c <= 0x3029) return true;                             // CJK punctuation
  if ((c >= 0x3030 && c <= 0x3098) || (c >= 0x309D && c <= 0x30FF)) return true;  // kana
  if (c >= 0x4E00 && c <= 0x9FFF) return true;                             // kanji
  return c >= 0xFF01 && c <= 0xFF9D;                                       // full- and half-width forms
}

// One glyph's ink at one position within a pixel: runs of pixels relative to the whole
// pixel the position falls in, and the box that holds them (right and bottom excluded).
struct GlyphInk {
  struct Run {
    int dx;
    int dy;
    int length;
  };
  std::vector<Run> runs;
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  // Every pixel of the runs as its distance from the origin in an image whose lines are
  // offsetsStride pixels apart: labels are a few pixels per run, and one store per pixel
  // is cheaper than walking the runs.
  std::vector<qsizetype> offsets;
  qsizetype offsetsStride = -1;

  const std::vector<qsizetype>& OffsetsFor(qsizetype stride) {
    if (offsetsStride != stride) {
      offsets.clear();
      for (const Run& run : runs) {
        for (int k = 0; k < run.length; ++k) offsets.push_back(run.dy * stride + run.dx + k);
      }
      offsetsStride = stride;
    }
    return offsets;
  }
};

struct Glyph {
  bool known = false;   // looked up in the font
  bool usable = false;  // found in the font itself and shapes alone
  quint32 index = 0;
  qreal advance = 0;
  // The advance in 64ths of a pixel, when it is a whole number of them (as the painter's
  // advances are): glyphs are then placed in whole 64ths without rounding.
  bool advanceInSixtyFourths = false;
  std::int64_t advance64 = 0;
  // The ink written last, and its position within a pixel (-1 for none): most labels of
  // one style put a character at the same fraction of a pixel, and the lookup by glyph
  // and position is left out then.
  int inkPosition = -1;
  GlyphInk* ink = nullptr;
};

// Positions within a pixel are kept in 64ths, as the painter keeps them.
constexpr int kSubPixelBits = 6;
constexpr int kSubPixel = 1 << kSubPixelBits;

// The whole 64ths of v, when v is a whole number of them.
bool InSixtyFourths(qreal v, long long& out) {
  const qreal scaled = v * kSubPixel;
  const qreal whole = std::floor(scaled);
  if (scaled != whole || std::fabs(whole) > 1e12) return false;
  out = static_cast<long long>(whole);
  return true;
}

// The characters beyond ASCII in pages of this many, made when a character of the page is
// first asked for: a label's characters are found by two indexes.
constexpr int kPageBits = 6;
constexpr int kPageSize = 1 << kPageBits;
using GlyphPage = std::array<Glyph, kPageSize>;

struct FontTable {
  QFont font;
  int dpi = 0;
  QRawFont raw;
  bool usable = false;
  qreal ascent = 0;
  qreal descent = 0;
  std::array<Glyph, 128> ascii{};
  std::array<std::unique_ptr<GlyphPage>, (0x10000 >> kPageBits)> pages;
  // Ink by glyph index and position within a pixel; false once a glyph's pixels were not
  // plain ink on nothing, so that the table's runs are always painted by the painter.
  std::unordered_map<std::uint64_t, GlyphInk> inks;
  bool inkUsable = true;

  Glyph& Get(char16_t c, const QPaintDevice* device) {
    Glyph& g = c < ascii.size() ? ascii[c] : Other(c);
    if (g.known) return g;
    g.known = true;
    if (!ShapesAlone(c)) return g;
    const QChar one(c);
    quint32 index = 0;
    int found = 1;
    if (!raw.glyphIndexesForChars(&one, 1, &index, &found) || found != 1 || index == 0) return g;
    g.index = index;
    // The advance the full layout gives the character, rounding included.
    g.advance = QFontMetricsF(font, device).horizontalAdvance(QString(one));
    long long advance64 = 0;
    g.advanceInSixtyFourths = InSixtyFourths(g.advance, advance64);
    g.advance64 = advance64;
    g.usable = true;
    return g;
  }

  Glyph& Other(char16_t c) {
    std::unique_ptr<GlyphPage>& page = pages[c >> kPageBits];
    if (page == nullptr) page = std::make_unique<GlyphPage>();
    return (*page)[c & (kPageSize - 1)];
  }
};

struct Tables {
  std::vector<std::unique_ptr<FontTable>> fonts;
  FontTable* last = nullptr;
  // The glyphs of the last layout: count of them, the vectors kept at least as long (one
  // entry per byte of the longest text) so that a layout writes without growing them.
  std::size_t count = 0;
  std::vector<quint32> indexes;
  std::vector<QPointF> positions;
  struct Laid {
    Glyph* glyph;        // in the table of the last layout
    std::int64_t place;  // along the baseline in 64ths, when every advance is in 64ths
  };
  std::vector<Laid> laid;
  bool placesInSixtyFourths = false;
  QGlyphRun run;
  // The table of the last layout and whether run holds it yet.
  FontTable* runTable = nullptr;
  bool runMade = false;
  // The inks and whole-pixel places of the glyphs being written.
  struct Placed {
    GlyphInk* ink;
    int x;
    int y;
  };
  std::vector<Placed> placed;
};

thread_local Tables tables;

FontTable& TableFor(Tables& t, const QFont& font, const QPaintDevice* device) {
  const int dpi = device != nullptr ? device->logicalDpiY() : 0;
  // A painter hands out the same font for every text until its font is set again: a copy
  // of it is found without comparing every attribute and family name.
  if (t.last != nullptr && t.last->dpi == dpi && t.last->font.isCopyOf(font)) return *t.last;
  for (auto& kept : t.fonts) {
    if (kept->dpi == dpi && kept->font == font) {
      kept->font = font;  // equal, and from now on a copy
      return *(t.last = kept.get());
    }
  }
  if (t.fonts.size() >= kMostFonts) {
    if (t.runTable == t.fonts.front().get()) t.runTable = nullptr;
    t.fonts.erase(t.fonts.begin());
  }
  auto made = std::make_unique<FontTable>();
  FontTable* table = made.get();
  table->font = font;
  table->dpi = dpi;
  table->raw = QRawFont::fromFont(font);
  const QFontMetricsF fm(font, device);
  table->ascent = fm.ascent();
  table->descent = fm.descent();
  // Kerning and positioning tables move glyphs by their neighbours; decorations and spacing
  // are drawn by the full layout.
  table->usable = table->raw.isValid() && table->raw.fontTable("GPOS").isEmpty() &&
                  table->raw.fontTable("kern").isEmpty() && !font.underline() && !font.strikeOut() &&
                  !font.overline() && font.letterSpacing() == 0 && font.wordSpacing() == 0 &&
                  font.capitalization() == QFont::MixedCase;
  t.fonts.push_back(std::move(made));
  t.last = table;
  return *table;
}

// The next character of utf8 from at, moving at past it; 0 for a character beyond the
// basic plane or bytes that are not UTF-8 (neither shapes alone).
char16_t NextCharacter(std::string_view utf8, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  const unsigned char b0 = byte(at);
  if (b0 < 0x80) {
    ++at;
    return b0;
  }
  if ((b0 & 0xE0) == 0xC0 && at + 1 < utf8.size() && (byte(at + 1) & 0xC0) == 0x80) {
    const char16_t c = static_cast<char16_t>(((b0 & 0x1F) << 6) | (byte(at + 1) & 0x3F));
    at += 2;
    return c >= 0x80 ? c : 0;
  }
  if ((b0 & 0xF0) == 0xE0 && at + 2 < utf8.size() && (byte(at + 1) & 0xC0) == 0x80 &&
      (byte(at + 2) & 0xC0) == 0x80) {
    const char16_t c = static_cast<char16_t>(((b0 & 0x0F) << 12) | ((byte(at + 1) & 0x3F) << 6) | (byte(at + 2) & 0x3F));
    at += 3;
    return c >= 0x800 ? c : 0;
  }
  at = utf8.size();
  return 0;
}


// The ink of glyph at the position within a pixel (fx, fy in 64ths), painted once on a
// scratch image of the target's resolution; null when it is not plain ink on nothing.
GlyphInk* InkOf(FontTable& table, quint32 glyph, int fx, int fy, const QImage& like) {
  // The layout takes no larger font; the scratch below grows with the square of the em.
  const int pixelSize = table.font.pixelSize();
  if (pixelSize > kLargestTableGlyphPixels) return nullptr;
  const std::uint64_t key = (static_cast<std::uint64_t>(glyph) << 16) | static_cast<std::uint64_t>(fx << 8) |
                            static_cast<std::uint64_t>(fy);
  const auto found = table.inks.find(key);
  if (found != table.inks.end()) return &found->second;
  // Room for a glyph several ems wide on every side of its origin.
  const int em = std::max(pixelSize, 1);
  const int pad = 2 * em + 8;
  QImage scratch(2 * pad, 2 * pad, QImage::Format_RGB32);
  scratch.setDotsPerMeterX(like.dotsPerMeterX());
  scratch.setDotsPerMeterY(like.dotsPerMeterY());
  scratch.fill(Qt::white);
  {
    QPainter painter(&scratch);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setPen(QColor(Qt::black));
    QGlyphRun one;
    one.setRawFont(table.raw);
    const quint32 index = glyph;
    const QPointF at(0, 0);
    one.setRawData(&index, &at, 1);
    painter.drawGlyphRun(QPointF(pad + fx / double(kSubPixel), pad + fy / double(kSubPixel)), one);
  }
  GlyphInk ink;
  const QRgb paper = qRgb(255, 255, 255);
  const QRgb black = qRgb(0, 0, 0);
  for (int y = 0; y < scratch.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
    for (int x = 0; x < scratch.width();) {
      if (line[x] == paper) {
        ++x;
        continue;
      }
      // Grey ink, or ink at the scratch's edge that may have been cut off.
      const bool edge = x == 0 || y == 0 || y == scratch.height() - 1;
      if (line[x] != black || edge) {
        table.inkUsable = false;
        return nullptr;
      }
      const int start = x;
      while (x < scratch.width() && line[x] == black) ++x;
      if (x == scratch.width()) {
        table.inkUsable = false;
        return nullptr;
      }
      if (x < scratch.width() && line[x] != paper) {
        table.inkUsable = false;
        return nullptr;
      }
      ink.runs.push_back({start - pad, y - pad, x - start});
    }
  }
  if (!ink.runs.empty()) {
    ink.left = ink.top = std::numeric_limits<int>::max();
    ink.right = ink.bottom = std::numeric_limits<int>::min();
    for (const GlyphInk::Run& run : ink.runs) {
      ink.left = std::min(ink.left, run.dx);
      ink.right = std::max(ink.right, run.dx + run.length);
      ink.top = std::min(ink.top, run.dy);
      ink.bottom = std::max(ink.bottom, run.dy + 1);
    }
  }
  return &table.inks.emplace(key, std::move(ink)).first->second;
}

}  // namespace

double FontEmPixels(const QFont& font, const QPaintDevice* device) {
  if (font.pixelSize() > 0) return font.pixelSize();
  const double dpi = device != nullptr ? device->logicalDpiY() : 96.0;
  return std::max(font.pointSizeF(), 0.0) * dpi / 72.0;
}

bool IsOutlineTextFont(const QFont& font, const QPaintDevice* device) {
  return FontEmPixels(font, device) > kLargestTableGlyphPixels;
}

bool LayOutSimpleRun(const QFont& font, const QPaintDevice* device, std::string_view utf8,
                     SimpleRunMetrics* metrics) {
  Tables& t = tables;  // one look-up of the thread's tables
  t.runTable = nullptr;
  t.runMade = false;
  // Longer texts are no labels: the full layout takes them, and the thread keeps no room
  // for them.
  if (utf8.empty() || utf8.size() > kLongestText || IsOutlineTextFont(font, device)) return false;
  FontTable& table = TableFor(t, font, device);
  if (!table.usable) return false;
  t.count = 0;
  // No text has more characters than bytes.
  if (t.indexes.size() < utf8.size()) {
    t.indexes.resize(utf8.size());
    t.positions.resize(utf8.size());
    t.laid.resize(utf8.size());
  }
  std::size_t n = 0;
  qreal x = 0;
  std::int64_t x64 = 0;
  bool inSixtyFourths = true;
  for (std::size_t at = 0; at < utf8.size();) {
    Glyph& g = table.Get(NextCharacter(utf8, at), device);
    if (!g.usable) return false;
    t.indexes[n] = g.index;
    t.positions[n] = QPointF(x, 0);
    t.laid[n] = {&g, x64};
    ++n;
    x += g.advance;
    x64 += g.advance64;
    inSixtyFourths = inSixtyFourths && g.advanceInSixtyFourths;
  }
  t.count = n;
  t.placesInSixtyFourths = inSixtyFourths;
  t.runTable = &table;
  if (metrics != nullptr) {
    metrics->width = x;
    metrics->ascent = table.ascent;
    metrics->descent = table.descent;
  }
  return true;
}

const QGlyphRun& LastSimpleGlyphRun() {
  if (!tables.runMade) {
    if (tables.runTable != nullptr) {
      tables.run.setRawFont(tables.runTable->raw);
      tables.run.setRawData(tables.indexes.data(), tables.positions.data(), static_cast<int>(tables.count));
    } else {
      tables.run = QGlyphRun();
    }
    tables.runMade = true;
  }
  return tables.run;
}

const QGlyphRun* SimpleGlyphRun(const QFont& font, const QPaintDevice* device, std::string_view utf8,
                                SimpleRunMetrics* metrics) {
  if (!LayOutSimpleRun(font, device, utf8, metrics)) return nullptr;
  return &LastSimpleGlyphRun();
}

bool WriteLastSimpleRun(QImage& image, QPointF origin, QRgb argb) {
  Tables& t = tables;  // one look-up of the thread's tables
  FontTable* table = t.runTable;
  if (table == nullptr || !table->inkUsable || qAlpha(argb) != 255) return false;
  const QImage::Format format = image.format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
      format != QImage::Format_ARGB32_Premultiplied) {
    return false;
  }
  // Every glyph stands on the baseline at a whole 64th: the origin's 64ths and the sum of
  // the advances before it, floored to the pixel it falls in.
  long long originX64 = 0;
  long long y64 = 0;
  if (!t.placesInSixtyFourths || !InSixtyFourths(origin.x(), originX64) || !InSixtyFourths(origin.y(), y64)) {
    return false;
  }
  constexpr long long kFar = 1LL << 24;  // pixels; beyond it nothing is written by hand
  const long long py = y64 >> kSubPixelBits;
  if (py < -kFar || py > kFar) return false;
  const int fy = static_cast<int>(y64 & (kSubPixel - 1));
  t.placed.clear();
  for (std::size_t i = 0; i < t.count; ++i) {
    const long long x64 = originX64 + t.laid[i].place;
    const long long px = x64 >> kSubPixelBits;
    if (px < -kFar || px > kFar) return false;
    const int fx = static_cast<int>(x64 & (kSubPixel - 1));
    Glyph& glyph = *t.laid[i].glyph;
    const int position = fx * kSubPixel + fy;
    GlyphInk* ink = glyph.inkPosition == position ? glyph.ink : InkOf(*table, t.indexes[i], fx, fy, image);
    if (ink == nullptr) return false;
    glyph.inkPosition = position;
    glyph.ink = ink;
    t.placed.push_back({ink, static_cast<int>(px), static_cast<int>(py)});
  }
  // The painter on the image writes into the same pixels without a copy of its own; so
  // does this, and the image is not detached from the painter's buffer behind its back.
  uchar* bits = const_cast<uchar*>(image.constBits());
  const qsizetype stride = image.bytesPerLine();
  const int width = image.width();
  const int height = image.height();
  // Whole lines of 32-bit pixels.
  const qsizetype pixelStride = stride / static_cast<qsizetype>(sizeof(QRgb));
  auto* const pixels = reinterpret_cast<QRgb*>(bits);
  for (const Tables::Placed& p : t.placed) {
    GlyphInk& ink = *p.ink;
    if (p.x + ink.left >= 0 && p.x + ink.right <= width && p.y + ink.top >= 0 && p.y + ink.bottom <= height) {
      // Wholly inside, as most glyphs are: no run needs cutting.
      const qsizetype start = static_cast<qsizetype>(p.y) * pixelStride + p.x;
      for (const qsizetype offset : ink.OffsetsFor(pixelStride)) pixels[start + offset] = argb;
      continue;
    }
    for (const GlyphInk::Run& run : ink.runs) {
      const int y = p.y + run.dy;
      if (y < 0 || y >= height) continue;
      const int left = std::max(p.x + run.dx, 0);
      const int right = std::min(p.x + run.dx + run.length, width);
      if (left >= right) continue;
      auto* line = reinterpret_cast<QRgb*>(bits + y * stride);
      std::fill(line + left, line + right, argb);
    }
  }
  return true;
}

}  // namespace platform
