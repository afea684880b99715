/*
 * Lets the user edit the colour classes of an elevation layer in two forms, relief with shading
 * and equal-interval relief, and offers the choice between them. Both forms share a base that
 * builds the rows and holds count_, the number of classes shown. The path is the same in each:
 * ShowSetting fills the controls from a setting, Collect reads them back and checks the
 * boundaries, and Apply hands the result to the ElevationManager. Successful applies are counted
 * in previews_, and a cancel after one calls Restore with the settings saved at construction.
 */
#include "raster/ui/CDispDemDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/ColorRamp.h"
#include "common/Messages.h"
#include "common/Numbers.h"
#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/DialogParts.h"
#include "furniture/ui/CLegendCreateDlg.h"
#include "raster/ElevationManager.h"
#include "raster/ReliefSettingsFile.h"

namespace {

constexpr const char* kBadBoundaries = "分類区分の値の大小が不正です。";
constexpr const char* kNoAnchors =
    "グラデーションの開始色と終了色が指定されていません。\nカラーボタンの左にあるチェックボックスで開始色と終了色を"
    "指定します。\n中間の色も指定できます。";
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr int kDataKindDigitalMap25000 = 14;
constexpr int kDataKindAster = 45;
constexpr int kDataKindGeoTiff = 46;
// One decimal each, as Metres writes them, so that a stored interval can be found in the list by
// its text.
constexpr const char* kIntervals[] = {"0.5", "1.0", "1.5", "2.0", "2.5", "3.0", "4.0", "5.0", "10.0"};

// Metres as text to whole tenths: "12.34" gives 123.4 and then 123. The clamp comes before the
// rounding because a value beyond 32 bits could not be converted.
std::int32_t TenthsOf(const QString& text) {
  return static_cast<std::int32_t>(std::lround(std::clamp(ReadDouble(text.trimmed().toStdString()) * 10.0, -2e9, 2e9)));
}

QString Metres(std::int32_t tenths) {
  char text[32];
  std::snprintf(text, sizeof text, "%0.1f", tenths / 10.0);
  return QString::fromUtf8(text);
}

QSlider* MakeSlider(int id, int maximum, int page, int line, QWidget* parent) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  slider->setObjectName(Number(id));
  slider->setRange(0, maximum);
  slider->setPageStep(page);
  slider->setSingleStep(line);
  return slider;
}

QComboBox* CountCombo(int id, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(Number(id));
  for (int n = 1; n <= ReliefDialogBase::kShownClasses; ++n) combo->addItem(QString::number(n));
  return combo;
}

}  // namespace

// --- Shared parts ---------------------------------------------------------------------------

ReliefDialogBase::ReliefDialogBase(QWidget* parent, ElevationManager& doc, int dataKind, int templateId)
    : QDialog(parent), doc_(doc), dataKind_(dataKind) {
  setObjectName(Number(templateId));
  setFont(PointFont(kFaceUiGothic, 9));
  // Working copies: the fonts dialog changes these, and the document gets them only on OK.
  titleFont_ = doc_.LegendTitleFont();
  itemFont_ = doc_.LegendItemFont();
  const GsiDem* dem = doc_.GetDemLayer(dataKind_);
  // The method in force at opening, which decides what Restore puts back; 0 when there is no
  // layer.
  method_ = dem != nullptr ? dem->ReliefMethod() : 0;
}

