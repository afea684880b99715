/*
 * Turns an integer mark code into pixels, either from 17 x 17 cells or by handing it to the vector
 * painters. The constructor only copies the page tables and notes which page and row own each
 * code; EnsurePage draws and cuts a page's strip the first time one of its pictures is wanted.
 * FindMark goes from code to page and cell by number range and serves the page pictures and the
 * my-page list, while FindDib goes by ownership and serves DrawBitmapMark. The recoloured cell is
 * cached per thread, so BeginDraw and EndDraw must run on the thread that draws.
 */
#include "draw/MarkManager.h"

#include <QImage>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>

#include "common/CsvFields.h"
#include "common/Messages.h"
#include "common/Numbers.h"

namespace {

// Tells the managers apart in the per-thread caches.
std::atomic<std::uint64_t> nextSerial{1};

// The strips cut into the code map, in this order (a code met twice keeps its first cell).
constexpr int kStripOrder[] = {821, 825, 826, 827, 828, 829, 830, 831, 832,
                               833, 834, 835, 823, 824, 836, 837, 838};

// FindMark pairs these three pages with alias tables; for codes 10000 to 10499 it reaches the same
// pages by plain number and searches their own tables.
constexpr int kStylePointPage = 14;
constexpr int kBaseMapPage = 15;
constexpr int kSurveyPage = 16;

// Adding 0.5 before the cut rounds sizes of zero or more to the nearest pixel, halves upwards: 17
// at 600 dpi is 106.25 and gives 106, 0.5 at 96 dpi gives 1. Negative values would round
// differently, so callers pass magnitudes.
int Scaled(double v, int dpi) { return static_cast<int>(v * dpi / MarkManager::kScreenDpi + 0.5); }

// Codes whose cells draw the mark in grey rather than black.
bool IsGreyCellCode(int code) {
  return (code >= 1 && code <= 3) || (code >= 6 && code <= 8) || (code >= 30 && code <= 32) ||
         (code >= 35 && code <= 37);
}

// Linear search; the first row wins when a code is listed twice, and -1 means not found.
int Position(const std::vector<MarkRow>& table, int code) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].code == code) return static_cast<int>(i);
  }
  return -1;
}

// A work-file or my-page token as a code: the leading integer as atoi reads it; a value
// outside the range of int stands for no listed code.
int TokenCode(std::string_view token) {
  const long long v = ReadLeadingInteger(token);
  // The range is tested before the cast, so a huge number cannot wrap round to a listed code;
  // ParseMyPage drops the -1 with the other non-positive values.
  return (v < INT_MIN || v > INT_MAX) ? -1 : static_cast<int>(v);
}

}  // namespace

// The grey ranges are tested first, so they win over the vector colour. The result has to equal
// the colour the strip painter used for the mark, because DrawBitmapMark finds the pixels to
// recolour by this value alone.
std::uint32_t MarkManager::SourceColor(int code) {
  if (IsGreyCellCode(code)) return kGreyMarkColor;
  if (IsVectorMarkCode(code)) return GetVectorMarkColor(code);
  return platform::Rgb(0, 0, 0);
}

void MarkImageList::AddStrip(const QImage& image, std::uint32_t mask) {
  if (image.isNull()) return;
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  const QRgb maskRgb = qRgb(platform::RedOf(mask), platform::GreenOf(mask), platform::BlueOf(mask));
  // A cell is taken only when all 17 columns are there: an image 50 pixels wide gives two
  // pictures, and the last 16 columns are left out.
  for (int x = 0; x + kMarkCellSize <= argb.width(); x += kMarkCellSize) {
    QImage cell = argb.copy(x, 0, kMarkCellSize, std::min(argb.height(), kMarkCellSize));
    for (int row = 0; row < cell.height(); ++row) {
      auto* line = reinterpret_cast<QRgb*>(cell.scanLine(row));
      for (int col = 0; col < cell.width(); ++col) {
        // Alpha is left out of the comparison, and a match becomes 0, which is fully transparent
        // in ARGB32.
        if ((line[col] & 0xFFFFFF) == (maskRgb & 0xFFFFFF)) line[col] = 0;
      }
    }
    images_.push_back(std::move(cell));
  }
}

QImage MarkImageList::Image(int index) const {
  if (index < 0 || index >= Count()) return QImage();
  return images_[static_cast<std::size_t>(index)];
}

bool MarkImageList::Draw(platform::Dc& dc, int index, int x, int y) const {
  if (index < 0 || index >= Count()) return false;
  dc.DrawImage(x, y, images_[static_cast<std::size_t>(index)]);
  return true;
}

