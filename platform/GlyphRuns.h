// Short upright texts laid out from a table of each font's characters, so that a map of a
// hundred thousand labels shapes every distinct character once instead of every text.
//
// Only texts that shaping could not change go this way: characters without joining, marks
// or contextual forms (printable ASCII, kana, kanji, full-width forms), every one found in
// the font itself (no fallback face), in a font without kerning or glyph positioning tables
// and without underline or strike-out, no longer than a few thousand bytes (a label, not a
// document), in a font no larger than kLargestTableGlyphPixels. For any other text
// SimpleGlyphRun says no and the
// caller lays the text out in full; the glyphs and their positions are the same either way.
//
// The tables live per thread, so drawers on several threads need no lock.
#pragma once

#include <QPointF>
#include <QRgb>
#include <QtGlobal>

#include <string_view>

class QFont;
class QGlyphRun;
class QImage;
class QPaintDevice;

namespace platform {

// The largest em, in device pixels, whose glyphs are laid out from the tables and painted
// once each for their pixels (the painter's own glyph cache is made for such sizes): a
// larger text is drawn as outlines, whose cost does not grow with the size.
inline constexpr int kLargestTableGlyphPixels = 384;

// The em of font on device in pixels, as a double so that no size overflows.
double FontEmPixels(const QFont& font, const QPaintDevice* device);

// Whether text in font on device is larger than the tables and the glyph cache are for.
bool IsOutlineTextFont(const QFont& font, const QPaintDevice* device);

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

// The same layout without making the run: false when text must be laid out in full. The
// glyphs stay on the thread until its next layout, for LastSimpleGlyphRun and
// WriteLastSimpleRun.
bool LayOutSimpleRun(const QFont& font, const QPaintDevice* device, std::string_view utf8,
                     SimpleRunMetrics* metrics);
const QGlyphRun& LastSimpleGlyphRun();

// Writes the glyphs of the last layout straight into image, origin the start of their
// baseline, in the opaque colour argb: the pixels an aliased painter without transform, clip
// or opacity paints with drawGlyphRun, without its per-text set-up and its uncached stores.
// Each glyph's pixels come from painting that glyph once per position within a pixel (in
// 64ths) and are kept with the font's table. False, nothing written, when a glyph's pixels
// are not plain ink on nothing (an antialiased face) or a position is not in 64ths of a
// pixel; the caller then draws LastSimpleGlyphRun.
bool WriteLastSimpleRun(QImage& image, QPointF origin, QRgb argb);

}  // namespace platform
