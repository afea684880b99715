/*
 * Shows one layer's objects as a sortable list and carries its selection on to information
 * windows, link files and the map. Refresh is the main path: collect, sort, hand to the model,
 * mark the selected rows, then open windows and links for them. Single clicks and check boxes
 * reach the same effects through OnRowSelected and OnCheckClicked. These paths share
 * linkedObjects_, which keeps a refresh from opening the link of a still selected object again.
 * The context menu fixes its rows in chosen_ while it is built, and the record commands in
 * OnCommand act on them later.
 */
#include "attributes/ui/CAtrListDlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QTableView>

#include "attributes/AttrListSort.h"
#include "attributes/ui/AttrListModel.h"
#include "attributes/ui/DataWindowHost.h"
#include "attributes/ui/GenDataWindows.h"
#include "common/FileUtil.h"
#include "layers/Gen.h"
#include "platform/Clipboard.h"

namespace {

// The clipboard format whose presence enables the paste command of the context menu.
constexpr const char* kRecordFormat = "GEN_ATR";

// Steps of the cascade of attribute lists over one another.
constexpr int kCascadeDx = 10;
constexpr int kCascadeDy = 20;

// Check boxes: height, and their places by client width (x, y from the bottom, width) with
// the list height left over; rows of the layout table below.
constexpr int kCheckHeight = 20;
struct CheckPlace {
  int x;
  int fromBottom;
  int width;
};
struct LayoutRow {
  int minWidth;  // the row applies from this client width on
  int listLeftover;
  CheckPlace places[5];  // 1021 to 1025
};
// Widest layout first: LayOut takes the first row whose minWidth fits, so the rows must stay in
// descending order and end with 0.
constexpr LayoutRow kLayouts[] = {
    {750, 26, {{6, 20, 130}, {138, 20, 170}, {310, 20, 160}, {472, 20, 160}, {634, 20, 120}}},
    {630, 46, {{6, 40, 130}, {138, 40, 170}, {310, 40, 160}, {472, 40, 160}, {6, 20, 130}}},
    {470, 46, {{6, 40, 130}, {138, 40, 170}, {310, 40, 160}, {6, 20, 160}, {168, 20, 130}}},
    {330, 66, {{6, 60, 130}, {138, 60, 170}, {6, 40, 160}, {168, 40, 160}, {6, 20, 130}}},
    {0, 106, {{6, 100, 130}, {6, 80, 170}, {6, 60, 160}, {6, 40, 160}, {6, 20, 130}}},
};
constexpr int kMinWidth = 200;
// Even the narrowest layout then leaves the list 140 - 106 = 34 pixels of height.
constexpr int kMinHeight = 140;

}  // namespace

CAtrListDlg::CAtrListDlg(DataWindowHost& host, Gen& layer, GenDataWindows& owner, QWidget* parent)
    : AttrListWindow(host, layer, owner, parent) {
  setObjectName(QString::number(kTemplateId));
  setMinimumSize(kMinWidth, kMinHeight);
  if (QWidget* main = host.MainWindow()) setWindowIcon(main->windowIcon());
  const int ids[] = {kInfoWindowCheck, kCentreCheck, kSelectedOnlyCheck, kSelectedOnlyDisplayCheck, kOpenLinkCheck};
  const char* texts[] = {"情報ウィンドウの表示", "選択データを画面中央に表示", "選択データだけをリスト表示",
                         "選択データだけを画面表示", "リンクファイルを開く"};
  for (int k = 0; k < 5; ++k) {
    QCheckBox* box = AddCheckBox(ids[k], texts[k]);
    const int id = ids[k];
    // The signal is clicked, not toggled, because setChecked does not emit it: states set from
    // code do not run OnCheckClicked.
    connect(box, &QCheckBox::clicked, this, [this, id] { OnCheckClicked(id); });
  }
  // In a text layer the two boxes are only hidden. They still exist, so CheckBox() can be used for
  // them without a null test.
  const bool texts5 = layer.GeometryKind() == kKindText;
  CheckBox(kInfoWindowCheck)->setVisible(!texts5);
  CheckBox(kOpenLinkCheck)->setVisible(!texts5);
  // The shared boxes start in the state the layer's other windows show, so a list made later
  // agrees with them.
  CheckBox(kInfoWindowCheck)->setChecked(owner.IsCheckedInOtherWindow(this, kInfoWindowCheck));
  CheckBox(kCentreCheck)->setChecked(owner.IsCheckedInOtherWindow(this, kCentreCheck));
  const AttrListWindowSize size = AttrListInitialSize(layer);
  // The first placement has to precede Cascade, which takes the current geometry as its starting
  // point.
  PlaceFirst(size.width, size.height);
  Cascade();
  UpdateCaption();
}

