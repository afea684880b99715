/*
 * Edits the tile options of one layer in a dialog whose shared part holds the check boxes, the
 * folder row and the OK logic. The base constructor shows the options named by a bit mask, and the
 * derived dialogs add their titles, picker captions and map type controls. Changes stay in the
 * controls until accept has passed its checks; it then writes the common fields, lets WriteExtra
 * store the map type, and closes. The dialogs keep references to the layer, which must outlive
 * them.
 */
#include "tiles/ui/CAutoTileOptionDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>

#include "common/FileUtil.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "draw/controls/ui/DialogParts.h"
#include "platform/UiServices.h"
#include "tiles/TileLayers.h"
#include "tiles/VecTileLayer.h"

namespace {

constexpr int kOptionCount = 5;
// Bit i of a mask stands for entry i of the caption tables: 0x07 shows entries 0 to 2, while 0x1B
// (1 + 2 + 8 + 16) shows all but entry 2.
constexpr int kAllOptions = 0x1F;
constexpr int kServiceOptions = 0x07;  // save, offline, zoom level
constexpr const char* kNoFolderMessage = "保存先のフォルダーを指定してください。";
constexpr const char* kMissingFolderMessage = "保存先のフォルダーが存在しません。";
constexpr const char* kServiceFolderLabel = "保存先のフォルダ （大容量で高速なドライブを設定してください）";

const char* kOptionTexts[kOptionCount] = {
    "画像データを保存する",
    "オフラインで使用する （保存した画像データだけを表示します）",
    "ズームレベルを表示する",
    "画像がない箇所に「No Data」と表示する",
    "ワークファイル保存時、絶対パスを使用する",
};
// The photo-period vector tiles: save, offline, "No Data" and absolute paths.
constexpr int kVecTileOptions = 0x1B;
// The third caption is not shown under the mask above, but it has to stay so that the later ones
// keep their index.
const char* kVecTileOptionTexts[kOptionCount] = {
    "撮影期間データを保存する",
    "オフラインで使用する （保存した撮影期間データだけを表示します）",
    "ズームレベルを表示する",
    "撮影期間データがない箇所に「No Data」と表示する",
    "ワークファイル保存時、絶対パスを使用する",
};

// The format must contain exactly one %s. The result is limited to 511 bytes.
std::string Printf(const char* format, const std::string& text) {
  char buf[512];
  std::snprintf(buf, sizeof buf, format, text.c_str());
  return buf;
}

std::string ToUtf8(const QString& s) { return s.toUtf8().toStdString(); }

// The map names of the two agricultural historical maps, by tile service.
std::string AgriculturalMapName(int service) {
  // Any service other than kTileServiceKanto gets the Tokyo name.
  return service == kTileServiceKanto ? "関東平野迅速測図（明治前期）" : "東京 1:5000（明治前期）";
}

}  // namespace

