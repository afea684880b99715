// The dialog that moves the selected objects of the edit layer into another user layer
// (template 309, "選択データを別レイヤに移動"): into a new layer named in the dialog, or into
// an existing layer of the same data kind, attribute layout and geometry kind that is
// neither a group nor read-only, and whose dBase table, if it has one, has the source's
// field descriptors. Its controls' objectNames are their numbers: "1301" new
// layer, "1302" existing layer, "1121" the new layer's name, "1231" the target layers, OK
// "1", Cancel "2".
//
// OK does the whole move: the copies go to the target (an existing one records them under
// the group "選択データを別レイヤに移動"), then the selection is deleted from the layer that
// was the edit layer when the dialog opened.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class KivData;
class QComboBox;
class QLineEdit;
class QRadioButton;
class UserLayerManager;

class CLayerMoveDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 309;
  static constexpr int kNewLayerButton = 1301;
  static constexpr int kExistingLayerButton = 1302;
  static constexpr int kNameEdit = 1121;
  static constexpr int kTargetCombo = 1231;
  static constexpr int kChoiceNew = 0;
  static constexpr int kChoiceExisting = 1;

  // The edit layer of layers is the source; its targets are listed from the top of the
  // layer panel (the end of the layer list) down.
  explicit CLayerMoveDlg(UserLayerManager& layers, QWidget* parent = nullptr);

  // The layers offered as targets, in the combo's order.
  const std::vector<KivData*>& Targets() const { return targets_; }

 public slots:
  void accept() override;

 private:
  // Enables the name for a new layer and the combo for an existing one; without targets
  // the existing-layer choice is not offered.
  void UpdateControls();

  UserLayerManager& layers_;
  KivData* source_ = nullptr;
  std::vector<KivData*> targets_;
  QRadioButton* newButton_ = nullptr;
  QRadioButton* existingButton_ = nullptr;
  QLineEdit* nameEdit_ = nullptr;
  QComboBox* targetCombo_ = nullptr;
};
