/*
 * Builds the search dialogs made of condition rows and turns what the user entered into a
 * SearchConditionSet for the caller's search function. The shared base lays out the rows and the
 * button; derived classes supply item names through SetItems, check boxes through AddOption and
 * the reading of those boxes through ReadOptions. A click runs OnSearch, which gathers options and
 * rows, has ReadConditionRows check them and calls the search function only when no message comes
 * back. Choices travel as list positions, so the order of the entries matters as much as their
 * wording.
 */
#include "attributes/ui/CFindAttrDlg.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/Messages.h"
#include "platform/ui/WindowUtil.h"
#include "tools/ToolModifierKey.h"
#include "layers/GenRecords.h"
#include "layers/KivData.h"

namespace {

// The position in this table is the item number a row reports, so in the string search 3 means
// キーワード. Reordering entries would change what a stored or passed condition refers to.
constexpr std::array<const char*, 9> kTextItems = {
    "タイトル", "登録日", "登録者", "キーワード", "内容", "画像ファイル", "リンクファイル",
    "備考", "更新日"};
constexpr std::array<const char*, 9> kNumericExtraItems = {
    "表示色", "記号", "線種", "塗り", "境界線色", "境界線", "距離(m)", "面積(m2)", "周長(m)"};
// The chosen position goes unchanged into the row's match field: 0 前方, 1 中間, 2 完全.
constexpr std::array<const char*, 3> kMatchKinds = {"前方", "中間", "完全"};
// Uses the same match field as the kinds above: 2 is 完全 in a string dialog but ＜ in a numeric one.
// The set's kind tells which reading applies.
constexpr std::array<const char*, 6> kOperators = {"＝", "≠", "＜", "＞", "≦", "≧"};
constexpr std::array<const char*, 2> kConnectors = {"AND", "OR"};

// The search dialogs' titles: the template's name, two spaces and the edit layer's name.
constexpr const char* kTitleSeparator = "  ";

QComboBox* MakeList(QWidget* parent, int id) {
  auto* list = new QComboBox(parent);
  list->setObjectName(QString::number(id));
  list->setEditable(false);
  return list;
}

}  // namespace