CAutoTileOptionDlg::CAutoTileOptionDlg(TileOptions& layer, const std::string& lastFolder,
                                       int options, const std::string& folderLabel,
                                       QWidget* parent, const char* const* texts)
    : QDialog(parent), layer_(layer) {
  // Null selects the image captions; a caller's own table needs all five entries, because it is
  // indexed by option number and not by visible box.
  if (texts == nullptr) texts = kOptionTexts;
  setFont(PointFont(kFaceUiGothic, 9));
  auto* layout = new QVBoxLayout(this);
  // Derived constructors fill this layout through Body() after the base has finished, so their
  // controls still appear above the options.
  body_ = new QVBoxLayout;
  layout->addLayout(body_);
  auto* group = new QGroupBox(FromUtf8("オプション"), this);
  auto* checks = new QVBoxLayout(group);
  // The order must match the mask bits, the captions and the control ids counted up from
  // kSaveCheck.
  const int values[kOptionCount] = {layer.saveTiles, layer.offline, layer.showZoomLevel,
                                    layer.showNoData, layer.absolutePaths};
  for (int i = 0; i < kOptionCount; ++i) {
    // An option outside the mask gets no box, so users of Check() have to test for null.
    if ((options & (1 << i)) == 0) continue;
    auto* box = new QCheckBox(FromUtf8(texts[i]), group);
    box->setObjectName(Number(kSaveCheck + i));
    box->setChecked(values[i] != 0);
    checks->addWidget(box);
    checks_[static_cast<std::size_t>(i)] = box;
    // Only save and offline (0 and 1) affect the other controls. The clicked signal is not sent by
    // setChecked, so UpdateEnabling can clear a box without calling itself again.
    if (i < 2) connect(box, &QCheckBox::clicked, this, [this] { UpdateEnabling(); });
  }
  layout->addWidget(group);
  folderLabel_ = new QLabel(FromUtf8(folderLabel), this);
  folderLabel_->setObjectName(Number(kFolderLabel));
  layout->addWidget(folderLabel_);
  auto* row = new QHBoxLayout;
  folder_ = new QLineEdit(FromUtf8(lastFolder), this);
  folder_->setObjectName(Number(kFolderEdit));
  browse_ = NumberedButton(FromUtf8("参照"), kBrowseButton, this);
  // With Browse focused, Enter then goes to the default button, OK, and does not open the folder
  // picker.
  browse_->setAutoDefault(false);
  connect(browse_, &QPushButton::clicked, this, [this] { OnBrowse(); });
  row->addWidget(folder_, 1);
  row->addWidget(browse_);
  layout->addLayout(row);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(Number(1));
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton(FromUtf8("キャンセル"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(Number(2));
  connect(buttons, &QDialogButtonBox::accepted, this, &CAutoTileOptionDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // This has to come after the folder controls exist. It also settles the stored values: a layer
  // with both save and offline set opens with only offline checked.
  UpdateEnabling();
}

QCheckBox* CAutoTileOptionDlg::Check(int id) const {
  const int i = id - kSaveCheck;
  return (i < 0 || i >= kOptionCount) ? nullptr : checks_[static_cast<std::size_t>(i)];
}

void CAutoTileOptionDlg::UpdateEnabling() {
  QCheckBox* save = Check(kSaveCheck);
  QCheckBox* offline = Check(kOfflineCheck);
  const bool off = offline != nullptr && offline->isChecked();
  if (save != nullptr) {
    // Offline wins over save. Unchecking offline enables the save box again but does not restore
    // its check mark.
    if (off) save->setChecked(false);
    save->setEnabled(!off);
  }
  // The folder matters for writing tiles as well as for reading saved ones, so either box enables
  // it. Disabling leaves the folder text and the absolute path mark as they are.
  const bool folder = off || (save != nullptr && save->isChecked());
  folderLabel_->setEnabled(folder);
  folder_->setEnabled(folder);
  browse_->setEnabled(folder);
  if (QCheckBox* absolute = Check(kAbsolutePathCheck)) absolute->setEnabled(folder);
}

void CAutoTileOptionDlg::OnBrowse() {
  const std::optional<std::string> chosen =
      platform::Ui().ChooseFolder(PickerTitle(), ToUtf8(folder_->text()));
  // Without a choice the folder text stays as it was.
  if (!chosen) return;
  folder_->setText(FromUtf8(AddBackslash(*chosen)));
  UpdateEnabling();
}

// All checks run before the first write to the layer, so a failed one leaves the layer untouched
// and the dialog open for correction.
void CAutoTileOptionDlg::accept() {
  // An option without a box reads as 0.
  auto checked = [this](int id) { return Check(id) != nullptr && Check(id)->isChecked() ? 1 : 0; };
  const int save = checked(kSaveCheck);
  const int offline = checked(kOfflineCheck);
  const std::string folder = ToUtf8(folder_->text().trimmed());
  // An empty folder is accepted while neither save nor offline is checked.
  if ((save != 0 || offline != 0) && folder.empty()) {
    ShowWarning("%s", kNoFolderMessage);
    return;
  }
  // Saving needs a folder to write to, so a failure of EnsureFolder stops here.
  if (save != 0 && !EnsureFolder(folder)) return;
  std::error_code ec;
  // Offline use only tests for the folder, since the tiles must already be there. With the error
  // code overload a file system error does not throw and counts as a missing folder.
  if (offline != 0 && !std::filesystem::is_directory(folder, ec)) {
    ShowWarning("%s", kMissingFolderMessage);
    return;
  }
  layer_.saveTiles = save;
  layer_.offline = offline;
  layer_.showZoomLevel = checked(kZoomLevelCheck);
  // A dialog that does not offer this box or the next one keeps the layer's value.
  if (Check(kNoDataCheck) != nullptr) layer_.showNoData = checked(kNoDataCheck);
  if (Check(kAbsolutePathCheck) != nullptr) layer_.absolutePaths = checked(kAbsolutePathCheck);
  // The folder is stored even when save and offline are both off.
  layer_.cacheFolder = AddBackslash(folder);
  WriteExtra();
  QDialog::accept();
}

// --- The dialogs of the single layers -------------------------------------------------------

CAutoVecDlg::CAutoVecDlg(const std::string& lastFolder, VecTileLayer& layer, QWidget* parent)
    : CAutoTileOptionDlg(layer, lastFolder, kVecTileOptions, "保存先のフォルダ", parent, kVecTileOptionTexts) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(FromUtf8("シームレス空中写真撮影期間の設定"));
}

std::string CAutoVecDlg::PickerTitle() const { return "撮影期間データを保存するフォルダーの選択"; }


// The layer's name is taken once here and serves both the window title and the picker title.
CAutoGsiDlg::CAutoGsiDlg(const std::string& lastFolder, GsimapLayer& layer, QWidget* parent)
    : CAutoTileOptionDlg(layer, lastFolder, kAllOptions, "保存先のフォルダ", parent),
      name_(layer.Gsi().name) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(FromUtf8(Printf("%sの設定", name_)));
}

std::string CAutoGsiDlg::PickerTitle() const { return Printf("%sを保存するフォルダーの選択", name_); }

CAutoOsmDlg::CAutoOsmDlg(const std::string& lastFolder, OsmLayer& layer, QWidget* parent)
    : CAutoTileOptionDlg(layer, lastFolder, kServiceOptions, kServiceFolderLabel, parent),
      osm_(layer) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(FromUtf8("OpenStreetMapの設定"));
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(FromUtf8("地図の種類"), this));
  mapType_ = new QComboBox(this);
  mapType_->setObjectName(Number(kMapTypeCombo));
  mapType_->addItem(FromUtf8("Standard （標準）"));
  mapType_->setCurrentIndex(0);
  row->addWidget(mapType_, 1);
  Body()->addLayout(row);
}

