// The batch conversion dialogs of the Tools menu.
//
// CCnvSokuchiDlg (dialog 464, "測地系変換"): the datum conversion menu; its two buttons open
// the file list dialog for geographic (mode 1) or plane rectangular (mode 2) shapefiles,
// and the menu stays open.
//
// CCnvFileDlg (dialog 465): the list of input files ("追加"), the output folder (edit 1121,
// "参照"), the overwrite box 1021 and "変換", which converts every listed file into the
// folder under a progress dialog and ends with a summary. Modes: 0 dBase tables from UTF-8
// to CP932, 1 and 2 shapefiles from the Tokyo datum to JGD2011. The remembered folder is the
// document's, updated by "追加". Questions and messages go through UiServices.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class CCnvFileDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 465;
  static constexpr int kList = 1011;
  static constexpr int kAdd = 1071;
  static constexpr int kConvert = 1072;
  static constexpr int kBrowse = 1073;
  static constexpr int kFolderLabel = 1171;
  static constexpr int kFolderEdit = 1121;
  static constexpr int kOverwrite = 1021;
  static constexpr int kInitialWidth = 450;
  static constexpr int kInitialHeight = 500;
  static constexpr int kMinSize = 300;

  // folder: the document's remembered folder of the conversion tools (kept updated).
  CCnvFileDlg(std::string& folder, int mode, QWidget* parent = nullptr);

  // The handlers, as the buttons run them.
  void OnAdd();
  void OnBrowse();
  // The number of files written.
  int OnConvert();

  const std::vector<std::string>& Paths() const { return paths_; }
  void AddPaths(const std::vector<std::string>& paths);
  QLineEdit* FolderEdit() const { return folderEdit_; }
  QCheckBox* OverwriteBox() const { return overwrite_; }

  // Places the controls for a client size.
  void PlaceControls(int cx, int cy);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::string& folder_;
  int mode_;
  std::vector<std::string> paths_;
  QListWidget* list_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* convert_ = nullptr;
  QLabel* folderLabel_ = nullptr;
  QLineEdit* folderEdit_ = nullptr;
  QPushButton* browse_ = nullptr;
  QCheckBox* overwrite_ = nullptr;
};

class CCnvSokuchiDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 464;
  static constexpr int kGeographic = 1071;
  static constexpr int kPlane = 1072;

  CCnvSokuchiDlg(std::string& folder, QWidget* parent = nullptr);

  // Opens the file list dialog of the mode (1 or 2) modally.
  void OpenFileList(int mode);

 private:
  std::string& folder_;
};
