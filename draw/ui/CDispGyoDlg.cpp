/*
 * Edits the look of the coastline and prefecture map live: the controls are filled from the
 * drawer's setting, and each change then sends a complete new record to the drawer. The record
 * read at the opening is kept aside, and reject sends it back.
 */
#include "draw/ui/CDispGyoDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/ComboBoxImageList.h"
#include "draw/controls/ui/DialogParts.h"
#include "draw/ui/OverlayDialogParts.h"

using namespace overlay_dialog;

// drawer is read at once and kept as a plain pointer, so it must not be null and must outlive the
// dialog.
CDispGyoDlg::CDispGyoDlg(QWidget* parent, GyoDraw* drawer, std::function<void()> changed)
    : QDialog(parent), drawer_(drawer), changed_(std::move(changed)), saved_(drawer->Setting()) {
  setObjectName(QString::number(kTemplateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(QStringLiteral("海岸線・都道府県界の表示設定"));

  const ComboLineExt lines;
  show_ = MakeCheck(this, 1021, QStringLiteral("都道府県界"));
  names_ = MakeCheck(this, 1022, QStringLiteral("都道府県界名"));
  // The index ties control and record together: i = 0 is button 1071 and colour1, i = 2 is button
  // 1073 and colour3. The load below and Apply must keep the same order.
  for (int i = 0; i < 3; ++i) colours_[i] = MakeColour(this, 1071 + i);
  styles_[0] = MakeStyleList(this, 1281, lines, saved_.style1);
  styles_[1] = MakeStyleList(this, 1282, lines, saved_.style2);

  // Set before the signals are connected, so loading applies nothing.
  show_->setChecked(saved_.show != 0);
  names_->setChecked(saved_.names != 0);
  colours_[0]->SetColour(static_cast<platform::Colour>(saved_.colour1));
  colours_[1]->SetColour(static_cast<platform::Colour>(saved_.colour2));
  colours_[2]->SetColour(static_cast<platform::Colour>(saved_.colour3));

  auto* grid = new QGridLayout;
  grid->addWidget(show_, 0, 0);
  grid->addWidget(colours_[0], 0, 1);
  grid->addWidget(styles_[0], 0, 2);
  // The coastline row has a plain label instead of a check box, as the record holds no switch for
  // it.
  grid->addWidget(new QLabel(QStringLiteral("海岸線"), this), 1, 0);
  grid->addWidget(colours_[1], 1, 1);
  grid->addWidget(styles_[1], 1, 2);
  grid->addWidget(names_, 2, 0);
  grid->addWidget(colours_[2], 2, 1);
  QHBoxLayout* buttons = OkCancelRow(this);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  connect(show_, &QCheckBox::clicked, this, [this] { Apply(); });
  connect(names_, &QCheckBox::clicked, this, [this] { Apply(); });
  // The lambda captures only this, since Apply reads all the controls whichever one changed.
  for (ColorButton* button : colours_) {
    connect(button, &ColorButton::ColourChanged, this, [this] { Apply(); });
  }
  for (QComboBox* combo : styles_) {
    connect(combo, qOverload<int>(&QComboBox::activated), this, [this] { Apply(); });
  }
  PlaceAtCursor(this);
}

// Builds the record from the controls alone, so a field added to the setting needs a line here, or
// a change in the dialog would send its default.
void CDispGyoDlg::Apply() {
  GyoDispSetting record;
  record.show = show_->isChecked() ? 1 : 0;
  record.names = names_->isChecked() ? 1 : 0;
  record.colour1 = static_cast<std::int32_t>(colours_[0]->GetColour());
  record.colour2 = static_cast<std::int32_t>(colours_[1]->GetColour());
  record.colour3 = static_cast<std::int32_t>(colours_[2]->GetColour());
  record.style1 = SelectedStyle(styles_[0]);
  record.style2 = SelectedStyle(styles_[1]);
  // The callback may be empty; it runs only when the drawer reports a change.
  if (drawer_->SetSetting(record) && changed_) changed_();
}

// Escape arrives here as well as Cancel. The settings go back before the base class closes the
// dialog.
void CDispGyoDlg::reject() {
  if (drawer_->SetSetting(saved_) && changed_) changed_();
  QDialog::reject();
}
