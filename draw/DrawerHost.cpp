/*
 * Holds a single global host pointer, null until set and never deleted here.
 */
#include "draw/DrawerHost.h"

namespace {
DrawerHost* g_host = nullptr;
}  // namespace

void SetDrawerHost(DrawerHost* host) { g_host = host; }

DrawerHost* GetDrawerHost() { return g_host; }