// Only an equal rectangle, size included, counts as taken. With lists of the same size at
// (100,100) and (110,120), a window starting at (100,100) ends at (120,140). The loop ends because
// each step moves on and the other windows are finite in number; without a main window there is no
// other limit.
void CAtrListDlg::Cascade() {
  const QWidget* main = host_.MainWindow();
  const QRect start = geometry();
  QRect r = start;
  const std::vector<const QWidget*> others = host_.OtherAttrListWindows(layer_);
  for (;;) {
    bool taken = false;
    for (const QWidget* other : others) taken = taken || other->geometry() == r;
    if (!taken) break;
    r.translate(kCascadeDx, kCascadeDy);
    if (main != nullptr) {
      const QRect client = main->geometry();
      if (r.left() + r.width() > client.left() + client.width() || r.top() + r.height() > client.top() + client.height()) {
        // Falls back to the start although another list stands there: overlapping is preferred to
        // leaving the main window.
        r = start;
        break;
      }
    }
  }
  setGeometry(r);
}

bool CAtrListDlg::Refresh() {
  std::vector<AttrListEntry> rows;
  CollectListEntries(layer_, selectedOnly_, rows);
  SortListRows(layer_, rows, SortColumn(), Ascending());
  Model().ResetRows(std::move(rows));
  ApplyRowStates();
  // Information windows open for every selected row; links only for the rows selected since
  // the last refresh, so that refreshes after edits do not open the same links again.
  std::set<int> selectedNow;
  // The layer kind is tested besides the box, since a text layer's hidden box can have been
  // checked from another window's state.
  const bool info = CheckBox(kInfoWindowCheck)->isChecked() && layer_.GeometryKind() != kKindText;
  const bool links = CheckBox(kOpenLinkCheck)->isChecked() && layer_.GeometryKind() != kKindText;
  for (const AttrListEntry& row : Model().Rows()) {
    if (row.selected == 0) continue;
    selectedNow.insert(row.objectIndex);
    if (info) host_.ShowInfoWindowFor(layer_, row.objectIndex);
    if (links && linkedObjects_.count(row.objectIndex) == 0) OpenLinkOf(row);
  }
  // With 3 and 5 remembered and 5 and 7 selected now, only the link of 7 was opened and the set
  // becomes 5 and 7. The set is replaced even while the link box is off; ticking the box later
  // opens the links in OnCheckClicked.
  linkedObjects_.swap(selectedNow);
  UpdateCaption();
  return CentreOnSelection();
}

void CAtrListDlg::UpdateCaption() {
  setWindowTitle(QString::fromStdString(FormatAttrListCaption(layer_, SelectedRowCount())));
}

// Does nothing for an object without a record or link text. It leaves linkedObjects_ alone, so
// each caller has to remember the object itself.
void CAtrListDlg::OpenLinkOf(const AttrListEntry& row) {
  const GENATR* record = layer_.GetAttributes(row.objectIndex);
  if (record == nullptr || record->fields[kAttrLinkFile].empty()) return;
  OpenLink(record->fields[kAttrLinkFile]);
}

void CAtrListDlg::OnRowSelected(const AttrListEntry& row) {
  if (layer_.GeometryKind() == kKindText) return;
  if (CheckBox(kInfoWindowCheck)->isChecked()) host_.ShowInfoWindowFor(layer_, row.objectIndex);
  if (CheckBox(kOpenLinkCheck)->isChecked()) {
    OpenLinkOf(row);
    // Remembered at once, or the next Refresh would take the row for a new selection and open its
    // link a second time.
    linkedObjects_.insert(row.objectIndex);
  }
}

void CAtrListDlg::AfterSync() {
  // The rows deselected from the list open their links again when selected later.
  for (const AttrListEntry& row : Model().Rows()) {
    if (row.selected == 0) linkedObjects_.erase(row.objectIndex);
  }
  host_.SendSelectedKeywords();
  UpdateCaption();
}

void CAtrListDlg::OnEscape() {
  AttrListWindow::OnEscape();
  // With the set empty, whatever is selected at the next refresh counts as newly selected.
  linkedObjects_.clear();
  hide();
}

// Boxes 1021, 1022 and 1024 are passed on to the layer's other windows; 1023 and 1025 affect this
// list alone.
void CAtrListDlg::OnCheckClicked(int id) {
  QCheckBox* box = CheckBox(id);
  if (box == nullptr) return;
  const bool on = box->isChecked();
  switch (id) {
    case kInfoWindowCheck:
      owner_.SyncCheckButton(this, id, on);
      List()->setFocus();
      if (on) {
        for (const AttrListEntry& row : Model().Rows()) {
          if (row.selected != 0) host_.ShowInfoWindowFor(layer_, row.objectIndex);
        }
      }
      break;
    case kCentreCheck:
      owner_.SyncCheckButton(this, id, on);
      List()->setFocus();
      if (on) CentreOnSelection();
      break;
    case kSelectedOnlyCheck:
      // Set before Refresh, which reads it to decide which objects to collect.
      selectedOnly_ = on;
      Refresh();
      List()->setFocus();
      break;
    case kSelectedOnlyDisplayCheck:
      owner_.SyncCheckButton(this, id, on);
      owner_.SetSelectedOnlyDisplay(on);
      host_.InvalidateLayer(layer_);
      break;
    case kOpenLinkCheck:
      List()->setFocus();
      // Ticking the box opens the link of every selected row, even one opened before, and
      // remembers them all so that the next refresh stays quiet.
      if (on) {
        for (const AttrListEntry& row : Model().Rows()) {
          if (row.selected == 0) continue;
          OpenLinkOf(row);
          linkedObjects_.insert(row.objectIndex);
        }
      }
      break;
    default: break;
  }
}

