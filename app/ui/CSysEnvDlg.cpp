/*
 * Builds the environment dialog from a table of check boxes plus a few separate controls, and
 * moves their values to and from a private SysEnvSettings copy. The constructor walks kCheckRows,
 * pairing each check box with the record member it edits in checks_; accept() later walks the same
 * pairs to write the values back. The two typed values first pass through CheckSysEnvInput, and a
 * refusal ends accept() before the record is touched. The "not deselect" box governs the
 * "continuous execution" box, both at opening and on each click.
 */
#include "app/ui/CSysEnvDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>
#include <charconv>
#include <cmath>

#include "common/Messages.h"
#include "common/Numbers.h"
#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/ComboBoxImageList.h"
#include "draw/controls/ui/DialogParts.h"

namespace {

constexpr const char* kWidthRefused =
    "「編集レイヤの選択」ツールバーの幅は、100～800の範囲で指定して下さい。";
constexpr const char* kScaleTooLarge = "縮尺は、100,000未満で指定して下さい。";
constexpr const char* kScaleTooSmall = "縮尺は、1以上で指定して下さい。";

// Suggestions only: the box is editable, so other scales can be typed. The commas match the form
// in which the current value is shown.
constexpr const char* kScaleItems[] = {"1", "50", "100", "500", "1,000", "2,500", "5,000"};

// The check boxes in the order the dialog shows them, each with the notes under it.
struct CheckRow {
  int id;
  const char* text;
  // A pointer to member, so one loop can read and write whichever int of the record the row names.
  int SysEnvSettings::*option;
  std::array<const char*, 3> notes;  // unused places are nullptr
};

// The rows for kNotDeselect and kContinuousExec must stay in the table: the constructor picks up
// their check boxes while walking it and then uses both pointers without a null test.
const CheckRow kCheckRows[] = {
    {CSysEnvDlg::kTitleFullpath, "タイトルバーにファイルのパス名を表示する",
     &SysEnvSettings::titleFullpath, {}},
    {CSysEnvDlg::kSetCurLayer, "表示項目の設定ウィンドウで編集レイヤを切り替える",
     &SysEnvSettings::setCurLayer, {"選択したレイヤが編集レイヤになります。"}},
    {CSysEnvDlg::kAskSaveLayer, "編集レイヤの切り替えでファイルの保存を確認する",
     &SysEnvSettings::askSaveLayer, {"保存の確認メッセージを表示します。"}},
    {CSysEnvDlg::kDeselectAllData, "編集レイヤの切り替えで選択解除する",
     &SysEnvSettings::deselectAllData, {"全てのレイヤの選択が解除されます。"}},
    {CSysEnvDlg::kSetSelectLayer,
     "[選択]、[エリアで選択]、[属性情報の確認・変更]、［情報ウィンドウの表示］で、",
     &SysEnvSettings::setSelectLayer,
     {"選択対象レイヤを指定する", "レイヤが複数ある場合、編集レイヤか全レイヤか選択します。"}},
    {CSysEnvDlg::kCtrlRectSelect, "Ctrlキーを押しながら矩形で選択した場合、選択解除しない",
     &SysEnvSettings::ctrlRectSelect, {}},
    {CSysEnvDlg::kNotDeselect, "［移動］、［拡大・縮小］、［回転］の実行後、選択解除しない",
     &SysEnvSettings::notDeselect, {}},
    {CSysEnvDlg::kContinuousExec, "［拡大・縮小］、［回転］で連続実行を行う",
     &SysEnvSettings::continuousExec, {}},
    {CSysEnvDlg::kMoveDialog, "メインウィンドウと連動して子ウィンドウを移動する",
     &SysEnvSettings::moveDialog,
     {"Vandrelokのメインウィンドウを移動すると、情報ウィンドウやリストなどの子ウィンドウも自動的に移動します。"}},
    {CSysEnvDlg::kMouseWheel, "マウスホイールのズーム方向を反転する", &SysEnvSettings::mouseWheel,
     {}},
    {CSysEnvDlg::kMfcColorDialog, "「色の設定」ダイアログを六角形パレットに変更する",
     &SysEnvSettings::mfcColorDialog, {}},
    {CSysEnvDlg::kGetSysEnvMode, "ワークファイルから環境設定を取得する（下の２項目は取得しません）",
     &SysEnvSettings::getSysEnvMode, {}},
    {CSysEnvDlg::kProjMerca, "Web Mercator 投影法で表示する", &SysEnvSettings::projMerca,
     {"「地理院地図」や「OpenStreetMap」の投影法です。"}},
    {CSysEnvDlg::kRegRelation, "VandrelokDeskとワークファイル（拡張子 .wrk）を関連付ける",
     &SysEnvSettings::regRelation,
     {"データファイル（.gen と .vlt）も関連付けます。", "本プログラムと関連付けます。",
      "チェックをはずすと関連付けは解除されます。"}},
};

// A note under a check box, indented to its text.
constexpr int kNoteIndent = 20;

// Built on the first call and shared by every dialog opened afterwards.
const ComboBendMark& BendMarks() {
  static const ComboBendMark list;
  return list;
}

const ComboNodeMark& NodeMarks() {
  static const ComboNodeMark list;
  return list;
}

// The decimal integer at the start of text after blanks; 0 when none is there.
int LeadingInteger(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // std::from_chars accepts a minus sign but not a plus, so a leading plus is dropped here to let
  // "+250" read as 250.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)end;
  // Text after the digits is ignored, so "250px" gives 250. Text without digits, or a number that
  // does not fit an int, sets an error and gives 0.
  return error == std::errc() ? value : 0;
}

}  // namespace