// Creates the shared controls and lays out the whole dialog around top, the subclass's own part.
// ShowSetting reaches into the arrays filled here, so a constructor calls this first.
void ReliefDialogBase::BuildCommon(QWidget* top) {
  auto* rows = new QGridLayout;
  rows->setVerticalSpacing(1);
  for (int k = 0; k <= kShownClasses; ++k) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(Number(kFirstValue + k));
    edit->setFixedWidth(70);
    values_[static_cast<std::size_t>(k)] = edit;
    // Each boundary sits between the two classes it separates.
    rows->addWidget(edit, 2 * k, 2, 2, 1);
    // There is one boundary more than there are classes, so the last pass adds only its edit.
    if (k == kShownClasses) break;
    auto* anchor = new QCheckBox(this);
    anchor->setObjectName(Number(kFirstAnchor + k));
    anchors_[static_cast<std::size_t>(k)] = anchor;
    auto* colour = new ColorButton(this);
    colour->setObjectName(Number(kFirstColour + k));
    colour->setFixedSize(44, 18);
    colours_[static_cast<std::size_t>(k)] = colour;
    // Grid rows are half steps: boundary k covers rows 2k and 2k + 1, class k covers 2k + 1 and 2k
    // + 2. Class 0 in rows 1 and 2 thus straddles boundary 0 (rows 0 and 1) and boundary 1 (rows 2
    // and 3).
    rows->addWidget(anchor, 2 * k + 1, 0, 2, 1);
    rows->addWidget(colour, 2 * k + 1, 1, 2, 1);
  }

  auto* side = new QVBoxLayout;
  side->addWidget(top);
  auto* waterRow = new QHBoxLayout;
  waterLabel_ = new QLabel(QStringLiteral("水部の色"), this);
  waterLabel_->setObjectName(Number(kWaterLabel));
  water_ = new ColorButton(this);
  water_->setObjectName(Number(kWaterColour));
  water_->setFixedSize(44, 18);
  waterRow->addWidget(waterLabel_);
  waterRow->addWidget(water_);
  waterRow->addStretch();
  side->addLayout(waterRow);
  auto* gradient = NumberedButton(QStringLiteral("グラデーション"), kGradient, this);
  connect(gradient, &QPushButton::clicked, this, [this] { OnGradient(); });
  side->addWidget(gradient);

  auto* transparencyBox = new QGroupBox(QStringLiteral("透明度"), this);
  auto* transparencyLayout = new QVBoxLayout(transparencyBox);
  transparency_ = MakeSlider(kTransparency, kTransparencyMax, 20, 5, transparencyBox);
  transparencyLayout->addWidget(transparency_);
  side->addWidget(transparencyBox);
  connect(transparency_, &QSlider::valueChanged, this, [this] { OnTransparencyMoved(); });

  multi_ = new QCheckBox(QStringLiteral("乗算"), this);
  multi_->setObjectName(Number(kMultiply));
  quad_ = new QCheckBox(QStringLiteral("区画の境界線"), this);
  quad_->setObjectName(Number(kFrames));
  side->addWidget(multi_);
  side->addWidget(quad_);

  auto* preview = NumberedButton(QStringLiteral("プレビュー"), kPreview, this);
  connect(preview, &QPushButton::clicked, this, [this] { OnPreview(); });
  auto* fonts = NumberedButton(QStringLiteral("凡例のフォント設定"), kFonts, this);
  connect(fonts, &QPushButton::clicked, this, [this] { OnFonts(); });
  side->addStretch();
  side->addWidget(preview);
  side->addWidget(fonts);
  auto* ok = NumberedButton(QStringLiteral("OK"), 1, this);
  auto* cancel = NumberedButton(QStringLiteral("ｷｬﾝｾﾙ"), 2, this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  side->addLayout(buttons);

  auto* layout = new QHBoxLayout(this);
  layout->addLayout(rows);
  layout->addLayout(side);
}

int ReliefDialogBase::ComboCount(const QComboBox* combo) {
  return std::clamp(combo->currentText().toInt(), 1, kShownClasses);
}

// Sets count_, which Collect, CollectColours and OnGradient go by, so callers that need the old
// count read it before this. For 5 classes, colours 0 to 4 and boundaries 0 to 5 show. Hidden rows
// keep their colours and texts. The first and last anchors are ticked anew, ready for a gradient
// over the full range.
void ReliefDialogBase::ShowRows(int count) {
  count_ = count;
  for (int k = 0; k < kShownClasses; ++k) {
    const bool shown = k < count;
    colours_[static_cast<std::size_t>(k)]->setVisible(shown);
    anchors_[static_cast<std::size_t>(k)]->setVisible(shown);
    anchors_[static_cast<std::size_t>(k)]->setChecked(false);
  }
  for (int k = 0; k <= kShownClasses; ++k) values_[static_cast<std::size_t>(k)]->setVisible(k <= count);
  if (count > 0) {
    anchors_[0]->setChecked(true);
    anchors_[static_cast<std::size_t>(count - 1)]->setChecked(true);
  }
}

