// GenLegendWindows: the graph legend (CGraphNameDlg) and the colour-class legend
// (CRankNameDlg) of one user layer, held by the layer's drawer. A legend is made anew
// whenever its settings change (the dialogs' OK, a work-file line), taking the place of the
// previous one; it is owned by the main window, so that it stays over the map, and is
// deleted with the drawer. Without a main window (tests of the document alone) no legend is
// made.
#pragma once

#include <QPointer>

#include <array>
#include <functional>
#include <string>
#include <vector>
#include <optional>

#include "draw/ThematicLegendWindows.h"
#include "thematic/ui/CGraphNameDlg.h"
#include "thematic/ui/CRankNameDlg.h"

class CKivApp;
class CKivDoc;
class CFloatingWnd;
class Gen;
class GenDraw;
class QWidget;

class GenLegendWindows : public ThematicLegendWindows {
 public:
  GenLegendWindows(CKivDoc& doc, CKivApp* app, Gen& layer, GenDraw& drawer);
  ~GenLegendWindows() override;
  GenLegendWindows(const GenLegendWindows&) = delete;
  GenLegendWindows& operator=(const GenLegendWindows&) = delete;

  void ShowLegend(ThematicLegend which, const RECT* place) override;
  void ShowLegendWindow(ThematicLegend which, bool show) override;
  void DestroyLegend(ThematicLegend which) override;
  std::array<int, 5> LegendPlace(ThematicLegend which) const override;
  bool IsPointInLegends(int x, int y) const override;
  void MoveLegends(int dx, int dy) override;

  // The legends while they have a window; nullptr otherwise.
  CGraphNameDlg* GraphWindow() const;
  CRankNameDlg* RankWindow() const;
  // Whether the places of the work file come from the windows: only while there is a main
  // window to own them (without one the places read are written back as they were).
  bool HasOwner() const;

 private:
  QWidget* MainWindow() const;
  CScaledLegendWnd* Make(ThematicLegend which);
  CScaledLegendWnd* Window(ThematicLegend which) const;
  QPointer<CScaledLegendWnd>& Slot(ThematicLegend which);

  CKivDoc& doc_;
  CKivApp* app_;
  Gen& layer_;
  GenDraw& drawer_;
  QPointer<CScaledLegendWnd> graph_;
  QPointer<CScaledLegendWnd> rank_;
};

// The thematic legends of every user layer that has a window, in layer order, the
// colour-class legend first (the document's hook for printing and image output).
std::vector<CFloatingWnd*> ThematicLegendWindowsOf(CKivDoc& doc);

// Writes the layer's colour-class legend as an image (the KML and KMZ export's legend) while
// its window exists and is not minimised; empty otherwise.
std::function<bool(const std::string& path)> ColourClassLegendWriter(Gen& layer);
