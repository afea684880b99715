/*
 * Merges the switches of several layers into four check boxes and spreads a decision over all of
 * them. The constructor asks IsOn for each layer's vote and shows a partial state where votes
 * differ; Apply later treats that state as "leave alone". Flag words are read and written with the
 * disp_gen functions of the single-layer dialog. The layers are held as plain pointers that this
 * class does not delete, so they must outlive the dialog.
 */
#include "layers/ui/CDispGenGrpDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "draw/controls/ui/DialogParts.h"
#include "layers/Gen.h"
#include "layers/ui/CDispGenDlg.h"

namespace {

using namespace disp_gen;

// The values index checks_ and the constructor's ids and texts arrays, so all of them must keep
// the same order.
enum Check { kShape, kLabel, kShapeRange, kLabelRange };

// Whether a setting is on in a layer's record; none when the layer does not count for it
// (text layers have no shape or label switch of their own here).
std::optional<bool> IsOn(Check which, const DrawSetting& s, int kind) {
  // KindFlags hands out a writable pointer and s is const, so the word is read from a copy.
  DrawSetting copy = s;
  const std::int32_t* word = KindFlags(copy, kind);
  switch (which) {
    case kShape:
      if (word == nullptr || kind == kKindText) return std::nullopt;
      // Either part of a polygon's shape counts as shown.
      return (*word & ShapeMask(kind)) != 0;
    case kLabel:
      if (word == nullptr || kind == kKindText) return std::nullopt;
      return (*word & DrawSetting::kLabelBit) != 0;
    // The range switches do not depend on the flag word, so here layers of any kind have a vote,
    // texts included.
    case kShapeRange: return s.shapeRangeOn != 0;
    case kLabelRange: return s.labelRangeOn != 0;
  }
  // Reached only with a value outside the four enumerators.
  return std::nullopt;
}

}  // namespace

CDispGenGrpDlg::CDispGenGrpDlg(QWidget* parent, std::vector<Gen*> layers,
                               std::optional<std::string> title, DispDialogHooks hooks)
    : QDialog(parent), layers_(std::move(layers)), hooks_(std::move(hooks)) {
  setObjectName(Number(kTemplateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(QStringLiteral("ユーザレイヤ"));
  if (title) setWindowTitle(FromUtf8(*title));

  const int ids[4] = {1021, 1022, 1023, 1024};
  const char* const texts[4] = {"形状", "属性", "形状", "属性"};
  for (int i = 0; i < 4; ++i) {
    checks_[i] = new QCheckBox(QString::fromUtf8(texts[i]), this);
    checks_[i]->setObjectName(Number(ids[i]));
    bool anyOn = false;
    bool anyOff = false;
    for (const Gen* layer : layers_) {
      const std::optional<bool> on =
          IsOn(static_cast<Check>(i), layer->GetDrawSettings(), layer->GeometryKind());
      // A layer without a vote affects neither flag, so it cannot make the box undetermined.
      if (!on) continue;
      (*on ? anyOn : anyOff) = true;
    }
    // Votes of on, off and none give a partial box; on and none give a ticked one. If no layer
    // votes, as with an empty list, anyOn stays false and the box is unticked.
    if (anyOn && anyOff) {
      checks_[i]->setTristate(true);
      checks_[i]->setCheckState(Qt::PartiallyChecked);
    } else {
      checks_[i]->setChecked(anyOn);
    }
  }
  textStyle_ = NumberedButton(QStringLiteral("文字設定"), 1071, this);
  // An empty list has to disable the button because the text style is taken from the first layer.
  textStyle_->setEnabled(static_cast<bool>(hooks_.textStyle) && !layers_.empty());

  auto* shown = new QGroupBox(this);
  auto* shownRow = new QHBoxLayout(shown);
  shownRow->addWidget(checks_[kShape]);
  shownRow->addWidget(checks_[kLabel]);
  shownRow->addWidget(textStyle_);
  auto* ranges = new QGroupBox(this);
  auto* rangeRow = new QHBoxLayout(ranges);
  rangeRow->addWidget(checks_[kShapeRange]);
  rangeRow->addWidget(checks_[kLabelRange]);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(shown);
  layout->addWidget(ranges);

  for (QCheckBox* check : checks_) {
    connect(check, &QCheckBox::clicked, this, [this] { Apply(); });
  }
  connect(textStyle_, &QPushButton::clicked, this, [this] { OnTextStyle(); });
}

// Runs after a click on any of the boxes and writes all the decided ones, not just the clicked
// one. Boxes still partial are skipped for each layer.
void CDispGenGrpDlg::Apply() {
  // A box the user has decided is a plain two-state box from now on.
  for (QCheckBox* check : checks_) {
    // A click takes a partial box to checked; left in three-state mode, further clicks would cycle
    // it back to undetermined.
    if (check->isTristate() && check->checkState() != Qt::PartiallyChecked) {
      check->setTristate(false);
    }
  }
  const Qt::CheckState shape = checks_[kShape]->checkState();
  const Qt::CheckState label = checks_[kLabel]->checkState();
  for (Gen* layer : layers_) {
    DrawSetting s = layer->GetDrawSettings();
    const int kind = layer->GeometryKind();
    std::int32_t* word = KindFlags(s, kind);
    if (word != nullptr && kind != kKindText) {
      // Ticking shape sets both polygon bits, so a polygon word of 1 becomes 3, while a partial
      // box would leave it at 1.
      if (shape != Qt::PartiallyChecked) SetShapeShown(*word, kind, shape == Qt::Checked);
      if (label != Qt::PartiallyChecked) SetLabelShown(*word, label == Qt::Checked);
    }
    if (checks_[kShapeRange]->checkState() != Qt::PartiallyChecked) {
      s.shapeRangeOn = checks_[kShapeRange]->isChecked() ? 1 : 0;
    }
    if (checks_[kLabelRange]->checkState() != Qt::PartiallyChecked) {
      s.labelRangeOn = checks_[kLabelRange]->isChecked() ? 1 : 0;
    }
    // Each layer is compared and repainted on its own, so those that already had the chosen values
    // cause no repaint.
    if (layer->SetDrawSettings(s) && hooks_.repaint) hooks_.repaint(*layer);
  }
}

void CDispGenGrpDlg::OnTextStyle() {
  if (!hooks_.textStyle || layers_.empty()) return;
  // Shared by change and reset. The reset callback captures a copy, since this local is gone once
  // the method returns.
  auto storeAll = [this](const FontInfo& style) {
    for (Gen* layer : layers_) {
      if (layer->SetLabelTextStyle(style) && hooks_.repaint) hooks_.repaint(*layer);
    }
  };
  DispDialogHooks::TextStyleEdit edit;
  edit.change = storeAll;
  edit.reset = [this, storeAll] {
    FontInfo style;
    style.SetDefaults();
    // The first layer's default font is used for all layers, so a reset gives them one common
    // style instead of each its own default.
    layers_.front()->GetDefaultLabelFont(style);
    storeAll(style);
  };
  edit.current = [this] { return layers_.front()->GetLabelTextStyle(); };
  hooks_.textStyle(this, layers_.front()->GetLabelTextStyle(), edit);
}
