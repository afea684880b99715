// The settings dialogs shown before a single tile layer opens: the fixed GSI layers
// (CAutoGsiDlg), OpenStreetMap (CAutoOsmDlg), the Kanto and Tokyo historical maps
// (CAutoOsmDlg2) and the 1:500,000 map images (CAutoVeldra50Dlg). They share the option
// check boxes 1021-1025 (each dialog shows its own subset), the folder of saved tiles
// (edit 1121, label 1171, browse 1071) and the checks of OK; the layer is written only when
// OK passes them. The folder edit starts with the family's last folder, not the layer's.
#pragma once

#include <QDialog>

#include <array>
#include <string>

struct TileOptions;
class OsmLayer;
class GsimapLayer;
class VecTileLayer;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CAutoTileOptionDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kSaveCheck = 1021;
  static constexpr int kOfflineCheck = 1022;
  static constexpr int kZoomLevelCheck = 1023;
  static constexpr int kNoDataCheck = 1024;
  static constexpr int kAbsolutePathCheck = 1025;
  static constexpr int kFolderEdit = 1121;
  static constexpr int kFolderLabel = 1171;
  static constexpr int kBrowseButton = 1071;

  // The enabling rule: offline clears and disables save; the folder controls and the
  // absolute-path box are enabled only while save or offline is checked.
  void UpdateEnabling();
  void OnBrowse();
  void accept() override;

  QCheckBox* Check(int id) const;
  QLineEdit* FolderEdit() const { return folder_; }

 protected:
  // options: the check boxes shown, as bits 1 << (id - 1021).
  // texts: the five option texts when they differ from the image layers' ones.
  CAutoTileOptionDlg(TileOptions& layer, const std::string& lastFolder, int options,
                     const std::string& folderLabel, QWidget* parent, const char* const* texts = nullptr);
  // The picker's title.
  virtual std::string PickerTitle() const = 0;
  // Writes what only this dialog has (sub-kind) into the layer, after the common fields.
  virtual void WriteExtra() {}
  // Where the dialog's own controls go, above the options.
  class QVBoxLayout* Body() const { return body_; }

 private:
  TileOptions& layer_;
  QVBoxLayout* body_ = nullptr;
  std::array<QCheckBox*, 5> checks_{};
  QLabel* folderLabel_ = nullptr;
  QLineEdit* folder_ = nullptr;
  QPushButton* browse_ = nullptr;
};

class CAutoGsiDlg : public CAutoTileOptionDlg {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 581;
  CAutoGsiDlg(const std::string& lastFolder, GsimapLayer& layer, QWidget* parent = nullptr);

 protected:
  std::string PickerTitle() const override;

 private:
  std::string name_;
};

class CAutoOsmDlg : public CAutoTileOptionDlg {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 584;
  static constexpr int kMapTypeCombo = 1231;
  CAutoOsmDlg(const std::string& lastFolder, OsmLayer& layer, QWidget* parent = nullptr);

 protected:
  std::string PickerTitle() const override;
  void WriteExtra() override;

 private:
  OsmLayer& osm_;
  QComboBox* mapType_ = nullptr;
};

class CAutoOsmDlg2 : public CAutoTileOptionDlg {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 585;
  // layer: the Kanto (tile service 7) or the Tokyo (8) layer.
  CAutoOsmDlg2(const std::string& lastFolder, OsmLayer& layer, QWidget* parent = nullptr);

 protected:
  std::string PickerTitle() const override;
  void WriteExtra() override;

 private:
  OsmLayer& osm_;
  std::string mapName_;
};

// The photo-period vector tiles (593).
class CAutoVecDlg : public CAutoTileOptionDlg {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 593;
  CAutoVecDlg(const std::string& lastFolder, VecTileLayer& layer, QWidget* parent = nullptr);

 protected:
  std::string PickerTitle() const override;
};

class CAutoVeldra50Dlg : public CAutoTileOptionDlg {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 587;
  static constexpr int kFirstTypeRadio = 1301;
  CAutoVeldra50Dlg(const std::string& lastFolder, OsmLayer& layer, QWidget* parent = nullptr);

 protected:
  std::string PickerTitle() const override;
  void WriteExtra() override;

 private:
  OsmLayer& osm_;
  QButtonGroup* types_ = nullptr;
};
