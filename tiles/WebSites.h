// The outside web pages the program opens through the desktop: the web map services opened
// at a clicked point, and the pages of the download-sites and usage-notes windows. The
// addresses are the program's own choice and each may be replaced in the settings (section
// "WebSites", the key of the table); the page paths of the web maps are fixed here.
#pragma once

#include <string>

inline constexpr const char* kWebSiteSection = "WebSites";

// The web map services of the web-map dialog, by selection 0-2.
struct WebMapService {
  const char* radioText;    // the dialog's radio button
  const char* promptName;   // the name in the prompt
  int viewMode;             // the view's pending operation while the click waits
  const char* key;          // settings key of the base address
  const char* defaultBase;  // scheme://host, no trailing slash
  const char* page;         // after the base; latitude first, then longitude
};
inline constexpr int kWebMapServices = 3;
// The row of selection; an unknown one gives the first.
const WebMapService& WebMapServiceOf(int selection);
// The row whose view mode is mode; nullptr for other modes.
const WebMapService* WebMapServiceOfMode(int mode);
// The whole address of the service's page at a point in degrees.
std::string WebMapPageAt(const WebMapService& service, double latitude, double longitude);

// The pages of the link windows.
enum class WebPage {
  kFgdTop,          // the fundamental geospatial data site
  kAsterGdemTop,    // the ASTER GDEM information
  kBiodiversityGis, // the biodiversity centre's web GIS
  kLandInfoTop,     // the national land numerical information
  kLandSurvey,      // the download page of the land classification survey
  kCsvGeocoding,    // the CSV address matching service
  kStatisticsGis,   // statistics on maps of the government statistics portal
  kFgdFaq,          // the FAQ of the fundamental geospatial data
  kGsiMapUse,       // the GSI page on the use of its maps
  kLandInfoTerms,   // the terms of use of the national land numerical information
  kBiodiversityUse, // the rights of use of the biodiversity centre's data
  kCsvGeocodingTop, // the top page of the CSV address matching service
  kStatisticsTerms, // the terms page of the statistics portal
  kAsterGdemPage,   // a page of the ASTER GDEM information
};
// The address of page: the settings' value when set and not empty, else the table's.
std::string WebPageAddress(WebPage page);
