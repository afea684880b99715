/*
 * Keeps one process-wide flag without locking; set it before other threads read it.
 */
#include "common/MercatorDisplay.h"

namespace {
bool g_mercatorDisplay = true;
}  // namespace

bool MercatorDisplayFlag() { return g_mercatorDisplay; }

void SetMercatorDisplayFlag(bool on) { g_mercatorDisplay = on; }
