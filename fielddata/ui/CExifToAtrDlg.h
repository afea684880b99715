// Dialog 336, "Vandrelokの属性情報へ転記": which column of the photo table fills each of the
// nine attribute items of the new photo points, with the photos' values to look at, and the
// colour and symbol of the points (an arrow for photos with a shooting direction when the
// check box is set).
//
// While open an item holds its column's number (1-based after "UserID", 0 none), the number
// the list shows; after OK, Choice() gives the 0-based row positions (-1 none).
#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "layers/Gen.h"

class ColorButton;
class MarkButton;
class QCheckBox;
class QLineEdit;
class QTableWidget;

// What the dialog answers on OK.
struct ExifToAtrChoice {
  AttributeMapping mapping;  // entries 0-8: positions in a photo's row, -1 none
  std::uint32_t colour = 0;
  std::int32_t symbol = 1;
  bool arrows = true;  // photos with a direction get the arrow of their direction
};

class CExifToAtrDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 336;
  static constexpr int kTargetList = 1011;
  static constexpr int kExifList = 1012;
  static constexpr int kAssign = 1071;
  static constexpr int kClear = 1072;
  static constexpr int kPrevious = 1073;
  static constexpr int kNext = 1074;
  static constexpr int kArrowCheck = 1021;
  static constexpr int kMarkButton = 1076;
  static constexpr int kColourButton = 1075;
  static constexpr int kCounter = 1121;

  // header: the photo table's column names, "UserID" first; rows: each photo's texts of the
  // columns after it.
  CExifToAtrDlg(std::vector<std::string> header, std::vector<std::vector<std::string>> rows,
                QWidget* parent = nullptr);

  const ExifToAtrChoice& Choice() const { return choice_; }
  // While open.
  const std::array<int, 9>& Numbers() const { return numbers_; }
  int CurrentRecord() const { return current_; }
  int RecordCount() const { return static_cast<int>(rows_.size()) + 1; }

  void OnAssign();
  void OnClear();
  void OnPrevious();
  void OnNext();
  void OnMarkChanged(int code);
  void OnOk();

  QTableWidget* TargetList() const { return targets_; }
  QTableWidget* ExifList() const { return fields_; }

 private:
  void FillTargets();
  void FillFields();

  std::vector<std::string> header_;
  std::vector<std::vector<std::string>> rows_;
  std::array<int, 9> numbers_;
  int current_ = 0;
  ExifToAtrChoice choice_;
  QTableWidget* targets_ = nullptr;
  QTableWidget* fields_ = nullptr;
  QLineEdit* counter_ = nullptr;
  QCheckBox* arrows_ = nullptr;
  ColorButton* colour_ = nullptr;
  MarkButton* mark_ = nullptr;
};
