/*
 * Shows the user layers with a check mark for read-only and applies each change of a mark at once,
 * without an OK button. Refresh rebuilds the rows from the document whenever layers, title or edit
 * layer change, and OnCheckChanged carries the marks back to the layers. The rows hold raw layer
 * pointers, which is why a change of the layer list must lead to a refresh.
 */
#include "app/ui/CLayerSetDlg.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "app/document/CKivDoc.h"
#include "app/document/DocLayerWindows.h"
#include "app/document/UserLayerManager.h"
#include "draw/controls/ui/CheckListBox.h"
#include "layers/KivData.h"
#include "platform/UiServices.h"

namespace {

constexpr int kMinWidth = 125;
constexpr int kMinHeight = 120;

// A layer of kind 30 to 34 counts as a group only if it has members; an empty one is still listed.
bool IsGroupEntry(const KivData& layer) {
  const int kind = layer.DataKind();
  return kind >= 30 && kind <= 34 && !layer.Members().empty();
}

}  // namespace

CLayerSetDlg::CLayerSetDlg(CKivDoc& doc, QWidget* parent) : QWidget(parent, Qt::Tool), doc_(doc) {
  setObjectName("304");
  setWindowTitle(QStringLiteral("読み取り専用レイヤの設定"));
  setMinimumSize(kMinWidth, kMinHeight);
  resize(250, 400);
  list_ = new CheckListBox(this);
  list_->setObjectName("1011");
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  connect(list_, &CheckListBase::CheckChanged, this, [this] { OnCheckChanged(); });
  connect(&doc_, &CKivDoc::DocumentChanged, this, [this](unsigned what, const FRECT&) {
    if ((what & (CKivDoc::kChangeLayers | CKivDoc::kChangeTitle | CKivDoc::kChangeEditLayer)) != 0) {
      Refresh();
    }
  });
  Refresh();
}

void CLayerSetDlg::Refresh() {
  list_->clear();
  const LayerList& layers = doc_.Users().Layers();
  // Counts down with an unsigned index: three layers give 2, 1, 0, and an empty list gives no
  // pass.
  for (std::size_t i = layers.size(); i-- > 0;) {
    const KivData& layer = *layers[i];
    if (IsGroupEntry(layer)) continue;
    const int item = list_->AddString(layer.DisplayName());
    list_->SetCheck(item, layer.IsReadOnly() ? 1 : 0);
    list_->SetItemData(item, &layer);
  }
}

void CLayerSetDlg::OnCheckChanged() {
  for (int i = 0; i < list_->count(); ++i) {
    auto* layer = const_cast<KivData*>(static_cast<const KivData*>(list_->GetItemData(i)));
    if (layer == nullptr) continue;
    const bool wanted = list_->GetCheck(i) == 1;
    // The handler is not told which row changed, so it compares the rows with their layers and
    // skips those that already agree.
    if (wanted == layer->IsReadOnly()) continue;
    // Only lifting the protection needs the file test; setting read-only is possible even while
    // the file is in use.
    if (wanted || !layer->IsFileInUse(layer->PathName())) {
      layer->SetReadOnly(wanted);
    } else {
      // Another program holds the file: the layer stays read-only.
      platform::Ui().Warning("他のプログラムによって上書き禁止でファイルが開かれています。", false);
      list_->SetCheck(i, 1);
    }
  }
  doc_.LayerWindows().RefreshSnapWindow();
  doc_.SetDefaultTool();
}

void CLayerSetDlg::closeEvent(QCloseEvent* event) {
  // Closing only hides the window, so it stays connected to the document and its list is current
  // when it is shown again.
  event->ignore();
  hide();
}
