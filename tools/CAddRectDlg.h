// CAddRectDlg (template 467, "追加（矩形）"): the length and width in metres of the rectangle
// whose base line the rectangle tool has drawn. Controls: length 1121, width 1122, OK 1,
// Cancel 2. It opens with its top-left corner next to the mouse cursor; OK checks the
// length first and then the width (0.1 to 10,000 m each), shows one message for the first
// that is out of range, puts the focus there and stays open.
//
// Use: construct with the texts of the previous rectangle, exec(); on QDialog::Accepted
// read LengthText() and WidthText().
#pragma once

#include <QDialog>

#include <string>

class QLineEdit;

class CAddRectDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 467;
  static constexpr int kLengthEdit = 1121;
  static constexpr int kWidthEdit = 1122;
  static constexpr double kMinSize = 0.1;
  static constexpr double kMaxSize = 10000.0;
  static constexpr const char* kLengthMessage =
      "長さは、0.1m 以上 10,000m 以下の数を入力して下さい。";
  static constexpr const char* kWidthMessage =
      "幅は、0.1m 以上 10,000m 以下の数を入力して下さい。";

  CAddRectDlg(const std::string& length, const std::string& width, QWidget* parent = nullptr);

  const std::string& LengthText() const { return length_; }
  const std::string& WidthText() const { return width_; }

  // The control whose text is refused (kLengthEdit, then kWidthEdit), 0 when both are
  // sizes the rectangle can take. Text that does not start with a number reads as 0.
  static int CheckSizes(const std::string& length, const std::string& width);

 public:
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::string length_;
  std::string width_;
  QLineEdit* lengthEdit_ = nullptr;
  QLineEdit* widthEdit_ = nullptr;
};

// The leading decimal number of text (blanks before it skipped), 0 when it has none; the
// leading decimal integer likewise. Numbers are read with '.' whatever the locale.
double LeadingDecimal(const std::string& text);
long long LeadingInteger(const std::string& text);