// Copies the tables of all strips in kStripOrder without drawing anything, so lookups by code work
// before a page has pictures. The order of the strips decides which page owns a code listed on
// several of them.
MarkManager::MarkManager() : serial_(nextSerial++) {
  SetDpi(kScreenDpi);
  for (int strip : kStripOrder) {
    const int page = MarkPageOfStrip(strip);
    if (page < 0) continue;
    const std::vector<MarkRow>& table = MarkStripTable(strip);
    pageTables_[static_cast<std::size_t>(page)] = table;
    for (std::size_t row = 0; row < table.size(); ++row) {
      const int code = table[row].code;
      // emplace does not overwrite, so a repeated code leaves the earlier place standing and is
      // only reported.
      if (!cellPlaces_.emplace(code, CellPlace{page, static_cast<int>(row)}).second) {
        ShowWarning("makeDibList %d\n", code);
      }
    }
  }
}

// Leaves the tables and cell places empty: EnsurePage uses such a manager just for its DrawStrip,
// and filling them would be wasted work.
MarkManager::MarkManager(StripPainterTag) : serial_(nextSerial++) { SetDpi(kScreenDpi); }

// The thread's cached cell is keyed by the manager's serial, which no later manager takes, so
// it is left to the thread's end: a manager destroyed at program exit may outlive the main
// thread's cache.
MarkManager::~MarkManager() = default;

void MarkManager::EnsurePage(int page) const {
  if (page < 0 || page >= kMarkPageCount) return;
  const auto index = static_cast<std::size_t>(page);
  // Threads that arrive during the first drawing wait here until it is done. Once EnsurePage
  // returns, the page's images and cells are complete and are only read from then on.
  std::call_once(pageDrawn_[index], [this, page, index] {
    // The pictures are those of the screen whatever resolution this manager draws at now,
    // and drawing them touches nothing another thread may be reading.
    MarkManager painter{StripPainterTag{}};
    const CDib pictures = painter.DrawStrip(MarkStripOfPage(page));
    pageImages_[index].AddStrip(pictures.CreateDeviceBitmap(), kKeyColor);
    CutCells(page, pictures);
  });
}

// Copies each cell this page owns out of the strip into a bitmap of its own, with the strip's
// depth and palette. The cell list is as long as the table, so a table row is also the index of
// its cell; rows that are skipped stay empty, and FindDib returns nullptr for them.
void MarkManager::CutCells(int page, const CDib& strip) const {
  const std::vector<MarkRow>& table = pageTables_[static_cast<std::size_t>(page)];
  std::vector<CDib>& cells = pageCells_[static_cast<std::size_t>(page)];
  cells.clear();
  cells.resize(table.size());
  const int count = strip.Width() / kMarkCellSize;
  if (count == 0 || strip.Height() < kMarkCellSize) return;
  const int bits = strip.BitsPerPixel();
  const auto src = strip.Pixels();
  const int srcStride = strip.Stride();
  const int rows = strip.Height();
  std::vector<RgbQuad> palette;
  for (int i = 0; i < strip.ColorCount(); ++i) palette.push_back(strip.GetColor(i));
  for (int i = 0; i < count && i < static_cast<int>(table.size()); ++i) {
    // A code another page owns keeps that page's cell.
    const auto place = cellPlaces_.find(table[static_cast<std::size_t>(i)].code);
    // The row is compared as well as the page, so a code repeated within one table is cut only at
    // its first row.
    if (place == cellPlaces_.end() || place->second.page != page || place->second.row != i) continue;
    CDib& cell = cells[static_cast<std::size_t>(i)];
    if (!cell.Create(kMarkCellSize, kMarkCellSize, bits)) continue;
    cell.SetColorTable(palette);
    auto dst = cell.Pixels();
    const int dstStride = cell.Stride();
    // Rows are stored bottom-up; the cell takes the top 17 rows of the strip.
    for (int y = 0; y < kMarkCellSize; ++y) {
      // For a strip exactly 17 rows high the offset is 0; for one of 20 rows, cell row 0 comes
      // from stored row 3, which skips the three lowest picture rows.
      const std::uint8_t* s = src.data() + static_cast<std::size_t>(rows - kMarkCellSize + y) * srcStride;
      std::uint8_t* d = dst.data() + static_cast<std::size_t>(y) * dstStride;
      const int x0 = kMarkCellSize * i;
      if (bits == 4) {
        // An odd cell starts in the middle of a byte: every pixel moves by one half-byte.
        for (int x = 0; x < kMarkCellSize; ++x) {
          const int sx = x0 + x;
          // The high half-byte holds the left pixel. Cell 1 starts at pixel 17, which is the low
          // half of byte 8, and its first pixel goes to the high half of byte 0 in the cell.
          const int v = (sx & 1) ? (s[sx >> 1] & 0x0F) : (s[sx >> 1] >> 4);
          if (x & 1) {
            // Only one half of the byte is replaced, so the neighbouring pixel written just before
            // is kept.
            d[x >> 1] = static_cast<std::uint8_t>((d[x >> 1] & 0xF0) | v);
          } else {
            d[x >> 1] = static_cast<std::uint8_t>((d[x >> 1] & 0x0F) | (v << 4));
          }
        }
      } else {
        const int bytesPerPixel = bits / 8;
        std::memcpy(d, s + static_cast<std::size_t>(x0) * bytesPerPixel,
                    static_cast<std::size_t>(kMarkCellSize) * bytesPerPixel);
      }
    }
  }
}

