// The file list (template 505, "ファイルを開く"): a resizable list of file names (1011) with
// "開く" (1071, the selected names) and "全て開く" (1072, every name). The result is the list
// of chosen indices into the names, in list order; it stays empty when the window is closed
// without a choice.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QListWidget;
class QPushButton;

class CFileListDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 505;
  static constexpr int kList = 1011;
  static constexpr int kOpenButton = 1071;
  static constexpr int kOpenAllButton = 1072;
  static constexpr int kInitialWidth = 350;
  static constexpr int kInitialHeight = 400;
  static constexpr int kMinWidth = 200;
  static constexpr int kMinHeight = 100;
  static constexpr int kListFontPixels = 13;

  // names must outlive the dialog.
  CFileListDlg(const std::string& title, const std::vector<std::string>& names,
               QWidget* parent = nullptr);

  const std::vector<int>& Result() const { return result_; }

  // "開く": with a selection, its indices become the result and the dialog closes with OK;
  // without one nothing happens.
  void OnOpen();
  // "全て開く": every index, and the dialog closes with OK.
  void OnOpenAll();

  // Places the list and the buttons for a client size.
  void ResizeFileListControls(int cx, int cy);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  const std::vector<std::string>& names_;
  std::vector<int> result_;
  QListWidget* list_ = nullptr;
  QPushButton* open_ = nullptr;
  QPushButton* openAll_ = nullptr;
};
