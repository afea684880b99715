/*
 * Lets the user search for objects by a span of registration or update dates. Each of the two date
 * edits can be typed into or filled by its calendar button through OnCalendar, which starts the
 * calendar at the date already there. OnSearch checks that a field and both dates are given, packs
 * them into a SearchCondition and calls the caller's search function. The calendar can be replaced
 * by a function passed to the constructor; without one, the modal CCalendar is shown.
 */
#include "attributes/ui/CFindDateDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCursor>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdio>

#include "common/Messages.h"
#include "draw/controls/ui/CCalendar.h"
#include "layers/GenRecords.h"
#include "layers/KivData.h"

namespace {

constexpr const char* kTitle = "カレンダー検索";
constexpr const char* kTitleSeparator = "  ";
// The dialog opens with its top-left corner this far left of and above the pointer.
constexpr int kOpenLeftOfPointer = 16;
constexpr int kOpenAbovePointer = 50;

// Blocks until the calendar is closed. An empty result means it was dismissed, which the caller
// must keep apart from a chosen date.
std::optional<SystemTime> ShowCalendar(QWidget* parent, const SystemTime& start) {
  CCalendar calendar(start, parent);
  if (calendar.exec() != QDialog::Accepted) return std::nullopt;
  return calendar.GetDate();
}

SystemTime Today() {
  const QDate today = QDate::currentDate();
  SystemTime t;
  t.year = static_cast<std::uint16_t>(today.year());
  t.month = static_cast<std::uint16_t>(today.month());
  t.day = static_cast<std::uint16_t>(today.day());
  // Qt counts Monday as 1 to Sunday as 7, while SystemTime has Sunday as 0: the remainder turns 7
  // into 0 and leaves 1 to 6 alone.
  t.dayOfWeek = static_cast<std::uint16_t>(today.dayOfWeek() % 7);
  return t;
}

}  // namespace

CFindDateDlg::CFindDateDlg(SearchFunction search, CalendarFunction calendar, QWidget* parent)
    : QDialog(parent), search_(std::move(search)), calendar_(std::move(calendar)) {
  setObjectName(QString::number(kTemplateId));
  setWindowTitle(QString::fromUtf8(kTitle));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("検索する日"), this));
  // Index 0 is the start of the span and 1 its end, and OnCalendar and OnSearch rely on that
  // order. The lambda copies k, so each button keeps its own edit after the loop.
  for (int k = 0; k < 2; ++k) {
    if (k == 1) row->addWidget(new QLabel(QStringLiteral("～"), this));
    dates_[k] = new QLineEdit(this);
    dates_[k]->setObjectName(QString::number(k == 0 ? kFirstDate : kSecondDate));
    row->addWidget(dates_[k]);
    auto* button = new QPushButton(QStringLiteral("カレンダー"), this);
    button->setObjectName(QString::number(k == 0 ? kFirstCalendar : kSecondCalendar));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, k] { OnCalendar(k); });
    row->addWidget(button);
  }
  layout->addLayout(row);
  auto* bottom = new QHBoxLayout;
  auto* group = new QGroupBox(QStringLiteral("項目"), this);
  auto* groupLayout = new QHBoxLayout(group);
  registration_ = new QRadioButton(QStringLiteral("登録日"), group);
  registration_->setObjectName(QString::number(kRegistration));
  update_ = new QRadioButton(QStringLiteral("更新日"), group);
  update_->setObjectName(QString::number(kUpdate));
  groupLayout->addWidget(registration_);
  groupLayout->addWidget(update_);
  // One field is chosen from the start, and the shared parent makes the two radio buttons
  // exclusive.
  registration_->setChecked(true);
  bottom->addWidget(group);
  allLayers_ = new QCheckBox(QStringLiteral("全レイヤを対象にする"), this);
  allLayers_->setObjectName(QString::number(kAllLayers));
  bottom->addWidget(allLayers_);
  bottom->addStretch(1);
  auto* searchButton = new QPushButton(QStringLiteral("検索"), this);
  searchButton->setObjectName(QString::number(kSearchButton));
  searchButton->setAutoDefault(false);
  connect(searchButton, &QPushButton::clicked, this, [this] { OnSearch(); });
  bottom->addWidget(searchButton);
  layout->addLayout(bottom);
  // With the pointer at (500, 300) the corner goes to (484, 250). This happens once, on
  // construction, so showing the dialog again does not move it to the pointer.
  move(QCursor::pos() - QPoint(kOpenLeftOfPointer, kOpenAbovePointer));
}

void CFindDateDlg::RefreshForEditLayer(const KivData* editLayer) {
  QString title = QString::fromUtf8(kTitle);
  if (editLayer != nullptr)
    title += QString::fromUtf8(kTitleSeparator) + QString::fromStdString(editLayer->DisplayName());
  setWindowTitle(title);
  const bool enabled = editLayer == nullptr || editLayer->GeometryKind() != kKindText;
  // Takes in every child widget, labels and the group box included.
  for (QWidget* child : findChildren<QWidget*>()) child->setEnabled(enabled);
}

// Opens the calendar for edit 0 or 1; other values are ignored, which protects the access to
// dates_.
void CFindDateDlg::OnCalendar(int which) {
  if (which < 0 || which > 1) return;
  QLineEdit* edit = dates_[which];
  const std::string text = edit->text().toStdString();
  SystemTime start = Today();
  int year = 0, month = 0, day = 0;
  // An empty or unreadable text is no error here: the calendar then simply opens at today.
  if (!text.empty() && ReadCalendarStart(text, year, month, day)) {
    // Cleared first so that today's day of the week does not remain beside the date read from the
    // edit.
    start = SystemTime{};
    start.year = static_cast<std::uint16_t>(year);
    start.month = static_cast<std::uint16_t>(month);
    start.day = static_cast<std::uint16_t>(day);
  }
  const std::optional<SystemTime> chosen =
      calendar_ ? calendar_(start) : ShowCalendar(this, start);
  // Dismissing the calendar leaves the edit's text untouched.
  if (!chosen) return;
  char buffer[32];
  // Zero padding gives a fixed form, so 5 March 2024 becomes 2024-03-05, and reopening the
  // calendar starts from this text.
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", chosen->year, chosen->month, chosen->day);
  edit->setText(QString::fromLatin1(buffer));
}

// Stops at the first thing missing and shows one message for it. A true result means only that the
// input was complete, since the search function's answer is not used.
bool CFindDateDlg::OnSearch() {
  SearchCondition request;
  if (registration_->isChecked())
    request.target = kDateRegistration;
  else if (update_->isChecked())
    request.target = kDateUpdate;
  else {
    ShowWarningNoActivate("%s", "項目を選択して下さい。");
    return false;
  }
  // The span travels as text: the first date in from, the second in text, the field that holds the
  // search string in the keyword dialogs. Both must be filled, so an open-ended span is refused.
  request.from = dates_[0]->text().toStdString();
  request.text = dates_[1]->text().toStdString();
  if (request.from.empty() || request.text.empty()) {
    ShowWarningNoActivate("%s", "日付を入力して下さい。");
    return false;
  }
  request.allLayers = allLayers_->isChecked() ? 1 : 0;
  if (search_) search_(request);
  return true;
}
