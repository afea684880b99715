/*
 * Collects a folder, a map type and a zoom, either for downloading map tiles or for reading saved
 * ones. Both dialogs share one layout and one accept; they differ in their titles, in folderFirst_
 * and in CheckFolder, which accept calls either before or after it stores the type and zoom. The
 * stored folder changes only once the checks have passed.
 */
#include "tiles/ui/CGsimapDlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/FileUtil.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "common/TextFormat.h"
#include "draw/controls/ui/DialogParts.h"
#include "platform/UiServices.h"
#include "tiles/TileDownloader.h"

namespace {

constexpr const char* kDownloadTitle = "地理院地図のダウンロード";
constexpr const char* kReadTitle = "地理院地図の読み込み";
constexpr const char* kDownloadPicker = "保存するフォルダーの選択";
constexpr const char* kReadPicker = "地理院地図のタイル画像がある親フォルダーの選択";
constexpr const char* kNoType = "地理院地図の種類を指定してください";
constexpr const char* kNoTiles = "%s に地理院地図がありません";

}  // namespace

CGsimapDlg::CGsimapDlg(const std::string& folder, int type, int zoom, QWidget* parent)
    : CGsimapDlg(kTemplateId, kDownloadTitle, kDownloadPicker, folder, type, zoom, parent) {}

// pickerTitle_ keeps the pointer and no copy, so the text must outlive the dialog, as the
// constants above do.
CGsimapDlg::CGsimapDlg(int templateId, const char* title, const char* pickerTitle,
                       const std::string& folder, int type, int zoom, QWidget* parent)
    : QDialog(parent), pickerTitle_(pickerTitle), folder_(folder), type_(type), zoom_(zoom) {
  setObjectName(Number(templateId));
  setWindowTitle(FromUtf8(title));
  auto* layout = new QVBoxLayout(this);
  auto* folderRow = new QHBoxLayout;
  folderEdit_ = new QLineEdit(FromUtf8(folder), this);
  folderEdit_->setObjectName(Number(kFolderEdit));
  folderEdit_->setMinimumWidth(320);
  folderRow->addWidget(folderEdit_, 1);
  QPushButton* browse = NumberedButton(QStringLiteral("参照"), kBrowseButton, this);
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
  folderRow->addWidget(browse);
  layout->addLayout(folderRow);
  types_ = RadioRow(this, layout, "地図の種類", kFirstTypeRadio, {"標準地図", "淡色地図", "シームレス空中写真"});
  CheckButtonAt(types_, type);
  auto* zoomRow = new QHBoxLayout;
  zoomRow->addWidget(new QLabel(QStringLiteral("ズームレベル"), this));
  zoomList_ = new QComboBox(this);
  zoomList_->setObjectName(Number(kZoomList));
  for (int z = kMinDownloadZoom; z <= kMaxDownloadZoom; ++z) zoomList_->addItem(QString::number(z));
  // The list starts at kMinDownloadZoom, so an entry's index is its zoom minus that minimum: if
  // the minimum is 2, zoom 14 is entry 12. accept adds the minimum back.
  zoomList_->setCurrentIndex(zoom - kMinDownloadZoom);
  zoomRow->addWidget(zoomList_);
  zoomRow->addStretch(1);
  layout->addLayout(zoomRow);
  layout->addWidget(OkCancelButtons(this));
}

void CGsimapDlg::OnBrowse() {
  const std::optional<std::string> chosen =
      platform::Ui().ChooseFolder(pickerTitle_, folderEdit_->text().toStdString());
  // When the picker returns no folder, the typed text stays as it was.
  if (chosen) folderEdit_->setText(FromUtf8(AddBackslash(*chosen)));
}

void CGsimapDlg::accept() {
  const std::string folder = folderEdit_->text().trimmed().toStdString();
  // The download checks (and offers to create) its folder before anything else; the reader
  // can only look for tiles once it knows the map type and zoom.
  if (folderFirst_ && !CheckFolder(folder)) return;
  const int type = types_->checkedId();
  // checkedId is -1 while no map type is chosen.
  if (type < 0) {
    ShowWarning("%s", kNoType);
    return;
  }
  const int zoom = zoomList_->currentIndex() + kMinDownloadZoom;
  // These are stored before the reader's check because CGsimapReadDlg::CheckFolder gets them
  // through Type() and Zoom(). If that check fails, the dialog stays open with both already
  // changed, while folder_ keeps its old value.
  type_ = type;
  zoom_ = zoom;
  if (!folderFirst_ && !CheckFolder(folder)) return;
  folder_ = AddBackslash(folder);
  QDialog::accept();
}

bool CGsimapDlg::CheckFolder(const std::string& folder) { return EnsureFolder(folder); }

CGsimapReadDlg::CGsimapReadDlg(const std::string& folder, int type, int zoom, QWidget* parent)
    : CGsimapDlg(kTemplateId, kReadTitle, kReadPicker, folder, type, zoom, parent) {
  folderFirst_ = false;
}

bool CGsimapReadDlg::CheckFolder(const std::string& folder) {
  const GsiDownloadType& t = GsiDownloadTypeOf(Type());
  // Tiles are looked for under folder, layer id and zoom: the folder D:\maps with a layer id of
  // std and zoom 14 gives D:\maps\std\14.
  const std::string tiles = AddBackslash(AddBackslash(folder) + t.layerId) + std::to_string(Zoom());
  if (!HasFileWithExtension(tiles, std::string(".") + t.extension, 1)) {
    ShowWarning(kNoTiles, AddBackslash(tiles).c_str());
    return false;
  }
  return true;
}
