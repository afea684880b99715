/*
 * Edits the drawing settings of one DXF layer while the dialog is open. The constructor fills the
 * controls from the layer and only then connects them; from there each change is written to the
 * layer at once. Every write reads the layer's current settings, replaces the parts shown here and
 * repaints through the hook if the layer reports a change. The dialog keeps no settings of its
 * own, so the layer must outlive it.
 */
#include "layers/ui/CDispDxfDlg.h"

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
#include "draw/ui/OverlayDialogParts.h"
#include "layers/dxf/Dxf.h"
#include "layers/ui/ScaleCombo.h"

namespace {

using overlay_dialog::MakeCheck;

constexpr std::int32_t kFiguresShown = 1;
constexpr std::int32_t kTextsShown = 8;
// This bit belongs to the text flags and the equal value below to the layer flags, so the two do
// not clash.
constexpr std::int32_t kOwnSize = 2;
constexpr std::int32_t kColourNumbers = 2;

// One list is built on first use and shared by later dialogs. Being static, it stays valid for
// controls that hold on to the reference.
const ComboLine& LineStyles() {
  static const ComboLine list;
  return list;
}

}  // namespace

CDispDxfDlg::CDispDxfDlg(QWidget* parent, Dxf& layer, DispDialogHooks hooks)
    : QDialog(parent), layer_(layer), hooks_(std::move(hooks)) {
  setObjectName(Number(kTemplateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(FromUtf8(layer.DisplayName()));
  const DrawSetting s = layer.GetDrawSettings();
  auto* layout = new QVBoxLayout(this);

  auto* shapes = new QGroupBox(QStringLiteral("図形のエンティティタイプ"), this);
  auto* shapeRows = new QGridLayout(shapes);
  int row = 0;
  for (const char* text : {"LINE（線分）", "POLYLINE（ポリライン）", "LWPOLYLINE（ライトウェイトポリライン）",
                           "ARC（円弧）", "CIRCLE（円）"}) {
    // The five labels take rows 0 to 4, which leaves row at 5 for the controls below them.
    shapeRows->addWidget(new QLabel(QString::fromUtf8(text), shapes), row++, 0, 1, 3);
  }
  figures_ = MakeCheck(shapes, 1021, QStringLiteral("図形"));
  figures_->setChecked((s.lineFlags & kFiguresShown) != 0);
  colour_ = overlay_dialog::MakeColour(shapes, 1071);
  colour_->SetColour(s.lineColor);
  style_ = overlay_dialog::MakeStyleList(shapes, 1281, LineStyles(), s.lineStyle);
  shapeRows->addWidget(figures_, row, 0);
  shapeRows->addWidget(colour_, row, 1);
  shapeRows->addWidget(style_, row, 2);
  layout->addWidget(shapes);

  auto* textGroup = new QGroupBox(QStringLiteral("文字のエンティティタイプ"), this);
  auto* textRows = new QGridLayout(textGroup);
  textRows->addWidget(new QLabel(QStringLiteral("TEXT（文字）"), textGroup), 0, 0, 1, 2);
  texts_ = MakeCheck(textGroup, 1022, QStringLiteral("文字"));
  texts_->setChecked((s.textFlags & kTextsShown) != 0);
  QPushButton* textStyle = NumberedButton(QStringLiteral("文字設定"), 1072, textGroup);
  // In a dialog, Enter presses an auto-default button. Without this, finishing a typed scale with
  // Enter could open the text settings.
  textStyle->setAutoDefault(false);
  // hooks_ must be used here, since the parameter was moved from in the initialiser list. Without
  // a hook the button stays disabled.
  textStyle->setEnabled(static_cast<bool>(hooks_.textStyle));
  textRows->addWidget(texts_, 1, 0);
  textRows->addWidget(textStyle, 1, 1);
  layout->addWidget(textGroup);

  colourNumbers_ = MakeCheck(this, 1023, QStringLiteral("図形・文字の色番号1-9を使用する"));
  colourNumbers_->setChecked((s.layerFlags & kColourNumbers) != 0);
  ownSize_ = MakeCheck(this, 1024, QStringLiteral("文字の高さ、回転、縦書きを使用する"));
  ownSize_->setChecked((s.textFlags & kOwnSize) != 0);
  layout->addWidget(colourNumbers_);
  layout->addWidget(ownSize_);

  // The maximum is passed before the minimum, the reverse of the order in CDispDenomiDlg.
  const ScaleRangeControls range = MakeScaleRangeGroup(this, 1025, 1231, 1232, s.shapeRangeOn == 1,
                                                      s.shapeRangeMax, s.shapeRangeMin);
  scaleRange_ = range.on;
  largest_ = range.largest;
  smallest_ = range.smallest;
  layout->addWidget(range.group);

  for (QCheckBox* check : {figures_, texts_, colourNumbers_, ownSize_, scaleRange_}) {
    // clicked, unlike toggled, is sent for the user's actions and not for setChecked, so setting a
    // box from code does not write to the layer.
    connect(check, &QCheckBox::clicked, this, [this] { ApplySettings(); });
  }
  connect(style_, &QComboBox::activated, this, [this] { ApplySettings(); });
  connect(colour_, &ColorButton::ColourChanged, this, [this] { ApplySettings(); });
  connect(textStyle, &QPushButton::clicked, this, [this] { OnTextStyle(); });
  ConnectScaleBoxes(this, range, [this](QComboBox* combo, double value) { StoreDenominator(combo, value); });
}

void CDispDxfDlg::ApplySettings() {
  // The settings are read afresh because the text dialog or a scale box may have changed them
  // since the constructor ran. Working from an old copy would undo those changes.
  DrawSetting s = layer_.GetDrawSettings();
  const std::int32_t figures = figures_->isChecked() ? kFiguresShown : 0;
  // One check box governs lines, circles and arcs alike. Each of the three flag words is replaced
  // as a whole, not merged.
  s.lineFlags = figures;
  s.circleFlags = figures;
  s.arcFlags = figures;
  s.lineColor = colour_->GetColour();
  s.lineStyle = overlay_dialog::SelectedStyle(style_);
  // The text flags are rebuilt from the two boxes: both checked give 10, the text box alone 8, the
  // size box alone 2.
  s.textFlags = texts_->isChecked() ? kTextsShown : 0;
  if (ownSize_->isChecked()) s.textFlags |= kOwnSize;
  // The layer flags hold other bits that must survive, so only this one is set or cleared: 5
  // becomes 7 when checked, and 7 becomes 5 when unchecked.
  s.layerFlags = colourNumbers_->isChecked() ? (s.layerFlags | kColourNumbers) : (s.layerFlags & ~kColourNumbers);
  s.shapeRangeOn = scaleRange_->isChecked() ? 1 : 0;
  // Nothing is repainted when the layer reports no change or when the caller gave no repaint hook.
  if (layer_.SetDrawSettings(s) && hooks_.repaint) hooks_.repaint(layer_);
}

void CDispDxfDlg::StoreDenominator(QComboBox* combo, double value) {
  // Only one denominator changes and the range switch stays as it is. Any box other than largest_
  // is taken to be the minimum.
  DrawSetting s = layer_.GetDrawSettings();
  (combo == largest_ ? s.shapeRangeMax : s.shapeRangeMin) = value;
  if (layer_.SetDrawSettings(s) && hooks_.repaint) hooks_.repaint(layer_);
}

// Typed and chosen values differ only in how the number is taken from the box; both end in
// StoreDenominator.
void CDispDxfDlg::OnScaleEdited(QComboBox* combo) { StoreDenominator(combo, TakeTypedDenominator(combo)); }

void CDispDxfDlg::OnScaleSelected(QComboBox* combo) { StoreDenominator(combo, ChosenDenominator(combo)); }

// Runs from the text button, which the constructor disables when there is no text style hook.
void CDispDxfDlg::OnTextStyle() { EditLabelTextStyle(this, layer_, hooks_, true); }
