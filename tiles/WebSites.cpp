/*
 * Builds the addresses of outside web pages from two constant tables, one of map services and one
 * of fixed pages. Both go through Setting, which lets a stored value take the place of the table's
 * address. A map service is picked by dialog selection or by view mode, and its row is then passed
 * to WebMapPageAt, which joins the base and the formatted point. Callers get only the finished
 * text.
 */
#include "tiles/WebSites.h"

#include <array>

#include "common/TextFormat.h"
#include "platform/Settings.h"

namespace {

// The only place the outside sites' addresses are written.
constexpr std::array<WebMapService, kWebMapServices> kServices = {{
    {"Googleマップ", "Googleマップ", 53, "GoogleMaps", "https://www.google.com", "/maps?q=%.8f,%.8f&hl=ja"},
    {"OpenStreetMap", "OpenStreetMap", 54, "OpenStreetMap", "https://www.openstreetmap.org",
     "/?lat=%.8f&lon=%.8f&zoom=16"},
    {"地理院地図", "地理院地図（標準地図）", 56, "GsiMaps", "https://maps.gsi.go.jp",
     "/?ll=%.6f,%.6f&z=17&base=std&ls=std"},
}};

struct PageEntry {
  WebPage page;
  const char* key;
  const char* address;
};

constexpr std::array<PageEntry, 14> kPages = {{
    {WebPage::kFgdTop, "FgdTop", "https://fgd.gsi.go.jp/download/"},
    {WebPage::kAsterGdemTop, "AsterGdemTop", "https://asterweb.jpl.nasa.gov/gdem.asp"},
    {WebPage::kBiodiversityGis, "BiodiversityGis", "https://www.biodic.go.jp/trialSystem/top.html"},
    {WebPage::kLandInfoTop, "LandInfoTop", "https://nlftp.mlit.go.jp/ksj/"},
    {WebPage::kLandSurvey, "LandSurvey", "https://nlftp.mlit.go.jp/kokjo/inspect/landclassification/download/"},
    {WebPage::kCsvGeocoding, "CsvGeocoding", "https://geocode.csis.u-tokyo.ac.jp/home/csv-admatch/"},
    {WebPage::kStatisticsGis, "StatisticsGis", "https://www.e-stat.go.jp/gis"},
    {WebPage::kFgdFaq, "FgdFaq", "https://fgd.gsi.go.jp/download/faq.html"},
    {WebPage::kGsiMapUse, "GsiMapUse", "https://www.gsi.go.jp/LAW/2930-index.html"},
    {WebPage::kLandInfoTerms, "LandInfoTerms", "https://nlftp.mlit.go.jp/ksj/other/agreement.html"},
    {WebPage::kBiodiversityUse, "BiodiversityUse", "https://www.biodic.go.jp/copyright.html"},
    {WebPage::kCsvGeocodingTop, "CsvGeocodingTop", "https://geocode.csis.u-tokyo.ac.jp/"},
    {WebPage::kStatisticsTerms, "StatisticsTerms", "https://www.e-stat.go.jp/terms-of-use"},
    {WebPage::kAsterGdemPage, "AsterGdemPage", "https://asterweb.jpl.nasa.gov/gdem.asp"},
}};

// GetString is given "" as its own default, so a key that is missing and one stored empty look
// alike here and both give the fallback.
std::string Setting(const char* key, const char* fallback) {
  std::string value = platform::Settings::Instance().GetString(kWebSiteSection, key, "");
  return value.empty() ? std::string(fallback) : value;
}

}  // namespace

const WebMapService& WebMapServiceOf(int selection) {
  if (selection < 0 || selection >= kWebMapServices) selection = 0;
  return kServices[static_cast<std::size_t>(selection)];
}

// The pointer leads into the constant table, so it stays valid for the whole run and must not be
// freed.
const WebMapService* WebMapServiceOfMode(int mode) {
  for (const WebMapService& s : kServices) {
    if (s.viewMode == mode) return &s;
  }
  return nullptr;
}

std::string WebMapPageAt(const WebMapService& service, double latitude, double longitude) {
  // A replaced base may end in slashes. They are cut because the page parts start with one: a base
  // ending in "org//" ends in "org" before "/?lat=" is added.
  std::string base = Setting(service.key, service.defaultBase);
  while (!base.empty() && base.back() == '/') base.pop_back();
  // service.page is the format string itself, so it must hold exactly two floating-point
  // conversions.
  return base + FormatText(service.page, latitude, longitude);
}

std::string WebPageAddress(WebPage page) {
  for (const PageEntry& e : kPages) {
    if (e.page == page) return Setting(e.key, e.address);
  }
  // Reached when a page has no row in kPages, so a new enumerator needs a row there.
  return {};
}
