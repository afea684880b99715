/*
 * Splits the bytes of a work file into numbered key/value lines and resolves the keys against one
 * fixed table. ReadWorkLine does the splitting both for WorkFileReader, which yields one line at a
 * time, and for SplitWorkFile, which collects them all, so the two agree on numbering and refusal.
 * LookupWrkKey turns a key's text into the id that the range tests expect. The remaining functions
 * take apart or write the comma-separated fields of a value.
 */
#include "common/WorkFileSyntax.h"

#include <array>

#include "common/CsvFields.h"
#include "common/Messages.h"
#include "common/Numbers.h"
#include "common/TextHelpers.h"
#include "platform/TextCodec.h"

namespace {

// The id is stored because it cannot be derived from the position. A new entry needs kWrkKeyCount
// raised with it: too small a count does not compile, and too large a one leaves trailing entries
// with a null text and id 0.
struct WrkKeyEntry {
  const char* text;
  int id;
};

// The key table in its fixed order. The ids equal the positions except for the elevation
// display keys at positions 74 to 93, whose order work files of every age have relied on.
constexpr std::array<WrkKeyEntry, kWrkKeyCount> kWrkKeyTable = {{
    {"MainWndKey", 0}, {"ViewArea", 1}, {"EditLayer", 2}, {"SnapLayer", 3},
    {"ReadonlyLayer", 4}, {"GenNew", 5}, {"GenFile", 6}, {"GenExFile", 7}, {"CsvFile", 8},
    {"VltFile", 9}, {"VleFile", 10}, {"VlkFile", 11}, {"VlmFile", 12}, {"DmFile", 13},
    {"DxfFile", 14}, {"KkdFile", 15}, {"SalFile", 16}, {"ShpFile", 17}, {"ShpxyFile", 18},
    {"ShputmFile", 19}, {"ImportShpFile", 20}, {"ImportShpXyFile", 21},
    {"ImportShpUtmFile", 22}, {"GisPlazaFile", 23}, {"ImageGsiFile", 24},
    {"ImageGsiFile2", 25}, {"ImageJmcFile", 26}, {"ImageMapFile", 27}, {"ImageMapXyFile", 28},
    {"ImageNrmFile", 29}, {"ImageKmlFile", 30}, {"Dem2File", 31}, {"Dem5File", 32},
    {"Dem50File", 33}, {"Dem250File", 34}, {"Dem1kmFile", 35}, {"DemGml5File", 36},
    {"DemGml10File", 37}, {"DemGml50File", 38}, {"DemGml250File", 39}, {"Dem50cmFile", 40},
    {"DemAsterFile", 41}, {"DemTiffFile", 42}, {"KbnFile", 43}, {"Kbn2500File", 44},
    {"Kbn25000File", 45}, {"GenGroup", 46}, {"ShpGroup", 47}, {"dxfGroup", 48},
    {"ImageMapGroup", 49}, {"ImageNrmGroup", 50}, {"BakDisp", 51}, {"BakDisp2", 52},
    {"DmDisp", 53}, {"DxfDisp", 54}, {"GenDisp", 55}, {"KkdDisp", 56}, {"SalDisp", 57},
    {"SalDemDisp", 58}, {"ShpDisp", 59}, {"ShpDisp1", 60}, {"ShpxyDisp", 61},
    {"ShpxyDisp1", 62}, {"ShputmDisp", 63}, {"MeshDisp", 64}, {"MeshDisp1", 65},
    {"GyoDisp", 66}, {"BlDisp", 67}, {"ImageGsiDisp", 68}, {"ImageGsiDisp2", 69},
    {"ImageJmcDisp", 70}, {"ImageMapDisp", 71}, {"ImageNrmDisp", 72}, {"ImageKmlDisp", 73},
    {"Dem2Disp1", 77}, {"Dem5Disp", 78}, {"Dem5Disp1", 79}, {"Dem50Disp", 80},
    {"Dem50Disp1", 81}, {"Dem250Disp", 82}, {"Dem250Disp1", 83}, {"Dem1kmDisp", 84},
    {"Dem1kmDisp1", 85}, {"DemGml5Disp", 86}, {"DemGml5Disp1", 87}, {"DemGml10Disp", 88},
    {"DemGml10Disp1", 89}, {"DemGml50Disp", 90}, {"DemGml50Disp1", 91},
    {"DemGml250Disp", 92}, {"DemGml250Disp1", 93}, {"Dem50cmDisp", 74},
    {"Dem50cmDisp4", 75}, {"Dem50cmType", 76}, {"DemAsterDisp", 94}, {"DemTiffDisp", 95},
    {"KbnDisp", 96}, {"Kbn2500Disp", 97}, {"Kbn2500Disp1", 98}, {"Kbn2500Disp2", 99},
    {"Kbn2500Disp3", 100}, {"Kbn2500Disp4", 101}, {"Kbn25000Disp", 102},
    {"Kbn25000Disp1", 103}, {"Kbn25000Disp2", 104}, {"Kbn25000Disp3", 105},
    {"Kbn25000Disp4", 106}, {"FontInfo", 107}, {"FontInfo2", 108}, {"SysEnvModeKey", 109},
    {"MyPage", 110}, {"Graph", 111}, {"Graph1", 112}, {"Graph2", 113}, {"Graph3", 114},
    {"Rank", 115}, {"Rank1", 116}, {"Rank2", 117}, {"Rank3", 118}, {"Legend", 119},
    {"Legend1", 120}, {"Legend2", 121}, {"LinkMenu", 122}, {"LinkBtnMenu", 123},
    {"Title", 124}, {"Azimuth", 125}, {"ScaleWnd", 126}, {"InfoWnd", 127},
    {"PointWnd", 128}, {"DistWnd", 129}, {"AreaWnd", 130}, {"ProfWnd", 131},
    {"LayerWnd", 132}, {"SnapWnd", 133}, {"ReadonlyWnd", 134}, {"AtrListWnd", 135},
    {"AtrCardWnd", 136}, {"CsvListWnd", 137}, {"CsvCardWnd", 138}, {"FindAtrWndKey", 139},
    {"FindAtrNumWndKey", 140}, {"FindCsvWndKey", 141}, {"FindCsvNumWndKey", 142},
    {"InfoToolTip2", 143}, {"PrintEnv", 144}, {"OpenStreetMap2", 145},
    {"Veldra50Image2", 146}, {"SpaceImaging", 147},
    {"AutoEtc1", 148}, {"AutoEtc2", 149}, {"AutoEtc3", 150}, {"AutoEtc4", 151},
    {"AutoEtc5", 152}, {"AutoEtc6", 153}, {"AutoEtc7", 154}, {"AutoEtc8", 155},
    {"AutoEtc9", 156}, {"AutoEtc10", 157}, {"AutoEtc11", 158}, {"AutoEtc12", 159},
    {"AutoEtc13", 160}, {"AutoEtc14", 161}, {"AutoEtc15", 162}, {"AutoEtc16", 163},
    {"AutoEtc17", 164}, {"AutoEtc18", 165}, {"AutoEtc19", 166}, {"AutoEtc20", 167},
    {"AutoKjmap1", 168}, {"AutoKjmap2", 169}, {"AutoKjmap3", 170}, {"AutoKjmap4", 171},
    {"AutoKjmap5", 172}, {"AutoKjmap6", 173}, {"AutoKjmap7", 174}, {"AutoKjmap8", 175},
    {"AutoKjmap9", 176}, {"AutoKjmap10", 177},
    {"AutoIntra1", 178}, {"AutoIntra2", 179}, {"AutoIntra3", 180}, {"AutoIntra4", 181},
    {"AutoIntra5", 182}, {"AutoIntra6", 183}, {"AutoIntra7", 184}, {"AutoIntra8", 185},
    {"AutoIntra9", 186}, {"AutoIntra10", 187}, {"AutoIntra11", 188}, {"AutoIntra12", 189},
    {"AutoIntra13", 190}, {"AutoIntra14", 191}, {"AutoIntra15", 192}, {"AutoIntra16", 193},
    {"AutoIntra17", 194}, {"AutoIntra18", 195}, {"AutoIntra19", 196}, {"AutoIntra20", 197},
    {"AutoJinsoku", 198}, {"AutoTokyoMj", 199}, {"VecTile1", 200},
    {"Gsimap0", 201}, {"Gsimap1", 202}, {"Gsimap2", 203}, {"Gsimap3", 204},
    {"Gsimap4", 205}, {"Gsimap5", 206}, {"Gsimap6", 207}, {"Gsimap7", 208},
    {"Gsimap8", 209}, {"Gsimap9", 210}, {"Gsimap10", 211}, {"Gsimap11", 212},
    {"Gsimap12", 213}, {"Gsimap13", 214}, {"Gsimap14", 215}, {"Gsimap15", 216},
    {"Gsimap16", 217}, {"Gsimap17", 218}, {"Gsimap18", 219}, {"Gsimap19", 220},
    {"Gsimap20", 221}, {"Gsimap21", 222}, {"Gsimap22", 223}, {"Gsimap23", 224},
    {"Gsimap24", 225}, {"Gsimap25", 226}, {"Gsimap26", 227}, {"Gsimap27", 228},
    {"Gsimap28", 229}, {"Gsimap29", 230}, {"Gsimap30", 231}, {"Gsimap31", 232},
    {"Gsimap32", 233}, {"Gsimap33", 234}, {"Gsimap34", 235}, {"Gsimap35", 236},
    {"Gsimap36", 237}, {"Gsimap37", 238}, {"Gsimap38", 239}, {"Gsimap39", 240},
}};

}  // namespace

