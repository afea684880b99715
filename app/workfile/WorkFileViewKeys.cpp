// The work file's keys of the windows, the view, its overlays and printing, and the
// settings of the document and the program. Without a main window or view (a run without
// them) their lines are kept to be written back as read.
#include <QMainWindow>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/CKivApp.h"
#include "app/view/CKivView.h"
#include "app/document/DocLayerWindows.h"
#include "app/ui/CLayerDispDlg.h"
#include "app/ui/CLayerSetDlg.h"
#include "app/workfile/WorkFileReading.h"
#include "common/CsvFields.h"
#include "common/Numbers.h"
#include "common/WebMercator.h"
#include "draw/BlDraw.h"
#include "draw/GyoDraw.h"
#include "draw/MarkManager.h"
#include "draw/MeshDraw.h"
#include "draw/OverlayWorkLines.h"
#include "furniture/MapLegend.h"
#include "furniture/MapTitle.h"
#include "furniture/ui/CLegendDlg.h"
#include "furniture/ui/CTitleDlg.h"
#include "furniture/ui/FurnitureRegistry.h"
#include "layers/ui/CLayerSnapDlg.h"
#include "platform/ui/WindowUtil.h"

namespace {

// The stored view area is longitude and latitude.
constexpr double kMaxViewLongitude = 360.0;
constexpr double kMaxViewLatitude = 90.0;
constexpr int kViewAreaMaxFields = 20;
// The visibility state followed by the four edges. LayerWindow checks this count before anything
// else, because it reads fields 0 to 4 without further tests.
constexpr int kLayerWindowMinFields = 5;
constexpr int kLayerWindowMaxFields = 40;
constexpr int kMainWndMaxFields = 8;
// Window coordinates beyond this many pixels from the origin are taken as this far.
constexpr long long kMaxWindowCoordinate = 1000000;

// The caller must have checked that the field exists, as index is used directly. The value is
// clamped while still 64 bits wide, so the narrowing to int cannot wrap: 5000000000 becomes
// 1000000. State fields are read through here too, and clamping never turns a non-zero state into
// 0.
int WindowCoordinate(const std::vector<std::string>& fields, int index) {
  const long long v = ReadLeadingInteger(fields[static_cast<std::size_t>(index)]);
  return static_cast<int>(std::clamp<long long>(v, -kMaxWindowCoordinate, kMaxWindowCoordinate));
}

// Fields 1 to 4 of a window line: left, top, right and bottom, right and bottom exclusive.
QRect WindowRect(const std::vector<std::string>& f) {
  // A QRect built from two points includes both of them, hence the 1 taken off each far edge:
  // 100,50,900,650 gives a width of 800 and a height of 600. The line needs at least five fields.
  return QRect(QPoint(WindowCoordinate(f, 1), WindowCoordinate(f, 2)),
               QPoint(WindowCoordinate(f, 3) - 1, WindowCoordinate(f, 4) - 1));
}

}  // namespace

// Ties each key to the method that takes its line. Where several keys share a method, it tells
// them apart by k.id, and its last branch takes whatever id is left. A key added to a shared
// method therefore needs its own test there, or it is read as the last form.
void CKivDoc::WorkFileReading::OwnViewKeys() {
  Own({
      {kWrkMainWnd, &WorkFileReading::MainWindow},
      {kWrkViewArea, &WorkFileReading::ViewArea},
      {kWrkLayerWnd, &WorkFileReading::LayerWindow},
      {kWrkSnapWnd, &WorkFileReading::LayerWindow},
      {kWrkReadonlyWnd, &WorkFileReading::LayerWindow},
      {kWrkMeshDisp, &WorkFileReading::Overlay},
      {kWrkMeshDisp1, &WorkFileReading::Overlay},
      {kWrkBlDisp, &WorkFileReading::Overlay},
      {kWrkGyoDisp, &WorkFileReading::Overlay},
      {kWrkPrintEnv, &WorkFileReading::PrintEnvironment},
      {kWrkFontInfo, &WorkFileReading::TextStyle},
      {kWrkFontInfo2, &WorkFileReading::TextStyle},
      {kWrkSysEnvMode, &WorkFileReading::Environment},
      {kWrkMyPage, &WorkFileReading::MyPage},
      {kWrkBakDisp, &WorkFileReading::BackgroundDisplay},
      {kWrkBakDisp2, &WorkFileReading::BackgroundDisplay},
      {kWrkTitle, &WorkFileReading::TitleLine},
      {kWrkLegend, &WorkFileReading::LegendLine},
      {kWrkLegend1, &WorkFileReading::LegendLine},
      {kWrkLegend2, &WorkFileReading::LegendLine},
      // Nothing reads or writes this key's line: it is dropped.
      {kWrkSpaceImaging, &WorkFileReading::Drop},
  });
}

