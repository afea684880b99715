/*
 * Wires a label style dialog to a layer through callbacks, with change and reset ending in the
 * same store step.
 */
#include "layers/ui/DispDialogHooks.h"

#include "layers/KivData.h"

void EditLabelTextStyle(QWidget* parent, KivData& layer, const DispDialogHooks& hooks, bool repaint) {
  if (!hooks.textStyle) return;
  // Holds layer and hooks by reference, so the callbacks must not be kept beyond their lifetime.
  auto store = [&layer, &hooks, repaint](const FontInfo& style) {
    if (layer.SetLabelTextStyle(style) && repaint && hooks.repaint) hooks.repaint(layer);
  };
  DispDialogHooks::TextStyleEdit edit;
  edit.change = store;
  edit.reset = [&layer, store] {
    FontInfo style;
    style.SetDefaults();
    layer.GetDefaultLabelFont(style);
    store(style);
  };
  edit.current = [&layer] { return layer.GetLabelTextStyle(); };
  hooks.textStyle(parent, layer.GetLabelTextStyle(), edit);
}
