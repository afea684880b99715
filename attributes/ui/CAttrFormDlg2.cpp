/*
 * Edits the road attributes, user id and line style of one line. The constructor spreads the
 * stored fields over numbered edit boxes, and StoredTexts gathers them again by the same numbers.
 * Accepting checks the input and keeps it in members together with a modified flag, without
 * touching the records. ApplyToObject then writes those members, so it belongs after an accepted
 * dialog.
 */
#include "attributes/ui/CAttrFormDlg2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

#include "attributes/ui/AttrFormParts.h"
#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/ComboBoxImageList.h"
#include "draw/controls/ui/DialogParts.h"
#include "layers/Gen.h"
#include "platform/UiServices.h"

namespace {

constexpr const char* kCaption = "道路情報の確認・変更";
constexpr const char* kEmptyUserId = "User ID を入力して下さい。";
constexpr std::size_t kStoredFields = 8;

const ComboLine& LineStyles() {
  static const ComboLine styles;
  return styles;
}

// Where each stored field (0-7) is shown; field 5 is the joined shared routes.
constexpr std::array<int, kStoredFields> kFieldControls = {
    CAttrFormDlg2::kRouteId, CAttrFormDlg2::kRouteName, CAttrFormDlg2::kCommonName,
    CAttrFormDlg2::kOffice,  CAttrFormDlg2::kAddress,   0,
    CAttrFormDlg2::kFirstSharedName, CAttrFormDlg2::kFirstSharedName + 1};
// This field has no single edit box, hence the 0 in kFieldControls. It is split over the shared
// route boxes on loading and joined on reading.
constexpr std::size_t kSharedRouteField = 5;

// The labels of the fields in the order the form shows them.
const char* const kLabels[] = {"路線番号ID", "路線番号", "路線名", "通称名", "区間延長(m)",
                               "事務所名",   "住所"};

}  // namespace

// The number becomes the object name, which is how the rest of the class finds the box again with
// findChild.
QLineEdit* CAttrFormDlg2::AddEdit(int id) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(Number(id));
  return edit;
}

