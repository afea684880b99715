// The folder question before files are picked on the map (template 535): which folder holds
// the files of a data kind, with three lines saying what follows (the frames of the folder's
// files appear, a dragged rectangle chooses). OK refuses a folder without files of the kind,
// looked for by the kind's extension in the folder alone or also in its direct subfolders.
#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;

class CWatchizuReadDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 535;
  static constexpr int kFolderEdit = 1121;
  static constexpr int kBrowseButton = 1071;
  static constexpr int kFirstStep = 1171;  // 1171-1173: the three steps

  // kindName: the data kind's name, shown in the caption, the steps and the messages.
  CWatchizuReadDlg(const std::string& folder, int dataKind, const std::string& kindName,
                   QWidget* parent = nullptr);

  void OnBrowse();
  void accept() override;

  // After OK: the folder as typed or chosen.
  const std::string& Folder() const { return folder_; }
  QLineEdit* FolderEdit() const { return folderEdit_; }

  // True when folder holds files of dataKind where the kind keeps them; otherwise the
  // kind's message is shown. Kinds without files of their own pass unchecked.
  static bool HasFilesOfKind(const std::string& folder, int dataKind, const std::string& kindName);

 private:
  int dataKind_;
  std::string kindName_;
  QLineEdit* folderEdit_ = nullptr;
  std::string folder_;
};
