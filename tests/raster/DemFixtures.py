# Writes the elevation fixtures of the elevation reader tests into argv[1] and prints, for
# each written grid, what a reader must make of it:
#   grid <file> <width> <height> <stored values, row 0 in the north, as int16>
# The values come from this writer's own decimal rules (tenths rounded half away from zero,
# values past 32767 wrapped into int16), not from the program. GeoTIFF fixtures are made by
# gdal_translate from raw rasters written here; their cells are checked against GDAL by the
# tests themselves.
import os
import struct
import subprocess
import sys
from decimal import Decimal, ROUND_HALF_UP

import numpy

out = sys.argv[1]
NO_DATA = -10000
SEA = -9999


def wrap16(v):
    v &= 0xFFFF
    return v - 0x10000 if v >= 0x8000 else v


def tenths(text, factor):
    # Half away from zero: ROUND_HALF_UP rounds the magnitude.
    return wrap16(int((Decimal(text) * factor).quantize(Decimal(1), rounding=ROUND_HALF_UP)))


def tuple_value(kind, text, five):
    if kind.startswith("海") or kind.startswith("内"):
        return SEA
    if kind.startswith("デ"):
        return NO_DATA
    if Decimal(text) == Decimal("-9999"):
        return NO_DATA
    return tenths(text, 10 if five else 1)


