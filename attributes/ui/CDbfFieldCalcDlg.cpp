/*
 * Builds one formula dialog for both the numeric and the string calculation; the mode given at
 * construction picks the template number, title and operator buttons. The constructor shows the
 * table's fields twice, as list rows and as output choices. OnOk checks the two inputs and hands
 * them to the layer together with the mode and the selected-only flag.
 */
#include "attributes/ui/CDbfFieldCalcDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include <cstdio>

#include "common/Messages.h"
#include "formats/dbase/Dbase.h"
#include "layers/GenEx.h"

namespace {

constexpr const char* kNumericTitle = "DBFのフィールド演算（数値）";
constexpr const char* kStringTitle = "DBFのフィールド演算（文字列）";
constexpr const char* kChooseOutput = "出力フィールドを選択して下さい。";
constexpr const char* kEnterFormula = "計算式を入力して下さい。";

const std::vector<FormulaDlgBase::ButtonSpec>& NumericButtons() {
  static const std::vector<FormulaDlgBase::ButtonSpec> buttons = {
      {"＋", "+", "加算"},      {"－", "-", "減算"},         {"＊", "*", "乗算"},
      {"/", "/", "除算"},       {"MOD", "MOD", "剰余"},      {"（", "(", "左かっこ"},
      {"）", ")", "右かっこ"},  {"<", "<", "小なり"},        {"<=", "<=", "以下"},
      {">", ">", "大なり"},     {">=", ">=", "以上"},        {"=", "=", "等値"},
      {"<>", "<>", "非等値"},   {"AND", "AND", "論理AND"},   {"OR", "OR", "論理OR"}};
  return buttons;
}

const std::vector<FormulaDlgBase::ButtonSpec>& StringButtons() {
  static const std::vector<FormulaDlgBase::ButtonSpec> buttons = {
      {"＆", "&", "文字列連結"}, {"（", "(", "左かっこ"}, {"）", ")", "右かっこ"},
      {"=", "=", "等値"},        {"<>", "<>", "非等値"},  {"AND", "AND", "論理AND"},
      {"OR", "OR", "論理OR"}};
  return buttons;
}

// Every kind other than integer and real reads as "文字列", so a new dBase kind shows as text until
// it gets a case here.
std::string TypeText(const DbaseField& field) {
  if (field.kind == kDbaseInteger) return "整数";
  if (field.kind == kDbaseReal) return "実数";
  return "文字列";
}

}  // namespace

CDbfFieldCalcDlg::CDbfFieldCalcDlg(QWidget* parent, GenEx& layer, bool stringMode)
    : FormulaDlgBase(stringMode ? CDbfFieldCalcStrDlg::kTemplateId : kTemplateId,
                     stringMode ? kStringTitle : kNumericTitle, parent),
      layer_(layer),
      stringMode_(stringMode) {
  SetColumns({{"フィールド名", 90}, {"データタイプ", 70}, {"長さ", 40}, {"小数点以下桁数", 100}});
  output_ = new QComboBox(this);
  output_->setObjectName(QString::number(kOutputField));
  // The row and the combo entry are added in step, so entry n of output_ is field n of the table;
  // OnOk relies on this when it passes the combo index as the field number.
  for (const DbaseField& field : layer.Table().Fields()) {
    AddFieldRow({field.Name(), TypeText(field), std::to_string(field.length), std::to_string(field.decimals)});
    output_->addItem(QString::fromStdString(field.Name()));
  }
  // Qt selects the first entry added to an empty combo; -1 takes that back, so OnOk can tell that
  // no field was chosen.
  output_->setCurrentIndex(-1);
  AddButtons(stringMode ? StringButtons() : NumericButtons());
  auto* label = new QLabel(QStringLiteral("出力フィールド"), this);
  selectedOnly_ = new QCheckBox(QStringLiteral("選択データだけを演算する"), this);
  selectedOnly_->setObjectName(QString::number(kSelectedOnly));
  ExtraLayout()->addWidget(label);
  ExtraLayout()->addWidget(output_);
  ExtraLayout()->addWidget(selectedOnly_);
}

// With both inputs missing, only the warning about the output field appears.
bool CDbfFieldCalcDlg::OnOk() {
  if (output_->currentIndex() < 0) {
    ShowWarning("%s", kChooseOutput);
    return false;
  }
  const std::string formula = Formula();
  if (formula.empty()) {
    ShowWarning("%s", kEnterFormula);
    return false;
  }
  return layer_.CalculateDbfField(formula, output_->currentIndex(), selectedOnly_->isChecked(), stringMode_);
}
