/*
 * Works out, for each raster tile service, which zoom levels may be drawn, where a tile lies on
 * disk and which URL it comes from. The three managers derive from RasManager and answer the same
 * questions: ComputeTileGrid settles the zoom range and hands the view to ChooseZoomAndGrid,
 * GetTilePath gives the file and GetTileUrl the address. The index given to the constructor
 * selects the table row, map type or period slot, so the order of the constant tables is part of
 * the contract. A historical map manager also needs SetArea, because its slot alone does not
 * identify a map. An empty string from GetTilePath or GetTileUrl means the tile has no such
 * source.
 */
#include "tiles/TileManagers.h"

#include <cstdio>

#include "tiles/TileCache.h"
#include "tiles/TileHosts.h"

namespace {

// The position in this table is the layerIndex of a fixed layer, so reordering rows would give
// existing layer objects another map. The constructor copies the id, name and format, while the
// last two numbers, the lowest and highest zoom, are read from here each time a grid is computed.
// For example, row 3 (relief) is limited to zooms 5 to 15.
constexpr std::array<GsiLayerEntry, kGsiFixedLayers> kGsiLayers = {{
    {"seamlessphoto", "地理院地図（シームレス空中写真）", 2, 1, 18},
    {"std", "地理院地図（標準地図）", 3, 1, 18},
    {"pale", "地理院地図（淡色地図）", 3, 1, 18},
    {"relief", "地理院地図（色別標高図）", 3, 5, 15},
    {"ort", "地理院地図（空中写真2007～）", 2, 1, 18},
    {"gazo4", "地理院地図（空中写真1988-90）", 2, 13, 17},
    {"gazo3", "地理院地図（空中写真1984-86）", 2, 13, 17},
    {"gazo2", "地理院地図（空中写真1979-83）", 2, 13, 17},
    {"gazo1", "地理院地図（空中写真1974-78）", 2, 13, 17},
    {"airphoto", "地理院地図（簡易空中写真2004～）", 3, 15, 18},
    {"toho4", "地理院地図（震災後写真2013）", 2, 15, 18},
    {"fukkokizu", "地理院地図（災害復興計画基図）", 3, 18, 18},
}};

// The outer index is the area number noted at the end of each row, the inner one the period slot.
// Each entry holds the display name, the years, then the area and period parts of the URL path.
// Rows have different lengths, and slots past the last listed entry are zero-initialised, so a
// null name marks a slot without a map: area 5 fills slots 0 to 4 and slot 5 is null. The slot is
// not the period part: in area 0, slot 0 is "2man" and slot 1 is "00". Insert no row in the
// middle, because ComputeTileGrid tests area numbers directly.
const std::array<KjmapTable, kKjmapAreaCount> kKjmapAreas = {{
    {{ {"今昔マップ（首都圏 1896-1909）", "1896-1909年", "tokyo50", "2man"}, {"今昔マップ（首都圏 1917-24）", "1917-1924年", "tokyo50", "00"}, {"今昔マップ（首都圏 1927-39）", "1927-1939年", "tokyo50", "01"}, {"今昔マップ（首都圏 1944-54）", "1944-1954年", "tokyo50", "02"}, {"今昔マップ（首都圏 1965-68）", "1965-1968年", "tokyo50", "03"}, {"今昔マップ（首都圏 1975-78）", "1975-1978年", "tokyo50", "04"}, {"今昔マップ（首都圏 1983-87）", "1983-1987年", "tokyo50", "05"}, {"今昔マップ（首都圏 1992-95）", "1992-1995年", "tokyo50", "06"}, {"今昔マップ（首都圏 1998-2005）", "1998-2005年", "tokyo50", "07"} }},  // 0
    {{ {"今昔マップ（中京圏 1888-98）", "1888-1898年", "chukyo", "2man"}, {"今昔マップ（中京圏 1920）", "1920年", "chukyo", "00"}, {"今昔マップ（中京圏 1932）", "1932年", "chukyo", "01"}, {"今昔マップ（中京圏 1937-38）", "1937-1938年", "chukyo", "02"}, {"今昔マップ（中京圏 1947）", "1947年", "chukyo", "03"}, {"今昔マップ（中京圏 1959-60）", "1959-1960年", "chukyo", "04"}, {"今昔マップ（中京圏 1968-73）", "1968-1973年", "chukyo", "05"}, {"今昔マップ（中京圏 1976-80）", "1976-1980年", "chukyo", "06"}, {"今昔マップ（中京圏 1984-89）", "1984-1989年", "chukyo", "07"}, {"今昔マップ（中京圏 1992-96）", "1992-1996年", "chukyo", "08"} }},  // 1
    {{ {"今昔マップ（京阪神圏 1892-1910）", "1892-1910年", "keihansin", "2man"}, {"今昔マップ（京阪神圏 1922-23）", "1922-1923年", "keihansin", "00"}, {"今昔マップ（京阪神圏 1927-35）", "1927-1935年", "keihansin", "01"}, {"今昔マップ（京阪神圏 1947-50）", "1947-1950年", "keihansin", "02"}, {"今昔マップ（京阪神圏 1954-56）", "1954-1956年", "keihansin", "03"}, {"今昔マップ（京阪神圏 1961-64）", "1961-1964年", "keihansin", "03x"}, {"今昔マップ（京阪神圏 1967-70）", "1967-1970年", "keihansin", "04"}, {"今昔マップ（京阪神圏 1975-79）", "1975-1979年", "keihansin", "05"}, {"今昔マップ（京阪神圏 1983-88）", "1983-1988年", "keihansin", "06"}, {"今昔マップ（京阪神圏 1993-97）", "1993-1997年", "keihansin", "07"} }},  // 2
    {{ {"今昔マップ（東北5万 1901-13）", "1901-1913年", "tohoku_pacific_coast", "00"}, {"今昔マップ（東北5万 1949-53）", "1949-1953年", "tohoku_pacific_coast", "01"}, {"今昔マップ（東北5万 1969-82）", "1969-1982年", "tohoku_pacific_coast", "02"}, {"今昔マップ（東北5万 1990-2008）", "1990-2008年", "tohoku_pacific_coast", "03"} }},  // 3
    {{ {"今昔マップ（関東5万 1894-1915）", "1894-1915年", "kanto", "00"}, {"今昔マップ（関東5万 1928-45）", "1928-1945年", "kanto", "01"}, {"今昔マップ（関東5万 1972-82）", "1972-1982年", "kanto", "02"}, {"今昔マップ（関東5万 1988-2008）", "1988-2008年", "kanto", "03"} }},  // 4
    {{ {"今昔マップ（札幌 1916）", "1916年", "sapporo", "00"}, {"今昔マップ（札幌 1935）", "1935年", "sapporo", "01"}, {"今昔マップ（札幌 1950-52）", "1950-1952年", "sapporo", "02"}, {"今昔マップ（札幌 1975-76）", "1975-1976年", "sapporo", "03"}, {"今昔マップ（札幌 1995-98）", "1995-1998年", "sapporo", "04"} }},  // 5
    {{ {"今昔マップ（旭川 1916-17）", "1916-1917年", "asahikawa", "00"}, {"今昔マップ（旭川 1950-52）", "1950-1952年", "asahikawa", "01"}, {"今昔マップ（旭川 1972-74）", "1972-1974年", "asahikawa", "02"}, {"今昔マップ（旭川 1986）", "1986年", "asahikawa", "03"}, {"今昔マップ（旭川 1999-2001）", "1999-2001年", "asahikawa", "04"} }},  // 6
    {{ {"今昔マップ（釧路 1897）", "1897年", "kushiro", "00"}, {"今昔マップ（釧路 1922）", "1922年", "kushiro", "01"}, {"今昔マップ（釧路 1958）", "1958年", "kushiro", "02"}, {"今昔マップ（釧路 1981）", "1981年", "kushiro", "03"}, {"今昔マップ（釧路 2001）", "2001年", "kushiro", "04"} }},  // 7
    {{ {"今昔マップ（帯広 1896）", "1896年", "obihiro", "00"}, {"今昔マップ（帯広 1930）", "1930年", "obihiro", "01"}, {"今昔マップ（帯広 1956-57）", "1956-1957年", "obihiro", "02"}, {"今昔マップ（帯広 1985）", "1985年", "obihiro", "03"}, {"今昔マップ（帯広 1998-2000）", "1998-2000年", "obihiro", "04"} }},  // 8
    {{ {"今昔マップ（苫小牧 1896）", "1896年", "tomakomai", "00"}, {"今昔マップ（苫小牧 1935）", "1935年", "tomakomai", "01"}, {"今昔マップ（苫小牧 1954-55）", "1954-1955年", "tomakomai", "02"}, {"今昔マップ（苫小牧 1983-84）", "1983-1984年", "tomakomai", "03"}, {"今昔マップ（苫小牧 1993-99）", "1993-1999年", "tomakomai", "04"} }},  // 9
    {{ {"今昔マップ（函館 1915）", "1915年", "hakodate", "00"}, {"今昔マップ（函館 1951-55）", "1951-1955年", "hakodate", "01"}, {"今昔マップ（函館 1968）", "1968年", "hakodate", "02"}, {"今昔マップ（函館 1986-89）", "1986-1989年", "hakodate", "03"}, {"今昔マップ（函館 1996-2001）", "1996-2001年", "hakodate", "04"} }},  // 10
    {{ {"今昔マップ（青森 1912）", "1912年", "aomori", "00"}, {"今昔マップ（青森 1939-55）", "1939-1955年", "aomori", "01"}, {"今昔マップ（青森 1970）", "1970年", "aomori", "02"}, {"今昔マップ（青森 1984-89）", "1984-1989年", "aomori", "03"}, {"今昔マップ（青森 2003-11）", "2003-2011年", "aomori", "04"} }},  // 11
    {{ {"今昔マップ（弘前 1912）", "1912年", "hirosaki", "00"}, {"今昔マップ（弘前 1939）", "1939年", "hirosaki", "01"}, {"今昔マップ（弘前 1970-71）", "1970-1971年", "hirosaki", "02"}, {"今昔マップ（弘前 1980-86）", "1980-1986年", "hirosaki", "03"}, {"今昔マップ（弘前 1994-97）", "1994-1997年", "hirosaki", "04"} }},  // 12
    {{ {"今昔マップ（盛岡 1911-12）", "1911-1912年", "morioka", "00"}, {"今昔マップ（盛岡 1939）", "1939年", "morioka", "01"}, {"今昔マップ（盛岡 1968-69）", "1968-1969年", "morioka", "02"}, {"今昔マップ（盛岡 1983-88）", "1983-1988年", "morioka", "03"}, {"今昔マップ（盛岡 1999-2002）", "1999-2002年", "morioka", "04"} }},  // 13
    {{ {"今昔マップ（仙台 1928-33）", "1928-1933年", "sendai", "00"}, {"今昔マップ（仙台 1946）", "1946年", "sendai", "01"}, {"今昔マップ（仙台 1963-67）", "1963-1967年", "sendai", "02"}, {"今昔マップ（仙台 1977-78）", "1977-1978年", "sendai", "03"}, {"今昔マップ（仙台 1995-2000）", "1995-2000年", "sendai", "04"} }},  // 14
    {{ {"今昔マップ（秋田 1912）", "1912年", "akita", "00"}, {"今昔マップ（秋田 1971-72）", "1971-1972年", "akita", "01"}, {"今昔マップ（秋田 1985-90）", "1985-1990年", "akita", "02"}, {"今昔マップ（秋田 2006-07）", "2006-2007年", "akita", "03"} }},  // 15
    {{ {"今昔マップ（山形 1901-03）", "1901-1903年", "yamagata", "2man"}, {"今昔マップ（山形 1931）", "1931年", "yamagata", "00"}, {"今昔マップ（山形 1970）", "1970年", "yamagata", "01"}, {"今昔マップ（山形 1980-89）", "1980-1989年", "yamagata", "02"}, {"今昔マップ（山形 1999-2001）", "1999-2001年", "yamagata", "03"} }},  // 16
    {{ {"今昔マップ（福島 1908）", "1908年", "fukushima", "00"}, {"今昔マップ（福島 1931）", "1931年", "fukushima", "01"}, {"今昔マップ（福島 1972-73）", "1972-1973年", "fukushima", "02"}, {"今昔マップ（福島 1983）", "1983年", "fukushima", "03"}, {"今昔マップ（福島 1996-2000）", "1996-2000年", "fukushima", "04"} }},  // 17
    {{ {"今昔マップ（会津 1908-10）", "1908-1910年", "aizu", "00"}, {"今昔マップ（会津 1931）", "1931年", "aizu", "01"}, {"今昔マップ（会津 1972-75）", "1972-1975年", "aizu", "02"}, {"今昔マップ（会津 1988-91）", "1988-1991年", "aizu", "03"}, {"今昔マップ（会津 1997-2000）", "1997-2000年", "aizu", "04"} }},  // 18
    {{ {"今昔マップ（新潟 1911）", "1911年", "niigata", "00"}, {"今昔マップ（新潟 1931）", "1931年", "niigata", "01"}, {"今昔マップ（新潟 1967-68）", "1967-1968年", "niigata", "02"}, {"今昔マップ（新潟 1983-85）", "1983-1985年", "niigata", "03"}, {"今昔マップ（新潟 2000-01）", "2000-2001年", "niigata", "04"} }},  // 19
    {{ {"今昔マップ（金沢・富山 1909-1910）", "1909-1910年", "kanazawa", "2man"}, {"今昔マップ（金沢・富山 1930）", "1930年", "kanazawa", "00"}, {"今昔マップ（金沢・富山 1968-69）", "1968-69年", "kanazawa", "01"}, {"今昔マップ（金沢・富山 1981-85）", "1981-85年", "kanazawa", "02"}, {"今昔マップ（金沢・富山 1994-2001）", "1994-2001年", "kanazawa", "03"} }},  // 20
    {{ {"今昔マップ（福井 1909）", "1909年", "fukui", "2man"}, {"今昔マップ（福井 1930）", "1930年", "fukui", "00"}, {"今昔マップ（福井 1969-73）", "1969-1973年", "fukui", "01"}, {"今昔マップ（福井 1988-90）", "1988-1990年", "fukui", "02"}, {"今昔マップ（福井 1996-2000）", "1996-2000年", "fukui", "03"} }},  // 21
    {{ {"今昔マップ（長野 1912）", "1912年", "nagano", "00"}, {"今昔マップ（長野 1937）", "1937年", "nagano", "01"}, {"今昔マップ（長野 1960）", "1960年", "nagano", "02"}, {"今昔マップ（長野 1972-73）", "1972-1973年", "nagano", "03"}, {"今昔マップ（長野 1985）", "1985年", "nagano", "04"}, {"今昔マップ（長野 2001）", "2001年", "nagano", "05"} }},  // 22
    {{ {"今昔マップ（松本 1910）", "1910年", "matsumoto", "00"}, {"今昔マップ（松本 1931）", "1931年", "matsumoto", "01"}, {"今昔マップ（松本 1974-75）", "1974-1975年", "matsumoto", "02"}, {"今昔マップ（松本 1987-92）", "1987-1992年", "matsumoto", "03"}, {"今昔マップ（松本 1996-2001）", "1996-2001年", "matsumoto", "04"} }},  // 23
    {{ {"今昔マップ（浜松・豊橋 1889-1890）", "1889-1890年", "hamamatsu", "2man"}, {"今昔マップ（浜松・豊橋 1916-1918）", "1916-1918年", "hamamatsu", "00"}, {"今昔マップ（浜松・豊橋 1938-1950）", "1938-1950年", "hamamatsu", "01"}, {"今昔マップ（浜松・豊橋 1956-1959）", "1956-1959年", "hamamatsu", "02"}, {"今昔マップ（浜松・豊橋 1975-1988）", "1975-1988年", "hamamatsu", "03"}, {"今昔マップ（浜松・豊橋 1988-1995）", "1988-1995年", "hamamatsu", "04"}, {"今昔マップ（浜松・豊橋 1996-2010）", "1996-2010年", "hamamatsu", "05"} }},  // 24
    {{ {"今昔マップ（津 1892-98）", "1892-1898年", "tsu", "2man"}, {"今昔マップ（津 1920）", "1920年", "tsu", "00"}, {"今昔マップ（津 1937）", "1937年", "tsu", "01"}, {"今昔マップ（津 1959）", "1959年", "tsu", "02"}, {"今昔マップ（津 1980-82）", "1980-1982年", "tsu", "03"}, {"今昔マップ（津 1991-99）", "1991-1999年", "tsu", "04"} }},  // 25
    {{ {"今昔マップ（姫路 1903-10）", "1903-1910年", "himeji", "2man"}, {"今昔マップ（姫路 1923）", "1923年", "himeji", "00"}, {"今昔マップ（姫路 1967）", "1967年", "himeji", "01"}, {"今昔マップ（姫路 1981-85）", "1981-1985年", "himeji", "02"}, {"今昔マップ（姫路 1997-2001）", "1997-2001年", "himeji", "03"} }},  // 26
    {{ {"今昔マップ（和歌山 1908-12）", "1908-1912年", "wakayama", "2man"}, {"今昔マップ（和歌山 1934）", "1934年", "wakayama", "00"}, {"今昔マップ（和歌山 1947）", "1947年", "wakayama", "01"}, {"今昔マップ（和歌山 1966-67）", "1966-1967年", "wakayama", "02"}, {"今昔マップ（和歌山 1984-85）", "1984-1985年", "wakayama", "03"}, {"今昔マップ（和歌山 1998-2000）", "1998-2000年", "wakayama", "04"} }},  // 27
    {{ {"今昔マップ（鳥取 1897）", "1897年", "tottori", "2man"}, {"今昔マップ（鳥取 1932）", "1932年", "tottori", "00"}, {"今昔マップ（鳥取 1973）", "1973年", "tottori", "01"}, {"今昔マップ（鳥取 1988）", "1988年", "tottori", "02"}, {"今昔マップ（鳥取 1999-2001）", "1999-2001年", "tottori", "03"} }},  // 28
    {{ {"今昔マップ（松江・米子 1915）", "1915年", "matsue", "00"}, {"今昔マップ（松江・米子 1934）", "1934年", "matsue", "01"}, {"今昔マップ（松江・米子 1975）", "1975年", "matsue", "02"}, {"今昔マップ（松江・米子 1989-90）", "1989-1990年", "matsue", "03"}, {"今昔マップ（松江・米子 1997-2003）", "1997-2003年", "matsue", "04"} }},  // 29
    {{ {"今昔マップ（岡山・福山 1895-98）", "1895-1898年", "okayama", "2man"}, {"今昔マップ（岡山・福山 1925）", "1925年", "okayama", "00"}, {"今昔マップ（岡山・福山 1965-70）", "1965-1970年", "okayama", "01"}, {"今昔マップ（岡山・福山 1978-88）", "1978-1988年", "okayama", "02"}, {"今昔マップ（岡山・福山 1990-2000）", "1990-2000年", "okayama", "03"} }},  // 30
    {{ {"今昔マップ（広島 1894-99）", "1894-1899年", "hiroshima", "2man"}, {"今昔マップ（広島 1925-32）", "1925-1932年", "hiroshima", "00"}, {"今昔マップ（広島 1950-54）", "1950-1954年", "hiroshima", "01"}, {"今昔マップ（広島 1967-69）", "1967-1969年", "hiroshima", "02"}, {"今昔マップ（広島 1984-90）", "1984-1990年", "hiroshima", "03"}, {"今昔マップ（広島 1992-2001）", "1992-2001年", "hiroshima", "04"} }},  // 31
    {{ {"今昔マップ（山口 1897-1909）", "1897-1909年", "yamaguchi", "2man"}, {"今昔マップ（山口 1922-27）", "1922-1927年", "yamaguchi", "00"}, {"今昔マップ（山口 1936-51）", "1936-1951年", "yamaguchi", "01"}, {"今昔マップ（山口 1969）", "1969年", "yamaguchi", "02"}, {"今昔マップ（山口 1983-89）", "1983-1989年", "yamaguchi", "03"}, {"今昔マップ（山口 2000-01）", "2000-2001年", "yamaguchi", "04"} }},  // 32
    {{ {"今昔マップ（徳島 1896-1909）", "1896-1909年", "tokushima", "2man"}, {"今昔マップ（徳島 1917）", "1917年", "tokushima", "00"}, {"今昔マップ（徳島 1928-1934）", "1928-1934年", "tokushima", "01"}, {"今昔マップ（徳島 1969-1970）", "1969-1970年", "tokushima", "02"}, {"今昔マップ（徳島 1981-1987）", "1981-1987年", "tokushima", "03"}, {"今昔マップ（徳島 1997-2000）", "1997-2000年", "tokushima", "04"} }},  // 33
    {{ {"今昔マップ（高松 1896-1910）", "1896-1910年", "takamatsu", "2man"}, {"今昔マップ（高松 1928）", "1928年", "takamatsu", "00"}, {"今昔マップ（高松 1969）", "1969年", "takamatsu", "01"}, {"今昔マップ（高松 1983-84）", "1983-1984年", "takamatsu", "02"}, {"今昔マップ（高松 1990-2000）", "1990-2000年", "takamatsu", "03"} }},  // 34
    {{ {"今昔マップ（松山 1903）", "1903年", "matsuyama", "2man"}, {"今昔マップ（松山 1928-55）", "1928-1955年", "matsuyama", "00"}, {"今昔マップ（松山 1968）", "1968年", "matsuyama", "01"}, {"今昔マップ（松山 1985）", "1985年", "matsuyama", "02"}, {"今昔マップ（松山 1998-99）", "1998-1999年", "matsuyama", "03"} }},  // 35
    {{ {"今昔マップ（高知 1906-1907）", "1906-1907年", "kochi", "2man"}, {"今昔マップ（高知 1933）", "1933年", "kochi", "00"}, {"今昔マップ（高知 1965）", "1965年", "kochi", "01"}, {"今昔マップ（高知 1982）", "1982年", "kochi", "02"}, {"今昔マップ（高知 1998-2003）", "1998-2003年", "kochi", "03"} }},  // 36
    {{ {"今昔マップ（福岡・北九州 1922-26）", "1922-1926年", "fukuoka", "00"}, {"今昔マップ（福岡・北九州 1936-38）", "1936-1938年", "fukuoka", "01"}, {"今昔マップ（福岡・北九州 1948-56）", "1948-1956年", "fukuoka", "02"}, {"今昔マップ（福岡・北九州 1967-72）", "1967-1972年", "fukuoka", "03"}, {"今昔マップ（福岡・北九州 1982-86）", "1982-1986年", "fukuoka", "04"}, {"今昔マップ（福岡・北九州 1991-2000）", "1991-2000年", "fukuoka", "05"} }},  // 37
    {{ {"今昔マップ（佐賀・久留米 1900-11）", "1900-1911年", "saga", "2man"}, {"今昔マップ（佐賀・久留米 1914-26）", "1914-1926年", "saga", "00"}, {"今昔マップ（佐賀・久留米 1931-40）", "1931-1940年", "saga", "01"}, {"今昔マップ（佐賀・久留米 1958-64）", "1958-1964年", "saga", "02"}, {"今昔マップ（佐賀・久留米 1977-82）", "1977-1982年", "saga", "03"}, {"今昔マップ（佐賀・久留米 1998-2001）", "1998-2001年", "saga", "04"} }},  // 38
    {{ {"今昔マップ（長崎 1900-01）", "1900-1901年", "nagasaki", "2man"}, {"今昔マップ（長崎 1924-26）", "1924-1926年", "nagasaki", "00"}, {"今昔マップ（長崎 1954）", "1954年", "nagasaki", "01"}, {"今昔マップ（長崎 1970）", "1970年", "nagasaki", "02"}, {"今昔マップ（長崎 1982-83）", "1982-1983年", "nagasaki", "03"}, {"今昔マップ（長崎 1996-2000）", "1996-2000年", "nagasaki", "04"} }},  // 39
    {{ {"今昔マップ（佐世保 1900-01）", "1900-1901年", "sasebo", "2man"}, {"今昔マップ（佐世保 1924）", "1924年", "sasebo", "00"}, {"今昔マップ（佐世保 1971）", "1971年", "sasebo", "01"}, {"今昔マップ（佐世保 1985-87）", "1985-1987年", "sasebo", "02"}, {"今昔マップ（佐世保 1997-98）", "1997-1998年", "sasebo", "03"} }},  // 40
    {{ {"今昔マップ（熊本 1900-01）", "1900-1901年", "kumamoto", "2man"}, {"今昔マップ（熊本 1926）", "1926年", "kumamoto", "00"}, {"今昔マップ（熊本 1965-71）", "1965-1971年", "kumamoto", "01"}, {"今昔マップ（熊本 1983）", "1983年", "kumamoto", "02"}, {"今昔マップ（熊本 1998-2000）", "1998-2000年", "kumamoto", "03"} }},  // 41
    {{ {"今昔マップ（大分 1914）", "1914年", "oita", "00"}, {"今昔マップ（大分 1973）", "1973年", "oita", "01"}, {"今昔マップ（大分 1984-1986）", "1984-1986年", "oita", "02"}, {"今昔マップ（大分 1997-2001）", "1997-2001年", "oita", "03"} }},  // 42
    {{ {"今昔マップ（宮崎 1902）", "1902年", "miyazaki", "00"}, {"今昔マップ（宮崎 1935）", "1935年", "miyazaki", "01"}, {"今昔マップ（宮崎 1962）", "1962年", "miyazaki", "02"}, {"今昔マップ（宮崎 1979）", "1979年", "miyazaki", "03"}, {"今昔マップ（宮崎 1999-2001）", "1999-2001年", "miyazaki", "04"} }},  // 43
    {{ {"今昔マップ（都城 1902）", "1902年", "miyakonojyou", "00"}, {"今昔マップ（都城 1932）", "1932年", "miyakonojyou", "01"}, {"今昔マップ（都城 1966）", "1966年", "miyakonojyou", "02"}, {"今昔マップ（都城 1979-80）", "1979-1980年", "miyakonojyou", "03"}, {"今昔マップ（都城 1998-2001）", "1998-2001年", "miyakonojyou", "04"} }},  // 44
    {{ {"今昔マップ（鹿児島 1902 [5万]）", "1902年[5万]", "kagoshima", "5man"}, {"今昔マップ（鹿児島 1902 [2万]）", "1902年[2万]", "kagoshima", "2man"}, {"今昔マップ（鹿児島 1932）", "1932年", "kagoshima", "00"}, {"今昔マップ（鹿児島 1966）", "1966年", "kagoshima", "01"}, {"今昔マップ（鹿児島 1982-83）", "1982-1983年", "kagoshima", "02"}, {"今昔マップ（鹿児島 1996-2001）", "1996-2001年", "kagoshima", "03"} }},  // 45
    {{ {"今昔マップ（沖縄 1919）", "1919年", "okinawas", "00"}, {"今昔マップ（沖縄 1973-75）", "1973-1975年", "okinawas", "01"}, {"今昔マップ（沖縄 1992-94）", "1992-1994年", "okinawas", "02"}, {"今昔マップ（沖縄 2005-08）", "2005-2008年", "okinawas", "03"} }},  // 46
}};

// Any format other than kImageFormatPng yields jpg; there is no error result. Cache paths and URLs
// both take their extension from here where the format can vary, which keeps the file name in step
// with the format requested.
const char* Extension(int format) { return format == kImageFormatPng ? "png" : "jpg"; }

// Builds a string with snprintf in a fixed buffer. The arguments go through C varargs, so they
// must match the pattern exactly: pass const char* for %s, not std::string.
template <typename... Args>
std::string Format(const char* pattern, Args... args) {
  char buffer[512];
  // The returned length leaves out the terminating zero, so 511 characters still fit and 512 means
  // the text was cut. A cut or failed result becomes an empty string, because a shortened path
  // could name a different tile.
  const int n = std::snprintf(buffer, sizeof buffer, pattern, args...);
  if (n < 0 || n >= static_cast<int>(sizeof buffer)) return {};
  return buffer;
}

// Highest zooms for the services whose range is fixed in code. This one holds only for
// OpenStreetMap layerIndex 0; the other indexes use the next constant.
constexpr int kOsmMaxZoom = 19;
constexpr int kOsmOtherMaxZoom = 18;
constexpr int kOlk500kMaxZoom = 12;
constexpr int kKantoMaxZoom = 17;
constexpr int kDefaultMaxZoom = 18;
// Zoom range of the historical maps. The lower of the two maximums applies to the areas and slots
// picked out in KjmapManager::ComputeTileGrid.
constexpr int kKjmapMinZoom = 8;
constexpr int kKjmapMaxZoom = 16;
constexpr int kKjmapLowMaxZoom = 15;

// Cache folder names of the four 1:500,000 map types, indexed by layerIndex. This array and
// kOlkTypes run in parallel: index 2 is stored under "gt" and requested as "GT". A new type needs
// an entry in both at the same position, and the upper bound of 3 tested in GetTilePath and
// GetTileUrl has to rise with it.
const char* const kOlkFolders[] = {"ct", "cn", "gt", "gn"};
const char* const kOlkTypes[] = {"CT", "CN", "GT", "GN"};

}  // namespace

