// The font chooser of the running program: the toolkit's font picker (face, style, size and
// a sample) under the title "フォント", with the effects part of text styles (underline,
// strike-out and one of sixteen text colours) below it when the caller allows effects.
//
// Face names are the system's: a Windows face opens on the installed family it maps to, and
// choosing that family again keeps the stored name (FontFamilyForFace).
#pragma once

#include <QDialog>

#include "platform/UiServices.h"

class QCheckBox;
class QComboBox;
class QFontDialog;
class QGroupBox;

namespace platform {

class FontChooserDlg : public QDialog {
  Q_OBJECT

 public:
  // The sixteen colours of the colour list, COLORREF, in list order.
  static constexpr int kColourCount = 16;
  static const std::uint32_t kColours[kColourCount];

  FontChooserDlg(const FontRequest& request, QWidget* parent = nullptr);

  // The chosen font and colour as they stand; without effects the request's underline,
  // strike-out and colour are kept.
  FontChoice Choice() const;

  QFontDialog* Picker() const { return picker_; }
  QGroupBox* Effects() const { return effects_; }
  QCheckBox* Underline() const { return underline_; }
  QCheckBox* StrikeOut() const { return strikeOut_; }
  QComboBox* Colour() const { return colour_; }

 private:
  void ShowEffectsInSample();

  FontRequest request_;
  QFontDialog* picker_ = nullptr;
  QGroupBox* effects_ = nullptr;
  QCheckBox* underline_ = nullptr;
  QCheckBox* strikeOut_ = nullptr;
  QComboBox* colour_ = nullptr;
};

// The font of a LogFont as the picker opens on it, and the LogFont of the picker's choice
// (face, height, weight and italic replaced, the rest as in initial).
QFont PickerFont(const LogFont& initial);
LogFont ChosenLogFont(const LogFont& initial, const QFont& chosen);

}  // namespace platform
