/*
 * Builds the mesh settings dialog from two tables and keeps the drawer's setting in step with the
 * controls. The constructor copies the drawer's setting into saved_, fills the controls from that
 * copy and only then connects their signals to Apply. Apply greys out dependent boxes through
 * EnableControls, gathers a whole MeshDispSetting and hands it to the drawer; reject hands back
 * the copy. The control number less kFirstCheck is the index shared by kChecks, checks_ and the
 * opening values, so these must stay in the same order.
 */
#include "draw/ui/CDispMeshDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/ComboBoxImageList.h"
#include "draw/controls/ui/DialogParts.h"
#include "draw/ui/OverlayDialogParts.h"

using namespace overlay_dialog;

namespace {

constexpr const char* kClearText = "メッシュコードの背景を透明にする";

// The check boxes by control number, in the order 1021-1034.
struct CheckText {
  int id;
  const char* text;
};
// Indexed by control number less 1021, so 1027 is entry 6. A number left out or out of order would
// give the boxes after it the wrong text.
constexpr CheckText kChecks[CDispMeshDlg::kCheckCount] = {
    {1021, "メッシュ"}, {1022, "メッシュコード"}, {1023, kClearText},
    {1024, "メッシュ"}, {1025, "左下２次メッシュコード"}, {1026, kClearText},
    {1027, "メッシュ"}, {1028, "メッシュコード"}, {1029, "地形図名"},
    {1030, "メッシュコード・地形図名の背景を透明にする"},
    {1031, "メッシュ"}, {1032, "メッシュコード"}, {1033, "メッシュコードの下2桁だけ表示"},
    {1034, kClearText},
};

// The groups: title and the control numbers on their rows.
struct Group {
  const char* title;
  std::array<int, 4> checks;  // 0: none
};
// The position in this table also picks the colour button (1071 + g) and the style list (1281 +
// g): group 2 owns 1073 and 1283. The fourth slot is the clear box's.
constexpr Group kGroups[4] = {
    {"１次メッシュ（1/200000地勢図）", {1021, 1022, 0, 1023}},
    {"1/50000地形図相当", {1024, 1025, 0, 1026}},
    {"２次メッシュ（1/25000地形図）", {1027, 1028, 1029, 1030}},
    {"３次メッシュ（基準地域メッシュ）", {1031, 1032, 1033, 1034}},
};

}  // namespace

