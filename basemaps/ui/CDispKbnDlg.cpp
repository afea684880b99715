/*
 * Edits how a base map background is drawn: an item dialog switches shapes and names on and off,
 * and a class dialog per item sets colours, line styles, brushes or marks. Two tables drive it,
 * kItems for the item rows and ClassDialogs for the class dialogs, joined by the id of the detail
 * button. The dialogs do not store the settings; each handler gets the record from the target,
 * alters it and sets it again. Adding or moving an item means keeping the button ids, the index
 * constants and both tables in step.
 */
#include "basemaps/ui/CDispKbnDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <climits>
#include <cmath>

#include "basemaps/fgd/KbnFeatureType.h"
#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/ComboBoxImageList.h"
#include "draw/controls/ui/DialogParts.h"
#include "draw/controls/ui/MarkButton.h"
#include "draw/ui/CCharSetDlg.h"
#include "draw/ui/OverlayDialogParts.h"
#include "layers/ui/ScaleCombo.h"

namespace {

using overlay_dialog::MakeCheck;

constexpr const char* kCaption = "基盤地図";
constexpr int kScaleCheck = 1062;
constexpr int kMinScaleBox = 1231;
constexpr int kMaxScaleBox = 1232;
constexpr int kAllShapesOn = 1112;
constexpr int kAllShapesOff = 1113;
constexpr int kAllNamesOn = 1114;
constexpr int kAllNamesOff = 1115;
constexpr int kFirstDetail = 1071;
constexpr int kFirstTextButton = 1094;
constexpr int kLastTextButton = 1111;
// Marks an item without names. It is not a valid index and must be ruled out before nameShown or
// nameFont is accessed.
constexpr int kNoName = -1;

// One row of the item dialog.
struct ItemRow {
  const char* label;
  int labelId;
  // Object numbers of the two check boxes are kept apart from the indexes beside them: the box
  // number names the control, the index picks the entry in shapeShown or nameShown.
  int shapeBox;
  int shapeIndex;
  int nameBox;  // 0: the item has no names
  int nameIndex;
  // Also the key that finds the item's entry in ClassDialogs.
  int detail;
  // Set exactly for the items that have a name box, since the button edits the font of the names.
  int textButton;  // 0: none
  // The type asked of lacksType. The two contour rows share one type, so they are greyed together.
  int featureType;
};

// The order is the order on the dialog and also the index into shapeBoxes_ and nameBoxes_. Detail
// ids rise by one per row from 1071, which the range test in OnItemButton relies on. Text button
// ids rise only over the items with names, from 1094 to 1111, so they cannot be worked out from
// the row number.
constexpr ItemRow kItems[CDispKbnDlg::kItemCount] = {
    {"行政区画", 1171, 1021, kKbnShapeAdmArea, 0, kNoName, 1071, 0, kKbnAdmArea},
    {"行政区画の境界線", 1172, 1022, kKbnShapeAdmBdry, 0, kNoName, 1072, 0, kKbnAdmBdry},
    {"行政区画の代表点", 1173, 1023, kKbnShapeAdmPt, 1044, kKbnNameAdmPt, 1073, 1094, kKbnAdmPt},
    {"町字の境界線", 1174, 1024, kKbnShapeCommBdry, 0, kNoName, 1074, 0, kKbnCommBdry},
    {"町字の代表点", 1175, 1025, kKbnShapeCommPt, 1045, kKbnNameCommPt, 1075, 1095, kKbnCommPt},
    {"街区の境界線", 1176, 1026, kKbnShapeSBBdry, 0, kNoName, 1076, 0, kKbnSBBdry},
    {"街区の代表点", 1177, 1027, kKbnShapeSBAPt, 1046, kKbnNameSBAPt, 1077, 1096, kKbnSBAPt},
    {"海岸線", 1178, 1028, kKbnShapeCstline, 1047, kKbnNameCstline, 1078, 1097, kKbnCstline},
    {"水涯線", 1179, 1029, kKbnShapeWL, 1048, kKbnNameWL, 1079, 1098, kKbnWL},
    {"水部構造物線", 1180, 1030, kKbnShapeWStrL, 1049, kKbnNameWStrL, 1080, 1099, kKbnWStrL},
    {"水部構造物面", 1181, 1031, kKbnShapeWStrA, 1050, kKbnNameWStrA, 1081, 1100, kKbnWStrA},
    {"水域", 1182, 1032, kKbnShapeWA, 1051, kKbnNameWA, 1082, 1101, kKbnWA},
    {"軌道の中心線", 1183, 1033, kKbnShapeRailCL, 1052, kKbnNameRailCL, 1083, 1102, kKbnRailCL},
    {"道路縁", 1184, 1034, kKbnShapeRdEdg, 1053, kKbnNameRdEdg, 1084, 1103, kKbnRdEdg},
    {"道路構成線", 1185, 1035, kKbnShapeRdCompt, 1054, kKbnNameRdCompt, 1085, 1104, kKbnRdCompt},
    {"道路域分割線", 1186, 1036, kKbnShapeRdASL, 0, kNoName, 1086, 0, kKbnRdASL},
    {"道路域", 1187, 1037, kKbnShapeRdArea, 1055, kKbnNameRdArea, 1087, 1105, kKbnRdArea},
    {"建築物の外周線", 1188, 1038, kKbnShapeBldL, 1056, kKbnNameBldL, 1088, 1106, kKbnBldL},
    {"建築物", 1189, 1039, kKbnShapeBldA, 1057, kKbnNameBldA, 1089, 1107, kKbnBldA},
    {"等高線（計曲線）", 1190, 1040, kKbnShapeCntrIndex, 1058, kKbnNameCntrIndex, 1090, 1108, kKbnCntr},
    {"等高線（主曲線）", 1191, 1041, kKbnShapeCntrIntermediate, 1059, kKbnNameCntrIntermediate, 1091, 1109, kKbnCntr},
    {"標高点", 1192, 1042, kKbnShapeElevPt, 1060, kKbnNameElevPt, 1092, 1110, kKbnElevPt},
    {"測量の基準点", 1193, 1043, kKbnShapeGCP, 1061, kKbnNameGCP, 1093, 1111, kKbnGCP},
};

// --- The class dialogs --------------------------------------------------------------------

enum class Styles { kNone, kLineStd, kLineExt, kLineAll, kBrush };

// One class dialog: its template, caption, the item's entries and the labels of its check
// boxes (none for the single-class items, which edit colour and style only).
struct ClassDialogSpec {
  int detail;
  int templateId;
  const char* caption;
  int firstEntry;  // of KbnDispSetting::classStyle
  // The number of consecutive entries the dialog edits, starting at firstEntry.
  int rows;
  Styles styles;
  // When true the rows get mark buttons and styles is not used.
  bool marks;
  // If there are labels, there must be at least as many as rows, because the constructor takes one
  // by index for each row.
  std::vector<const char*> labels;  // empty: no check boxes
};

// Shared by three dialogs. The one for detail button 1071 has only 8 rows and takes the first 8
// labels, without the last one.
const std::vector<const char*> kBoundaryLabels = {"都道府県界", "北海道の支庁界", "郡市・東京都の区界", "町村・指定都市の区界",
                                                  "大字・町・丁目界", "その他", "不明", "北海道総合振興局・振興局界",
                                                  "市区町村界"};
const std::vector<const char*> kBuildingLabels = {"普通建物", "堅ろう建物", "普通無壁舎", "堅ろう無壁舎", "その他", "不明"};
const std::vector<const char*> kWaterStructureLabels = {
    "桟橋（鉄，コンクリート）", "防波堤", "ダム", "砂防ダム", "滝", "せき", "水門", "不透過水制", "透過水制",
    "敷石斜坂", "雨水桝", "その他", "不明"};

// The position of a class table's first entry within the single classStyle array that all the
// class dialogs edit.
int FirstEntry(KbnClassTableId id) { return KbnDispSetting::Table(id).first; }

// Built on the first call and kept. Inside a function the table is not filled during static
// initialisation, when the label vectors it copies might not be ready. The two contour dialogs
// split one class table between them: 1090 edits its entries 0 to 3 and 1091 the entries 4 to 7,
// hence the + 4.
const std::vector<ClassDialogSpec>& ClassDialogs() {
  static const std::vector<ClassDialogSpec> specs = {
      {1071, 722, "行政区画", FirstEntry(kKbnTableAdmArea), 8, Styles::kLineExt, false,
       std::vector<const char*>(kBoundaryLabels.begin(), kBoundaryLabels.begin() + 8)},
      {1072, 722, "行政区画界線", FirstEntry(kKbnTableAdmBdry), 9, Styles::kLineExt, false, kBoundaryLabels},
      {1073, 723, "行政区画代表点", FirstEntry(kKbnTableAdmPt), 1, Styles::kNone, true, {}},
      {1074, 722, "町字の境界線", FirstEntry(kKbnTableCommBdry), 9, Styles::kLineExt, false, kBoundaryLabels},
      {1075, 723, "町字の代表点", FirstEntry(kKbnTableCommPt), 1, Styles::kNone, true, {}},
      {1076, 732, "街区の境界線", FirstEntry(kKbnTableSBBdry), 1, Styles::kLineStd, false, {}},
      {1077, 723, "街区の代表点", FirstEntry(kKbnTableSBAPt), 1, Styles::kNone, true, {}},
      {1078, 727, "海岸線", FirstEntry(kKbnTableCstline), 11, Styles::kLineStd, false,
       {"海岸線", "露岩", "その他", "不明", "桟橋（鉄，コンクリート）", "桟橋（木製，浮桟橋）", "被覆", "防波堤", "せき",
        "水門", "敷石斜坂"}},
      {1079, 736, "水涯線", FirstEntry(kKbnTableWL), 13, Styles::kLineStd, false,
       {"水涯線（河川）", "水涯線（湖池）", "一条河川", "用水路", "露岩", "その他", "不明", "桟橋（鉄，コンクリート）",
        "桟橋（木製，浮桟橋）", "被覆", "せき", "水門", "敷石斜坂"}},
      {1080, 738, "水部構造物線", FirstEntry(kKbnTableWStrL), 13, Styles::kLineStd, false, kWaterStructureLabels},
      {1081, 737, "水部構造物面", FirstEntry(kKbnTableWStrA), 13, Styles::kBrush, false, kWaterStructureLabels},
      {1082, 735, "水域", FirstEntry(kKbnTableWA), 6, Styles::kBrush, false,
       {"海", "河川", "湖池", "その他", "不明", "河川・湖池"}},
      {1083, 730, "軌道の中心線", FirstEntry(kKbnTableRailCL), 8, Styles::kLineAll, false,
       {"普通鉄道", "路面の鉄道", "特殊軌道", "索道", "トンネル内の鉄道", "建設中の鉄道", "その他", "不明"}},
      {1084, 734, "道路縁", FirstEntry(kKbnTableRdEdg), 8, Styles::kLineExt, false,
       {"真幅道路", "軽車道", "徒歩道", "庭園路等", "トンネル内の道路", "建設中の道路", "その他", "不明"}},
      {1085, 733, "道路構成線", FirstEntry(kKbnTableRdCompt), 7, Styles::kLineExt, false,
       {"歩道", "側溝", "分離帯", "安全地帯", "雨水桝", "その他", "不明"}},
      {1086, 732, "道路域分割線", FirstEntry(kKbnTableRdASL), 1, Styles::kLineStd, false, {}},
      {1087, 731, "道路域", FirstEntry(kKbnTableRdArea), 1, Styles::kBrush, false, {}},
      {1088, 725, "建築物の外周線", FirstEntry(kKbnTableBldL), 6, Styles::kLineStd, false, kBuildingLabels},
      {1089, 724, "建築物", FirstEntry(kKbnTableBldA), 6, Styles::kBrush, false, kBuildingLabels},
      {1090, 726, "等高線（計曲線）", FirstEntry(kKbnTableCntr), 4, Styles::kLineStd, false,
       {"計曲線（一般等高線）", "計曲線（凹地等高線）", "計曲線（その他）", "計曲線（不明）"}},
      {1091, 726, "等高線（主曲線）", FirstEntry(kKbnTableCntr) + 4, 4, Styles::kLineStd, false,
       {"主曲線（一般等高線）", "主曲線（凹地等高線）", "主曲線（その他）", "主曲線（不明）"}},
      {1092, 728, "標高点", FirstEntry(kKbnTableElevPt), 4, Styles::kNone, true,
       {"標高点（測点）", "等高線構成点", "その他", "不明"}},
      {1093, 729, "測量の基準点", FirstEntry(kKbnTableGCP), 9, Styles::kNone, true,
       {"電子基準点", "一等三角点", "二等三角点", "三等三角点", "四等三角点", "水準点", "多角点", "GPS固定点", "その他"}},
  };
  return specs;
}

// Gives a pointer into the static table, which stays valid, or nullptr for an id that has no class
// dialog.
const ClassDialogSpec* FindClassDialog(int detail) {
  for (const ClassDialogSpec& spec : ClassDialogs()) {
    if (spec.detail == detail) return &spec;
  }
  return nullptr;
}

// Only the line dialogs ask for a list here. Brush dialogs use BrushList and mark dialogs have
// none.
const ComboLine& LineList(Styles styles) {
  static const ComboLine all;
  static const ComboLineExt first25;
  static const ComboLineStd first10;
  switch (styles) {
    case Styles::kLineAll: return all;
    case Styles::kLineExt: return first25;
    default: return first10;
  }
}

const ComboBrush& BrushList() {
  static const ComboBrush list;
  return list;
}

// A typed denominator that does not fit the record's 32-bit integer is held at the limit.
double ClampDenominator(double value) {
  // Infinity and NaN both become 0. NaN has to be caught before the clamp, which would pass it
  // through because its comparisons are false. A finite 3000000000 is held at 2147483647.
  if (!std::isfinite(value)) return 0.0;
  return std::clamp(value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX));
}