CAttrFormDlg2::CAttrFormDlg2(const Gen& layer, GenLine& line, GENATR& attributes, QWidget* parent)
    : QDialog(parent), layer_(layer), line_(line), attributes_(attributes) {
  setObjectName(Number(kTemplateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(FormCaption(kCaption, layer));

  auto* grid = new QGridLayout;
  // Runs parallel to kLabels: both need the same order and length, as one index serves both.
  const int shownIds[] = {kRouteId, kRouteNumber, kRouteName, kCommonName, kLength, kOffice, kAddress};
  int row = 0;
  for (std::size_t i = 0; i < std::size(shownIds); ++i) {
    QLineEdit* edit = AddEdit(shownIds[i]);
    grid->addWidget(new QLabel(QString::fromUtf8(kLabels[i]), this), row, 0);
    grid->addWidget(edit, row++, 1, 1, 4);
  }
  routeNumber_ = findChild<QLineEdit*>(Number(kRouteNumber));
  // The route number is derived from the route id and the length comes from the line, so neither
  // can be typed or is stored.
  routeNumber_->setReadOnly(true);
  auto* length = findChild<QLineEdit*>(Number(kLength));
  length->setReadOnly(true);
  grid->addWidget(new QLabel(QStringLiteral("重用路線"), this), row, 0);
  for (int i = 0; i < kSharedRouteCount; ++i) grid->addWidget(AddEdit(kFirstSharedRoute + i), row, 1 + i);
  ++row;
  grid->addWidget(new QLabel(QStringLiteral("重用通称名"), this), row, 0);
  grid->addWidget(AddEdit(kFirstSharedName), row, 1, 1, 2);
  grid->addWidget(AddEdit(kFirstSharedName + 1), row++, 3, 1, 2);
  userId_ = AddEdit(kUserId);
  userId_->setText(QString::number(line_.id));
  grid->addWidget(new QLabel(QStringLiteral("UserID"), this), row, 0);
  grid->addWidget(userId_, row++, 1, 1, 2);
  lineStyle_ = new QComboBox(this);
  lineStyle_->setObjectName(Number(kLineStyle));
  arrow_ = new QCheckBox(QStringLiteral("矢印"), this);
  arrow_->setObjectName(Number(kArrow));
  grid->addWidget(new QLabel(QStringLiteral("線種"), this), row, 0);
  grid->addWidget(lineStyle_, row, 1, 1, 2);
  grid->addWidget(arrow_, row++, 3);
  colour_ = new ColorButton(this);
  colour_->setObjectName(Number(kColour));
  grid->addWidget(new QLabel(QStringLiteral("表示色"), this), row, 0);
  grid->addWidget(colour_, row++, 1);

  ok_ = NumberedButton(QStringLiteral("OK"), 1, this);
  ok_->setDefault(true);
  auto* cancel = NumberedButton(QStringLiteral("ｷｬﾝｾﾙ"), 2, this);
  connect(ok_, &QPushButton::clicked, this, &CAttrFormDlg2::accept);
  connect(cancel, &QPushButton::clicked, this, &CAttrFormDlg2::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  LineStyles().Fill(lineStyle_);
  arrow_->setChecked(HasArrow(line_.lineStyle));
  lineStyle_->setCurrentIndex(LineStyles().FindCode(LineStyleCode(line_.lineStyle)));
  colour_->SetColour(line_.colour);

  auto* routeId = findChild<QLineEdit*>(Number(kRouteId));
  // Connected before the fields are loaded, because setText emits textChanged too and so fills in
  // the route number of the stored id. An empty stored id emits nothing and leaves the number
  // blank.
  connect(routeId, &QLineEdit::textChanged, this, [this](const QString& text) {
    routeNumber_->setText(QString::number(RouteNumberFromId(text.toStdString())));
  });
  const auto& fields = attributes_.fields;
  if (!fields[0].empty()) routeId->setText(FromUtf8(fields[0]));
  for (std::size_t i = 1; i < kStoredFields; ++i) {
    // The 0 entry must be skipped: no edit box has that number, and findChild would return null.
    if (kFieldControls[i] != 0) findChild<QLineEdit*>(Number(kFieldControls[i]))->setText(FromUtf8(fields[i]));
  }
  char lengthText[64];
  // Shown without decimals: 1234.6 appears as 1235. The rounding affects the display only, since
  // the length is never read back.
  std::snprintf(lengthText, sizeof lengthText, "%.0f", line_.length);
  length->setText(QString::fromLatin1(lengthText));
  const std::array<std::string, kSharedRouteCount> shared = SplitSharedRoutes(fields[kSharedRouteField]);
  for (int i = 0; i < kSharedRouteCount; ++i) {
    findChild<QLineEdit*>(Number(kFirstSharedRoute + i))->setText(FromUtf8(shared[static_cast<std::size_t>(i)]));
  }
  // A read-only layer's form only shows the data, like the other forms.
  ok_->setEnabled(!layer_.IsReadOnly());
  routeId->setFocus();
}

// The reverse of the loading above: texts[3] comes from the office box, texts[6] from the first
// shared name and texts[5] from all shared route boxes joined.
std::array<std::string, 8> CAttrFormDlg2::StoredTexts() const {
  std::array<std::string, kStoredFields> texts;
  for (std::size_t i = 0; i < kStoredFields; ++i) {
    if (kFieldControls[i] != 0) texts[i] = findChild<QLineEdit*>(Number(kFieldControls[i]))->text().toStdString();
  }
  std::array<std::string, kSharedRouteCount> shared;
  for (int i = 0; i < kSharedRouteCount; ++i) {
    shared[static_cast<std::size_t>(i)] =
        findChild<QLineEdit*>(Number(kFirstSharedRoute + i))->text().toStdString();
  }
  texts[kSharedRouteField] = JoinSharedRoutes(shared);
  return texts;
}

// Every check comes before the first assignment to a member. A refused input therefore leaves the
// dialog open and the earlier results unchanged.
void CAttrFormDlg2::accept() {
  if (layer_.IsReadOnly()) return;
  const std::string idText = userId_->text().toStdString();
  if (idText.empty()) {
    platform::Ui().Warning(kEmptyUserId, false);
    userId_->setFocus();
    return;
  }
  const std::array<std::string, kStoredFields> texts = StoredTexts();
  for (const std::string& text : texts) {
    // One refused text is enough to stop; the ones after it are not checked.
    if (!CheckStorableText(text, "道路情報")) return;
  }
  id_ = UserIdFromText(idText);
  chosenColour_ = colour_->GetColour();
  // An index of -1, meaning no current entry, falls back to the first line style.
  const int entry = lineStyle_->currentIndex() >= 0 ? lineStyle_->currentIndex() : 0;
  chosenStyle_ = LineStyleValue(lineStyle_->itemData(entry).toInt(), arrow_->isChecked());
  texts_ = texts;
  // Compared with the records and not tracked while typing, so a value changed and changed back
  // does not count as modified.
  modified_ = id_ != line_.id || chosenColour_ != line_.colour || chosenStyle_ != line_.lineStyle;
  for (std::size_t i = 0; i < kStoredFields; ++i) modified_ = modified_ || texts_[i] != attributes_.fields[i];
  QDialog::accept();
}

void CAttrFormDlg2::reject() {
  // Cancelling also clears a flag left from an earlier accept, so the caller sees no change to
  // apply.
  modified_ = false;
  QDialog::reject();
}

// Only the stored fields 0 to 7 are written; later texts of the attribute record and the line's
// length stay as they are.
void CAttrFormDlg2::ApplyToObject() {
  line_.id = id_;
  line_.colour = chosenColour_;
  line_.lineStyle = chosenStyle_;
  for (std::size_t i = 0; i < kStoredFields; ++i) attributes_.fields[i] = texts_[i];
}

void CAttrFormDlg2::keyPressEvent(QKeyEvent* event) {
  // 1 and 2 are the OK and cancel buttons. A swallowed key must not reach QDialog, where Enter
  // presses the default button and Escape rejects.
  if (SwallowFormKey(event, focusWidget(), {kColour, 1, 2})) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}