// New rows continue with the last visible class: going from 5 to 8, classes 5, 6 and 7 take the
// colour and opacity of class 4. With no earlier class they start white and opaque.
void ReliefDialogBase::GrowColours(int oldCount, int newCount) {
  std::uint32_t colour = kWhite;
  int opacity = ReliefSetting::kOpaque;
  if (oldCount > 0) {
    colour = colours_[static_cast<std::size_t>(oldCount - 1)]->GetColour();
    opacity = colours_[static_cast<std::size_t>(oldCount - 1)]->GetOpacity();
  }
  for (int k = oldCount; k < newCount; ++k) {
    colours_[static_cast<std::size_t>(k)]->SetColour(colour);
    colours_[static_cast<std::size_t>(k)]->SetOpacity(opacity);
  }
}

// The slider shows transparency while the settings store opacity, so the two run in opposite
// directions.
int ReliefDialogBase::Alpha() const { return ReliefSetting::kOpaque - transparency_->value(); }

void ReliefDialogBase::SetAlpha(int alpha) {
  transparency_->setValue(std::clamp(ReliefSetting::kOpaque - alpha, 0, kTransparencyMax));
}

QString ReliefDialogBase::Text(int k) const { return values_[static_cast<std::size_t>(k)]->text(); }

void ReliefDialogBase::SetText(int k, const QString& text) { values_[static_cast<std::size_t>(k)]->setText(text); }

// Boundaries run from high to low, and equal neighbours fail too, as the class between them would
// be empty: 300, 200, 200 stops at the second pair. count classes need count + 1 values. The
// warning is shown here, so callers just return.
bool ReliefDialogBase::BoundariesDescend(const std::array<std::int32_t, kReliefCapacity>& values, int count) const {
  for (int k = 0; k < count; ++k) {
    if (values[static_cast<std::size_t>(k)] <= values[static_cast<std::size_t>(k + 1)]) {
      ShowWarning("%s", kBadBoundaries);
      return false;
    }
  }
  return true;
}

void ReliefDialogBase::ShowColours(const std::array<std::uint32_t, kReliefCapacity>& colours, std::uint32_t water,
                                   int count, int alpha) {
  for (int k = 0; k < kShownClasses; ++k) {
    ColorButton* button = colours_[static_cast<std::size_t>(k)];
    button->SetColour(k < count ? colours[static_cast<std::size_t>(k)] : kWhite);
    button->SetOpacity(alpha);
  }
  water_->SetColour(water);
  water_->SetOpacity(alpha);
}

void ReliefDialogBase::CollectColours(std::array<std::uint32_t, kReliefCapacity>& colours,
                                      std::uint32_t& water) const {
  colours.fill(0);
  for (int k = 0; k < count_; ++k) colours[static_cast<std::size_t>(k)] = colours_[static_cast<std::size_t>(k)]->GetColour();
  water = water_->GetColour();
}

// Blends the buttons between neighbouring ticked rows; the map is not touched here. Anchors 0, 3
// and 5 give two ramps, of 4 and 3 colours.
void ReliefDialogBase::OnGradient() {
  std::vector<int> anchors;
  for (int k = 0; k < count_; ++k) {
    if (anchors_[static_cast<std::size_t>(k)]->isChecked()) anchors.push_back(k);
  }
  if (anchors.size() < 2) {
    ShowWarning("%s", kNoAnchors);
    return;
  }
  for (std::size_t i = 0; i + 1 < anchors.size(); ++i) {
    const int a = anchors[i];
    const int b = anchors[i + 1];
    std::vector<std::uint32_t> ramp(static_cast<std::size_t>(b - a + 1));
    MakeColorRamp(colours_[static_cast<std::size_t>(a)]->GetColour(), colours_[static_cast<std::size_t>(b)]->GetColour(),
                  ramp);
    // The end anchor is left out: it keeps its own colour and begins the next ramp. In the example
    // rows 0 to 2 are written first, then 3 and 4.
    for (int k = a; k < b; ++k) colours_[static_cast<std::size_t>(k)]->SetColour(ramp[static_cast<std::size_t>(k - a)]);
  }
}

void ReliefDialogBase::OnTransparencyMoved() {
  const int alpha = Alpha();
  for (ColorButton* button : colours_) button->SetOpacity(alpha);
  water_->SetOpacity(alpha);
}