// The index must be from 0 to kGsiFixedLayers - 1. at() throws std::out_of_range otherwise, also
// for a negative index, which turns into a huge unsigned value in the cast. The reference points
// into the constant table and stays valid for the whole run.
const GsiLayerEntry& GsiFixedLayer(int index) { return kGsiLayers.at(static_cast<std::size_t>(index)); }

// --- GsimapManager ------------------------------------------------------------------------

GsimapManager::GsimapManager(int layerIndex_) : RasManager(layerIndex_, kTileServiceGsi) {
  // Only the fixed layers are described by the table. An index from kGsiFixedLayers up is a user
  // layer, whose name, id, format and zoom range have to be filled in from outside the
  // constructor.
  if (layerIndex_ >= 0 && layerIndex_ < kGsiFixedLayers) {
    const GsiLayerEntry& e = kGsiLayers[static_cast<std::size_t>(layerIndex_)];
    name = e.name;
    layerId = e.layerId;
    imageFormat = e.format;
  }
  zoom = 1;
  InitList(kGsiListCapacity, kScalePresetQuality);
}

// Meant for user layers. On a fixed layer it would wipe the id and name that the constructor
// copied from the table, and nothing else in these managers copies them back. The cache root and
// the current zoom are left as they are.
void GsimapManager::ClearUserLayer() {
  name.clear();
  layerId.clear();
  imageFormat = 0;
  minZoom = maxZoom = 0;
}

