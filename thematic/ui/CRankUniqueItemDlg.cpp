/*
 * Lets the user edit one legend row of a unique-value classification, or choose what happens to
 * the second key. The base class builds the controls common to both editors from the row, and each
 * derived constructor fills the style controls and lays everything out. On OK the base checks the
 * text lengths, copies the common fields into the row and calls the derived WriteStyle for the
 * rest. The row is held by reference, so it must outlive the dialog.
 */
#include "thematic/ui/CRankUniqueItemDlg.h"

#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/DialogParts.h"
#include "draw/controls/ui/MarkButton.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"

namespace {

// The message of a text at or over the limit, its placeholder filled with the limit.
std::string TooLong(const char* format, std::size_t limit) {
  std::string text = format;
  const std::size_t at = text.find("%s");
  // Fills the first placeholder only; a format without one comes back unchanged. With limit 64,
  // "%sバイト未満" becomes "64バイト未満".
  if (at != std::string::npos) text.replace(at, 2, std::to_string(limit));
  return text;
}

}  // namespace

// Creates the shared controls but places none of them and leaves the style list empty, so a
// derived constructor must fill it and build the layout.
RankUniqueItemBase::RankUniqueItemBase(Legend& row, int templateId, QWidget* parent)
    : QDialog(parent), row_(row) {
  setObjectName(Number(templateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(FromUtf8(row.text + " " + row.text2));
  value1_ = new QLineEdit(FromUtf8(row.text), this);
  value1_->setObjectName(Number(kValue1));
  value2_ = new QLineEdit(FromUtf8(row.text2), this);
  value2_->setObjectName(Number(kValue2));
  // A disabled box still holds its text, so OK writes the same second value back.
  value2_->setEnabled(row.twoValues != 0);
  name_ = new QLineEdit(FromUtf8(row.legendName), this);
  name_->setObjectName(Number(kName));
  colour_ = new ColorButton(this);
  colour_->setObjectName(Number(kColour));
  colour_->SetColour(row.colour);
  // Opacity is only shown on the button; accept() does not write it to the row.
  colour_->SetOpacity(row.opacity);
  styleCombo_ = new QComboBox(this);
  styleCombo_->setObjectName(Number(kStyleCombo));
}

void RankUniqueItemBase::accept() {
  const struct {
    QLineEdit* edit;
    const char* message;
  } kTexts[] = {{value1_, "色分けの値1が長すぎます。\n%sバイト未満にしてください。"},
                {value2_, "色分けの値2が長すぎます。\n%sバイト未満にしてください。"},
                {name_, "凡例名が長すぎます。\n%sバイト未満にしてください。"}};
  // All three texts are checked before the first field is written, so a refusal leaves the row
  // unchanged and the dialog open.
  for (const auto& t : kTexts) {
    // Counts encoded bytes, not characters: 31 two-byte kanji make 62 and pass, 32 make 64 and are
    // refused.
    if (platform::Cp932Length(t.edit->text().toStdString()) >= kTextLimit) {
      platform::Ui().Warning(TooLong(t.message, kTextLimit), true);
      return;
    }
  }
  row_.text = value1_->text().toStdString();
  row_.text2 = value2_->text().toStdString();
  row_.legendName = name_->text().toStdString();
  row_.colour = colour_->GetColour();
  // Runs before the dialog closes, so a caller that gets Accepted finds the row complete.
  WriteStyle();
  QDialog::accept();
}

CRankUniqueItemDlg::CRankUniqueItemDlg(Legend& row, QWidget* parent)
    : RankUniqueItemBase(row, kTemplateId, parent) {
  styleLabel_ = new QLabel(QStringLiteral("塗り"), this);
  styleLabel_->setObjectName(Number(kStyleLabel));
  mark_ = new MarkButton(this);
  mark_->setObjectName(Number(kMark));
  if (row.kind == kLegendMark) {
    styleCombo_->hide();
    styleLabel_->setText(QStringLiteral("記号"));
    mark_->SetCode(row.style);
    // A vector mark carries its own colour.
    colour_->FollowMark(row.style);
    // Covers later choices of a mark; the direct call before it covers the mark the row opened
    // with.
    connect(mark_, &MarkButton::MarkChanged, this, [this](int code) { colour_->FollowMark(code); });
  } else {
    mark_->hide();
    styleLabel_->setText(QStringLiteral("線種"));
    lineStyles_.Fill(styleCombo_);
    // The row stores a style code, not a list position, so the position is looked up here and
    // WriteStyle reads the code back from the item data.
    styleCombo_->setCurrentIndex(lineStyles_.FindCode(row.style));
  }

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("値1"), this), 0, 0);
  grid->addWidget(value1_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("値2"), this), 1, 0);
  grid->addWidget(value2_, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("凡例名"), this), 2, 0);
  grid->addWidget(name_, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("表示色"), this), 3, 0);
  grid->addWidget(colour_, 3, 1, Qt::AlignLeft);
  grid->addWidget(styleLabel_, 4, 0);
  auto* style = new QHBoxLayout;
  // Both controls share one cell; the constructor has hidden one of them, and a hidden widget
  // takes no room in the layout.
  style->addWidget(mark_);
  style->addWidget(styleCombo_, 1);
  grid->addLayout(style, 4, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(OkCancelButtons(this));
}

