// CLeadProfDlg: the terrain profile window of one line object, a leader window of kind 2
// (template 452: a window with caption and sizing border, no controls). It owns the line's
// CProfile (raster/Profile.h), draws it into a bitmap of its client size, and marks one
// sample with a red marker on the graph and on the map. The graph marker is dragged along
// the graph with the mouse; the map marker is dragged along the line by the default tool
// (FindNearestSample, MoveMarker). A tip shows the marked sample. The window menu (a right
// press in the window) switches the display, the leader line, writes the CSV and closes.
//
// A sample without elevation has no place on the graph: while the marker rests on one, the
// graph shows no marker (the map marker still stands on the line).
#pragma once

#include <QImage>

#include <memory>
#include <string>
#include <vector>

#include "furniture/ui/CLeadDlg.h"
#include "raster/Profile.h"

class CTipWnd2;
class QMenu;

class CLeadProfDlg : public CLeadDlg {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 452;
  static constexpr int kDisplay1Command = 33053;
  static constexpr int kDisplay2Command = 33054;
  static constexpr int kToggleLeaderCommand = 33056;
  static constexpr int kCloseCommand = 33057;
  static constexpr int kCsvCommand = 33058;
  static constexpr int kInitialWidth = 500;
  static constexpr int kInitialHeight = 300;
  static constexpr int kMinimumWidth = 150;
  static constexpr int kMinimumHeight = 200;
  // Half the side of the square, in pixels, in which a press or hover hits a marker.
  static constexpr int kMarkerReach = 8;
  static constexpr const char* kNoDataMessage = "標高データがありません。";

  CLeadProfDlg();
  ~CLeadProfDlg() override;

  // Binds the window to the line target on view with displayMode (0 graph and gradient,
  // 1 graph only) and computes its profile from source; false (after the warning) when the
  // line has no profile, and the caller deletes the window.
  bool Init(const ObjectRef& target, LeaderView* view, int displayMode,
            const ProfileElevationSource* source);
  // Makes the window on owner at the given screen point, 500 x 300 pixels, titled, with
  // its bitmap built; hidden.
  bool Create(QWidget* owner, const QPoint& topLeft);

  // The profile of the line afresh: false (after the warning) leaves the old one.
  bool ComputeProfile();
  void Recalculate() override;
  void DrawScaled(platform::Dc& dc, const RECT& page, double magnification, int dpi) override;

  const std::string& Title() const { return title_; }
  int DisplayMode() const { return displayMode_; }
  const CProfile* Profile() const { return profile_.get(); }
  bool IsGraphValid() const { return graphValid_; }
  // False while the marker moves: the repaint of its old place leaves it out.
  bool IsMarkerShown() const { return markerShown_; }
  bool IsDragging() const { return dragging_; }

  // The marked sample (index into the profile's samples), -1 for none; its map position.
  int MarkerSample() const { return markerSample_; }
  bool MarkerWorld(FPOINT& out) const;
  // The graph marker's position in the window.
  POINT MarkerPixel() const { return markerPixel_; }
  // The map marker's logical position on the view, written by the view's paint.
  POINT MapMarkerPixel() const { return mapMarkerPixel_; }
  void SetMapMarkerPixel(const POINT& p) { mapMarkerPixel_ = p; }
  // The sample nearest to a map point (index), -1 without a profile.
  int FindNearestSample(const FPOINT& point) const;
  // Puts the marker on a sample (the default tool dragging the map marker).
  void MoveMarker(int sample);
  // The marker's information text, empty without a marker.
  std::string MarkerInfo() const;
  // Shows the tip for the marker at the screen point (hides it for an empty text).
  void ShowMarkerTip(const QPoint& screen);
  void HideTip();

  // The window menu's commands.
  void OnCommand(int id);
  void FillMenu(QMenu& menu);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildBitmap();
  void RepaintMapAroundMarker();
  void RepaintWindowMarker();
  void WriteCsv();
  void CloseWindow();

  const ProfileElevationSource* source_ = nullptr;
  int displayMode_ = 0;
  std::string title_;
  std::unique_ptr<CProfile> profile_;
  bool markerShown_ = false;
  bool graphValid_ = false;
  bool bitmapValid_ = false;
  bool dragging_ = false;
  QImage bitmap_;
  int markerSample_ = -1;
  struct GraphPoint {
    int sample = -1;
    POINT pixel{};
  };
  std::vector<GraphPoint> graphPoints_;
  POINT markerPixel_{};
  POINT mapMarkerPixel_{};
  QPoint lastMouse_;
  std::unique_ptr<CTipWnd2> tip_;
};

// The map marker: a red-filled, black-outlined circle around p, of the graph marker's size.
void DrawProfileMarker(platform::Dc& dc, const POINT& p);
