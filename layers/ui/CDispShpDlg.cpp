/*
 * Edits the drawing settings of a shapefile layer with controls chosen by its geometry kind. One
 * base class works in two modes: with first_ set it shows OK and Cancel and writes the settings
 * once, in accept; otherwise it adds a scale range group and connects handlers that store and
 * repaint at each change. Controls that a geometry does not use stay null, so shared code tests
 * for them or branches on geometry_. The two Make functions at the end pick the dialog class for a
 * layer.
 */
#include "layers/ui/CDispShpDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>
#include <vector>

#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/ComboBoxImageList.h"
#include "draw/controls/ui/DialogParts.h"
#include "draw/ui/OverlayDialogParts.h"
#include "layers/GenRecords.h"
#include "layers/shp/Shp.h"

namespace {

constexpr std::int32_t kPointMarkBit = 1;
// What unticking "指示点" keeps of the point flags.
constexpr std::int32_t kPointFlagsWithoutMark = 14;

// Like the two lists below, built on the first call rather than at program start and then shared
// by every dialog that is opened.
const ComboLine& LineStyles() {
  static const ComboLine list;
  return list;
}
const ComboBrush& Brushes() {
  static const ComboBrush list;
  return list;
}
const ComboLinePol& Boundaries() {
  static const ComboLinePol list;
  return list;
}

// The id selects the content: 1281 gets the brushes, any other id the boundary lines. The stored
// value is the position itself, so the order of these lists is part of the saved settings.
QComboBox* PositionList(QWidget* parent, int id, int position) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(Number(id));
  if (id == 1281) {
    Brushes().Fill(combo);
  } else {
    Boundaries().Fill(combo);
  }
  // A stored position outside the list shows an empty selection instead of some other entry.
  combo->setCurrentIndex(position >= 0 && position < combo->count() ? position : -1);
  return combo;
}

// A list with no selection gives 0.
int SelectedPosition(const QComboBox* combo) { return combo->currentIndex() < 0 ? 0 : combo->currentIndex(); }

// The code of the selected line style; that of the first line when none is selected.
int SelectedLineStyle(const QComboBox* combo) {
  // Line styles are stored by the code kept as item data, not by position, unlike brushes and
  // boundaries. An empty list has no first entry to fall back on and gives 0.
  if (combo->count() == 0) return 0;
  return (combo->currentIndex() < 0 ? combo->itemData(0) : combo->currentData()).toInt();
}

}  // namespace