// State 1 maximises the window whatever follows it, and the rectangle is then not used. With
// another state the line must have exactly five fields, otherwise the window stays as it is.
void CKivDoc::WorkFileReading::MainWindow(const WorkKeyLine& k) {
  if (mainWindow_ == nullptr) {
    keep_.mainWndRaw = k.line.raw;
    return;
  }
  std::vector<std::string> f;
  const int n = SplitCsvLine(k.line.value, kMainWndMaxFields, f);
  if (n < 1) return;
  if (ReadLeadingInteger(f[0]) == 1) {
    mainWindow_->showMaximized();
  } else if (n == 5) {
    const QRect rect = platform::ClampRectToVirtualScreen(WindowRect(f));
    // The window leaves a maximised state first, so that the geometry is set on a normal window.
    mainWindow_->showNormal();
    mainWindow_->setGeometry(rect);
  }
}

// Only checks and stores the area; ApplyViewArea is what moves the view. A line with fewer than
// four fields is ignored silently, one out of range is refused, and both leave the stored area
// unchanged.
void CKivDoc::WorkFileReading::ViewArea(const WorkKeyLine& k) {
  std::vector<std::string> f;
  if (SplitCsvLine(k.line.value, kViewAreaMaxFields, f) < 4) return;
  double v[4];
  bool sane = true;
  for (int i = 0; i < 4; ++i) {
    v[i] = ReadDouble(f[static_cast<std::size_t>(i)]);
    // Even fields are longitudes and odd ones latitudes, so 139,95,140,96 fails on the 95.
    const double limit = (i % 2 == 0) ? kMaxViewLongitude : kMaxViewLatitude;
    // The finite test is needed on its own: a NaN compares false with the limit and would
    // otherwise pass.
    if (!std::isfinite(v[i]) || std::fabs(v[i]) > limit) sane = false;
  }
  if (!sane) {
    Refuse(k.line, "表示範囲が経緯度の範囲外");
    return;
  }
  viewArea_ = FRECT{v[0], v[1], v[2], v[3]};
  // The text itself is kept beside the numbers, so that an area the user has not changed can be
  // written back character for character.
  viewAreaValue_ = k.line.value;
  if (view_ == nullptr) keep_.viewAreaRaw = k.line.raw;
}

// The view shows the stored area, or everything when the file stored none.
void CKivDoc::WorkFileReading::ApplyViewArea() {
  if (view_ == nullptr) return;
  const FRECT& r = viewArea_;
  // Both comparisons are strict, so a reversed area or one without width or height also shows
  // everything: 140 to 139 in longitude is not applied.
  if (r.xmax > r.xmin && r.ymax > r.ymin) {
    FRECT area = r;
    if (!IsGeographicDisplay()) LonLatRectToMercator(r, area);
    view_->SetViewArea(area);
    // The extent is asked back from the view after the area is set, because ViewAreaLine compares
    // it for equality with the view's extent at writing time. On a match the text as read is
    // written again, which spares an unmoved view the conversion from Mercator and the rounding to
    // eight decimals.
    FRECT shown;
    view_->GetViewExtent(shown);
    keep_.viewAreaValue = viewAreaValue_;
    keep_.appliedExtent = shown;
  } else {
    view_->UpdateFullExtent(true);
  }
  view_->ClearViewHistory();
}

