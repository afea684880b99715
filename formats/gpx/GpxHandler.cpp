/*
 * Turns SAX events into finished waypoints, routes and tracks, then into rows of texts.
 * startElement raises a flag for what has opened, characters sends text to the buffer the flags
 * choose, and endElement lowers the flag or moves the buffers into a finished object. A point
 * nested in a route or track has its own text buffers, so its name never mixes with that of the
 * path around it. The row builders and ColumnNames read only the finished vectors, so they are to
 * be called after the parse, and both must keep the same column order.
 */
#include "formats/gpx/GpxHandler.h"

#include <algorithm>
#include <cstdio>

#include "formats/gpx/GpxLayerOptions.h"
#include "formats/gpx/GpxTime.h"

namespace formats::gpx {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n'))
    text.remove_suffix(1);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// The date and time of day of a time text in Japan time; both empty when it is no time.
void DateColumns(const std::string& time, SourceRow& row) {
  // Two texts are pushed even when the time does not parse, so that the columns after them keep
  // their places in the row.
  const auto instant = ParseGpxTime(time);
  row.push_back(instant ? FormatJapanDate(*instant) : std::string());
  row.push_back(instant ? FormatJapanTimeOfDay(*instant) : std::string());
}

// -1 marks a path without a number, so it becomes an empty text and not "-1".
std::string NumberText(int number) { return number == -1 ? std::string() : std::to_string(number); }

// Colour and width count here although PathRow has no column for them: a path with a colour alone
// still brings in the three extension columns, left empty.
template <typename Path>
bool HasExtensions(const Path& p) {
  return p.colour != -1 || p.width != -1 || !p.imageSrc.empty() || !p.url.empty() ||
         !p.keywords.empty();
}

// Builds the row of one route or track. The caller decides extensions once for the whole set,
// since rows of one product must have equal length: 8 texts without them, 11 with them.
template <typename Path>
void PathRow(const Path& path, bool extensions, std::vector<SourceRow>& rows) {
  SourceRow row{path.name, path.cmt, path.desc, path.type, NumberText(path.number)};
  // A path has no time of its own, so its first point lends one. The test for no points keeps
  // front() from being called on an empty vector.
  const std::string time = path.points.empty() ? std::string() : path.points.front().time;
  row.push_back(time);
  DateColumns(time, row);
  if (extensions) {
    row.push_back(path.imageSrc);
    row.push_back(path.url);
    row.push_back(path.keywords);
  }
  rows.push_back(std::move(row));
}

}  // namespace

GpxHandler::GpxHandler(std::size_t maxPoints) : maxPoints_(maxPoints) {}

// An attribute that is absent leaves its coordinate as it was, which is the 0.0 set at
// construction or by the last ResetPoint.
void GpxHandler::ReadCoordinates(platform::SaxAttributes attributes) {
  for (const platform::SaxAttribute& a : attributes) {
    if (a.name.localName == "lat") lat_ = platform::WideToDouble(a.value);
    if (a.name.localName == "lon") lon_ = platform::WideToDouble(a.value);
  }
}