// drawer is read at once and kept as a plain pointer, so it must not be null and must outlive the
// dialog. changed may be empty.
CDispMeshDlg::CDispMeshDlg(QWidget* parent, MeshDraw* drawer, std::function<void()> changed)
    : QDialog(parent), drawer_(drawer), changed_(std::move(changed)), saved_(drawer->Setting()) {
  setObjectName(QString::number(kTemplateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(QStringLiteral("標準地域メッシュの表示設定"));

  const ComboLineStd lines;
  const MeshDispSetting& s = saved_;
  const std::int32_t colours[4] = {s.colour1, s.colour50k, s.colour2, s.colour3};
  const std::int32_t styles[4] = {s.style1, s.style50k, s.style2, s.style3};
  const std::int32_t values[kCheckCount] = {s.mesh1, s.code1, s.clear1, s.mesh50k, s.code50k,
                                            s.clear50k, s.mesh2, s.code2, s.names, s.clear2,
                                            s.mesh3, s.code3, s.last2, s.clear3};
  auto* layout = new QVBoxLayout(this);
  for (int g = 0; g < 4; ++g) {
    auto* box = new QGroupBox(QString::fromUtf8(kGroups[g].title), this);
    auto* grid = new QGridLayout(box);
    int column = 0;
    for (int id : kGroups[g].checks) {
      if (id == 0) {
        // An empty slot still uses up a column, so that the clear box arrives at column 3 and is
        // sent to the second row.
        ++column;
        continue;
      }
      const CheckText& c = kChecks[id - kFirstCheck];
      QCheckBox* check = MakeCheck(box, id, QString::fromUtf8(c.text));
      check->setChecked(values[id - kFirstCheck] != 0);
      checks_[static_cast<std::size_t>(id - kFirstCheck)] = check;
      // The clear box has a row of its own.
      if (column == 3) {
        grid->addWidget(check, 1, 0, 1, 3);
      } else {
        grid->addWidget(check, 0, column);
      }
      ++column;
    }
    colours_[static_cast<std::size_t>(g)] = MakeColour(box, 1071 + g);
    colours_[static_cast<std::size_t>(g)]->SetColour(static_cast<platform::Colour>(colours[g]));
    styles_[static_cast<std::size_t>(g)] = MakeStyleList(box, 1281 + g, lines, styles[g]);
    grid->addWidget(colours_[static_cast<std::size_t>(g)], 0, 3);
    grid->addWidget(styles_[static_cast<std::size_t>(g)], 0, 4);
    layout->addWidget(box);
  }
  auto* datumBox = new QGroupBox(QStringLiteral("測地系"), this);
  world_ = MakeRadio(datumBox, 1301, QStringLiteral("世界測地系（新測地系）"));
  japanese_ = MakeRadio(datumBox, 1302, QStringLiteral("日本測地系（旧測地系）"));
  auto* radios = new QButtonGroup(this);
  radios->addButton(world_);
  radios->addButton(japanese_);
  (s.datum != 0 ? japanese_ : world_)->setChecked(true);
  auto* datumLayout = new QHBoxLayout(datumBox);
  datumLayout->addWidget(world_);
  datumLayout->addWidget(japanese_);
  layout->addWidget(datumBox);
  layout->addLayout(OkCancelRow(this));
  EnableControls();

  // Connected last, so that putting the opening values into the controls applies nothing.
  for (QCheckBox* check : checks_) connect(check, &QCheckBox::clicked, this, [this] { Apply(); });
  for (QRadioButton* radio : {world_, japanese_}) {
    connect(radio, &QRadioButton::clicked, this, [this] { Apply(); });
  }
  for (ColorButton* button : colours_) {
    connect(button, &ColorButton::ColourChanged, this, [this] { Apply(); });
  }
  for (QComboBox* combo : styles_) {
    connect(combo, qOverload<int>(&QComboBox::activated), this, [this] { Apply(); });
  }
  PlaceAtCursor(this);
}

// Greying a box leaves its check mark alone, and Apply reads the mark whether or not the box is
// enabled, so a clear choice survives switching the codes off and on again.
void CDispMeshDlg::EnableControls() {
  Check(1023)->setEnabled(Check(1022)->isChecked());
  Check(1026)->setEnabled(Check(1025)->isChecked());
  Check(1030)->setEnabled(Check(1028)->isChecked() || Check(1029)->isChecked());
  Check(1033)->setEnabled(Check(1032)->isChecked());
  Check(1034)->setEnabled(Check(1032)->isChecked());
}

// The record starts from its own defaults and not from the drawer's setting, so a new member of
// MeshDispSetting needs a line here or its stored value is lost at the first click.
void CDispMeshDlg::Apply() {
  EnableControls();
  auto on = [this](int id) { return Check(id)->isChecked() ? 1 : 0; };
  MeshDispSetting r;
  r.datum = japanese_->isChecked() ? 1 : 0;
  r.mesh1 = on(1021);
  r.code1 = on(1022);
  r.clear1 = on(1023);
  r.mesh50k = on(1024);
  r.code50k = on(1025);
  r.clear50k = on(1026);
  r.mesh2 = on(1027);
  r.code2 = on(1028);
  r.names = on(1029);
  r.clear2 = on(1030);
  r.mesh3 = on(1031);
  r.code3 = on(1032);
  r.last2 = on(1033);
  r.clear3 = on(1034);
  r.colour1 = static_cast<std::int32_t>(colours_[0]->GetColour());
  // Index 1 is the 1:50,000 grid, as in kGroups, and not the second-order mesh.
  r.colour50k = static_cast<std::int32_t>(colours_[1]->GetColour());
  r.colour2 = static_cast<std::int32_t>(colours_[2]->GetColour());
  r.colour3 = static_cast<std::int32_t>(colours_[3]->GetColour());
  r.style1 = SelectedStyle(styles_[0]);
  r.style50k = SelectedStyle(styles_[1]);
  r.style2 = SelectedStyle(styles_[2]);
  r.style3 = SelectedStyle(styles_[3]);
  if (drawer_->SetSetting(r) && changed_) changed_();
}

// OK needs no counterpart because the changes are already applied. The old setting goes back
// before the base class closes the dialog.
void CDispMeshDlg::reject() {
  if (drawer_->SetSetting(saved_) && changed_) changed_();
  QDialog::reject();
}
