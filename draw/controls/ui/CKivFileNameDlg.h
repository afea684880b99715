// The one-line path dialogs (template 504): a prompt (1171), the path (edit 1121), a browse
// button "参照" (1071), OK and "キャンセル".
//   CKivFileNameDlg    asks for the program file of the outside navigation application
//                      (mode 0: the 32-bit one, mode 1: the 64-bit one);
//   CKivFolderNameDlg  asks for a folder named by a display name ("フォルダーの指定").
// On OK the caller reads the edited path with GetPath(). The browse buttons open the file
// and folder dialogs through UiServices; a chosen folder comes back with exactly one
// trailing separator.
#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;

// What both dialogs share: the controls of the template and the path.
class CKivPathDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 504;
  static constexpr int kPrompt = 1171;
  static constexpr int kPathEdit = 1121;
  static constexpr int kBrowseButton = 1071;

  // The path as the edit holds it now.
  std::string GetPath() const;
  std::string GetPrompt() const;

  virtual void OnBrowse() = 0;

 protected:
  CKivPathDlg(const std::string& path, QWidget* parent);
  void SetPrompt(const std::string& text);
  void SetPath(const std::string& path);

 private:
  QLabel* prompt_ = nullptr;
  QLineEdit* path_ = nullptr;
};

class CKivFileNameDlg : public CKivPathDlg {
  Q_OBJECT

 public:
  // mode 0 or 1: which program is asked for.
  CKivFileNameDlg(const std::string& path, int mode, QWidget* parent = nullptr);

  int Mode() const { return mode_; }

  // The file dialog for executable files, starting at the current path and its folder;
  // the chosen file replaces the path.
  void OnBrowse() override;

 private:
  int mode_;
};

class CKivFolderNameDlg : public CKivPathDlg {
  Q_OBJECT

 public:
  CKivFolderNameDlg(const std::string& displayName, const std::string& path,
                    QWidget* parent = nullptr);

  // The folder picker titled "<display name> の選択", starting at the current path; the
  // chosen folder, with a trailing separator, replaces the path.
  void OnBrowse() override;

 private:
  std::string displayName_;
};
