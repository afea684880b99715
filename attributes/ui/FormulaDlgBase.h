// FormulaDlgBase: what the formula dialogs share (the DBF field calculations and the label
// formula dialog): the list of field names (control 1011), the formula edit (1121), the
// buttons that insert an operator or a quoted text, OK (1) and Cancel (2), and the keys.
//
// Insertion: into a formula that is not empty the piece goes in place of the edit's
// selection with one blank on either side; an empty formula becomes the piece alone. A
// double-click on a field inserts its reference "[name]". Esc never closes the dialog; Enter
// acts only on the buttons (the one with the focus), never breaking the formula line.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QGridLayout;
class QVBoxLayout;

class FormulaDlgBase : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kFieldList = 1011;
  static constexpr int kFormula = 1121;
  static constexpr int kFirstButton = 1071;

  std::string Formula() const;
  void SetFormula(const std::string& text);
  // Inserts piece by the insertion rule.
  void InsertPiece(const std::string& piece);
  // The reference of field row (0-based) inserted by the insertion rule.
  void InsertField(int row);

  // One operator button per entry: caption, the text it inserts, its tooltip.
  struct ButtonSpec {
    const char* caption;
    const char* inserts;
    const char* tooltip;
  };

 protected:
  FormulaDlgBase(int templateId, const char* title, QWidget* parent);
  // The field list's columns (headings and widths), then its rows.
  void SetColumns(const std::vector<std::pair<const char*, int>>& columns);
  void AddFieldRow(const std::vector<std::string>& cells);
  // The buttons numbered from 1071 in order.
  void AddButtons(const std::vector<ButtonSpec>& buttons);
  // Where a subclass puts its own controls between the formula and OK.
  QVBoxLayout* ExtraLayout() const { return extra_; }
  // OK pressed: the subclass checks and acts; true closes the dialog with OK.
  virtual bool OnOk() = 0;

  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  QTreeWidget* fields_ = nullptr;
  QPlainTextEdit* formula_ = nullptr;

 private:
  // Enter on a button of the dialog clicks it; elsewhere it is swallowed.
  bool HandleEnter();

  std::vector<std::string> names_;
  std::vector<QPushButton*> buttons_;
  QGridLayout* buttonGrid_ = nullptr;
  QVBoxLayout* extra_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};
