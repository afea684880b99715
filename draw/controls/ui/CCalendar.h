// The date picker (template 503, "カレンダー"): a month calendar (1001) opened on the
// caller's date. OK returns the chosen day with its time of day set to zero.
//
// Use: construct with the date, exec(); on QDialog::Accepted read GetDate().
#pragma once

#include <QDialog>

#include "common/SystemTime.h"

class QCalendarWidget;

class CCalendar : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 503;
  static constexpr int kCalendar = 1001;

  // A date the calendar cannot show leaves it on its own default day.
  explicit CCalendar(const SystemTime& date, QWidget* parent = nullptr);

  const SystemTime& GetDate() const { return date_; }

 public slots:
  // The calendar's day becomes the date, at 00:00:00.000.
  void accept() override;

 private:
  SystemTime date_;
  QCalendarWidget* calendar_ = nullptr;
};