void CKivDoc::WorkFileReading::LayerWindow(const WorkKeyLine& k) {
  std::vector<std::string> f;
  if (SplitCsvLine(k.line.value, kLayerWindowMaxFields, f) < kLayerWindowMinFields) return;
  if (mainWindow_ == nullptr) {
    KeepGeneral(k.line, k.id);
    return;
  }
  // A missing window is made by its command, which shows it.
  DocLayerWindows& windows = doc_.LayerWindows();
  QWidget* window = nullptr;
  if (k.id == kWrkLayerWnd) {
    if (windows.LayerPanel() == nullptr) windows.OnShowLayerPanel();
    window = windows.LayerPanel();
  } else if (k.id == kWrkSnapWnd) {
    if (windows.SnapWindow() == nullptr) windows.OnSnapLayers();
    window = windows.SnapWindow();
  } else {
    if (windows.ReadOnlyWindow() == nullptr) windows.OnReadOnlyLayers();
    window = windows.ReadOnlyWindow();
  }
  // The pointer was fetched again after the command, and it is still null if the command made no
  // window.
  if (window == nullptr) return;
  const QRect client = WindowRect(f);
  if (client.width() > 0 && client.height() > 0) platform::PlaceWindowFrame(*window, mainWindow_, client);
  // This comes after the command, which shows a window it makes, so that a stored state of 0 can
  // still hide it.
  window->setVisible(WindowCoordinate(f, 0) != 0);
}

void CKivDoc::WorkFileReading::Overlay(const WorkKeyLine& k) {
  const std::string& value = k.line.value;
  // The slots are 0 for the newer mesh line, 1 for kWrkBlDisp and 2 for kWrkGyoDisp. OverlayLines
  // writes them back in slot order, which is also the order it uses when there is a view.
  if (view_ == nullptr) {
    // The oldest mesh line is read, never written: only the three written ones are kept.
    if (k.id != kWrkMeshDisp) keep_.overlayRaw[k.id == kWrkMeshDisp1 ? 0 : k.id == kWrkBlDisp ? 1 : 2] = k.line.raw;
  } else if (k.id == kWrkMeshDisp) {
    ReadMeshDispLine(value, view_->MeshOverlay());
  } else if (k.id == kWrkMeshDisp1) {
    ReadMeshDisp1Line(value, view_->MeshOverlay());
  } else if (k.id == kWrkBlDisp) {
    ReadBlDispLine(value, view_->GraticuleOverlay());
  } else {
    ReadGyoDispLine(value, view_->CoastlineMap());
  }
}

void CKivDoc::WorkFileReading::PrintEnvironment(const WorkKeyLine& k) {
  if (view_ == nullptr) {
    keep_.printEnvRaw = k.line.raw;
  } else if (std::optional<PaperChoice> paper = ReadPrintEnvValue(k.line.value, view_->GetPrintSetting())) {
    // Set only when the value yields a paper choice; otherwise the earlier one stays. PrintLine
    // combines it with the view's own print setting.
    keep_.paper = *paper;
  }
}

void CKivDoc::WorkFileReading::TextStyle(const WorkKeyLine& k) {
  doc_.Information().ReadTextStyleSetting(k.line.value, k.id == kWrkFontInfo ? kInfoStyleNormal : kInfoStyleMaximised);
}

void CKivDoc::WorkFileReading::Environment(const WorkKeyLine& k) {
  if (doc_.app_ != nullptr) doc_.app_->ReadSysEnvLine(k.line.value);
}

void CKivDoc::WorkFileReading::MyPage(const WorkKeyLine& k) {
  if (doc_.app_ == nullptr || doc_.app_->GetMarkManager() == nullptr) return;
  std::vector<int> codes;
  // This pass only checks the list, and its codes are discarded. The bounds are the whole int
  // range, so they exclude no int code. A refused line never reaches the mark manager, whose page
  // stays as it was.
  if (!ParseWorkIntList(k.line.value, MarkManager::kMaxMyPage, INT32_MIN, INT32_MAX, codes)) {
    Refuse(k.line, "記号の数が多すぎる");
    return;
  }
  doc_.app_->GetMarkManager()->ParseMyPage(k.line.value);
}

void CKivDoc::WorkFileReading::BackgroundDisplay(const WorkKeyLine& k) {
  // The oldest form is read into the same block and written back as the newest.
  if (k.id == kWrkBakDisp) {
    ReadBakDispValue(k.line.value, display_);
  } else {
    ReadBakDisp2Value(k.line.value, display_);
  }
}