std::string CheckSysEnvInput(std::string_view widthText, std::string_view scaleText, int& width,
                             int& denominator) {
  // A width too long for an int reads as 0 and is refused with the others.
  const int typedWidth = LeadingInteger(widthText);
  // Both limits are allowed: 100 and 800 pass, 99 and 801 are refused. The width is checked first,
  // so when both values are wrong its message is the one shown.
  if (typedWidth < CSysEnvDlg::kMinBarWidth || typedWidth > CSysEnvDlg::kMaxBarWidth) {
    return kWidthRefused;
  }
  // Compared before it becomes an int, so that no typed value can overflow.
  const double rounded = std::round(ParseNumber(scaleText));
  // The limit applies after rounding: 99999.4 becomes 99999 and passes, 99999.5 becomes 100000 and
  // is refused. Written as a negated "less than" so that a NaN, for which every comparison is
  // false, is refused too and never reaches the cast.
  if (!(rounded < CSysEnvDlg::kMaxDenominator + 1.0)) return kScaleTooLarge;
  // Also judged after rounding: 0.5 becomes 1 and passes, 0.4 becomes 0 and is refused.
  if (rounded < CSysEnvDlg::kMinDenominator) return kScaleTooSmall;
  // The outputs are written only once both values have passed; after a refusal the caller's
  // variables keep what they held.
  width = typedWidth;
  denominator = static_cast<int>(rounded);
  return {};
}

