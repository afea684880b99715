// The mapping dialog of the CSV coordinate import (dialog 333, "CSVファイルのインポート  %s"):
// which column of the table gives each item of the new layer (14 items for a point layer:
// "UserID", the two coordinates, the nine attribute texts, colour and symbol; 2 for a line
// layer: the coordinates), with the records of the table to look at, the skip-first box,
// the fixed colour and mark or line style, and the coordinate notation (geographic only).
//
// While open an item holds its column's position plus one (0 none), the number the list
// shows; after OK, Mapping() gives each item's 0-based column (-1 none).
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class ColorButton;
class MarkButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

class CImportCsvDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 333;
  static constexpr int kTargetList = 1011;
  static constexpr int kFieldList = 1012;
  static constexpr int kAssign = 1071;
  static constexpr int kClear = 1072;
  static constexpr int kPrevious = 1073;
  static constexpr int kNext = 1074;
  static constexpr int kColourButton = 1075;
  static constexpr int kMarkButton = 1076;
  static constexpr int kNotation = 1077;
  static constexpr int kCounter = 1121;
  static constexpr int kStyleLabel = 1171;
  static constexpr int kColourLabel = 1172;
  static constexpr int kSkipFirst = 1021;
  static constexpr int kLineStyleCombo = 1281;
  static constexpr int kPointItems = 14;
  static constexpr int kLineItems = 2;

  // records: every record of the file, as split fields; geometryKind 1 points or 2 lines;
  // notation 0-8, or -1 for plane rectangular coordinates.
  CImportCsvDlg(const std::string& path, const std::vector<std::vector<std::string>>& records, int geometryKind,
                int notation, QWidget* parent = nullptr);

  // After OK.
  const std::vector<int>& Mapping() const { return mapping_; }
  bool SkipFirst() const { return skipFirst_; }
  std::uint32_t Colour() const { return colour_; }
  int Style() const { return style_; }  // mark code (points) or line style (lines)
  int Notation() const { return notation_; }

  // The handlers, as the controls run them.
  void OnAssign();
  void OnClear();
  void OnPrevious();
  void OnNext();
  void OnNotation();
  void OnOk();

  // While open.
  const std::vector<int>& Numbers() const { return numbers_; }
  int CurrentRecord() const { return current_; }
  QTableWidget* TargetList() const { return targets_; }
  QTableWidget* FieldList() const { return fields_; }

 private:
  void FillTargets();
  void FillFields();
  void UpdateStyleControls();
  bool IsMapped(int item) const { return numbers_[static_cast<std::size_t>(item)] > 0; }

  const std::vector<std::vector<std::string>>& records_;
  bool points_;
  bool plane_;
  std::vector<std::string> items_;
  std::vector<int> numbers_;
  int current_ = 0;
  std::vector<int> mapping_;
  bool skipFirst_ = true;
  std::uint32_t colour_ = 0;
  int style_ = 1;
  int notation_ = 0;
  QTableWidget* targets_ = nullptr;
  QTableWidget* fields_ = nullptr;
  QLineEdit* counter_ = nullptr;
  QCheckBox* skip_ = nullptr;
  ColorButton* colourButton_ = nullptr;
  MarkButton* mark_ = nullptr;
  QComboBox* lineStyles_ = nullptr;
};
