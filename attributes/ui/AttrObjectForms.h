// The attribute forms as the user layer asks for them (ObjectForms): the form of the
// object's kind over the copies the layer hands over, the road information form for lines
// of the road-route layout.
//
// The answer is the layer's cue to write the copies back: a new object is kept after OK, an
// existing one is changed only when OK found something changed. A read-only layer's objects
// are never changed, whatever a form answers.
#pragma once

#include <functional>

#include "layers/ObjectForms.h"

class QDialog;
class QWidget;

class AttrObjectForms : public ObjectForms {
 public:
  // parent: the window the forms belong to; nullptr for the active window.
  explicit AttrObjectForms(QWidget* parent = nullptr) : parent_(parent) {}

  bool Run(const Gen& layer, ObjectFormEdit& edit) override;

  // Called with every form before it runs modally (tests set its controls and close it).
  void SetBeforeRun(std::function<void(QDialog&)> hook) { beforeRun_ = std::move(hook); }

 private:
  // exec() of the form, after the hook.
  int Exec(QDialog& dialog) const;

  QWidget* parent_;
  std::function<void(QDialog&)> beforeRun_;
};
