// Drawings for the counting tests, written by ezdxf: four WC blocks in a 12 x 8 m plan, in metres.
export const WC_DXF_SCRIPT = `
import sys, ezdxf
doc = ezdxf.new("R2000", setup=False)
doc.header["$INSUNITS"] = 6
doc.layers.add("A-WALL")
doc.layers.add("P-FIXT")
wc = doc.blocks.new("WC")
wc.add_lwpolyline([(0, 0), (0.4, 0), (0.4, 0.7), (0, 0.7)], close=True)
wc.add_circle((0.2, 0.45), 0.15)
msp = doc.modelspace()
msp.add_lwpolyline([(0, 0), (12, 0), (12, 8), (0, 8)], close=True, dxfattribs={"layer": "A-WALL"})
for x in (1, 3, 5, 7):
    msp.add_blockref("WC", (x, 1), dxfattribs={"layer": "P-FIXT"})
doc.saveas(sys.argv[1])
`;
