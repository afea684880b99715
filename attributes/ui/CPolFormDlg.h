// The attribute form of a polygon (template 423, "属性情報の確認・変更"): the user id, the
// fill colour and brush, the boundary colour and style and the nine attribute texts.
//
// Used like the point and line form: nothing changes before ApplyToObject; OK stays
// disabled on a read-only layer; the user id is disabled while the layer shows graphs or
// colour classes (a shapefile-backed layer keeps it).
#pragma once

#include "attributes/ui/AttrFormParts.h"
#include "layers/GenRecords.h"

class ColorButton;
class QComboBox;

class CPolFormDlg : public CAttrFormBase {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 423;
  static constexpr int kFillLabel = 1171;
  static constexpr int kFillColour = 1071;
  static constexpr int kFill = 1281;
  static constexpr int kBoundaryColour = 1076;
  static constexpr int kBoundary = 1282;

  CPolFormDlg(const Gen& layer, GenPolygon& polygon, GENATR& attributes, QWidget* parent = nullptr);

  // Id, fill colour and code, boundary colour and style into the polygon record, then the
  // nine texts into the attribute record.
  void ApplyToObject();

 protected:
  bool ReadStyles() override;

 private:
  GenPolygon& polygon_;
  ColorButton* fillColour_ = nullptr;
  QComboBox* fill_ = nullptr;
  ColorButton* boundaryColour_ = nullptr;
  QComboBox* boundary_ = nullptr;
  std::uint32_t chosenFillColour_ = 0;
  std::int32_t chosenFill_ = 0;
  std::uint32_t chosenBoundaryColour_ = 0;
  std::int32_t chosenBoundary_ = 0;
};