void ReliefDialogBase::OnFonts() {
  CLegendFont dialog(titleFont_, itemFont_, this);
  if (dialog.exec() != QDialog::Accepted) return;
  titleFont_ = dialog.TitleStyle();
  itemFont_ = dialog.ItemStyle();
}

bool ReliefDialogBase::OnPreview() { return Apply(); }

void ReliefDialogBase::accept() {
  // Invalid boundaries keep the dialog open with their message, so no edit is lost.
  if (!Apply()) return;
  // Fonts are stored only once the boundaries have passed, so a cancelled dialog has none to put
  // back.
  doc_.SetLegendFonts(titleFont_, itemFont_);
  QDialog::accept();
}

// Esc and the window's close button arrive here as well. Without a successful Apply this dialog
// has not changed the map, so nothing is restored.
void ReliefDialogBase::reject() {
  if (previews_ > 0) Restore();
  QDialog::reject();
}

// --- Relief with shading --------------------------------------------------------------------

CDispDemDlg::CDispDemDlg(QWidget* parent, ElevationManager& doc, int dataKind)
    : ReliefDialogBase(parent, doc, dataKind, kTemplateId) {
  setWindowTitle(QStringLiteral("段彩・陰影の設定"));
  const GsiDem* dem = doc_.GetDemLayer(dataKind_);
  // Boundaries are in tenths for these kinds, and for a GeoTIFF only when its loaded layer has
  // decimals; without a layer it counts in whole metres.
  const bool tenths = dataKind == 35 || dataKind == 39 || dataKind == 40 || dataKind == 44 ||
                      (dataKind == kDataKindGeoTiff && dem != nullptr && dem->HasDecimalValues());
  valueMode_ = tenths ? ReliefSetting::kTenths : ReliefSetting::kWholeMetres;
  sourceKind_ = dataKind == kDataKindDigitalMap25000                           ? ReliefSetting::kSourceDigitalMap25000
                : dataKind == kDataKindAster || dataKind == kDataKindGeoTiff ? ReliefSetting::kSourceAsterOrGeoTiff
                                                                             : ReliefSetting::kSourceMesh;
  // The layer's own setting comes first, then one the document may hold for a kind without a
  // layer, then the defaults. This is also what Restore returns to.
  if (dem != nullptr) {
    saved_ = dem->Relief();
    savedInterval_ = dem->IntervalRelief();
  } else if (const std::optional<ReliefSetting> outer = doc_.OuterReliefSetting(dataKind_)) {
    saved_ = *outer;
  } else {
    saved_.Init(valueMode_, sourceKind_);
  }

  auto* top = new QWidget(this);
  auto* form = new QGridLayout(top);
  form->setContentsMargins(0, 0, 0, 0);
  countCombo_ = CountCombo(kCountCombo, top);
  form->addWidget(new QLabel(QStringLiteral("分類数"), top), 0, 0);
  form->addWidget(countCombo_, 0, 1);
  shadeLevel_ = MakeSlider(kShadeLevel, 20, 2, 1, top);
  heightFactor_ = MakeSlider(kHeightFactor, 20, 2, 1, top);
  form->addWidget(new QLabel(QStringLiteral("陰影レベル"), top), 1, 0);
  form->addWidget(shadeLevel_, 1, 1);
  form->addWidget(new QLabel(QStringLiteral("高さの倍率"), top), 2, 0);
  form->addWidget(heightFactor_, 2, 1);
  auto* reset = NumberedButton(QStringLiteral("初期設定に戻す"), kReset, top);
  form->addWidget(reset, 3, 0, 1, 2);
  auto* note = new QLabel(QStringLiteral("段彩色、分類数、標高値、陰影を再設定します。"), top);
  note->setWordWrap(true);
  form->addWidget(note, 4, 0, 1, 2);
  auto* load = NumberedButton(QStringLiteral("段彩陰影設定の読込"), kLoad, top);
  auto* save = NumberedButton(QStringLiteral("段彩陰影設定の保存"), kSave, top);
  form->addWidget(load, 5, 0, 1, 2);
  form->addWidget(save, 6, 0, 1, 2);
  // Has to run before the lines below, which use the water, multiply and frame controls it
  // creates.
  BuildCommon(top);

  // Hidden controls still take part: ShowSetting fills them and Collect reads them, so their
  // values pass through unedited.
  if (dataKind == kDataKindDigitalMap25000) {
    waterLabel_->hide();
    water_->hide();
    multi_->hide();
    quad_->hide();
  } else if (dataKind == kDataKindGeoTiff) {
    waterLabel_->hide();
    water_->hide();
  }
  // Filled before the connections below, so opening the dialog does not trigger OnCountChanged.
  ShowSetting(saved_);

  connect(countCombo_, &QComboBox::currentIndexChanged, this, [this] { OnCountChanged(); });
  connect(reset, &QPushButton::clicked, this, [this] { OnReset(); });
  connect(load, &QPushButton::clicked, this, [this] { OnLoad(); });
  connect(save, &QPushButton::clicked, this, [this] { OnSave(); });
  // On release rather than on each change, so a drag recolours the map once.
  for (QSlider* slider : {transparency_, shadeLevel_, heightFactor_}) {
    const int id = slider->objectName().toInt();
    connect(slider, &QSlider::sliderReleased, this, [this, id] { OnSliderEnd(id); });
  }
}

