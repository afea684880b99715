// The calendar search (template 446 "カレンダー検索"): the objects whose registration or
// update date lies between two dates, given in either order. Modeless; closing hides it.
// The search and the calendar are the caller's functions, so a test can stand in for both.
#pragma once

#include <QDialog>

#include <functional>
#include <optional>

#include "common/SystemTime.h"
#include "layers/SearchCondition.h"

class KivData;
class QCheckBox;
class QLineEdit;
class QRadioButton;

class CFindDateDlg : public QDialog {
  Q_OBJECT

 public:
  using SearchFunction = std::function<int(const SearchCondition&)>;
  // Shows the calendar on start; the chosen day, or nothing on Cancel.
  using CalendarFunction = std::function<std::optional<SystemTime>(const SystemTime& start)>;

  static constexpr int kTemplateId = 446;
  static constexpr int kFirstDate = 1121;
  static constexpr int kSecondDate = 1122;
  static constexpr int kFirstCalendar = 1072;
  static constexpr int kSecondCalendar = 1073;
  static constexpr int kRegistration = 1301;
  static constexpr int kUpdate = 1302;
  static constexpr int kAllLayers = 1021;
  static constexpr int kSearchButton = 1071;

  // Without a calendar function the calendar dialog is shown.
  explicit CFindDateDlg(SearchFunction search, CalendarFunction calendar = {},
                        QWidget* parent = nullptr);

  void RefreshForEditLayer(const KivData* editLayer);
  // The calendar button of date edit 0 or 1.
  void OnCalendar(int which);
  // Reads the controls and runs the search; false when a message stopped it.
  bool OnSearch();

 private:
  SearchFunction search_;
  CalendarFunction calendar_;
  QLineEdit* dates_[2] = {nullptr, nullptr};
  QRadioButton* registration_ = nullptr;
  QRadioButton* update_ = nullptr;
  QCheckBox* allLayers_ = nullptr;
};
