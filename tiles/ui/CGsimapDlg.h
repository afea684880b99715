// The two dialogs of saved GSI map tiles: CGsimapDlg (533) chooses where the tiles of an area
// are downloaded to, which map and which zoom; CGsimapReadDlg (534) chooses such a folder,
// map and zoom to read saved tiles back, and refuses a folder that holds none.
#pragma once

#include <QDialog>

#include <string>

class QButtonGroup;
class QComboBox;
class QLineEdit;

class CGsimapDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 533;
  static constexpr int kFolderEdit = 1121;
  static constexpr int kBrowseButton = 1071;
  static constexpr int kFirstTypeRadio = 1301;  // 1301-1303: standard, pale, seamless photo
  static constexpr int kZoomList = 1231;

  // type 0-2; zoom 2-18.
  CGsimapDlg(const std::string& folder, int type, int zoom, QWidget* parent = nullptr);

  void OnBrowse();
  void accept() override;

  // After OK: the folder (with a trailing separator), the type and the zoom.
  const std::string& Folder() const { return folder_; }
  int Type() const { return type_; }
  int Zoom() const { return zoom_; }

  QLineEdit* FolderEdit() const { return folderEdit_; }
  QButtonGroup* Types() const { return types_; }
  QComboBox* ZoomList() const { return zoomList_; }

 protected:
  CGsimapDlg(int templateId, const char* title, const char* pickerTitle, const std::string& folder,
             int type, int zoom, QWidget* parent);
  // The checks of OK after the map type and zoom were read; false keeps the dialog open.
  virtual bool CheckFolder(const std::string& folder);
  bool folderFirst_ = true;

 private:
  const char* pickerTitle_;
  QLineEdit* folderEdit_ = nullptr;
  QButtonGroup* types_ = nullptr;
  QComboBox* zoomList_ = nullptr;
  std::string folder_;
  int type_ = 0;
  int zoom_ = 0;
};

class CGsimapReadDlg : public CGsimapDlg {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 534;
  CGsimapReadDlg(const std::string& folder, int type, int zoom, QWidget* parent = nullptr);

 protected:
  bool CheckFolder(const std::string& folder) override;
};