// The states are tested from the innermost outwards, and each branch returns. That order decides
// whose child an element is: a name inside a wpt is the point's, and one straight under trk is the
// track's.
void GpxHandler::startElement(const platform::SaxName& name,
                              platform::SaxAttributes attributes) {
  const std::string_view local = name.localName;
  const std::string_view q = name.qName;
  if (local == "gpx") {
    inGpx_ = true;
    return;
  }
  if (!inGpx_) return;
  // The children of a link (its text and its MIME type) are no items of the point or path.
  if (local == "link" || linkDepth_ > 0) {
    // Nested links are counted, not flagged, so that the inner end tag does not end the skipping
    // too early. endElement counts down in step.
    if (local == "link") ++linkDepth_;
    return;
  }
  // Other children of a track point raise no flag, so their text is dropped. Because an extensions
  // element changes no state here, a speed inside it is found just like one directly under the
  // trkpt.
  if (inTrkpt_) {
    if (local == "ele") ele_ = true;
    else if (local == "time") time_ = true;
    else if (local == "speed") speed_ = true;
    return;
  }
  if (inTrkseg_) {
    if (local == "trkpt") {
      inTrkpt_ = true;
      ReadCoordinates(attributes);
    }
    return;
  }
  // Extension items raise flags of their own, apart from the plain items. An element called name
  // inside extensions therefore cannot overwrite the name of the point or path.
  if (extensions_) {
    if (q == "kpw:ImageSrc") imageSrc_ = true;
    else if (q == "kpw:Url") url_ = true;
    else if (q == "kpw:Keywords") keywords_ = true;
    else if (q == "kpw:Color") color_ = true;
    else if (q == "kpw:Width") width_ = true;
    return;
  }
  if (inWpt_ || inRtept_) {
    if (local == "ele") ele_ = true;
    else if (local == "time") time_ = true;
    else if (local == "name") name_ = true;
    else if (local == "cmt") cmt_ = true;
    else if (local == "desc") desc_ = true;
    else if (local == "sym") sym_ = true;
    else if (local == "type") type_ = true;
    else if (local == "extensions") extensions_ = true;
    // Returning here keeps an rtept's children from being read as items of the route that is also
    // open.
    return;
  }
  if (!inRte_ && !inTrk_) {
    if (local == "trk") {
      inTrk_ = true;
    } else if (local == "rte") {
      inRte_ = true;
    } else if (local == "wpt") {
      inWpt_ = true;
      ReadCoordinates(attributes);
    }
    return;
  }
  // These flags are the same ones the points use. characters tells the two apart through
  // InPoint(), which is false here.
  if (local == "name") name_ = true;
  else if (local == "cmt") cmt_ = true;
  else if (local == "desc") desc_ = true;
  else if (local == "type") type_ = true;
  else if (local == "number") number_ = true;
  else if (local == "trkseg" && inTrk_) {
    inTrkseg_ = true;
    // A new segment starts where the points of the earlier ones end.
    if (!trackPoints_.empty() && (segmentStarts_.empty() || segmentStarts_.back() != trackPoints_.size())) {
      // With 3 points read, a new trkseg records 3. If that segment stays empty and another opens,
      // the last entry is still 3 and nothing is added twice. The first trkseg records nothing
      // because no points precede it.
      segmentStarts_.push_back(trackPoints_.size());
    }
  }
  else if (local == "rtept" && inRte_) {
    inRtept_ = true;
    ReadCoordinates(attributes);
  } else if (local == "extensions") {
    extensions_ = true;
  }
}

// Puts text into an item buffer and keeps the running total for the whole file. ResetPoint and
// ResetPath clear buffers without lowering textBytes_, so the texts of finished objects go on
// counting towards the limit.
void GpxHandler::Keep(std::string& buffer, std::string_view text, bool append) {
  if (!append) {
    // The replaced text gives its bytes back. The min keeps the unsigned total from wrapping below
    // zero.
    textBytes_ -= std::min(textBytes_, buffer.size());
    buffer.clear();
  }
  // Room is what the buffer may still take. With 8190 bytes held, room is 2; a three-byte
  // character arriving then has continuation bytes at text[2] and text[1], so the loop goes back
  // to 0 and nothing is added.
  std::size_t room = kMaxGpxItemBytes > buffer.size() ? kMaxGpxItemBytes - buffer.size() : 0;
  if (text.size() > room) {
    // Cut before a UTF-8 continuation byte, never inside a character.
    while (room > 0 && (static_cast<unsigned char>(text[room]) & 0xC0) == 0x80) --room;
    text = text.substr(0, room);
  }
  buffer.append(text);
  textBytes_ += text.size();
  // A total of exactly kMaxGpxTextBytes is still accepted; one byte more stops the parse.
  if (textBytes_ > kMaxGpxTextBytes) {
    tooLarge_ = true;
    StopParse();
  }
}

