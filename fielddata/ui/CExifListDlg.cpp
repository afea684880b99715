/*
 * Lists the photos of a layer in two dialogs: one saves positions into the selected files, the
 * other opens the Exif editor for a single photo. In both, list item i stands for rows_[i], so the
 * list and rows_ must be filled together and in the same order. A selection change frees the
 * dialog's raster, loads the preview of a single selected photo into it and repaints the thumbnail
 * widget, which only refers to that raster.
 */
#include "fielddata/ui/CExifListDlg.h"

#include <QApplication>
#include <QListWidget>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>

#include "common/Messages.h"
#include "draw/controls/ui/DialogParts.h"
#include "fielddata/ExifInfo.h"
#include "fielddata/ui/CExifEditDlg.h"

namespace {

constexpr const char* kNewTitle = "画像ファイル";
constexpr const char* kMovedTitle = "位置を変更した位置情報付きJPEGファイルを保存";
constexpr const char* kEditTitle = "位置情報付きJPEGファイルの編集";
constexpr const char* kCannotOpen = "%s\n\nを開くことができません。";

// Sizes of the two lists (pixels).
constexpr int kListWidth = 350;
constexpr int kListHeight = 350;
constexpr int kList2Height = 300;
constexpr int kMinWidth = 200;
constexpr int kMinHeight = 250;
// The strip below the list takes 132 pixels, so at the minimum heights the lists keep 250 - 132 =
// 118 and 200 - 132 = 68 pixels.
constexpr int kMin2Height = 200;
constexpr int kThumbnailHeight = 120;

QListWidget* MakePhotoList(int id, bool several, QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setObjectName(Number(id));
  list->setSelectionMode(several ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  return list;
}

}  // namespace

// --- Thumbnail ----------------------------------------------------------------------------------

PhotoThumbnail::PhotoThumbnail(const Ras& raster, QWidget* parent) : QWidget(parent), raster_(raster) {}

// Without a picture nothing is painted and the widget shows its plain background. Otherwise the
// fitted picture is centred: 160 x 120 in a widget of 234 x 120 starts at x = (234 - 160) / 2 =
// 37, y = 0.
void PhotoThumbnail::paintEvent(QPaintEvent*) {
  const CDib& dib = raster_.Bitmap();
  if (dib.IsEmpty()) return;
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Button));
  int w = 0, h = 0;
  raster_.FitSize(width(), height(), w, h);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  const QImage image = dib.CreateDeviceBitmap();
  painter.drawImage(QRect((width() - w) / 2, (height() - h) / 2, w, h), image);
}

// The thumbnail stored in the Exif data is tried first; the photo itself is loaded only when that
// does not succeed.
void LoadPhotoThumbnail(Ras& raster, const std::string& path) {
  if (raster.LoadExifThumbnail(path) != kResultSuccess) raster.Load(path);
}

// --- Photos to be saved with a position -------------------------------------------------------

