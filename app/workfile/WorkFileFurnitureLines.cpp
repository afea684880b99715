// The lines of the north arrow, the scale bar, the link menus and the attribute search
// windows: written by the rows of FurnitureLineWriters, read by the handlers that
// OwnFurnitureKeys installs. Without a main window (or, for the scale bar, a map view) a
// line is kept as read and written back in its place.
#include "app/workfile/WorkFileFurnitureLines.h"

#include <QMainWindow>
#include <QWidget>

#include <algorithm>
#include <cstdio>

#include "app/CKivApp.h"
#include "app/view/CKivView.h"
#include "app/commands/FurnitureCommands.h"
#include "app/commands/SearchCommands.h"
#include "app/workfile/WorkFileReading.h"
#include "common/CsvFields.h"
#include "common/Numbers.h"
#include "common/PathUtil.h"
#include "furniture/LinkMenu.h"
#include "furniture/NorthArrow.h"
#include "furniture/ScaleBar.h"
#include "furniture/ui/CAzimuthDlg.h"
#include "furniture/ui/CLinkMenuDlg.h"
#include "furniture/ui/CScaleBarDlg.h"
#include "furniture/ui/FurnitureRegistry.h"
#include "platform/ui/WindowUtil.h"

namespace {

constexpr const char* kFindAtrWndKey = "FindAtrWndKey";
constexpr const char* kFindAtrNumWndKey = "FindAtrNumWndKey";
constexpr int kSearchWindowMinFields = 4;
constexpr int kSearchWindowMaxFields = 20;
// The scale bar's value is kept until the view shows its area; a longer one is no value.
constexpr std::size_t kScaleWndMaxBytes = 100;
constexpr long long kMaxWindowCoordinate = 1000000;

// A window's rectangle in client coordinates of the main window; all zero while minimised.
RECT ClientRect(const QWidget& window, const QMainWindow* mainWindow) {
  if (window.isMinimized()) return RECT{};
  const QRect r = platform::WindowFrameRect(window, mainWindow);
  return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

std::string RectText(const RECT& r) {
  char text[96];
  std::snprintf(text, sizeof text, "%d,%d,%d,%d", r.left, r.top, r.right, r.bottom);
  return text;
}

bool HasArea(const RECT& r) { return r.right - r.left > 0 && r.bottom - r.top > 0; }

QRect ToQRect(const RECT& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

void NorthArrowLines(const FurnitureLineContext& c, std::vector<std::string>& lines) {
  const auto* arrow = qobject_cast<const CAzimuthDlg*>(c.furniture.northArrowWindow);
  if (arrow == nullptr || !arrow->HasWindow()) return;
  lines.push_back(std::string(kAzimuthKey) + "=" + WriteAzimuthValue(arrow->Setting(), ClientRect(*arrow, c.mainWindow)));
}

// The stored left edge is the window's less the bar's text margin; the reading lays the
// bar out again from its right edge, which takes the margin off again (ApplyScaleWnd).
void ScaleBarLines(const FurnitureLineContext& c, std::vector<std::string>& lines) {
  const auto* bar = qobject_cast<const CScaleBarDlg*>(c.furniture.scaleBarWindow);
  if (bar == nullptr || !bar->HasWindow()) return;
  lines.push_back(std::string(kScaleWndKey) + "=" +
                  WriteScaleWndValue(ClientRect(*bar, c.mainWindow), bar->TextMargin(), bar->Setting()));
}

void SearchWindowLines(const FurnitureLineContext& c, std::vector<std::string>& lines) {
  const std::pair<const char*, QWidget*> windows[] = {{kFindAtrWndKey, c.textSearchWindow},
                                                      {kFindAtrNumWndKey, c.numericSearchWindow}};
  for (const auto& [key, window] : windows) {
    if (window == nullptr || !window->isVisible()) continue;
    // The place as setGeometry takes it back.
    lines.push_back(std::string(key) + "=" + RectText(ClientRect(*window, c.mainWindow)));
  }
}

void LinkMenuLinesOf(const FurnitureLineContext& c, const std::vector<CFloatingWnd*>& menus, const char* key,
                     std::vector<std::string>& lines) {
  for (const CFloatingWnd* w : menus) {
    const auto* menu = qobject_cast<const CLinkMenuDlg*>(w);
    if (menu == nullptr || !menu->HasWindow() || menu->Items().empty()) continue;
    lines.push_back(std::string(key) + "=" + WriteLinkMenuValue(menu->Content(), ClientRect(*menu, c.mainWindow), c.workFile));
  }
}

void TextLinkMenuLines(const FurnitureLineContext& c, std::vector<std::string>& lines) {
  LinkMenuLinesOf(c, c.furniture.linkMenuWindows, kLinkMenuKey, lines);
}

void ButtonLinkMenuLines(const FurnitureLineContext& c, std::vector<std::string>& lines) {
  LinkMenuLinesOf(c, c.furniture.linkButtonMenuWindows, kLinkBtnMenuKey, lines);
}

const FurnitureLineWriter kWriters[] = {
    {kStepFloating, &NorthArrowLines},
    {kStepFloating, &ScaleBarLines},
    {kStepFloating, &SearchWindowLines},
    {kStepLinkMenu, &TextLinkMenuLines},
    {kStepLinkMenu, &ButtonLinkMenuLines},
};

}  // namespace

std::span<const FurnitureLineWriter> FurnitureLineWriters() { return kWriters; }

// --- Reading -------------------------------------------------------------------------------

void CKivDoc::WorkFileReading::OwnFurnitureKeys() {
  Own({
      {kWrkLinkMenu, &WorkFileReading::LinkMenuLine},
      {kWrkLinkBtnMenu, &WorkFileReading::LinkMenuLine},
      {kWrkAzimuth, &WorkFileReading::AzimuthLine},
      {kWrkScaleWnd, &WorkFileReading::ScaleWndLine},
      {kWrkFindAtrWnd, &WorkFileReading::SearchWindowLine},
      {kWrkFindAtrNumWnd, &WorkFileReading::SearchWindowLine},
  });
}

// A line whose count does not match its fields is ignored without a word, as a damaged
// menu line always was.
void CKivDoc::WorkFileReading::LinkMenuLine(const WorkKeyLine& k) {
  if (mainWindow_ == nullptr) {
    KeepGeneral(k.line, k.id);
    return;
  }
  LinkMenuContent content;
  RECT rect{};
  if (!ReadLinkMenuValue(k.line.value, folder_, content, rect)) return;
  FurnitureRegistry& furniture = doc_.Furniture();
  const bool text = k.id == kWrkLinkMenu;
  CLinkMenuDlg* menu = text ? new CLinkMenuDlg(&furniture) : new CLinkBtnMenuDlg(&furniture);
  if (!menu->CreateWindow(mainWindow_)) {
    delete menu;
    return;
  }
  CKivDoc* doc = &doc_;
  menu->linkFolder = [doc] { return doc->WorkFilePath().empty() ? std::string() : GetFolderPart(doc->WorkFilePath()); };
  menu->SetTitle(content.title);
  menu->SetTitleStyle(content.titleStyle);
  menu->SetItemStyle(content.itemStyle);
  menu->SetItems(content.items);
  // A menu keeps the size of its contents: only the place is taken. The rectangle read is
  // the one written back while the menu stands there.
  if (HasArea(rect)) {
    menu->move(platform::GetClampedWindowRect(mainWindow_, ToQRect(rect)).topLeft());
    platform::RememberWindowPlace(*menu, ToQRect(rect));
  }
  menu->show();
  (text ? furniture.linkMenuWindows : furniture.linkButtonMenuWindows).push_back(menu);
}

void CKivDoc::WorkFileReading::AzimuthLine(const WorkKeyLine& k) {
  if (mainWindow_ == nullptr) {
    KeepGeneral(k.line, k.id);
    return;
  }
  AzimuthSetting setting;
  RECT rect{};
  if (!ReadAzimuthValue(k.line.value, setting, rect)) return;
  FurnitureRegistry& furniture = doc_.Furniture();
  CAzimuthDlg* arrow = EnsureNorthArrow(furniture, mainWindow_);
  if (!arrow->HasWindow() && !arrow->CreateWindow(mainWindow_)) {
    delete arrow;
    furniture.northArrowWindow = nullptr;
    return;
  }
  arrow->SetMark(setting);
  if (HasArea(rect)) PlaceFloatingWindow(arrow, rect);
  arrow->show();
}

void CKivDoc::WorkFileReading::ScaleWndLine(const WorkKeyLine& k) {
  if (mainWindow_ == nullptr || view_ == nullptr) {
    KeepGeneral(k.line, k.id);
    return;
  }
  if (k.line.value.size() > kScaleWndMaxBytes) return;
  scaleWndValue_ = k.line.value;
}

// The bar's length depends on the scale, so it is made once the view shows the file's area.
// The stored rectangle is the window widened at its left by the text margin; laid out again
// from its right edge (as a drag of the left edge does) the bar gets the width it had, so
// the window keeps its place however often the file is saved and opened.
void CKivDoc::WorkFileReading::ApplyScaleWnd() {
  if (!scaleWndValue_ || view_ == nullptr || mainWindow_ == nullptr) return;
  ScaleBarSetting setting;
  RECT rect{};
  if (!ReadScaleWndValue(*scaleWndValue_, rect, setting)) return;
  FurnitureRegistry& furniture = doc_.Furniture();
  CScaleBarDlg* bar = EnsureScaleBar(furniture, *view_, mainWindow_);
  if (!bar->HasWindow() && !bar->CreateWindow(mainWindow_)) {
    delete bar;
    furniture.scaleBarWindow = nullptr;
    return;
  }
  ScaleBarSetting applied = bar->Setting();
  applied.style = setting.style;
  applied.showScale = setting.showScale;
  applied.smallFont = setting.smallFont;
  bar->SetSettings(applied);
  if (HasArea(rect)) {
    const QRect placed = platform::GetClampedWindowRect(mainWindow_, ToQRect(rect));
    // Twice: the first layout finds the text margin of the bar's length text, the second
    // takes exactly that margin off the stored width.
    for (int pass = 0; pass < 2; ++pass) {
      bar->setGeometry(placed);
      bar->SetSizingSide(kHitLeft);
      bar->Relayout();
    }
    // Written back as read while the bar stands there: the window's own rectangle starts
    // the text margin right of the stored left edge, which the writing takes off again.
    QRect own = ToQRect(rect);
    own.setLeft(own.left() + bar->TextMargin());
    platform::RememberWindowPlace(*bar, own);
  }
  bar->show();
}

void CKivDoc::WorkFileReading::SearchWindowLine(const WorkKeyLine& k) {
  if (mainWindow_ == nullptr) {
    KeepGeneral(k.line, k.id);
    return;
  }
  std::vector<std::string> f;
  if (SplitCsvLine(k.line.value, kSearchWindowMaxFields, f) < kSearchWindowMinFields) return;
  QWidget* window = doc_.Search().SearchWindow(k.id == kWrkFindAtrNumWnd, true);
  if (window == nullptr) return;
  auto at = [&](int i) {
    return static_cast<int>(std::clamp<long long>(ReadLeadingInteger(f[static_cast<std::size_t>(i)]),
                                                  -kMaxWindowCoordinate, kMaxWindowCoordinate));
  };
  const RECT rect{at(0), at(1), at(2), at(3)};
  if (HasArea(rect)) platform::PlaceWindowFrame(*window, mainWindow_, ToQRect(rect));
  window->show();
}
