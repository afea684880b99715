// The road information form (template 422, "道路情報の確認・変更") of a line in a layer of
// the road-route attribute layout: the route columns kept in attribute fields 0-7, the
// route number and the section length shown read-only, the user id, line style, arrow and
// colour. Attribute field 8 is neither shown nor changed.
//
// Used like the other forms: nothing changes before ApplyToObject; the caller reads
// IsModified. On a read-only layer OK stays disabled, as in the other forms.
#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <string>

#include "attributes/AttrFormRules.h"
#include "layers/GENATR.h"
#include "layers/GenRecords.h"

class ColorButton;
class Gen;
class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;

class CAttrFormDlg2 : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 422;
  static constexpr int kRouteId = 1134;
  static constexpr int kRouteNumber = 1121;
  static constexpr int kRouteName = 1122;
  static constexpr int kCommonName = 1123;
  static constexpr int kLength = 1124;
  static constexpr int kOffice = 1125;
  static constexpr int kAddress = 1126;
  static constexpr int kFirstSharedRoute = 1127;  // 1127-1130
  static constexpr int kFirstSharedName = 1131;   // 1131-1132
  static constexpr int kUserId = 1133;
  static constexpr int kLineStyle = 1281;
  static constexpr int kArrow = 1021;
  static constexpr int kColour = 1071;

  CAttrFormDlg2(const Gen& layer, GenLine& line, GENATR& attributes, QWidget* parent = nullptr);

  bool IsModified() const { return modified_; }
  // The line record takes id, colour and style; attribute fields 0-7 the route columns.
  void ApplyToObject();

 public slots:
  void accept() override;
  void reject() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The eight stored texts in field order (0-7), as the controls hold them now.
  std::array<std::string, 8> StoredTexts() const;
  QLineEdit* AddEdit(int id);

  const Gen& layer_;
  GenLine& line_;
  GENATR& attributes_;
  QLineEdit* routeNumber_ = nullptr;
  QLineEdit* userId_ = nullptr;
  QComboBox* lineStyle_ = nullptr;
  QCheckBox* arrow_ = nullptr;
  ColorButton* colour_ = nullptr;
  QPushButton* ok_ = nullptr;
  std::array<std::string, 8> texts_;
  std::int32_t id_ = 0;
  std::uint32_t chosenColour_ = 0;
  std::int32_t chosenStyle_ = 0;
  bool modified_ = false;
};