// Uses the target's hook if there is one. The dialog is a local of the caller, so the hook must
// not keep it after returning.
void RunModal(const KbnDispTarget& target, QDialog& dialog) {
  if (target.runModal) {
    target.runModal(dialog);
  } else {
    dialog.exec();
  }
}

std::size_t At(int i) { return static_cast<std::size_t>(i); }

}  // namespace

// Gives 0 for an id that is not a detail button.
int KbnClassDialogTemplate(int detailButton) {
  const ClassDialogSpec* spec = FindClassDialog(detailButton);
  return spec != nullptr ? spec->templateId : 0;
}

// --- The item dialog ---------------------------------------------------------------------

CDispKbnDlg::CDispKbnDlg(KbnDispTarget target, QWidget* parent) : QDialog(parent), target_(std::move(target)) {
  setObjectName(Number(kTemplateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(QString::fromUtf8(kCaption));
  // Used only to fill the controls; the handlers read the record again before they change it.
  const KbnDispSetting s = target_.get();
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("形状"), this), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("名称"), this), 0, 2);
  for (int i = 0; i < kItemCount; ++i) {
    const ItemRow& row = kItems[i];
    const int line = i + 1;
    // Without a lacksType function no item counts as lacking and nothing is greyed for it.
    const bool lacking = target_.lacksType && target_.lacksType(row.featureType);
    auto* label = new QLabel(QString::fromUtf8(row.label), this);
    label->setObjectName(Number(row.labelId));
    label->setEnabled(!lacking);
    grid->addWidget(label, line, 0);
    QCheckBox* shape = MakeCheck(this, row.shapeBox, QString());
    shape->setChecked(s.shapeShown[At(row.shapeIndex)] != 0);
    shape->setEnabled(!lacking);
    grid->addWidget(shape, line, 1);
    connect(shape, &QCheckBox::clicked, this, [this] { OnSwitchClicked(); });
    shapeBoxes_.push_back(shape);
    QCheckBox* name = nullptr;
    if (row.nameBox != 0) {
      name = MakeCheck(this, row.nameBox, QString());
      name->setChecked(s.nameShown[At(row.nameIndex)] != 0);
      name->setEnabled(!lacking);
      grid->addWidget(name, line, 2);
      connect(name, &QCheckBox::clicked, this, [this] { OnSwitchClicked(); });
    }
    // A null pointer is stored for items without names, so that nameBoxes_ keeps the same index as
    // kItems.
    nameBoxes_.push_back(name);
    QPushButton* detail = NumberedButton(QStringLiteral("詳細"), row.detail, this);
    detail->setAutoDefault(false);
    detail->setEnabled(!lacking);
    grid->addWidget(detail, line, 3);
    // Detail and text buttons share one handler, which tells them apart by id range.
    connect(detail, &QPushButton::clicked, this, [this, id = row.detail] { OnItemButton(id); });
    if (row.textButton != 0) {
      QPushButton* text = NumberedButton(QStringLiteral("文字設定"), row.textButton, this);
      text->setAutoDefault(false);
      text->setEnabled(!lacking && static_cast<bool>(target_.textStyle));
      grid->addWidget(text, line, 4);
      connect(text, &QPushButton::clicked, this, [this, id = row.textButton] { OnItemButton(id); });
    }
  }
  layout->addLayout(grid);

  auto* allRow = new QHBoxLayout;
  const std::pair<int, const char*> allButtons[] = {
      {kAllShapesOn, "全てON"}, {kAllShapesOff, "全てOFF"}, {kAllNamesOn, "全てON"}, {kAllNamesOff, "全てOFF"}};
  allRow->addWidget(new QLabel(QStringLiteral("形状"), this));
  for (const auto& [id, text] : allButtons) {
    // Puts the second heading in front of the first button for names, so the order of allButtons
    // matters.
    if (id == kAllNamesOn) allRow->addWidget(new QLabel(QStringLiteral("名称"), this));
    QPushButton* button = NumberedButton(QString::fromUtf8(text), id, this);
    button->setAutoDefault(false);
    allRow->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, id = id] {
      if (id == kAllShapesOn) OnAllShapesOn();
      if (id == kAllShapesOff) OnAllShapesOff();
      if (id == kAllNamesOn) OnAllNamesOn();
      if (id == kAllNamesOff) OnAllNamesOff();
    });
  }
  layout->addLayout(allRow);

  const ScaleRangeControls range = MakeScaleRangeGroup(this, kScaleCheck, kMinScaleBox, kMaxScaleBox, s.scaleLimited == 1,
                                                      s.minScaleDenominator, s.maxScaleDenominator);
  range.group->setTitle(QStringLiteral("縮尺による表示制御"));
  scaleLimited_ = range.on;
  minScale_ = range.largest;
  maxScale_ = range.smallest;
  layout->addWidget(range.group);
  connect(scaleLimited_, &QCheckBox::clicked, this, [this] { OnSwitchClicked(); });
  ConnectScaleBoxes(this, range, [this](QComboBox* box, double denominator) { OnScale(box, denominator); });
}

