# Writes a small hand-made Digital Map 25000 data set: python3 sal_fixture.py FOLDER NAME
# [COLUMNS ROWS]. The sheet's lower left corner is 139.5 E, 35.5 N, its size 7.5' x 5'.
# Positions below are arc-seconds east and north of that corner; the files hold them in
# 1/36,000,000 degree (10,000 units per arc-second). Texts are code page 932.
#
# Features: two roads (one wide, one carrying a bridge and a tunnel name), two railways
# (one with ER, one with TR only, a station name), a boundary, a river, a water-area
# boundary, two facilities of one name, two place names of one name, a municipality, and a
# cone-shaped hill of COLUMNS x ROWS mesh cells (2 arc-seconds each) with its top at 800 m
# and one cell without data.
import math
import os
import sys

UNITS = 10000  # per arc-second
X0 = int(139.5 * 36000000)
Y0 = int(35.5 * 36000000)


def write(path, lines):
    with open(path, 'wb') as f:
        for line in lines:
            f.write(line.encode('cp932') + b'\r\n')


def main():
    folder, name = sys.argv[1], sys.argv[2]
    columns = int(sys.argv[3]) if len(sys.argv) > 3 else 60
    rows = int(sys.argv[4]) if len(sys.argv) > 4 else 40
    os.makedirs(folder, exist_ok=True)
    base = os.path.join(folder, name)

    points = []

    def pt(x, y):
        points.append((x, y))
        return len(points)

    def curve(kind, n, items, coords):
        refs = ','.join(str(pt(x, y)) for x, y in coords)
        return '%s(ID{%s%06d}){%sCV(ID{CV%06d}{%s})}' % (kind, kind, n, items, n, refs)

    def point(kind, n, items, x, y):
        return '%s(ID{%s%06d}){%sPT(ID{PT%06d}{%d})}' % (kind, kind, n, items, n, pt(x, y))

    def name_record(kind, n, text, target):
        return '%s(ID{%s%06d}){NM{%s}DH(ID{%sXXXXX%06d}{})}' % (kind, kind, n, text, target[:2], int(target[2:]))

    write(base + 'DK.sal', [
        curve('DK', 1, 'JT{11}SB{15}FI{1A}YU{1D}NM{甲州街道}KB{20}', [(20, 150), (220, 150), (430, 150)]),
        curve('DK', 2, 'JT{11}SB{15}FI{19}NM{高尾街道}HR{1}', [(100, 20), (100, 280)]),
    ])
    write(base + 'TK.sal', [
        curve('TK', 1, 'JT{41}SB{43}NM{中央線}ER{1}', [(20, 60), (430, 240)]),
        curve('TK', 2, 'JT{41}SB{44}NM{京王線}TR{1}', [(20, 250), (430, 250)]),
    ])
    write(base + 'GK.sal', [curve('GK', 1, 'JT{27}SR{24}', [(300, 0), (300, 300)])])
    write(base + 'KK.sal', [curve('KK', 1, 'SB{55}NM{浅川}', [(0, 200), (150, 220), (450, 200)])])
    write(base + 'SK.sal', [curve('SK', 1, 'SR{51}', [(0, 100), (50, 110)])])
    write(base + 'KO.sal', [
        point('KO', 1, 'SR{86}NM{第一小学校}JS{文}', 350, 50),
        point('KO', 2, 'SR{86}NM{第一小学校}JS{文}', 380, 80),
    ])
    write(base + 'CM.sal', [
        point('CM', 1, 'SR{91}NM{高尾}', 200, 100),
        point('CM', 2, 'SR{91}NM{高尾}', 260, 110),
    ])
    write(base + 'GD.sal', [point('GD', 1, 'SB{24}NM{八王子市}', 320, 200)])
    write(base + 'HA.sal', [name_record('HA', 1, '高尾橋', 'DK000002'), name_record('HA', 2, '浅川橋', 'TK000001')])
    write(base + 'TO.sal', [name_record('TO', 1, '高尾隧道', 'DK000002')])
    write(base + 'YO.sal', [])
    write(base + 'EK.sal', [name_record('EK', 1, '高尾駅', 'TK000001')])

    # The hill: its top in the middle, 8 m lower per cell outwards; the cell at column 2,
    # row 2 from the south has no record.
    mesh_points = []
    mesh = []
    cx, cy = (columns - 1) / 2.0, (rows - 1) / 2.0
    for r in range(rows):
        for c in range(columns):
            if (c, r) == (2, 2):
                continue
            mesh_points.append((c * 2 + 1, r * 2 + 1))
            h = int(round(max(0.0, 800.0 - 8.0 * math.hypot(c - cx, r - cy))))
            mesh.append('MH(ID{MH%06d}){HK{%d}PT(ID{MP%06d}{%d})}' % (len(mesh) + 1, h, len(mesh) + 1, len(mesh_points)))
    write(base + 'MH.sal', mesh)
    write(base + 'MH.slp', ['%8d%8d' % (x * UNITS, y * UNITS) for x, y in mesh_points])
    write(base + '.slp', ['%8d%8d' % (x * UNITS, y * UNITS) for x, y in points])
    write(base + '.slm', ['%d,%d' % (X0, Y0), '%d,%d' % (450 * UNITS, 300 * UNITS), str(len(points)),
                          str(len(mesh_points)), name, '0', '0', '0', '0', '0'])


if __name__ == '__main__':
    main()
