/*
 * Picks the modal form that fits an object's kind, runs it over the caller's copies and tells the
 * caller whether to keep the result. Each form lives on the stack of its case, so it is still
 * there when Answer reads its state after exec() returns. The form writes to the copies only once
 * Answer has accepted the result.
 */
#include "attributes/ui/AttrObjectForms.h"

#include <QApplication>
#include <QDialog>

#include "attributes/ui/CAttrFormDlg.h"
#include "attributes/ui/CAttrFormDlg2.h"
#include "attributes/ui/CAttrFormTxtDlg.h"
#include "attributes/ui/CPolFormDlg.h"
#include "layers/Gen.h"

namespace {

// A form's answer to its caller: a new object is kept after OK; an existing one changes
// only when OK found a difference, and never on a read-only layer.
template <typename Form>
bool Answer(const Gen& layer, const ObjectFormEdit& edit, Form& form, int result) {
  if (result != QDialog::Accepted) return false;
  // A new object skips both tests, so OK keeps it even with its initial values untouched.
  if (!edit.added && (layer.IsReadOnly() || !form.IsModified())) return false;
  form.ApplyToObject();
  return true;
}

}  // namespace

int AttrObjectForms::Exec(QDialog& dialog) const {
  // The hook has to come first, because exec() does not return until the form is closed.
  if (beforeRun_) beforeRun_(dialog);
  return dialog.exec();
}

bool AttrObjectForms::Run(const Gen& layer, ObjectFormEdit& edit) {
  QWidget* parent = parent_ != nullptr ? parent_ : QApplication::activeWindow();
  switch (edit.kind) {
    case kKindPoint: {
      CPntFormDlg form(layer, edit.point, edit.attributes, parent);
      const int result = Exec(form);
      return Answer(layer, edit, form, result);
    }
    case kKindLine: {
      // Lines are the one kind with two forms; the layer's attribute layout decides which.
      if (layer.AttributeLayout() == kAttributeLayoutRoad) {
        CAttrFormDlg2 form(layer, edit.line, edit.attributes, parent);
        const int result = Exec(form);
        return Answer(layer, edit, form, result);
      }
      CArcFormDlg form(layer, edit.line, edit.attributes, parent);
      const int result = Exec(form);
      return Answer(layer, edit, form, result);
    }
    case kKindPolygon: {
      CPolFormDlg form(layer, edit.polygon, edit.attributes, parent);
      const int result = Exec(form);
      return Answer(layer, edit, form, result);
    }
    case kKindText: {
      CAttrFormTxtDlg form(layer, edit.text, edit.attributes, parent);
      const int result = Exec(form);
      return Answer(layer, edit, form, result);
    }
    // An unknown kind opens no form and counts as unchanged.
    default: return false;
  }
}
