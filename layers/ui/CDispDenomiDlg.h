// The scale range of a group of background vector layers (template 768, OK and Cancel):
// whether the members' shapes are drawn only inside a scale range, and its two
// denominators. When the members differ the switch starts undetermined, and OK with it
// left so keeps each member's own switch.
//
// Controls: check 1021 "縮尺による表示制御", drop-downs 1231 (minimum) and 1232 (maximum).
#pragma once

#include <QDialog>

#include <string>
#include <vector>

#include "common/FPoint.h"

class KivData;
class QCheckBox;
class QComboBox;

class CDispDenomiDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 768;
  // The states of the switch after OK.
  static constexpr int kRangeOff = 0;
  static constexpr int kRangeOn = 1;
  static constexpr int kRangeAsEach = 2;

  // members: the group's member list, head first; title: the group's display name.
  CDispDenomiDlg(QWidget* parent, const std::vector<KivData*>& members, const std::string& title);

  // After OK: the switch state and the two denominators, whole numbers.
  int RangeState() const { return state_; }
  int MinDenominator() const { return minimum_; }
  int MaxDenominator() const { return maximum_; }

  // Gives every member the result of an accepted dialog: the range on with the two
  // denominators, off, or left as each member has it. The extents of the members whose
  // settings changed are returned, to be redrawn.
  static std::vector<FRECT> ApplyToMembers(const std::vector<KivData*>& members, int state,
                                           int minimum, int maximum);

 public slots:
  void accept() override;

 private:
  QCheckBox* range_ = nullptr;
  QComboBox* denominators_[2] = {};
  int state_ = kRangeOff;
  int minimum_ = 0;
  int maximum_ = 0;
};