// Compares the whole text, so "shpdisp" gives 59 and never matches "ShpDisp1". The result is the
// entry's id, not its position in the table.
int LookupWrkKey(std::string_view text) {
  for (const WrkKeyEntry& entry : kWrkKeyTable) {
    if (EqualsIgnoreCase(entry.text, text)) return entry.id;
  }
  return -1;
}

// Searches by id instead of indexing, since the two differ in places: id 74 is "Dem50cmDisp",
// which stands at position 91, while position 74 holds id 77.
std::string GetWrkKeyName(int id) {
  for (const WrkKeyEntry& entry : kWrkKeyTable) {
    if (entry.id == id) return entry.text;
  }
  ShowWarning("wrkFile %d\n", id);
  return {};
}

// Stricter than LookupWrkKey, which ignores case: "genfile" is found there as id 6 but is not a
// path key here.
bool IsWrkPathKeyText(std::string_view key) { return key.find("File") != std::string_view::npos; }

// The literal ranges are table ids: 111 to 118 run from "Graph" to "Rank3", 135 to 138 from
// "AtrListWnd" to "CsvCardWnd", and 141 and 142 are the two "FindCsv" keys. They must follow any
// renumbering of the table.
bool IsWrkLayerBoundKey(int id) {
  return id == kWrkGenGroup || id == kWrkGenDisp || (id >= 111 && id <= 118) ||
         id == kWrkInfoWnd || (id >= 135 && id <= 138) || id == 141 || id == 142 ||
         id == kWrkInfoToolTip2;
}

