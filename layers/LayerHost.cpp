/*
 * Keeps one process-wide, unowned host pointer and answers environment requests through it, or
 * from defaults built on first use.
 */
#include "layers/LayerHost.h"

#include "app/SysEnvSettings.h"

namespace {
LayerHost* g_host = nullptr;
}  // namespace

void SetLayerHost(LayerHost* host) { g_host = host; }

LayerHost* GetLayerHost() { return g_host; }

const SysEnvSettings& LayerEnvironment() {
  static const SysEnvSettings kDefaults;
  return g_host != nullptr ? g_host->Environment() : kDefaults;
}
