/*
 * Builds two menus of push buttons from constant tables whose rows tie a button's control number
 * and caption to a data kind. Both constructors hand their table and an enabling test to
 * AddButtons. A click goes to the dialog's OnKindButton, which looks the number up again in the
 * same table and ends the dialog with that kind as its result. The two tables reuse numbers for
 * different formats, 1073 being UTM shapefiles in one and KML in the other, so a lookup must use
 * its own dialog's table.
 */
#include "formats/ui/CImportMenuDlg.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <span>

#include "common/DataKinds.h"
#include "draw/controls/ui/DialogParts.h"

namespace {

constexpr int kButtonWidth = 380;
constexpr int kButtonHeight = 26;

// A template because OnKindButton is declared separately in each dialog class. enabled is asked
// once per button, during this call, so callers may pass a lambda that captures their parameters
// by reference.
template <typename Dialog>
void AddButtons(Dialog* dialog, std::span<const CImportMenuDlg::Button> buttons,
                const std::function<bool(int)>& enabled) {
  dialog->setFont(PointFont(kFaceUiGothic, 9));
  auto* layout = new QVBoxLayout(dialog);
  for (const CImportMenuDlg::Button& b : buttons) {
    QPushButton* button = NumberedButton(FromUtf8(b.caption), b.id, dialog);
    button->setStyleSheet("text-align: left; padding-left: 4px;");
    button->setFixedSize(kButtonWidth, kButtonHeight);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one of the formats.
    button->setAutoDefault(false);
    button->setEnabled(enabled(b.dataKind));
    const int id = b.id;
    QObject::connect(button, &QPushButton::clicked, dialog, [dialog, id] { dialog->OnKindButton(id); });
    layout->addWidget(button);
  }
}

// Gives 0 for a number the table does not hold. The callers read 0 as no kind, so no row may carry
// a data kind of 0.
int KindOfButton(std::span<const CImportMenuDlg::Button> buttons, int id) {
  for (const CImportMenuDlg::Button& b : buttons) {
    if (b.id == id) return b.dataKind;
  }
  return 0;
}

}  // namespace

// The bound is fixed in the header: removing a row here without lowering it there would leave a
// zeroed row with a null caption.
const CImportMenuDlg::Button CImportMenuDlg::kButtons[11] = {
    {1071, "　シェープファイル（経緯度座標系）", kDataKindShpGeographic},
    {1072, "　シェープファイル（平面直角座標系）", kDataKindShpPlane},
    {1073, "　シェープファイル（UTM座標系）", kDataKindShpUtm},
    {1074, "　AutoCAD DXF ファイル（平面直角座標系）", kDataKindDxfImport},
    {1075, "　Google Earth KML ファイル", kDataKindKml},
    {1076, "　Google Earth KMZ ファイル", kDataKindKmz},
    {1077, "　GeoJSON ファイル", kDataKindGeoJson},
    {1078, "　GPX ファイル（GPS Exchange Format）", kDataKindGpx},
    {1079, "　CSVファイル（経緯度座標系）", kDataKindCsvGeographic},
    {1080, "　CSVファイル（平面直角座標系）", kDataKindCsvPlane},
    {1081, "　国勢調査、事業所・企業統計調査データ", kDataKindStatistics},
};

CImportMenuDlg::CImportMenuDlg(const std::function<bool(int)>& available, QWidget* parent)
    : QDialog(parent) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(FromUtf8("インポート"));
  // An empty std::function throws when called, so it is tested first.
  AddButtons(this, kButtons, [&](int kind) { return !available || available(kind); });
}

// An unknown number leaves the dialog open.
void CImportMenuDlg::OnKindButton(int id) {
  const int kind = KindOfButton(kButtons, id);
  if (kind != 0) done(kind);
}

const CImportMenuDlg::Button CExportMenuDlg::kButtons[8] = {
    {1071, "　シェープファイル（経緯度座標系）", kDataKindShpGeographic},
    {1072, "　シェープファイル（平面直角座標系）", kDataKindShpPlane},
    {1073, "　Google Earth KML ファイル", kDataKindKml},
    {1074, "　Google Earth KMZ ファイル", kDataKindKmz},
    {1075, "　GeoJSON ファイル", kDataKindGeoJson},
    {1076, "　GPX ファイル（GPS Exchange Format）", kDataKindGpx},
    {1077, "　点データ → CSVファイル（経緯度座標付）", kDataKindCsvGeographic},
    {1078, "　点データ → CSVファイル（平面直角座標付）", kDataKindCsvPlane},
};

// A geometry kind of 2, for example, passes the GPX test but fails the CSV test. Formats not
// tested here are offered for every geometry.
bool CExportMenuDlg::Offers(int geometryKind, int dataKind) {
  constexpr int kPolygons = 3;
  constexpr int kPoints = 1;
  if (dataKind == kDataKindGpx) return geometryKind != kPolygons;
  if (dataKind == kDataKindCsvGeographic || dataKind == kDataKindCsvPlane) return geometryKind == kPoints;
  return true;
}

CExportMenuDlg::CExportMenuDlg(int geometryKind, const std::function<bool(int)>& available,
                               QWidget* parent)
    : QDialog(parent) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(FromUtf8("エクスポート"));
  AddButtons(this, kButtons, [&](int kind) {
    return Offers(geometryKind, kind) && (!available || available(kind));
  });
}

void CExportMenuDlg::OnKindButton(int id) {
  const int kind = KindOfButton(kButtons, id);
  if (kind != 0) done(kind);
}
