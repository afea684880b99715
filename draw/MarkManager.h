// MarkManager: the one object that draws point marks, owned by the application object.
//
// A mark is chosen by an integer code (the families and tables are in MarkTables.h). It is
// drawn in three ways:
//   - DrawBitmapMark: the mark's 17 x 17 cell, recoloured and stretched to S x S pixels
//     (S = trunc(17 dpi / 96 + 0.5)), for the screen;
//   - DrawPageImage: the cell as it stands in its page's image list (buttons, selectors);
//   - DrawSymbol: vector painters that redraw the mark at the output resolution, for
//     printing and image output.
// The cells come from seventeen strips of 4 bits per pixel whose palette holds the
// transparent key RGB(0,128,128); each cell draws its mark in one recolourable palette entry
// (grey for codes 1-3, 6-8, 30-32 and 35-37, the built-in colour for vector codes, black for
// the rest). It also keeps the user's my-page list of up to 400 marks.
//
// Sizes: the output resolution is 96 dpi except while a printed page, a scaled legend
// sample or an exported image is drawn; callers set it with SetDpi and back to 96 after.
// Device coordinates are pixels (or printer dots) with y downwards. Colours are COLORREF
// values (0x00BBGGRR). A drawing pass runs BeginDraw, its marks, then EndDraw on one thread;
// passes of one screen paint may run on several threads at once (each keeps its own cache of
// the recoloured cell), everything else belongs to the user-interface thread.
#pragma once

#include <QImage>

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/FPoint.h"
#include "raster/CDib.h"
#include "draw/MarkTables.h"
#include "platform/Dc.h"

// 17 x 17 pictures drawn unscaled; the pixels of the mask colour are transparent.
class MarkImageList {
 public:
  void Clear() { images_.clear(); }
  // Cuts image into 17-pixel-wide pictures from the left (a narrower rest is dropped).
  void AddStrip(const QImage& image, std::uint32_t mask);
  int Count() const { return static_cast<int>(images_.size()); }
  // The picture with its mask as alpha; a null image outside the list.
  QImage Image(int index) const;
  // Draws picture index with its top-left corner at (x, y); false outside the list.
  bool Draw(platform::Dc& dc, int index, int x, int y) const;

 private:
  std::vector<QImage> images_;
};

class MarkManager {
 public:
  static constexpr int kMaxMyPage = 400;
  static constexpr int kScreenDpi = 96;
  static constexpr std::uint32_t kKeyColor = platform::Rgb(0, 128, 128);
  // The key of a cell drawn in kKeyColor itself.
  static constexpr std::uint32_t kAlternateKeyColor = platform::Rgb(255, 0, 0);
  static constexpr std::uint32_t kGreyMarkColor = platform::Rgb(128, 128, 128);
  static constexpr int kDetailRadii = 18;  // r(0.5), r(1), ..., r(9)

  // The frame and font of a framed text mark at the current resolution.
  struct MarkSize {
    int w = 0;       // half-width of the frame
    int h = 0;       // half-height
    int f = 0;       // font height (negative: character height)
    int weight = 0;
  };

  // Knows every page's table and which cell draws each code; a page's strip of pictures is
  // drawn and cut into its image list and cells when one of them is first asked for, so
  // that a start draws only the pages its map uses.
  MarkManager();
  ~MarkManager();
  MarkManager(const MarkManager&) = delete;
  MarkManager& operator=(const MarkManager&) = delete;

  // The page (0-16) and cell of a code, or -1 with cell -1 when the code is not listed.
  // Page 17 (my page) is never returned.
  int FindMark(int code, int* cell) const;
  // The row of its page's table that a code stands for (an alias code gives the row it
  // names), or nullptr when the code is not listed.
  const MarkRow* FindPageRow(int code) const;

  // Page 0-16, or 17 for the my-page list; nullptr for any other page.
  const MarkImageList* GetPageImageList(int page) const;
  const std::vector<MarkRow>* GetPageTable(int page) const;
  // The code's own 17 x 17 cell, or nullptr.
  const CDib* FindDib(int code) const;

  void SetDpi(int dpi);
  int GetDpi() const { return dpi_; }
  // S, the side of a bitmap mark at the current resolution.
  int GetBitmapMarkSize() const { return markSize_; }
  // r(k) for k = 0.5, 1, ..., 9 (0 for k = 0); sizes of the painters in 96-dpi pixels.
  int GetDetailRadius(double k) const;

  // Bracket a pass of DrawBitmapMark on the calling thread. The cached recoloured cell lives
  // in between; it is a device-independent image, so the pass needs no surface of its own.
  void BeginDraw();
  void EndDraw();
  // The recoloured cell, top-left corner at (x, y), S x S pixels. False for an unlisted code.
  bool DrawBitmapMark(platform::Dc& dc, int x, int y, std::uint32_t color, int code);
  // The mark centred on (x, y) by the vector painters; false when none knows the code (the
  // caller then draws the bitmap mark).
  bool DrawSymbol(platform::Dc& dc, int x, int y, std::uint32_t color, int code);
  // The mark's picture from its page image list at a top-left point, unscaled.
  bool DrawPageImage(platform::Dc& dc, POINT point, int code) const;

