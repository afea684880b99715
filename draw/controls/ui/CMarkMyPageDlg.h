// The my-page editor (template 538, "マイページ編集"): the marks of a page (list 1011,
// pages 0-13 by the radio buttons 1301-1314) are added to the user's my-page list (list
// 1012, at most 400 marks) or removed from it, and the list is loaded from or saved to a
// my-page file. The editor works on its own copy; OK replaces the MarkManager's my-page
// list, Cancel discards the edits.
#pragma once

#include <QDialog>
#include <QImage>

#include <vector>

#include "draw/MarkTables.h"

class QButtonGroup;
class QListWidget;
class MarkManager;

class CMarkMyPageDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 538;
  static constexpr int kPageList = 1011;
  static constexpr int kMyPageList = 1012;
  static constexpr int kLoadButton = 1071;
  static constexpr int kSaveButton = 1072;
  static constexpr int kAddButton = 1073;
  static constexpr int kRemoveButton = 1074;
  static constexpr int kPageButtons = 14;  // pages 0-13

  explicit CMarkMyPageDlg(QWidget* parent = nullptr);

  // The editor's own list.
  const std::vector<MarkRow>& Rows() const { return rows_; }

  // Appends the page row of code with its picture; nothing for an unlisted code or a full
  // list. The same code may stand more than once.
  bool AddMark(int code);

  void FillPageList();
  void FillMyPageList();

  // Buttons 1073, 1074, 1071 and 1072.
  void OnAdd();
  void OnRemove();
  void OnLoad();
  void OnSave();

 public slots:
  // The own rows replace the MarkManager's my-page list.
  void accept() override;

 private:
  void OnPageClicked(int page);
  // The own rows' pictures made again.
  void RebuildPictures();

  MarkManager* marks_;
  int page_ = -1;
  QButtonGroup* pages_ = nullptr;
  QListWidget* pageList_ = nullptr;
  QListWidget* myPageList_ = nullptr;
  std::vector<MarkRow> rows_;
  std::vector<QImage> pictures_;
};