// Returns what ChooseZoomAndGrid reports for the zoom range settled here.
bool GsimapManager::ComputeTileGrid(double denominator, const FRECT& view) {
  int zmin = minZoom;
  int zmax = maxZoom;
  // For a fixed layer the table wins over the minZoom and maxZoom members, so changing those
  // members has no effect on its grid. They count only for user layers. Row 11 has 18 as both
  // limits, which leaves a single permitted zoom.
  if (layerIndex >= 0 && layerIndex < kGsiFixedLayers) {
    zmin = kGsiLayers[static_cast<std::size_t>(layerIndex)].minZoom;
    zmax = kGsiLayers[static_cast<std::size_t>(layerIndex)].maxZoom;
  }
  return ChooseZoomAndGrid(denominator, view, zmin, zmax, true);
}

std::string GsimapManager::GetTilePath(int z, int x, int y) {
  // The layer id is passed as a path part below the cache root, which keeps layers that share one
  // root from using the same file for the same z, x and y.
  return CacheTilePath(cacheRoot, {layerId}, z, x, y, Extension(imageFormat));
}

// Appends the layer id and the tile numbers in the order zoom, column, row. Layer 1 at zoom 10, x
// 909, y 403 gives the path /xyz/std/10/909/403 followed by the extension of its image format.
std::string GsimapManager::GetTileUrl(int z, int x, int y) {
  // The layer id goes into the URL path: one that could step out of it is refused.
  if (!layerId.empty() && !IsSafeCachePart(layerId)) return {};
  return TileHostBase(TileHost::kGsi) +
         Format("/xyz/%s/%d/%d/%d.%s", layerId.c_str(), z, x, y, Extension(imageFormat));
}

