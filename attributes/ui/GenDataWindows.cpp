/*
 * Manages the data windows of one layer: attribute list and card, find list, joined-table list and
 * card, and the two searches of the joined table. A window is made on first demand and then
 * reused, hidden or visible, until it is deleted; the guarded pointers turn null when a window
 * dies, so the methods test them before use. The Show methods fill a window before displaying it,
 * and RefreshWindows later updates the visible ones. Windows of the joined table are shown only
 * while the layer has joined rows. For the work file, SaveWindowLines writes one keyed line per
 * window and RestoreWindowLine sends each line back to the matching restore method.
 */
#include "attributes/ui/GenDataWindows.h"

#include <QCheckBox>

#include <cstdio>
#include <vector>

#include "attributes/ListWindowLine.h"
#include "attributes/ui/AttrListModel.h"
#include "attributes/ui/CAtrCardDlg.h"
#include "attributes/ui/CAtrListDlg.h"
#include "attributes/ui/CCsvCardDlg.h"
#include "attributes/ui/CCsvListDlg.h"
#include "attributes/ui/CFindListDlg.h"
#include "attributes/ui/DataWindowHost.h"
#include "common/CsvFields.h"
#include "common/Numbers.h"
#include "draw/GenDraw.h"
#include "layers/Gen.h"
#include "platform/ui/WindowUtil.h"

