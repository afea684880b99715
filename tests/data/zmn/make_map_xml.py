#!/usr/bin/python3
"""Writes a small parcel map XML file for the tests and prints what it holds as JSON.

usage: make_map_xml.py OUT.xml KIND ROWS COLS [X0 Y0 CELL]

KIND is a zone number 1-19 (public coordinates of that plane zone, "公共座標N系") or 0
(arbitrary coordinates, "任意座標系"). The parcels are a grid of ROWS x COLS square cells of
CELL metres whose lower left corner is at plane X0 (north) and Y0 (east).

The geometry exercises every way the format links its primitives: points; straight curves
by two point references (horizontal edges) or by two direct positions (vertical edges);
oriented curves that run the top and left edges backwards; surfaces whose exterior rings go
bottom, right, top, left; one interior ring in the first cell. The features: one parcel per
cell, a boundary point per grid point, a boundary line per edge (each edge listed twice,
once through its reversed oriented curve, and one undrawn line), provisional boundary lines
along the bottom row, two control points and one map sheet around the grid.

The JSON printed: the plane X and Y of every boundary point in order, of the control points,
the sheet's corners in ring order, the kinds of the boundary lines kept, and the counts.
"""
import json
import sys
from xml.sax.saxutils import escape

LINE_KINDS = ["筆界線", "大字界線", "小字界線", "市区町村界線", "その他の線"]


