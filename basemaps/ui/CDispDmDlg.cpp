/*
 * Shows and edits the display settings of a DM background, first by code group and then, through a
 * detail button, by the classes inside a group. SpecOf describes each class dialog as data, and
 * one constructor turns that description into controls. The settings live behind the target's get
 * and set functions: each handler fetches the record, changes its own fields and hands the copy
 * back, so the main dialog and a class dialog on top of it do not overwrite each other's fields.
 * The control ids and the row numbers in the tables must stay in step with the settings record.
 */
#include "basemaps/ui/CDispDmDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/ComboBoxImageList.h"
#include "draw/controls/ui/DialogParts.h"
#include "draw/controls/ui/MarkButton.h"
#include "draw/ui/CCharSetDlg.h"
#include "draw/ui/OverlayDialogParts.h"
#include "layers/ui/ScaleCombo.h"

namespace {

using overlay_dialog::MakeCheck;

constexpr const char* kCaption = "DMデータファイル（デジタルマッピング）";
constexpr const char* kGroupLabels[kDmGroupCount] = {
    "11 境界・所属界", "21 道路", "22 道路施設", "23 鉄道", "24 鉄道施設", "30 建物", "34 建物の付属物",
    "35 建物記号", "41 公共施設", "42 その他の小物体", "51 水部", "52 水部に関する構造物等", "61 法面・構囲",
    "62 諸地・場地", "63 植生", "71 等高線", "72 変形地", "73 基準点", "81 注記"};
constexpr int kFirstGroupCheck = 1021;
constexpr int kFirstDetail = 1071;
constexpr int kAllOn = 1090;
constexpr int kAllOff = 1091;
constexpr int kScaleCheck = 1040;
constexpr int kSmallestBox = 1231;
constexpr int kLargestBox = 1232;

constexpr const char* kRecordedLabel = "注記レコードの縦横区分、\n文字列の方向、字大を使用する。";
constexpr const char* kSymbolNote = "Vandrelokの記号セットに対応\nするデータだけを表示します。";
constexpr const char* kTextButton = "文字設定";

// Chooses the line list that the style boxes of a whole dialog offer. Dialogs with kNone have no
// style boxes, so StyleList is not asked for them.
enum class Styles { kNone, kFirst10, kFirst25, kAll };

// One row of a class dialog: its controls (0: none) and the row of the group's block.
struct RowSpec {
  int check;
  const char* label;
  int colour;
  int style;
  int mark;
  // The row in the settings record, which can differ from the line in the grid: label rows use
  // their own constants, and Apply writes back through this number.
  int row;
};
struct TextButtonSpec {
  int id;
  int style;  // text style index
};
struct DialogSpec {
  int templateId;
  const char* caption;  // nullptr: the group's label
  Styles styles;
  std::vector<RowSpec> rows;
  std::vector<TextButtonSpec> texts;
  int recordCheck = 0;   // the record-attribute switch's check box
  // Index into DmDispSetting::recordedText; read only when recordCheck is not 0.
  int recordSwitch = -1;
  bool symbolNote = false;
};

// The line-row family: row i is check 1021+i, colour 1071+i, style 1281+i.
DialogSpec LineRows(int templateId, const char* caption, Styles styles, std::initializer_list<const char*> labels) {
  // Row and grid line are the same here. The third label, i = 2, gets check 1023, colour 1073,
  // style 1283 and settings row 2.
  DialogSpec d{templateId, caption, styles, {}, {}};
  int i = 0;
  for (const char* label : labels) {
    d.rows.push_back({1021 + i, label, 1071 + i, 1281 + i, 0, i});
    ++i;
  }
  return d;
}

DialogSpec LineAndPoint(bool points) {
  DialogSpec d{705, nullptr, Styles::kFirst10, {{1021, "線データ", 1071, 1281, 0, 0}}, {}};
  // Points have a colour but no line style, so the style id stays 0 and no list is made for them.
  if (points) d.rows.push_back({1022, "点データ", 1072, 0, 0, 1});
  d.symbolNote = points;
  return d;
}

// Describes the class dialog of a group index. Groups with the same kind of content share a
// template number, so the number alone does not identify the group. An index without a case gets
// template 0, which OnDetail takes as "no dialog".
DialogSpec SpecOf(int g) {
  switch (g) {
    case 0:
      return LineRows(702, nullptr, Styles::kFirst25,
                      {"1101 都道府県界", "1102 北海道の支庁界", "1103 郡市・東京都の区界", "1104 町村・指定都市の区界",
                       "1106 大字・町・丁目界", "その他"});
    case 1:
      return LineRows(710, nullptr, Styles::kFirst25,
                      {"2101 道路縁（街区線）", "2102 軽車道", "2103 徒歩道", "2106 庭園路等", "2107 トンネル内の道路",
                       "2109 建設中の道路", "その他"});
    case 2:
      return LineRows(711, nullptr, Styles::kFirst25,
                      {"2213 歩道", "2222 安全地帯", "2226 分離帯", "2231-2233 側溝", "その他"});
    case 3:
      return LineRows(709, nullptr, Styles::kAll,
                      {"2301, 2302 普通鉄道", "2303 路面電車", "2304, 2305 特殊鉄道", "2306 索道", "2309 建設中の鉄道",
                       "2311-2315 トンネル内の鉄道", "その他"});
    case 5:
      return LineRows(704, nullptr, Styles::kFirst25,
                      {"3001 普通建物", "3002 堅ろう建物", "3003 普通無壁舎", "3004 堅ろう無壁舎", "その他"});
    case 10:
      return LineRows(714, nullptr, Styles::kFirst10,
                      {"5101 河川・水涯線", "5102 細流・一条河川", "5103 かれ川", "5104 用水路", "5105 湖池", "5106 海岸線",
                       "5107 水路　地下部", "その他"});
    case 12:
      return LineRows(712, nullptr, Styles::kFirst25, {"6101-6123 法面", "6130-6142 構囲", "その他"});
    case 6:
    case 8:
    case 11:
      return DialogSpec{703, nullptr, Styles::kFirst10, {{1021, "線データ", 1071, 1281, 0, 0}}, {}};
    case 4:
    case 9:
    case 13:
    case 14:
    case 16:
      return LineAndPoint(true);
    case 7: {
      // A single colour button without a check box. It edits settings row 1, the same row number
      // that LineAndPoint gives to its point data, although it stands on the first grid line.
      DialogSpec d{708, nullptr, Styles::kNone, {{0, nullptr, 1071, 0, 0, 1}}, {}};
      d.symbolNote = true;
      return d;
    }
    case kDmGroupContours: {
      DialogSpec d = LineRows(706, nullptr, Styles::kFirst10,
                              {"7101 等高線（計曲線）", "7102 等高線（主曲線）", "7103 等高線（補助曲線）",
                               "7104 等高線（特殊補助曲線）", "7105 凹地（計曲線）", "7106 凹地（主曲線）",
                               "7107 凹地（補助曲線）", "7108 凹地（特殊補助曲線）", "その他"});
      // The label rows have only a check box; their look is set through the text buttons below.
      // They must come last and match the text buttons in number and order, because the
      // constructor lines the buttons up with the final rows.
      d.rows.push_back({1030, "注記（計曲線）", 0, 0, 0, kDmContourLabelRow});
      d.rows.push_back({1031, "注記（計曲線以外）", 0, 0, 0, kDmContourLabelRow + 1});
      d.texts = {{1080, kDmFirstContourLabelStyle}, {1081, kDmFirstContourLabelStyle + 1}};
      d.recordCheck = 1032;
      d.recordSwitch = 0;
      return d;
    }
    case kDmGroupControlPoints: {
      DialogSpec d{707, nullptr, Styles::kNone, {}, {}};
      const char* labels[] = {"7301 三角点", "7302 水準点", "7303 多角点等", "7304 公共基準点（三角点）",
                              "7305 公共基準点（水準点）", "7306 公共基準点（多角点等）", "7307 その他の基準点",
                              "7308 電子基準点", "7309 公共電子基準点", "7311 標石を有しない標高点",
                              "7312 図化機測定による標高点", "その他"};
      // The mark button and a style list would both edit the row's style field, so a row with a
      // mark id keeps its style id at 0. The last row, i = 11, gets check 1032, colour 1082 and
      // mark 1102, just below the ids of the label checks and text buttons that follow.
      for (int i = 0; i < 12; ++i) d.rows.push_back({1021 + i, labels[i], 1071 + i, 0, 1091 + i, i});
      d.rows.push_back({1033, "注記（標高点）", 0, 0, 0, kDmControlLabelRow});
      d.rows.push_back({1034, "注記（標高点以外）", 0, 0, 0, kDmControlLabelRow + 1});
      d.texts = {{1083, kDmFirstControlLabelStyle}, {1084, kDmFirstControlLabelStyle + 1}};
      d.recordCheck = 1035;
      d.recordSwitch = 1;
      return d;
    }
    case kDmGroupAnnotations: {
      DialogSpec d{713, nullptr, Styles::kNone, {}, {}};
      const char* labels[] = {"8110-8112 行政区画", "8113-8119 居住地名", "8121-8126 交通施設", "8131-8134 建物",
                              "8140-8142 小物体", "8151-8153 水部", "8161-8163 土地利用等", "8171 山地", "その他"};
      // Each annotation class pairs a check box with a text button. The ids end at 1029 and 1079
      // for i = 8, which leaves 1030 and 1080 for the check box and colour of the symbol row added
      // after the loop.
      for (int i = 0; i < 9; ++i) {
        d.rows.push_back({1021 + i, labels[i], 0, 0, 0, i});
        d.texts.push_back({1071 + i, kDmFirstAnnotationStyle + i});
      }
      d.rows.push_back({1030, "8199 指示点", 1080, 0, 0, kDmAnnotationSymbolRow});
      d.recordCheck = 1031;
      d.recordSwitch = 2;
      return d;
    }
    default: return DialogSpec{0, nullptr, Styles::kNone, {}, {}};
  }
}

// The lists are built on first use and then shared by all class dialogs, so the returned reference
// stays valid between calls.
const ComboLine& StyleList(Styles styles) {
  static const ComboLine all;
  static const ComboLineExt first25;
  static const ComboLineStd first10;
  switch (styles) {
    case Styles::kAll: return all;
    case Styles::kFirst25: return first25;
    default: return first10;
  }
}

// The target's hook replaces exec when it is set. The callers keep the dialog on the stack, so the
// hook must be finished with it when it returns.
void RunModal(const DmDispTarget& target, QDialog& dialog) {
  if (target.runModal) {
    target.runModal(dialog);
  } else {
    dialog.exec();
  }
}

}  // namespace

