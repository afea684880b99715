// The mapping dialogs of the transfers between a layer's attribute records and its tables:
// the joined CSV table into the attributes (CCsvToAtrDlg) and the dBase table into them
// (CDbfToAtrDlg), both on template 334, and the attributes into the dBase table
// (CAtrToDbfDlg, template 340). Each maps targets (left) to sources (right) one by one with
// "<<  設定" and "解除"; OK refuses an empty mapping and otherwise runs the copy on the layer,
// which is not undoable: the layer counts one modification and its data windows refresh.
//
// While open, an entry holds its source's number from 1 (0: not mapped), as the list shows
// it; OK lowers the numbers to 0-based indexes (-1: not mapped).
#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class Gen;
class GenEx;
class QLineEdit;
class QTableWidget;

class TransferMappingDlg : public QDialog {
 public:
  static constexpr int kTargetList = 1011;
  static constexpr int kSourceList = 1012;
  static constexpr int kAssign = 1071;
  static constexpr int kClear = 1072;
  static constexpr int kPrevious = 1073;
  static constexpr int kNext = 1074;
  static constexpr int kCounter = 1121;
  static constexpr int kSourceTitle = 1173;

  // What a dialog of this kind shows and says.
  struct Spec {
    int templateId = 0;
    std::string title;
    std::string targetTitle, sourceTitle;
    const char* targetHead[2] = {"項目名", "対応番号"};
    int targetWidths[2] = {100, 60};
    const char* sourceHead[2] = {"番号", "内容"};
    int sourceWidths[2] = {38, 156};
    std::vector<std::string> targets;
    // Records to look at (none: the sources are a fixed list), and the texts of record k
    // (0-based) of the record box, or of the fixed list.
    int recordCount = 0;
    std::function<std::vector<std::string>(int record)> texts;
    const char* chooseTarget = "";
    const char* chooseSource = "";
    const char* nothingMapped = "";
  };

  QTableWidget* Targets() const { return targets_; }
  QTableWidget* Sources() const { return sources_; }
  // The numbers of the targets (from 1; 0 not mapped) while the dialog is open.
  const std::vector<int>& Numbers() const { return numbers_; }
  int CurrentRecord() const { return current_; }
  int RecordCount() const { return recordCount_; }

  void OnAssign();
  void OnClear();
  void OnPrevious();
  void OnNext();
  void accept() override;

 protected:
  TransferMappingDlg(const Spec& spec, QWidget* parent);
  // The copy of OK, with the 0-based mapping.
  virtual void Transfer(const std::vector<int>& mapping) = 0;

 private:
  void FillTargets();
  void FillSources();

  Spec spec_;
  std::vector<int> numbers_;
  int current_ = 0;
  int recordCount_ = 0;
  QTableWidget* targets_ = nullptr;
  QTableWidget* sources_ = nullptr;
  QLineEdit* counter_ = nullptr;
};

class CCsvToAtrDlg : public TransferMappingDlg {
 public:
  static constexpr int kTemplateId = 334;
  explicit CCsvToAtrDlg(Gen& layer, QWidget* parent = nullptr);

 protected:
  void Transfer(const std::vector<int>& mapping) override;

 private:
  Gen& layer_;
};

class CDbfToAtrDlg : public TransferMappingDlg {
 public:
  static constexpr int kTemplateId = 334;
  explicit CDbfToAtrDlg(GenEx& layer, QWidget* parent = nullptr);

 protected:
  void Transfer(const std::vector<int>& mapping) override;

 private:
  GenEx& layer_;
};

class CAtrToDbfDlg : public TransferMappingDlg {
 public:
  static constexpr int kTemplateId = 340;
  explicit CAtrToDbfDlg(GenEx& layer, QWidget* parent = nullptr);

 protected:
  void Transfer(const std::vector<int>& mapping) override;

 private:
  GenEx& layer_;
};
