// The keyword searches of the road-route layout (template 443, "文字列検索") and of text
// layers (template 444, "注記検索"): one search text with a history of the texts that found
// something, the columns or match kind, and the options. The search itself is the caller's:
// the dialog builds the SearchCondition and hands it to the search function, which answers
// how many objects it found. Closing only hides the dialog, which keeps its settings.
#pragma once

#include <QDialog>

#include <array>
#include <functional>

#include "layers/SearchCondition.h"

class KivData;
class QCheckBox;
class QComboBox;
class QKeyEvent;
class QPushButton;
class QRadioButton;

// What both search dialogs share: the search text with its history, the search button and
// the keys of the text's edit field.
class CFindKeywordBase : public QDialog {
  Q_OBJECT

 public:
  using SearchFunction = std::function<int(const SearchCondition&)>;
  static constexpr int kSearchText = 1231;
  static constexpr int kSearchButton = 1071;

  // Reads the dialog and runs the search; false when a message stopped it.
  virtual bool OnSearch() = 0;

  // The texts of the history list, oldest first.
  QStringList History() const;

  // Where a new search dialog goes: its top-left corner 16 pixels left of and below the
  // pointer.
  static QPoint PlaceBesidePointer(const QPoint& pointer);

 protected:
  CFindKeywordBase(int templateId, const char* title, SearchFunction search, QWidget* parent);
  // Runs the search function; a text that found something joins the history unless an
  // entry already begins with it (letter case ignored).
  int RunSearch(const SearchCondition& condition);
  // Enter in the search text's edit field searches; every other key goes its usual way.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

  QComboBox* text_ = nullptr;
  QPushButton* searchButton_ = nullptr;

 private:
  SearchFunction search_;
};

class CFindAttrDlg2 : public CFindKeywordBase {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 443;
  static constexpr int kFirstTarget = 1031;  // 1031-1038: target bits 0-7
  static constexpr int kTargetCount = 8;
  static constexpr int kMatchCase = 1021;
  static constexpr int kWholeText = 1022;
  static constexpr int kAllLayers = 1023;
  static constexpr int kNarrow = 1024;

  explicit CFindAttrDlg2(SearchFunction search, QWidget* parent = nullptr);

  bool OnSearch() override;

 private:
  // Match case has no meaning for the numeric and list columns, the whole-text option none
  // for the user id.
  void UpdateOptionStates();

  std::array<QCheckBox*, kTargetCount> targets_{};
  QCheckBox* matchCase_ = nullptr;
  QCheckBox* wholeText_ = nullptr;
  QCheckBox* allLayers_ = nullptr;
  QCheckBox* narrow_ = nullptr;
};

class CFindAttrTxtDlg : public CFindKeywordBase {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 444;
  static constexpr int kFirstMatch = 1301;  // 1301-1303: starts with, contains, equals
  static constexpr int kMatchCase = 1021;
  static constexpr int kAllLayers = 1022;
  static constexpr int kNarrow = 1023;

  explicit CFindAttrTxtDlg(SearchFunction search, QWidget* parent = nullptr);

  // The caption names the edit layer; the controls work only while it is a text layer.
  // Without an edit layer only the caption changes.
  void RefreshForEditLayer(const KivData* editLayer);
  bool OnSearch() override;

 private:
  std::array<QRadioButton*, 3> matches_{};
  QCheckBox* matchCase_ = nullptr;
  QCheckBox* allLayers_ = nullptr;
  QCheckBox* narrow_ = nullptr;
};