// Gives 0 for an index that has no class dialog.
int DmClassDialogTemplate(int g) { return SpecOf(g).templateId; }

// --- The main dialog ---------------------------------------------------------------------

CDispDmDlg::CDispDmDlg(DmDispTarget target, QWidget* parent) : QDialog(parent), target_(std::move(target)) {
  setObjectName(Number(kTemplateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(QString::fromUtf8(kCaption));
  // This copy only fills the controls. The handlers fetch the record anew, since it may have
  // changed by the time of a click.
  const DmDispSetting s = target_.get();
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  for (int g = 0; g < kDmGroupCount; ++g) {
    QCheckBox* check = MakeCheck(this, kFirstGroupCheck + g, QString::fromUtf8(kGroupLabels[g]));
    check->setChecked(s.groupShown[static_cast<std::size_t>(g)] != 0);
    QPushButton* detail = NumberedButton(QStringLiteral("詳細"), kFirstDetail + g, this);
    detail->setAutoDefault(false);
    // Without a groupEmpty function no group counts as empty.
    const bool empty = target_.groupEmpty && target_.groupEmpty(g);
    check->setEnabled(!empty);
    detail->setEnabled(!empty);
    grid->addWidget(check, g, 0);
    grid->addWidget(detail, g, 1);
    // Added in group order, so that the position in groups_ is the group index OnGroupClicked
    // writes to.
    groups_.push_back(check);
    // The clicked signal comes from the user and not from setChecked, so filling a box or
    // switching all of them from code does not write the settings.
    connect(check, &QCheckBox::clicked, this, [this] { OnGroupClicked(); });
    connect(detail, &QPushButton::clicked, this, [this, g] { OnDetail(g); });
  }
  layout->addLayout(grid);
  auto* allRow = new QHBoxLayout;
  QPushButton* allOn = NumberedButton(QStringLiteral("全てON"), kAllOn, this);
  QPushButton* allOff = NumberedButton(QStringLiteral("全てOFF"), kAllOff, this);
  allOn->setAutoDefault(false);
  allOff->setAutoDefault(false);
  allRow->addWidget(allOn);
  allRow->addWidget(allOff);
  layout->addLayout(allRow);
  connect(allOn, &QPushButton::clicked, this, [this] { OnAllOn(); });
  connect(allOff, &QPushButton::clicked, this, [this] { OnAllOff(); });

  const ScaleRangeControls range = MakeScaleRangeGroup(this, kScaleCheck, kSmallestBox, kLargestBox,
                                                      s.scaleLimited == 1, s.smallestScale, s.largestScale);
  scaleRange_ = range.on;
  smallest_ = range.largest;
  largest_ = range.smallest;
  layout->addWidget(range.group);
  connect(scaleRange_, &QCheckBox::clicked, this, [this] { OnGroupClicked(); });
  ConnectScaleBoxes(this, range, [this](QComboBox* box, double denominator) { OnScale(box, denominator); });
}

// Serves the group boxes and the scale switch alike, and writes all of them whichever was clicked.
// Greyed boxes are read as well and hand back the state they hold. Starting from the current
// record keeps the class rows and text styles that this dialog does not show.
void CDispDmDlg::OnGroupClicked() {
  DmDispSetting s = target_.get();
  for (int g = 0; g < kDmGroupCount; ++g) s.groupShown[static_cast<std::size_t>(g)] = groups_[static_cast<std::size_t>(g)]->isChecked() ? 1 : 0;
  s.scaleLimited = scaleRange_->isChecked() ? 1 : 0;
  target_.set(s);
}

// The boxes are set by hand because nothing refreshes them from the record. setChecked sends no
// clicked signal, so the settings are handed back once and not once per group.
void CDispDmDlg::OnAllOn() {
  for (QCheckBox* check : groups_) check->setChecked(true);
  DmDispSetting s = target_.get();
  s.ShowAllGroups();
  target_.set(s);
}

void CDispDmDlg::OnAllOff() {
  for (QCheckBox* check : groups_) check->setChecked(false);
  DmDispSetting s = target_.get();
  s.HideAllGroups();
  target_.set(s);
}

// Tells the two boxes apart by pointer and writes only the limit of the one that changed. The
// scale switch itself is left to OnGroupClicked.
void CDispDmDlg::OnScale(QComboBox* box, double denominator) {
  DmDispSetting s = target_.get();
  if (box == smallest_) s.smallestScale = denominator;
  if (box == largest_) s.largestScale = denominator;
  target_.set(s);
}

void CDispDmDlg::OnDetail(int g) {
  // Stops here for an index without a table, so that the class dialog's constructor does not look
  // up a caption for it.
  if (DmClassDialogTemplate(g) == 0) return;
  // The class dialog gets its own copy of the target's functions, and its changes go to the same
  // record as those of this dialog.
  CDispDmClassDlg dialog(target_, g, this);
  RunModal(target_, dialog);
}

// --- The class dialogs -------------------------------------------------------------------

CDispDmClassDlg::CDispDmClassDlg(DmDispTarget target, int group, QWidget* parent)
    : QDialog(parent), target_(std::move(target)), group_(group) {
  // The group must be a valid index: a spec without a caption of its own takes the window title
  // from kGroupLabels[group].
  const DialogSpec spec = SpecOf(group);
  setObjectName(Number(spec.templateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(QString::fromUtf8(spec.caption != nullptr ? spec.caption : kGroupLabels[group]));
  const DmDispSetting s = target_.get();
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  int line = 0;
  for (const RowSpec& r : spec.rows) {
    const DmClassRow& current = s.Row(group, r.row);
    RowControls c;
    // Apply needs the settings row, which cannot be told from the position in the grid.
    c.row = r.row;
    // An id of 0 leaves the pointer null, and Apply then leaves that field of the row as it is.
    if (r.check != 0) {
      c.show = MakeCheck(this, r.check, QString::fromUtf8(r.label));
      c.show->setChecked(current.show != 0);
      grid->addWidget(c.show, line, 0);
      connect(c.show, &QCheckBox::clicked, this, [this] { Apply(); });
    }
    if (r.colour != 0) {
      c.colour = overlay_dialog::MakeColour(this, r.colour);
      // The value is set before the signal is connected, so filling the button cannot run Apply
      // while rows_ is still incomplete.
      c.colour->SetColour(current.colour);
      grid->addWidget(c.colour, line, 1);
      connect(c.colour, &ColorButton::ColourChanged, this, [this] { Apply(); });
    }
    if (r.style != 0) {
      c.style = overlay_dialog::MakeStyleList(this, r.style, StyleList(spec.styles), current.style);
      grid->addWidget(c.style, line, 2);
      connect(c.style, &QComboBox::activated, this, [this] { Apply(); });
    }
    if (r.mark != 0) {
      c.mark = new MarkButton(this);
      c.mark->setObjectName(Number(r.mark));
      // The mark code is kept in the style field, where other rows keep their line style.
      c.mark->SetCode(current.style);
      grid->addWidget(c.mark, line, 2);
      connect(c.mark, &MarkButton::MarkChanged, this, [this] { Apply(); });
    }
    rows_.push_back(c);
    ++line;
  }
  int textLine = 0;
  for (const TextButtonSpec& t : spec.texts) {
    QPushButton* button = NumberedButton(QString::fromUtf8(kTextButton), t.id, this);
    button->setAutoDefault(false);
    button->setEnabled(static_cast<bool>(target_.textStyle));
    // The annotation buttons stand beside their class rows, the label buttons beside theirs.
    const int at = spec.rows.size() > spec.texts.size() ? static_cast<int>(spec.rows.size() - spec.texts.size()) + textLine
                                                       : textLine;
    grid->addWidget(button, group == kDmGroupAnnotations ? textLine : at, 3);
    const int style = t.style;
    connect(button, &QPushButton::clicked, this, [this, style] { OnTextStyle(style); });
    ++textLine;
  }
  layout->addLayout(grid);
  if (spec.recordCheck != 0) {
    recorded_ = MakeCheck(this, spec.recordCheck, QString::fromUtf8(kRecordedLabel));
    recorded_->setChecked(s.recordedText[static_cast<std::size_t>(spec.recordSwitch)] != 0);
    recordSwitch_ = spec.recordSwitch;
    layout->addWidget(recorded_);
    connect(recorded_, &QCheckBox::clicked, this, [this] { Apply(); });
  }
  if (spec.symbolNote) layout->addWidget(new QLabel(QString::fromUtf8(kSymbolNote), this));
}

// Writes every row, not only the one whose control changed. Null controls are skipped, which keeps
// the stored value of whatever a row does not offer, such as the colour of a label row. A row has
// either a style list or a mark button, so only one of them writes the style field.
void CDispDmClassDlg::Apply() {
  DmDispSetting s = target_.get();
  for (const RowControls& c : rows_) {
    DmClassRow& row = s.Row(group_, c.row);
    if (c.show != nullptr) row.show = c.show->isChecked() ? 1 : 0;
    if (c.colour != nullptr) row.colour = c.colour->GetColour();
    if (c.style != nullptr) row.style = overlay_dialog::SelectedStyle(c.style);
    if (c.mark != nullptr) row.style = c.mark->GetCode();
  }
  if (recorded_ != nullptr) s.recordedText[static_cast<std::size_t>(recordSwitch_)] = recorded_->isChecked() ? 1 : 0;
  target_.set(s);
}

void CDispDmClassDlg::OnTextStyle(int index) {
  // Without a text-settings function there is nothing to open, and an index outside the record's
  // text styles would read past them.
  if (!target_.textStyle || index < 0 || index >= kDmTextStyleCount) return;
  const std::size_t i = static_cast<std::size_t>(index);
  TextStyleTarget edit;
  // The functions capture this dialog and the style index, not a copy of the settings, so each
  // call works on the record as it is then. They must not be called after the dialog is gone.
  edit.change = [this, i](const FontInfo& style) {
    DmDispSetting s = target_.get();
    s.textStyles[i] = style;
    target_.set(s);
  };
  edit.reset = [this, i] {
    DmDispSetting s = target_.get();
    // Takes the default from a freshly made record and puts back this one style, leaving the
    // others alone.
    s.textStyles[i] = DmDispSetting{}.textStyles[i];
    target_.set(s);
  };
  edit.current = [this, i] { return target_.get().textStyles[i]; };
  target_.textStyle(this, edit);
}
