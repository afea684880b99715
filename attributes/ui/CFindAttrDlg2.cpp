/*
 * Implements two keyword search dialogs, one over selectable road-route columns and one over text
 * objects, on a common base. The base creates the search text and button but leaves placing them
 * to the derived constructors. The button and Enter in the text both lead to the derived OnSearch,
 * which checks the input, fills a SearchCondition and passes it to RunSearch. RunSearch calls the
 * caller's search function and, depending on the number found, adds the text to the drop-down list
 * that serves as the history.
 */
#include "attributes/ui/CFindAttrDlg2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "draw/controls/ui/DialogParts.h"
#include "layers/GenRecords.h"
#include "layers/KivData.h"
#include "tools/ToolModifierKey.h"
#include "layers/SearchConditionSet.h"
#include "platform/UiServices.h"

namespace {

constexpr const char* kNoTarget = "検索対象を選択して下さい。";
constexpr const char* kNoRoadText = "検索する文字列を入力して下さい。";
constexpr const char* kNoTextText = "検索する注記を入力して下さい。";
constexpr const char* kTextTitle = "注記検索";
// The pointer offset of a new search dialog, in pixels.
constexpr int kPointerOffset = 16;
constexpr int kRoadLayout = 1;

// The position is also the column's bit in SearchCondition::target and its offset from
// kFirstTarget, so names, bits and control numbers have to keep the same order.
constexpr std::array<const char*, CFindAttrDlg2::kTargetCount> kTargetNames = {
    "User ID", "路線番号ID", "路線名", "通称名", "事務所名", "住所", "重用路線", "重用通称名"};
// The columns without a case to match: the user id (a number), the route number id and the
// shared routes.
constexpr int kUserIdTarget = 0;
// These positions index targets_ directly and must follow any change to the order of kTargetNames.
constexpr int kRouteIdTarget = 1;
constexpr int kSharedRouteTarget = 6;

QCheckBox* NumberedCheck(const char* text, int id, QWidget* parent) {
  auto* box = new QCheckBox(QString::fromUtf8(text), parent);
  box->setObjectName(Number(id));
  return box;
}

}  // namespace

// text_ and searchButton_ get no layout here; a derived constructor must place them. The click
// handler calls the virtual OnSearch, which is sound because clicks arrive only after the derived
// object is complete.
CFindKeywordBase::CFindKeywordBase(int templateId, const char* title, SearchFunction search,
                                   QWidget* parent)
    : QDialog(parent), search_(std::move(search)) {
  setObjectName(Number(templateId));
  // Space is typed into the search text; everywhere else it goes to the map tool.
  toolkeys::RouteToolModifierKeys(this, [this](const QObject* receiver, const QKeyEvent& key) {
    // The predicate is installed before text_ exists, hence the null test. The combo box and its
    // inner line edit are separate objects, and either may be the receiver.
    return key.key() == Qt::Key_Space && text_ != nullptr &&
           (receiver == text_ || receiver == text_->lineEdit());
  });
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(QString::fromUtf8(title));
  text_ = new QComboBox(this);
  text_->setObjectName(Number(kSearchText));
  text_->setEditable(true);
  // An editable combo box would otherwise insert the typed text on Enter by itself; the list is to
  // grow only through RunSearch, after a hit.
  text_->setInsertPolicy(QComboBox::NoInsert);
  // Has to follow setEditable(true), since a combo box that is not editable has no line edit.
  text_->lineEdit()->installEventFilter(this);
  searchButton_ = NumberedButton(QStringLiteral("検索"), kSearchButton, this);
  searchButton_->setAutoDefault(false);
  connect(searchButton_, &QPushButton::clicked, this, [this] { OnSearch(); });
}

// Entries are appended by RunSearch, so list order is the order in which the texts first found
// something.
QStringList CFindKeywordBase::History() const {
  QStringList texts;
  for (int i = 0; i < text_->count(); ++i) texts.push_back(text_->itemText(i));
  return texts;
}

// A pointer at (100, 200) gives (84, 216), as y grows downwards.
QPoint CFindKeywordBase::PlaceBesidePointer(const QPoint& pointer) {
  return pointer + QPoint(-kPointerOffset, kPointerOffset);
}

