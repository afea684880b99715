#!/usr/bin/python3
"""Builds the built-in tables of the 1:200,000, 1:50,000 and 1:25,000 map sheets:
common/SheetTablesData.cpp.

Run once, by hand, when the coastline map or the grid changes (cs2cs, gdalinfo and
gdal_translate of proj-bin and gdal-bin on PATH):
    /usr/bin/python3 scripts/convert-sheet-tables.py ../shared/data/jgd-grids/TKY2JGD.tif

The sheets were laid out on the Tokyo datum: a 1:25,000 sheet is one second-order mesh
(7.5' x 5'), a 1:50,000 sheet two by two of them (its code is that of its south-west mesh), a
1:200,000 sheet one first-order mesh (1 degree x 40'). Their corners are Tokyo-datum nodes of
the 7.5' x 5' lattice, converted to JGD2000 with TKY2JGD, the Tokyo datum to JGD2000 grid of
the Geospatial Information Authority of Japan (no JGD2011 correction is added: the tables are
on JGD2000). The grid's nodes are third-order mesh nodes, so every corner is one of them:
- where the grid holds a correction at the corner, cs2cs applies it;
- where it holds none (the sea), the corner takes the correction of the nearest node that
  holds one, up to NEAREST_LIMIT_M away: the coastal sheets then stay as square as their
  land, also on the islands whose old datum was a local one (Daito, Sakishima), where the
  three-parameter shift is 7 to 19 seconds off the grid;
- beyond that, or outside the grid, the corner is moved by the three-parameter shift through
  geocentric coordinates that the program's own datum conversion falls back to.
Each angle is rounded to a hundredth of a second and packed as DDDMMSSss.

Which sheets exist: a 1:25,000 sheet when its area on the map (the box of its four converted
corners) holds land or coast of the built-in coastline map (common/CoastlineData.cpp); a
1:50,000 or 1:200,000 sheet when one of its 1:25,000 sheets exists. The printed series leave
out some coastal sheets and add some of the sea, so the counts differ a little from theirs.

Order: the 1:200,000 and 1:50,000 tables ascend by code; the 1:25,000 table lists the sheets
by 1:50,000 sheet in ascending order and, within one, north-west, north-east, south-west,
south-east.
"""

import json
import math
import os
import re
import subprocess
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
COASTLINE = os.path.join(ROOT, "common", "CoastlineData.cpp")
OUTPUT = os.path.join(ROOT, "common", "SheetTablesData.cpp")

KIND_BOUNDARY = 3

# The lattice of sheet corners: 8 nodes a degree of longitude, 12 of latitude.
LON_STEPS = 8
LAT_STEPS = 12
# Cells are tested for land only when their code rectangle, grown by this much, meets the
# coastline map: more than any correction between the two datums (about 20 seconds).
CANDIDATE_MARGIN = 60.0 / 3600.0

# A sea corner borrows the correction of a node at most this far away (the diagonal of a
# 1:200,000 sheet is about 140 km).
NEAREST_LIMIT_M = 150000.0
METRES_PER_SECOND = 30.87  # of latitude, and of longitude at the equator

# The three-parameter shift from the Tokyo datum, on the Bessel ellipsoid as the program's
# datum conversion takes it.
TOKYO_SHIFT = ("+proj=longlat +a=6377397.155 +rf=299.152813 "
               "+towgs84=-146.414,507.337,680.507")
GRS80 = "+proj=longlat +ellps=GRS80 +towgs84=0,0,0"

# The grid's own attribution (its TIFFTAG_COPYRIGHT), kept in the generated file.
ATTRIBUTION = ["Derived from work by GSI of Japan (the Geospatial Information Authority of",
               "Japan): TKY2JGD version 2.1.2, Tokyo datum to JGD2000. Website Terms of Use",
               "(compatible with CC BY 4.0): https://www.gsi.go.jp/ENGLISH/page_e30286.html"]


def read_array(text, name):
    m = re.search(r"\b%s\[\]\s*=\s*\{([^}]*)\}" % name, text)
    if not m:
        sys.exit("%s not found in %s" % (name, COASTLINE))
    return [int(v) for v in m.group(1).replace("\n", " ").split(",") if v.strip()]


