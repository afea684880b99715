// The two text settings dialogs (templates 432 and 433, "文字設定"): font, text and
// background colours, transparent background and the placement of a text style.
//
// The dialogs never write the style they edit. Every change builds a copy of the owner's
// current style with that change and hands it to the owner (TextStyleTarget::change), which
// applies it and repaints, so the map previews the style while the dialog is open; the
// reset button asks the owner for its default style (reset) and then reloads the controls
// from the owner's style (current). Cancel hands back the style of the moment the dialog
// opened; OK hands nothing more.
//
// CCharSetDlg places an anchored text by a 3 x 3 grid of radios (1301-1309, row-major:
// horizontal = index mod 3, vertical = index div 3). CCharSetDlg2 places it by two
// drop-downs, "横方向配置" (1231) and "縦方向配置" (1232), worded for anchored texts or for text
// inside a window. Shared controls: the font button 1071 (shows the face name), the colour
// buttons 1072 (text) and 1073 (background), the check 1021 "文字の背景を透明にする" and the
// button 1074 "初期設定に戻す".
#pragma once

#include <QDialog>

#include <functional>

#include "common/FontInfo.h"

class ColorButton;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

// The owner of the style being edited.
struct TextStyleTarget {
  std::function<void(const FontInfo&)> change;  // use this style now
  std::function<void()> reset;                  // go back to the default style
  std::function<FontInfo()> current;            // the style as it stands
};

class CharSetDlgBase : public QDialog {
  Q_OBJECT

 public:
  // What the controls send, as the buttons and boxes do.
  void OnFont();
  void OnColour();
  void OnTransparent();
  void OnReset();

  void reject() override;

 protected:
  // allowEffects: the caller lets the font chooser offer its effects part: underline,
  // strike-out and the text colour. Without it the chooser changes face, size, weight and
  // italic only. Underline and strike-out are drawn but, as the text forms of a style hold
  // neither, not kept in work files, legend files or settings.
  CharSetDlgBase(QWidget* parent, TextStyleTarget target, bool allowEffects, int templateId);

  // Lays out the shared controls above the placement part and the OK and Cancel buttons.
  void Finish(QWidget* placement);
  // Hands a copy of the current style with edit applied to the owner.
  void Send(const std::function<void(FontInfo&)>& edit);
  // Loads every control from the owner's style.
  void Load();
  virtual void LoadPlacement(const FontInfo& style) = 0;

 private:
  TextStyleTarget target_;
  FontInfo initial_;
  bool allowEffects_;
  QPushButton* font_ = nullptr;
  ColorButton* textColour_ = nullptr;
  ColorButton* backColour_ = nullptr;
  QCheckBox* transparent_ = nullptr;
};

class CCharSetDlg : public CharSetDlgBase {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 432;

  CCharSetDlg(QWidget* parent, TextStyleTarget target, bool allowEffects = false);

  // Radio index (0-8) chosen.
  void OnPlacement(int index);

 protected:
  void LoadPlacement(const FontInfo& style) override;

 private:
  QRadioButton* radios_[9] = {};
};

class CCharSetDlg2 : public CharSetDlgBase {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 433;

  // windowWording: the entries speak of text inside a window ("左詰め" ...) rather than of a
  // text beside an anchor ("右側" ...).
  CCharSetDlg2(QWidget* parent, TextStyleTarget target, bool windowWording,
               bool allowEffects = false);

 protected:
  void LoadPlacement(const FontInfo& style) override;

 private:
  QComboBox* horizontal_ = nullptr;
  QComboBox* vertical_ = nullptr;
};