CExifListDlg::CExifListDlg(Gen& layer, int mode, ImageFileChanged changed, QWidget* parent)
    : QDialog(parent), layer_(layer), mode_(mode), changed_(std::move(changed)) {
  setObjectName(Number(kTemplateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(FromUtf8(mode == kPhotoListNew ? kNewTitle : kMovedTitle));
  list_ = MakePhotoList(kList, true, this);
  thumbnail_ = new PhotoThumbnail(raster_, this);
  thumbnail_->setObjectName(Number(kThumbnail));
  // This button has two meanings: in the new-photo mode it only selects all rows, otherwise it
  // overwrites all files at once. OnAll makes the same distinction.
  all_ = NumberedButton(FromUtf8(mode == kPhotoListNew ? "全て選択" : "全て上書き保存"), kAll, this);
  overwrite_ = NumberedButton(FromUtf8("上書き保存"), kOverwrite, this);
  saveAs_ = NumberedButton(FromUtf8("名前を付けて保存"), kSaveAs, this);
  // Push buttons in a QDialog are auto-default, so the Enter key could otherwise trigger one of
  // these and start a save.
  for (QPushButton* b : {all_, overwrite_, saveAs_}) b->setAutoDefault(false);
  overwrite_->setVisible(mode != kPhotoListNew);
  connect(list_, &QListWidget::itemSelectionChanged, this, &CExifListDlg::OnSelectionChanged);
  connect(all_, &QPushButton::clicked, this, &CExifListDlg::OnAll);
  connect(overwrite_, &QPushButton::clicked, this, &CExifListDlg::OnOverwrite);
  connect(saveAs_, &QPushButton::clicked, this, &CExifListDlg::OnSaveAs);
  setMinimumSize(kMinWidth, kMinHeight);
  resize(kListWidth, kListHeight);
  // Needs the list, the buttons and the thumbnail, so it comes after they are created.
  FillList();
}

// Collects the rows anew and returns the dialog to its state without a selection: save buttons
// disabled, preview empty.
void CExifListDlg::FillList() {
  layer_.CollectPhotoPoints(rows_, mode_ == kPhotoListNew ? kPhotoWithoutPosition : kPhotoMoved);
  overwrite_->setEnabled(false);
  saveAs_->setEnabled(false);
  // Clearing the list can signal a selection change, and OnSelectionChanged would enable the two
  // buttons just disabled.
  const QSignalBlocker quiet(list_);
  list_->clear();
  for (const PhotoPointRow& row : rows_) list_->addItem(FromUtf8(row.imageFile));
  raster_.FreeImage();
  thumbnail_->update();
}

// Row numbers come in ascending order and index rows_ directly; they hold only until the next
// FillList().
std::vector<int> CExifListDlg::SelectedRows() const {
  std::vector<int> rows;
  for (int i = 0; i < list_->count(); ++i) {
    if (list_->item(i)->isSelected()) rows.push_back(i);
  }
  return rows;
}

void CExifListDlg::OnSelectionChanged() {
  overwrite_->setEnabled(true);
  saveAs_->setEnabled(true);
  // Freed first, so that with none or several photos selected the preview is blank instead of
  // showing the previous photo.
  raster_.FreeImage();
  const std::vector<int> selected = SelectedRows();
  if (selected.size() == 1) LoadPhotoThumbnail(raster_, rows_[static_cast<std::size_t>(selected[0])].imageFile);
  thumbnail_->update();
}

void CExifListDlg::OnAll() {
  if (mode_ == kPhotoListNew) {
    list_->selectAll();
    // selectAll() signals only when the selection changes; the direct call also covers a list that
    // was already fully selected.
    OnSelectionChanged();
    return;
  }
  bool all = true;
  // The call stands before && so that a failure does not skip the remaining photos: if the second
  // of three fails, the third is still attempted, and the dialog stays open.
  for (const PhotoPointRow& row : rows_) all = OverwritePhotoPosition(row) && all;
  if (all) accept();
}

void CExifListDlg::OnOverwrite() {
  int saved = 0;
  for (int i : SelectedRows()) saved += OverwritePhotoPosition(rows_[static_cast<std::size_t>(i)]) ? 1 : 0;
  // Equal only when every listed photo was selected and saved. With 5 rows and 2 saved the dialog
  // stays open and the list is refilled, after the loop because refilling replaces the rows the
  // indexes refer to.
  if (saved == static_cast<int>(rows_.size())) {
    accept();
  } else {
    FillList();
  }
}

void CExifListDlg::OnSaveAs() {
  int saved = 0;
  for (int i : SelectedRows()) {
    saved += SavePhotoPositionAs(layer_, rows_[static_cast<std::size_t>(i)], mode_, changed_) ? 1 : 0;
  }
  // Same closing rule as in OnOverwrite; a photo whose save returns false is not counted and keeps
  // the dialog open.
  if (saved == static_cast<int>(rows_.size())) {
    accept();
  } else {
    FillList();
  }
}

// Positions are computed here instead of by a layout. At 350 x 350 the list is 345 x 218, the
// buttons start at x = 242 and the thumbnail covers x from 4 to 238, leaving a gap of 4 pixels.
void CExifListDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const int cx = width(), cy = height();
  list_->setGeometry(2, 3, cx - 5, cy - 132);
  all_->setGeometry(cx - 108, cy - 122, 105, 22);
  overwrite_->setGeometry(cx - 108, cy - 78, 105, 22);
  saveAs_->setGeometry(cx - 108, cy - 50, 105, 22);
  thumbnail_->setGeometry(4, cy - 124, cx - 116, kThumbnailHeight);
}

// --- Geotagged photos to be edited ------------------------------------------------------------

CExifListDlg2::CExifListDlg2(Gen& layer, ImageFileChanged changed, QWidget* parent)
    : QDialog(parent), layer_(layer), changed_(std::move(changed)) {
  setObjectName(Number(kTemplateId));
  setFont(PointFont(kFaceUiGothic, 9));
  setWindowTitle(FromUtf8(kEditTitle));
  list_ = MakePhotoList(kList, false, this);
  thumbnail_ = new PhotoThumbnail(raster_, this);
  thumbnail_->setObjectName(Number(kThumbnail));
  edit_ = NumberedButton(FromUtf8("編集"), kEdit, this);
  edit_->setAutoDefault(false);
  edit_->setEnabled(false);
  layer_.CollectPhotoPoints(rows_, kPhotoGeotagged);
  // Filled before the signals are connected, so no handler runs meanwhile. Unlike the other
  // dialog, this list is filled only once.
  for (const PhotoPointRow& row : rows_) list_->addItem(FromUtf8(row.imageFile));
  connect(list_, &QListWidget::itemSelectionChanged, this, &CExifListDlg2::OnSelectionChanged);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnEdit(); });
  connect(edit_, &QPushButton::clicked, this, &CExifListDlg2::OnEdit);
  setMinimumSize(kMinWidth, kMin2Height);
  resize(kListWidth, kList2Height);
}

