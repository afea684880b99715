/*
 * Writes one line per event to standard error and flushes it at once, so a reader sees it without
 * delay. MapPainted may be called after every paint, since flags kept for the whole run let each
 * of its events out once.
 */
#include "app/StartupStamps.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace startupstamps {
namespace {

bool Enabled() {
  // Looked up once, at the first call; only the variable's presence counts, not its value.
  static const bool enabled = std::getenv("VANDRELOK_STARTUP_STAMPS") != nullptr;
  return enabled;
}

void Write(const char* event) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const long long micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
  std::fprintf(stderr, "vandrelok-stamp %s %lld\n", event, micros);
  std::fflush(stderr);
}

bool mapPainted = false;
bool opened = false;
bool openedPainted = false;

}  // namespace

void Mark(const char* event) {
  if (Enabled()) Write(event);
}

void Step(const char* name) {
  if (!Enabled()) return;
  std::string event = std::string("step:") + name;
  for (char& c : event) {
    if (c == ' ') c = '-';
  }
  Write(event.c_str());
}

void OpenBegin() {
  if (Enabled()) Write("open-begin");
}

void OpenEnd() {
  if (!Enabled()) return;
  Write("open-end");
  opened = true;
}

void MapPainted() {
  if (!Enabled()) return;
  if (!mapPainted) {
    mapPainted = true;
    Write("map-painted");
  }
  // A first paint that comes after OpenEnd writes both events, map-painted first.
  if (opened && !openedPainted) {
    openedPainted = true;
    Write("opened-painted");
  }
}

}  // namespace startupstamps
