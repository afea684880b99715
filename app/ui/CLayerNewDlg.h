// The dialog that asks for a new user layer's geometry kind and name (template 300,
// "ユーザレイヤの作成"). Its controls' objectNames are their numbers: the kind buttons "1301"
// point, "1302" line, "1303" polygon, "1304" text; the name "1121"; OK "1", Cancel "2".
//
// OK refuses an empty name and, when an open layer has the same file title, asks whether to
// create it anyway. In copy mode (a selection copied to a new layer) only the preset kind
// can be chosen.
#pragma once

#include <QDialog>

#include <array>
#include <string>

class UserLayerManager;
class QButtonGroup;
class QLineEdit;
class QRadioButton;

class CLayerNewDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 300;
  static constexpr int kFirstKindButton = 1301;
  static constexpr int kKindCount = 4;
  static constexpr int kNameEdit = 1121;

  // layers: the user layers whose names OK compares with; none compares with nothing.
  CLayerNewDlg(const UserLayerManager* layers, QWidget* parent = nullptr);

  // Presets the kind choice (0 point, 1 line, 2 polygon, 3 text) and the name, and disables
  // the other kinds.
  void SetCopyMode(int kindChoice, const std::string& name);

  // The answers, read by OK.
  int KindChoice() const { return kindChoice_; }
  const std::string& LayerName() const { return name_; }

  // The geometry kind of a kind choice: 1 point, 2 line, 3 polygon, 5 text; 0 for any other
  // choice.
  static int GeometryKindOfChoice(int choice);

 public slots:
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  const UserLayerManager* layers_;
  int kindChoice_ = 0;
  std::string name_;
  bool copyMode_ = false;
  std::array<QRadioButton*, kKindCount> kindButtons_{};
  QButtonGroup* kindGroup_ = nullptr;
  QLineEdit* nameEdit_ = nullptr;
};
