/*
 * Lets the user edit a layer's label formula and accepts it only if it compiles. The layer's label
 * source selects both the field names offered and the formula shown at the start, so the two
 * belong to the same context. Both are fetched once, while the dialog is built; EditLabelFormula
 * picks the dialog for the layer's type and returns the new text without storing it in the layer.
 */
#include "attributes/ui/CFieldDispDlg.h"

#include <QLabel>
#include <QVBoxLayout>

#include <memory>

#include "common/FieldFormula.h"
#include "common/Messages.h"
#include "layers/DrawSetting.h"
#include "layers/Gen.h"
#include "layers/GenEx.h"
#include "platform/TextCodec.h"

namespace {

constexpr const char* kTitle = "属性表示";
constexpr const char* kEnterItems = "項目を入力して下さい。";
constexpr const char* kTooLong = "計算式は256バイト以下で指定して下さい。";

// The second text of each entry is what goes into the formula. The separators carry their own
// quotes to count as string literals, while & stays bare as the operator.
const std::vector<FormulaDlgBase::ButtonSpec>& LabelButtons() {
  static const std::vector<FormulaDlgBase::ButtonSpec> buttons = {
      {"＆", "&", "文字列連結"}, {"-", "\"-\"", "ハイフン"}, {"_", "\"_\"", "アンダースコア"},
      {" ", "\" \"", "スペース"}, {";", "\";\"", "改行"}};
  return buttons;
}

bool AttributeContext(const Gen& layer) {
  return layer.GetDrawSettings().labelDataSource == DrawSetting::kFromAttributes;
}

// "UserID" goes in first so that it leads the list, ahead of the layer's own attribute names.
std::vector<std::string> AttributeNames(const Gen& layer) {
  std::vector<std::string> names{"UserID"};
  layer.GetAttributeFieldNames(names);
  return names;
}

std::string StartFormula(const Gen& layer) {
  const DrawSetting s = layer.GetDrawSettings();
  return AttributeContext(layer) ? s.attributeExpression : s.tableExpression;
}

std::vector<std::string> GenNames(const Gen& layer) {
  return AttributeContext(layer) ? AttributeNames(layer) : layer.JoinedCsv().Header();
}

// Differs from GenNames only outside the attribute context, where the names come from the dBase
// table and not from a joined CSV.
std::vector<std::string> GenExNames(const GenEx& layer) {
  if (AttributeContext(layer)) return AttributeNames(layer);
  std::vector<std::string> names;
  layer.Table().GetFieldNames(names);
  return names;
}

}  // namespace

CFieldDispDlg::CFieldDispDlg(QWidget* parent, std::vector<std::string> names, const std::string& formula)
    : FormulaDlgBase(kTemplateId, kTitle, parent), names_(std::move(names)) {
  SetColumns({{"フィールド名", 320}});
  // Reads the member, because the parameter names has been moved from by now.
  for (const std::string& name : names_) AddFieldRow({name});
  AddButtons(LabelButtons());
  ExtraLayout()->addWidget(new QLabel(QStringLiteral("例）[項目1] & \"-\" & [項目2] & \";\" & [項目3]"), this));
  ExtraLayout()->addWidget(new QLabel(QStringLiteral("文字列は \" （ダブルクォーテーション）で囲んで下さい。"), this));
  SetFormula(formula);
}

// Returning false keeps the dialog open. The cheap checks run first, so the compiler never gets an
// empty or overlong formula.
bool CFieldDispDlg::OnOk() {
  const std::string formula = Formula();
  if (formula.empty()) {
    ShowWarning("%s", kEnterItems);
    return false;
  }
  // The limit counts CP932 bytes: 100 kanji measure 200 here, where UTF-8 would give 300.
  if (platform::Cp932Length(formula) > kMaxFormulaBytes) {
    ShowWarning("%s", kTooLong);
    return false;
  }
  // CompileFormula's field list is not needed; only its success decides.
  std::vector<int> fields;
  return fieldformula::CompileFormula(names_, formula, true, &fields);
}

CFieldDispGenDlg::CFieldDispGenDlg(QWidget* parent, const Gen& layer)
    : CFieldDispDlg(parent, GenNames(layer), StartFormula(layer)) {}

CFieldDispGenExDlg::CFieldDispGenExDlg(QWidget* parent, const GenEx& layer)
    : CFieldDispDlg(parent, GenExNames(layer), StartFormula(layer)) {}

std::optional<std::string> EditLabelFormula(QWidget* parent, const Gen& layer,
                                            const std::function<void(QDialog&)>& run) {
  std::unique_ptr<CFieldDispDlg> dialog;
  // A GenEx is also a Gen, so the narrower type has to be tested first, or its dBase names would
  // never be offered.
  if (const auto* ex = dynamic_cast<const GenEx*>(&layer)) {
    dialog = std::make_unique<CFieldDispGenExDlg>(parent, *ex);
  } else {
    dialog = std::make_unique<CFieldDispGenDlg>(parent, layer);
  }
  run(*dialog);
  // run must return only after the dialog has finished, since the result is read right away.
  if (dialog->result() != QDialog::Accepted) return std::nullopt;
  return dialog->Formula();
}
