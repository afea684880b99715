// The modeless string and numeric attribute searches (templates 442 "文字列検索" and 445
// "数値検索"): six condition rows, each a connector (AND/OR, from row 2), an item, a match
// kind or operator and a text, joined strictly from left to right. The search itself is
// the caller's: the dialog builds the condition set and hands it to the search function.
// Closing only hides the dialog, which keeps its rows.
#pragma once

#include <QDialog>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "layers/SearchConditionSet.h"

class KivData;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class CFindCondDlg : public QDialog {
  Q_OBJECT

 public:
  using SearchFunction = std::function<int(const SearchConditionSet&)>;

  static constexpr int kFirstText = 1121;
  static constexpr int kFirstItem = 1231;
  static constexpr int kFirstMatch = 1237;
  static constexpr int kFirstConnector = 1244;  // row 2; row 1 has none
  static constexpr int kSearchButton = 1071;

  // Retitles the dialog with the edit layer's name and disables it for a text layer.
  void RefreshForEditLayer(const KivData* editLayer);
  // Reads the rows and runs the search; false when a message stopped it.
  bool OnSearch();

 protected:
  // baseTitle is the title without an edit layer; the item lists start empty.
  CFindCondDlg(int templateId, bool stringSearch, const char* baseTitle, SearchFunction search,
               QWidget* parent);
  // Fills the set's options from the check boxes.
  virtual void ReadOptions(SearchConditionSet& set) const = 0;
  // The option check boxes go here, under the rows.
  void AddOption(QCheckBox* box);
  // Fills the six item lists anew, keeping each row's choice while the list still has it.
  void SetItems(const std::vector<std::string>& items);
  // A numeric dialog's text edit closes the input method when it takes the focus.
  bool eventFilter(QObject* watched, QEvent* event) override;

  std::array<QComboBox*, kSearchRows> connectors_{};  // [0] stays nullptr
  std::array<QComboBox*, kSearchRows> items_{};
  std::array<QComboBox*, kSearchRows> matches_{};
  std::array<QLineEdit*, kSearchRows> texts_{};

 private:
  const char* baseTitle_;
  bool stringSearch_;
  SearchFunction search_;
  QPushButton* searchButton_ = nullptr;
  QVBoxLayout* optionLayout_ = nullptr;
};

class CFindAttrDlg : public CFindCondDlg {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 442;
  static constexpr int kMatchCase = 1021;
  static constexpr int kAllLayers = 1022;

  explicit CFindAttrDlg(SearchFunction search, QWidget* parent = nullptr);

  // Shows a condition that the navigation link searched: row 1 takes the first row's
  // item, match kind and text (a kind the list does not hold leaves row 1 without one),
  // the other rows are emptied, match case comes from the set and all layers goes off.
  void LoadCondition(const SearchConditionSet& condition);

 protected:
  void ReadOptions(SearchConditionSet& set) const override;
  // Enter in a text edit is swallowed rather than pressing the search button.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QCheckBox* matchCase_ = nullptr;
  QCheckBox* allLayers_ = nullptr;
};

class CFindAttrNumDlg : public CFindCondDlg {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 445;
  static constexpr int kAllLayers = 1021;

  explicit CFindAttrNumDlg(SearchFunction search, QWidget* parent = nullptr);

 protected:
  void ReadOptions(SearchConditionSet& set) const override;

 private:
  QCheckBox* allLayers_ = nullptr;
};

// The string and numeric searches of the CSV table joined to one layer (templates 447
// "文字列検索（結合CSV）" and 448 "数値検索（結合CSV）"): item i is the table's column i + 1,
// the columns after the key. Over a shapefile-backed layer the same dialogs search its
// dBase table: item i is field i.
class CFindCsvDlg : public CFindCondDlg {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 447;
  static constexpr int kMatchCase = 1021;

  CFindCsvDlg(SearchFunction search, QWidget* parent = nullptr);
  // The title names the layer and the joined file; the items are the table's columns.
  void ShowTable(const std::string& layerName, const std::string& csvFileName,
                 const std::vector<std::string>& columns);
  // The title "文字列検索（DBF）" and the layer's name; the items are the dBase fields.
  void ShowDbfTable(const std::string& layerName, const std::vector<std::string>& fields);

 protected:
  void ReadOptions(SearchConditionSet& set) const override;

 private:
  QCheckBox* matchCase_ = nullptr;
};

class CFindCsvNumDlg : public CFindCondDlg {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 448;

  CFindCsvNumDlg(SearchFunction search, QWidget* parent = nullptr);
  void ShowTable(const std::string& layerName, const std::string& csvFileName,
                 const std::vector<std::string>& columns);
  // The title "数値検索（DBF）" and the layer's name; the items are the dBase fields.
  void ShowDbfTable(const std::string& layerName, const std::vector<std::string>& fields);

 protected:
  void ReadOptions(SearchConditionSet&) const override {}
};
