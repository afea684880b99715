/*
 * Lets the user send the selection of the edit layer to a new or an existing layer, and performs
 * the move itself when OK is pressed. The constructor fixes the source layer and collects the
 * layers that can receive its objects; UpdateControls then enables the input that fits the chosen
 * radio button. accept() reads that choice and calls the matching move on the layer manager,
 * closing the dialog afterwards. The source and targets are plain pointers, so those layers must
 * stay open as long as the dialog is used.
 */
#include "app/ui/CLayerMoveDlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/document/CKivDoc.h"
#include "app/document/UserLayerManager.h"
#include "common/PathUtil.h"
#include "layers/KivData.h"
#include "platform/Dc.h"

namespace {

constexpr const char* kDialogFontFace = "MS UI Gothic";
constexpr int kDialogFontPoints = 9;
// The name offered for a new layer: the edit layer's file title and this.
constexpr const char* kNewNameSuffix = "_1";

}  // namespace

CLayerMoveDlg::CLayerMoveDlg(UserLayerManager& layers, QWidget* parent)
    : QDialog(parent), layers_(layers), source_(layers.EditLayer()) {
  setObjectName(QString::number(kTemplateId));
  setFont(QFont(QString::fromStdString(platform::FontFamilyForFace(kDialogFontFace)),
                kDialogFontPoints));
  setWindowTitle(QStringLiteral("選択データを別レイヤに移動"));

  auto* group = new QGroupBox(QStringLiteral("移動先レイヤ"), this);
  newButton_ = new QRadioButton(QStringLiteral("新規レイヤ"), group);
  newButton_->setObjectName(QString::number(kNewLayerButton));
  existingButton_ = new QRadioButton(QStringLiteral("既存レイヤ"), group);
  existingButton_->setObjectName(QString::number(kExistingLayerButton));
  auto* choice = new QButtonGroup(this);
  choice->addButton(newButton_, kChoiceNew);
  choice->addButton(existingButton_, kChoiceExisting);
  newButton_->setChecked(true);
  nameEdit_ = new QLineEdit(group);
  nameEdit_->setObjectName(QString::number(kNameEdit));
  targetCombo_ = new QComboBox(group);
  targetCombo_->setObjectName(QString::number(kTargetCombo));
  auto* grid = new QGridLayout(group);
  grid->addWidget(newButton_, 0, 0);
  grid->addWidget(nameEdit_, 0, 1);
  grid->addWidget(existingButton_, 1, 0);
  grid->addWidget(targetCombo_, 1, 1);

  // Without an edit layer there is no name to offer and no target to list; accept() then does
  // nothing and the dialog stays open.
  if (source_ != nullptr) {
    // A file title of "roads" is offered as "roads_1".
    nameEdit_->setText(QString::fromStdString(GetFileTitlePart(source_->PathName()) + kNewNameSuffix));
    const auto& all = layers.Layers();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      KivData* layer = it->get();
      if (layer == source_ || CKivDoc::IsUserGroupKind(layer->DataKind()) || layer->IsReadOnly()) continue;
      // Attribute layout, data kind and geometry kind must all equal the source's before
      // CanMoveInto is asked for the final word.
      if (layer->AttributeLayout() != source_->AttributeLayout() ||
          layer->DataKind() != source_->DataKind() ||
          layer->GeometryKind() != source_->GeometryKind() || !UserLayerManager::CanMoveInto(*source_, *layer)) {
        continue;
      }
      // targets_ and the combo are filled in step, so a combo index is also the index into
      // targets_. Sorting or filtering one alone would move objects to the wrong layer.
      targets_.push_back(layer);
      targetCombo_->addItem(QString::fromStdString(layer->DisplayName()));
    }
    if (!targets_.empty()) targetCombo_->setCurrentIndex(0);
  }

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
  cancel->setObjectName(QStringLiteral("2"));
  connect(ok, &QPushButton::clicked, this, &CLayerMoveDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CLayerMoveDlg::reject);
  // idClicked reports clicks by the user only; setChecked does not raise it, so UpdateControls can
  // check a button without being called again.
  connect(choice, &QButtonGroup::idClicked, this, [this](int) { UpdateControls(); });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(buttons);
  // Has to come after the target list is filled, since the enabled state depends on whether it is
  // empty.
  UpdateControls();
}

void CLayerMoveDlg::UpdateControls() {
  // With no targets the choice is forced back to a new layer, so accept() cannot take the
  // existing-layer branch.
  if (targets_.empty()) {
    newButton_->setChecked(true);
    existingButton_->setEnabled(false);
    targetCombo_->setEnabled(false);
    nameEdit_->setEnabled(true);
    return;
  }
  const bool existing = existingButton_->isChecked();
  nameEdit_->setEnabled(!existing);
  targetCombo_->setEnabled(existing);
}

void CLayerMoveDlg::accept() {
  if (source_ == nullptr) return;
  if (existingButton_->isChecked()) {
    const int chosen = targetCombo_->currentIndex();
    // currentIndex is -1 when nothing is chosen; the dialog then stays open and nothing is moved.
    if (chosen < 0 || chosen >= static_cast<int>(targets_.size())) return;
    layers_.MoveSelectionToLayer(source_, targets_[static_cast<std::size_t>(chosen)]);
  } else {
    // The name goes as typed; no name check is made for a move.
    layers_.MoveSelectionToNewLayer(source_, nameEdit_->text().toStdString());
  }
  QDialog::accept();
}
