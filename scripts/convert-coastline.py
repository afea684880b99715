#!/usr/bin/python3
"""Converts the prefecture polygons of Japan (Natural Earth 1:10m admin-1, GeoJSON, public
domain) into the built-in coastline and prefecture map: common/CoastlineData.cpp.

Run once, by hand, when the source changes:
    /usr/bin/python3 scripts/convert-coastline.py ../shared/data/coastline/ne_10m_admin_1_japan.geojson

The map is a set of arcs and polygons:
- Every vertex is rounded to whole millionths of a degree.
- The union of all polygon outlines is cut into arcs at its nodes: vertices where three or
  more outline edges meet, or where the set of prefectures on an edge changes. An edge used
  by two prefectures is a prefecture boundary (kind 3); an edge used by one is coastline
  (kind 1). The source has no lakes, so there is no lake shore (kind 2). An outline without
  any node (an island wholly inside one prefecture) is one closed arc.
- Each prefecture is one named polygon whose arc list is the outline of its largest part (by
  area); its other parts (islands) follow as unnamed polygon entries, so that no island is
  read as a lake of the named polygon. An arc number is positive when the outline runs along
  the arc from its first point, negative when it runs from its last.
"""

import json
import os
import sys

# The prefecture names the map shows: the source's romanised names to the Japanese names
# without the 都, 府 or 県 suffix (Hokkaido keeps its 道, which is part of the name).
NAMES = {
    "Hokkaido": "北海道", "Aomori": "青森", "Iwate": "岩手", "Miyagi": "宮城",
    "Akita": "秋田", "Yamagata": "山形", "Fukushima": "福島", "Ibaraki": "茨城",
    "Tochigi": "栃木", "Gunma": "群馬", "Saitama": "埼玉", "Chiba": "千葉",
    "Tokyo": "東京", "Kanagawa": "神奈川", "Niigata": "新潟", "Toyama": "富山",
    "Ishikawa": "石川", "Fukui": "福井", "Yamanashi": "山梨", "Nagano": "長野",
    "Gifu": "岐阜", "Shizuoka": "静岡", "Aichi": "愛知", "Mie": "三重",
    "Shiga": "滋賀", "Kyoto": "京都", "Osaka": "大阪", "Hyogo": "兵庫",
    "Nara": "奈良", "Wakayama": "和歌山", "Tottori": "鳥取", "Shimane": "島根",
    "Okayama": "岡山", "Hiroshima": "広島", "Yamaguchi": "山口", "Tokushima": "徳島",
    "Kagawa": "香川", "Ehime": "愛媛", "Kochi": "高知", "Fukuoka": "福岡",
    "Saga": "佐賀", "Nagasaki": "長崎", "Kumamoto": "熊本", "Oita": "大分",
    "Miyazaki": "宮崎", "Kagoshima": "鹿児島", "Okinawa": "沖縄",
}
# The order of the named polygons: the prefecture codes 1 to 47 (north to south).
ORDER = list(NAMES.keys())

KIND_COAST = 1
KIND_BOUNDARY = 3


def micro(v):
    return int(round(v * 1000000.0))


def ring_area2(ring):
    s = 0
    for i in range(len(ring)):
        x0, y0 = ring[i]
        x1, y1 = ring[(i + 1) % len(ring)]
        s += x0 * y1 - x1 * y0
    return s