// --- KjmapManager -------------------------------------------------------------------------

const KjmapTable* GetKjmapTable(int area) {
  // An area outside the table is reported and answered with a null pointer, so callers have to
  // test the result before indexing it. A valid result points into the constant table and must not
  // be freed.
  if (area < 0 || area >= kKjmapAreaCount) {
    ShowWarning("GetKjmapTbl area=%d", area);
    return nullptr;
  }
  return &kKjmapAreas[static_cast<std::size_t>(area)];
}

// The slot becomes layerIndex and stays the same, while the area changes through SetArea. The
// starting zoom is the lowest one the service range allows.
KjmapManager::KjmapManager(int periodSlot) : RasManager(periodSlot, kTileServiceKjmap) {
  zoom = kKjmapMinZoom;
  InitList(kGsiListCapacity, kScalePresetQuality);
}

void KjmapManager::SetArea(int area) {
  // Stored before the range test on purpose of the later check: with an out-of-range area,
  // GetTileUrl finds the bad value and returns no URL instead of going on with tiles of the
  // previous area.
  area_ = area;
  if (area < 0 || area >= kKjmapAreaCount) {
    ShowWarning("setKjmapManager %d", area);
    return;
  }
  const KjmapTable& table = kKjmapAreas[static_cast<std::size_t>(area)];
  // The null test is required because assigning a null char pointer to a std::string is undefined
  // behaviour. The name is replaced only when the area has a map in this slot: slot 4 in area 5
  // takes the 1995-98 name, while slot 5 has no entry there and leaves the name alone.
  if (layerIndex >= 0 && layerIndex < kKjmapMaxPeriods &&
      table[static_cast<std::size_t>(layerIndex)].name != nullptr) {
    name = table[static_cast<std::size_t>(layerIndex)].name;
  }
}