CSysEnvDlg::CSysEnvDlg(const SysEnvSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("環境設定"));
  setFont(PointFont(kFaceShellDlg, 9));

  auto* main = new QVBoxLayout(this);
  for (const CheckRow& row : kCheckRows) {
    auto* check = new QCheckBox(QString::fromUtf8(row.text), this);
    check->setObjectName(Number(row.id));
    // A nonzero value shows as checked, and accept() writes it back as 1.
    check->setChecked(settings_.*row.option != 0);
    checks_.emplace_back(check, row.option);
    main->addWidget(check);
    for (const char* note : row.notes) {
      if (note == nullptr) continue;
      auto* label = new QLabel(QString::fromUtf8(note), this);
      label->setWordWrap(true);
      label->setContentsMargins(kNoteIndent, 0, 0, 0);
      main->addWidget(label);
    }
    // These two boxes are kept by pointer as well, because one controls the other.
    if (row.id == kNotDeselect) notDeselect_ = check;
    if (row.id == kContinuousExec) continuousExec_ = check;
  }
  // Continuous execution means nothing while the selection is cleared after each run.
  if (settings_.notDeselect == 0) {
    // This overrides the stored value set in the loop above. A record with notDeselect 0 and
    // continuousExec 1 therefore opens with both boxes off, and OK stores 0 for both.
    continuousExec_->setChecked(false);
    continuousExec_->setEnabled(false);
  }
  connect(notDeselect_, &QCheckBox::clicked, this, [this] { OnNotDeselectClicked(); });

  auto* values = new QGridLayout;
  values->addWidget(new QLabel(QStringLiteral("「編集レイヤの選択」ツールバーの幅"), this), 0, 0);
  width_ = new QLineEdit(QString::number(settings_.layerBarWidth), this);
  width_->setObjectName(Number(kLayerBarWidth));
  values->addWidget(width_, 0, 1);
  values->addWidget(new QLabel(QStringLiteral("ピクセル"), this), 0, 2);
  values->addWidget(new QLabel(QStringLiteral("画面の最大縮尺"), this), 1, 0);
  auto* scaleRow = new QHBoxLayout;
  scaleRow->addWidget(new QLabel(QStringLiteral("1 ："), this));
  scale_ = new QComboBox(this);
  scale_->setObjectName(Number(kMaxDenomi));
  scale_->setEditable(true);
  for (const char* item : kScaleItems) scale_->addItem(QString::fromUtf8(item));
  // On an editable box this sets the text itself, so a stored scale that is not among the listed
  // items is still shown.
  scale_->setCurrentText(
      QString::fromStdString(FormatThousands(std::to_string(settings_.maxDenomi))));
  scaleRow->addWidget(scale_);
  values->addLayout(scaleRow, 1, 1, 1, 2);
  main->addLayout(values);

  auto* marks = new QGroupBox(QStringLiteral("記号"), this);
  auto* markGrid = new QGridLayout(marks);
  bendColour_ = new ColorButton(marks);
  bendColour_->setObjectName(Number(kBendColor));
  bendColour_->SetColour(static_cast<platform::Colour>(settings_.bendColor));
  bendStyle_ = new QComboBox(marks);
  bendStyle_->setObjectName(Number(kBendStyle));
  BendMarks().Fill(bendStyle_);
  // The style is used directly as the list index, so the order in which Fill adds the items is the
  // meaning of the stored number. An index outside the list leaves nothing selected, which
  // accept() allows for.
  bendStyle_->setCurrentIndex(settings_.bendStyle);
  nodeColour_ = new ColorButton(marks);
  nodeColour_->setObjectName(Number(kTnodeColor));
  nodeColour_->SetColour(static_cast<platform::Colour>(settings_.tnodeColor));
  nodeStyle_ = new QComboBox(marks);
  nodeStyle_->setObjectName(Number(kTnodeStyle));
  NodeMarks().Fill(nodeStyle_);
  nodeStyle_->setCurrentIndex(settings_.tnodeStyle);
  markGrid->addWidget(new QLabel(QStringLiteral("補間点"), marks), 0, 0);
  markGrid->addWidget(bendColour_, 0, 1);
  markGrid->addWidget(bendStyle_, 0, 2);
  markGrid->addWidget(new QLabel(QStringLiteral("端点"), marks), 1, 0);
  markGrid->addWidget(nodeColour_, 1, 1);
  markGrid->addWidget(nodeStyle_, 1, 2);
  main->addWidget(marks);

  auto* ok = NumberedButton(QStringLiteral("OK"), 1, this);
  ok->setDefault(true);
  auto* cancel = NumberedButton(QStringLiteral("ｷｬﾝｾﾙ"), 2, this);
  connect(ok, &QPushButton::clicked, this, &CSysEnvDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  main->addLayout(buttons);
}

// Switching on also ticks the continuous execution, it does not merely enable it. Switching off
// clears it, and an earlier choice is not remembered: off and on again always ends with both
// ticked.
void CSysEnvDlg::OnNotDeselectClicked() {
  const bool on = notDeselect_->isChecked();
  continuousExec_->setChecked(on);
  continuousExec_->setEnabled(on);
}

void CSysEnvDlg::accept() {
  // Local variables take the checked values, so settings_ changes only after both were accepted.
  int width = 0;
  int denominator = 0;
  const std::string refused = CheckSysEnvInput(width_->text().toStdString(),
                                               scale_->currentText().toStdString(), width,
                                               denominator);
  if (!refused.empty()) {
    ShowWarning("%s", refused.c_str());
    return;
  }
  // Disabled boxes are read as well; a disabled continuous execution box is unchecked and so
  // stores 0.
  for (const auto& [check, option] : checks_) settings_.*option = check->isChecked() ? 1 : 0;
  settings_.layerBarWidth = width;
  settings_.maxDenomi = denominator;
  settings_.bendColor = static_cast<int>(bendColour_->GetColour());
  settings_.tnodeColor = static_cast<int>(nodeColour_->GetColour());
  // A list without a selection keeps the style the dialog opened with.
  if (bendStyle_->currentIndex() >= 0) settings_.bendStyle = bendStyle_->currentIndex();
  // Index -1 means no selection and must not reach the record as a style.
  if (nodeStyle_->currentIndex() >= 0) settings_.tnodeStyle = nodeStyle_->currentIndex();
  QDialog::accept();
}
