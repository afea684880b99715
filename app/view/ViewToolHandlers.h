// ViewToolHandlers: what the view gives the select, drawing, circle and measuring tools. It
// hands their selections, figures and circles to the document, snaps their points, measures
// their lines and rings on the ground, and switches the move, scale, rotate and radius tools
// inside one operation (keeping its pending operation). It works on the document and the tool
// manager of the view it serves.
#pragma once

#include <string>
#include <vector>

#include "tools/VcToolHosts.h"

class ViewCommandHost;

class ViewToolHandlers : public VcToolHandlerHost {
 public:
  explicit ViewToolHandlers(ViewCommandHost& view) : view_(view) {}

  void SelectAtPoint(unsigned flags, const FPOINT& point) override;
  void SelectInRect(unsigned flags, const FPOINT& a, const FPOINT& b) override;
  void StandardToolClick(const FPOINT& point) override;
  bool EditLayerHasSelection() const override;
  bool IsSelectedAt(const FPOINT& point) const override;
  void StartMoveTool() override;
  void StartTextRotateTool() override;
  int SnapWorldPoint(FPOINT& point) override;
  void StartScaleTool() override;
  void StartRotateTool() override;
  void SelectByInfoWindows(unsigned flags, const std::vector<FPOINT>& outline) override;
  int SelectByDistance(unsigned flags, const FPOINT& centre, double radius, bool allLayers,
                       std::vector<FPOINT>& circle) override;
  void ApplyToSelection() override;
  bool ApplyOnRightClick() override;
  void AddPointAt(const FPOINT& point) override;
  void AddTextAt(const FPOINT& point) override;
  void OnFigureDrawn(unsigned flags, const std::vector<FPOINT>& points) override;
  void AddLineFromPoints(const std::vector<FPOINT>& points) override;
  void AddPolygonFromPoints(const std::vector<FPOINT>& ring) override;
  void AddRectangle(const FPOINT& a, const FPOINT& b) override;
  int MakeCirclePoints(const FPOINT& centre, double radius, int vertices, std::vector<FPOINT>& out) override;
  void AddCircle(const FPOINT& centre, double radius, int vertices) override;
  void StartCircleRadiusTool() override;
  // The length (metres) and area (square metres) of the measuring tools, with their texts.
  double MeasureLengthText(const std::vector<FPOINT>& points, std::string& text) const override;
  double MeasureAreaText(const std::vector<FPOINT>& points, std::string& text) const override;

 private:
  ViewCommandHost& view_;
};
