/*
 * Fills the result window from the layer: Refresh either collects and sorts the rows anew or
 * filters those the model holds, then passes them to the model, applies the row states and centres
 * the map. The centring check box starts from the owner's other windows and is synchronised back
 * to them on a click.
 */
#include "attributes/ui/CFindListDlg.h"

#include <QCheckBox>
#include <QTableView>

#include "attributes/AttrListSort.h"
#include "attributes/ui/AttrListModel.h"
#include "attributes/ui/DataWindowHost.h"
#include "attributes/ui/GenDataWindows.h"
#include "layers/Gen.h"

namespace {

constexpr int kMinWidth = 200;
constexpr int kMinHeight = 120;
// Of these 26 pixels 3 lie above the list and 23 below, which leaves a gap of 3 over the check
// box, whose top is 20 from the bottom.
constexpr int kListLeftover = 26;
constexpr int kCheckX = 6;
constexpr int kCheckFromBottom = 20;
constexpr int kCheckWidth = 180;
constexpr int kCheckHeight = 20;

}  // namespace

CFindListDlg::CFindListDlg(DataWindowHost& host, Gen& layer, GenDataWindows& owner, QWidget* parent)
    : AttrListWindow(host, layer, owner, parent) {
  setObjectName(QString::number(kTemplateId));
  setMinimumSize(kMinWidth, kMinHeight);
  if (QWidget* main = host.MainWindow()) setWindowIcon(main->windowIcon());
  setWindowTitle(QString::fromStdString(layer.DisplayName()));
  QCheckBox* centre = AddCheckBox(kCentreCheck, "選択データを画面中央に表示");
  centre->setChecked(owner.IsCheckedInOtherWindow(this, kCentreCheck));
  // Qt emits clicked for the user's action but not for setChecked, so a state set by code is not
  // sent round again.
  connect(centre, &QCheckBox::clicked, this, [this, centre] {
    owner_.SyncCheckButton(this, kCentreCheck, centre->isChecked());
    List()->setFocus();
    if (centre->isChecked()) CentreOnSelection();
  });
  const AttrListWindowSize size = AttrListInitialSize(layer);
  PlaceFirst(size.width, size.height);
}

bool CFindListDlg::Refresh(bool rebuild) {
  std::vector<AttrListEntry> rows;
  if (rebuild) {
    CollectListEntries(layer_, true, rows);
    SortListRows(layer_, rows, SortColumn(), Ascending());
  } else {
    // Works on copies of the present rows in their present order, so the survivors need no new
    // sort.
    for (AttrListEntry row : Model().Rows()) {
      const int state = layer_.GetObjectState(row.objectIndex);
      if (state == kStateDeleted || row.objectIndex < 1 || row.objectIndex > layer_.ObjectRecordCount()) continue;
      row.selected = state == kStateSelected ? 1 : 0;
      rows.push_back(row);
    }
  }
  Model().ResetRows(std::move(rows));
  ApplyRowStates();
  return CentreOnSelection();
}

void CFindListDlg::LayOut(int width, int height) {
  List()->setGeometry(2, 3, width - 4, height - kListLeftover);
  if (QCheckBox* box = CheckBox(kCentreCheck)) {
    box->setGeometry(kCheckX, height - kCheckFromBottom, kCheckWidth, kCheckHeight);
  }
}
