#include "attributes/ui/GenDataWindows.h"

#include <QCheckBox>

#include <vector>

#include "attributes/ListWindowLine.h"
#include "attributes/ui/AttrListModel.h"
#include "attributes/ui/CAtrListDlg.h"
#include "attributes/ui/CCsvListDlg.h"
#include "attributes/ui/CFindListDlg.h"
#include "attributes/ui/DataWindowHost.h"
#include "draw/GenDraw.h"
#include "layers/Gen.h"
#include "platform/ui/WindowUtil.h"

namespace {

void ShowOrActivate(QWidget& window) {
  if (window.isVisible()) {
    window.raise();
    window.activateWindow();
    return;
  }
  window.show();
}

}  // namespace

GenDataWindows::GenDataWindows(DataWindowHost& host, Gen& layer, GenDraw& drawer)
    : host_(host), layer_(layer), drawer_(drawer) {}

GenDataWindows::~GenDataWindows() {
  // The main window may have taken them down first; the guarded pointers know.
  delete attrList_.data();
  delete findList_.data();
  delete csvList_.data();
}

CAtrListDlg* GenDataWindows::AttrList() const { return attrList_.data(); }
CFindListDlg* GenDataWindows::FindList() const { return findList_.data(); }
CCsvListDlg* GenDataWindows::CsvList() const { return csvList_.data(); }

std::vector<AttrListWindow*> GenDataWindows::Windows() const {
  std::vector<AttrListWindow*> out;
  if (attrList_ != nullptr) out.push_back(attrList_.data());
  if (findList_ != nullptr) out.push_back(findList_.data());
  return out;
}

void GenDataWindows::ShowAttrList(bool activate) {
  if (attrList_ == nullptr) attrList_ = new CAtrListDlg(host_, layer_, *this, host_.MainWindow());
  attrList_->Refresh();
  if (activate) ShowOrActivate(*attrList_);
}

void GenDataWindows::ShowFindList() {
  if (findList_ == nullptr) findList_ = new CFindListDlg(host_, layer_, *this, host_.MainWindow());
  findList_->Refresh(true);
  ShowOrActivate(*findList_);
}

QWidget* GenDataWindows::ShowJoinedCsvRows(const std::vector<AttrListRow>& rows) {
  if (layer_.GetJoinedRowCount() == 0) return nullptr;
  if (csvList_ == nullptr) csvList_ = new CCsvListDlg(host_, layer_, *this, host_.MainWindow());
  csvList_->ShowRowsFrom(rows);
  ShowOrActivate(*csvList_);
  return csvList_.data();
}

void GenDataWindows::ShowJoinedCsvList() {
  if (layer_.GetJoinedRowCount() == 0) return;
  if (csvList_ == nullptr) csvList_ = new CCsvListDlg(host_, layer_, *this, host_.MainWindow());
  csvList_->Refresh();
  ShowOrActivate(*csvList_);
}

void GenDataWindows::ShowSelectionData() {
  std::vector<int> selected;
  const int n = layer_.GetSelectedIndices(selected);
  if (n >= 1 && IsAttrListVisible()) return;
  ShowAttrList(true);
}

void GenDataWindows::HideWindows() {
  for (AttrListWindow* window : Windows()) {
    if (window->isVisible()) window->hide();
  }
  if (csvList_ != nullptr && csvList_->isVisible()) csvList_->hide();
}

int GenDataWindows::RefreshWindows(QWidget* sender) {
  int refreshed = 0;
  if (attrList_ != nullptr && attrList_->isVisible() && attrList_.data() != sender) {
    attrList_->Refresh();
    ++refreshed;
  }
  if (findList_ != nullptr && findList_->isVisible() && findList_.data() != sender) {
    findList_->Refresh(false);
    ++refreshed;
  }
  if (csvList_ != nullptr && csvList_->isVisible() && csvList_.data() != sender) {
    csvList_->Refresh();
    ++refreshed;
  }
  if (sender != nullptr) sender->activateWindow();
  return refreshed;
}