void CDispDemDlg::ShowSetting(const ReliefSetting& s) {
  const int count = std::clamp(s.classCount, 1, kShownClasses);
  // Without the blocker a changed index would run OnCountChanged, which replaces boundaries with
  // default ones while the controls are half filled.
  const QSignalBlocker blockCount(countCombo_);
  countCombo_->setCurrentIndex(count - 1);
  SetAlpha(s.alpha);
  shadeLevel_->setValue(s.shadeFactor);
  heightFactor_->setValue(s.shadeScale);
  ShowColours(s.classColors, s.waterColor, count, s.alpha);
  for (int k = 0; k <= kShownClasses; ++k) SetText(k, k <= count ? QString::fromStdString(s.FormatClassValue(k)) : QString());
  multi_->setChecked(s.multi);
  quad_->setChecked(s.quad);
  ShowRows(count);
}

// Starts from the layer's present setting so that members without a control keep their values. out
// is written only when the boundaries descend; otherwise the user has already seen the warning.
bool CDispDemDlg::Collect(ReliefSetting& out) const {
  const GsiDem* dem = doc_.GetDemLayer(dataKind_);
  ReliefSetting s = dem != nullptr ? dem->Relief() : saved_;
  s.shadeFactor = shadeLevel_->value();
  s.shadeScale = heightFactor_->value();
  s.classCount = count_;
  s.alpha = Alpha();
  s.multi = multi_->isChecked();
  s.quad = quad_->isChecked();
  CollectColours(s.classColors, s.waterColor);
  for (int k = 0; k <= count_; ++k) s.ParseClassValue(k, Text(k).toStdString());
  if (!BoundariesDescend(s.classValues, count_)) return false;
  out = s;
  return true;
}

// Refills the boundaries with the document's defaults for the new count, overwriting typed ones,
// while the colours of the rows stay. Nothing is applied to the map yet.
void CDispDemDlg::OnCountChanged() {
  const int oldCount = count_;
  const int newCount = ComboCount(countCombo_);
  if (newCount > oldCount) GrowColours(oldCount, newCount);
  ShowRows(newCount);
  ReliefSetting classes;
  classes.Init(valueMode_, sourceKind_);
  classes.classCount = newCount;
  doc_.MakeDefaultReliefClasses(dataKind_, classes);
  for (int k = 0; k <= newCount; ++k) SetText(k, QString::fromStdString(classes.FormatClassValue(k)));
}

void CDispDemDlg::OnReset() {
  ReliefSetting s;
  s.Init(valueMode_, sourceKind_);
  s.waterColor = ReliefSetting::kDefaultWaterColor;
  // The transparency chosen in the dialog survives a reset.
  s.alpha = Alpha();
  doc_.MakeDefaultReliefClasses(dataKind_, s);
  ShowSetting(s);
  // Unlike a load, a reset goes on to the map at once, and Cancel can then undo it.
  OnPreview();
}

// The setting is initialised before the file is read into it. A failed read leaves the controls
// alone, and a good one only fills them, so the map waits for a preview, a slider release or OK.
void CDispDemDlg::OnLoad() {
  ReliefSetting s;
  s.Init(valueMode_, sourceKind_);
  if (ReadReliefSettingsFile(s)) ShowSetting(s);
}

