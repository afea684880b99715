// The properties of a map image (template 362): its file, size, bits per pixel and
// resolution, and its four corners, which the user may move. A normalised image (data kind
// 50) stays an axis-parallel rectangle: only its top-left and bottom-right corners are
// chosen and the other two follow; an image placed by the user (51) takes each corner as
// given. Corners are shown and edited in degrees, also while the map is in Web Mercator.
//
// Controls: 1121 path; corners 1126 (top-left, button 1071 "左上"), 1127 (top-right, 1072
// "右上"), 1125 (bottom-left, 1073 "左下"), 1128 (bottom-right, 1074 "右下"); 1122 "Width ×
// Height", 1123 "bits / pixel", 1124 "Resolution"; OK 1 and Cancel 2.
//
// OK refuses corners whose right side is not right of the left side or whose top is not
// above the bottom ("座標値が不正です。", the dialog stays open); otherwise they go into the
// layer, back in Web Mercator when the layer is in it.
#pragma once

#include <QDialog>

#include <array>
#include <functional>

#include "common/FPoint.h"

class CCoordDlg;
class QLineEdit;
class QPushButton;
class Ras;

class CImgPropDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 362;
  enum Corner { kTopLeft, kTopRight, kBottomLeft, kBottomRight };

  CImgPropDlg(QWidget* parent, Ras& layer);

  // A corner button: the coordinate dialog over that corner; on its OK the corner moves.
  void OnCorner(Corner which);
  // What the coordinate dialog's OK does: the corner (degrees) replaced, for a normalised
  // image with the two dependent corners following.
  void MoveCorner(Corner which, const FPOINT& point);
  const std::array<FPOINT, 4>& Corners() const { return corners_; }

  void accept() override;

  // How the coordinate dialog runs; tests answer it themselves. Returns whether it ended
  // with OK.
  void SetCoordRunner(std::function<bool(CCoordDlg&)> runner) { runCoord_ = std::move(runner); }

 private:
  void ShowCorner(Corner which);
  bool IsNormalised() const;

  Ras& layer_;
  std::array<FPOINT, 4> corners_{};  // in the order of Corner, degrees
  int coordFormat_ = 0;
  QLineEdit* cornerEdits_[4] = {};
  std::function<bool(CCoordDlg&)> runCoord_;
};