// Writes all the switches, whichever box was clicked, and relies on shapeBoxes_ and nameBoxes_
// having the order of kItems. Greyed boxes take part and hand back the state they hold. Fonts,
// class styles and scale limits stay as the record has them.
void CDispKbnDlg::OnSwitchClicked() {
  KbnDispSetting s = target_.get();
  for (int i = 0; i < kItemCount; ++i) {
    const ItemRow& row = kItems[i];
    s.shapeShown[At(row.shapeIndex)] = shapeBoxes_[At(i)]->isChecked() ? 1 : 0;
    if (nameBoxes_[At(i)] != nullptr) s.nameShown[At(row.nameIndex)] = nameBoxes_[At(i)]->isChecked() ? 1 : 0;
  }
  s.scaleLimited = scaleLimited_->isChecked() ? 1 : 0;
  target_.set(s);
}

// setChecked sends no clicked signal, so this changes only what is shown. The callers write the
// record themselves, in one step for all items.
void CDispKbnDlg::SetShapeBoxes(bool on) {
  for (QCheckBox* box : shapeBoxes_) box->setChecked(on);
}

void CDispKbnDlg::SetNameBoxes(bool on) {
  for (QCheckBox* box : nameBoxes_) {
    // Items without names have a null entry.
    if (box != nullptr) box->setChecked(on);
  }
}