// Must branch on the row's kind just as the constructor does, or it would read the hidden control.
// A line list with nothing selected gives style 1.
void CRankUniqueItemDlg::WriteStyle() {
  if (row_.kind == kLegendMark) {
    row_.style = mark_->GetCode();
  } else {
    row_.style = styleCombo_->currentIndex() >= 0 ? styleCombo_->currentData().toInt() : 1;
  }
}

CRankUniqueItemPolDlg::CRankUniqueItemPolDlg(Legend& row, QWidget* parent)
    : RankUniqueItemBase(row, kTemplateId, parent) {
  brushes_.Fill(styleCombo_);
  // Uses the style itself as list position, whereas WriteStyle reads the item data, so the two
  // agree only while Fill puts code n at position n. A style outside the list opens with no
  // selection.
  styleCombo_->setCurrentIndex(row.style >= 0 && row.style < styleCombo_->count() ? row.style : -1);
  borderCombo_ = new QComboBox(this);
  borderCombo_->setObjectName(Number(kBorderCombo));
  borders_.Fill(borderCombo_);
  borderCombo_->setCurrentIndex(row.borderStyle >= 0 && row.borderStyle < borderCombo_->count() ? row.borderStyle
                                                                                                 : -1);
  borderColour_ = new ColorButton(this);
  borderColour_->setObjectName(Number(kBorderColour));
  borderColour_->SetColour(row.borderColour);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("値1"), this), 0, 0);
  // Spans two columns because the fill and border lines below need a colour button and a list side
  // by side.
  grid->addWidget(value1_, 0, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("値2"), this), 1, 0);
  grid->addWidget(value2_, 1, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("凡例名"), this), 2, 0);
  grid->addWidget(name_, 2, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("塗り"), this), 3, 0);
  grid->addWidget(colour_, 3, 1);
  grid->addWidget(styleCombo_, 3, 2);
  grid->addWidget(new QLabel(QStringLiteral("境界線"), this), 4, 0);
  grid->addWidget(borderColour_, 4, 1);
  grid->addWidget(borderCombo_, 4, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(OkCancelButtons(this));
}

// An empty selection in either list is stored as 0, so no -1 reaches the row.
void CRankUniqueItemPolDlg::WriteStyle() {
  row_.borderColour = borderColour_->GetColour();
  row_.style = styleCombo_->currentIndex() >= 0 ? styleCombo_->currentData().toInt() : 0;
  row_.borderStyle = borderCombo_->currentIndex() >= 0 ? borderCombo_->currentData().toInt() : 0;
}

CRankUniqueSelDlg::CRankUniqueSelDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(Number(kTemplateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(QStringLiteral("項目2"));
  QPushButton* change = NumberedButton(QStringLiteral("項目2 の変更"), 1071, this);
  QPushButton* remove = NumberedButton(QStringLiteral("項目2 の削除"), 1072, this);
  QPushButton* cancel = NumberedButton(QStringLiteral("キャンセル"), 2, this);
  // Ends with its own result codes, which differ from QDialog's Accepted (1) and Rejected (0);
  // callers must compare with kChange and kDelete.
  connect(change, &QPushButton::clicked, this, [this] { done(kChange); });
  connect(remove, &QPushButton::clicked, this, [this] { done(kDelete); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(change);
  layout->addWidget(remove);
  layout->addWidget(cancel);
}

void CRankUniqueSelDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Reads the pointer when the window is shown, not when it is built. A pointer at (500, 300) puts
  // the corner at (400, 250).
  move(QCursor::pos() - QPoint(kPointerOffsetX, kPointerOffsetY));
}