// baseTitle is kept as a bare pointer and read again by RefreshForEditLayer, so it must outlive
// the dialog; the derived classes pass literals or constants. Derived constructors run after this
// one and can rely on the rows and the option layout being there.
CFindCondDlg::CFindCondDlg(int templateId, bool stringSearch, const char* baseTitle,
                           SearchFunction search, QWidget* parent)
    : QDialog(parent),
      baseTitle_(baseTitle),
      stringSearch_(stringSearch),
      search_(std::move(search)) {
  setObjectName(QString::number(templateId));
  // Space is typed into the six text edits; everywhere else it goes to the map tool.
  toolkeys::RouteToolModifierKeys(this, [this](const QObject* receiver, const QKeyEvent& key) {
    // texts_ is still empty when this predicate is handed over; it is looked up through this when
    // a key arrives, so the edits created further down are found.
    return key.key() == Qt::Key_Space &&
           std::find(texts_.begin(), texts_.end(), receiver) != texts_.end();
  });
  setWindowTitle(QString::fromUtf8(baseTitle_));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("検索項目"), this), 0, 1);
  grid->addWidget(new QLabel(stringSearch ? QStringLiteral("一致条件") : QStringLiteral("演算子"), this),
                  0, 2);
  grid->addWidget(new QLabel(stringSearch ? QStringLiteral("検索する文字列")
                                          : QStringLiteral("検索する数値"),
                             this),
                  0, 3);
  for (int r = 0; r < kSearchRows; ++r) {
    const auto i = static_cast<std::size_t>(r);
    if (r > 0) {
      // Numbering starts at the second row: r = 1 gets 1244 and r = 5 gets 1248. Code that walks
      // connectors_ must start at 1 or test for null.
      connectors_[i] = MakeList(this, kFirstConnector + r - 1);
      for (const char* word : kConnectors) connectors_[i]->addItem(QString::fromUtf8(word));
      // QComboBox makes the first entry added to an empty list current, so the choice is cleared
      // after filling; -1 stands for nothing chosen. The match list below needs the same.
      connectors_[i]->setCurrentIndex(-1);
      grid->addWidget(connectors_[i], r + 1, 0);
    }
    items_[i] = MakeList(this, kFirstItem + r);
    matches_[i] = MakeList(this, kFirstMatch + r);
    if (stringSearch) {
      for (const char* kind : kMatchKinds) matches_[i]->addItem(QString::fromUtf8(kind));
    } else {
      for (const char* op : kOperators) matches_[i]->addItem(QString::fromUtf8(op));
    }
    matches_[i]->setCurrentIndex(-1);
    texts_[i] = new QLineEdit(this);
    texts_[i]->setObjectName(QString::number(kFirstText + r));
    // The filter is virtual: once construction is over, a derived override sees the edit's events
    // first and decides whether they get as far as the base version.
    texts_[i]->installEventFilter(this);
    grid->addWidget(items_[i], r + 1, 1);
    grid->addWidget(matches_[i], r + 1, 2);
    grid->addWidget(texts_[i], r + 1, 3);
  }
  grid->setColumnStretch(3, 1);
  layout->addLayout(grid);
  auto* bottom = new QHBoxLayout;
  optionLayout_ = new QVBoxLayout;
  bottom->addLayout(optionLayout_);
  bottom->addStretch(1);
  searchButton_ = new QPushButton(QStringLiteral("検索"), this);
  searchButton_->setObjectName(QString::number(kSearchButton));
  // QDialog gives auto-default buttons the Enter key; with this off, Enter in a row does not press
  // the button.
  searchButton_->setAutoDefault(false);
  bottom->addWidget(searchButton_);
  layout->addLayout(bottom);
  connect(searchButton_, &QPushButton::clicked, this, [this] { OnSearch(); });
}

void CFindCondDlg::AddOption(QCheckBox* box) { optionLayout_->addWidget(box); }

// The choice is kept by position, not by name. With position 5 chosen, a new list of 9 entries
// keeps 5, even if another name now stands there, while a list of 4 leaves the row without an
// item.
void CFindCondDlg::SetItems(const std::vector<std::string>& items) {
  for (QComboBox* list : items_) {
    const int chosen = list->currentIndex();
    list->clear();
    for (const std::string& item : items) list->addItem(QString::fromStdString(item));
    // Needed even for a row that had no choice: refilling the cleared list makes entry 0 current,
    // and this puts -1 back.
    list->setCurrentIndex(chosen < list->count() ? chosen : -1);
  }
}

// Runs before the edit handles the event, and passing it on afterwards lets the edit take the
// focus normally.
bool CFindCondDlg::eventFilter(QObject* watched, QEvent* event) {
  if (!stringSearch_ && event->type() == QEvent::FocusIn) {
    if (auto* edit = qobject_cast<QLineEdit*>(watched)) platform::SetImeOpen(edit, false);
  }
  return QDialog::eventFilter(watched, event);
}

// The title is rebuilt from baseTitle_ each time, so layer names do not pile up, but a title set
// by ShowTable or ShowDbfTable is replaced. Without an edit layer the controls are enabled.
void CFindCondDlg::RefreshForEditLayer(const KivData* editLayer) {
  QString title = QString::fromUtf8(baseTitle_);
  if (editLayer != nullptr)
    title += QString::fromUtf8(kTitleSeparator) + QString::fromStdString(editLayer->DisplayName());
  setWindowTitle(title);
  const bool enabled = editLayer == nullptr || editLayer->GeometryKind() != kKindText;
  // Controls are picked by class, so check boxes added by derived classes are covered without
  // being listed, and labels keep their look.
  for (QWidget* child : findChildren<QWidget*>()) {
    if (qobject_cast<QComboBox*>(child) || qobject_cast<QLineEdit*>(child) ||
        qobject_cast<QCheckBox*>(child) || qobject_cast<QPushButton*>(child)) {
      child->setEnabled(enabled);
    }
  }
}