// The boxes and the record are changed separately, and both steps are needed: the dialog is not
// refreshed from the record, and the boxes do not report a change made by code.
void CDispKbnDlg::OnAllShapesOn() {
  SetShapeBoxes(true);
  KbnDispSetting s = target_.get();
  s.ShowAllShapes();
  target_.set(s);
}

void CDispKbnDlg::OnAllShapesOff() {
  SetShapeBoxes(false);
  KbnDispSetting s = target_.get();
  s.HideAllShapes();
  target_.set(s);
}

void CDispKbnDlg::OnAllNamesOn() {
  SetNameBoxes(true);
  KbnDispSetting s = target_.get();
  s.ShowAllNames();
  target_.set(s);
}

void CDispKbnDlg::OnAllNamesOff() {
  SetNameBoxes(false);
  KbnDispSetting s = target_.get();
  s.HideAllNames();
  target_.set(s);
}

// Changes only the limit whose box sent the value, told by pointer. The value is clamped first, so
// that what reaches the record fits a 32-bit integer.
void CDispKbnDlg::OnScale(QComboBox* box, double denominator) {
  KbnDispSetting s = target_.get();
  const double value = ClampDenominator(denominator);
  if (box == minScale_) s.minScaleDenominator = value;
  if (box == maxScale_) s.maxScaleDenominator = value;
  target_.set(s);
}

