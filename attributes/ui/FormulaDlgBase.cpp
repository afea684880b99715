/*
 * Builds the common frame of a formula dialog and sends each insertion through one path: a
 * double-click on a field row goes to InsertField, which brackets the name and calls InsertPiece,
 * while an operator button calls InsertPiece directly. A subclass sets the columns, adds rows and
 * buttons, and answers OK through OnOk. Keys are decided in two places: the event filter stops
 * Enter and Esc inside the formula edit, and keyPressEvent handles them when they reach the dialog
 * from elsewhere.
 */
#include "attributes/ui/FormulaDlgBase.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kButtonsPerRow = 8;
constexpr int kOkId = 1;
constexpr int kCancelId = 2;

QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

FormulaDlgBase::FormulaDlgBase(int templateId, const char* title, QWidget* parent) : QDialog(parent) {
  setObjectName(QString::number(templateId));
  setWindowTitle(QString::fromUtf8(title));
  auto* layout = new QVBoxLayout(this);
  fields_ = new QTreeWidget(this);
  fields_->setObjectName(QString::number(kFieldList));
  fields_->setRootIsDecorated(false);
  fields_->setSelectionBehavior(QAbstractItemView::SelectRows);
  fields_->setAllColumnsShowFocus(true);
  layout->addWidget(fields_);
  connect(fields_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item, int) { InsertField(fields_->indexOfTopLevelItem(item)); });

  // The grid and the extra layout are placed while still empty, so controls added later keep their
  // position around the formula, above the OK row.
  buttonGrid_ = new QGridLayout;
  layout->addLayout(buttonGrid_);
  formula_ = new QPlainTextEdit(this);
  formula_->setObjectName(QString::number(kFormula));
  formula_->installEventFilter(this);
  layout->addWidget(formula_);
  extra_ = new QVBoxLayout;
  layout->addLayout(extra_);

  auto* row = new QHBoxLayout;
  row->addStretch();
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName(QString::number(kOkId));
  cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
  cancel_->setObjectName(QString::number(kCancelId));
  // Enter is decided by the key handler, never by a default button.
  ok_->setAutoDefault(false);
  cancel_->setAutoDefault(false);
  row->addWidget(ok_);
  row->addWidget(cancel_);
  layout->addLayout(row);
  connect(ok_, &QPushButton::clicked, this, [this] {
    // A false result keeps the dialog open. Enter on the focused OK button arrives here too,
    // through click().
    if (OnOk()) accept();
  });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void FormulaDlgBase::SetColumns(const std::vector<std::pair<const char*, int>>& columns) {
  fields_->setColumnCount(static_cast<int>(columns.size()));
  QStringList headings;
  for (const auto& [heading, width] : columns) headings << QString::fromUtf8(heading);
  fields_->setHeaderLabels(headings);
  for (std::size_t c = 0; c < columns.size(); ++c) fields_->setColumnWidth(static_cast<int>(c), columns[c].second);
}

void FormulaDlgBase::AddFieldRow(const std::vector<std::string>& cells) {
  auto* item = new QTreeWidgetItem(fields_);
  for (std::size_t c = 0; c < cells.size(); ++c) item->setText(static_cast<int>(c), FromUtf8(cells[c]));
  // names_ runs parallel to the rows of the list, so a row without cells still adds an empty name.
  // InsertField relies on equal indexes, hence rows must stay in insertion order.
  names_.push_back(cells.empty() ? std::string() : cells.front());
}

void FormulaDlgBase::AddButtons(const std::vector<ButtonSpec>& buttons) {
  for (std::size_t k = 0; k < buttons.size(); ++k) {
    const ButtonSpec& spec = buttons[k];
    auto* button = new QPushButton(QString::fromUtf8(spec.caption), this);
    // Names and grid cells both follow from k: entry 9 becomes control 1080 in grid row 1, column
    // 1. A second call would start again at 1071 and the first cell.
    button->setObjectName(QString::number(kFirstButton + static_cast<int>(k)));
    button->setToolTip(QString::fromUtf8(spec.tooltip));
    button->setAutoDefault(false);
    const std::string piece = spec.inserts;
    connect(button, &QPushButton::clicked, this, [this, piece] { InsertPiece(piece); });
    buttonGrid_->addWidget(button, static_cast<int>(k) / kButtonsPerRow, static_cast<int>(k) % kButtonsPerRow);
    buttons_.push_back(button);
  }
}

std::string FormulaDlgBase::Formula() const { return formula_->toPlainText().toStdString(); }

void FormulaDlgBase::SetFormula(const std::string& text) {
  formula_->setPlainText(FromUtf8(text));
  // setPlainText leaves the cursor at the start; moving it to the end makes the next inserted
  // piece follow the text.
  QTextCursor end = formula_->textCursor();
  end.movePosition(QTextCursor::End);
  formula_->setTextCursor(end);
}

void FormulaDlgBase::InsertPiece(const std::string& piece) {
  if (formula_->toPlainText().isEmpty()) {
    SetFormula(piece);
  } else {
    // From an empty edit, "[A]", "+" and "[B]" give "[A]", then "[A] + ", then "[A] +  [B] ";
    // blanks already there are not merged.
    formula_->textCursor().insertText(FromUtf8(" " + piece + " "));
  }
  formula_->ensureCursorVisible();
}

void FormulaDlgBase::InsertField(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= names_.size()) return;
  InsertPiece("[" + names_[static_cast<std::size_t>(row)] + "]");
}

bool FormulaDlgBase::HandleEnter() {
  QWidget* focus = focusWidget();
  for (QPushButton* button : buttons_) {
    if (focus == button) {
      button->click();
      return true;
    }
  }
  // Focus on anything else, such as a subclass's own control, makes Enter do nothing.
  if (focus == ok_ || focus == cancel_) static_cast<QPushButton*>(focus)->click();
  return true;
}

void FormulaDlgBase::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    // Accepted without calling the base class, because QDialog would reject the dialog on Esc.
    case Qt::Key_Escape: event->accept(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      HandleEnter();
      event->accept();
      return;
    default: QDialog::keyPressEvent(event);
  }
}

bool FormulaDlgBase::eventFilter(QObject* watched, QEvent* event) {
  if (watched == formula_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;  // the formula is one line
    if (key == Qt::Key_Escape) return true;
  }
  return QDialog::eventFilter(watched, event);
}
