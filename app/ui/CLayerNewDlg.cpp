/*
 * Asks for the geometry kind and name of a new user layer and keeps the answers for the caller; it
 * creates no layer itself. The kind is held as a choice from 0 to 3, which is at once the button's
 * index, its id in the button group and the index into the tables below. accept() stores the
 * answers, then refuses an empty name or asks about a used one before closing. SetCopyMode, if
 * wanted, is called before the dialog is shown.
 */
#include "app/ui/CLayerNewDlg.h"

#include <QButtonGroup>
#include <QCursor>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/document/UserLayerManager.h"
#include "common/Messages.h"
#include "platform/Dc.h"
#include "platform/UiServices.h"

namespace {

constexpr const char* kDialogFontFace = "MS UI Gothic";
constexpr int kDialogFontPoints = 9;
constexpr std::array<const char*, CLayerNewDlg::kKindCount> kKindTexts = {"点", "線", "面", "注記"};
// Parallel to kKindTexts. The values are not simply choice + 1: choice 3, text, is geometry kind
// 5.
constexpr std::array<int, CLayerNewDlg::kKindCount> kGeometryOfChoice = {1, 2, 3, 5};
constexpr const char* kNoName = "レイヤ名を入力して下さい。";
constexpr const char* kSameName = " と同じ名前のレイヤがあります。\nそれでも作成しますか？";
// Where the dialog opens: its top-left corner this far left of and below the mouse cursor.
constexpr int kCursorOffsetLeft = 10;
constexpr int kCursorOffsetDown = 16;

}  // namespace

CLayerNewDlg::CLayerNewDlg(const UserLayerManager* layers, QWidget* parent)
    : QDialog(parent), layers_(layers) {
  setObjectName(QString::number(kTemplateId));
  setFont(QFont(QString::fromStdString(platform::FontFamilyForFace(kDialogFontFace)),
                kDialogFontPoints));
  setWindowTitle(QStringLiteral("ユーザレイヤの作成"));

  auto* group = new QGroupBox(QStringLiteral("データの種類"), this);
  auto* kinds = new QHBoxLayout(group);
  kindGroup_ = new QButtonGroup(this);
  for (int i = 0; i < kKindCount; ++i) {
    auto* button = new QRadioButton(QString::fromUtf8(kKindTexts[static_cast<std::size_t>(i)]), group);
    button->setObjectName(QString::number(kFirstKindButton + i));
    kinds->addWidget(button);
    // Using i as the id lets accept() take checkedId() directly as the kind choice.
    kindGroup_->addButton(button, i);
    kindButtons_[static_cast<std::size_t>(i)] = button;
  }
  kindButtons_[0]->setChecked(true);

  auto* label = new QLabel(QStringLiteral("レイヤの名称"), this);
  nameEdit_ = new QLineEdit(this);
  nameEdit_->setObjectName(QString::number(kNameEdit));

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
  cancel->setObjectName(QStringLiteral("2"));
  connect(ok, &QPushButton::clicked, this, &CLayerNewDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CLayerNewDlg::reject);

  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(label);
  nameRow->addWidget(nameEdit_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(nameRow);
  layout->addLayout(buttons);
  // The name is what the user types first; the kind keeps its default choice.
  nameEdit_->setFocus();
}

// kindChoice must be 0 to 3; another value would disable all the buttons. The answers are set too,
// so the getters agree with the controls before OK is pressed.
void CLayerNewDlg::SetCopyMode(int kindChoice, const std::string& name) {
  copyMode_ = true;
  kindChoice_ = kindChoice;
  name_ = name;
  nameEdit_->setText(QString::fromStdString(name));
  for (int i = 0; i < kKindCount; ++i) {
    QRadioButton* button = kindButtons_[static_cast<std::size_t>(i)];
    // An exclusive group ignores unchecking its checked button. For choice 2, the false for button
    // 0 has no effect, and checking button 2 then clears button 0.
    button->setChecked(i == kindChoice);
    button->setEnabled(i == kindChoice);
  }
}

int CLayerNewDlg::GeometryKindOfChoice(int choice) {
  if (choice < 0 || choice >= kKindCount) return 0;
  return kGeometryOfChoice[static_cast<std::size_t>(choice)];
}

void CLayerNewDlg::showEvent(QShowEvent* event) {
  // Runs at each show, not just the first. With the cursor at (500, 300) the dialog goes to (490,
  // 316).
  move(QCursor::pos() + QPoint(-kCursorOffsetLeft, kCursorOffsetDown));
  QDialog::showEvent(event);
}

void CLayerNewDlg::accept() {
  // The answers are stored before the checks, so they also change when OK is refused; they count
  // only once the dialog was accepted.
  kindChoice_ = kindGroup_->checkedId();
  name_ = nameEdit_->text().toStdString();
  if (name_.empty()) {
    ShowWarning("%s", kNoName);
    return;
  }
  // The question is asked only when a manager was given and the name is in use. An answer other
  // than Yes returns to the dialog for another name.
  if (layers_ != nullptr && layers_->IsLayerNameUsed(name_) &&
      platform::Ui().AskYesNo(name_ + kSameName) != platform::Answer::Yes) {
    return;
  }
  QDialog::accept();
}