// At most one branch takes the text, and text outside a known item matches none and is dropped.
// Free texts are appended, while measures, times and numbers replace what was there.
void GpxHandler::characters(std::string_view text) {
  if (!inGpx_) return;
  // Index 0 is the open point and 1 the path, so a point inside a route fills its own buffers.
  const int which = InPoint() ? 0 : 1;
  if (ele_) Keep(eleText_, text, false);
  else if (speed_) Keep(speedText_, text, false);
  else if (number_) pathNumber_ = platform::WideToInt(text);
  else if (time_) Keep(timeText_, text, false);
  else if (sym_) Keep(symText_, text, false);
  else if (name_) Keep(nameText_[which], Trim(text), true);
  else if (cmt_) Keep(cmtText_[which], Trim(text), true);
  else if (desc_) Keep(descText_[which], Trim(text), true);
  else if (type_) Keep(typeText_[which], Trim(text), true);
  else if (imageSrc_) Keep(imageSrcText_[which], Trim(text), true);
  else if (url_) Keep(urlText_[which], Trim(text), true);
  else if (keywords_) Keep(keywordsText_[which], Trim(text), true);
  else if (color_) (InPoint() ? pointColour_ : pathColour_) = platform::WideToInt(text);
  else if (width_) pathWidth_ = std::min(platform::WideToInt(text), kMaxGpxLineWidth);
}

// Asks leave to store one more point. The count is shared by waypoints, route points and track
// points and tested before it grows: with maxPoints_ 2 the third call returns false, and the
// caller must then drop the point.
bool GpxHandler::CountPoint() {
  if (points_ >= maxPoints_) {
    tooLarge_ = true;
    StopParse();
    return false;
  }
  ++points_;
  return true;
}

// Clears only the point side, index 0, because the surrounding path is still open and its texts
// are needed at its end. Without this a point lacking an ele or a name would inherit that of the
// point before it.
void GpxHandler::ResetPoint() {
  lon_ = lat_ = 0.0;
  eleText_.clear();
  timeText_.clear();
  symText_.clear();
  speedText_.clear();
  for (std::string* b : {nameText_, cmtText_, descText_, typeText_, imageSrcText_, urlText_,
                         keywordsText_})
    b[0].clear();
  pointColour_ = -1;
}

// The counterpart for paths, index 1. The -1 values mean "not given" and are what the extension
// tests and NumberText look for.
void GpxHandler::ResetPath() {
  pathNumber_ = -1;
  for (std::string* b : {nameText_, cmtText_, descText_, typeText_, imageSrcText_, urlText_,
                         keywordsText_})
    b[1].clear();
  pathColour_ = pathWidth_ = -1;
}

// Copies the point buffers; the caller resets them afterwards. Route points pass false, so
// extension texts read inside an rtept are left behind and their fields keep the defaults.
GpxWaypoint GpxHandler::TakeWaypoint(bool withExtensions) {
  GpxWaypoint w;
  w.lon = lon_;
  w.lat = lat_;
  w.ele = eleText_;
  w.sym = symText_;
  w.time = timeText_;
  w.name = nameText_[0];
  w.cmt = cmtText_[0];
  w.desc = descText_[0];
  w.type = typeText_[0];
  if (withExtensions) {
    w.imageSrc = imageSrcText_[0];
    w.url = urlText_[0];
    w.keywords = keywordsText_[0];
    w.colour = pointColour_;
  }
  return w;
}

// Shared by routes and tracks. It leaves segmentStarts empty, and the end of a trk fills it in.
template <typename Point>
GpxPath<Point> GpxHandler::TakePath(std::vector<Point>& points) {
  GpxPath<Point> p;
  p.name = nameText_[1];
  p.cmt = cmtText_[1];
  p.desc = descText_[1];
  p.type = typeText_[1];
  p.number = pathNumber_;
  p.imageSrc = imageSrcText_[1];
  p.url = urlText_[1];
  p.keywords = keywordsText_[1];
  p.colour = pathColour_;
  p.width = pathWidth_;
  p.points = std::move(points);
  // A moved-from vector has no guaranteed content, so it is cleared before the next path collects
  // its points.
  points.clear();
  return p;
}

