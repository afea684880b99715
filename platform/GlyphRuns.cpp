#include "platform/GlyphRuns.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QPointF>
#include <QRawFont>
#include <QString>

#include <cstddef>

#include <array>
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

struct FontTable {
  QFont font;
  int dpi = 0;
  QRawFont raw;
  bool usable = false;
  qreal ascent = 0;
  qreal descent = 0;
  std::array<Glyph, 128> ascii{};
  std::unordered_map<char16_t, Glyph> others;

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
};

thread_local Tables tables;

FontTable& TableFor(const QFont& font, const QPaintDevice* device) {
  const int dpi = device != nullptr ? device->logicalDpiY() : 0;
  if (tables.last != nullptr && tables.last->dpi == dpi && tables.last->font == font) return *tables.last;
  for (auto& t : tables.fonts) {
    if (t->dpi == dpi && t->font == font) return *(tables.last = t.get());
  }
  if (tables.fonts.size() >= kMostFonts) tables.fonts.erase(tables.fonts.begin());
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

}  // namespace

const QGlyphRun* SimpleGlyphRun(const QFont& font, const QPaintDevice* device, std::string_view utf8,
                                SimpleRunMetrics* metrics) {
  if (utf8.empty()) return nullptr;
  FontTable& table = TableFor(font, device);
  if (!table.usable) return nullptr;
  tables.indexes.clear();
  tables.positions.clear();
  qreal x = 0;
  for (std::size_t at = 0; at < utf8.size();) {
    const Glyph& g = table.Get(NextCharacter(utf8, at), device);
    if (!g.usable) return nullptr;
    tables.indexes.push_back(g.index);
    tables.positions.emplace_back(x, 0);
    x += g.advance;
  }
  const auto n = tables.indexes.size();
  tables.run.setRawFont(table.raw);
  tables.run.setRawData(tables.indexes.data(), tables.positions.data(), static_cast<int>(n));
  if (metrics != nullptr) {
    metrics->width = x;
    metrics->ascent = table.ascent;
    metrics->descent = table.descent;
  }
  return &tables.run;
}

}  // namespace platform
