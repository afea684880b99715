/*
 * Lets the user pick one of the plane zones, with a prefecture list that limits which buttons are
 * enabled. The constructor builds the controls and fills them from choice_. Picking a prefecture
 * changes choice_ first and then refreshes the controls from it, while OK reads the controls back
 * into choice_ and closes only if it can be accepted.
 */
#include "common/ui/CZahyokeiDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/Messages.h"
#include "platform/Dc.h"

namespace {

constexpr int kZoneButtonsPerRow = 5;
constexpr const char* kDialogFontFace = "MS UI Gothic";
constexpr int kDialogFontPoints = 9;
// The user-interface font of the program's dialog lists.
constexpr const char* kListFontFace = "ＭＳ ゴシック";
constexpr int kListFontPixels = 13;

QString Number(int id) { return QString::number(id); }

}  // namespace

CZahyokeiDlg::CZahyokeiDlg(const std::string& fileName, bool moreFilesFollow, QWidget* parent)
    : QDialog(parent) {
  setObjectName(Number(kTemplateId));
  setFont(QFont(QString::fromStdString(platform::FontFamilyForFace(kDialogFontFace)),
                kDialogFontPoints));
  setWindowTitle(fileName.empty() ? QStringLiteral("平面直角座標系")
                                  : QString::fromStdString(fileName));

  auto* group = new QGroupBox(QStringLiteral("平面直角座標系"), this);
  auto* grid = new QGridLayout(group);
  zoneGroup_ = new QButtonGroup(this);
  for (int i = 0; i < kPlaneZoneCount; ++i) {
    auto* button = new QRadioButton(QString::number(i + 1) + QStringLiteral("系"), group);
    button->setObjectName(Number(kFirstZoneButton + i));
    // Fills the grid row by row: i = 18 lands in row 3, column 3, with the label "19系" and the
    // object name "1319".
    grid->addWidget(button, i / kZoneButtonsPerRow, i % kZoneButtonsPerRow);
    // The group id is the zone index itself, so checkedId can be passed to the choice without
    // conversion.
    zoneGroup_->addButton(button, i);
    zoneButtons_[static_cast<std::size_t>(i)] = button;
  }

  auto* hint = new QLabel(QStringLiteral("都道府県を選択すると座標系を絞り込めます。"), this);

  prefectures_ = new QComboBox(this);
  prefectures_->setObjectName(Number(kPrefectureList));
  QFont listFont(QString::fromStdString(platform::FontFamilyForFace(kListFontFace)));
  listFont.setPixelSize(kListFontPixels);
  prefectures_->setFont(listFont);
  // Rows keep the order of the table, because OnSelectPrefecture passes the row number on as the
  // prefecture index.
  for (const PrefectureZones& p : PrefectureZoneTable()) {
    prefectures_->addItem(QString::fromUtf8(p.name));
  }
  // A combo box selects its first item when filled; this clears that, so no prefecture appears
  // chosen at the start.
  prefectures_->setCurrentIndex(-1);

  sameZone_ = new QCheckBox(QStringLiteral("以降のファイルも同じ座標系を使用する"), this);
  sameZone_->setObjectName(Number(kSameZoneCheck));
  sameZone_->setVisible(moreFilesFollow);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
  cancel->setObjectName(QStringLiteral("2"));
  connect(ok, &QPushButton::clicked, this, &CZahyokeiDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CZahyokeiDlg::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(hint);
  layout->addWidget(prefectures_);
  layout->addWidget(sameZone_);
  layout->addLayout(buttons);

  // Connected only after the list is filled and reset, so those index changes do not reach
  // OnSelectPrefecture while the dialog is still being built.
  connect(prefectures_, &QComboBox::currentIndexChanged, this,
          &CZahyokeiDlg::OnSelectPrefecture);
  ShowChoice();
  ShowEnabledZones();
}

void CZahyokeiDlg::accept() {
  // Must come first, since CanAccept judges the stored choice and not the buttons on screen.
  ReadControls();
  if (!choice_.CanAccept()) {
    ShowWarning("%s", std::string(PlaneZoneChoice::kNoZoneMessage).c_str());
    return;
  }
  QDialog::accept();
}

void CZahyokeiDlg::OnSelectPrefecture(int index) {
  // When the choice reports false, the controls stay as the user left them, including a tick not
  // yet read.
  if (!choice_.SelectPrefecture(index)) return;
  // All controls are refreshed from the choice, so the check box shows the value last read
  // by OK (a tick made since is dropped), as the zone buttons show the main zone.
  ShowChoice();
  ShowEnabledZones();
}

void CZahyokeiDlg::ShowChoice() {
  const int index = choice_.zoneIndex();
  if (index == PlaneZoneChoice::kNoZone) {
    // An exclusive group cannot clear its last checked button; lift it for the moment.
    zoneGroup_->setExclusive(false);
    for (QRadioButton* b : zoneButtons_) b->setChecked(false);
    zoneGroup_->setExclusive(true);
  } else {
    // The group is exclusive, so checking this button unchecks the previous one.
    zoneButtons_[static_cast<std::size_t>(index)]->setChecked(true);
  }
  sameZone_->setChecked(choice_.sameZoneForFollowing() != 0);
}

void CZahyokeiDlg::ReadControls() {
  choice_.SetZoneIndex(zoneGroup_->checkedId());  // -1 when none is checked
  choice_.SetSameZoneForFollowing(sameZone_->isChecked() ? 1 : 0);
}

// Changes only whether buttons can be clicked; a checked button stays checked when it is disabled,
// so the checked state is left to ShowChoice.
void CZahyokeiDlg::ShowEnabledZones() {
  for (int i = 0; i < kPlaneZoneCount; ++i) {
    zoneButtons_[static_cast<std::size_t>(i)]->setEnabled(choice_.IsZoneEnabled(i));
  }
}