// Picks the page from the number range of the code, then searches one table for the row. Style
// point codes are tested before the ranges and so take precedence over them. Codes outside every
// branch, such as negative ones or those from 800000 up, keep page -1.
int MarkManager::FindMark(int code, int* cell) const {
  int page = -1;
  int position = -1;
  const std::vector<MarkRow>* alias = nullptr;
  if (IsStylePointCode(code)) {
    alias = &StylePointAliasTable();
    page = kStylePointPage;
  } else if (code >= 0 && code < 1000) {
    page = 0;
  } else if (code >= 1000 && code < 1100) {
    page = 12;
  } else if (code >= 1100 && code < 2000) {
    page = 13;
  } else if (code >= 2000 && code < 3000) {
    page = 1;
  } else if (code >= 3000 && code < 3500) {
    page = 2;
  } else if (code >= 3500 && code < 4000) {
    page = 3;
  } else if (code >= 4000 && code < 5000) {
    page = 4;
  } else if (code >= 5000 && code < 5300) {
    page = 5;
  } else if (code >= 5300 && code < 6000) {
    page = 6;
  } else if (code >= 6000 && code < 7000) {
    page = 7;
  } else if (code >= 7000 && code < 7500) {
    page = 8;
  } else if (code >= 7500 && code < 8000) {
    page = 9;
  } else if (code >= 8000 && code < 8500) {
    page = 10;
  } else if (code >= 8500 && code < 10000) {
    page = 11;
  } else if (code >= 10000 && code < 10500) {
    // Inside this range the hundreds choose the page: 10150 goes to page 15, 10350 to page 16 and
    // 10050 to page 14.
    page = (code >= 10100 && code <= 10199) ? 15 : (code >= 10300 && code <= 10399) ? 16 : 14;
  } else if ((code >= 10500 && code < 30000) || (code >= 50000 && code < 800000)) {
    alias = &BaseMapAliasTable();
    page = kBaseMapPage;
  } else if (code >= 30000 && code < 50000) {
    alias = &SurveyAliasTable();
    page = kSurveyPage;
  }
  if (page >= 0) {
    const auto& table = pageTables_[static_cast<std::size_t>(page)];
    // A position found in an alias table is used directly as a row of the page table, so both
    // tables must keep the same order; an alias beyond the end of the page table counts as
    // unlisted.
    position = Position(alias != nullptr ? *alias : table, code);
    if (position >= static_cast<int>(table.size())) position = -1;
  }
  // A code inside a page's range but absent from its table must not report a page, since callers
  // test only the page.
  if (position < 0) page = -1;
  if (cell != nullptr) *cell = position;
  return page;
}

const MarkRow* MarkManager::FindPageRow(int code) const {
  int cell = -1;
  const int page = FindMark(code, &cell);
  if (page < 0) return nullptr;
  return &pageTables_[static_cast<std::size_t>(page)][static_cast<std::size_t>(cell)];
}

const MarkImageList* MarkManager::GetPageImageList(int page) const {
  if (page == kMyPageIndex) return &myPageImages_;
  if (page < 0 || page >= kMarkPageCount) return nullptr;
  EnsurePage(page);
  return &pageImages_[static_cast<std::size_t>(page)];
}

const std::vector<MarkRow>* MarkManager::GetPageTable(int page) const {
  if (page == kMyPageIndex) return &myPage_;
  if (page < 0 || page >= kMarkPageCount) return nullptr;
  return &pageTables_[static_cast<std::size_t>(page)];
}