// 148 to 197 run from "AutoEtc1" to "AutoIntra20" and 201 to 240 from "Gsimap0" to "Gsimap39"; ids
// 198 to 200 between them give false.
bool IsWrkTileKey(int id) { return (id >= 148 && id <= 197) || (id >= 201 && id <= 240); }

namespace {

// Reads the line that starts at start of text into line and gives where the next begins.
std::size_t ReadWorkLine(std::string_view text, std::size_t start, int number, WorkFileLine& line) {
  // Callers may pass the same object again and again, so it is reset first; otherwise a refused or
  // ignored line would still carry the key and value of the one before.
  line = WorkFileLine{};
  line.number = number;
  // Searching the undecoded bytes is enough, because the second byte of a CP932 character is never
  // below 0x40 and so cannot be taken for a line feed.
  std::size_t end = text.find('\n', start);
  const bool terminated = end != std::string_view::npos;
  if (!terminated) end = text.size();
  std::string_view raw = text.substr(start, end - start);
  // Steps over the line feed, or stops at the end of the text when there is none. A file that ends
  // in a line feed therefore gives no extra empty line.
  const std::size_t next = terminated ? end + 1 : end;
  // The terminator counts against the buffer as it would on the system that made the file.
  const std::size_t length = raw.size() + (terminated ? 1 : 0);
  // With the limit of 199999, a line of 199998 bytes plus its line feed passes and one of 199999
  // plus a line feed is refused; without a terminator 199999 bytes still pass.
  if (length > kWorkLineMaxBytes) {
    // Cutting such a line into pieces would hand its tail to the readers as a line of
    // its own; the whole line is refused instead.
    line.status = WorkFileLine::kTooLong;
    return next;
  }
  while (!raw.empty() && (raw.back() == '\r' || raw.back() == '\n')) raw.remove_suffix(1);
  // Stored before decoding and for ignored lines too, so that the bytes can be written back even
  // where the text has no key or does not decode.
  line.raw.assign(raw);
  const std::string decoded = platform::Utf8FromCp932(raw);
  const std::size_t equals = decoded.find('=');
  if (equals != std::string::npos) {
    line.key = TrimText(std::string_view(decoded).substr(0, equals));
    line.value = TrimText(std::string_view(decoded).substr(equals + 1));
    // The status was reset to kIgnored, so a line such as "Title=" keeps that status although its
    // key is filled in. An empty key before the "=" does not prevent kUsable.
    if (!line.value.empty()) line.status = WorkFileLine::kUsable;
  }
  return next;
}

}  // namespace

