/*
 * Keeps one slot per elevation data kind and fills, replaces or empties it when the elevation
 * manager asks. The object registers itself with the manager on construction and withdraws on
 * destruction, so the manager must outlive it. Update retires the old legend, builds a new one and
 * puts it in its place; Window, Windows and Place then read the slots. The slots are QPointers,
 * which become null when a legend is deleted elsewhere.
 */
#include "app/ui/ElevationLegends.h"

#include <QWidget>

#include "common/DataKinds.h"

ElevationLegends::ElevationLegends(ElevationManager& manager, std::function<QWidget*()> mainWindow,
                                   std::function<void(int dataKind, int method)> showRelief)
    : manager_(manager), mainWindow_(std::move(mainWindow)), showRelief_(std::move(showRelief)) {
  manager_.SetLegendWindows(this);
}

ElevationLegends::~ElevationLegends() {
  // Withdrawn first, so that the manager no longer points here while the windows are deleted.
  manager_.SetLegendWindows(nullptr);
  for (auto& window : windows_) delete window.data();
}

// Turns a data kind into a slot number: kind 35 gives 0, kind 46 gives 11, and kinds outside that
// range give -1.
int ElevationLegends::Index(int dataKind) {
  const int i = dataKind - kDataKindFirstElevation;
  return i >= 0 && i < kDemKindCount ? i : -1;
}

void ElevationLegends::Update(const GsiDem& dem, const DemLegendPlace* place) {
  const int i = Index(dem.DataKind());
  QWidget* owner = mainWindow_ ? mainWindow_() : nullptr;
  if (i < 0 || owner == nullptr) return;
  QPointer<CDemLegendDlg>& slot = windows_[static_cast<std::size_t>(i)];
  // The old corner is taken before the new legend is built, as PlaceLegend needs it below.
  const std::optional<QPoint> oldCorner = RetireLegend(slot.data());
  slot = nullptr;
  auto* legend = new CDemLegendDlg;
  legend->SetContents(MakeDemLegendContent(dem, manager_.LegendTitleFont(), manager_.LegendItemFont()));
  legend->SetReliefDialog(showRelief_);
  // On failure the slot stays empty: the previous legend has already been retired.
  if (!legend->CreateWindow(owner)) {
    delete legend;
    return;
  }
  const RECT stored = place != nullptr ? RECT{place->left, place->top, place->right, place->bottom} : RECT{};
  PlaceLegend(*legend, owner, stored, oldCorner);
  slot = legend;
  // A hidden legend is created and kept in its slot all the same, so that Place can report it as
  // hidden.
  if (place != nullptr && place->state == DemLegendPlace::kHidden) return;
  legend->show();
  // The legend never keeps the activation from the map.
  owner->activateWindow();
}

void ElevationLegends::Destroy(const GsiDem& dem) {
  const int i = Index(dem.DataKind());
  if (i < 0) return;
  RetireLegend(windows_[static_cast<std::size_t>(i)].data());
  windows_[static_cast<std::size_t>(i)] = nullptr;
}

DemLegendPlace ElevationLegends::Place(const GsiDem& dem) const {
  const CDemLegendDlg* legend = Window(dem.DataKind());
  if (legend == nullptr) return {};
  DemLegendPlace place;
  // isVisible and isMinimized are both asked, so a minimised legend counts as shown; its rectangle
  // is not read and keeps its defaults.
  place.state = legend->isVisible() || legend->isMinimized() ? DemLegendPlace::kShown : DemLegendPlace::kHidden;
  if (legend->isMinimized()) return place;
  const RECT rect = legend->WindowRectIn(mainWindow_ ? mainWindow_() : nullptr);
  place.left = rect.left;
  place.top = rect.top;
  place.right = rect.right;
  place.bottom = rect.bottom;
  return place;
}

CDemLegendDlg* ElevationLegends::Window(int dataKind) const {
  const int i = Index(dataKind);
  if (i < 0) return nullptr;
  CDemLegendDlg* legend = windows_[static_cast<std::size_t>(i)].data();
  return legend != nullptr && legend->HasWindow() ? legend : nullptr;
}

std::vector<CFloatingWnd*> ElevationLegends::Windows() const {
  std::vector<CFloatingWnd*> all;
  for (const auto& window : windows_) {
    if (window != nullptr && window->HasWindow()) all.push_back(window.data());
  }
  return all;
}
