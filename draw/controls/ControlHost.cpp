/*
 * Holds one process-wide host pointer and forwards questions to it, answering nullptr or false
 * when none is set; the host is not owned and must outlive its use here.
 */
#include "draw/controls/ControlHost.h"

namespace {
ControlHost* g_host = nullptr;
}  // namespace

void SetControlHost(ControlHost* host) { g_host = host; }

ControlHost* GetControlHost() { return g_host; }

MarkManager* ControlMarks() { return g_host != nullptr ? g_host->Marks() : nullptr; }

FillPatterns* ControlPatterns() { return g_host != nullptr ? g_host->Patterns() : nullptr; }

bool ControlUsesExtendedColourDialog() {
  return g_host != nullptr && g_host->UseExtendedColourDialog();
}

const void* ControlEditLayer() { return g_host != nullptr ? g_host->EditLayer() : nullptr; }
