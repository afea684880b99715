// What the layer display settings dialogs ask of the program around them: the repaint of a
// layer whose settings changed, and the two modal dialogs they start but do not own (the
// text settings dialog and the label expression dialog of several items). A hook left
// empty leaves the button that needs it disabled.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "common/FontInfo.h"

class Gen;
class KivData;
class QWidget;

struct DispDialogHooks {
  // Repaints what layer shows after its display settings changed.
  std::function<void(KivData& layer)> repaint;

  // Runs the text settings dialog modally over start. The dialog calls change with every
  // new style (and with start again when it is cancelled), and reset when the user asks
  // for the default style, after which it reads the style again through current.
  struct TextStyleEdit {
    std::function<void(const FontInfo&)> change;
    std::function<void()> reset;
    std::function<FontInfo()> current;
  };
  std::function<void(QWidget* parent, const FontInfo& start, const TextStyleEdit& edit)> textStyle;

  // Runs the dialog that builds a label expression from several items of layer; the
  // expression text after OK, none after Cancel.
  std::function<std::optional<std::string>(QWidget* parent, Gen& layer)> labelExpression;
};

// Runs the hooks' text settings dialog over layer's label style: each style the dialog
// sends is stored at once, the default being the drawer's default label font; repaint: the
// layer is repainted after each change.
void EditLabelTextStyle(QWidget* parent, KivData& layer, const DispDialogHooks& hooks, bool repaint);
