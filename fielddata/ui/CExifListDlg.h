// The photo lists of the edit layer's photo points, each with the thumbnail of the chosen
// photo (its Exif thumbnail, else the photo itself):
//   CExifListDlg (dialog 486): photos to be saved with their point's position, in mode
//     kPhotoListNew (photos without a position: saved under a chosen name) or
//     kPhotoListMoved (geotagged photos whose point moved: overwritten, or saved elsewhere);
//   CExifListDlg2 (dialog 487): geotagged photos, one of which is edited in CExifEditDlg.
// The writing itself is PhotoSaving's; the lists hold copies of the photo rows.
#pragma once

#include <QDialog>
#include <QWidget>

#include <vector>

#include "fielddata/PhotoSaving.h"
#include "layers/Gen.h"
#include "raster/Ras.h"

class QListWidget;
class QPushButton;

// Static 1171: the raster's picture fitted into the rectangle, centred, smoothed, on the
// button face; nothing while the raster holds no picture.
class PhotoThumbnail : public QWidget {
 public:
  PhotoThumbnail(const Ras& raster, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const Ras& raster_;
};

// Loads what the lists show of a photo: its Exif thumbnail, else the whole image.
void LoadPhotoThumbnail(Ras& raster, const std::string& path);

class CExifListDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 486;
  static constexpr int kList = 1011;
  static constexpr int kThumbnail = 1171;
  static constexpr int kAll = 1071;
  static constexpr int kOverwrite = 1072;
  static constexpr int kSaveAs = 1073;

  // layer must outlive the dialog; changed runs when a point took a saved copy as its image.
  CExifListDlg(Gen& layer, int mode, ImageFileChanged changed, QWidget* parent = nullptr);

  void FillList();
  void OnSelectionChanged();
  void OnAll();
  void OnOverwrite();
  void OnSaveAs();

  const std::vector<PhotoPointRow>& Rows() const { return rows_; }
  const Ras& Thumbnail() const { return raster_; }
  QListWidget* List() const { return list_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::vector<int> SelectedRows() const;

  Gen& layer_;
  int mode_;
  ImageFileChanged changed_;
  std::vector<PhotoPointRow> rows_;
  Ras raster_;
  QListWidget* list_ = nullptr;
  PhotoThumbnail* thumbnail_ = nullptr;
  QPushButton* all_ = nullptr;
  QPushButton* overwrite_ = nullptr;
  QPushButton* saveAs_ = nullptr;
};

class CExifListDlg2 : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 487;
  static constexpr int kList = 1011;
  static constexpr int kThumbnail = 1171;
  static constexpr int kEdit = 1071;

  CExifListDlg2(Gen& layer, ImageFileChanged changed, QWidget* parent = nullptr);

  void OnSelectionChanged();
  // Edits the selected photo: its Exif in CExifEditDlg, then the save.
  void OnEdit();

  const std::vector<PhotoPointRow>& Rows() const { return rows_; }
  const Ras& Thumbnail() const { return raster_; }
  QListWidget* List() const { return list_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  Gen& layer_;
  ImageFileChanged changed_;
  std::vector<PhotoPointRow> rows_;
  Ras raster_;
  QListWidget* list_ = nullptr;
  PhotoThumbnail* thumbnail_ = nullptr;
  QPushButton* edit_ = nullptr;
};
