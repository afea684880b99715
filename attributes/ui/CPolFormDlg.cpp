/*
 * Shows a polygon's styles and texts in a form and writes them back in two steps. The constructor
 * loads the controls from the record, ReadStyles stages the choices in members and reports whether
 * they differ, and ApplyToObject copies the staged values into the record. The form holds
 * references to the caller's records, which must outlive it.
 */
#include "attributes/ui/CPolFormDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/ComboBoxImageList.h"
#include "draw/controls/ui/DialogParts.h"
#include "layers/Gen.h"

namespace {

constexpr const char* kCaption = "属性情報の確認・変更";

// Built at the first call and shared by later forms, so nothing is constructed at program start.
const ComboBrush& Brushes() {
  static const ComboBrush brushes;
  return brushes;
}

const ComboLinePol& Boundaries() {
  static const ComboLinePol boundaries;
  return boundaries;
}

// The entry at position, none when the list has no such entry.
void SelectPosition(QComboBox* combo, int position) {
  // Index -1 leaves the box without a choice: with 8 entries, positions 0 to 7 are selected and 8
  // shows nothing.
  combo->setCurrentIndex(position >= 0 && position < combo->count() ? position : -1);
}

}  // namespace

CPolFormDlg::CPolFormDlg(const Gen& layer, GenPolygon& polygon, GENATR& attributes, QWidget* parent)
    : CAttrFormBase(kTemplateId, layer, attributes, polygon.id, parent), polygon_(polygon) {
  setWindowTitle(FormCaption(kCaption, layer));
  QGridLayout* grid = StyleGrid();
  auto* fillLabel = new QLabel(QStringLiteral("塗り"), this);
  fillLabel->setObjectName(Number(kFillLabel));
  fillColour_ = new ColorButton(this);
  fillColour_->setObjectName(Number(kFillColour));
  fill_ = new QComboBox(this);
  fill_->setObjectName(Number(kFill));
  boundaryColour_ = new ColorButton(this);
  boundaryColour_->setObjectName(Number(kBoundaryColour));
  boundary_ = new QComboBox(this);
  boundary_->setObjectName(Number(kBoundary));
  grid->addWidget(fillLabel, 0, 0);
  grid->addWidget(fillColour_, 0, 1);
  grid->addWidget(fill_, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("境界線"), this), 1, 0);
  grid->addWidget(boundaryColour_, 1, 1);
  grid->addWidget(boundary_, 1, 2);
  grid->setColumnStretch(3, 1);

  Brushes().Fill(fill_);
  SelectPosition(fill_, polygon_.fillCode);
  fillColour_->SetColour(polygon_.fillColour);
  Boundaries().Fill(boundary_);
  SelectPosition(boundary_, polygon_.boundaryStyle);
  boundaryColour_->SetColour(polygon_.boundaryColour);

  userId_->setEnabled(layer.GetDrawSettings().thematicFlags == 0);
  LoadTexts();
}

// Changes only the chosen members, never the polygon. A box without a choice is read as code 0.
// The result is true as soon as one of the four values differs from the record.
bool CPolFormDlg::ReadStyles() {
  chosenFillColour_ = fillColour_->GetColour();
  chosenFill_ = fill_->currentIndex() >= 0 ? fill_->currentIndex() : 0;
  chosenBoundaryColour_ = boundaryColour_->GetColour();
  chosenBoundary_ = boundary_->currentIndex() >= 0 ? boundary_->currentIndex() : 0;
  return chosenFillColour_ != polygon_.fillColour || chosenFill_ != polygon_.fillCode ||
         chosenBoundaryColour_ != polygon_.boundaryColour || chosenBoundary_ != polygon_.boundaryStyle;
}

// Needs an earlier ReadStyles: the chosen members start at 0 and are filled nowhere else.
void CPolFormDlg::ApplyToObject() {
  polygon_.id = Id();
  polygon_.fillColour = chosenFillColour_;
  polygon_.fillCode = chosenFill_;
  polygon_.boundaryColour = chosenBoundaryColour_;
  polygon_.boundaryStyle = chosenBoundary_;
  ApplyTexts();
}