def read_shore_segments():
    """The segments of every arc that is not a prefecture boundary, in degrees (N x 4)."""
    with open(COASTLINE, encoding="utf-8") as f:
        text = f.read()
    kinds = read_array(text, "kArcKinds")
    counts = read_array(text, "kArcPointCounts")
    points = read_array(text, "kArcPoints")
    if len(kinds) != len(counts) or 2 * sum(counts) != len(points):
        sys.exit("the arrays of %s do not agree" % COASTLINE)
    segments = []
    start = 0
    for kind, count in zip(kinds, counts):
        if kind != KIND_BOUNDARY:
            p = points[2 * start:2 * (start + count)]
            for k in range(1, count):
                segments.append((p[2 * k - 2], p[2 * k - 1], p[2 * k], p[2 * k + 1]))
        start += count
    return np.array(segments, dtype=np.float64) / 1000000.0


class Grid:
    """The correction grid's nodes: arc-seconds of latitude and longitude per node."""

    def __init__(self, path):
        self.path = path
        info = json.loads(subprocess.run(["gdalinfo", "-json", path], capture_output=True,
                                         text=True, check=True).stdout)
        x0, dx, _, y0, _, dy = info["geoTransform"]
        if info["metadata"][""].get("AREA_OR_POINT") == "Point":
            x0 += dx / 2  # GDAL reports the corner of the pixel around the node
            y0 += dy / 2
        self.columns, self.rows = info["size"]
        # Whole arc-seconds of the first node and the steps.
        self.lon0, self.lat0 = round(x0 * 3600), round(y0 * 3600)
        self.dlon, self.dlat = round(dx * 3600), round(dy * 3600)
        with tempfile.TemporaryDirectory() as tmp:
            raw = os.path.join(tmp, "grid.bin")
            subprocess.run(["gdal_translate", "-q", "-of", "ENVI", "-ot", "Float32", path, raw],
                           check=True)
            bands = np.fromfile(raw, dtype="<f4").reshape(2, self.rows, self.columns)
        self.lat_seconds, self.lon_seconds = bands[0].astype(np.float64), bands[1].astype(np.float64)
        # A node of the sea holds 0 in both bands.
        self.valid = (np.isfinite(bands).all(axis=0) & (np.abs(bands) < 1000).all(axis=0) &
                      ((bands[0] != 0) | (bands[1] != 0)))
        self.valid_rows, self.valid_columns = np.nonzero(self.valid)

    def node_of(self, lon_seconds, lat_seconds):
        """(row, column) of the node at a position in whole arc-seconds, or None."""
        c, cr = divmod(lon_seconds - self.lon0, self.dlon)
        r, rr = divmod(lat_seconds - self.lat0, self.dlat)
        if cr or rr:
            sys.exit("a sheet corner is not a node of the grid")
        if 0 <= r < self.rows and 0 <= c < self.columns:
            return int(r), int(c)
        return None

    def nearest_correction(self, lon_seconds, lat_seconds):
        """(dlon, dlat) seconds of the nearest node with a correction, or None beyond the limit."""
        node_lon = self.lon0 + self.valid_columns * self.dlon
        node_lat = self.lat0 + self.valid_rows * self.dlat
        scale = math.cos(math.radians(lat_seconds / 3600.0))
        d2 = ((node_lon - lon_seconds) * scale) ** 2 + (node_lat - lat_seconds) ** 2
        k = int(np.argmin(d2))
        if math.sqrt(d2[k]) * METRES_PER_SECOND > NEAREST_LIMIT_M:
            return None
        r, c = self.valid_rows[k], self.valid_columns[k]
        return self.lon_seconds[r, c], self.lat_seconds[r, c]


def run_cs2cs(args, lonlat):
    if not lonlat:
        return []
    data = "".join("%.12f %.12f\n" % (lon, lat) for lon, lat in lonlat)
    r = subprocess.run(["cs2cs", "-f", "%.12f"] + args, input=data, capture_output=True,
                       text=True, check=True)
    out = []
    for line in r.stdout.splitlines():
        fields = line.split()
        if fields[0] == "*":
            sys.exit("cs2cs could not convert a point: %s" % line)
        out.append((float(fields[0]), float(fields[1])))
    if len(out) != len(lonlat):
        sys.exit("cs2cs gave %d points for %d" % (len(out), len(lonlat)))
    return out