def main():
    out, kind, rows, cols = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    x0, y0, cell = (float(v) for v in sys.argv[5:8]) if len(sys.argv) > 7 else (-30000.0, -10000.0, 10.0)
    lines = []
    w = lines.append

    def pid(i, j):
        return f"P{i}_{j}"

    def xy(i, j):
        return x0 + i * cell, y0 + j * cell

    w('<?xml version="1.0" encoding="UTF-8"?>')
    w('<地図 xmlns="urn:test:parcel-map" xmlns:zmn="urn:test:parcel-map-geometry" version="1.0">')
    w(f"<地図名>{escape('テスト町 地図')}</地図名>")
    w("<市区町村コード>13101</市区町村コード>")
    w("<市区町村名>試験区</市区町村名>")
    w(f"<座標系>{'公共座標%d系' % kind if kind else '任意座標系'}</座標系>")
    # The sheet comes before the sections, as top-level content.
    sx0, sy0 = x0 - cell, y0 - cell
    sx1, sy1 = x0 + (rows + 1) * cell, y0 + (cols + 1) * cell
    w("<図郭><地図番号>A-1</地図番号><縮尺分母>500</縮尺分母><地図種類>14条地図</地図種類>"
      "<地図分類>地図</地図分類><地図材質>数値</地図材質>"
      "<地図作成年月日><年>2020</年><月>3</月><日>15</日></地図作成年月日>")
    for name, (cx, cy) in (("左下座標", (sx0, sy0)), ("左上座標", (sx1, sy0)),
                           ("右下座標", (sx0, sy1)), ("右上座標", (sx1, sy1))):
        w(f"<{name}><zmn:X>{cx:.3f}</zmn:X><zmn:Y>{cy:.3f}</zmn:Y></{name}>")
    w("</図郭>")

    w("<空間属性>")
    # Listed last to first: lookups must not depend on the order of the primitives.
    for i in reversed(range(rows + 1)):
        for j in reversed(range(cols + 1)):
            x, y = xy(i, j)
            w(f'<zmn:GM_Point id="{pid(i, j)}"><zmn:GM_Point.position><zmn:DirectPosition>'
              f"<zmn:X>{x:.3f}</zmn:X><zmn:Y>{y:.3f}</zmn:Y></zmn:DirectPosition>"
              "</zmn:GM_Point.position></zmn:GM_Point>")
    controls = [xy(0, 0), xy(rows, cols)]
    for n, (x, y) in enumerate(controls):
        w(f'<zmn:GM_Point id="C{n}"><zmn:GM_Point.position><zmn:DirectPosition>'
          f"<zmn:X>{x + 1.5:.3f}</zmn:X><zmn:Y>{y + 2.5:.3f}</zmn:Y></zmn:DirectPosition>"
          "</zmn:GM_Point.position></zmn:GM_Point>")
    # Horizontal edges H{i}_{j}: (i, j) -> (i, j+1), by point references.
    for i in range(rows + 1):
        for j in range(cols):
            w(f'<zmn:GM_Curve id="H{i}_{j}"><zmn:GM_Curve.segment><zmn:GM_LineString>'
              "<zmn:GM_LineString.controlPoint><zmn:GM_PointArray>"
              f'<zmn:GM_PointArray.column><zmn:GM_Position.indirect><zmn:GM_PointRef.point idref="{pid(i, j)}"/>'
              "</zmn:GM_Position.indirect></zmn:GM_PointArray.column>"
              f'<zmn:GM_PointArray.column><zmn:GM_Position.indirect><zmn:GM_PointRef.point idref="{pid(i, j + 1)}"/>'
              "</zmn:GM_Position.indirect></zmn:GM_PointArray.column>"
              "</zmn:GM_PointArray></zmn:GM_LineString.controlPoint></zmn:GM_LineString>"
              "</zmn:GM_Curve.segment></zmn:GM_Curve>")
    # Vertical edges V{i}_{j}: (i, j) -> (i+1, j), by direct positions.
    for i in range(rows):
        for j in range(cols + 1):
            (ax, ay), (bx, by) = xy(i, j), xy(i + 1, j)
            w(f'<zmn:GM_Curve id="V{i}_{j}"><zmn:GM_Curve.segment><zmn:GM_LineString>'
              "<zmn:GM_LineString.controlPoint><zmn:GM_PointArray>"
              f"<zmn:GM_PointArray.column><zmn:GM_Position.direct><zmn:X>{ax:.3f}</zmn:X><zmn:Y>{ay:.3f}</zmn:Y>"
              "</zmn:GM_Position.direct></zmn:GM_PointArray.column>"
              f"<zmn:GM_PointArray.column><zmn:GM_Position.direct><zmn:X>{bx:.3f}</zmn:X><zmn:Y>{by:.3f}</zmn:Y>"
              "</zmn:GM_Position.direct></zmn:GM_PointArray.column>"
              "</zmn:GM_PointArray></zmn:GM_LineString.controlPoint></zmn:GM_LineString>"
              "</zmn:GM_Curve.segment></zmn:GM_Curve>")
    # Reversed edges for the top and left sides of each ring.
    for base in [f"H{i}_{j}" for i in range(1, rows + 1) for j in range(cols)] + \
                [f"V{i}_{j}" for i in range(rows) for j in range(cols)]:
        w(f'<zmn:GM_OrientableCurve id="R{base}">'
          "<zmn:GM_OrientablePrimitive.orientation>-</zmn:GM_OrientablePrimitive.orientation>\n"
          f'<zmn:GM_OrientablePrimitive.primitive idref="{base}"/></zmn:GM_OrientableCurve>')
    # The hole of the first cell: a quarter-size square in its middle.
    q = cell / 4.0
    hx, hy = x0 + q * 1.5, y0 + q * 1.5
    hole = [(hx, hy), (hx, hy + q), (hx + q, hy + q), (hx + q, hy)]
    for n, (x, y) in enumerate(hole):
        w(f'<zmn:GM_Point id="Q{n}"><zmn:GM_Point.position><zmn:DirectPosition>'
          f"<zmn:X>{x:.3f}</zmn:X><zmn:Y>{y:.3f}</zmn:Y></zmn:DirectPosition>"
          "</zmn:GM_Point.position></zmn:GM_Point>")
    for n in range(4):
        w(f'<zmn:GM_Curve id="QC{n}"><zmn:GM_Curve.segment><zmn:GM_LineString>'
          "<zmn:GM_LineString.controlPoint><zmn:GM_PointArray>"
          f'<zmn:GM_PointArray.column><zmn:GM_Position.indirect><zmn:GM_PointRef.point idref="Q{n}"/>'
          "</zmn:GM_Position.indirect></zmn:GM_PointArray.column>"
          f'<zmn:GM_PointArray.column><zmn:GM_Position.indirect><zmn:GM_PointRef.point idref="Q{(n + 1) % 4}"/>'
          "</zmn:GM_Position.indirect></zmn:GM_PointArray.column>"
          "</zmn:GM_PointArray></zmn:GM_LineString.controlPoint></zmn:GM_LineString>"
          "</zmn:GM_Curve.segment></zmn:GM_Curve>")
    for i in range(rows):
        for j in range(cols):
            ring = [f"H{i}_{j}", f"V{i}_{j + 1}", f"RH{i + 1}_{j}", f"RV{i}_{j}"]
            w(f'<zmn:GM_Surface id="S{i}_{j}"><zmn:GM_Surface.patch><zmn:GM_Polygon><zmn:GM_Polygon.boundary>'
              "<zmn:GM_SurfaceBoundary><zmn:GM_SurfaceBoundary.exterior><zmn:GM_Ring>")
            for ref in ring:
                w(f'<zmn:GM_CompositeCurve.generator idref="{ref}"/>')
            w("</zmn:GM_Ring></zmn:GM_SurfaceBoundary.exterior>")
            if i == 0 and j == 0:
                w("<zmn:GM_SurfaceBoundary.interior><zmn:GM_Ring>")
                for n in range(4):
                    w(f'<zmn:GM_CompositeCurve.generator idref="QC{n}"/>')
                w("</zmn:GM_Ring></zmn:GM_SurfaceBoundary.interior>")
            w("</zmn:GM_SurfaceBoundary></zmn:GM_Polygon.boundary></zmn:GM_Polygon>"
              "</zmn:GM_Surface.patch></zmn:GM_Surface>")
    w("</空間属性>")

    w("<主題属性>")
    for i in range(rows):
        for j in range(cols):
            w(f'<筆 id="F{i}_{j}"><大字コード>001</大字コード><丁目コード>{i + 1:02d}</丁目コード>'
              f"<小字コード>000</小字コード><予備コード>00</予備コード><大字名>本町</大字名>"
              f"<丁目名>{i + 1}丁目</丁目名><小字名></小字名><予備名></予備名>"
              f"<地番>{i * cols + j + 1}</地番><精度区分>甲二</精度区分><座標値種別>測量成果</座標値種別>"
              f'<形状 idref="S{i}_{j}"/></筆>')
    boundary = []
    for i in range(rows + 1):
        for j in range(cols + 1):
            boundary.append(xy(i, j))
            w(f'<筆界点 id="B{i}_{j}"><点番名>K{i}-{j}</点番名><境界標種別>コンクリート杭</境界標種別>'
              f'<形状 idref="{pid(i, j)}"/></筆界点>')
    edges = [f"H{i}_{j}" for i in range(rows + 1) for j in range(cols)] + \
            [f"V{i}_{j}" for i in range(rows) for j in range(cols + 1)]
    kinds = []
    for n, edge in enumerate(edges):
        kind_name = LINE_KINDS[n % len(LINE_KINDS)]
        kinds.append(kind_name)
        w(f'<筆界線><線種別>{kind_name}</線種別><形状 idref="{edge}"/></筆界線>')
    # The same edges again, through the reversed curves where there are some, and an
    # undrawn line: none of them adds a line.
    reversed_edges = {f"RH{i}_{j}" for i in range(1, rows + 1) for j in range(cols)} | \
        {f"RV{i}_{j}" for i in range(rows) for j in range(cols)}
    for edge in edges:
        other = "R" + edge if "R" + edge in reversed_edges else edge
        w(f'<筆界線><線種別>筆界線</線種別><形状 idref="{other}"/></筆界線>')
    w('<筆界線><線種別>未描画線</線種別><形状 idref="QC0"/></筆界線>')
    for j in range(cols):
        w(f'<仮行政界線><線種別>仮大字界線</線種別><形状 idref="H0_{j}"/></仮行政界線>')
    for n in range(len(controls)):
        w(f'<基準点><名称>基準{n + 1}</名称><基準点種別>四等三角点</基準点種別><埋標区分>地上</埋標区分>'
          f'<形状 idref="C{n}"/></基準点>')
    w("</主題属性>")
    w("</地図>")
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    print(json.dumps({
        "boundaryPoints": boundary,
        "controlPoints": [(x + 1.5, y + 2.5) for x, y in controls],
        "sheet": [(sx0, sy0), (sx1, sy0), (sx1, sy1), (sx0, sy1), (sx0, sy0)],
        "lineKinds": kinds,
        "parcels": rows * cols,
        "provisional": cols,
    }, ensure_ascii=False))


if __name__ == "__main__":
    main()