// Opens the class dialog for a detail button, or the text settings for a text button. The two id
// ranges must not overlap, because the detail range is tested first and returns. An id in neither
// range does nothing, and so does a text button when the target has no text-settings function.
void CDispKbnDlg::OnItemButton(int id) {
  if (id >= kFirstDetail && id < kFirstDetail + kItemCount) {
    CDispKbnClassDlg dialog(target_, id, this);
    RunModal(target_, dialog);
    return;
  }
  if (id < kFirstTextButton || id > kLastTextButton || !target_.textStyle) return;
  int nameIndex = kNoName;
  for (const ItemRow& row : kItems) {
    // The name index comes from the table and not from the id: 1098, for example, is the fifth
    // text button but belongs to the ninth item.
    if (row.textButton == id) nameIndex = row.nameIndex;
  }
  if (nameIndex == kNoName) return;
  editedName_ = nameIndex;
  const std::size_t i = At(nameIndex);
  TextStyleTarget edit;
  // Works on the record as it is at the time of the call and touches one font only. The capture of
  // this ties the function to the life of the dialog.
  edit.change = [this, i](const FontInfo& style) {
    KbnDispSetting s = target_.get();
    s.nameFont[i] = style;
    target_.set(s);
  };
  edit.reset = [this, i] {
    KbnDispSetting s = target_.get();
    // The default font is read from a newly made record, so there is no second list of defaults to
    // maintain.
    s.nameFont[i] = KbnDispSetting{}.nameFont[i];
    target_.set(s);
  };
  edit.current = [this, i] { return target_.get().nameFont[i]; };
  target_.textStyle(this, edit);
}