void CExifListDlg2::OnSelectionChanged() {
  edit_->setEnabled(true);
  raster_.FreeImage();
  const int row = list_->currentRow();
  // The current row can be unselected, or -1 when there is none; in both cases the preview stays
  // blank.
  if (row >= 0 && row < static_cast<int>(rows_.size()) && list_->item(row)->isSelected()) {
    LoadPhotoThumbnail(raster_, rows_[static_cast<std::size_t>(row)].imageFile);
  }
  thumbnail_->update();
}

void CExifListDlg2::OnEdit() {
  const QList<QListWidgetItem*> selected = list_->selectedItems();
  // The edit button stays enabled after the first selection change, so an empty selection has to
  // be caught here.
  if (selected.isEmpty()) return;
  const int index = list_->row(selected.front());
  if (index < 0 || index >= static_cast<int>(rows_.size())) return;
  const PhotoPointRow& row = rows_[static_cast<std::size_t>(index)];
  ExifInfo exif;
  // The Exif data is read from the file at each edit, so the editor starts from what the file
  // holds now.
  if (exif.ReadJpeg(row.imageFile) != kResultSuccess) {
    ShowWarning(kCannotOpen, row.imageFile.c_str());
    return;
  }
  // The editor works on the local record and shows the preview already loaded for the selected
  // row; both outlive it.
  CExifEditDlg editor(exif, raster_, this);
  // On cancel nothing is saved.
  if (editor.exec() != QDialog::Accepted) return;
  SaveEditedPhoto(layer_, row, exif, editor.FullRewrite(), changed_);
}

// Same arrangement with one button: at 350 x 300 the thumbnail ends at x = 4 + 264 = 268 and the
// button starts at 272.
void CExifListDlg2::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const int cx = width(), cy = height();
  list_->setGeometry(2, 3, cx - 5, cy - 132);
  edit_->setGeometry(cx - 78, cy - 122, 75, 24);
  thumbnail_->setGeometry(4, cy - 124, cx - 86, kThumbnailHeight);
}