  // The painters DrawSymbol asks in turn; each returns false for a code it does not know
  // and leaves the stock black pen, the null brush, black text and left alignment selected.
  bool DrawSimpleIcon(platform::Dc& dc, int x, int y, std::uint32_t color, int code);
  bool DrawSurveySymbol(platform::Dc& dc, int x, int y, std::uint32_t color, int code);
  bool DrawCircleTextMark(platform::Dc& dc, int x, int y, std::uint32_t color, int code);
  bool DrawBoxTextMark(platform::Dc& dc, int x, int y, std::uint32_t color, int code);
  bool DrawGlyphMark(platform::Dc& dc, int x, int y, std::uint32_t color, int code);

  // Frame and font of size kind 1-15; false for any other kind.
  bool GetMarkSize(int kind, MarkSize& size) const;
  // The eight-point closed arrow outline (pointing up at angle 0) rotated clockwise by
  // angle degrees around (x, y) at the current resolution.
  void RotateArrow(POINT out[8], int x, int y, double angle) const;

  // Clearances between a point mark and its label; either output may be null.
  void GetLabelOffset(int code, int* dx, int* dy) const;

  // The my-page list.
  // Reads a work-file value: at most 400 comma-separated codes; tokens that are not
  // positive and unlisted codes are skipped; the list changes only when a code was kept.
  void ParseMyPage(std::string_view text);
  // Appends "key=codes,...\n"; nothing when the list is empty.
  void PrintMyPage(std::string& out, std::string_view key) const;
  int FindMyPageCode(int code) const;
  // Replaces the list by the first n rows (at most 400) and remakes their pictures.
  void SetMyPage(const MarkRow* rows, int n);
  const std::vector<MarkRow>& MyPageRows() const { return myPage_; }
  // Appends the page row of code to rows, as the my-page editor adds a mark: false, and
  // nothing added, for an unlisted code or a list that already holds 400 rows.
  bool AddMyPageRow(std::vector<MarkRow>& rows, int code) const;

 private:
  // A manager that only draws strips, always at the screen resolution.
  struct StripPainterTag {};
  explicit MarkManager(StripPainterTag);
  // Draws the page's strip once, whichever thread asks first, and cuts it into the page's
  // image list and the cells of the codes the page owns.
  void EnsurePage(int page) const;
  void CutCells(int page, const CDib& strip) const;
  // Our own pictures of a strip: 17 pixels high, one 17-pixel cell per table row.
  CDib DrawStrip(int strip);
  void DrawCell(platform::Dc& dc, int strip, const std::vector<MarkRow>& table, int index);
  void DrawVectorCell(platform::Dc& dc, int code);
  void ReleaseCache();
  // The palette entry a cell draws its mark in, which recolouring replaces.
  static std::uint32_t SourceColor(int code);

  // Painter helpers at the current resolution.
  int PenWidth(double w) const;
  void CircleK(platform::Dc& dc, int x, int y, double k) const;
  void SquareK(platform::Dc& dc, int x, int y, double k) const;
  void EllipseAB(platform::Dc& dc, int x, int y, double a, double b) const;
  void CrossK(platform::Dc& dc, int x, int y, double k) const;
  void TriangleK(platform::Dc& dc, int x, int y, double t, double s, double b) const;
  bool DrawTextMark(platform::Dc& dc, int x, int y, std::uint32_t color, int code, bool circle);
  void CentredText(platform::Dc& dc, int x, int y, std::string_view text) const;

  // Where a code's cell lies: its page and the row of that page's table. A code listed on
  // several pages takes its cell from the first in strip order.
  struct CellPlace {
    int page = 0;
    int row = 0;
  };
  std::array<std::vector<MarkRow>, kMarkPageCount> pageTables_;
  std::map<int, CellPlace> cellPlaces_;
  // Filled by EnsurePage, each page under its own once flag; a cell left empty was not cut.
  mutable std::array<std::once_flag, kMarkPageCount> pageDrawn_;
  mutable std::array<MarkImageList, kMarkPageCount> pageImages_;
  mutable std::array<std::vector<CDib>, kMarkPageCount> pageCells_;
  std::vector<MarkRow> myPage_;
  MarkImageList myPageImages_;

  int dpi_ = kScreenDpi;
  int markSize_ = 17;
  std::array<int, kDetailRadii> radii_{};

  // The drawing cache of DrawBitmapMark is kept per thread (MarkManager.cpp), so that the
  // bands of one screen paint may draw marks at the same time; serial_ tells this manager's
  // cache from that of a manager made later at the same address.
  const std::uint64_t serial_;
};