namespace {

// These keys are used both for writing and for reading the lines, so changing one makes lines
// already saved under the old key unreadable.
constexpr const char* kAtrCardWndKey = "AtrCardWnd";
constexpr const char* kCsvCardWndKey = "CsvCardWnd";
constexpr const char* kFindCsvWndKey = "FindCsvWndKey";
constexpr const char* kFindCsvNumWndKey = "FindCsvNumWndKey";
// Values looked at in the card and search-dialog lines.
constexpr int kShortLineMaxValues = 20;
// An exclusive bound: more than four values means at least the visible flag and four edges. The
// two check states are read only from seven values on.
constexpr int kAtrCardMinValuesAbove = 4;
constexpr int kAtrCardCheckValues = 7;
// Also exclusive: the sixth value, the number of column widths, must be there before it can be
// read.
constexpr int kCsvCardMinValuesAbove = 5;
// Inclusive, unlike the card bounds: a search line holds just the four edges.
constexpr int kSearchLineMinValues = 4;

void ShowOrActivate(QWidget& window) {
  if (window.isVisible()) {
    window.raise();
    window.activateWindow();
    return;
  }
  window.show();
}

bool Visible(const QWidget* window) { return window != nullptr && window->isVisible(); }

// The check boxes carry their control number as object name. A window without that box gives null,
// which the callers skip.
QCheckBox* CheckOf(QWidget* window, int id) {
  return window->findChild<QCheckBox*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

// Gives one number per split field, in order, so the callers' size checks count fields.
std::vector<int> ReadValues(std::string_view values, int maxValues) {
  std::vector<std::string> texts;
  SplitCsvLine(values, maxValues, texts);
  std::vector<int> out;
  out.reserve(texts.size());
  for (const std::string& text : texts) out.push_back(static_cast<int>(ReadLeadingInteger(text)));
  return out;
}

// Turns left, top, right, bottom into position and size: 10,20,310,220 becomes a rectangle 300
// wide and 200 high at (10,20). The caller must have checked that v holds four values from first
// on.
QRect RectOf(const std::vector<int>& v, std::size_t first) {
  return QRect(v[first], v[first + 1], v[first + 2] - v[first], v[first + 3] - v[first + 1]);
}

}  // namespace

GenDataWindows::GenDataWindows(DataWindowHost& host, Gen& layer, GenDraw& drawer)
    : host_(host), layer_(layer), drawer_(drawer) {}

GenDataWindows::~GenDataWindows() {
  // The main window may have taken them down first; the guarded pointers know.
  delete attrList_.data();
  delete attrCard_.data();
  delete findList_.data();
  CloseCsvWindows();
}

CAtrListDlg* GenDataWindows::AttrList() const { return attrList_.data(); }
CFindListDlg* GenDataWindows::FindList() const { return findList_.data(); }
CCsvListDlg* GenDataWindows::CsvList() const { return csvList_.data(); }
CAtrCardDlg* GenDataWindows::AttrCard() const { return attrCard_.data(); }
CCsvCardDlg* GenDataWindows::CsvCard() const { return csvCard_.data(); }

// Leaves out windows that do not exist but keeps hidden ones, so the shared check boxes stay in
// step in windows that are not on screen. The searches of the joined table are added only by
// AllWindows.
std::vector<QWidget*> GenDataWindows::ListAndCardWindows() const {
  std::vector<QWidget*> out;
  for (QWidget* w : {static_cast<QWidget*>(attrList_.data()), static_cast<QWidget*>(attrCard_.data()),
                     static_cast<QWidget*>(findList_.data()), static_cast<QWidget*>(csvList_.data()),
                     static_cast<QWidget*>(csvCard_.data())}) {
    if (w != nullptr) out.push_back(w);
  }
  return out;
}

std::vector<QWidget*> GenDataWindows::AllWindows() const {
  std::vector<QWidget*> out = ListAndCardWindows();
  if (findCsv_ != nullptr) out.push_back(findCsv_.data());
  if (findCsvNum_ != nullptr) out.push_back(findCsvNum_.data());
  return out;
}

// --- Showing ----------------------------------------------------------------------------------

void GenDataWindows::ShowAttrList(bool activate) {
  // With activate false the list is made and filled but its visibility is left alone; the restore
  // code uses this to set it up before placing it.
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
  // Without joined rows no window is made and the caller gets null. Otherwise the list is filled
  // from the caller's rows instead of by Refresh.
  if (layer_.GetJoinedRowCount() == 0) return nullptr;
  if (csvList_ == nullptr) csvList_ = new CCsvListDlg(host_, layer_, *this, host_.MainWindow());
  csvList_->ShowRowsFrom(rows);
  ShowOrActivate(*csvList_);
  return csvList_.data();
}

void GenDataWindows::ShowCsvList(bool activate) {
  // Returning here can leave csvList_ null, so a caller that goes on to use the list must test the
  // pointer.
  if (layer_.GetJoinedRowCount() == 0) return;
  if (csvList_ == nullptr) csvList_ = new CCsvListDlg(host_, layer_, *this, host_.MainWindow());
  csvList_->Refresh();
  if (activate) ShowOrActivate(*csvList_);
}

void GenDataWindows::ShowJoinedCsvList() { ShowCsvList(true); }

void GenDataWindows::ShowAttrCard(bool activate) {
  if (attrCard_ == nullptr) attrCard_ = new CAtrCardDlg(host_, layer_, *this, host_.MainWindow());
  attrCard_->Refresh();
  if (activate) ShowOrActivate(*attrCard_);
}

void GenDataWindows::ShowCsvCard(bool activate) {
  if (layer_.GetJoinedRowCount() == 0) return;
  if (csvCard_ == nullptr) csvCard_ = new CCsvCardDlg(host_, layer_, *this, host_.MainWindow());
  csvCard_->Refresh();
  if (activate) ShowOrActivate(*csvCard_);
}

void GenDataWindows::ShowSelectionData() {
  // For one selected object any visible list or card is enough. For two or more only a list
  // counts: with three objects selected and just a card open, a list is still brought up. With
  // nothing selected neither test applies and a list is shown or raised.
  const int n = layer_.GetSelectedCount(layer_.GeometryKind());
  if (n == 1 && IsDataWindowVisible()) return;
  if (n >= 2 && (IsAttrListVisible() || IsCsvListVisible())) return;
  if (layer_.GetJoinedRowCount() > 0) {
    ShowCsvList(true);
  } else {
    ShowAttrList(true);
  }
}

void GenDataWindows::HideWindows() {
  for (QWidget* window : {static_cast<QWidget*>(attrList_.data()), static_cast<QWidget*>(attrCard_.data()),
                          static_cast<QWidget*>(findList_.data()), static_cast<QWidget*>(csvList_.data()),
                          static_cast<QWidget*>(csvCard_.data()), findCsv_.data(), findCsvNum_.data()}) {
    // Hiding keeps the window object, so a later Show call reuses it.
    if (Visible(window)) window->hide();
  }
}

int GenDataWindows::RefreshWindows(QWidget* sender) {
  int refreshed = 0;
  // The sender is passed over, as are hidden windows, which the Show methods refresh when they are
  // next opened.
  const auto due = [sender](const QWidget* w) { return Visible(w) && w != sender; };
  if (due(attrList_.data())) {
    attrList_->Refresh();
    ++refreshed;
  }
  if (due(csvList_.data())) {
    csvList_->Refresh();
    ++refreshed;
  }
  if (due(findList_.data())) {
    findList_->Refresh(false);
    ++refreshed;
  }
  if (due(attrCard_.data())) {
    attrCard_->Refresh();
    ++refreshed;
  }
  if (due(csvCard_.data())) {
    csvCard_->Refresh();
    ++refreshed;
  }
  // Gives the activation back to the window that started the refresh; it is not part of the
  // returned count.
  if (sender != nullptr) sender->activateWindow();
  return refreshed;
}

void GenDataWindows::MoveWindows(int dx, int dy) {
  // Leaving early matters because the loop clamps: without it, a zero move could still shift a
  // window that reaches outside the screen.
  if (dx == 0 && dy == 0) return;
  for (QWidget* window : AllWindows()) {
    // Both frameGeometry and move work with the outer frame, so the title bar and borders do not
    // add an offset at each step. Hidden windows move along too.
    window->move(platform::ClampRectToVirtualScreen(window->frameGeometry().translated(dx, dy)).topLeft());
  }
}

bool GenDataWindows::IsPointInWindows(int x, int y) const {
  for (QWidget* window : AllWindows()) {
    if (platform::IsPointInWindow(window, QPoint(x, y))) return true;
  }
  return false;
}

// Deleting a null pointer does nothing, so any of the four may be absent. The deletion is
// immediate, so this must not be called while one of these windows is still running its own
// handler.
void GenDataWindows::CloseCsvWindows() {
  delete csvList_.data();
  delete csvCard_.data();
  delete findCsv_.data();
  delete findCsvNum_.data();
}

void GenDataWindows::RebuildTableWindows(const std::vector<int>* mapping) {
  // The card lists the fields once, when it is made; the searches name fields by number.
  delete csvCard_.data();
  delete findCsv_.data();
  delete findCsvNum_.data();
  if (CCsvListDlg* list = csvList_.data()) {
    // The list is the one window that can survive a change of fields. When it cannot rebuild its
    // columns it is deleted, and the next Show call makes a new one.
    if (!list->RebuildDbfColumns(mapping)) {
      delete list;
      return;
    }
    list->Refresh();
  }
}

bool GenDataWindows::IsAttrListVisible() const { return Visible(attrList_.data()); }
bool GenDataWindows::IsFindListVisible() const { return Visible(findList_.data()); }
bool GenDataWindows::IsCsvListVisible() const { return Visible(csvList_.data()); }
bool GenDataWindows::IsAttrCardVisible() const { return Visible(attrCard_.data()); }
bool GenDataWindows::IsCsvCardVisible() const { return Visible(csvCard_.data()); }
bool GenDataWindows::IsCsvSearchVisible(bool numeric) const { return Visible(CsvSearch(numeric)); }
// The find list and the joined-table searches do not count here, so an open search does not keep
// ShowSelectionData from opening a list.
bool GenDataWindows::IsDataWindowVisible() const {
  return IsAttrListVisible() || IsCsvListVisible() || IsAttrCardVisible() || IsCsvCardVisible();
}

bool GenDataWindows::AttrListRows(std::vector<AttrListRow>& rows) const {
  // Cleared before the visibility test, so a false result also leaves the caller with no rows.
  rows.clear();
  if (!IsAttrListVisible()) return false;
  const Gen& layer = attrList_->Layer();
  for (const AttrListEntry& entry : attrList_->Model().Rows()) {
    AttrListRow row;
    // Row numbers start at 1: the size is read before the row is added, so the first entry sees 0
    // and gets 1.
    row.row = static_cast<std::int32_t>(rows.size()) + 1;
    row.objectIndex = entry.objectIndex;
    row.selected = entry.selected;
    row.attributes = layer.GetAttributes(entry.objectIndex);
    rows.push_back(row);
  }
  return true;
}

// --- Search dialogs of the joined table --------------------------------------------------

void GenDataWindows::AdoptCsvSearch(bool numeric, QWidget* dialog) {
  // A reference to the member itself, so the assignment below replaces the stored pointer and not
  // a copy.
  QPointer<QWidget>& slot = numeric ? findCsvNum_ : findCsv_;
  // Handing over the dialog already held must not delete it. Any other pointer replaces the old
  // dialog, and null just removes it.
  if (slot.data() == dialog) return;
  delete slot.data();
  slot = dialog;
}

QWidget* GenDataWindows::CsvSearch(bool numeric) const { return numeric ? findCsvNum_.data() : findCsv_.data(); }

void GenDataWindows::ShowCsvSearch(bool numeric, const QRect* rect) {
  QWidget* dialog = CsvSearch(numeric);
  // A search that is already on screen is only raised; the rectangle is then ignored and the
  // window stays where the user has it.
  if (dialog != nullptr && dialog->isVisible()) {
    ShowOrActivate(*dialog);
    return;
  }
  if (dialog == nullptr) {
    // The command makes the dialog, hands it over and shows it.
    host_.RunViewCommand(numeric ? kCsvNumberSearchCommand : kCsvTextSearchCommand);
    // The slot is read again because the command fills it through AdoptCsvSearch. If it is still
    // null, no dialog was made and there is nothing to show.
    dialog = CsvSearch(numeric);
    if (dialog == nullptr) return;
  }
  ShowOrActivate(*dialog);
  if (rect != nullptr) PlaceWindow(*dialog, *rect);
}

// --- Shared check boxes -----------------------------------------------------------------------

bool GenDataWindows::IsCheckedInOtherWindow(const QWidget* sender, int id) const {
  // Hidden windows count as well, so a box left checked in a hidden card still gives true.
  for (QWidget* window : ListAndCardWindows()) {
    if (window == sender) continue;
    const QCheckBox* box = CheckOf(window, id);
    if (box != nullptr && box->isChecked()) return true;
  }
  return false;
}

void GenDataWindows::SyncCheckButton(const QWidget* sender, int id, bool on) {
  for (QWidget* window : ListAndCardWindows()) {
    // A null sender matches no window, so the restore methods pass it to set the box everywhere,
    // including the window being restored.
    if (window == sender) continue;
    if (QCheckBox* box = CheckOf(window, id)) box->setChecked(on);
  }
}

void GenDataWindows::SetSelectedOnlyDisplay(bool on) { drawer_.SetSelectedOnly(on); }

// --- Work-file lines ---------------------------------------------------------------------------

QRect GenDataWindows::ClientRectOf(const QWidget& window) const {
  return platform::WindowFrameRect(window, host_.MainWindow());
}

// The inverse of ClientRectOf: it takes a rectangle in the form that one returns.
void GenDataWindows::PlaceWindow(QWidget& window, const QRect& client) const {
  platform::PlaceWindowFrame(window, host_.MainWindow(), client);
}

void GenDataWindows::ShowAndPlace(QWidget& window, bool visible, const QRect& client) const {
  // A shown window knows its frame, so the rectangle comes back as it was written.
  if (visible) window.show();
  // A window saved as hidden is placed too, so it has its saved position when it is shown later.
  PlaceWindow(window, client);
  if (!visible) window.hide();
}

std::string GenDataWindows::SaveAttrListWindow() const {
  // A list that was never made writes no line, while an existing one writes its line even when
  // hidden.
  if (attrList_ == nullptr) return {};
  ListWindowLine line;
  attrList_->FillWorkFileLine(line);
  return FormatListWindowLine(kAtrListWndKey, line);
}

std::string GenDataWindows::SaveWindowLines() const {
  std::string out = SaveAttrListWindow();
  if (attrCard_ != nullptr) out += attrCard_->WorkFileLine(kAtrCardWndKey);
  if (csvList_ != nullptr) {
    ListWindowLine line;
    csvList_->FillWorkFileLine(line);
    out += FormatListWindowLine(kCsvListWndKey, line);
  }
  if (csvCard_ != nullptr) out += csvCard_->WorkFileLine(kCsvCardWndKey);
  const auto search = [&](const QWidget* dialog, const char* key) {
    // Unlike lists and cards, a search is saved only while visible, which is why its line needs no
    // visible flag.
    if (!Visible(dialog)) return;
    const QRect r = ClientRectOf(*dialog);
    char line[160];
    // Right and bottom are written as left plus width and top plus height, because QRect::right()
    // is one less. A window at 10 that is 300 wide writes 310, and RectOf reads 300 back.
    std::snprintf(line, sizeof line, "%s=%d,%d,%d,%d\n", key, r.left(), r.top(), r.left() + r.width(),
                  r.top() + r.height());
    out += line;
  };
  search(findCsv_.data(), kFindCsvWndKey);
  search(findCsvNum_.data(), kFindCsvNumWndKey);
  return out;
}

// False means an unknown key or a line its restore method did not accept. Lines are matched by
// key, so their order does not decide which window they reach.
bool GenDataWindows::RestoreWindowLine(std::string_view key, std::string_view values) {
  if (key == kAtrListWndKey) return RestoreAttrListWindow(values);
  if (key == kCsvListWndKey) return RestoreCsvListWindow(values);
  if (key == kAtrCardWndKey) return RestoreAttrCardWindow(values);
  if (key == kCsvCardWndKey) return RestoreCsvCardWindow(values);
  if (key == kFindCsvWndKey) return RestoreCsvSearchWindow(false, values);
  if (key == kFindCsvNumWndKey) return RestoreCsvSearchWindow(true, values);
  return false;
}

bool GenDataWindows::RestoreAttrListWindow(std::string_view values) {
  ListWindowLine line;
  // The values are checked before the window is made, so a rejected line leaves the windows as
  // they were.
  if (!ReadListWindowLine(values, kAtrListWndMaxValues, kAtrListWndMinValuesAbove, line)) return false;
  ShowAttrList(false);
  if (line.hasSort) attrList_->SetSort(line.sortColumn, line.ascending != 0);
  if (line.hasChecks) {
    // Only a set flag is passed on; a zero does not clear the box. A box that is on in one
    // restored line therefore stays on when a later line has it off.
    if (line.check1021 != 0) SyncCheckButton(nullptr, AttrListWindow::kInfoWindowCheck, true);
    if (line.check1022 != 0) SyncCheckButton(nullptr, AttrListWindow::kCentreCheck, true);
  }
  ShowAndPlace(*attrList_, line.visible != 0, QRect(line.left, line.top, line.right - line.left, line.bottom - line.top));
  attrList_->SetColumnLayout(line.widths, line.order);
  return true;
}

bool GenDataWindows::RestoreCsvListWindow(std::string_view values) {
  ListWindowLine line;
  if (!ReadListWindowLine(values, kCsvListWndMaxValues, kCsvListWndMinValuesAbove, line)) return false;
  ShowCsvList(false);
  // ShowCsvList makes no window for a layer without joined rows, so the saved line is dropped
  // here.
  if (csvList_ == nullptr) return false;
  if (line.hasSort) csvList_->SetSort(line.sortColumn, line.ascending != 0);
  if (line.hasChecks) {
    if (line.check1021 != 0) SyncCheckButton(nullptr, CAtrCardDlg::kInfoWindowCheck, true);
    if (line.check1022 != 0) SyncCheckButton(nullptr, CAtrCardDlg::kCentreCheck, true);
  }
  ShowAndPlace(*csvList_, line.visible != 0, QRect(line.left, line.top, line.right - line.left, line.bottom - line.top));
  csvList_->SetColumnLayout(line.widths, line.order);
  return true;
}

bool GenDataWindows::RestoreAttrCardWindow(std::string_view values) {
  const std::vector<int> v = ReadValues(values, kShortLineMaxValues);
  // The values are the visible flag, four edges and, optionally, two check states. A line of five
  // or six values is accepted and leaves the boxes alone.
  if (static_cast<int>(v.size()) <= kAtrCardMinValuesAbove) return false;
  ShowAttrCard(false);
  ShowAndPlace(*attrCard_, v[0] != 0, RectOf(v, 1));
  if (static_cast<int>(v.size()) >= kAtrCardCheckValues) {
    if (v[5] != 0) SyncCheckButton(nullptr, CAtrCardDlg::kInfoWindowCheck, true);
    if (v[6] != 0) SyncCheckButton(nullptr, CAtrCardDlg::kCentreCheck, true);
  }
  return true;
}

bool GenDataWindows::RestoreCsvCardWindow(std::string_view values) {
  const std::vector<int> v = ReadValues(values, kShortLineMaxValues);
  const int count = static_cast<int>(v.size());
  if (count <= kCsvCardMinValuesAbove) return false;
  const int n = v[5];
  // The line holds the visible flag, four edges, n, n widths and two check states, then optionally
  // n order values. With n = 3 at least 11 values are needed: widths at 6 to 8, checks at 9 and
  // 10. The sum is made in long long so that a huge n cannot overflow and pass the test.
  if (n < 0 || count < static_cast<long long>(n) + 8) return false;
  std::vector<int> widths(v.begin() + 6, v.begin() + 6 + n);
  std::vector<int> order;
  // The order is taken only when complete: with n = 3 it needs 14 values and sits at 11 to 13. A
  // shorter line still restores the widths and passes an empty order.
  if (count >= 2LL * n + 8) order.assign(v.begin() + n + 8, v.begin() + 2 * n + 8);
  ShowCsvCard(false);
  // As with the list, there is no card unless the layer has joined rows.
  if (csvCard_ == nullptr) return false;
  if (v[static_cast<std::size_t>(n + 6)] != 0) SyncCheckButton(nullptr, CCsvCardDlg::kInfoWindowCheck, true);
  if (v[static_cast<std::size_t>(n + 7)] != 0) SyncCheckButton(nullptr, CCsvCardDlg::kCentreCheck, true);
  ShowAndPlace(*csvCard_, v[0] != 0, RectOf(v, 1));
  csvCard_->SetColumnLayout(widths, order);
  return true;
}

bool GenDataWindows::RestoreCsvSearchWindow(bool numeric, std::string_view values) {
  const std::vector<int> v = ReadValues(values, kShortLineMaxValues);
  if (static_cast<int>(v.size()) < kSearchLineMinValues) return false;
  const QRect rect = RectOf(v, 0);
  // The dialog is made by the host's command if needed, then shown and placed. The true below says
  // that the line was understood, not that a dialog opened.
  ShowCsvSearch(numeric, &rect);
  return true;
}