// A true result means the search was started, not that something was found: the count returned by
// the search function is dropped. An empty search function also gives true.
bool CFindCondDlg::OnSearch() {
  SearchConditionSet set;
  set.kind = stringSearch_ ? 1 : 0;
  ReadOptions(set);
  std::array<SearchRowInput, kSearchRows> rows;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The first row has no connector list and reports -1, the same value as a connector left
    // unset.
    rows[i].connector = connectors_[i] != nullptr ? connectors_[i]->currentIndex() : -1;
    rows[i].item = items_[i]->currentIndex();
    rows[i].match = matches_[i]->currentIndex();
    rows[i].text = texts_[i]->text().toStdString();
  }
  // Both checks the rows and fills the set; an empty string means success. On a message the dialog
  // stays as it is, so the user can correct the row.
  const std::string message = ReadConditionRows(rows, set);
  if (!message.empty()) {
    ShowWarningNoActivate("%s", message.c_str());
    return false;
  }
  if (search_) search_(set);
  return true;
}

// SetItems has to come before the default item is chosen at the end, because the base class leaves
// the item lists empty and position 0 would not exist yet.
CFindAttrDlg::CFindAttrDlg(SearchFunction search, QWidget* parent)
    : CFindCondDlg(kTemplateId, true, "文字列検索", std::move(search), parent) {
  std::vector<std::string> items(kTextItems.begin(), kTextItems.end());
  SetItems(items);
  matchCase_ = new QCheckBox(QStringLiteral("大文字と小文字を区別する"), this);
  matchCase_->setObjectName(QString::number(kMatchCase));
  allLayers_ = new QCheckBox(QStringLiteral("全レイヤを対象にする"), this);
  allLayers_->setObjectName(QString::number(kAllLayers));
  allLayers_->setChecked(true);
  AddOption(matchCase_);
  AddOption(allLayers_);
  items_[0]->setCurrentIndex(0);    // タイトル
  matches_[0]->setCurrentIndex(1);  // 中間
}

// Called through the base class's OnSearch before the rows are read.
void CFindAttrDlg::ReadOptions(SearchConditionSet& set) const {
  set.matchCase = matchCase_->isChecked() ? 1 : 0;
  set.allLayers = allLayers_->isChecked() ? 1 : 0;
}

// Returning true ends the event here, so neither the edit nor the dialog sees Enter. The numeric
// and table dialogs have no such override.
bool CFindAttrDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
  }
  return CFindCondDlg::eventFilter(watched, event);
}

void CFindAttrDlg::LoadCondition(const SearchConditionSet& condition) {
  // Starts at 1 because connectors_[0] is null; row 1 is overwritten below instead of being
  // emptied.
  for (std::size_t i = 1; i < texts_.size(); ++i) {
    connectors_[i]->setCurrentIndex(-1);
    items_[i]->setCurrentIndex(-1);
    matches_[i]->setCurrentIndex(-1);
    texts_[i]->clear();
  }
  // Only rows[0] is read, so further conditions in the set are not shown. Positions are checked
  // against the lists: with nine items, 8 is taken and 9 leaves the item unset.
  const SearchConditionRow& row = condition.rows[0];
  items_[0]->setCurrentIndex(row.item >= 0 && row.item < items_[0]->count() ? row.item : -1);
  matches_[0]->setCurrentIndex(row.match >= 0 && row.match < matches_[0]->count() ? row.match
                                                                                   : -1);
  texts_[0]->setText(QString::fromStdString(row.text));
  matchCase_->setChecked(condition.matchCase != 0);
  allLayers_->setChecked(false);
}

