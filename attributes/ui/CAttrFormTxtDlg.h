// The form of a text object (template 424, "注記の確認・変更"): the text itself (attribute
// field 0) and its style: real-size height, vertical writing, font, colours, transparent
// background and the placement around the anchor.
//
// The form works on a copy of the style and changes the records only in ApplyToObject; the
// caller runs it modally and reads IsModified. On a read-only layer OK stays disabled, as in
// the other forms, so the text cannot be changed there.
#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <string>

#include "attributes/AttrFormRules.h"
#include "layers/GENATR.h"
#include "layers/GenRecords.h"

class ColorButton;
class Gen;
class QCheckBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CAttrFormTxtDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 424;
  static constexpr int kText = 1121;
  static constexpr int kRealSize = 1021;
  static constexpr int kHeight = 1122;
  static constexpr int kVertical = 1022;
  static constexpr int kFont = 1071;
  static constexpr int kTextColour = 1072;
  static constexpr int kTransparent = 1023;
  static constexpr int kBackgroundColour = 1073;
  static constexpr int kFirstPlacement = 1301;  // placement n is kFirstPlacement + n
  // The face name field holds 31 bytes and its terminating zero.
  static constexpr std::size_t kFaceNameBytes = 31;

  CAttrFormTxtDlg(const Gen& layer, GenText& text, GENATR& attributes, QWidget* parent = nullptr);

  bool IsModified() const { return modified_; }
  // Field 0 takes the text; the text record the style.
  void ApplyToObject();
  // The font dialog on the working copy; on OK the copy and the button's caption change.
  void OnFont();

 public slots:
  void accept() override;
  void reject() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The style the form edits: what the text record keeps of it.
  struct Style {
    std::int32_t verticalWriting = 0;
    std::int32_t backgroundMode = 0;
    std::uint32_t textColour = 0;
    std::uint32_t backgroundColour = 0;
    std::int32_t groundSize = 0;
    std::string faceName;
    std::int32_t pixelHeight = 0;
    std::int32_t weight = 0;
    std::uint8_t italic = 0;
    std::int32_t horizontalPlacement = 0;
    std::int32_t verticalPlacement = 0;
    friend bool operator==(const Style&, const Style&) = default;
  };
  static Style StyleOf(const GenText& text);

  const Gen& layer_;
  GenText& record_;
  GENATR& attributes_;
  Style working_;
  std::string chosenText_;
  QLineEdit* text_ = nullptr;
  QCheckBox* realSize_ = nullptr;
  QLineEdit* height_ = nullptr;
  QCheckBox* vertical_ = nullptr;
  QPushButton* font_ = nullptr;
  ColorButton* textColour_ = nullptr;
  QCheckBox* transparent_ = nullptr;
  ColorButton* backgroundColour_ = nullptr;
  std::array<QRadioButton*, kPlacementCount> placements_{};
  QPushButton* ok_ = nullptr;
  bool modified_ = false;
};