def dem_xml(name, dem_type, mesh, lower, upper, width, height, start, tuples, metadata=False):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<Dataset xmlns="http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema" '
             'xmlns:gml="http://www.opengis.net/gml/3.2" gml:id="Dataset1">']
    if metadata:
        lines.append('<gmd:MD_Metadata xmlns:gmd="http://www.isotc211.org/2005/gmd"/>')
    lines += ['<DEM gml:id="DEM001">', '<fid>fgoid:10-00200-11-6442-%s</fid>' % mesh,
              '<type>%s</type>' % dem_type, '<mesh>%s</mesh>' % mesh,
              '<coverage gml:id="DEM001-3">',
              '<gml:boundedBy><gml:Envelope srsName="fguuid:jgd2011.bl">',
              '<gml:lowerCorner>%s %s</gml:lowerCorner>' % lower,
              '<gml:upperCorner>%s %s</gml:upperCorner>' % upper,
              '</gml:Envelope></gml:boundedBy>',
              '<gml:gridDomain><gml:Grid dimension="2" gml:id="DEM001-4"><gml:limits><gml:GridEnvelope>',
              '<gml:low>0 0</gml:low><gml:high>%d %d</gml:high>' % (width - 1, height - 1),
              '</gml:GridEnvelope></gml:limits><gml:axisLabels>x y</gml:axisLabels></gml:Grid></gml:gridDomain>',
              '<gml:rangeSet><gml:DataBlock><gml:rangeParameters><gml:QuantityList uom="DEM構成点"/></gml:rangeParameters>',
              '<gml:tupleList>']
    lines += ['%s,%s' % t for t in tuples]
    lines += ['</gml:tupleList></gml:DataBlock></gml:rangeSet>',
              '<gml:coverageFunction><gml:GridFunction><gml:sequenceRule order="+x-y">Linear</gml:sequenceRule>',
              '<gml:startPoint>%d %d</gml:startPoint>' % start,
              '</gml:GridFunction></gml:coverageFunction></coverage></DEM></Dataset>']
    with open(os.path.join(out, name), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    five = dem_type.startswith("5m")
    cells = width * height
    first = start[1] * width + start[0]
    grid = [NO_DATA] * cells
    for i, t in enumerate(tuples):
        if first + i < cells:
            grid[first + i] = tuple_value(t[0], t[1], five)
    return grid


def emit(name, width, height, grid):
    print("grid %s %d %d %s" % (name, width, height, " ".join(str(v) for v in grid)))


# --- elevation-model XML ----------------------------------------------------------------
five = [("地表面", "123.4"), ("海水面", "-9999."), ("データなし", "-9999."), ("その他", "-9999."),
        ("地表面", "10.05"), ("地表面", "-0.25"), ("内水面", "-9999."), ("地表面", "3276.8"),
        ("地表面", "4000.0")]
emit("dem5.xml", 4, 3, dem_xml("dem5.xml", "5mメッシュ（標高）", "53394611", ("35.666666667", "139.7375"),
                                  ("35.675", "139.75"), 4, 3, (1, 0), five))
ten = [("地表面", "123.5"), ("地表面", "-0.5"), ("地表面", "2.4999"), ("その他", "-9999.0"),
       ("海水面", "-9999."), ("地表面", "17"), ("地表面", "99")]
emit("dem10.xml", 3, 2, dem_xml("dem10.xml", "10mメッシュ（標高）", "533946", ("35.666666667", "139.625"),
                                   ("35.75", "139.75"), 3, 2, (0, 0), ten))
dem_xml("meta.xml", "", "533946", ("0", "0"), ("0", "0"), 1, 1, (0, 0), [], metadata=True)
dem_xml("empty.xml", "10mメッシュ（標高）", "533946", ("35.6", "139.6"), ("35.7", "139.7"), 2, 2, (0, 0), [])

# A set of four 10 m sheets (second-order meshes 533946, 533947, 533956, 533957) with a hill
# across their common corner, on a coarse grid.
os.makedirs(os.path.join(out, "set"), exist_ok=True)
sw, sh = 60, 40
for code, south, west in (("533946", "35.666666667", "139.75"), ("533947", "35.666666667", "139.875"),
                          ("533956", "35.75", "139.75"), ("533957", "35.75", "139.875")):
    s = Decimal(south)
    w = Decimal(west)
    north = s + Decimal(1) / Decimal(12)
    east = w + Decimal("0.125")
    vals = []
    for r in range(sh):
        lat = float(north) - (r + 0.5) * (1 / 12) / sh
        for c in range(sw):
            lon = float(w) + (c + 0.5) * 0.125 / sw
            d2 = ((lon - 139.875) / 0.08) ** 2 + ((lat - 35.75) / 0.05) ** 2
            h = 800.0 * numpy.exp(-d2) - 20.0
            vals.append(("海水面", "-9999.") if h < 0 else ("地表面", "%.1f" % h))
    name = "set/FG-GML-%s-%s-DEM10B.xml" % (code[:4], code[4:])
    emit(name, sw, sh, dem_xml(name, "10mメッシュ（標高）", code, (south, west), ("%.9f" % north, str(east)),
                               sw, sh, (0, 0), vals))


# --- digital-map mesh files -------------------------------------------------------------
def mesh_file(name, code, size, absent=()):
    head = bytearray(b" " * 1009)

    def put(at, s):
        head[at:at + len(s)] = s
    put(0, code.encode())
    put(11, b"1997")
    put(15, b"1997")
    put(19, b"1997")
    put(23, b"%03d" % size)
    put(26, b"%03d" % size)
    put(29, b"0354000")
    put(36, b"1393730")
    put(43, b"0354500")
    put(50, b"1394500")
    put(58, "東京西南部".encode("cp932"))
    for i in range(size):
        head[225 + i] = ord("0") if i in absent else ord("1")
    data = bytes(head) + b"\r\n"
    grid = []
    for i in range(size):
        row = [((i * 37 + j * 11) % 30000) - 50 for j in range(size)]
        if i == 3:
            row[0] = -9999
            row[1] = -55
            row[2] = 99999
        if i in absent:
            grid += [-999] * size
            continue
        data += (code + "%03d" % (i + 1)).encode() + b"".join(b"%5d" % v for v in row) + b"\r\n"
        # Four of the five characters: tenths truncated to whole metres.
        grid += [int(("%5d" % v)[:4]) if ("%5d" % v)[:4].strip() not in ("", "-") else 0 for v in row]
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
    return grid


emit("full.mem", 200, 200, mesh_file("full.mem", "533946", 200))
emit("partial.mem", 200, 200, mesh_file("partial.mem", "533946", 200, absent=(0, 5, 199)))


# --- sheet-coded mesh files (.lem) --------------------------------------------------------
def lem_file(name, width, height, short=False, stray=False):
    grid = [SEA] * (width * height)
    data = b""
    for r in range(height):
        row = [(r * 13 + c * 7) % 40000 - 100 for c in range(width)]
        if r == 1:
            row[0] = -1111
            row[1] = 45000
        data += b"09LD35" + b"%4d" % (r + 1) + b"".join(b"%5d" % v for v in row) + b"\r\n"
        for c, v in enumerate(row):
            grid[r * width + c] = NO_DATA if v == -1111 else wrap16(v)
    if stray:
        # A record whose row number lies outside the grid is skipped; it replaces the last
        # row, which then keeps the water mark.
        data = data[:-(5 * width + 12)] + b"09LD35" + b"%4d" % (height + 5) + b"".join(
            b"%5d" % 1 for _ in range(width)) + b"\r\n"
        grid[(height - 1) * width:] = [SEA] * width
    if short:
        data = data[:-2]
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
    return grid


emit("09LD352.lem", 400, 300, lem_file("09LD352.lem", 400, 300))
emit("short/09LD352.lem", 400, 300, (os.makedirs(os.path.join(out, "short"), exist_ok=True),
                                     lem_file("short/09LD352.lem", 400, 300, short=True, stray=True))[1])


# --- GeoTIFF ------------------------------------------------------------------------------
def geotiff(name, array, gdal_type, ul, lr, options=()):
    raw = os.path.join(out, name + ".bil")
    array.tofile(raw)
    height, width = array.shape
    bits = array.dtype.itemsize * 8
    kind = {"f": "FLOAT", "i": "SIGNEDINT"}.get(array.dtype.kind, "UNSIGNEDINT")
    with open(os.path.join(out, name + ".hdr"), "w") as f:
        f.write("BYTEORDER I\nLAYOUT BIL\nNROWS %d\nNCOLS %d\nNBANDS 1\nNBITS %d\nPIXELTYPE %s\n"
                % (height, width, bits, kind))
    subprocess.run(["gdal_translate", "-q", "-of", "GTiff", "-ot", gdal_type, "-a_srs", "EPSG:6668",
                    "-a_ullr", str(ul[0]), str(ul[1]), str(lr[0]), str(lr[1])] + list(options)
                   + [raw, os.path.join(out, name)], check=True)
    os.remove(raw)
    os.remove(os.path.join(out, name + ".hdr"))


rows, cols = numpy.mgrid[0:30, 0:40]
i16 = ((rows * 97 + cols * 31) % 3000 - 200).astype("<i2")
i16[0, 0] = -9999
geotiff("int16.tif", i16, "Int16", (139.5, 35.8), (139.6, 35.7))
f32 = ((rows * 9.7 + cols * 3.15) % 300 - 20.05).astype("<f4")
f32[0, 1] = -9999.0
f32[2, 2] = 0.05
geotiff("float32.tif", f32, "Float32", (139.5, 35.8), (139.6, 35.7), ("-co", "TILED=YES", "-co", "BLOCKXSIZE=16",
                                                                      "-co", "BLOCKYSIZE=16", "-co", "COMPRESS=DEFLATE"))
# EHdr holds 32-bit floats at most: the 64-bit file is widened from them by gdal_translate.
f64 = ((rows * 1.25 + cols * 0.35) - 3.45).astype("<f4")
f64[1, 0] = -9999.0
geotiff("float64.tif", f64, "Float64", (-121.0, 35.8), (-120.9, 35.7))
geotiff("plane.tif", i16, "Int16", (-12000.0, 30000.0), (-8000.0, 27000.0))

# Cells without data as the files declare them (GDAL's NoData tag), water, and heights the
# grid cannot hold: above 4553.5 m in tenths, below its bottom in tenths or whole metres.
void16 = i16.copy()
void16[3:6, 4:8] = -32768
void16[0, 0] = -9999
geotiff("void16.tif", void16, "Int16", (139.5, 35.8), (139.6, 35.7), ("-a_nodata", "-32768"))
unsigned16 = numpy.abs(i16).astype("<u2")
unsigned16[2, 3] = 65535
geotiff("void16u.tif", unsigned16, "UInt16", (139.5, 35.8), (139.6, 35.7), ("-a_nodata", "65535"))
geotiff("water16.tif", i16, "Int16", (139.5, 35.8), (139.6, 35.7), ("-a_nodata", "-9999"))
low16 = i16.copy()
low16[1, 1] = -32768
low16[1, 2] = -20001
low16[1, 3] = -20000
geotiff("low16.tif", low16, "Int16", (139.5, 35.8), (139.6, 35.7))
void32 = f32.copy()
void32[10:12, 20:25] = -32767.0
geotiff("void32.tif", void32, "Float32", (139.5, 35.8), (139.6, 35.7), ("-a_nodata", "-32767"))
lowest32 = f32.copy()
lowest32[4, 4] = numpy.finfo("<f4").min
geotiff("lowest32.tif", lowest32, "Float32", (139.5, 35.8), (139.6, 35.7),
        ("-a_nodata", repr(float(numpy.finfo("<f4").min))))
high32 = f32.copy()
high32[5, 5] = 5000.0
high32[5, 6] = 4553.5
high32[5, 7] = 4553.56
high32[6, 6:9] = -32767.0
geotiff("high32.tif", high32, "Float32", (139.5, 35.8), (139.6, 35.7), ("-a_nodata", "-32767"))
deep32 = f32.copy()
deep32[4, 4] = -2500.0
deep32[4, 5] = -2000.0
geotiff("deep32.tif", deep32, "Float32", (139.5, 35.8), (139.6, 35.7))
range64 = f64.copy()
range64[2, 2] = 6000.0
range64[3, 3] = -3000.0
range64[4, 4] = -99999.0
geotiff("range64.tif", range64, "Float64", (139.5, 35.8), (139.6, 35.7), ("-a_nodata", "-99999"))

# An ASTER GDEM tile of 3601 x 3601 cells (the last row and column overlap the neighbours).
if len(sys.argv) > 2 and sys.argv[2] == "aster":
    r, c = numpy.mgrid[0:3601, 0:3601]
    aster = ((r * 7 + c * 3) % 2500 - 10).astype("<i2")
    aster[100, 200] = 0
    aster[101, 201] = -9999
    half = 0.5 / 3600
    geotiff("ASTGTM_N35E139_dem.tif", aster, "Int16", (139 - half, 36 + half), (140 + half, 35 - half))
    geotiff("ASTGTM_N35W121_dem.tif", aster[:3601, :3601], "Int16", (-121 - half, 36 + half), (-120 + half, 35 - half),
            ("-co", "TILED=YES"))
    small = aster[:3600, :3600].copy()
    geotiff("ASTGTM_N34E139_dem.tif", small, "Int16", (139, 35), (140, 34))
