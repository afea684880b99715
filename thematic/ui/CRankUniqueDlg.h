// The unique-value classification dialogs: CRankUniqueDlg (template 455) for point and line
// layers and CRankUniquePolDlg (template 456) for polygon layers. One class per distinct
// value of a key field ("項目1", 1071; name 1121), or per distinct pair with a second key
// ("項目2", 1072; name 1122), at most kMaxUniqueClasses. The classes are the rows of list 1011,
// headed by the heading row; rows are added (1074), deleted (1075), changed (1076 or a double
// click, in the class editor), moved (1077, 1078), named from their values (1073), and
// coloured along a gradient between buttons 1079 and 1080 (1081) or at random (1082). Title
// 1123, "マッチしないデータも表示" 1021, the style controls of the geometry (points: mark
// button 1085; lines: line styles 1281; polygons: brushes 1281, borders 1282, border colour
// 1085) whose changes go to the selected rows, and the opacity slider 1005. Load 1083, save
// 1084, preview 1086 and the legend text styles 1087 work as in the class-range dialogs.
#pragma once

#include <memory>
#include <random>
#include <vector>

#include "draw/controls/Legend.h"
#include "layers/AttrListRow.h"
#include "thematic/ui/RankDlgBase.h"

class QLineEdit;
class QPushButton;
class RankUniqueListBox;

class CRankUniqueDlg : public RankDlgBase {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 455;
  static constexpr int kFirstKey = 1071;
  static constexpr int kSecondKey = 1072;
  static constexpr int kFirstName = 1121;
  static constexpr int kSecondName = 1122;
  static constexpr int kTitle = 1123;
  static constexpr int kList = 1011;
  static constexpr int kResetNames = 1073;
  static constexpr int kAdd = 1074;
  static constexpr int kDelete = 1075;
  static constexpr int kChange = 1076;
  static constexpr int kUp = 1077;
  static constexpr int kDown = 1078;
  static constexpr int kGradientStart = 1079;
  static constexpr int kGradientEnd = 1080;
  static constexpr int kGradient = 1081;
  static constexpr int kRandom = 1082;
  static constexpr int kLoad = 1083;
  static constexpr int kSave = 1084;
  static constexpr int kStyleButton = 1085;
  static constexpr int kPreview = 1086;
  static constexpr int kLegendFonts = 1087;
  // The name of the heading row.
  static constexpr const char* kHeadingName = "凡例名";

  CRankUniqueDlg(Gen& layer, const FontInfo& titleStyle, const FontInfo& itemStyle, RankDialogHooks hooks,
                 QWidget* parent = nullptr);
  ~CRankUniqueDlg() override;

  void OnChooseFirstKey();
  void OnChooseSecondKey();
  void OnResetNames();
  void OnAdd();
  void OnDelete();
  void OnChange();
  void OnUp();
  void OnDown();
  void OnGradient();
  void OnRandomColours();
  void OnLoad();
  // Refills the list from the rows; select: the row to select, -1 none.
  void RefreshList(int select);

  bool ReadSettings(RankSetting& record) override;

  // The rows, the heading row first (when there is one).
  int RowCount() const { return static_cast<int>(rows_.size()); }
  const Legend& Row(int index) const { return *rows_[static_cast<std::size_t>(index)]; }
  Legend& MutableRow(int index) { return *rows_[static_cast<std::size_t>(index)]; }
  RankUniqueListBox* List() const { return list_; }
  int Source() const { return src_; }
  int FirstKey() const { return item1_; }
  int SecondKey() const { return item2_; }

  // The generator of random class colours; tests seed it to know the colours.
  void SeedRandom(unsigned seed) { random_.seed(seed); }

 protected:
  CRankUniqueDlg(Gen& layer, const FontInfo& titleStyle, const FontInfo& itemStyle, RankDialogHooks hooks,
                 bool polygonDialog, QWidget* parent);
  void ApplySettings(const RankSetting& record) override;
  void ShowOpacity(int opacity) override;

 private:
  void Build();
  void UpdateButtons();
  // The rows of the selected list entries, in list order.
  std::vector<int> SelectedRows() const;
  // The one selected row that may be changed or moved; -1 when none or several.
  int SingleSelectedClass() const;
  // A row with the style of new rows (the style controls of the geometry).
  Legend NewRow() const;
  void AddHeading();
  // Key fields, names, title and rows taken from a unique-value record (a field this layer
  // lacks becomes none).
  void ApplySettingsRows(const RankSetting& record);
  // The rows made anew from collected values: sorted, headed, coloured and named. colourKey:
  // the key whose values are display colours (their rows take those colours).
  void MakeRows(std::vector<ColumnValueEntry> values, const std::vector<std::uint32_t>& colours,
                bool colourKey);
  std::uint32_t RandomColour();
  // The field picker of table (0 attributes, 1 the joined table); false when cancelled.
  bool PickField(int table, int& column);
  // The distinct values of the keys; false, after the message, when there are too many.
  bool Collect(int table, int first, int second, std::vector<ColumnValueEntry>& values,
               std::vector<std::uint32_t>& colours) const;
  // Applies a change of a style control to the selected rows (the heading row too unless
  // skipHeading).
  template <typename Change>
  void ChangeSelected(bool skipHeading, Change change);
  int Kind() const;
  bool MayAdd() const;
  bool HasEnoughRows() const;

  int src_ = 0;
  int item1_ = -1;
  int item2_ = -1;
  std::vector<std::unique_ptr<Legend>> rows_;
  std::minstd_rand random_;
  QLineEdit* firstName_ = nullptr;
  QLineEdit* secondName_ = nullptr;
  QLineEdit* title_ = nullptr;
  RankUniqueListBox* list_ = nullptr;
  QPushButton* secondKey_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* change_ = nullptr;
  QPushButton* up_ = nullptr;
  QPushButton* down_ = nullptr;
  QPushButton* resetNames_ = nullptr;
  QPushButton* gradient_ = nullptr;
  QPushButton* randomButton_ = nullptr;
  QPushButton* preview_ = nullptr;
  ColorButton* gradientStart_ = nullptr;
  ColorButton* gradientEnd_ = nullptr;
};

class CRankUniquePolDlg : public CRankUniqueDlg {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 456;

  CRankUniquePolDlg(Gen& layer, const FontInfo& titleStyle, const FontInfo& itemStyle, RankDialogHooks hooks,
                    QWidget* parent = nullptr);
};
