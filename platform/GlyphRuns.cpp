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
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform {
namespace {

// Fonts kept per thread; the oldest goes when one more is asked for.
constexpr std::size_t kMostFonts = 16;

// Whether shaping leaves the character alone: no marks that combine with the one before
// (the kana voicing marks, the ideographic tone marks), no joining or contextual forms.
bool ShapesAlone(char16_t c) {
  if (c >= 0x20 && c <= 0x7E) return true;                                 // ASCII
  if (c >= 0x3000 && c <= 0x3029) return true;                             // CJK punctuation
  if ((c >= 0x3030 && c <= 0x3098) || (c >= 0x309D && c <= 0x30FF)) return true;  // kana
  if (c >= 0x4E00 && c <= 0x9FFF) return true;                             // kanji
  return c >= 0xFF01 && c <= 0xFF9D;                                       // full- and half-width forms
}

struct Glyph {
  bool known = false;   // looked up in the font
  bool usable = false;  // found in the font itself and shapes alone
  quint32 index = 0;
  qreal advance = 0;
};

// One glyph's ink at one position within a pixel: runs of pixels relative to the whole
// pixel the position falls in.
struct GlyphInk {
  struct Run {
    int dx;
    int dy;
    int length;
  };
  std::vector<Run> runs;
};

// Positions within a pixel are kept in 64ths, as the painter keeps them.
constexpr int kSubPixel = 64;

struct FontTable {
  QFont font;
  int dpi = 0;
  QRawFont raw;
  bool usable = false;
  qreal ascent = 0;
  qreal descent = 0;
  std::array<Glyph, 128> ascii{};
  std::unordered_map<char16_t, Glyph> others;
  // Ink by glyph index and position within a pixel; false once a glyph's pixels were not
  // plain ink on nothing, so that the table's runs are always painted by the painter.
  std::unordered_map<std::uint64_t, GlyphInk> inks;
  bool inkUsable = true;

  const Glyph& Get(char16_t c, const QPaintDevice* device) {
    Glyph& g = c < ascii.size() ? ascii[c] : others[c];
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
    g.usable = true;
    return g;
  }
};

struct Tables {
  std::vector<std::unique_ptr<FontTable>> fonts;
  FontTable* last = nullptr;
  std::vector<quint32> indexes;
  std::vector<QPointF> positions;
  QGlyphRun run;
  // The table of the last layout and whether run holds it yet.
  FontTable* runTable = nullptr;
  bool runMade = false;
  // The inks and whole-pixel places of the glyphs being written.
  struct Placed {
    const GlyphInk* ink;
    int x;
    int y;
  };
  std::vector<Placed> placed;
};

thread_local Tables tables;

FontTable& TableFor(const QFont& font, const QPaintDevice* device) {
  const int dpi = device != nullptr ? device->logicalDpiY() : 0;
  if (tables.last != nullptr && tables.last->dpi == dpi && tables.last->font == font) return *tables.last;
  for (auto& t : tables.fonts) {
    if (t->dpi == dpi && t->font == font) return *(tables.last = t.get());
  }
  if (tables.fonts.size() >= kMostFonts) {
    if (tables.runTable == tables.fonts.front().get()) tables.runTable = nullptr;
    tables.fonts.erase(tables.fonts.begin());
  }
  auto t = std::make_unique<FontTable>();
  t->font = font;
  t->dpi = dpi;
  t->raw = QRawFont::fromFont(font);
  const QFontMetricsF fm(font, device);
  t->ascent = fm.ascent();
  t->descent = fm.descent();
  // Kerning and positioning tables move glyphs by their neighbours; decorations and spacing
  // are drawn by the full layout.
  t->usable = t->raw.isValid() && t->raw.fontTable("GPOS").isEmpty() && t->raw.fontTable("kern").isEmpty() &&
              !font.underline() && !font.strikeOut() && !font.overline() && font.letterSpacing() == 0 &&
              font.wordSpacing() == 0 && font.capitalization() == QFont::MixedCase;
  tables.fonts.push_back(std::move(t));
  tables.last = tables.fonts.back().get();
  return *tables.last;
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
const GlyphInk* InkOf(FontTable& table, quint32 glyph, int fx, int fy, const QImage& like) {
  const std::uint64_t key = (static_cast<std::uint64_t>(glyph) << 16) | static_cast<std::uint64_t>(fx << 8) |
                            static_cast<std::uint64_t>(fy);
  const auto found = table.inks.find(key);
  if (found != table.inks.end()) return &found->second;
  // Room for a glyph several ems wide on every side of its origin.
  const int em = std::max(table.font.pixelSize(), 1);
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
  return &table.inks.emplace(key, std::move(ink)).first->second;
}

// The whole 64ths of v, when v is a whole number of them.
bool InSixtyFourths(qreal v, long long& out) {
  const qreal scaled = v * kSubPixel;
  const qreal whole = std::floor(scaled);
  if (scaled != whole || std::fabs(whole) > 1e12) return false;
  out = static_cast<long long>(whole);
  return true;
}

}  // namespace

bool LayOutSimpleRun(const QFont& font, const QPaintDevice* device, std::string_view utf8,
                     SimpleRunMetrics* metrics) {
  tables.runTable = nullptr;
  tables.runMade = false;
  if (utf8.empty()) return false;
  FontTable& table = TableFor(font, device);
  if (!table.usable) return false;
  tables.indexes.clear();
  tables.positions.clear();
  qreal x = 0;
  for (std::size_t at = 0; at < utf8.size();) {
    const Glyph& g = table.Get(NextCharacter(utf8, at), device);
    if (!g.usable) return false;
    tables.indexes.push_back(g.index);
    tables.positions.emplace_back(x, 0);
    x += g.advance;
  }
  tables.runTable = &table;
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
      tables.run.setRawData(tables.indexes.data(), tables.positions.data(), static_cast<int>(tables.indexes.size()));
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
  FontTable* table = tables.runTable;
  if (table == nullptr || !table->inkUsable || qAlpha(argb) != 255) return false;
  const QImage::Format format = image.format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
      format != QImage::Format_ARGB32_Premultiplied) {
    return false;
  }
  tables.placed.clear();
  for (std::size_t i = 0; i < tables.indexes.size(); ++i) {
    long long x64 = 0;
    long long y64 = 0;
    if (!InSixtyFourths(origin.x() + tables.positions[i].x(), x64) ||
        !InSixtyFourths(origin.y() + tables.positions[i].y(), y64)) {
      return false;
    }
    const long long px = x64 >= 0 ? x64 / kSubPixel : -((-x64 + kSubPixel - 1) / kSubPixel);
    const long long py = y64 >= 0 ? y64 / kSubPixel : -((-y64 + kSubPixel - 1) / kSubPixel);
    if (px < -(1 << 24) || px > (1 << 24) || py < -(1 << 24) || py > (1 << 24)) return false;
    const GlyphInk* ink = InkOf(*table, tables.indexes[i], static_cast<int>(x64 - px * kSubPixel),
                                static_cast<int>(y64 - py * kSubPixel), image);
    if (ink == nullptr) return false;
    tables.placed.push_back({ink, static_cast<int>(px), static_cast<int>(py)});
  }
  // The painter on the image writes into the same pixels without a copy of its own; so
  // does this, and the image is not detached from the painter's buffer behind its back.
  uchar* bits = const_cast<uchar*>(image.constBits());
  const qsizetype stride = image.bytesPerLine();
  const int width = image.width();
  const int height = image.height();
  for (const Tables::Placed& p : tables.placed) {
    for (const GlyphInk::Run& run : p.ink->runs) {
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
