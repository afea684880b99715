// Short upright texts laid out from a table of each font's characters, so that a map of a
// hundred thousand labels shapes every distinct character once instead of every text.
//
// Only texts that shaping could not change go this way: characters without joining, marks
// or contextual forms (printable ASCII, kana, kanji, full-width forms), every one found in
// the font itself (no fallback face), in a font without kerning or glyph positioning tables
// and without underline or strike-out. For any other text SimpleGlyphRun says no and the
// caller lays the text out in full; the glyphs and their positions are the same either way.
//
// The tables live per thread, so drawers on several threads need no lock.
#pragma once

#include <QtGlobal>

#include <string_view>

class QFont;
class QGlyphRun;
class QPaintDevice;

namespace platform {

struct SimpleRunMetrics {
  qreal width = 0;    // the sum of the advances
  qreal ascent = 0;   // of the font
  qreal descent = 0;
};

// The glyph run of text in font as device shows it, its positions from the start of the
// baseline; nullptr when text must be laid out in full. The run stays valid until the next
// call on the same thread.
// The text is UTF-8; one that is not well formed is left to the full layout.
const QGlyphRun* SimpleGlyphRun(const QFont& font, const QPaintDevice* device, std::string_view utf8,
                                SimpleRunMetrics* metrics);

}  // namespace platform
