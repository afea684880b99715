// ObjectForms: the seam through which the user layer shows the attribute form of one object
// (a new one being added, or one whose attributes the user changes) and learns today's date
// for the registration date of new records.
//
// The layer hands the form copies of the object's record and of its attribute record; the
// form changes the copies and answers whether the user confirmed it. The layer then writes
// back what a form may change (the user id, the style values, a text's style and the nine
// texts), never the geometry or the state, inside the undo group it opens only after the
// confirmation. Until the forms themselves are installed, the default accepts a new object
// as it is and changes nothing of an existing one.
#pragma once

#include "common/DateTime.h"
#include "layers/GENATR.h"
#include "layers/GenRecords.h"

class Gen;

// What one form works on. Only the member of the object's kind is meaningful; a line's
// copy comes without its vertices.
struct ObjectFormEdit {
  int kind = 0;     // kKindPoint, kKindLine, kKindPolygon or kKindText
  int index = 0;    // the object's index in the layer
  bool added = false;  // a new object: Cancel takes it back
  GenPoint point;
  GenLine line;
  GenPolygon polygon;
  GenText text;
  GENATR attributes;
};

class ObjectForms {
 public:
  virtual ~ObjectForms() = default;
  // Shows the form of edit.kind over the copies; true when the user confirmed it.
  virtual bool Run(const Gen& layer, ObjectFormEdit& edit);
  // The current time (the registration date of a new record is its local date).
  virtual TimeValue Now() const;
};

// The installed forms; the default one until something is installed.
ObjectForms& Forms();
// Installs forms (not owned; it must outlive its use); nullptr restores the default.
void SetObjectForms(ObjectForms* forms);