bool KjmapManager::ComputeTileGrid(double denominator, const FRECT& view) {
  // Areas whose oldest sheets were scanned at a coarser resolution stop one zoom earlier.
  int zmax = kKjmapMaxZoom;
  // The numbers are row positions in kKjmapAreas. Areas 3 and 4 stop at zoom 15 in every slot,
  // areas 7 to 9 only in slots 0 and 1, and area 44 only in slot 0. So area 7 slot 1 ends at 15
  // and area 7 slot 2 at 16.
  if (area_ == 3 || area_ == 4 || ((area_ == 7 || area_ == 8 || area_ == 9) && layerIndex <= 1) ||
      (area_ == 44 && layerIndex == 0)) {
    zmax = kKjmapLowMaxZoom;
  }
  return ChooseZoomAndGrid(denominator, view, kKjmapMinZoom, zmax, false);
}

// The historical service keeps no disk cache.
std::string KjmapManager::GetTilePath(int, int, int) { return {}; }

// Turns the area and slot into the two folder names of their table entry. Area 0, slot 0 at zoom
// 10, x 909, y 403 gives /kjmapw/kjtilemap/tokyo50/2man/10/909/403.png after the host.
std::string KjmapManager::GetTileUrl(int z, int x, int y) {
  // Tested again here because SetArea keeps an invalid area in area_; without the test the lookup
  // below would read outside the table.
  if (area_ < 0 || area_ >= kKjmapAreaCount) {
    ShowWarning("getUrl %d", area_);
    return {};
  }
  if (layerIndex < 0 || layerIndex >= kKjmapMaxPeriods) return {};
  const KjmapPeriod& p =
      kKjmapAreas[static_cast<std::size_t>(area_)][static_cast<std::size_t>(layerIndex)];
  // A slot that the area does not fill holds null pointers for the folder names too, and passing
  // those to %s would be undefined. Having no map in a slot is normal, so no warning is shown.
  if (p.name == nullptr) return {};
  return TileHostBase(TileHost::kKjmap) +
         Format("/kjmapw/kjtilemap/%s/%s/%d/%d/%d.png", p.area, p.period, z, x, y);
}

