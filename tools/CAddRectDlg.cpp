/*
 * Asks for two sizes as text and accepts them only when both numbers lie in range; it also holds
 * the number readers that the circle dialog uses. The dialog keeps the texts, not the numbers:
 * accept() copies them out of the edits and CheckSizes reads them through LeadingDecimal. The
 * readers take the number at the start of a text and ignore what follows, so a unit typed after it
 * does no harm.
 */
#include "tools/CAddRectDlg.h"

#include <QCursor>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <charconv>
#include <cctype>
#include <limits>

#include "common/Messages.h"
#include "platform/Dc.h"

namespace {

constexpr const char* kDialogFontFace = "MS UI Gothic";
constexpr int kDialogFontPoints = 9;
// Where the dialog opens: its top-left corner this far left of and below the mouse cursor.
constexpr int kCursorOffsetLeft = 10;
constexpr int kCursorOffsetDown = 16;

std::size_t SkipBlanks(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  return i;
}

}  // namespace

// Skips blanks, takes one sign by hand because std::from_chars does not accept '+', and lets
// from_chars stop at the first character that does not fit. " +12.5m" gives 12.5, "1,000" gives 1
// and "1e3" gives 1000.
double LeadingDecimal(const std::string& text) {
  std::size_t i = SkipBlanks(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // The cast to unsigned char in the test below is needed: bytes of UTF-8 Japanese text can be
  // negative as char, which std::isdigit must not be given.
  double value = 0.0;
  // Only plain decimal forms: "inf", "nan" and hexadecimal forms are no numbers here.
  if (i >= text.size() || !(std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.')) {
    return 0.0;
  }
  const auto [end, error] =
      std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::general);
  // A lone "." fails here, and so does a number too large for double, such as "1e999". Both give
  // 0, which the minimum sizes and the minimum radius refuse.
  if (error != std::errc() || end == text.data() + i) return 0.0;
  return negative ? -value : value;
}

long long LeadingInteger(const std::string& text) {
  std::size_t i = SkipBlanks(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value);
  // Overflow gives the limit on the side of the sign instead of 0, so a huge entry still compares
  // as huge: twenty nines become the largest long long.
  if (error == std::errc::result_out_of_range) {
    return negative ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
  }
  if (error != std::errc() || end == text.data() + i) return 0;
  return negative ? -value : value;
}

CAddRectDlg::CAddRectDlg(const std::string& length, const std::string& width, QWidget* parent)
    : QDialog(parent), length_(length), width_(width) {
  setObjectName(QString::number(kTemplateId));
  setFont(QFont(QString::fromStdString(platform::FontFamilyForFace(kDialogFontFace)),
                kDialogFontPoints));
  setWindowTitle(QStringLiteral("追加（矩形）"));

  lengthEdit_ = new QLineEdit(QString::fromStdString(length_), this);
  lengthEdit_->setObjectName(QString::number(kLengthEdit));
  widthEdit_ = new QLineEdit(QString::fromStdString(width_), this);
  widthEdit_->setObjectName(QString::number(kWidthEdit));
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("長さ"), this), 0, 0);
  grid->addWidget(lengthEdit_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("メートル"), this), 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("幅"), this), 1, 0);
  grid->addWidget(widthEdit_, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("メートル"), this), 1, 2);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
  cancel->setObjectName(QStringLiteral("2"));
  connect(ok, &QPushButton::clicked, this, &CAddRectDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CAddRectDlg::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  lengthEdit_->setFocus();
}

int CAddRectDlg::CheckSizes(const std::string& length, const std::string& width) {
  // Both ends belong to the range: "0.1" and "10000" pass, "0.09" and "10000.5" do not. When both
  // texts are wrong, the length is the one reported.
  auto inRange = [](double v) { return v >= kMinSize && v <= kMaxSize; };
  if (!inRange(LeadingDecimal(length))) return kLengthEdit;
  if (!inRange(LeadingDecimal(width))) return kWidthEdit;
  return 0;
}

void CAddRectDlg::showEvent(QShowEvent* event) {
  // Moving before the base call keeps QDialog from placing the dialog by its parent.
  move(QCursor::pos() + QPoint(-kCursorOffsetLeft, kCursorOffsetDown));
  QDialog::showEvent(event);
}

void CAddRectDlg::accept() {
  // The members take the texts before the check, so after a refusal followed by Cancel they hold
  // the refused entries. Callers must read them only after Accepted.
  length_ = lengthEdit_->text().toStdString();
  width_ = widthEdit_->text().toStdString();
  const int refused = CheckSizes(length_, width_);
  if (refused != 0) {
    ShowWarning("%s", refused == kLengthEdit ? kLengthMessage : kWidthMessage);
    (refused == kLengthEdit ? lengthEdit_ : widthEdit_)->setFocus();
    return;
  }
  QDialog::accept();
}
