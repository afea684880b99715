// Texts drawn from the fonts' tables of characters against Qt's full layout of the same
// texts: the same pixels, and the table used only where shaping could not change a text.
#include "platform/GlyphRuns.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/Dc.h"

namespace {

using platform::LogFont;

constexpr int kWidth = 240;
constexpr int kHeight = 60;

QImage White() {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// A text drawn by Qt alone: its box filled when opaque and its text painted with the
// painter's own layout at (x, y) of image, as Dc::TextOut promises; prepare sets the painter
// up as the Dc's painter is (clip, origin, smoothing), turn is the escapement in tenths of a
// degree.
void PaintText(QImage& image, const LogFont& lf, const std::string& utf8, int align, int x, int y,
               const std::function<void(QPainter&)>& prepare, int turn, bool opaque) {
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, false);
  if (prepare) prepare(p);
  p.setFont(platform::QtFontOf(lf));
  const QString text = QString::fromStdString(utf8);
  const QFontMetricsF fm(p.font(), p.device());
  const qreal width = fm.horizontalAdvance(text);
  qreal dx = 0;
  if ((align & platform::kTextCenter) == platform::kTextCenter) dx = -width / 2;
  if ((align & platform::kTextCenter) == platform::kTextRight) dx = -width;
  qreal baseline = fm.ascent();
  if ((align & platform::kTextBaseline) == platform::kTextBaseline) baseline = 0;
  if ((align & platform::kTextBaseline) == platform::kTextBottom) baseline = -fm.descent();
  p.translate(x, y);
  if (turn != 0) p.rotate(-turn / 10.0);
  if (opaque) p.fillRect(QRectF(dx, baseline - fm.ascent(), width, fm.ascent() + fm.descent()), QColor(255, 255, 0));
  p.setPen(QColor(0, 0, 255));
  p.drawText(QPointF(dx, baseline), text);
}

// An opaque text drawn by Qt alone (see PaintText).
void PaintOpaqueText(QImage& image, const LogFont& lf, const std::string& utf8, int align, int x, int y,
                     const std::function<void(QPainter&)>& prepare, int turn) {
  PaintText(image, lf, utf8, align, x, y, prepare, turn, true);
}

// Qt's own layout of the text at the place and alignment Dc::TextOut promises.
QImage FullLayout(const LogFont& lf, const std::string& utf8, int align, bool opaque) {
  QImage image = White();
  PaintText(image, lf, utf8, align, kWidth / 2, kHeight / 2, nullptr, 0, opaque);
  return image;
}

QImage ThroughDc(const LogFont& lf, const std::string& utf8, int align, bool opaque) {
  QImage image = White();
  platform::Dc dc(&image);
  dc.SelectFont(lf);
  dc.SetTextAlign(align);
  dc.SetTextColour(0xFF0000);  // blue, as 0x00BBGGRR
  dc.SetBackgroundOpaque(opaque);
  dc.SetBackgroundColour(0x00FFFF);
  dc.TextOut(kWidth / 2, kHeight / 2, utf8);
  return image;
}

TEST(GlyphRuns, TextsDrawTheSamePixelsAsTheFullLayout) {
  struct Case {
    const char* text;
    bool fromTable;  // whether the text can skip shaping
  };
  const Case kTexts[] = {
      {"地点12345", true},
      {"HHHH Map", true},
      {"AVAWATAY To.", true},
      {"（全角）１２３、ひらがな。カタカナ", true},
      {"ﾊﾝｶｸ ｶﾅ", true},
      {"ﾊﾞｽ", false},             // the half-width voicing mark joins its letter
      {"か\u3099", false},        // a combining voicing mark
      {"Cafe\u0301", false},      // a combining accent
      {"𠮷野家", false},           // beyond the basic plane
      {"\u0645\u0631\u062D\u0628\u0627", false},  // a joining script
  };
  const char* kFaces[] = {"ＭＳ Ｐゴシック", "ＭＳ ゴシック", "MS UI Gothic"};
  const int kHeights[] = {-12, -20, 16};
  const int kAligns[] = {platform::kTextLeft | platform::kTextTop, platform::kTextCenter | platform::kTextBaseline,
                         platform::kTextRight | platform::kTextBottom};
  for (const char* face : kFaces) {
    for (int height : kHeights) {
      LogFont lf;
      lf.faceName = face;
      lf.height = height;
      for (const Case& c : kTexts) {
        QImage probe = White();
        SCOPED_TRACE(std::string(face) + " " + std::to_string(height) + " " + c.text);
        EXPECT_EQ(platform::SimpleGlyphRun(platform::QtFontOf(lf), &probe, c.text, nullptr) != nullptr,
                  c.fromTable);
        for (int align : kAligns) {
          for (bool opaque : {false, true}) {
            EXPECT_TRUE(ThroughDc(lf, c.text, align, opaque) == FullLayout(lf, c.text, align, opaque))
                << "align " << align << (opaque ? " opaque" : " transparent");
          }
        }
      }
    }
  }
}

TEST(GlyphRuns, DecoratedTextsAndKernedFontsTakeTheFullLayout) {
  QImage probe = White();
  for (int variant = 0; variant < 3; ++variant) {
    LogFont lf;
    lf.faceName = "ＭＳ ゴシック";
    lf.height = -16;
    if (variant == 0) lf.underline = 1;
    if (variant == 1) lf.strikeOut = 1;
    if (variant == 2) lf.faceName = "Noto Sans CJK JP";  // positions its glyphs by pairs
    EXPECT_EQ(platform::SimpleGlyphRun(platform::QtFontOf(lf), &probe, "HHHH", nullptr), nullptr);
    EXPECT_TRUE(ThroughDc(lf, "地点 HHHH", platform::kTextLeft | platform::kTextTop, false) ==
                FullLayout(lf, "地点 HHHH", platform::kTextLeft | platform::kTextTop, false));
  }
}

// Glyphs written straight into an image are the pixels the painter's run gives, at every
// position within a pixel, across the image's edges, in each image format that takes them.
TEST(GlyphRuns, WrittenGlyphsAreThePaintedRun) {
  struct Case {
    const char* face;
    int height;
    int weight;
    QImage::Format format;
  };
  const Case cases[] = {
      {"ＭＳ Ｐゴシック", -13, 400, QImage::Format_RGB32},
      {"ＭＳ ゴシック", -21, 700, QImage::Format_ARGB32_Premultiplied},
      {"ＭＳ Ｐゴシック", -9, 400, QImage::Format_ARGB32},
  };
  for (const Case& c : cases) {
    LogFont lf;
    lf.faceName = c.face;
    lf.height = c.height;
    lf.weight = c.weight;
    const QFont font = platform::QtFontOf(lf);
    for (int step = 0; step < 80; ++step) {
      // Places in 64ths of a pixel, some with the text running off the left or top edge.
      const QPointF origin(-20 + step * 3 + (step * 7 % 64) / 64.0, -4 + (step % 9) * 8 + (step * 13 % 64) / 64.0);
      // Images of three widths in turn: the kept pixels follow each image's lines.
      QImage painted(kWidth + (step % 3) * 17, kHeight, c.format);
      painted.fill(Qt::white);
      QImage written = painted;
      written.detach();
      {
        QPainter p(&painted);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setPen(QColor(10, 120, 250));
        ASSERT_TRUE(platform::LayOutSimpleRun(font, &painted, "地点42 Aj", nullptr));
        p.drawGlyphRun(origin, platform::LastSimpleGlyphRun());
      }
      ASSERT_TRUE(platform::LayOutSimpleRun(font, &written, "地点42 Aj", nullptr));
      ASSERT_TRUE(platform::WriteLastSimpleRun(written, origin, qRgb(10, 120, 250))) << c.face;
      EXPECT_TRUE(written == painted) << c.face << " at " << origin.x() << ", " << origin.y();
    }
  }
  // A place between 64ths is left to the painter.
  QImage image = White();
  LogFont lf;
  lf.faceName = "ＭＳ Ｐゴシック";
  lf.height = -13;
  ASSERT_TRUE(platform::LayOutSimpleRun(platform::QtFontOf(lf), &image, "地点", nullptr));
  EXPECT_FALSE(platform::WriteLastSimpleRun(image, QPointF(10.001, 10), qRgb(0, 0, 0)));
  EXPECT_TRUE(image == White());
}


void DcOpaqueText(QImage& image, const LogFont& lf, const std::string& utf8, int align, int x, int y,
                  const std::function<void(QPainter&)>& prepare, const std::function<void(platform::Dc&)>& set) {
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, false);
  if (prepare) prepare(p);
  platform::Dc dc(&p);
  if (set) set(dc);
  dc.SelectFont(lf);
  dc.SetTextAlign(align);
  dc.SetTextColour(0xFF0000);  // blue, as 0x00BBGGRR
  dc.SetBackgroundOpaque(true);
  dc.SetBackgroundColour(0x00FFFF);
  dc.TextOut(x, y, utf8);
}