// Call this only after the input has been checked: it reads the text again from the combo box for
// the history, not from the condition. Without a search function it reports 0 and the history
// stays unchanged.
int CFindKeywordBase::RunSearch(const SearchCondition& condition) {
  const int found = search_ ? search_(condition) : 0;
  const QString text = text_->currentText();
  // The list's own search: an entry that begins with the text, letter case ignored.
  if (found > 0 && text_->findText(text, Qt::MatchStartsWith) < 0) {
    text_->addItem(text);
    text_->setCurrentText(text);
  }
  return found;
}

bool CFindKeywordBase::eventFilter(QObject* watched, QEvent* event) {
  if (watched == text_->lineEdit() && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      OnSearch();
      // Consuming the key keeps the combo box and the dialog from acting on the same Enter after
      // the search has run.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void CFindKeywordBase::keyPressEvent(QKeyEvent* event) {
  // Enter elsewhere presses no default button, so the dialog never closes on it.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  // Other keys keep QDialog's handling, so Escape still dismisses the dialog.
  QDialog::keyPressEvent(event);
}

CFindAttrDlg2::CFindAttrDlg2(SearchFunction search, QWidget* parent)
    : CFindKeywordBase(kTemplateId, "文字列検索", std::move(search), parent) {
  auto* textRow = new QHBoxLayout;
  textRow->addWidget(new QLabel(QStringLiteral("検索する文字列"), this));
  textRow->addWidget(text_, 1);
  textRow->addWidget(searchButton_);

  auto* targetFrame = new QGroupBox(QStringLiteral("検索対象"), this);
  auto* targetGrid = new QGridLayout(targetFrame);
  for (int i = 0; i < kTargetCount; ++i) {
    targets_[static_cast<std::size_t>(i)] =
        NumberedCheck(kTargetNames[static_cast<std::size_t>(i)], kFirstTarget + i, targetFrame);
    // Four boxes to a line: i = 6 lands in row 1, column 2 and carries the number 1037.
    targetGrid->addWidget(targets_[static_cast<std::size_t>(i)], i / 4, i % 4);
    // The clicked signal reports user actions only. A setChecked call does not emit it, so code
    // that changes a column must call UpdateOptionStates itself, as the constructor does at its
    // end.
    connect(targets_[static_cast<std::size_t>(i)], &QCheckBox::clicked, this,
            &CFindAttrDlg2::UpdateOptionStates);
  }
  auto* optionFrame = new QGroupBox(QStringLiteral("検索条件"), this);
  auto* options = new QVBoxLayout(optionFrame);
  matchCase_ = NumberedCheck("大文字と小文字を区別する", kMatchCase, optionFrame);
  wholeText_ = NumberedCheck("完全に同一な文字列だけを検索する", kWholeText, optionFrame);
  allLayers_ = NumberedCheck("全レイヤを対象にする", kAllLayers, optionFrame);
  narrow_ = NumberedCheck("選択しているデータを対象にする（絞り込み）", kNarrow, optionFrame);
  for (QCheckBox* box : {matchCase_, wholeText_, allLayers_, narrow_}) options->addWidget(box);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(textRow);
  layout->addWidget(targetFrame);
  layout->addWidget(optionFrame);

  targets_[kRouteIdTarget]->setChecked(true);
  // The options follow the columns from the start, as after a click.
  UpdateOptionStates();
}

// One such column is enough to switch an option off: with 路線番号ID and 路線名 both checked, match case
// is disabled. Only the enabled state changes; the check marks stay and show again as they were
// when the option comes back.
void CFindAttrDlg2::UpdateOptionStates() {
  const bool userId = targets_[kUserIdTarget]->isChecked();
  matchCase_->setEnabled(!userId && !targets_[kRouteIdTarget]->isChecked() &&
                         !targets_[kSharedRouteTarget]->isChecked());
  wholeText_->setEnabled(!userId);
}

// Columns are checked before the text, so with both missing only the first message appears. A true
// result means the search was run, even if it found nothing.
bool CFindAttrDlg2::OnSearch() {
  int bits = 0;
  for (int i = 0; i < kTargetCount; ++i) {
    // Builds the column mask: 路線番号ID (1) and 住所 (5) give 2 + 32 = 34. Zero therefore means that no
    // column is checked.
    if (targets_[static_cast<std::size_t>(i)]->isChecked()) bits |= 1 << i;
  }
  if (bits == 0) {
    platform::Ui().Warning(kNoTarget, false);
    return false;
  }
  const std::string text = text_->currentText().toStdString();
  // Only an empty text is refused; blanks count as text and are searched for.
  if (text.empty()) {
    platform::Ui().Warning(kNoRoadText, false);
    return false;
  }
  SearchCondition condition;
  condition.matchCase = matchCase_->isChecked() ? 1 : 0;
  condition.matchMode = wholeText_->isChecked() ? kKeywordEquals : kKeywordContains;
  condition.allLayers = allLayers_->isChecked() ? 1 : 0;
  condition.narrow = narrow_->isChecked() ? 1 : 0;
  condition.layout = kRoadLayout;
  condition.target = bits;
  condition.text = text;
  RunSearch(condition);
  return true;
}

// The radio buttons share matchFrame as parent, which makes them exclude each other without a
// button group.
CFindAttrTxtDlg::CFindAttrTxtDlg(SearchFunction search, QWidget* parent)
    : CFindKeywordBase(kTemplateId, kTextTitle, std::move(search), parent) {
  auto* textRow = new QHBoxLayout;
  textRow->addWidget(new QLabel(QStringLiteral("検索する注記"), this));
  textRow->addWidget(text_, 1);
  textRow->addWidget(searchButton_);

  auto* matchFrame = new QGroupBox(QStringLiteral("一致条件"), this);
  auto* matchRow = new QHBoxLayout(matchFrame);
  const char* const kinds[] = {"前方", "中間", "完全"};
  for (int i = 0; i < 3; ++i) {
    auto* radio = new QRadioButton(QString::fromUtf8(kinds[i]), matchFrame);
    radio->setObjectName(Number(kFirstMatch + i));
    matchRow->addWidget(radio);
    // OnSearch stores this index as the match mode and the constructor uses kMatchContains as an
    // index, so the buttons' order has to agree with the mode constants.
    matches_[static_cast<std::size_t>(i)] = radio;
  }
  auto* optionFrame = new QGroupBox(QStringLiteral("検索条件"), this);
  auto* options = new QVBoxLayout(optionFrame);
  matchCase_ = NumberedCheck("大文字と小文字を区別する", kMatchCase, optionFrame);
  allLayers_ = NumberedCheck("全ての注記レイヤを対象にする", kAllLayers, optionFrame);
  narrow_ = NumberedCheck("選択しているデータを対象にする（絞り込み）", kNarrow, optionFrame);
  for (QCheckBox* box : {matchCase_, allLayers_, narrow_}) options->addWidget(box);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(textRow);
  layout->addWidget(matchFrame);
  layout->addWidget(optionFrame);
  matches_[kMatchContains]->setChecked(true);
}

// With no edit layer the early return leaves the controls as the previous call set them.
void CFindAttrTxtDlg::RefreshForEditLayer(const KivData* editLayer) {
  if (editLayer == nullptr) {
    setWindowTitle(QString::fromUtf8(kTextTitle));
    return;
  }
  setWindowTitle(QString::fromUtf8(kTextTitle) + QStringLiteral("  ") + FromUtf8(editLayer->DisplayName()));
  const bool texts = editLayer->GeometryKind() == kKindText;
  // The controls are listed by hand; one added to the dialog must be added here too, or it stays
  // usable over other layers.
  QWidget* const controls[] = {text_, searchButton_, matches_[0], matches_[1], matches_[2],
                               matchCase_, allLayers_, narrow_};
  for (QWidget* control : controls) control->setEnabled(texts);
}

// Unlike the road search it sets neither layout nor target, which keep the values a new
// SearchCondition has.
bool CFindAttrTxtDlg::OnSearch() {
  const std::string text = text_->currentText().toStdString();
  if (text.empty()) {
    platform::Ui().Warning(kNoTextText, false);
    return false;
  }
  SearchCondition condition;
  condition.matchCase = matchCase_->isChecked() ? 1 : 0;
  // Contains is the fallback if no button is checked; otherwise the loop replaces it with the
  // checked button's index.
  condition.matchMode = kMatchContains;
  for (int i = 0; i < 3; ++i) {
    if (matches_[static_cast<std::size_t>(i)]->isChecked()) condition.matchMode = i;
  }
  condition.allLayers = allLayers_->isChecked() ? 1 : 0;
  condition.narrow = narrow_->isChecked() ? 1 : 0;
  condition.text = text;
  RunSearch(condition);
  return true;
}