// Mirrors startElement: the innermost open thing is examined first, and an end tag that does not
// belong to it is ignored.
void GpxHandler::endElement(const platform::SaxName& name) {
  if (!inGpx_) return;
  const std::string_view local = name.localName;
  if (linkDepth_ > 0) {
    if (local == "link") --linkDepth_;
    return;
  }
  const std::pair<bool*, std::string_view> items[] = {
      {&ele_, "ele"}, {&name_, "name"}, {&time_, "time"}, {&cmt_, "cmt"},
      {&desc_, "desc"}, {&sym_, "sym"}, {&type_, "type"}, {&number_, "number"}};
  // While an item is open only its own end tag closes it. The return stops the end of an element
  // nested in it from closing the point or path around. speed_ is not in the table because the
  // trkpt branch below closes it.
  for (const auto& [open, itemName] : items) {
    if (*open) {
      if (local == itemName) *open = false;
      return;
    }
  }
  if (extensions_) {
    const std::string_view q = name.qName;
    const std::pair<bool*, std::string_view> ext[] = {{&imageSrc_, "kpw:ImageSrc"},
                                                      {&url_, "kpw:Url"},
                                                      {&keywords_, "kpw:Keywords"},
                                                      {&color_, "kpw:Color"},
                                                      {&width_, "kpw:Width"}};
    for (const auto& [open, extName] : ext) {
      if (*open) {
        if (q == extName) *open = false;
        return;
      }
    }
    if (local == "extensions") extensions_ = false;
    return;
  }
  if (inWpt_ && !inTrk_) {
    if (local == "wpt") {
      // At the limit the waypoint is dropped, yet the buffers and the flag are still reset, so the
      // state stays consistent.
      if (CountPoint()) waypoints_.push_back(TakeWaypoint(true));
      ResetPoint();
      inWpt_ = false;
    }
    return;
  }
  if (inRte_ && !inTrk_) {
    if (inRtept_ && local == "rtept") {
      if (CountPoint()) routePoints_.push_back(TakeWaypoint(false));
      ResetPoint();
      inRtept_ = false;
    } else if (local == "rte") {
      // A route without stored points makes no object, but its texts are reset below so that the
      // next route does not get them.
      if (!routePoints_.empty()) routes_.push_back(TakePath(routePoints_));
      routePoints_.clear();
      ResetPath();
      inRte_ = false;
    }
    return;
  }
  if (!inTrk_) {
    if (local == "gpx") inGpx_ = false;
    return;
  }
  if (!inTrkseg_) {
    if (local == "trk") {
      if (!trackPoints_.empty()) {
        // TakePath empties trackPoints_, so the trimming below must measure the points of the
        // track just stored.
        tracks_.push_back(TakePath(trackPoints_));
        // A segment started after the last point holds none.
        while (!segmentStarts_.empty() && segmentStarts_.back() >= tracks_.back().points.size()) {
          // With 5 points and starts {3, 5}, the 5 lies past the last index and is removed,
          // leaving {3}.
          segmentStarts_.pop_back();
        }
        tracks_.back().segmentStarts = std::move(segmentStarts_);
      }
      // Needed in both cases: after the move the content is unspecified, and a track without
      // points has not handed its starts over.
      segmentStarts_.clear();
      trackPoints_.clear();
      ResetPath();
      inTrk_ = false;
    }
  } else if (!inTrkpt_) {
    if (local == "trkseg") inTrkseg_ = false;
  } else if (local == "speed") {
    speed_ = false;
  } else if (local == "trkpt") {
    if (CountPoint()) {
      GpxTrackPoint p;
      p.lon = lon_;
      p.lat = lat_;
      p.ele = eleText_;
      p.time = timeText_;
      p.speed = speedText_;
      trackPoints_.push_back(std::move(p));
    }
    ResetPoint();
    inTrkpt_ = false;
  }
}

// The rows and the column names both ask this, which keeps their widths equal. One waypoint with a
// link, image, keywords or colour is enough to widen the rows of all waypoints.
bool GpxHandler::WaypointsHaveExtensions() const {
  return std::any_of(waypoints_.begin(), waypoints_.end(), [](const GpxWaypoint& w) {
    return w.colour != -1 || !w.imageSrc.empty() || !w.url.empty() || !w.keywords.empty();
  });
}

bool GpxHandler::RoutesHaveExtensions() const {
  return std::any_of(routes_.begin(), routes_.end(), HasExtensions<GpxRoute>);
}

bool GpxHandler::TracksHaveExtensions() const {
  return std::any_of(tracks_.begin(), tracks_.end(), HasExtensions<GpxTrack>);
}