void GenDataWindows::MoveWindows(int dx, int dy) {
  for (AttrListWindow* window : Windows()) {
    window->move(platform::ClampRectToVirtualScreen(window->frameGeometry().translated(dx, dy)).topLeft());
  }
  if (csvList_ != nullptr) {
    csvList_->move(platform::ClampRectToVirtualScreen(csvList_->frameGeometry().translated(dx, dy)).topLeft());
  }
}

bool GenDataWindows::IsAttrListVisible() const { return attrList_ != nullptr && attrList_->isVisible(); }

bool GenDataWindows::AttrListRows(std::vector<AttrListRow>& rows) const {
  rows.clear();
  if (!IsAttrListVisible()) return false;
  const Gen& layer = attrList_->Layer();
  for (const AttrListEntry& entry : attrList_->Model().Rows()) {
    AttrListRow row;
    row.row = static_cast<std::int32_t>(rows.size()) + 1;
    row.objectIndex = entry.objectIndex;
    row.selected = entry.selected;
    row.attributes = layer.GetAttributes(entry.objectIndex);
    rows.push_back(row);
  }
  return true;
}
bool GenDataWindows::IsFindListVisible() const { return findList_ != nullptr && findList_->isVisible(); }
bool GenDataWindows::IsDataWindowVisible() const { return IsAttrListVisible(); }

bool GenDataWindows::IsCheckedInOtherWindow(const QWidget* sender, int id) const {
  for (AttrListWindow* window : Windows()) {
    if (window == sender) continue;
    const QCheckBox* box = window->CheckBox(id);
    if (box != nullptr && box->isChecked()) return true;
  }
  if (csvList_ != nullptr && csvList_.data() != sender) {
    const QCheckBox* box = csvList_->CheckBox(id);
    if (box != nullptr && box->isChecked()) return true;
  }
  return false;
}

void GenDataWindows::SyncCheckButton(const QWidget* sender, int id, bool on) {
  for (AttrListWindow* window : Windows()) {
    if (window == sender) continue;
    if (QCheckBox* box = window->CheckBox(id)) box->setChecked(on);
  }
  if (csvList_ != nullptr && csvList_.data() != sender) {
    if (QCheckBox* box = csvList_->CheckBox(id)) box->setChecked(on);
  }
}

void GenDataWindows::SetSelectedOnlyDisplay(bool on) { drawer_.SetSelectedOnly(on); }

std::string GenDataWindows::SaveAttrListWindow() const {
  if (attrList_ == nullptr) return {};
  ListWindowLine line;
  attrList_->FillWorkFileLine(line);
  return FormatListWindowLine(kAtrListWndKey, line);
}

bool GenDataWindows::RestoreAttrListWindow(std::string_view values) {
  ListWindowLine line;
  if (!ReadListWindowLine(values, kAtrListWndMaxValues, kAtrListWndMinValuesAbove, line)) return false;
  ShowAttrList(false);
  if (line.hasSort) attrList_->SetSort(line.sortColumn, line.ascending != 0);
  if (line.hasChecks) {
    if (line.check1021 != 0) SyncCheckButton(nullptr, AttrListWindow::kInfoWindowCheck, true);
    if (line.check1022 != 0) SyncCheckButton(nullptr, AttrListWindow::kCentreCheck, true);
  }
  const QRect client(line.left, line.top, line.right - line.left, line.bottom - line.top);
  QRect frame = client;
  if (QWidget* main = host_.MainWindow()) {
    frame = platform::GetClampedWindowRect(main, client);
  } else {
    frame = platform::ClampRectToVirtualScreen(client);
  }
  const QSize decoration = attrList_->frameGeometry().size() - attrList_->size();
  attrList_->move(frame.topLeft());
  attrList_->resize(frame.size() - decoration);
  attrList_->setVisible(line.visible != 0);
  attrList_->SetColumnLayout(line.widths, line.order);
  return true;
}
