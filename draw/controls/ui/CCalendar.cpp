/*
 * Shows a month calendar in a dialog and turns the picked day into a SystemTime. date_ holds the
 * caller's value until accept() overwrites it, so it is unchanged after a cancel.
 */
#include "draw/controls/ui/CCalendar.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "draw/controls/ui/DialogParts.h"

CCalendar::CCalendar(const SystemTime& date, QWidget* parent) : QDialog(parent), date_(date) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("カレンダー"));
  setFont(PointFont(kFaceUiGothic, 9));

  calendar_ = new QCalendarWidget(this);
  calendar_->setObjectName(Number(kCalendar));
  calendar_->setGridVisible(false);
  auto* ok = NumberedButton(QStringLiteral("OK"), 1, this);
  ok->setDefault(true);
  auto* cancel = NumberedButton(QStringLiteral("ｷｬﾝｾﾙ"), 2, this);
  connect(ok, &QPushButton::clicked, this, &CCalendar::accept);
  connect(cancel, &QPushButton::clicked, this, &CCalendar::reject);
  // Qt emits activated for Enter or a double click on a day, so either one counts as OK.
  connect(calendar_, &QCalendarWidget::activated, this, [this] { accept(); });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(calendar_);
  layout->addLayout(buttons);

  // A month or day of 0 makes the QDate invalid, and the widget then keeps its own selection.
  const QDate start(date_.year, date_.month, date_.day);
  if (start.isValid()) calendar_->setSelectedDate(start);
}

void CCalendar::accept() {
  const QDate day = calendar_->selectedDate();
  date_.year = static_cast<std::uint16_t>(day.year());
  date_.month = static_cast<std::uint16_t>(day.month());
  date_.day = static_cast<std::uint16_t>(day.day());
  // Qt counts Monday 1 to Sunday 7; the remainder turns 7 into 0 and leaves 1 to 6.
  date_.dayOfWeek = static_cast<std::uint16_t>(day.dayOfWeek() % 7);  // Sunday 0
  date_.hour = 0;
  date_.minute = 0;
  date_.second = 0;
  date_.milliseconds = 0;
  QDialog::accept();
}
