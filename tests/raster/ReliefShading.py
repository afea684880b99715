"""Reference for the hill shading of elevation grids, computed with numpy.

  ReliefShading.py grids FOLDER
      writes ramp.tif, cone.tif and hills.tif (int16 GeoTIFF in degrees, through gdal_translate;
      hills is tall enough to be shaded in several bands of rows at once) and
      hillshade_cone.asc (gdaldem hillshade of cone.tif, as text).
  ReliefShading.py angles NAME CELL_W CELL_H K SHADE_STRENGTH V0
      prints one line of shade angles (hundredths of a degree, rows from the north) and one
      line of the shaded value channel of a grey class of value V0 (0-255).

The angle of a cell is the angle between the light (0.5, -0.5, 0.70711) and the slope
vector (gx, gy, 1) of the 3 x 3 neighbourhood; edges repeat the border cells.
"""
import os
import subprocess
import sys

import numpy as np

WEST, NORTH, CELL = 139.5, 35.7, 0.0001


def grid(name):
    rows, cols = (1100, 64) if name == "hills" else (48, 64)
    r, c = np.mgrid[0:rows, 0:cols]
    if name == "hills":
        return (300 + 200 * np.sin(r / 37.0) * np.cos(c / 11.0)).round().astype(np.int16)
    if name == "ramp":
        # Rises to the east and to the south: its slope faces the north-west.
        return (100 + 3 * c + 2 * r).astype(np.int16)
    # A cone 400 m high in the middle.
    d = np.hypot(r - rows / 2 + 0.5, c - cols / 2 + 0.5)
    return np.maximum(0, 400 - d * 15).round().astype(np.int16)


def write_asc(path, z, cell=CELL, west=WEST, south=None):
    rows, cols = z.shape
    south = NORTH - rows * cell if south is None else south
    with open(path, "w") as f:
        f.write(f"ncols {cols}\nnrows {rows}\nxllcorner {west}\nyllcorner {south}\ncellsize {cell}\n")
        for row in z:
            f.write(" ".join(str(int(v)) for v in row) + "\n")


def grids(folder):
    for name in ("ramp", "cone", "hills"):
        asc = os.path.join(folder, name + ".asc")
        write_asc(asc, grid(name))
        subprocess.run(["gdal_translate", "-q", "-ot", "Int16", "-a_srs", "EPSG:4326", asc,
                        os.path.join(folder, name + ".tif")], check=True)
    shade = os.path.join(folder, "hillshade_cone.tif")
    subprocess.run(["gdaldem", "hillshade", "-q", "-s", "111120", "-z", "3", "-compute_edges",
                    os.path.join(folder, "cone.tif"), shade], check=True)
    subprocess.run(["gdal_translate", "-q", "-of", "AAIGrid", shade,
                    os.path.join(folder, "hillshade_cone.asc")], check=True)


def angles(name, cw, ch, k, strength, v0):
    z = np.pad(grid(name).astype(np.float64), 1, mode="edge")
    n, m, s = z[:-2], z[1:-1], z[2:]
    west = lambda a: a[:, :-2]
    mid = lambda a: a[:, 1:-1]
    east = lambda a: a[:, 2:]
    gx = (east(n) + east(m) + east(s) - west(n) - west(m) - west(s)) * k / (6 * cw)
    gy = (west(n) + mid(n) + east(n) - west(s) - mid(s) - east(s)) * k / (6 * ch)
    a = np.arctan2(gy, gx)
    t = np.tan(np.pi / 2 - np.arctan(np.hypot(gx, gy)))
    cos_t = (np.cos(a) * 0.5 - np.sin(a) * 0.5 + t * 0.70711) / np.sqrt(np.cos(a) ** 2 + np.sin(a) ** 2 + t ** 2)
    ang = np.floor(np.degrees(np.arccos(np.clip(cos_t, -1, 1))) * 100 + 0.5).astype(int)
    theta = ang / 100.0
    up = np.minimum(255, v0 + np.trunc((45 - theta) * strength + 0.5))
    beyond = np.where(theta > 90, 90 + (theta - 90) * 0.5, theta)
    down = np.maximum(0, v0 - np.trunc((beyond - 45) * strength + 0.5))
    value = np.where(theta < 45, up, down).astype(int)
    print(" ".join(map(str, ang.ravel())))
    print(" ".join(map(str, value.ravel())))


if __name__ == "__main__":
    if sys.argv[1] == "grids":
        grids(sys.argv[2])
    else:
        angles(sys.argv[2], *map(float, sys.argv[3:8]))
