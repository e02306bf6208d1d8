// Drawings the browser tests write with ezdxf.

// Three named rooms in millimetres (20 + 12 + 40 m²), each an outline with its name in the middle; the
// script's document is doc and its model space msp.
export const THREE_ROOMS = `
msp = doc.modelspace()
def room(x, y, w, h, name):
    msp.add_lwpolyline([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], close=True, dxfattribs={"layer": "A-AREA"})
    msp.add_text(name, dxfattribs={"layer": "A-TEXT", "height": 250}).set_placement((x + w / 2, y + h / 2))
room(0, 0, 5000, 4000, "Bedroom")
room(5000, 0, 3000, 4000, "Kitchen")
room(0, 4000, 8000, 5000, "Living")
`;

// Four named rooms in millimetres (20 + 12 + 40 + 4 = 76 m²), three door blocks, two window blocks.
export const DXF_SCRIPT = `
import sys, ezdxf
doc = ezdxf.new("R2010")
doc.header["$INSUNITS"] = 4
door = doc.blocks.new("DOOR-90")
door.add_line((0, 0), (900, 0))
door.add_arc((0, 0), 900, 0, 90)
win = doc.blocks.new("WIN-1200")
win.add_line((0, 0), (1200, 0))
win.add_line((0, 100), (1200, 100))
${THREE_ROOMS}room(8000, 0, 2000, 2000, "Bath")
for i in range(3):
    msp.add_blockref("DOOR-90", (i * 1500 + 500, 0), dxfattribs={"layer": "A-DOOR"})
for i in range(2):
    msp.add_blockref("WIN-1200", (i * 3000 + 1000, 9000), dxfattribs={"layer": "A-GLAZING"})
doc.saveas(sys.argv[1])
`;
