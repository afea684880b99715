/*
 * Carries the behaviour shared by the classification dialogs: it builds the style and opacity
 * controls, moves settings between them and a RankSetting, and applies such a record to the layer.
 * Preview, slider release, OK and save each have ReadSettings fill a new record and stop if it
 * returns false. Loading goes the other way, from a file through a method check to ApplySettings.
 * The state found at opening is kept, and applied_ counts changes made while the dialog is open,
 * so that Cancel knows whether to restore it.
 */
#include "thematic/ui/RankDlgBase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/DialogParts.h"
#include "draw/controls/ui/MarkButton.h"
#include "furniture/ui/CLegendCreateDlg.h"
#include "layers/Gen.h"
#include "platform/UiServices.h"

namespace {

// Steps are in slider units, which equal opacity levels: a page step changes opacity by 20, a
// single step by 5.
constexpr int kSliderPage = 20;
constexpr int kSliderLine = 5;

}  // namespace

std::unique_ptr<RankSetting> NewRankSetting() { return std::make_unique<RankSetting>(); }

RankDlgBase::RankDlgBase(Gen& layer, const FontInfo& titleStyle, const FontInfo& itemStyle,
                         RankDialogHooks hooks, bool polygonDialog, int styleButtonId, QWidget* parent)
    : QDialog(parent),
      layer_(layer),
      hooks_(std::move(hooks)),
      polygonDialog_(polygonDialog),
      savedDraw_(layer.GetDrawSettings()),
      titleStyle_(titleStyle),
      itemStyle_(itemStyle) {
  // Must precede the next line, which dereferences the layer's setting. The saved record is a
  // separate copy, so later changes to the layer's setting do not alter what Cancel restores.
  layer_.EnsureRankSetting();
  savedRank_ = std::make_unique<RankSetting>(*layer_.GetRankSetting());
  setFont(PointFont(kFaceUiGothic, 9));

  styleLabel_ = new QLabel(this);
  styleLabel_->setObjectName(Number(kStyleLabel));
  styleCombo_ = new QComboBox(this);
  styleCombo_->setObjectName(Number(kStyleCombo));
  // The polygon dialog is tested before the layer's geometry, and later methods repeat this order.
  // Only the point branch creates mark_, and ShowStyle and ReadStyle test that pointer to tell
  // points from lines.
  if (polygonDialog_) {
    styleLabel_->setText(QStringLiteral("塗り"));
    brushes_.Fill(styleCombo_);
    borderCombo_ = new QComboBox(this);
    borderCombo_->setObjectName(Number(kBorderCombo));
    borders_.Fill(borderCombo_);
    borderColour_ = new ColorButton(this);
    borderColour_->setObjectName(Number(styleButtonId));
  } else if (IsPointLayer()) {
    styleLabel_->setText(QStringLiteral("記号"));
    mark_ = new MarkButton(this);
    mark_->setObjectName(Number(styleButtonId));
    styleCombo_->hide();
  } else {
    styleLabel_->setText(QStringLiteral("線種"));
    lineStyles_.Fill(styleCombo_);
  }

  opacityGroup_ = new QGroupBox(QStringLiteral("透明度"), this);
  opacityGroup_->setObjectName(Number(kOpacityGroup));
  slider_ = new QSlider(Qt::Horizontal, opacityGroup_);
  slider_->setObjectName(Number(kOpacitySlider));
  slider_->setRange(0, kSliderMax);
  slider_->setPageStep(kSliderPage);
  slider_->setSingleStep(kSliderLine);
  auto* sliderBox = new QVBoxLayout(opacityGroup_);
  sliderBox->addWidget(slider_);
  // Point marks are always drawn opaque.
  if (IsPointLayer() && !polygonDialog_) opacityGroup_->hide();
  // The slider runs from opaque to transparent, so position 55 means opacity 200. Moving it only
  // updates the display; the layer changes on release.
  connect(slider_, &QSlider::valueChanged, this, [this](int position) { ShowOpacity(255 - position); });
  connect(slider_, &QSlider::sliderReleased, this, [this] { OnSliderReleased(); });

  unmatch_ = new QCheckBox(QStringLiteral("マッチしないデータも表示"), this);
  unmatch_->setObjectName(Number(kUnmatchBox));
}

RankDlgBase::~RankDlgBase() = default;

bool RankDlgBase::IsPointLayer() const { return layer_.GeometryKind() == kKindPoint; }
bool RankDlgBase::IsLineLayer() const { return layer_.GeometryKind() == kKindLine; }

std::unique_ptr<RankSetting> RankDlgBase::StartRecord(std::int32_t method) const {
  auto record = NewRankSetting();
  record->SetDefaults(layer_.GeometryKind() == kKindPolygon);
  const RankSetting& current = *layer_.GetRankSetting();
  // Settings of another method are not carried over: the record then keeps its defaults and takes
  // only the source table from the layer.
  if (current.type == method) *record = current;
  record->src = current.src;
  return record;
}

std::string RankDlgBase::FieldName(int src, int item) const {
  // A negative item means that no field is chosen and gives an empty name.
  if (item < 0) return {};
  // Keys of the attribute table are numbered as its list columns (the user id first, the
  // styles and measures after the attribute texts), as the field picker shows them.
  if (src != RankSetting::kFromJoinedTable) return layer_.GetColumnName(item);
  return layer_.GetFieldName(true, item);
}

