// The graph settings dialog of a user layer (template 451, "グラフ表示"): the data source, the
// fields charted with their colours, the graph type, size, bar width, opacity and outline
// colour, the legend title, unit and values, and the legend text styles, with a preview of
// the chart. It works on a copy of the layer's graph settings, writes the working settings
// to the layer's drawer as the item list changes (so that shown graphs follow at once), and
// puts the copies of the opening back on Cancel. The document's legend text styles are
// handed in and read back by the caller after OK.
#pragma once

#include <QDialog>
#include <QListWidget>

#include <array>
#include <functional>
#include <random>
#include <string>

#include "common/FontInfo.h"
#include "draw/PieChart.h"
#include "layers/DrawSetting.h"
#include "thematic/GraphSetting.h"

class ColorButton;
class Gen;
class GenDraw;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

// The list of the chosen items: each line draws its item's colour box and field name from
// the drawer's current settings; a line's data is its field number.
class GraphListBox : public QListWidget {
  Q_OBJECT

 public:
  static constexpr int kLineHeight = 20;
  GraphListBox(GenDraw& drawer, std::function<std::string(int)> fieldName, QWidget* parent);

  // The field number of a line.
  int FieldOf(int row) const;
};

// The preview: paints the dialog's chart.
class CGraphWnd : public QWidget {
 public:
  CGraphWnd(const PieChart& chart, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const PieChart& chart_;
};

class CGraphDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTypeCombo = 1231;
  static constexpr int kWidthLabel = 1172;
  static constexpr int kWidthEdit = 1121;
  static constexpr int kFixedBox = 1021;
  static constexpr int kSizeSlider = 1005;
  static constexpr int kTransparencySlider = 1006;
  static constexpr int kLineColour = 1071;
  static constexpr int kTitleEdit = 1122;
  static constexpr int kMaxLabel = 1173;
  static constexpr int kMaxEdit = 1123;
  static constexpr int kMidLabel = 1174;
  static constexpr int kMidEdit = 1124;
  static constexpr int kUnitLabel = 1175;
  static constexpr int kUnitEdit = 1125;
  static constexpr int kFontButton = 1076;
  static constexpr int kItemList = 1011;
  static constexpr int kAddButton = 1072;
  static constexpr int kDeleteButton = 1073;
  static constexpr int kColourButton = 1074;
  static constexpr int kAttributesRadio = 1301;
  static constexpr int kJoinedRadio = 1302;
  static constexpr int kFieldList = 1012;
  static constexpr int kPreviewFrame = 1171;
  static constexpr int kPreviewButton = 1075;
  // The transparency slider runs 0-235: opacity 255 - position.
  static constexpr int kTransparencyMax = 235;
  static constexpr int kPreviewWidth = 300;
  static constexpr int kPreviewHeight = 150;

  // redraw: redraws the map after the settings were applied.
  CGraphDlg(Gen& layer, const FontInfo& titleStyle, const FontInfo& itemStyle, std::function<void()> redraw,
            QWidget* parent = nullptr);
  ~CGraphDlg() override;

  const FontInfo& TitleStyle() const { return titleStyle_; }
  const FontInfo& ItemStyle() const { return itemStyle_; }
  int PreviewCount() const { return previews_; }
  // The working settings as the controls hold them, texts cut to their fields.
  GraphSetting Working() const;
  const PieChart& Chart() const { return chart_; }

  // The buttons, lists and sliders as the user works them.
  void OnAdd();
  void OnDelete();
  void OnChangeColour();
  void OnTypeChanged(int type);
  void OnSourceChanged(int src);
  void OnFixedToggled(bool on);
  void OnWidthEdited();
  void OnSizeChanged(int size);
  void OnTransparencyChanged(int position);
  void OnSliderReleased();
  void OnLineColour(platform::Colour colour);
  void OnLegendFonts();
  void OnPreview();
  void accept() override;
  void reject() override;
  // Checks the working values and writes them to the drawer; false (after the message) when
  // they cannot be applied.
  bool CheckAndApply();

 private:
  void FillFieldList();
  std::string FieldName(int number) const;
  void Refresh();
  void PlaceChart();
  void ShowLegendValueFields(bool shown);
  void ShowTypeControls();
  void UpdateButtons();
  int PreviewClientWidth() const;
  std::uint32_t NextColour();
  void ApplyShown();

  Gen& layer_;
  GenDraw& drawer_;
  std::function<void()> redraw_;
  DrawSetting savedDraw_;
  GraphSetting savedGraph_;
  FontInfo titleStyle_;
  FontInfo itemStyle_;
  // Working values.
  int src_ = 0;
  int type_ = 0;
  int size_ = 40;
  int width_ = 15;
  int alpha_ = 255;
  int count_ = 0;
  std::array<std::int32_t, GraphSetting::kMaxItems> item_{};
  std::array<std::uint32_t, GraphSetting::kMaxItems> itemColor_{};
  PieChart chart_;
  int previews_ = 0;
  int added_ = 0;
  std::mt19937 random_;

  QComboBox* typeCombo_ = nullptr;
  QLabel* widthLabel_ = nullptr;
  QLineEdit* widthEdit_ = nullptr;
  QCheckBox* fixedBox_ = nullptr;
  QSlider* sizeSlider_ = nullptr;
  QSlider* transparencySlider_ = nullptr;
  ColorButton* lineColour_ = nullptr;
  QLineEdit* titleEdit_ = nullptr;
  QLabel* maxLabel_ = nullptr;
  QLineEdit* maxEdit_ = nullptr;
  QLabel* midLabel_ = nullptr;
  QLineEdit* midEdit_ = nullptr;
  QLabel* unitLabel_ = nullptr;
  QLineEdit* unitEdit_ = nullptr;
  GraphListBox* itemList_ = nullptr;
  QListWidget* fieldList_ = nullptr;
  QPushButton* addButton_ = nullptr;
  QPushButton* deleteButton_ = nullptr;
  QPushButton* colourButton_ = nullptr;
  QRadioButton* attributesRadio_ = nullptr;
  QRadioButton* joinedRadio_ = nullptr;
  CGraphWnd* preview_ = nullptr;
};