// Looks up the code as it is listed in the page tables, without the alias tables. An alias code
// that no page lists itself therefore has a page picture but no cell here.
const CDib* MarkManager::FindDib(int code) const {
  const auto it = cellPlaces_.find(code);
  if (it == cellPlaces_.end()) return nullptr;
  EnsurePage(it->second.page);
  const std::vector<CDib>& cells = pageCells_[static_cast<std::size_t>(it->second.page)];
  const auto row = static_cast<std::size_t>(it->second.row);
  return row < cells.size() && !cells[row].IsEmpty() ? &cells[row] : nullptr;
}

void MarkManager::SetDpi(int dpi) {
  dpi_ = dpi;
  markSize_ = Scaled(17, dpi);
  // Slot i holds r(0.5 * (i + 1)), so slot 0 is r(0.5) and slot 17 is r(9).
  for (int i = 0; i < kDetailRadii; ++i) radii_[static_cast<std::size_t>(i)] = Scaled(0.5 * (i + 1), dpi);
}

int MarkManager::GetDetailRadius(double k) const {
  // Turns k into a slot by counting half-pixels: 6.5 gives 13 - 1 = 12. Zero and negative k give
  // 0, and k above the table is scaled directly.
  const int index = static_cast<int>(std::lround(k * 2)) - 1;
  if (index < 0) return 0;
  if (index >= kDetailRadii) return Scaled(k, dpi_);
  return radii_[static_cast<std::size_t>(index)];
}

int MarkManager::PenWidth(double w) const { return Scaled(w, dpi_); }

namespace {

// The recoloured cell of the last DrawBitmapMark of this thread's pass.
struct BitmapMarkCache {
  std::uint64_t owner = 0;
  bool has = false;
  std::uint32_t colour = 0;
  int code = 0;
  int size = 0;
  CDib working;
  QImage image;
};

BitmapMarkCache& ThreadCache() {
  thread_local BitmapMarkCache cache;
  return cache;
}

}  // namespace

void MarkManager::BeginDraw() { ReleaseCache(); }

void MarkManager::EndDraw() { ReleaseCache(); }

// Only the image and the valid flag are dropped; the working bitmap stays until the next
// recolouring replaces its contents.
void MarkManager::ReleaseCache() {
  BitmapMarkCache& cache = ThreadCache();
  cache.image = QImage();
  cache.has = false;
}

bool MarkManager::DrawBitmapMark(platform::Dc& dc, int x, int y, std::uint32_t color, int code) {
  color &= 0xFFFFFF;
  BitmapMarkCache& cache = ThreadCache();
  // The size belongs to the key because SetDpi may change it between two marks of the same code
  // and colour.
  if (!cache.has || cache.owner != serial_ || color != cache.colour || code != cache.code ||
      cache.size != markSize_) {
    const CDib* cell = FindDib(code);
    if (cell == nullptr) return false;
    const auto block = cell->PackedBlock();
    // Recolouring works on a copy, because the page's cell is shared by all threads and must keep
    // its source colours.
    cache.working.Attach(std::vector<std::uint8_t>(block.begin(), block.end()));
    std::uint32_t key = kKeyColor;
    if (color == kKeyColor) {
      // The mark itself is to show in the key colour, so the background takes another key.
      cache.working.ReplaceColor(kAlternateKeyColor, kKeyColor);
      key = kAlternateKeyColor;
    }
    cache.working.ReplaceColor(color, SourceColor(code));
    ReleaseCache();
    // The cell is keyed and stretched once per colour and code, so that each mark of a
    // pass is one plain image draw.
    QImage keyed = cache.working.CreateDeviceBitmap().convertToFormat(QImage::Format_ARGB32);
    const QRgb keyRgb = qRgb(platform::RedOf(key), platform::GreenOf(key), platform::BlueOf(key));
    for (int row = 0; row < keyed.height(); ++row) {
      auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(row));
      for (int col = 0; col < keyed.width(); ++col) {
        if ((line[col] & 0xFFFFFF) == (keyRgb & 0xFFFFFF)) line[col] = 0;
      }
    }
    // Keying comes before stretching, and the fast transformation repeats pixels without blending,
    // so no key colour bleeds into the edges of the mark.
    cache.image = keyed.scaled(markSize_, markSize_, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    cache.has = true;
    cache.owner = serial_;
    cache.colour = color;
    cache.code = code;
    cache.size = markSize_;
  }
  dc.DrawImage(x, y, cache.image);
  return true;
}