void RankDlgBase::ShowStyle(const RankSetting& record) {
  if (polygonDialog_) {
    // A code outside the list shows no selection, which ReadStyle turns into 0.
    styleCombo_->setCurrentIndex(record.style >= 0 && record.style < styleCombo_->count() ? record.style : -1);
    borderCombo_->setCurrentIndex(record.style2 >= 0 && record.style2 < borderCombo_->count() ? record.style2 : -1);
    borderColour_->SetColour(record.color2);
  } else if (mark_ != nullptr) {
    mark_->SetCode(record.style);
  } else {
    styleCombo_->setCurrentIndex(lineStyles_.FindCode(record.style));
  }
  if (!IsPointLayer() || polygonDialog_) {
    // Keeps valueChanged from firing, so filling the controls does not call ShowOpacity.
    const QSignalBlocker quiet(slider_);
    // Clamps to what the slider can show: alpha 200 gives position 55, and anything above 255
    // gives 0.
    slider_->setValue(255 - std::clamp(record.alpha, 255 - kSliderMax, 255));
  }
}

int RankDlgBase::Opacity() const {
  // The slider is hidden for point marks, so its position is ignored.
  if (IsPointLayer() && !polygonDialog_) return RankSetting::kOpaque;
  return 255 - slider_->value();
}

// The reverse of ShowStyle. It sets only the style fields and alpha, and leaves the rest of the
// record to the caller. With nothing selected, polygon styles become 0 and a line style 1.
void RankDlgBase::ReadStyle(RankSetting& record) const {
  if (polygonDialog_) {
    record.style = styleCombo_->currentIndex() >= 0 ? styleCombo_->currentData().toInt() : 0;
    record.style2 = borderCombo_->currentIndex() >= 0 ? borderCombo_->currentData().toInt() : 0;
    record.color2 = borderColour_->GetColour();
  } else if (mark_ != nullptr) {
    record.style = mark_->GetCode();
  } else {
    record.style = styleCombo_->currentIndex() >= 0 ? styleCombo_->currentData().toInt() : 1;
  }
  record.alpha = Opacity();
}

bool RankDlgBase::ApplyToLayer(const RankSetting& record) {
  DrawSetting shown = layer_.GetDrawSettings();
  shown.thematicFlags |= DrawSetting::kClassesShown;
  bool changed = layer_.SetDrawSettings(shown);
  // The call stands left of || so that it runs even when changed is already true; swapping the
  // operands would skip it.
  changed = layer_.SetRankSetting(record) || changed;
  // Comes last because the objects' classes have to be looked up under the setting just stored.
  changed = layer_.UpdateThematicValues() || changed;
  return changed;
}

void RankDlgBase::Repaint() {
  if (hooks_.repaint) hooks_.repaint(layer_);
}

void RankDlgBase::OnPreview() {
  auto record = NewRankSetting();
  if (!ReadSettings(*record)) return;
  // Marks the layer as touched, so that Cancel restores it.
  ++applied_;
  ApplyToLayer(*record);
  Repaint();
}

void RankDlgBase::accept() {
  auto record = NewRankSetting();
  if (!ReadSettings(*record)) return;
  // Repaints only on a reported change, unlike the preview, which repaints each time. If
  // ReadSettings fails, the dialog stays open.
  if (ApplyToLayer(*record)) Repaint();
  QDialog::accept();
}

void RankDlgBase::reject() {
  // With nothing applied the layer still has its opening state and is left alone. Otherwise both
  // saved settings go back before the classes are looked up again. Escape ends here too.
  if (applied_ != 0) {
    bool changed = layer_.SetDrawSettings(savedDraw_);
    changed = layer_.SetRankSetting(*savedRank_) || changed;
    changed = layer_.UpdateThematicValues() || changed;
    if (changed) Repaint();
  }
  QDialog::reject();
}

void RankDlgBase::OnSliderReleased() {
  // While the layer does not show its classes, a new opacity waits for preview or OK.
  if ((layer_.GetDrawSettings().thematicFlags & DrawSetting::kClassesShown) == 0) return;
  if (!SliderMayApply()) return;
  auto record = NewRankSetting();
  if (!ReadSettings(*record)) return;
  // Opacity changes no object's class: the classes stay as they were looked up.
  layer_.SetRankSetting(*record);
  // Counted like a preview, so Cancel also takes back an opacity change.
  ++applied_;
  Repaint();
}

void RankDlgBase::OnLegendFonts() {
  CLegendFont fonts(titleStyle_, itemStyle_, this);
  if (fonts.exec() != QDialog::Accepted) return;
  // Replaces the dialog's own styles only; the layer is neither changed nor repainted here.
  titleStyle_ = fonts.TitleStyle();
  itemStyle_ = fonts.ItemStyle();
}

void RankDlgBase::OnSave() {
  auto record = NewRankSetting();
  // Saves what the controls show now, even if it was never applied to the layer.
  if (!ReadSettings(*record)) return;
  record->SaveSettingsFile(polygonDialog_);
}

void RankDlgBase::LoadFile(std::int32_t method) {
  auto record = NewRankSetting();
  if (!record->LoadSettingsFile()) return;
  if (record->type != method) {
    // The message names what the file holds, not what the dialog wants: a value-range dialog
    // refuses with "種別分け". The controls keep their settings.
    platform::Ui().Warning(method == RankSetting::kByValueRanges ? "色分け設定ファイルは、種別分けです。"
                                                                 : "色分け設定ファイルは、クラス分けです。",
                           true);
    return;
  }
  ApplySettings(*record);
}
