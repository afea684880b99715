// The tile servers' base addresses: one table of every service's scheme and host, each of
// which the settings may override (section "TileServers", the key of the table), so that a
// proxy cache, a mirror or a test's loopback server can stand in. The URL paths are fixed by
// the managers; only the base comes from here. "{s}" in a base is the sub-domain letter of
// the OpenStreetMap rotation.
#pragma once

#include <string>
#include <string_view>

enum class TileHost {
  kGsi,       // the national tile server
  kKjmap,     // the historical-map tile server
  kOsm,       // the OpenStreetMap tile servers (a, b, c)
  kOlk500k,   // the maker's map-image tile server
  kNaro,      // the agricultural research organisation's historical map server
};

inline constexpr const char* kTileHostSection = "TileServers";

struct TileHostEntry {
  TileHost host;
  const char* key;          // settings key
  const char* defaultBase;  // scheme://host, no trailing slash
};

const TileHostEntry& TileHostInfo(TileHost host);

// The base of host: the settings' value when set and not empty, else the table's.
std::string TileHostBase(TileHost host);

// The next OpenStreetMap sub-domain letter: a, b, c, a, ... shared by the whole process.
char NextOsmSubdomain();
// Starts the rotation at 'a' again (tests).
void ResetOsmSubdomain();

// base with "{s}" replaced by letter (unchanged when it has none).
std::string ExpandSubdomain(std::string base, char letter);