void GpxHandler::MakeWaypointRows(std::vector<SourceRow>& rows) const {
  const bool extensions = WaypointsHaveExtensions();
  for (const GpxWaypoint& w : waypoints_) {
    // The order must match the names ColumnNames gives for this product.
    SourceRow row{w.name, w.cmt, w.desc, w.type, w.sym, w.ele, w.time};
    DateColumns(w.time, row);
    if (extensions) {
      row.push_back(w.imageSrc);
      row.push_back(w.url);
      row.push_back(w.keywords);
    }
    rows.push_back(std::move(row));
  }
}

void GpxHandler::MakeRoutePointRows(std::vector<SourceRow>& rows) const {
  for (const GpxRoute& r : routes_) {
    for (const GpxWaypoint& w : r.points) {
      // No extension columns here, since TakeWaypoint left those fields empty for route points.
      SourceRow row{w.name, w.cmt, w.desc, w.type, w.sym, w.ele, w.time};
      DateColumns(w.time, row);
      rows.push_back(std::move(row));
    }
  }
}

void GpxHandler::MakeRouteRows(std::vector<SourceRow>& rows) const {
  const bool extensions = RoutesHaveExtensions();
  for (const GpxRoute& r : routes_) PathRow(r, extensions, rows);
}

void GpxHandler::MakeTrackPointRows(std::vector<SourceRow>& rows) const {
  for (const GpxTrack& t : tracks_) {
    for (const GpxTrackPoint& p : t.points) {
      // Track points carry no name, so the first column repeats the name of their track.
      SourceRow row{t.name, p.ele, p.speed, p.time};
      DateColumns(p.time, row);
      rows.push_back(std::move(row));
    }
  }
}

void GpxHandler::MakeTrackRows(std::vector<SourceRow>& rows) const {
  const bool extensions = TracksHaveExtensions();
  for (const GpxTrack& t : tracks_) PathRow(t, extensions, rows);
}

// Lines and polygons made from the same paths share one set of rows; only the geometry built from
// them differs.
std::vector<SourceRow> GpxHandler::MakeRows(int product) const {
  std::vector<SourceRow> rows;
  switch (product) {
    case kGpxWaypointsToPoints: MakeWaypointRows(rows); break;
    case kGpxRoutePointsToPoints: MakeRoutePointRows(rows); break;
    case kGpxRoutesToLines:
    case kGpxRoutesToPolygons: MakeRouteRows(rows); break;
    case kGpxTrackPointsToPoints: MakeTrackPointRows(rows); break;
    case kGpxTracksToLines:
    case kGpxTracksToPolygons: MakeTrackRows(rows); break;
    default: break;
  }
  return rows;
}

// For waypoints, routes and tracks the answer depends on what was read: waypoints have 9 names, or
// 12 when one of them has extension data.
std::vector<std::string> GpxHandler::ColumnNames(int product) const {
  const std::vector<std::string> extensions{"kpw:ImageSrc", "kpw:Url", "kpw:Keywords"};
  std::vector<std::string> names;
  switch (product) {
    case kGpxWaypointsToPoints:
    case kGpxRoutePointsToPoints:
      names = {"name", "cmt", "desc", "type", "sym", "ele", "time", "日付", "時刻"};
      if (product == kGpxWaypointsToPoints && WaypointsHaveExtensions())
        names.insert(names.end(), extensions.begin(), extensions.end());
      break;
    case kGpxRoutesToLines:
    case kGpxRoutesToPolygons:
    case kGpxTracksToLines:
    case kGpxTracksToPolygons: {
      names = {"name", "cmt", "desc", "type", "number", "time", "日付", "時刻"};
      const bool routes = product == kGpxRoutesToLines || product == kGpxRoutesToPolygons;
      if (routes ? RoutesHaveExtensions() : TracksHaveExtensions())
        names.insert(names.end(), extensions.begin(), extensions.end());
      break;
    }
    case kGpxTrackPointsToPoints:
      names = {"name", "ele", "speed", "time", "日付", "時刻"};
      break;
    default:
      break;
  }
  return names;
}

}  // namespace formats::gpx