void CDispDemDlg::OnSave() {
  ReliefSetting s;
  if (Collect(s)) WriteReliefSettingsFile(s);
}

void CDispDemDlg::OnSliderEnd(int id) {
  QSlider* slider = findChild<QSlider*>(Number(id));
  if (slider == nullptr) return;
  // The shading sliders rest while the map is recoloured.
  const bool shading = id != kTransparency;
  if (shading) slider->setEnabled(false);
  // A refused setting has shown its warning by now, and the slider is enabled again either way.
  Apply();
  if (shading) slider->setEnabled(true);
}

bool CDispDemDlg::Apply() {
  ReliefSetting s;
  if (!Collect(s)) return false;
  doc_.ApplyReliefSetting(s, dataKind_, true);
  ++previews_;
  return true;
}

// The layer may have been in the equal-interval method when this dialog opened, so the setting put
// back is that of method_, not of the dialog.
void CDispDemDlg::Restore() {
  if (method_ == 1) {
    doc_.ApplyIntervalRelief(savedInterval_, dataKind_);
  } else {
    doc_.ApplyReliefSetting(saved_, dataKind_, true);
  }
}

// --- Equal-interval relief ------------------------------------------------------------------

CDispDemDlg4::CDispDemDlg4(QWidget* parent, ElevationManager& doc, int dataKind)
    : ReliefDialogBase(parent, doc, dataKind, kTemplateId) {
  setWindowTitle(QStringLiteral("段彩の設定"));
  if (const GsiDem* dem = doc_.GetDemLayer(dataKind_)) {
    saved_ = dem->Relief();
    savedInterval_ = dem->IntervalRelief();
  }
  auto* top = new QWidget(this);
  auto* form = new QGridLayout(top);
  form->setContentsMargins(0, 0, 0, 0);
  highest_ = new QLineEdit(top);
  highest_->setObjectName(Number(kHighest));
  interval_ = new QComboBox(top);
  // Here kCountCombo names the interval box; the class count goes by kCountCombo4.
  interval_->setObjectName(Number(kCountCombo));
  // Editable: an interval not in the list stays in use as typed or read.
  interval_->setEditable(true);
  for (const char* item : kIntervals) interval_->addItem(QString::fromUtf8(item));
  countCombo_ = CountCombo(kCountCombo4, top);
  form->addWidget(new QLabel(QStringLiteral("最高標高値"), top), 0, 0);
  form->addWidget(highest_, 0, 1);
  form->addWidget(new QLabel(QStringLiteral("分類間隔（m）"), top), 1, 0);
  form->addWidget(interval_, 1, 1);
  form->addWidget(new QLabel(QStringLiteral("分類数"), top), 2, 0);
  form->addWidget(countCombo_, 2, 1);
  auto* load = NumberedButton(QStringLiteral("段彩設定の読込"), kLoad, top);
  auto* save = NumberedButton(QStringLiteral("段彩設定の保存"), kSave, top);
  form->addWidget(load, 3, 0, 1, 2);
  form->addWidget(save, 4, 0, 1, 2);
  BuildCommon(top);
  ShowSetting(savedInterval_);
  // textEdited comes only from typing, while the two combo signals also fire when code sets them.
  connect(highest_, &QLineEdit::textEdited, this, [this] { OnValuesChanged(); });
  connect(interval_, &QComboBox::currentTextChanged, this, [this] { OnValuesChanged(); });
  connect(countCombo_, &QComboBox::currentIndexChanged, this, [this] { OnValuesChanged(); });
  connect(load, &QPushButton::clicked, this, [this] { OnLoad(); });
  connect(save, &QPushButton::clicked, this, [this] { OnSave(); });
  connect(transparency_, &QSlider::sliderReleased, this, [this] { Apply(); });
}