// The boxes of opaque texts on plain images are the painter's fills: at the fractions of a
// pixel that widths and alignments give (halves included), across each edge of the image,
// in each image format they are written into by hand.
TEST(GlyphRuns, OpaqueBoxesAreThePaintersFill) {
  const char* kTexts[] = {"地点1", "AB", "ｱｲｳ 12", "Wj.", "i"};
  const int kHeights[] = {-11, -13, -17, 15};
  const int kAligns[] = {platform::kTextLeft | platform::kTextTop, platform::kTextCenter | platform::kTextBaseline,
                         platform::kTextRight | platform::kTextBottom, platform::kTextCenter | platform::kTextTop};
  const QPoint kPlaces[] = {{kWidth / 2, kHeight / 2}, {3, 9},   {-6, 30},  {kWidth - 4, 20}, {kWidth + 5, 30},
                            {100, 1},                  {100, -7}, {60, kHeight - 2}, {60, kHeight + 6}};
  const QImage::Format kFormats[] = {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied};
  for (const QImage::Format format : kFormats) {
    for (const int height : kHeights) {
      LogFont lf;
      lf.faceName = "ＭＳ Ｐゴシック";
      lf.height = height;
      for (const char* text : kTexts) {
        for (const int align : kAligns) {
          for (const QPoint& at : kPlaces) {
            QImage painted(kWidth, kHeight, format);
            painted.fill(QColor(230, 240, 250));
            QImage drawn = painted.copy();
            PaintOpaqueText(painted, lf, text, align, at.x(), at.y(), nullptr, 0);
            DcOpaqueText(drawn, lf, text, align, at.x(), at.y(), nullptr, nullptr);
            ASSERT_TRUE(drawn == painted) << "format " << format << " height " << height << " " << text << " align "
                                          << align << " at " << at.x() << ", " << at.y();
          }
        }
      }
    }
  }
}