// --- OsmManager ---------------------------------------------------------------------------

OsmManager::OsmManager(int subKind, int service_) : RasManager(subKind, service_) {
  // Local tile folders use their own grid limits. They must be set before InitList at the end of
  // this constructor, which computes the list capacity from them.
  if (service_ == kTileServiceLocal) {
    maxColumns = kMaxLocalGridColumns;
    maxRows = kMaxLocalGridRows;
  }
  // Only these three services get a fixed name here; for the others the constructor leaves name
  // untouched.
  if (service_ == kTileServiceOlk500k) name = "OLK500K";
  if (service_ == kTileServiceKanto) name = "関東平野迅速測図";
  if (service_ == kTileServiceTokyo5000) name = "東京 1:5000";
  zoom = 0;
  // The capacity is one entry for each cell of the largest grid, so the list can hold a full view.
  // OpenStreetMap starts with the speed scaling preset, the other services with the quality one.
  InitList(maxColumns * maxRows,
           service_ == kTileServiceOsm ? kScalePresetSpeed : kScalePresetQuality);
}

// Starts from zooms 0 to 18 and lets each service narrow or extend that range. A service without a
// case of its own, such as kTileServiceTokyo5000, keeps the starting range.
bool OsmManager::ComputeTileGrid(double denominator, const FRECT& view) {
  int zmin = 0;
  int zmax = kDefaultMaxZoom;
  switch (service) {
    case kTileServiceOsm: zmax = layerIndex == 0 ? kOsmMaxZoom : kOsmOtherMaxZoom; break;
    case kTileServiceOlk500k:
      // Too large a scale for these maps: returning here means no grid is computed for the view. A
      // denominator equal to the limit is still accepted.
      if (denominator < kOlk500kMinDenominator) return false;
      zmax = kOlk500kMaxZoom;
      break;
    case kTileServiceKanto: zmax = kKantoMaxZoom; break;
    // Folders and URL templates describe their own tile set, so their range comes from the members
    // rather than from a constant.
    case kTileServiceLocal:
    case kTileServiceTemplate:
      zmin = minZoom;
      zmax = maxZoom;
      break;
    default: break;
  }
  return ChooseZoomAndGrid(denominator, view, zmin, zmax, true);
}

