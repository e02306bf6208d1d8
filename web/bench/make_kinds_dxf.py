"""Writes a drawing of every common entity kind, about SIZE_KB kilobytes, with ezdxf: python3 make_kinds_dxf.py OUT SIZE_KB SEED."""
import math
import random
import sys

import ezdxf

out, size_kb, seed = sys.argv[1], float(sys.argv[2]), int(sys.argv[3])
random.seed(seed)
doc = ezdxf.new("R2018")
doc.header["$INSUNITS"] = 4
door = doc.blocks.new("DOOR-90")
door.add_line((0, 0), (900, 0))
door.add_arc((0, 0), 900, 0, 90)
door.add_attdef("TAG", (0, 0), dxfattribs={"height": 100})
msp = doc.modelspace()
ROOMS = ["Bedroom", "Kitchen", "Living", "Bath", "غرفة نوم", "مطبخ", "Store"]
# about 4.7 kB of DXF per cell
cells = max(1, int(size_kb * 1000 / 4700))
for i in range(cells):
    x, y = (i % 20) * 6000.0, (i // 20) * 5000.0
    w, h = 3000 + random.random() * 2000, 2500 + random.random() * 2000
    msp.add_lwpolyline([(x, y), (x + w, y), (x + w, y + h, 0, 0, 0.3), (x, y + h)], close=True, dxfattribs={"layer": "A-AREA"})
    msp.add_line((x, y), (x + w, y), dxfattribs={"layer": "A-WALL"})
    msp.add_circle((x + 500, y + 500), 150, dxfattribs={"layer": "A-COL"})
    msp.add_arc((x + w, y), 900, 90, 180, dxfattribs={"layer": "A-DOOR"})
    msp.add_ellipse((x + w / 2, y + h / 3), (400, 0), 0.5, dxfattribs={"layer": "A-FURN"})
    msp.add_spline([(x, y + h / 2), (x + w / 3, y + h / 2 + 300), (x + w / 2, y + h / 2)], dxfattribs={"layer": "A-DETL"})
    msp.add_polyline2d([(x, y), (x + 200, y + 200), (x + 400, y)], dxfattribs={"layer": "A-DETL"})
    msp.add_text(random.choice(ROOMS) + f" {i}", dxfattribs={"layer": "A-TEXT", "height": 250}).set_placement((x + w / 2, y + h / 2))
    msp.add_mtext("\\A1;Finish\\PTile 60x60", dxfattribs={"layer": "A-NOTE", "char_height": 150, "insert": (x + 200, y + 200)})
    ref = msp.add_blockref("DOOR-90", (x + 100, y + 100), dxfattribs={"layer": "A-DOOR", "rotation": 90})
    ref.add_auto_attribs({"TAG": f"D{i % 9 + 1}"})
    hatch = msp.add_hatch(color=3, dxfattribs={"layer": "A-HATCH"})
    hatch.paths.add_polyline_path([(x, y), (x + 800, y), (x + 800, y + 800), (x, y + 800)], is_closed=True)
    msp.add_point((x, y), dxfattribs={"layer": "A-POINT"})
    msp.add_solid([(x, y), (x + 100, y), (x, y + 100)], dxfattribs={"layer": "A-SOLID"})
    msp.add_linear_dim(base=(x, y - 500), p1=(x, y), p2=(x + w, y), dxfattribs={"layer": "A-DIM"}).render()
doc.saveas(out)
