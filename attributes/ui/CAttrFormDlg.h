// The attribute form of a point or a line (template 421, "属性情報の確認・変更"): the user
// id, the style (colour and point mark, or colour, line style and arrow) and the nine
// attribute texts of one object.
//
// The form works on the records it is given but changes nothing before ApplyToObject; the
// caller runs it modally, reads IsModified and applies (a new object also after OK without
// changes). On a read-only layer OK stays disabled. The user id is disabled while the layer
// shows graphs or colour classes, or is backed by a shapefile.
#pragma once

#include "attributes/ui/AttrFormParts.h"
#include "layers/GenRecords.h"

class ColorButton;
class MarkButton;
class QCheckBox;
class QComboBox;
class QFocusEvent;
class QLabel;

class CAttrFormDlg : public CAttrFormBase {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 421;
  static constexpr int kStyleLabel = 1171;
  static constexpr int kArrow = 1021;
  static constexpr int kMark = 1077;
  static constexpr int kLineStyle = 1281;
  static constexpr int kColour = 1071;

  // Writes id, colour and style into the object record and the nine texts into the
  // attribute record; no undo group, no redraw.
  void ApplyToObject();

 protected:
  // Exactly one of point and line is given.
  CAttrFormDlg(const Gen& layer, GenPoint* point, GenLine* line, GENATR& attributes, QWidget* parent);
  bool ReadStyles() override;
  // The user id field closes the input method while it has the focus.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A vector mark brings its own colour: the colour button shows it and is locked.
  void ApplyMarkColourRule(int code);

  GenPoint* point_;
  GenLine* line_;
  QLabel* styleLabel_ = nullptr;
  QCheckBox* arrow_ = nullptr;
  MarkButton* mark_ = nullptr;
  QComboBox* lineStyle_ = nullptr;
  ColorButton* colour_ = nullptr;
  std::uint32_t chosenColour_ = 0;
  std::int32_t chosenStyle_ = 0;
  bool imeWasOpen_ = false;
};

class CPntFormDlg : public CAttrFormDlg {
  Q_OBJECT

 public:
  CPntFormDlg(const Gen& layer, GenPoint& point, GENATR& attributes, QWidget* parent = nullptr);
};

class CArcFormDlg : public CAttrFormDlg {
  Q_OBJECT

 public:
  CArcFormDlg(const Gen& layer, GenLine& line, GENATR& attributes, QWidget* parent = nullptr);
};
