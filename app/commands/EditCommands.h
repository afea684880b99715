// The edit commands of the document behind the mouse tools: the dispatchers of the view's
// pending operation, objects added to the edit layer (points, lines, polygons, texts,
// circles, rectangles, points typed as coordinates, dropped images), and moves, copies,
// scales, rotations and deletions of its selection. Each works on the edit layer, does
// nothing on a read-only one (false, 0) and after a change counts it, recomputes the
// extent, refreshes the data windows and announces the title and the changed boxes. The
// undo groups are the layer's own.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/CommandTarget.h"
#include "common/FPoint.h"

class CKivApp;
class DocCommandHost;
class KivData;
class PhotoCommands;
class QPoint;
class SelectionCommands;

// The circle of radius metres and vertices around centre (display coordinates) into out as
// a closed ring in display coordinates; its point count, 0 when the radius cannot be had
// around that centre.
int MakeCirclePoints(const FPOINT& centre, double radius, int vertices, std::vector<FPOINT>& out);

class EditCommands : public CommandTarget {
 public:
  // Dropped geotagged photos go to photos' import.
  EditCommands(DocCommandHost& doc, CKivApp* app, SelectionCommands& selection, PhotoCommands& photos);

  // The dispatchers of the view's pending operation: on the edit layer's selection (3
  // deletes it), on the select tool's right click (false: nothing ran), and on a figure the
  // line and polygon tools finished (10 adds a line, 11 a polygon, 52 selects in it).
  void ApplyToSelection();
  bool ApplyOnRightClick();
  void OnFigureDrawn(int flags, int n, const FPOINT* points);
  void AddPointAt(const FPOINT& point);
  int AddLineFromPoints(int n, const FPOINT* points);
  // points is the closed ring (first point repeated last).
  int AddPolygonFromPoints(int n, const FPOINT* points);
  void AddTextAt(const FPOINT& point);
  // A line on a line layer, a polygon on a polygon layer; other kinds take nothing.
  void AddCircle(const FPOINT& centre, double radius, int vertices);
  // 32795: the coordinate dialog, then AddPointAt.
  void AddPointByCoordinates();
  // The rectangle dialog, then the rectangle of the entered length along a->b and of the
  // entered width to the right of that direction; the new object's index, 0 for none.
  int AddRectangle(const FPOINT& a, const FPOINT& b);
  // The ring AddRectangle builds from its base line and sizes in metres (display
  // coordinates in and out; five points, the first repeated last).
  static std::vector<FPOINT> MakeRectangleRing(const FPOINT& a, const FPOINT& b, double length,
                                               double width);
  // The length and width texts of the last rectangle, kept for the next one.
  const std::string& RectLengthText() const { return rectLength_; }
  const std::string& RectWidthText() const { return rectWidth_; }
  void MoveSelection(double dx, double dy);
  void CopySelection(double dx, double dy);
  void ScaleSelection(const FPOINT& origin, double fx, double fy);
  void RotateSelection(const FPOINT& origin, double radians);
  bool DeleteSelection();
  // A new user layer of source's kinds named by path (no file yet) holding copies of
  // source's selected objects, appended to the list; the edit layer stays. nullptr when
  // nothing was made.
  KivData* CreateLayerFromSelection(KivData* source, const std::string& path);
  // Image files dropped on the main window at the screen point: photos whose Exif holds a
  // position are imported at their positions (PhotoCommands::ImportGeotaggedJpegs), every
  // other image becomes a point of the edit layer at the drop position (made "無題" when
  // there is no user layer), with the image as its image attribute, through the point form.
  // Nothing outside the map view or on a read-only edit layer; a message when the edit layer
  // takes no points or shows graphs.
  void AddDroppedImages(const std::vector<std::string>& paths, const QPoint& screenPoint);

 private:
  // Moves, scales or rotates the edit layer's selection through transform, then the tail
  // the three share (the selection cleared unless notDeselect, the edit counted, a redraw).
  void TransformSelection(const std::function<void(KivData&)>& transform);
  // The view's pending operation; 0 without a view.
  int PendingOperation() const;

  DocCommandHost& doc_;
  CKivApp* app_;
  SelectionCommands& selection_;
  PhotoCommands& photos_;
  std::string rectLength_;
  std::string rectWidth_;
  // The coordinate form the point-by-coordinates dialog used last (kept for the run).
  int coordDecimal_ = 0;
};