// Painters that do not paint plainly (a clip, a moved origin, smoothing, a turned text)
// leave the box and the glyphs to the painter: the same pixels as the painter's own layout.
TEST(GlyphRuns, OpaqueTextsOnPaintersThatDoNotPaintPlainlyAreThePaintersOwn) {
  struct Case {
    const char* note;
    std::function<void(QPainter&)> prepare;  // for both
    std::function<void(platform::Dc&)> set;  // the Dc's own set-up, if prepare does not do it
    int turn;
    QPoint shift;  // of the painter's own layout, for the Dc's moved origin
  };
  const Case cases[] = {
      {"clipped", [](QPainter& p) { p.setClipRect(QRect(70, 20, 60, 18)); }, nullptr, 0, {}},
      {"moved origin", nullptr, [](platform::Dc& dc) { dc.SetViewportOrigin(7, -3); }, 0, {7, -3}},
      {"half opaque", [](QPainter& p) { p.setOpacity(0.5); }, nullptr, 0, {}},
      {"smoothed",
       [](QPainter& p) {
         p.setRenderHint(QPainter::Antialiasing, true);
         p.setRenderHint(QPainter::TextAntialiasing, true);
       },
       nullptr, 0, {}},
      {"turned a quarter", nullptr, nullptr, 900, {}},
      {"turned a little", nullptr, nullptr, 150, {}},
  };
  const int kAligns[] = {platform::kTextLeft | platform::kTextTop, platform::kTextCenter | platform::kTextBaseline};
  for (const Case& c : cases) {
    for (const int align : kAligns) {
      for (const char* text : {"地点12", "ｱｲ Wj"}) {
        LogFont lf;
        lf.faceName = "ＭＳ Ｐゴシック";
        lf.height = -13;
        lf.escapement = c.turn;
        QImage painted = White();
        QImage drawn = White();
        // The Dc of a borrowed painter starts without smoothing; the case's hints come after.
        const auto prepare = c.prepare;
        PaintOpaqueText(painted, lf, text, align, kWidth / 2 + c.shift.x(), kHeight / 2 + c.shift.y(), prepare,
                        c.turn);
        DcOpaqueText(drawn, lf, text, align, kWidth / 2, kHeight / 2, nullptr, [&](platform::Dc& dc) {
          if (prepare) prepare(*dc.Painter());
          if (c.set) c.set(dc);
        });
        EXPECT_TRUE(drawn == painted) << c.note << " align " << align << " " << text;
        // Something was drawn, and the box shows.
        EXPECT_FALSE(drawn == White()) << c.note;
      }
    }
  }
}

}  // namespace
