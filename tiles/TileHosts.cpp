/*
 * Gives the base address of each tile service, taking the settings' value before the table's, and
 * deals out the OpenStreetMap sub-domain letters. A base may still hold the "{s}" mark, which
 * ExpandSubdomain fills with a letter such as the one from NextOsmSubdomain.
 */
#include "tiles/TileHosts.h"

#include <array>

#include "platform/Settings.h"

namespace {

// The only place the servers' names are written.
constexpr std::array<TileHostEntry, 5> kHosts = {{
    {TileHost::kGsi, "Gsi", "https://cyberjapandata.gsi.go.jp"},
    {TileHost::kKjmap, "Kjmap", "http://ktgis.net"},
    {TileHost::kOsm, "Osm", "http://{s}.tile.openstreetmap.org"},
    // The map-image server has no public address of its own: it is set by the user.
    {TileHost::kOlk500k, "Olk500k", ""},
    {TileHost::kNaro, "Naro", "https://habs.rad.naro.go.jp"},
}};

int osmRotation = 0;

}  // namespace

const TileHostEntry& TileHostInfo(TileHost host) {
  for (const TileHostEntry& e : kHosts) {
    if (e.host == host) return e;
  }
  // A value without a row gets the first one, so the returned reference is to a real entry in that
  // case too.
  return kHosts[0];
}

std::string TileHostBase(TileHost host) {
  const TileHostEntry& e = TileHostInfo(host);
  std::string base = platform::Settings::Instance().GetString(kTileHostSection, e.key, "");
  if (base.empty()) base = e.defaultBase;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

char NextOsmSubdomain() {
  const char letter = static_cast<char>('a' + osmRotation);
  // Keeps the counter in 0 to 2: after 'c' (2) comes (2 + 1) % 3 = 0, which is 'a' again.
  osmRotation = (osmRotation + 1) % 3;
  return letter;
}

void ResetOsmSubdomain() { osmRotation = 0; }

std::string ExpandSubdomain(std::string base, char letter) {
  const std::size_t at = base.find("{s}");
  if (at != std::string::npos) base.replace(at, 3, 1, letter);
  return base;
}