def read_parts(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    parts = {}  # name -> list of rings (open vertex lists, no closing copy)
    for feature in data["features"]:
        name = feature["properties"]["name"]
        if name not in NAMES:
            sys.exit("unknown prefecture name in the source: %r" % name)
        geometry = feature["geometry"]
        polygons = geometry["coordinates"]
        if geometry["type"] == "Polygon":
            polygons = [polygons]
        rings = []
        for polygon in polygons:
            if len(polygon) != 1:
                sys.exit("%s: a polygon with holes is not expected" % name)
            ring = []
            for x, y in polygon[0]:
                p = (micro(x), micro(y))
                if not ring or ring[-1] != p:
                    ring.append(p)
            if len(ring) > 1 and ring[0] == ring[-1]:
                ring.pop()
            if len(ring) < 3:
                continue
            rings.append(ring)
        parts[name] = rings
    if sorted(parts) != sorted(NAMES):
        sys.exit("the source does not hold the 47 prefectures")
    return parts


def build(parts):
    # Who uses each undirected edge, and the neighbours of every vertex.
    edge_users = {}
    neighbours = {}
    for name, rings in parts.items():
        for ring in rings:
            n = len(ring)
            for i in range(n):
                a, b = ring[i], ring[(i + 1) % n]
                key = (a, b) if a < b else (b, a)
                edge_users.setdefault(key, []).append(name)
                neighbours.setdefault(a, set()).add(b)
                neighbours.setdefault(b, set()).add(a)

    def users(a, b):
        return tuple(sorted(edge_users[(a, b) if a < b else (b, a)]))

    def is_node(ring, i):
        v = ring[i]
        if len(neighbours[v]) != 2:
            return True
        n = len(ring)
        return users(ring[i - 1], v) != users(v, ring[(i + 1) % n])

    arcs = []      # (kind, [points])
    arc_index = {}  # tuple(points) -> arc number (1-based)

    def arc_number(points):
        key = tuple(points)
        if key in arc_index:
            return arc_index[key]
        rkey = tuple(reversed(points))
        if rkey in arc_index:
            return -arc_index[rkey]
        u = users(points[0], points[1])
        kind = KIND_BOUNDARY if len(u) >= 2 else KIND_COAST
        arcs.append((kind, list(points)))
        arc_index[key] = len(arcs)
        return len(arcs)

    def ring_arcs(ring):
        n = len(ring)
        nodes = [i for i in range(n) if is_node(ring, i)]
        if not nodes:
            # A closed outline of its own: one arc, from its first vertex round to it.
            return [arc_number(ring + [ring[0]])]
        start = nodes[0]
        rotated = ring[start:] + ring[:start]
        node_set = set((i - start) % n for i in nodes)
        numbers = []
        current = [rotated[0]]
        for i in range(1, n + 1):
            p = rotated[i % n]
            current.append(p)
            if i % n in node_set:
                numbers.append(arc_number(current))
                current = [p]
        return numbers

    polygons = []  # (name or "", [signed arc numbers])
    for name in ORDER:
        rings = sorted(parts[name], key=lambda r: -abs(ring_area2(r)))
        polygons.append((NAMES[name], ring_arcs(rings[0])))
    # The islands follow the named polygons.
    for name in ORDER:
        rings = sorted(parts[name], key=lambda r: -abs(ring_area2(r)))
        for ring in rings[1:]:
            polygons.append(("", ring_arcs(ring)))
    return arcs, polygons


def check(arcs, polygons):
    def ends(number):
        points = arcs[abs(number) - 1][1]
        return (points[0], points[-1]) if number > 0 else (points[-1], points[0])

    for name, numbers in polygons:
        for i, number in enumerate(numbers):
            if ends(number)[1] != ends(numbers[(i + 1) % len(numbers)])[0]:
                sys.exit("%s: the arcs of its outline do not meet" % (name or "island"))
    for kind, points in arcs:
        if len(points) < 2:
            sys.exit("an arc of fewer than two points")


def write_cpp(out, arcs, polygons, source):
    xs = [p[0] for _, pts in arcs for p in pts]
    ys = [p[1] for _, pts in arcs for p in pts]
    w = out.write
    w("// Generated by scripts/convert-coastline.py from %s\n" % source)
    w("// (Natural Earth 1:10m admin-1, public domain: \"Made with Natural Earth\"). Do not edit.\n")
    w('#include "common/CoastlineData.h"\n\n')
    w("namespace coastline_data {\n\n")
    w("const std::int32_t kArcCount = %d;\n" % len(arcs))
    w("const std::int32_t kPointCount = %d;\n" % len(xs))
    w("const std::int32_t kPolygonCount = %d;\n" % len(polygons))
    w("const std::int32_t kNamedPolygonCount = %d;\n" % sum(1 for n, _ in polygons if n))
    w("const std::int32_t kArcNumberCount = %d;\n" % sum(len(a) for _, a in polygons))
    w("const std::int32_t kExtentMicro[4] = {%d, %d, %d, %d};\n\n"
      % (min(xs), min(ys), max(xs), max(ys)))

    def array(ctype, name, values, per_line):
        w("const %s %s[] = {\n" % (ctype, name))
        for i in range(0, len(values), per_line):
            w("    " + ", ".join(str(v) for v in values[i:i + per_line]) + ",\n")
        w("};\n\n")

    array("std::int8_t", "kArcKinds", [k for k, _ in arcs], 30)
    array("std::int32_t", "kArcPointCounts", [len(p) for _, p in arcs], 16)
    flat = []
    for _, points in arcs:
        for x, y in points:
            flat += [x, y]
    array("std::int32_t", "kArcPoints", flat, 8)
    array("std::int32_t", "kPolygonArcCounts", [len(a) for _, a in polygons], 16)
    array("std::int32_t", "kPolygonArcNumbers", [n for _, a in polygons for n in a], 16)
    w("const char* const kPolygonNames[] = {\n")
    for name, _ in polygons:
        w('    "%s",\n' % name)
    w("};\n\n")
    w("}  // namespace coastline_data\n")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: convert-coastline.py SOURCE.geojson")
    source = sys.argv[1]
    parts = read_parts(source)
    arcs, polygons = build(parts)
    check(arcs, polygons)
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    target = os.path.join(top, "common", "CoastlineData.cpp")
    with open(target, "w", encoding="utf-8", newline="\n") as out:
        write_cpp(out, arcs, polygons, os.path.basename(source))
    kinds = {}
    for kind, _ in arcs:
        kinds[kind] = kinds.get(kind, 0) + 1
    print("arcs %d (coast %d, boundary %d), points %d, polygons %d (named 47), arc numbers %d"
          % (len(arcs), kinds.get(KIND_COAST, 0), kinds.get(KIND_BOUNDARY, 0),
             sum(len(p) for _, p in arcs), len(polygons), sum(len(a) for _, a in polygons)))


if __name__ == "__main__":
    main()