// Keeps only a view: the bytes must outlive the reader. Exactly kMaxWorkFileBytes is accepted;
// above that the view is emptied, which makes the first Next return false.
WorkFileReader::WorkFileReader(std::span<const std::uint8_t> bytes)
    : text_(reinterpret_cast<const char*>(bytes.data()), bytes.size()) {
  if (bytes.size() > kMaxWorkFileBytes) {
    result_ = kResultBadFormat;
    text_ = {};
  }
}

// Leaves line untouched when it returns false. Refused and ignored lines are returned with true as
// well, so callers must look at the status.
bool WorkFileReader::Next(WorkFileLine& line) {
  if (next_ >= text_.size()) return false;
  next_ = ReadWorkLine(text_, next_, ++number_, line);
  return true;
}

// Applies no limit to the whole size, only the one for each line. Numbers follow from the lines
// collected so far, which counts refused lines too.
std::vector<WorkFileLine> SplitWorkFile(std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::vector<WorkFileLine> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    WorkFileLine line;
    start = ReadWorkLine(text, start, static_cast<int>(lines.size()) + 1, line);
    lines.push_back(std::move(line));
  }
  return lines;
}

WorkPathValue SplitWorkPathValue(std::string_view value) {
  WorkPathValue out;
  CsvTokenizer tokens(value);
  if (std::optional<std::string> first = tokens.Token()) out.path = std::move(*first);
  // Rest has to be read after Token, which consumes the path field.
  out.rest = std::string(tokens.Rest());
  return out;
}

bool ParseWorkIntList(std::string_view value, int maxCount, long long minValue,
                      long long maxValue, std::vector<int>& out) {
  std::vector<int> values;
  CsvTokenizer tokens(value);
  while (std::optional<std::string> field = tokens.Token()) {
    // Tested before the field is stored: with maxCount 2, "1,2,3" is refused at its third field.
    if (static_cast<int>(values.size()) >= maxCount) return false;
    const long long v = ReadLeadingInteger(TrimText(*field));
    // The range is checked in long long before narrowing, so minValue and maxValue must themselves
    // lie within int for the cast to keep the value.
    if (v < minValue || v > maxValue) return false;
    values.push_back(static_cast<int>(v));
  }
  // Values are gathered aside and moved over only here, which is what leaves out untouched on a
  // refusal.
  out = std::move(values);
  return true;
}

// The index is not checked: number must lie between 1 and fields.size().
int WorkIntField(const std::vector<std::string>& fields, int number) {
  return ClampToInt(ReadLeadingInteger(fields[static_cast<std::size_t>(number - 1)]));
}

void AppendWorkInt(std::string& out, long long v) {
  out += std::to_string(v);
  out += ',';
}