std::string OsmManager::GetTilePath(int z, int x, int y) {
  switch (service) {
    // The folder is the same whatever layerIndex is, so managers of this service with the same
    // cache root share their files.
    case kTileServiceOsm: return CacheTilePath(cacheRoot, {"standard"}, z, x, y, "png");
    case kTileServiceOlk500k:
      // Guards the four-entry array below; a wrong index gives no path instead of an out-of-bounds
      // read.
      if (layerIndex < 0 || layerIndex > 3) return {};
      return CacheTilePath(cacheRoot, {kOlkFolders[layerIndex]}, z, x, y, "png");
    // Neither service adds a folder of its own. Each therefore needs a separate cache root,
    // otherwise both would use the same file for the same z, x and y.
    case kTileServiceKanto:
    case kTileServiceTokyo5000: return CacheTilePath(cacheRoot, {}, z, x, y, "png");
    // For a local folder this path is the tile's only source, since GetTileUrl has no address for
    // that service. The extension must therefore match the files in the folder, which makes
    // imageFormat matter here even without a download.
    case kTileServiceLocal:
    case kTileServiceTemplate:
      return CacheTilePath(cacheRoot, {}, z, x, y, Extension(imageFormat));
    default: return {};
  }
}

std::string OsmManager::GetTileUrl(int z, int x, int y) {
  switch (service) {
    case kTileServiceOsm:
      // The host is completed with a subdomain on each call, so the URL text should not serve as
      // the identity of a tile; z, x and y do that.
      return ExpandSubdomain(TileHostBase(TileHost::kOsm), NextOsmSubdomain()) +
             Format("/%d/%d/%d.png", z, x, y);
    case kTileServiceOlk500k: {
      const std::string base = TileHostBase(TileHost::kOlk500k);
      // Without a host the result would be a bare path, so an empty base counts as no URL. The
      // index test protects kOlkTypes in the same way as the one in GetTilePath.
      if (base.empty() || layerIndex < 0 || layerIndex > 3) return {};
      // With layerIndex 2 at zoom 9, x 454, y 201 the path is /olk500k/WM_GT/tiles/9/454/201.png,
      // and the cached copy goes under "gt".
      return base + Format("/olk500k/WM_%s/tiles/%d/%d/%d.png", kOlkTypes[layerIndex], z, x, y);
    }
    case kTileServiceTemplate:
      if (urlBase.empty()) return {};
      // The tile numbers are appended with a leading slash, so urlBase has to end without one. No
      // placeholders are replaced in it: the order is always zoom, column, row, then the
      // extension.
      return urlBase + Format("/%d/%d/%d.%s", z, x, y, Extension(imageFormat));
    // This service and the next share one host and differ only in the layer name inside the path.
    case kTileServiceKanto:
      return TileHostBase(TileHost::kNaro) +
             Format("/ws/tmc/1.0.0/Kanto_Rapid-900913-L/%d/%d/%d.png", z, x, y);
    case kTileServiceTokyo5000:
      return TileHostBase(TileHost::kNaro) +
             Format("/ws/tmc/1.0.0/Tokyo5000-900913-L/%d/%d/%d.png", z, x, y);
    // Local tile folders end up here: an empty URL, because their tiles are read from disk.
    default: return {};
  }
}
