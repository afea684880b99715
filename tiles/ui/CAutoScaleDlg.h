// The scale-range dialogs of one tile layer: a row per zoom level (highest at the top) with
// the range of denominators at which that zoom is drawn. The lower cell (read-only) shows
// where the next zoom takes over, the upper cell the zoom's own threshold. Two buttons fill
// the table from the presets; OK checks each value against its zoom's limit and the order
// of the rows, then stores the table as the manager's table in use and its user table.
// CAutoGsiScaleDlg serves the GSI layers (zoom 6-18), CAutoOsmScaleDlg the other services
// (zoom 6-19).
#pragma once

#include <QDialog>

#include <array>
#include <string>

#include "tiles/TileGrid.h"

class GsimapManager;
class RasManager;
class QLabel;
class QLineEdit;

inline constexpr int kScaleDlgLowestZoom = 6;
// The GSI tile server's list of its tile layers, opened by "地理院タイル一覧".
inline constexpr const char* kGsiTileListPage = "https://maps.gsi.go.jp/development/ichiran.html";

class CAutoScaleDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kSpeedButton = 1071;
  static constexpr int kQualityButton = 1072;
  static constexpr int kGsiListButton = 1073;
  static constexpr int kFirstUpperCell = 1120;  // + zoom

  QLineEdit* Upper(int zoom) const { return Row(zoom).upper; }
  QLineEdit* Lower(int zoom) const { return Row(zoom).lower; }
  QLabel* Note(int zoom) const { return Row(zoom).note; }
  int TopZoom() const { return top_; }
  // The rows whose upper cell is read on OK.
  int LowestActive() const { return lowActive_; }
  int HighestActive() const { return highActive_; }
  // The largest value zoom's row accepts.
  int Limit(int zoom) const;
  const ScaleTable& Working() const { return table_; }

  void OnPreset(int preset);
  void accept() override;

 protected:
  // top: the highest zoom row; lowerBase: the lower cell of zoom z is lowerBase + z, that
  // of the top row topLowerId.
  CAutoScaleDlg(RasManager& manager, int top, int lowerBase, int topLowerId, bool gsi,
                QWidget* parent);
  // The active rows and, for user-defined layers, whether rows below them stay editable.
  void SetActiveRows(int low, int high, bool keepLowRows);
  // Fills the cells from the working copy and blanks the rows that are not active.
  void FillCells();

  bool localLimits_ = false;
  // The 1:500,000 map images: rows above 12 blank, zoom 12 reaching down to 25,000.
  bool olk500k_ = false;

 private:
  struct Cells {
    QLineEdit* upper = nullptr;
    QLineEdit* lower = nullptr;
    QLabel* note = nullptr;
  };
  const Cells& Row(int zoom) const { return rows_[static_cast<std::size_t>(zoom)]; }
  bool Blank(int zoom) const;
  void OnUpperEdited(int zoom);
  void OnUpperLeft(int zoom);

  RasManager& manager_;
  ScaleTable table_{};
  int top_ = 0;
  int lowActive_ = kScaleDlgLowestZoom;
  int highActive_ = 0;
  bool keepLowRows_ = false;
  bool filling_ = false;
  std::array<Cells, kScaleTableSize> rows_{};
};

class CAutoGsiScaleDlg : public CAutoScaleDlg {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 583;
  explicit CAutoGsiScaleDlg(GsimapManager& manager, QWidget* parent = nullptr);
};

class CAutoOsmScaleDlg : public CAutoScaleDlg {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 586;
  explicit CAutoOsmScaleDlg(RasManager& manager, QWidget* parent = nullptr);
};

// The highest active zoom and the lowest for a user-defined layer's zoom range.
int ScaleDlgLowZoom(int minZoom);
int ScaleDlgHighZoom(int maxZoom, int top);
