// CLeadCalcDlg: the measurement window of one user-layer object, a leader window of kind 1
// (template 471: a popup with a thin border and no caption). It shows the position of a
// point (latitude over longitude), the length of a line, or the area and perimeter of a
// polygon, as the layer formats its stored measures, and follows edits of its object
// through Recalculate.
//
// The window is laid out at its natural size, the size of its texts in the 16-pixel
// "ＭＳ ゴシック" with a margin of 2 pixels; the user may shrink it (it keeps its picture's
// proportions and scales the text) down to 24 x 16 pixels but never make it larger. The
// corners size it, the rest drags it, and a right press opens its window menu. Printed and
// exported pages get the same texts scaled into the window's place (DrawScaled).
#pragma once

#include <QSize>

#include <string>

#include "furniture/ui/CLeadDlg.h"
#include "platform/LogFont.h"

class CLeadCalcDlg : public CLeadDlg {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 471;
  // MeasureKind.
  static constexpr int kPosition = 1;
  static constexpr int kDistance = 2;
  static constexpr int kArea = 3;
  // displayFormat of an area window (the document's areaFormat).
  static constexpr int kAreaAndPerimeter = 0;
  static constexpr int kAreaOnly = 1;
  static constexpr int kPerimeterOnly = 2;
  // The window menu.
  static constexpr int kToggleLeaderCommand = 33051;
  static constexpr int kCloseCommand = 33052;
  static constexpr const char* kPerimeterLabel = "周長";
  static constexpr int kMargin = 2;
  // The size the window opens at before its first layout.
  static constexpr int kInitialWidth = 100;
  static constexpr int kInitialHeight = 50;

  CLeadCalcDlg();
  ~CLeadCalcDlg() override;

  // Binds the window to target on view with its kind and format; the window is not laid
  // out until it is created.
  void Init(const ObjectRef& target, LeaderView* view, int measureKind, int displayFormat);

  int MeasureKind() const { return measureKind_; }
  int DisplayFormat() const { return displayFormat_; }
  const std::string& FirstLine() const { return firstLine_; }
  const std::string& SecondLine() const { return secondLine_; }
  const platform::LogFont& TextFont() const { return textFont_; }

  // The texts of the object afresh, the window sized to them and its picture rendered.
  void Recalculate() override;
  void Layout() override { Recalculate(); }
  void DrawScaled(platform::Dc& dc, const RECT& page, double magnification, int dpi) override;

  // The size a user resize to window gives a window whose client picture (the window less
  // its border) is picture: the proportions kept, the top-left corner stays.
  static QSize ProportionalSize(const QSize& window, const QSize& picture);

 protected:
  void FillWindowMenu(QMenu& menu) override;
  void UserResized(int handle) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ReadTexts();

  int measureKind_ = kPosition;
  int displayFormat_ = 0;
  platform::LogFont textFont_;
  std::string firstLine_;
  std::string secondLine_;
  // The window's client size at its natural size (the picture less the border).
  QSize clientSize_;
};
