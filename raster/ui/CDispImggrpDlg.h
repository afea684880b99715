// CDispImggrpDlg: the display settings of every image of a raster group (template 767
// "背景ラスタの表示設定", modal, OK and Cancel), titled with the group's name. A control
// starts set only where all members agree: the stretch and tone radios are left unchosen,
// the border, multiply and scale-range boxes indeterminate, when the members differ; the
// slider and the two scale boxes show the last member's values. After OK, ApplyToMember
// changes of each member only what the user settled.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

#include "raster/ImageDispSetting.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QSlider;

// What the dialog settled: -1 (radios) or 2 (check boxes) where it leaves members alone.
struct GroupDisplayChoice {
  int opacity = 255;
  int maxDenominator = 0;
  int minDenominator = 0;
  int stretch = -1;  // 0 fast, 1 quality
  int tone = -1;     // 0-2
  int frame = 2;     // 0 off, 1 on, 2 mixed
  int multiply = 2;
  int scaleRange = 2;
};

class CDispImggrpDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 767;
  static constexpr int kOpacitySteps = 235;

  // members: the records of the group's members, head first; placed: a group of images the
  // user places (kind 34), whose stretch mode is not offered.
  CDispImggrpDlg(const std::string& groupName, const std::vector<ImageDispSetting>& members, bool placed,
                 QWidget* parent = nullptr);

  const GroupDisplayChoice& Choice() const { return choice_; }
  void accept() override;

  // member with what choice settled: stretch and tone when chosen, border and multiply when
  // not mixed, the opacity always, and the scale range switched off (0), on with both
  // denominators (1), or left as it is (2).
  static ImageDispSetting ApplyToMember(const ImageDispSetting& member, const GroupDisplayChoice& choice);

 private:
  GroupDisplayChoice choice_;
  QButtonGroup* stretch_ = nullptr;
  QButtonGroup* tone_ = nullptr;
  QSlider* opacity_ = nullptr;
  QCheckBox* frame_ = nullptr;
  QCheckBox* multiply_ = nullptr;
  QCheckBox* scaleRange_ = nullptr;
  QComboBox* smallest_ = nullptr;
  QComboBox* largest_ = nullptr;
};
