// The mark selector (template 537, "記号の選択"): eighteen pages of point marks chosen by
// radio buttons (1301-1318: the fourteen mark sets, the three park-plan sets and the
// my-page list) and the list of the page's marks (1011). It opens on the caller's code and
// returns the chosen one; button 1071 edits the my-page list.
//
// Use: construct with the current code, exec(); on QDialog::Accepted read GetCode().
#pragma once

#include <QDialog>

#include <array>

class QButtonGroup;
class QListWidget;
class QRadioButton;
class MarkManager;

// The pages of the selector: the text of each page's radio button.
inline constexpr int kMarkSelectorPages = 18;
extern const std::array<const char*, kMarkSelectorPages> kMarkPageNames;
inline constexpr int kFirstPageButton = 1301;

class CMarkCategoryDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 537;
  static constexpr int kMarkList = 1011;
  static constexpr int kEditMyPageButton = 1071;

  explicit CMarkCategoryDlg(int code, QWidget* parent = nullptr);

  int GetCode() const { return code_; }
  int Page() const { return page_; }

  // The list of the page the radio buttons show.
  void FillList();
  // The my-page editor; on OK the list is refilled.
  void OnEditMyPage();

 public slots:
  // Without a selected mark warns and stays open; else takes its code.
  void accept() override;

 private:
  void OnPageClicked(int page);

  int code_;
  int page_ = 0;
  MarkManager* marks_;
  QButtonGroup* pages_ = nullptr;
  QListWidget* list_ = nullptr;
};