// --- The class dialogs -------------------------------------------------------------------

CDispKbnClassDlg::CDispKbnClassDlg(KbnDispTarget target, int detailButton, QWidget* parent)
    : QDialog(parent), target_(std::move(target)) {
  const ClassDialogSpec* spec = FindClassDialog(detailButton);
  // An unknown id leaves a dialog without rows or title.
  if (spec == nullptr) return;
  setObjectName(Number(spec->templateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(QString::fromUtf8(spec->caption));
  // Marks are tested first, because their specs carry Styles::kNone, which would otherwise count
  // as a line dialog. Apply needs the kind later to know how to read a row's combo box.
  kind_ = spec->marks ? Kind::kMark : spec->styles == Styles::kBrush ? Kind::kBrush : Kind::kLine;
  const KbnDispSetting s = target_.get();
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  const bool checks = !spec->labels.empty();
  for (int r = 0; r < spec->rows; ++r) {
    RowControls c;
    // Row 2 of the second contour dialog, for example, edits the table's first entry + 4 + 2.
    c.entry = spec->firstEntry + r;
    const KbnClassStyle& current = s.classStyle[At(c.entry)];
    // Dialogs without labels have no check boxes. The entry's shown flag then stays as it is, and
    // the item's switch in the main dialog is the one the user has.
    if (checks) {
      c.shown = MakeCheck(this, 1021 + r, QString::fromUtf8(spec->labels[At(r)]));
      c.shown->setChecked(current.shown != 0);
      grid->addWidget(c.shown, r, 0);
      connect(c.shown, &QCheckBox::clicked, this, [this] { Apply(); });
    }
    c.colour = overlay_dialog::MakeColour(this, 1071 + r);
    // Set before the connection is made, so that filling the control cannot call Apply with only
    // some of the rows in place.
    c.colour->SetColour(current.color);
    grid->addWidget(c.colour, r, 1);
    connect(c.colour, &ColorButton::ColourChanged, this, [this] { Apply(); });
    if (kind_ == Kind::kMark) {
      c.mark = new MarkButton(this);
      // Colours are numbered from 1071 and marks from 1081, which leaves room for ten rows. The
      // largest mark dialog has nine, so its colours end at 1079.
      c.mark->setObjectName(Number(1081 + r));
      c.mark->SetCode(current.style);
      grid->addWidget(c.mark, r, 2);
      connect(c.mark, &MarkButton::MarkChanged, this, [this] { Apply(); });
    } else if (kind_ == Kind::kBrush) {
      c.style = new QComboBox(this);
      c.style->setObjectName(Number(1281 + r));
      BrushList().Fill(c.style);
      // For brushes the stored code is the list index itself. A code outside the list selects
      // nothing, since -1 clears the combo box.
      c.style->setCurrentIndex(current.style >= 0 && current.style < BrushList().Count() ? current.style : -1);
      grid->addWidget(c.style, r, 2);
      connect(c.style, &QComboBox::activated, this, [this] { Apply(); });
    } else {
      // Line styles go through MakeStyleList here and SelectedStyle in Apply, not through the
      // plain index as brushes do.
      c.style = overlay_dialog::MakeStyleList(this, 1281 + r, LineList(spec->styles), current.style);
      grid->addWidget(c.style, r, 2);
      connect(c.style, &QComboBox::activated, this, [this] { Apply(); });
    }
    rows_.push_back(c);
  }
  layout->addLayout(grid);
}

// Reads all rows back into a fresh copy of the record, whichever control changed. Entries outside
// this dialog's rows are not touched, so dialogs that share the classStyle array keep out of each
// other's way.
void CDispKbnClassDlg::Apply() {
  KbnDispSetting s = target_.get();
  for (const RowControls& c : rows_) {
    KbnClassStyle& entry = s.classStyle[At(c.entry)];
    if (c.shown != nullptr) entry.shown = c.shown->isChecked() ? 1 : 0;
    // Needs no null test, because every row has a colour button.
    entry.color = c.colour->GetColour();
    if (c.mark != nullptr) entry.style = c.mark->GetCode();
    // Line and brush lists share the style pointer, so the kind decides how the selection becomes
    // a code.
    if (c.style != nullptr && kind_ == Kind::kLine) entry.style = overlay_dialog::SelectedStyle(c.style);
    // A brush code outside the list shows no selection and is kept until one is chosen.
    if (c.style != nullptr && kind_ == Kind::kBrush && c.style->currentIndex() >= 0) {
      entry.style = c.style->currentIndex();
    }
  }
  target_.set(s);
}
