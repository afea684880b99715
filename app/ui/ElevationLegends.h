// The floating legends of the twelve elevation backgrounds (CDemLegendDlg), at most one per
// background, over the main window. The elevation manager asks for them through
// DemLegendWindows; printing and image output find them through the furniture registry.
#pragma once

#include <QPointer>

#include <array>
#include <functional>
#include <vector>

#include "raster/ElevationManager.h"
#include "raster/ui/CDemLegendDlg.h"

class CFloatingWnd;

class ElevationLegends : public DemLegendWindows {
 public:
  // mainWindow: the owner of the windows (none: no legends); showRelief: the relief dialog
  // the legends' menus open.
  ElevationLegends(ElevationManager& manager, std::function<QWidget*()> mainWindow,
                   std::function<void(int dataKind, int method)> showRelief);
  ~ElevationLegends() override;
  ElevationLegends(const ElevationLegends&) = delete;
  ElevationLegends& operator=(const ElevationLegends&) = delete;

  void Update(const GsiDem& dem, const DemLegendPlace* place) override;
  void Destroy(const GsiDem& dem) override;
  DemLegendPlace Place(const GsiDem& dem) const override;

  // The legend of a data kind (35-46) while it has a window; nullptr otherwise.
  CDemLegendDlg* Window(int dataKind) const;
  // Every legend that has a window.
  std::vector<CFloatingWnd*> Windows() const;

 private:
  static int Index(int dataKind);

  ElevationManager& manager_;
  std::function<QWidget*()> mainWindow_;
  std::function<void(int, int)> showRelief_;
  std::array<QPointer<CDemLegendDlg>, kDemKindCount> windows_;
};