CFindAttrNumDlg::CFindAttrNumDlg(SearchFunction search, QWidget* parent)
    : CFindCondDlg(kTemplateId, false, "数値検索", std::move(search), parent) {
  // User ID in front moves the shared names up by one, and the extra ones follow from 10: タイトル is
  // 1 here but 0 in the string search, and 面積(m2) is 1 + 9 + 7 = 17.
  std::vector<std::string> items = {"User ID"};
  items.insert(items.end(), kTextItems.begin(), kTextItems.end());
  items.insert(items.end(), kNumericExtraItems.begin(), kNumericExtraItems.end());
  SetItems(items);
  allLayers_ = new QCheckBox(QStringLiteral("全レイヤを対象にする"), this);
  allLayers_->setObjectName(QString::number(kAllLayers));
  allLayers_->setChecked(true);
  AddOption(allLayers_);
}

// There is no match case box here, so that field keeps the value the set was created with.
void CFindAttrNumDlg::ReadOptions(SearchConditionSet& set) const {
  set.allLayers = allLayers_->isChecked() ? 1 : 0;
}

namespace {

// "文字列検索（結合CSV）" and the like, then the layer's name, two spaces and the file's name.
QString JoinedTitle(const char* base, const std::string& layerName, const std::string& csvFileName) {
  return QString::fromUtf8(base) + QString::fromStdString(layerName) +
         QString::fromUtf8(kTitleSeparator) + QString::fromStdString(csvFileName);
}

constexpr const char* kCsvStringTitle = "文字列検索（結合CSV）";
constexpr const char* kCsvNumericTitle = "数値検索（結合CSV）";
constexpr const char* kDbfStringTitle = "文字列検索（DBF）";
constexpr const char* kDbfNumericTitle = "数値検索（DBF）";

}  // namespace

// The item lists remain empty until ShowTable or ShowDbfTable supplies the columns, so one of them
// has to run before a row can name an item.
CFindCsvDlg::CFindCsvDlg(SearchFunction search, QWidget* parent)
    : CFindCondDlg(kTemplateId, true, kCsvStringTitle, std::move(search), parent) {
  matchCase_ = new QCheckBox(QStringLiteral("大文字と小文字を区別する"), this);
  matchCase_->setObjectName(QString::number(kMatchCase));
  AddOption(matchCase_);
}

// May be called again for another table: SetItems keeps each row's column position where the new
// table is wide enough, and the match kinds and texts stay.
void CFindCsvDlg::ShowTable(const std::string& layerName, const std::string& csvFileName,
                            const std::vector<std::string>& columns) {
  setWindowTitle(JoinedTitle(kCsvStringTitle, layerName, csvFileName));
  SetItems(columns);
}

void CFindCsvDlg::ShowDbfTable(const std::string& layerName, const std::vector<std::string>& fields) {
  setWindowTitle(QString::fromUtf8(kDbfStringTitle) + QString::fromStdString(layerName));
  SetItems(fields);
}

// No all-layers option is offered or set, as the dialog works on the one table shown.
void CFindCsvDlg::ReadOptions(SearchConditionSet& set) const {
  set.matchCase = matchCase_->isChecked() ? 1 : 0;
}

// Adds no check boxes, which is why its ReadOptions has nothing to fill in.
CFindCsvNumDlg::CFindCsvNumDlg(SearchFunction search, QWidget* parent)
    : CFindCondDlg(kTemplateId, false, kCsvNumericTitle, std::move(search), parent) {}

void CFindCsvNumDlg::ShowTable(const std::string& layerName, const std::string& csvFileName,
                               const std::vector<std::string>& columns) {
  setWindowTitle(JoinedTitle(kCsvNumericTitle, layerName, csvFileName));
  SetItems(columns);
}

// Shares the item lists with ShowTable, so whichever of the two ran last decides what a chosen
// position refers to.
void CFindCsvNumDlg::ShowDbfTable(const std::string& layerName, const std::vector<std::string>& fields) {
  setWindowTitle(QString::fromUtf8(kDbfNumericTitle) + QString::fromStdString(layerName));
  SetItems(fields);
}