def convert_nodes(grid, nodes):
    """Tokyo-datum lattice nodes (i, j) -> JGD2000 (lon, lat), and the method of each."""
    own, borrowed, shifted = [], {}, []
    for n in nodes:
        lon_s, lat_s = n[0] * 3600 // LON_STEPS, n[1] * 3600 // LAT_STEPS
        at = grid.node_of(lon_s, lat_s)
        if at is not None and grid.valid[at]:
            own.append(n)
            continue
        correction = grid.nearest_correction(lon_s, lat_s)
        if correction is None:
            shifted.append(n)
        else:
            borrowed[n] = correction
    degrees = lambda n: (n[0] / LON_STEPS, n[1] / LAT_STEPS)
    out = {}
    by_grid = run_cs2cs(("+proj=longlat +ellps=bessel +nadgrids=%s +to %s" % (grid.path, GRS80))
                        .split(), [degrees(n) for n in own])
    for n, p in zip(own, by_grid):
        # cs2cs and the nodes read here must agree, or the borrowed corrections are misread.
        at = grid.node_of(n[0] * 3600 // LON_STEPS, n[1] * 3600 // LAT_STEPS)
        lon, lat = degrees(n)
        if (abs(lon + grid.lon_seconds[at] / 3600 - p[0]) > 1e-9 or
                abs(lat + grid.lat_seconds[at] / 3600 - p[1]) > 1e-9):
            sys.exit("cs2cs and the grid's nodes disagree at %r" % (degrees(n),))
        out[n] = p
    for n, (dlon, dlat) in borrowed.items():
        lon, lat = degrees(n)
        out[n] = (lon + dlon / 3600, lat + dlat / 3600)
    for n, p in zip(shifted, run_cs2cs(("%s +to %s" % (TOKYO_SHIFT, GRS80)).split(),
                                       [degrees(n) for n in shifted])):
        out[n] = p
    method = {n: "grid" for n in own}
    method.update({n: "nearest" for n in borrowed})
    method.update({n: "shift" for n in shifted})
    return out, method


def segments_near(box, segments):
    xmin, ymin, xmax, ymax = box
    ax, ay, bx, by = segments[:, 0], segments[:, 1], segments[:, 2], segments[:, 3]
    return ((np.minimum(ax, bx) <= xmax) & (np.maximum(ax, bx) >= xmin) &
            (np.minimum(ay, by) <= ymax) & (np.maximum(ay, by) >= ymin))


def is_on_land(x, y, segments):
    """Even-odd rule over the shores, which outline the land of all prefectures together."""
    ax, ay, bx, by = segments[:, 0], segments[:, 1], segments[:, 2], segments[:, 3]
    crosses = (ay > y) != (by > y)
    with np.errstate(divide="ignore", invalid="ignore"):
        xs = ax + (y - ay) * (bx - ax) / (by - ay)
    return bool(np.count_nonzero(crosses & (x < xs)) % 2)


def holds_land_or_coast(box, segments):
    xmin, ymin, xmax, ymax = box
    near = segments_near(box, segments)
    if near.any():
        s = segments[near]
        ax, ay, bx, by = s[:, 0], s[:, 1], s[:, 2], s[:, 3]
        # A segment whose box meets the cell's crosses it unless all four corners of the cell
        # lie strictly on one side of its line.
        sides = [(bx - ax) * (cy - ay) - (by - ay) * (cx - ax)
                 for cx, cy in ((xmin, ymin), (xmax, ymin), (xmin, ymax), (xmax, ymax))]
        above = np.all([v > 0 for v in sides], axis=0)
        below = np.all([v < 0 for v in sides], axis=0)
        if (~above & ~below).any():
            return True
    # No shore in the cell: it is all land or all sea, as its centre is.
    return is_on_land((xmin + xmax) / 2, (ymin + ymax) / 2, segments)


def pack(degrees):
    hundredths = int(round(degrees * 360000.0))
    d, rest = divmod(hundredths, 360000)
    m, s = divmod(rest, 6000)
    return d * 1000000 + m * 10000 + s


def record(code, nodes, i, j, width, height, used):
    """The packed record of the sheet whose south-west node is (i, j), width x height steps."""
    keys = ((i, j), (i + width, j), (i, j + height), (i + width, j + height))
    used.update(keys)
    values = [code]
    for lon, lat in (nodes[k] for k in keys):  # south-west, south-east, north-west, north-east
        values += [pack(lat), pack(lon)]
    return values


def code2_of(i, j):
    """Second-order code of the cell whose south-west node is (i, j)."""
    return (j // 8) * 10000 + (i // 8 - 100) * 100 + (j % 8) * 10 + i % 8


def write_cpp(out, t200, t50, t25, counts):
    w = out.write
    w("// Generated by scripts/convert-sheet-tables.py from the built-in coastline map and the\n")
    w("// TKY2JGD grid. Do not edit.\n")
    w("//\n")
    w("// The corners are converted with the TKY2JGD grid:\n")
    for line in ATTRIBUTION:
        w("//   %s\n" % line)
    w("// Of the %d corner nodes, %d took the grid's correction, %d that of the nearest node\n"
      % (sum(counts), counts[0], counts[1]))
    w("// holding one and %d the three-parameter shift.\n" % counts[2])
    w('#include "common/SheetTables.h"\n\n')
    w("namespace sheet_tables {\n")
    for scale, table in (("200000", t200), ("50000", t50), ("25000", t25)):
        w("\nconst std::int32_t kCount%s = %d;\n" % (scale, len(table)))
        w("const PackedSheetRecord kSheets%s[] = {\n" % scale)
        for values in table:
            w("    {%s},\n" % ", ".join(str(v) for v in values))
        w("};\n")
    w("\n}  // namespace sheet_tables\n")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    grid = Grid(os.path.abspath(sys.argv[1]))
    segments = read_shore_segments()
    xmin, ymin = segments[:, [0, 2]].min(), segments[:, [1, 3]].min()
    xmax, ymax = segments[:, [0, 2]].max(), segments[:, [1, 3]].max()

    # The cells that may hold land: their code rectangle, grown by the margin, meets a shore
    # or has its centre on land. Lattice steps of every first-order cell the map reaches.
    i0, i1 = int(np.floor(xmin)) * LON_STEPS, (int(np.floor(xmax)) + 1) * LON_STEPS
    j0, j1 = int(np.floor(ymin * 1.5)) * 8, (int(np.floor(ymax * 1.5)) + 1) * 8
    candidates = []
    for j in range(j0, j1):
        for i in range(i0, i1):
            box = (i / LON_STEPS - CANDIDATE_MARGIN, j / LAT_STEPS - CANDIDATE_MARGIN,
                   (i + 1) / LON_STEPS + CANDIDATE_MARGIN, (j + 1) / LAT_STEPS + CANDIDATE_MARGIN)
            if segments_near(box, segments).any() or is_on_land(
                    (i + 0.5) / LON_STEPS, (j + 0.5) / LAT_STEPS, segments):
                candidates.append((i, j))
    # Their corners, and those of the larger sheets around them.
    nodes = set()
    for i, j in candidates:
        for size in (1, 2, 8):
            si, sj = i - i % size, j - j % size
            nodes.update(((si, sj), (si + size, sj), (si, sj + size), (si + size, sj + size)))
    converted, method = convert_nodes(grid, sorted(nodes))

    land = set()
    for i, j in candidates:
        corners = [converted[(i, j)], converted[(i + 1, j)], converted[(i, j + 1)],
                   converted[(i + 1, j + 1)]]
        box = (min(p[0] for p in corners), min(p[1] for p in corners),
               max(p[0] for p in corners), max(p[1] for p in corners))
        if holds_land_or_coast(box, segments):
            land.add((i, j))

    sheets50 = sorted({(i - i % 2, j - j % 2) for i, j in land}, key=lambda n: code2_of(*n))
    sheets200 = sorted({(i - i % 8, j - j % 8) for i, j in land}, key=lambda n: code2_of(*n))
    used = set()
    t200 = [record(code2_of(i, j) // 100, converted, i, j, 8, 8, used) for i, j in sheets200]
    t50 = [record(code2_of(i, j), converted, i, j, 2, 2, used) for i, j in sheets50]
    t25 = []
    for i, j in sheets50:
        for di, dj in ((0, 1), (1, 1), (0, 0), (1, 0)):
            if (i + di, j + dj) in land:
                t25.append(record(code2_of(i + di, j + dj), converted, i + di, j + dj, 1, 1,
                                  used))
    counts = tuple(sum(1 for n in used if method[n] == m) for m in ("grid", "nearest", "shift"))
    with open(OUTPUT, "w", encoding="utf-8", newline="\n") as out:
        write_cpp(out, t200, t50, t25, counts)
    print("%d 1:200,000, %d 1:50,000 and %d 1:25,000 sheets; corner nodes: %d by the grid, %d "
          "by the nearest node, %d by the shift" % ((len(t200), len(t50), len(t25)) + counts))


if __name__ == "__main__":
    main()
