// The choice of command 32896 (template 460, "色分けを属性情報へ転記"): which parts of the
// class style become the objects' own style values. Check boxes 1021 display colour, 1022
// the mark, line style or fill (labelled by the layer's geometry), and on polygon layers
// 1023 border colour and 1024 border style; their bits are Gen's transfer flags. OK "1",
// Cancel "2".
#pragma once

#include <QDialog>

class QCheckBox;

class CRankToAtrDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 460;
  static constexpr int kColourBox = 1021;
  static constexpr int kStyleBox = 1022;
  static constexpr int kBorderColourBox = 1023;
  static constexpr int kBorderStyleBox = 1024;

  // geometry: the layer's geometry kind (1 point, 2 line, 3 polygon); flags: the choice
  // remembered from the last use.
  CRankToAtrDlg(int geometry, int flags, QWidget* parent = nullptr);

  // The choice, set anew by OK; the border bits only on polygon layers.
  int Flags() const { return flags_; }

 private:
  void OnOk();

  int geometry_;
  int flags_;
  QCheckBox* boxes_[4] = {};
};
