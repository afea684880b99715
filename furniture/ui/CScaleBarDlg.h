// CScaleBarDlg: the scale bar window over the map view, and CScaleBarCreateDlg, its
// settings dialog.
//
// The window shows a round ground length for its width at the view's current scale. Its
// side edges widen or narrow it and the bar is chosen again; its corners stretch the
// finished picture (the display factor keeps the stretch for printing). Each relayout keeps
// the edge the user dragged, or the edge near a view side, or the middle, and keeps the
// window 8 pixels inside the view. The window asks the view through three functions its
// creator sets: the ground metres per pixel at the view's centre, the scale denominator, and
// the view's client rectangle on the screen.
#pragma once

#include <QDialog>

#include <array>
#include <functional>

#include "furniture/ScaleBar.h"
#include "furniture/ui/CFloatingWnd.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;

class CScaleBarDlg : public CFloatingWnd {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 478;
  static constexpr int kEditCommand = 32982;
  static constexpr int kCloseCommand = 32983;
  static constexpr int kAlpha = 230;
  // The window stays this far inside the view.
  static constexpr int kViewInset = 8;
  static constexpr int kFirstTextMargin = 17;
  static constexpr int kFirstHeight = 30;

  CScaleBarDlg();

  std::function<double()> metresPerPixel;
  std::function<double()> scaleDenominator;
  std::function<QRect()> viewScreenRect;
  // "スケールバー変更" of the window menu.
  std::function<void()> editRequested;

  const ScaleBarSetting& Setting() const { return setting_; }
  // Takes a whole setting and lays the window out again.
  void SetSettings(const ScaleBarSetting& setting);
  long long BarMetres() const { return unit_ * count_; }
  double DisplayFactor() const { return displayFactor_; }
  int TextMargin() const { return textMargin_; }
  // The sizing answer the next relayout keeps the side of (10 left, 11 right).
  void SetSizingSide(int hit) { sizingSide_ = hit; }

  // First placement: at the view's right, a fifth of its width, vertically centred.
  void Layout() override;
  bool Relayout() override;
  bool KeepsAspect() const override { return true; }

 protected:
  void FillWindowMenu(QMenu& menu) override;
  void UserResized(int handle) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  ScaleBarSetting setting_;
  int sizingSide_ = 10;
  long long unit_ = 1;
  int count_ = 1;
  double displayFactor_ = 1.0;
  int textMargin_ = kFirstTextMargin;
  bool ready_ = false;
};

class CScaleBarCreateDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 479;
  static constexpr int kFirstStyle = 1301;   // 1301-1303
  static constexpr int kShowScale = 1021;
  static constexpr int kSmallFont = 1022;
  static constexpr int kFirstSample = 1171;  // 1171-1173

  CScaleBarCreateDlg(CScaleBarDlg* window, QWidget* parent = nullptr);

  const ScaleBarSetting& Working() const { return working_; }
  // Selects the style of a sample area (0 to 2), as a click on it does.
  void SelectSample(int style);
  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ReadSwitches();

  CScaleBarDlg* window_;
  ScaleBarSetting working_;
  QButtonGroup* styles_ = nullptr;
  QCheckBox* showScale_ = nullptr;
  QCheckBox* smallFont_ = nullptr;
  std::array<QWidget*, 3> samples_{};
};
