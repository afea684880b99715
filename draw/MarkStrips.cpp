// Our own pictures of the seventeen mark strips, drawn in code at start-up.
//
// Every strip is a 4-bit bitmap, 17 pixels high, one 17 x 17 cell per table row, with one
// palette for all strips. A cell leaves its background in the key colour and draws its
// mark in the entry that recolouring replaces: grey for codes 1-3, 6-8, 30-32 and 35-37,
// the built-in colour for vector codes, black otherwise. The pictures:
//   - simple icons and the marks the vector painters know (survey symbols, framed texts,
//     glyphs) are those painters at 96 dpi;
//   - vector marks are their outline tables, numbered for the road, path and route series;
//   - every other mark is the first character of its name in a small frame; the marks of
//     one name differ by frame (outlined square, filled square, filled circle, outlined
//     circle).
// The palette holds no pure red, so a cell drawn in the key colour can take red as its key.
#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>

#include "draw/MarkManager.h"
#include "platform/TextCodec.h"

using platform::Brush;
using platform::BrushKind;
using platform::Dc;
using platform::Pen;
using platform::Rgb;

namespace {

constexpr std::array<std::uint32_t, 16> kStripPalette = {
    Rgb(0, 0, 0),        Rgb(255, 255, 255), Rgb(0, 128, 128),  Rgb(128, 128, 128),
    Rgb(192, 192, 192),  Rgb(242, 70, 34),   Rgb(82, 150, 68),  Rgb(180, 124, 68),
    Rgb(45, 160, 60),    Rgb(24, 152, 234),  Rgb(128, 0, 0),    Rgb(0, 0, 128),
    Rgb(255, 220, 0),    Rgb(0, 100, 0),     Rgb(160, 200, 255), Rgb(128, 64, 0),
};

constexpr int kCentre = kMarkCellSize / 2;           // 8
constexpr double kVectorCellScale = kMarkCellSize / 2.5;  // design square onto the cell
constexpr int kFrameHalf = 7;
constexpr const char* kLetterFace = "ＭＳ Ｐゴシック";
constexpr int kLetterHeight = -11;
constexpr int kNumberHeight = -8;

int NearestPaletteIndex(QRgb c) {
  int best = 0;
  long bestDistance = -1;
  for (std::size_t i = 0; i < kStripPalette.size(); ++i) {
    const long dr = qRed(c) - platform::RedOf(kStripPalette[i]);
    const long dg = qGreen(c) - platform::GreenOf(kStripPalette[i]);
    const long db = qBlue(c) - platform::BlueOf(kStripPalette[i]);
    const long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

QImage NewCellImage() {
  QImage image(kMarkCellSize, kMarkCellSize, QImage::Format_RGB32);
  image.fill(qRgb(0, 128, 128));
  return image;
}

std::string FirstCharacter(const char* name) {
  const std::string_view s(name);
  if (s.empty()) return {};
  return std::string(s.substr(0, std::min(s.size(), platform::Utf8SequenceLength(static_cast<unsigned char>(s[0])))));
}

platform::LogFont LetterFont(int height) {
  platform::LogFont lf;
  lf.height = height;
  lf.weight = 400;
  lf.charSet = 128;
  lf.faceName = kLetterFace;
  return lf;
}

void CentredLetter(Dc& dc, std::string_view text, std::uint32_t colour, int height) {
  dc.SelectFont(LetterFont(height));
  dc.SetTextColour(colour);
  dc.SetBackgroundOpaque(false);
  dc.SetTextAlign(platform::kTextCenter | platform::kTextTop);
  const int c = dc.GetTextExtent("0").cy;
  dc.TextOut(kCentre, kCentre - c / 2, text);
}

}  // namespace

void MarkManager::DrawVectorCell(Dc& dc, int code) {
  const std::uint32_t colour = GetVectorMarkColor(code);
  const FPOINT* points = nullptr;
  const int n = GetVectorMarkShape(code, &points);
  dc.SelectPen(Pen{platform::kPenSolid, 1, colour, {}});
  dc.SelectBrush(Brush{BrushKind::Solid, Rgb(255, 255, 255)});
  std::vector<POINT> figure;
  bool first = true;
  for (int i = 0; i < n; ++i) {
    if (points[i].x > kShapeEndX) {
      if (first) {
        // The outline circle gets a white inside so the glyph reads on any map.
        dc.Polygon(figure.data(), static_cast<int>(figure.size()));
        first = false;
      } else {
        dc.Polyline(figure.data(), static_cast<int>(figure.size()));
      }
      figure.clear();
      continue;
    }
    figure.push_back({kCentre + static_cast<int>(std::lround(points[i].x * kVectorCellScale)),
                      kCentre - static_cast<int>(std::lround(points[i].y * kVectorCellScale))});
  }
  if (code >= 10101) CentredLetter(dc, std::to_string(code % 100), colour, kNumberHeight);
}

void MarkManager::DrawCell(Dc& dc, int strip, const std::vector<MarkRow>& table, int index) {
  const MarkRow& row = table[static_cast<std::size_t>(index)];
  const int code = row.code;
  if (strip == 821) {
    DrawSimpleIcon(dc, kCentre, kCentre, SourceColor(code), code);
    return;
  }
  if (IsVectorMarkCode(code)) {
    DrawVectorCell(dc, code);
    return;
  }
  const std::uint32_t black = Rgb(0, 0, 0);
  const std::uint32_t white = Rgb(255, 255, 255);
  if (DrawSurveySymbol(dc, kCentre, kCentre, black, code) ||
      DrawCircleTextMark(dc, kCentre, kCentre, black, code) ||
      DrawBoxTextMark(dc, kCentre, kCentre, black, code) ||
      DrawGlyphMark(dc, kCentre, kCentre, black, code)) {
    return;
  }
  int variant = 0;
  for (int i = index - 1; i >= 0 && std::string_view(table[static_cast<std::size_t>(i)].name) == row.name; --i) {
    ++variant;
  }
  const bool filled = variant % 4 == 1 || variant % 4 == 2;
  const bool round = variant % 4 >= 2;
  dc.SelectPen(Pen{platform::kPenSolid, 1, black, {}});
  dc.SelectBrush(Brush{BrushKind::Solid, filled ? black : white});
  if (round) {
    dc.Ellipse(kCentre - kFrameHalf, kCentre - kFrameHalf, kCentre + kFrameHalf + 1,
               kCentre + kFrameHalf + 1);
  } else {
    dc.Rectangle(kCentre - kFrameHalf, kCentre - kFrameHalf, kCentre + kFrameHalf + 1,
                 kCentre + kFrameHalf + 1);
  }
  CentredLetter(dc, FirstCharacter(row.name), filled ? white : black, kLetterHeight);
}

CDib MarkManager::DrawStrip(int strip) {
  const std::vector<MarkRow>& table = MarkStripTable(strip);
  CDib dib;
  const int cells = static_cast<int>(table.size());
  if (cells == 0 || !dib.Create(kMarkCellSize * cells, kMarkCellSize, 4)) return dib;
  std::array<RgbQuad, 16> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    palette[i].red = static_cast<std::uint8_t>(platform::RedOf(kStripPalette[i]));
    palette[i].green = static_cast<std::uint8_t>(platform::GreenOf(kStripPalette[i]));
    palette[i].blue = static_cast<std::uint8_t>(platform::BlueOf(kStripPalette[i]));
  }
  dib.SetColorTable(palette);
  const int stride = dib.Stride();
  auto pixels = dib.Pixels();
  for (int i = 0; i < cells; ++i) {
    QImage image = NewCellImage();
    {
      Dc dc(&image);
      DrawCell(dc, strip, table, i);
    }
    for (int y = 0; y < kMarkCellSize; ++y) {
      // Rows are stored bottom-up.
      std::uint8_t* row = pixels.data() + static_cast<std::size_t>(kMarkCellSize - 1 - y) * stride;
      const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = 0; x < kMarkCellSize; ++x) {
        const int px = kMarkCellSize * i + x;
        const int v = NearestPaletteIndex(line[x]);
        if (px & 1) {
          row[px >> 1] = static_cast<std::uint8_t>((row[px >> 1] & 0xF0) | v);
        } else {
          row[px >> 1] = static_cast<std::uint8_t>((row[px >> 1] & 0x0F) | (v << 4));
        }
      }
    }
  }
  return dib;
}
