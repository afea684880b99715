// The graph commands of the edit layer: 32891 "グラフ表示" opens the graph settings dialog,
// which applies and shows the graphs itself; 32892 "グラフ表示解除" hides them and keeps the
// settings and data, so that the next dialog starts from them.
//
// The colour classification commands of the edit layer: 32893 "色分け表示（クラス）" and 32894
// "色分け表示（種別）" open the class-range and the unique-value dialog of the layer's geometry,
// which apply and show the classes themselves; 32895 "色分け表示解除" hides the classes and
// keeps the record, so that the next dialog starts from it.
//
// Command 32896, "色分けを属性情報へ転記": while the edit layer shows its colour classes, the
// parts of the class styles chosen in CRankToAtrDlg become the objects' own style values, as
// one undoable edit. The choice is remembered for the rest of the run, for every layer.
#pragma once

#include <functional>
#include <optional>

#include "app/CommandTarget.h"

class CKivApp;
class DocCommandHost;
class Gen;
class KivData;
class QWidget;

class ThematicCommands : public CommandTarget {
 public:
  // Asks for the transfer flags: the layer's geometry and the remembered flags in, the
  // flags chosen out; nothing when cancelled.
  using FlagsChooser = std::function<std::optional<int>(int geometry, int flags, QWidget* parent)>;

  ThematicCommands(DocCommandHost& doc, CKivApp* app);

  // The transfer of the edit layer's class styles (command 32896); chooser replaces the
  // dialog when given.
  void RankToAttributes(const FlagsChooser& chooser = {});

  // Commands 32891 and 32892 on the edit layer.
  void GraphShow();
  void GraphHide();
  // The graph settings dialog of layer; after OK the legend text styles go to the
  // document, the view returns to its default tool and the main window is activated.
  void ShowGraphDialog(Gen& layer);

  // Commands 32893, 32894 and 32895 on the edit layer.
  void RankClass();
  void RankUnique();
  void RankOff();
  // The class-range or unique-value dialog of layer's geometry; after OK the legend text
  // styles go to the document, the view returns to its default tool and the main window is
  // activated. The layer must have a classification record.
  void ShowRankClassDialog(Gen& layer);
  void ShowRankUniqueDialog(Gen& layer);

  // The flags remembered since the last transfer of this run (all four at first).
  static int RememberedFlags();

 private:
  // The edit layer with a classification record made when it had none; nullptr without
  // user layers.
  Gen* PrepareEditLayer();
  void RepaintLayer(KivData& layer);
  template <typename Dialog>
  void RunDialog(Gen& layer);

  DocCommandHost& doc_;
  CKivApp* app_;
};
