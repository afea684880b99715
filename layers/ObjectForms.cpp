/*
 * Sends form requests to the installed object, or to a plain ObjectForms built on first use while
 * the pointer is null.
 */
#include "layers/ObjectForms.h"

#include <ctime>

namespace {

ObjectForms* g_installed = nullptr;

ObjectForms& Default() {
  static ObjectForms forms;
  return forms;
}

}  // namespace

bool ObjectForms::Run(const Gen& /*layer*/, ObjectFormEdit& edit) { return edit.added; }

TimeValue ObjectForms::Now() const { return static_cast<TimeValue>(std::time(nullptr)); }

ObjectForms& Forms() { return g_installed != nullptr ? *g_installed : Default(); }

void SetObjectForms(ObjectForms* forms) { g_installed = forms; }