void CDispDemDlg4::ShowSetting(const IntervalReliefSetting& s) {
  // The combo signals would run OnValuesChanged, which recalculates the boundaries from controls
  // that are only partly filled.
  const QSignalBlocker blockHighest(highest_);
  const QSignalBlocker blockInterval(interval_);
  const QSignalBlocker blockCount(countCombo_);
  const int count = std::clamp(s.classCount, 1, kShownClasses);
  highest_->setText(Metres(s.elev));
  const QString inter = Metres(s.inter);
  int item = -1;
  for (int i = 0; i < interval_->count(); ++i) {
    // A stored 20 becomes "2.0" and finds the entry "2.0"; 75 becomes "7.5", finds none and leaves
    // item at -1.
    if (interval_->itemText(i).startsWith(inter)) {
      item = i;
      break;
    }
  }
  interval_->setCurrentIndex(item);
  // After the index, because selecting -1 clears the edit field.
  if (item < 0) interval_->setEditText(inter);
  countCombo_->setCurrentIndex(count - 1);
  SetAlpha(s.alpha);
  ShowColours(s.classColors, s.waterColor, count, s.alpha);
  for (int k = 0; k <= kShownClasses; ++k) SetText(k, k <= count ? QString::fromStdString(s.FormatValue(k)) : QString());
  multi_->setChecked(s.multi);
  quad_->setChecked(s.quad);
  ShowRows(count);
}

// A change of highest value, interval or count works out all shown boundaries again, so single
// boundaries edited by hand are replaced. The map waits for Apply.
void CDispDemDlg4::OnValuesChanged() {
  const int oldCount = count_;
  const int newCount = ComboCount(countCombo_);
  if (newCount > oldCount) GrowColours(oldCount, newCount);
  ShowRows(newCount);
  IntervalReliefSetting s;
  // These three are set before FillValues works out the boundaries; an interval of "2.5" enters as
  // 25.
  s.elev = TenthsOf(highest_->text());
  s.inter = TenthsOf(interval_->currentText());
  s.classCount = newCount;
  s.FillValues();
  for (int k = 0; k <= newCount; ++k) SetText(k, Metres(s.classValues[static_cast<std::size_t>(k)]));
}

bool CDispDemDlg4::Collect(IntervalReliefSetting& out) const {
  const GsiDem* dem = doc_.GetDemLayer(dataKind_);
  IntervalReliefSetting s = dem != nullptr ? dem->IntervalRelief() : savedInterval_;
  s.elev = TenthsOf(highest_->text());
  s.inter = TenthsOf(interval_->currentText());
  s.classCount = count_;
  s.alpha = Alpha();
  s.multi = multi_->isChecked();
  s.quad = quad_->isChecked();
  CollectColours(s.classColors, s.waterColor);
  // Taken from the edits instead of FillValues, so a boundary changed by hand counts even when it
  // breaks the even spacing.
  for (int k = 0; k <= count_; ++k) s.classValues[static_cast<std::size_t>(k)] = TenthsOf(Text(k));
  if (!BoundariesDescend(s.classValues, count_)) return false;
  out = s;
  return true;
}

void CDispDemDlg4::OnLoad() {
  IntervalReliefSetting s;
  if (ReadIntervalReliefFile(s)) ShowSetting(s);
}

void CDispDemDlg4::OnSave() {
  IntervalReliefSetting s;
  if (Collect(s)) WriteIntervalReliefFile(s);
}

bool CDispDemDlg4::Apply() {
  IntervalReliefSetting s;
  if (!Collect(s)) return false;
  doc_.ApplyIntervalRelief(s, dataKind_);
  ++previews_;
  return true;
}

// Mirrors the other dialog: a layer that was in the shading method at opening goes back to it.
void CDispDemDlg4::Restore() {
  if (method_ == 1) {
    doc_.ApplyIntervalRelief(savedInterval_, dataKind_);
  } else {
    doc_.ApplyReliefSetting(saved_, dataKind_, true);
  }
}

// --- Choice of method -----------------------------------------------------------------------

CDispDemSelDlg::CDispDemSelDlg(QWidget* parent, int method) : QDialog(parent) {
  setObjectName(Number(kTemplateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(QStringLiteral("段彩表示の選択"));
  auto* relief = NumberedButton(QStringLiteral("段彩・陰影"), 1071, this);
  auto* interval = NumberedButton(QStringLiteral("段彩（等分）"), 1072, this);
  // done ends the dialog with the chosen code as the result of exec, so the caller learns the
  // method from it.
  connect(relief, &QPushButton::clicked, this, [this] { done(kRelief); });
  connect(interval, &QPushButton::clicked, this, [this] { done(kInterval); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(relief);
  layout->addWidget(interval);
  (method == 1 ? interval : relief)->setFocus();
  (method == 1 ? interval : relief)->setDefault(true);
}
