/*
 * Edits the style of one point or one line and leaves the texts and the user id field to the base
 * form. Whether point_ is null decides the branch everywhere: which controls are made, what is
 * compared and what is written. ReadStyles takes the controls into chosenColour_ and chosenStyle_,
 * and ApplyToObject later copies these into the record.
 */
#include "attributes/ui/CAttrFormDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "attributes/AttrFormRules.h"
#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/ComboBoxImageList.h"
#include "draw/controls/ui/DialogParts.h"
#include "draw/controls/ui/MarkButton.h"
#include "layers/Gen.h"
#include "platform/ui/WindowUtil.h"

namespace {

constexpr const char* kCaption = "属性情報の確認・変更";

const ComboLine& LineStyles() {
  static const ComboLine styles;
  return styles;
}

}  // namespace

CAttrFormDlg::CAttrFormDlg(const Gen& layer, GenPoint* point, GenLine* line, GENATR& attributes,
                           QWidget* parent)
    : CAttrFormBase(kTemplateId, layer, attributes, point != nullptr ? point->id : line->id, parent),
      point_(point),
      line_(line) {
  setWindowTitle(FormCaption(kCaption, layer));
  QGridLayout* grid = StyleGrid();
  styleLabel_ = new QLabel(point_ != nullptr ? QStringLiteral("記号") : QStringLiteral("線種"), this);
  styleLabel_->setObjectName(Number(kStyleLabel));
  grid->addWidget(styleLabel_, 0, 0);
  colour_ = new ColorButton(this);
  colour_->setObjectName(Number(kColour));
  if (point_ != nullptr) {
    mark_ = new MarkButton(this);
    mark_->setObjectName(Number(kMark));
    grid->addWidget(mark_, 0, 1);
    mark_->SetCode(point_->symbol);
    colour_->SetColour(point_->colour);
    // Connected after SetCode, so the rule for the initial mark is applied by a direct call
    // further down, once the button holds the point's colour.
    connect(mark_, &MarkButton::MarkChanged, this, &CAttrFormDlg::ApplyMarkColourRule);
  } else {
    lineStyle_ = new QComboBox(this);
    lineStyle_->setObjectName(Number(kLineStyle));
    arrow_ = new QCheckBox(QStringLiteral("矢印"), this);
    arrow_->setObjectName(Number(kArrow));
    grid->addWidget(lineStyle_, 0, 1);
    grid->addWidget(arrow_, 0, 2);
    LineStyles().Fill(lineStyle_);
    // The stored style combines a line code and the arrow. They are shown in separate controls and
    // joined again by LineStyleValue in ReadStyles.
    arrow_->setChecked(HasArrow(line_->lineStyle));
    lineStyle_->setCurrentIndex(LineStyles().FindCode(LineStyleCode(line_->lineStyle)));
    colour_->SetColour(line_->colour);
  }
  grid->addWidget(new QLabel(QStringLiteral("表示色"), this), 0, 3);
  grid->addWidget(colour_, 0, 4);
  grid->setColumnStretch(5, 1);
  if (point_ != nullptr) ApplyMarkColourRule(point_->symbol);

  const bool thematic = layer.GetDrawSettings().thematicFlags != 0;
  userId_->setEnabled(!thematic && !layer.HasDbf());
  userId_->installEventFilter(this);
  LoadTexts();
}

void CAttrFormDlg::ApplyMarkColourRule(int code) { colour_->FollowMark(code); }

bool CAttrFormDlg::ReadStyles() {
  chosenColour_ = colour_->GetColour();
  if (point_ != nullptr) {
    chosenStyle_ = mark_->GetCode();
    return chosenColour_ != point_->colour || chosenStyle_ != point_->symbol;
  }
  // With no current entry the index is -1, and the first entry is used instead.
  const int entry = lineStyle_->currentIndex() >= 0 ? lineStyle_->currentIndex() : 0;
  const int code = lineStyle_->itemData(entry).toInt();
  chosenStyle_ = LineStyleValue(code, arrow_->isChecked());
  return chosenColour_ != line_->colour || chosenStyle_ != line_->lineStyle;
}

// Writes what ReadStyles last stored. Both values start at 0, so ReadStyles has to run before
// this.
void CAttrFormDlg::ApplyToObject() {
  if (point_ != nullptr) {
    point_->id = Id();
    point_->colour = chosenColour_;
    point_->symbol = chosenStyle_;
  } else {
    line_->id = Id();
    line_->colour = chosenColour_;
    line_->lineStyle = chosenStyle_;
  }
  ApplyTexts();
}

bool CAttrFormDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == userId_) {
    if (event->type() == QEvent::FocusIn) {
      // The state found on entry is kept, so that leaving the field restores what the user had for
      // the other fields.
      imeWasOpen_ = platform::IsImeOpen(userId_);
      platform::SetImeOpen(userId_, false);
    } else if (event->type() == QEvent::FocusOut) {
      platform::SetImeOpen(userId_, imeWasOpen_);
    }
  }
  // Focus events are only observed; the base class still decides whether they go on to the field.
  return CAttrFormBase::eventFilter(watched, event);
}

// The two public forms differ only in which pointer they pass; the other stays null.
CPntFormDlg::CPntFormDlg(const Gen& layer, GenPoint& point, GENATR& attributes, QWidget* parent)
    : CAttrFormDlg(layer, &point, nullptr, attributes, parent) {}

CArcFormDlg::CArcFormDlg(const Gen& layer, GenLine& line, GENATR& attributes, QWidget* parent)
    : CAttrFormDlg(layer, nullptr, &line, attributes, parent) {}
