/*
 * Edits the tooltip settings of several layers, one layer at a time, with the layer itself as the
 * only store. Choosing a layer reads its settings into the rows, and a click or an item choice
 * writes the whole set of rows back. CurrentLayer ties the index of the layer drop-down to
 * layers_, so the two must be filled in the same order. While the rows are being filled, loading_
 * keeps that read from setting off a write.
 */
#include "attributes/ui/CAttrTooltipDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "common/DataKinds.h"
#include "layers/KivData.h"

namespace {

// The dialog opens this far left of the pointer.
constexpr int kOpenLeftOfPointer = 80;

}  // namespace

CAttrTooltipDlg::CAttrTooltipDlg(const std::vector<KivData*>& layers, const KivData* editLayer,
                                 QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("情報ツールチップの設定"));
  setObjectName(QString::number(kTemplateId));
  for (KivData* layer : layers) {
    // Null entries are dropped here as well, so CurrentLayer returns null only when no layer is
    // chosen.
    if (layer != nullptr && layer->DataKind() != kDataKindUserGroup) layers_.push_back(layer);
  }
  auto* layout = new QVBoxLayout(this);
  auto* top = new QGridLayout;
  top->addWidget(new QLabel(QStringLiteral("レイヤ"), this), 0, 0);
  layerList_ = new QComboBox(this);
  layerList_->setObjectName(QString::number(kLayerList));
  int chosen = 0;
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    layerList_->addItem(QString::fromStdString(layers_[i]->DisplayName()));
    if (layers_[i] == editLayer) chosen = static_cast<int>(i);
  }
  top->addWidget(layerList_, 0, 1);
  layout->addLayout(top);
  auto* frame = new QGroupBox(QStringLiteral("表示項目"), this);
  auto* rows = new QGridLayout(frame);
  for (int r = 0; r < TooltipSettings::kRows; ++r) {
    const auto i = static_cast<std::size_t>(r);
    checks_[i] = new QCheckBox(frame);
    checks_[i]->setObjectName(QString::number(kFirstCheck + r));
    items_[i] = new QComboBox(frame);
    items_[i]->setObjectName(QString::number(kFirstItemList + r));
    for (const char* item : kItems) items_[i]->addItem(QString::fromUtf8(item));
    rows->addWidget(checks_[i], r, 0);
    rows->addWidget(items_[i], r, 1);
    connect(checks_[i], &QCheckBox::clicked, this, [this] { StoreLayerSettings(); });
    // Connected after the items were added: the first addItem moves the index from -1 to 0, which
    // would check the box and store.
    connect(items_[i], qOverload<int>(&QComboBox::currentIndexChanged), this, [this, i] {
      // LoadLayerSettings changes the rows one by one; a store in between would write a mix of two
      // layers' settings into the new layer.
      if (loading_) return;
      checks_[i]->setChecked(true);
      StoreLayerSettings();
    });
  }
  layout->addWidget(frame);
  layout->addWidget(new QLabel(QStringLiteral("注） 表示できる最大文字数は79です。"), this));
  // Set before the signal is connected, so the settings are loaded once, by the call at the end.
  layerList_->setCurrentIndex(chosen);
  connect(layerList_, qOverload<int>(&QComboBox::currentIndexChanged), this,
          [this] { LoadLayerSettings(); });
  move(QCursor::pos() - QPoint(kOpenLeftOfPointer, 0));
  LoadLayerSettings();
}

KivData* CAttrTooltipDlg::CurrentLayer() const {
  const int index = layerList_->currentIndex();
  if (index < 0 || index >= static_cast<int>(layers_.size())) return nullptr;
  return layers_[static_cast<std::size_t>(index)];
}

void CAttrTooltipDlg::LoadLayerSettings() {
  const KivData* layer = CurrentLayer();
  if (layer == nullptr) return;
  const TooltipSettings settings = layer->GetTooltipSettings();
  loading_ = true;
  for (std::size_t i = 0; i < checks_.size(); ++i) {
    const int item = settings.item[i];
    // An item number outside the list, below 0 or above 12, shows as an empty drop-down.
    items_[i]->setCurrentIndex(item >= 0 && item < static_cast<int>(kItems.size()) ? item : -1);
    checks_[i]->setChecked(settings.shown[i] != 0);
  }
  loading_ = false;
}

void CAttrTooltipDlg::StoreLayerSettings() {
  KivData* layer = CurrentLayer();
  if (layer == nullptr) return;
  TooltipSettings settings;
  settings.on = 0;
  for (std::size_t i = 0; i < checks_.size(); ++i) {
    settings.item[i] = items_[i]->currentIndex() >= 0 ? items_[i]->currentIndex() : TooltipSettings::kNoItem;
    // A row counts as shown only when its box is checked and its stored item is not negative; one
    // such row is enough to turn the whole tooltip on.
    settings.shown[i] = checks_[i]->isChecked() && settings.item[i] >= 0 ? 1 : 0;
    if (settings.shown[i] != 0) settings.on = 1;
  }
  layer->SetTooltipSettings(settings);
}