bool MarkManager::DrawSymbol(platform::Dc& dc, int x, int y, std::uint32_t color, int code) {
  // The first painter that knows the code draws it and ends the chain.
  return DrawSimpleIcon(dc, x, y, color, code) || DrawSurveySymbol(dc, x, y, color, code) ||
         DrawCircleTextMark(dc, x, y, color, code) || DrawBoxTextMark(dc, x, y, color, code) ||
         DrawGlyphMark(dc, x, y, color, code);
}

bool MarkManager::DrawPageImage(platform::Dc& dc, POINT point, int code) const {
  int cell = -1;
  const int page = FindMark(code, &cell);
  if (page < 0) return false;
  const MarkImageList* list = GetPageImageList(page);
  if (list == nullptr || list->Count() == 0) return false;
  // The cell number doubles as the picture index, because a strip has one cell for each table row.
  return list->Draw(dc, cell, point.x, point.y);
}

void MarkManager::GetLabelOffset(int code, int* dx, int* dy) const {
  struct Offset {
    int dx;
    int dy;
  };
  // Distances at 96 dpi, used for codes no case below names, such as 6 to 10. At 192 dpi code 13
  // gives 18 and 16.
  Offset o{10, 8};
  switch (code) {
    case 11: case 15: o = {6, 8}; break;
    case 12: case 14: case 16: case 18: case 1002: case 1003: o = {8, 8}; break;
    case 13: case 17: case 23: case 24: case 27: case 28: case 1011: o = {9, 8}; break;
    case 19: o = {6, 5}; break;
    case 20: o = {5, 4}; break;
    case 21: o = {4, 3}; break;
    case 22: case 25: case 26: case 29: o = {7, 8}; break;
    default:
      if (code >= 10001 && code <= 10999) {
        o = {10, 2};
      } else if (code >= 1 && code <= 5) {
        o = {7, 5};
      } else if (code >= 30 && code <= 34) {
        o = {8, 6};
      } else if (code >= 35 && code <= 39) {
        o = {9, 7};
      }
      break;
  }
  if (dx != nullptr) *dx = Scaled(o.dx, dpi_);
  if (dy != nullptr) *dy = Scaled(o.dy, dpi_);
}

void MarkManager::ParseMyPage(std::string_view text) {
  CsvTokenizer tokens(text);
  std::vector<MarkRow> rows;
  // The limit counts tokens read, not rows kept, so skipped tokens use up part of the 400.
  // Repeated codes are kept.
  for (int n = 0; n < kMaxMyPage; ++n) {
    std::optional<std::string> token = tokens.Token();
    if (!token) break;
    const int code = TokenCode(*token);
    if (code <= 0) continue;
    AddMyPageRow(rows, code);
  }
  if (!rows.empty()) SetMyPage(rows.data(), static_cast<int>(rows.size()));
}

void MarkManager::PrintMyPage(std::string& out, std::string_view key) const {
  if (myPage_.empty()) return;
  out.append(key);
  out += '=';
  for (std::size_t i = 0; i < myPage_.size(); ++i) {
    if (i > 0) out += ',';
    out += std::to_string(myPage_[i].code);
  }
  out += '\n';
}

int MarkManager::FindMyPageCode(int code) const {
  return Position(myPage_, code);
}

// The rows must not point into the present list, which is emptied before they are copied. A null
// pointer just clears the list.
void MarkManager::SetMyPage(const MarkRow* rows, int n) {
  myPageImages_.Clear();
  myPage_.clear();
  if (rows == nullptr) return;
  n = std::clamp(n, 0, kMaxMyPage);
  myPage_.assign(rows, rows + n);
  for (const MarkRow& row : myPage_) {
    const CDib* cell = FindDib(row.code);
    if (cell != nullptr) {
      // A cell is exactly 17 pixels wide and adds one picture, which keeps picture numbers equal
      // to row numbers.
      myPageImages_.AddStrip(cell->CreateDeviceBitmap(), kKeyColor);
    } else {
      // A row without a cell keeps its place in the list with an empty picture.
      QImage blank(kMarkCellSize, kMarkCellSize, QImage::Format_ARGB32);
      blank.fill(Qt::transparent);
      myPageImages_.AddStrip(blank, kKeyColor);
    }
  }
}

bool MarkManager::AddMyPageRow(std::vector<MarkRow>& rows, int code) const {
  if (rows.size() >= static_cast<std::size_t>(kMaxMyPage)) return false;
  const MarkRow* row = FindPageRow(code);
  if (row == nullptr) return false;
  // The page's row is stored, not the code asked for, so an alias enters the list, and later the
  // work file, under the code of the row it names.
  rows.push_back(*row);
  return true;
}