// --- Titles and legends --------------------------------------------------------------------

void CKivDoc::WorkFileReading::PlaceFloatingWindow(QWidget* window, const RECT& client) {
  // An empty rectangle leaves the window where its creation put it.
  if (client.right - client.left <= 0 || client.bottom - client.top <= 0) return;
  const QRect rect(QPoint(client.left, client.top), QPoint(client.right - 1, client.bottom - 1));
  const QRect placed = platform::GetClampedWindowRect(mainWindow_, rect);
  if (auto* title = qobject_cast<CTitleDlg*>(window)) {
    title->PlaceAt(placed);
    // The window stands at the clamped place, but the rectangle handed over to be remembered is
    // the one from the file.
    platform::RememberWindowPlace(*title, rect);
  } else if (auto* legend = qobject_cast<CLegendDlg*>(window)) {
    legend->PlaceAt(placed);
    platform::RememberWindowPlace(*legend, rect);
  } else {
    platform::PlaceWindowFrame(*window, mainWindow_, rect);
  }
}

void CKivDoc::WorkFileReading::TitleLine(const WorkKeyLine& k) {
  // Without a main window there is nothing to float over: the line is kept as read.
  if (mainWindow_ == nullptr) {
    KeepGeneral(k.line, k.id);
    return;
  }
  TitleValue value;
  // The value is parsed before any window is made, so an unreadable line leaves nothing to undo.
  if (!ReadTitleValue(k.line.value, value)) return;
  FurnitureRegistry& furniture = doc_.Furniture();
  auto* title = new CTitleDlg(&furniture, value.content.style);
  if (!title->CreateWindow(mainWindow_)) {
    // Nothing else has been given the title to keep yet: it joins the registry's list only at the
    // end, once it is complete.
    delete title;
    return;
  }
  title->SetText(value.content.text);
  // Each has flag tells whether the line carried that part. For a part it lacks, the new window
  // keeps its own default.
  if (value.hasRect) PlaceFloatingWindow(title, value.window);
  if (value.hasFixed) title->SetFixed(value.fixed);
  if (value.hasFrame) title->SetFrame(value.content.hasFrame);
  title->show();
  if (!value.visible) title->hide();
  furniture.titleWindows.push_back(title);
}

void CKivDoc::WorkFileReading::LegendLine(const WorkKeyLine& k) {
  if (mainWindow_ == nullptr) {
    KeepGeneral(k.line, k.id);
    return;
  }
  std::vector<std::string> f;
  SplitCsvLine(k.line.value, kLegend2MaxFields, f);
  LegendContent content;
  // The number of fields the content took up, and so also the index of the first field after it.
  // It stays 0 for the oldest form, which skips the place and state below.
  int used = 0;
  if (k.id == kWrkLegend) {
    // The oldest form has neither count nor place; a value without a whole item is ignored.
    if (!ParseLegendOld(f, content)) return;
  } else {
    used = k.id == kWrkLegend2 ? ParseLegend2(f, content) : ParseLegend1(f, content);
    if (used == 0) {
      Refuse(k.line, "凡例の項目数がフィールド数と合わない");
      return;
    }
  }
  FurnitureRegistry& furniture = doc_.Furniture();
  auto* legend = new CLegendDlg(&furniture);
  if (!legend->CreateWindow(mainWindow_)) {
    delete legend;
    return;
  }
  legend->SetContent(content);
  const int n = static_cast<int>(f.size());
  // With used at 12, the edges are fields 12 to 15, so 16 fields are enough for a place. The state
  // would be field 16 and needs a seventeenth; without it the legend stays shown.
  if (used > 0 && n >= used + 4) {
    auto at = [&](int i) { return WindowCoordinate(f, i); };
    PlaceFloatingWindow(legend, RECT{at(used), at(used + 1), at(used + 2), at(used + 3)});
  }
  legend->show();
  if (used > 0 && n > used + 4 && WindowCoordinate(f, used + 4) == 0) legend->hide();
  // Hidden legends are listed too, since LegendLines walks this list and writes each one that has
  // a window and items.
  furniture.legendWindows.push_back(legend);
}