// --- Context menu ----------------------------------------------------------------------------

QMenu* CAtrListDlg::BuildContextMenu(const QPoint& listPos) {
  // chosen_ holds copies of the entries, so it stays usable when a refresh replaces the model's
  // rows before a command arrives.
  if (!ChooseMenuRows(Model().Rows(), *List(), listPos, chosen_)) return nullptr;
  const int selected = SelectedRowCount();
  auto* menu = new QMenu(this);
  menu->setTitle(QString::fromUtf8("属性のリスト"));
  const auto add = [&](int command, const char* text, bool enabled) {
    AddMenuCommand(*menu, command, text, enabled, this, [this](int chosen) { OnCommand(chosen); });
  };
  const bool readOnly = host_.IsReadOnly(layer_);
  const bool edit = host_.IsEditLayer(layer_);
  // Copying a record needs exactly one selected row, while pasting may go to several. Deleting
  // objects needs a writable edit layer; copying them needs only the edit layer.
  add(kCopyRecordCommand, "属性のコピー（レコード）", selected == 1);
  add(kPasteRecordCommand, "属性の貼り付け（レコード）", !readOnly && platform::HasClipboardFormat(kRecordFormat));
  menu->addSeparator();
  add(kDeleteObjectsCommand, "図形の削除", !readOnly && edit);
  add(kCopyObjectsCommand, "図形のコピー", edit);
  return menu;
}

void CAtrListDlg::OnContextMenu(const QPoint& pos) {
  if (QMenu* menu = BuildContextMenu(pos)) PopUpListMenu(menu, *List(), pos);
}

void CAtrListDlg::OnCommand(int command) {
  // Builds the full row when the command runs, so the attribute pointer is looked up afresh
  // instead of being kept since the menu opened.
  const auto rowOf = [this](const AttrListEntry& entry) {
    AttrListRow row;
    row.row = entry.row;
    row.objectIndex = entry.objectIndex;
    row.selected = entry.selected;
    row.attributes = layer_.GetAttributes(entry.objectIndex);
    layer_.GetObjectStyle(row);
    // A text layer's rows carry the object index as user id. This comes after GetObjectStyle so
    // that it has the last word.
    if (layer_.GeometryKind() == kKindText) row.userId = entry.objectIndex;
    return row;
  };
  switch (command) {
    case kCopyRecordCommand:
      if (!chosen_.empty()) layer_.CopyRecordToClipboard(rowOf(chosen_.front()));
      break;
    case kPasteRecordCommand: {
      if (chosen_.empty()) break;
      std::vector<AttrListRow> rows;
      for (const AttrListEntry& entry : chosen_) rows.push_back(rowOf(entry));
      // The host is told only when the paste reports success.
      if (layer_.PasteRecordFromClipboard(rows)) host_.AfterRecordPaste(layer_);
      break;
    }
    // This command and the next work on the selection and do not use chosen_.
    case kDeleteObjectsCommand: DeleteSelectedObjects(); break;
    case kCopyObjectsCommand: CopySelectedObjects(); break;
    default: break;
  }
}

// --- Layout ----------------------------------------------------------------------------------

void CAtrListDlg::LayOut(int width, int height) {
  // A client of 500 by 400 skips the rows for 750 and 630 and takes the one for 470. The list is
  // then 496 wide and 400 - 46 = 354 high, ending at 357, and the upper line of boxes starts at
  // 400 - 40 = 360.
  const LayoutRow* row = &kLayouts[0];
  for (const LayoutRow& candidate : kLayouts) {
    row = &candidate;
    if (width >= candidate.minWidth) break;
  }
  List()->setGeometry(2, 3, width - 4, height - row->listLeftover);
  const int ids[] = {kInfoWindowCheck, kCentreCheck, kSelectedOnlyCheck, kSelectedOnlyDisplayCheck, kOpenLinkCheck};
  for (int k = 0; k < 5; ++k) {
    const CheckPlace& p = row->places[k];
    if (QCheckBox* box = CheckBox(ids[k])) box->setGeometry(p.x, height - p.fromBottom, p.width, kCheckHeight);
  }
}