std::string CAutoOsmDlg::PickerTitle() const {
  return Printf("%s画像を保存するフォルダーの選択", "OpenStreetMap");
}

// A combo box without a selection reports index -1, which becomes 0 here.
void CAutoOsmDlg::WriteExtra() { osm_.subKind = std::max(0, mapType_->currentIndex()); }

// One dialog serves both agricultural maps; the layer's service decides which name the titles
// show.
CAutoOsmDlg2::CAutoOsmDlg2(const std::string& lastFolder, OsmLayer& layer, QWidget* parent)
    : CAutoTileOptionDlg(layer, lastFolder, kServiceOptions, kServiceFolderLabel, parent),
      osm_(layer),
      mapName_(AgriculturalMapName(layer.Service())) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(FromUtf8(Printf("%sの設定", mapName_)));
}

std::string CAutoOsmDlg2::PickerTitle() const {
  return Printf("%s 画像を保存するフォルダーの選択", mapName_);
}

// There is no map type to choose here, so OK resets the value to 0.
void CAutoOsmDlg2::WriteExtra() { osm_.subKind = 0; }

CAutoVeldra50Dlg::CAutoVeldra50Dlg(const std::string& lastFolder, OsmLayer& layer, QWidget* parent)
    : CAutoTileOptionDlg(layer, lastFolder, kServiceOptions, kServiceFolderLabel, parent),
      osm_(layer) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(FromUtf8("1/50万地図画像の設定"));
  static const char* const kTypes[] = {
      "Aタイプ　（ 段彩、 陰影、 地名 ）",
      "Bタイプ　（ 段彩、 陰影　　　　　）",
      "Cタイプ　（　　　　　陰影、 地名 ）",
      "Dタイプ　（　　　　　陰影　　　　　）",
  };
  auto* group = new QGroupBox(FromUtf8("地図の種類"), this);
  auto* column = new QVBoxLayout(group);
  types_ = new QButtonGroup(this);
  for (int i = 0; i < 4; ++i) {
    auto* radio = new QRadioButton(FromUtf8(kTypes[i]), group);
    radio->setObjectName(Number(kFirstTypeRadio + i));
    // The explicit id makes checkedId() return the type number 0 to 3 directly; without it Qt
    // would assign negative ids.
    types_->addButton(radio, i);
    column->addWidget(radio);
  }
  // A stored type outside 0 to 3 falls back to the first: 3 selects the D type, 4 or -1 the A
  // type. The group has no button for other ids, so the lookup below depends on this.
  const int sub = layer.subKind >= 0 && layer.subKind < 4 ? layer.subKind : 0;
  types_->button(sub)->setChecked(true);
  Body()->addWidget(group);
}

std::string CAutoVeldra50Dlg::PickerTitle() const { return "1/50万地図画像を保存するフォルダーの選択"; }

// checkedId() is -1 when no radio button is checked, and that is stored as type 0.
void CAutoVeldra50Dlg::WriteExtra() { osm_.subKind = std::max(0, types_->checkedId()); }