// Builds the rows for the geometry kind, then either finishes with the button row or goes on to
// the range group and the signals. Values are put into the controls before the handlers are
// connected, so opening the dialog stores nothing.
CDispShpDlgBase::CDispShpDlgBase(QWidget* parent, Shp& layer, int templateId, bool first, DispDialogHooks hooks)
    : QDialog(parent), layer_(layer), hooks_(std::move(hooks)), first_(first), geometry_(layer.GeometryKind()) {
  setObjectName(Number(templateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(FromUtf8(layer.DisplayName()));
  const DrawSetting s = layer.GetDrawSettings();
  auto* layout = new QVBoxLayout(this);
  auto* rows = new QGridLayout;
  layout->addLayout(rows);

  if (geometry_ == kKindLine) {
    colour_ = overlay_dialog::MakeColour(this, 1071);
    colour_->SetColour(s.lineColor);
    style_ = overlay_dialog::MakeStyleList(this, 1281, LineStyles(), s.lineStyle);
    if (first_) {
      rows->addWidget(new QLabel(QStringLiteral("線種"), this), 0, 0);
      rows->addWidget(style_, 0, 1);
      rows->addWidget(new QLabel(QStringLiteral("表示色"), this), 1, 0);
      rows->addWidget(colour_, 1, 1);
    } else {
      rows->addWidget(new QLabel(QStringLiteral("線"), this), 0, 0);
      rows->addWidget(colour_, 0, 1);
      rows->addWidget(style_, 0, 2);
    }
  } else if (geometry_ == kKindPolygon) {
    colour_ = overlay_dialog::MakeColour(this, 1071);
    colour_->SetColour(s.fillColor);
    style_ = PositionList(this, 1281, s.brush);
    boundaryColour_ = overlay_dialog::MakeColour(this, 1072);
    boundaryColour_->SetColour(s.borderColor);
    boundary_ = PositionList(this, 1282, s.borderStyle);
    rows->addWidget(new QLabel(QStringLiteral("塗り"), this), 0, 0);
    rows->addWidget(colour_, 0, 1);
    rows->addWidget(style_, 0, 2);
    rows->addWidget(new QLabel(QStringLiteral("境界線"), this), 1, 0);
    rows->addWidget(boundaryColour_, 1, 1);
    rows->addWidget(boundary_, 1, 2);
  } else if (geometry_ == kKindPoint) {
    rows->addWidget(new QLabel(QStringLiteral("注記として表示する項目"), this), 0, 0, 1, 2);
    fields_ = new QListWidget(this);
    fields_->setObjectName(Number(1231));
    std::vector<std::string> names;
    layer.Table().GetFieldNames(names);
    for (const std::string& name : names) fields_->addItem(FromUtf8(name));
    // A column the table does not have leaves no row selected.
    if (s.pointLabelColumn >= 0 && s.pointLabelColumn < fields_->count()) fields_->setCurrentRow(s.pointLabelColumn);
    rows->addWidget(fields_, 1, 0, 1, 2);
    pointMark_ = overlay_dialog::MakeCheck(this, 1021, QStringLiteral("指示点"));
    pointMark_->setChecked((s.pointFlags & kPointMarkBit) != 0);
    QPushButton* textStyle = NumberedButton(QStringLiteral("文字設定"), 1071, this);
    // Keeps the Enter key from opening the text settings, since Qt otherwise lets a button in a
    // dialog act as its default button.
    textStyle->setAutoDefault(false);
    textStyle->setEnabled(static_cast<bool>(hooks_.textStyle));
    rows->addWidget(pointMark_, 2, 0);
    rows->addWidget(textStyle, 2, 1);
    connect(textStyle, &QPushButton::clicked, this, [this] { OnTextStyle(); });
  }

  // The first dialog ends here without range controls or change handlers; the other values are
  // collected by accept.
  if (first_) {
    layout->addLayout(overlay_dialog::OkCancelRow(this));
    return;
  }

  // Points already use 1021 for the mark and 1231 for the field list, so their range controls are
  // numbered one higher.
  const bool point = geometry_ == kKindPoint;
  range_ = MakeScaleRangeGroup(this, point ? 1022 : 1021, point ? 1232 : 1231, point ? 1233 : 1232,
                               s.shapeRangeOn == 1, s.shapeRangeMax, s.shapeRangeMin);
  layout->addWidget(range_.group);
  ConnectScaleBoxes(this, range_, [this](QComboBox* combo, double value) { StoreDenominator(combo, value); });
  // The mark exists for points only, so the loop skips a null pointer; the loops below do the same
  // for colours and lists.
  for (QCheckBox* check : {range_.on, pointMark_}) {
    if (check != nullptr) connect(check, &QCheckBox::clicked, this, [this] { OnCheckBox(); });
  }
  for (ColorButton* button : {colour_, boundaryColour_}) {
    if (button != nullptr) connect(button, &ColorButton::ColourChanged, this, [this] { OnColour(); });
  }
  for (QComboBox* list : {style_, boundary_}) {
    if (list != nullptr) connect(list, &QComboBox::activated, this, [this] { OnStyleList(); });
  }
  // currentRowChanged also fires when code changes the row, unlike clicked or activated, so this
  // connection has to come after the initial setCurrentRow.
  if (fields_ != nullptr) connect(fields_, &QListWidget::currentRowChanged, this, [this] { OnLabelField(); });
}

// Starts from the layer's current settings, so whatever has no control here, such as the scale
// range, is kept. The branches follow those of the constructor and only touch controls created
// there.
DrawSetting CDispShpDlgBase::SettingsFromControls() const {
  DrawSetting s = layer_.GetDrawSettings();
  if (geometry_ == kKindLine) {
    s.lineColor = colour_->GetColour();
    s.lineStyle = SelectedLineStyle(style_);
  } else if (geometry_ == kKindPolygon) {
    s.fillColor = colour_->GetColour();
    s.brush = SelectedPosition(style_);
    s.borderColor = boundaryColour_->GetColour();
    s.borderStyle = SelectedPosition(boundary_);
  } else if (geometry_ == kKindPoint) {
    s.pointLabelColumn = fields_->currentRow();
    s.pointFlags = pointMark_->isChecked() ? (s.pointFlags | kPointMarkBit) : (s.pointFlags & kPointFlagsWithoutMark);
  }
  return s;
}

// The settings are written before the dialog closes, and without a repaint. Rejecting the dialog
// does not come through here, so the control values are then dropped.
void CDispShpDlgBase::accept() {
  layer_.SetDrawSettings(SettingsFromControls());
  QDialog::accept();
}

// The change handlers all end here; a repaint needs both a reported change and a hook.
void CDispShpDlgBase::StoreAndRepaint(const DrawSetting& s) {
  if (layer_.SetDrawSettings(s) && hooks_.repaint) hooks_.repaint(layer_);
}

// Lines have no boundary button, so they need their own branch. The other branch can only mean
// polygons, as points have no colour button to send the signal.
void CDispShpDlgBase::OnColour() {
  DrawSetting s = layer_.GetDrawSettings();
  if (geometry_ == kKindLine) {
    s.lineColor = colour_->GetColour();
  } else {
    // Both buttons are read whichever of them changed.
    s.fillColor = colour_->GetColour();
    s.borderColor = boundaryColour_->GetColour();
  }
  StoreAndRepaint(s);
}

// For polygons both lists are written whichever was used, so a list without a selection is stored
// as position 0.
void CDispShpDlgBase::OnStyleList() {
  DrawSetting s = layer_.GetDrawSettings();
  if (geometry_ == kKindLine) {
    s.lineStyle = SelectedLineStyle(style_);
  } else {
    s.brush = SelectedPosition(style_);
    s.borderStyle = SelectedPosition(boundary_);
  }
  StoreAndRepaint(s);
}

// With no row selected the column is stored as -1, which the constructor shows as no selection.
void CDispShpDlgBase::OnLabelField() {
  DrawSetting s = layer_.GetDrawSettings();
  s.pointLabelColumn = fields_->currentRow();
  StoreAndRepaint(s);
}

// Serves the range switch and the point mark alike and reads both, whichever was clicked.
void CDispShpDlgBase::OnCheckBox() {
  DrawSetting s = layer_.GetDrawSettings();
  s.shapeRangeOn = range_.on->isChecked() ? 1 : 0;
  if (pointMark_ != nullptr) {
    // Ticking sets bit 0 only: 8 becomes 9. Unticking keeps bits 1 to 3 and drops the rest: 9
    // becomes 8, and 25 becomes 8 as well.
    s.pointFlags = pointMark_->isChecked() ? (s.pointFlags | kPointMarkBit) : (s.pointFlags & kPointFlagsWithoutMark);
  }
  StoreAndRepaint(s);
}

// Any box other than the largest-denominator one is taken to be the smallest, so it must be called
// only with the two boxes of range_.
void CDispShpDlgBase::StoreDenominator(QComboBox* combo, double value) {
  DrawSetting s = layer_.GetDrawSettings();
  (combo == range_.largest ? s.shapeRangeMax : s.shapeRangeMin) = value;
  StoreAndRepaint(s);
}

// The first dialog stores the style without a repaint: the layer is not drawn yet.
void CDispShpDlgBase::OnTextStyle() { EditLabelTextStyle(this, layer_, hooks_, !first_); }

// Only the point dialog takes the hooks, because it alone has the text settings button and none of
// the first dialogs repaints after storing. Callers must expect null for another geometry kind.
std::unique_ptr<CDispShpDlgBase> MakeShpFirstDisplayDialog(QWidget* parent, Shp& layer, DispDialogHooks hooks) {
  switch (layer.GeometryKind()) {
    case kKindPoint: return std::make_unique<CDispShppntDlg2>(parent, layer, std::move(hooks));
    case kKindLine: return std::make_unique<CDispShparcDlg2>(parent, layer);
    case kKindPolygon: return std::make_unique<CDispShppolDlg2>(parent, layer);
    default: return nullptr;
  }
}

// Here all three kinds take the hooks, since each change may trigger a repaint. Other kinds give
// null as above.
std::unique_ptr<CDispShpDlgBase> MakeShpDisplayDialog(QWidget* parent, Shp& layer, DispDialogHooks hooks) {
  switch (layer.GeometryKind()) {
    case kKindPoint: return std::make_unique<CDispShppntDlg>(parent, layer, std::move(hooks));
    case kKindLine: return std::make_unique<CDispShparcDlg>(parent, layer, std::move(hooks));
    case kKindPolygon: return std::make_unique<CDispShppolDlg>(parent, layer, std::move(hooks));
    default: return nullptr;
  }
}
