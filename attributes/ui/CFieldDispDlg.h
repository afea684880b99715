// The label formula dialog (template 519, "属性表示"): the field names of the label context
// (1011), the formula (1121) and the buttons that insert "&" and the quoted texts a label
// joins with: a hyphen, an underscore, a blank and ";", which starts a new label line.
// CFieldDispGenDlg works over a user layer, CFieldDispGenExDlg over a shapefile-backed
// one: each starts with the formula and the names of the context the layer's display
// settings choose (the attribute names after "UserID", or the joined CSV's header, or the
// dBase field names). OK closes only for a formula that compiles over those names.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "attributes/ui/FormulaDlgBase.h"

class Gen;
class GenEx;

class CFieldDispDlg : public FormulaDlgBase {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 519;
  // The longest formula a display setting keeps, in CP932 bytes.
  static constexpr std::size_t kMaxFormulaBytes = 255;

  CFieldDispDlg(QWidget* parent, std::vector<std::string> names, const std::string& formula);

 protected:
  bool OnOk() override;

 private:
  std::vector<std::string> names_;
};

class CFieldDispGenDlg : public CFieldDispDlg {
  Q_OBJECT

 public:
  CFieldDispGenDlg(QWidget* parent, const Gen& layer);
};

class CFieldDispGenExDlg : public CFieldDispDlg {
  Q_OBJECT

 public:
  CFieldDispGenExDlg(QWidget* parent, const GenEx& layer);
};

// The dialog that suits layer, run modally through run; the new formula after OK, none
// after Cancel. The display settings dialog calls it for its expression button.
std::optional<std::string> EditLabelFormula(QWidget* parent, const Gen& layer,
                                            const std::function<void(QDialog&)>& run);
