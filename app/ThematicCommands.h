// Command 32896, "色分けを属性情報へ転記": while the edit layer shows its colour classes, the
// parts of the class styles chosen in CRankToAtrDlg become the objects' own style values, as
// one undoable edit. The choice is remembered for the rest of the run, for every layer.
#pragma once

#include <functional>
#include <optional>

#include "app/CommandTarget.h"

class CKivApp;
class DocCommandHost;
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

  // The flags remembered since the last transfer of this run (all four at first).
  static int RememberedFlags();

 private:
  DocCommandHost& doc_;
  CKivApp* app_;
};
