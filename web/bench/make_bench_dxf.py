"""Writes a benchmark plan of about SIZE_MB megabytes with ezdxf: python3 make_bench_dxf.py OUT SIZE_MB."""
import random
import sys

import ezdxf

out, size_mb = sys.argv[1], float(sys.argv[2])
random.seed(7)
doc = ezdxf.new("R2010")
doc.header["$INSUNITS"] = 4
for name in ("DOOR-90", "WIN-120", "CHAIR", "WC", "COLUMN-30"):
    b = doc.blocks.new(name)
    b.add_line((0, 0), (900, 0))
    b.add_arc((0, 0), 900, 0, 90)
    b.add_circle((450, 450), 100)
msp = doc.modelspace()
layers = [f"A-LAYER-{i:02d}" for i in range(20)]
ROOMS = ["Bedroom", "Kitchen", "Living", "Bath", "Majlis", "Store", "Corridor", "Office"]
BLOCKS = ["DOOR-90", "WIN-120", "CHAIR", "WC", "COLUMN-30"]
# about 1 kB of DXF per cell
cells = int(size_mb * 1_000_000 / 1010)
per_row = max(1, int(cells ** 0.5))
for i in range(cells):
    x, y = (i % per_row) * 6000.0, (i // per_row) * 5000.0
    w, h = 3000 + random.random() * 2000, 2500 + random.random() * 2000
    msp.add_lwpolyline([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], close=True, dxfattribs={"layer": "A-AREA"})
    name = random.choice(ROOMS) + " " + random.choice("ABCDEFGHJKLMNPQRSTUVWXYZ") + random.choice("ABCDEFGHJKLMNPQRSTUVWXYZ")
    msp.add_text(name, dxfattribs={"layer": "A-TEXT", "height": 250}).set_placement((x + w / 2, y + h / 2))
    msp.add_mtext("\\A1;Finish\\PTile 60x60", dxfattribs={"layer": "A-NOTE", "char_height": 150, "insert": (x + 200, y + 200)})
    layer = layers[i % 20]
    msp.add_line((x, y), (x + w, y), dxfattribs={"layer": layer})
    msp.add_line((x, y + h), (x + w, y + h), dxfattribs={"layer": "A-WALL"})
    msp.add_blockref(BLOCKS[i % 5], (x + 100, y + 100), dxfattribs={"layer": layer})
doc.saveas(out)
