// Runs inside Chromium for the canvas benchmark: the measuring hook and its overlay as the workspace
// mounts them, a pointer moving with a length being drawn over 200 and over 20,000 shapes, and wheel
// zooms on a sheet of 300,000 line segments.
import { Profiler, useState } from "react";
import { createRoot } from "react-dom/client";
import { openPdf } from "../src/plans/pdf/document";
import { renderPage } from "../src/plans/pdf/render";
import { pageSegments } from "../src/plans/vectors";
import type { PdfDoc } from "../src/plans/pdf";
import { toPage, wheelFactor, zoomAt, type View } from "../src/takeoff/canvasRules";
import type { Meas } from "../src/takeoff/document";
import { TakeoffSession } from "../src/takeoff/session";
import { memoryTakeoffs } from "../src/takeoff/testing";
import { useMeasure, type Measure } from "../src/takeoff/measure/useMeasure";

const W = 1200, H = 800;
const sheet = { width: 2384, height: 1684 };
const profile = { shapes: 0 };

function items(shapes: number): Meas[] {
  const out: Meas[] = [];
  for (let i = 0; i < shapes / 10; i++) {
    const areas = [];
    for (let k = 0; k < 10; k++) {
      const n = i * 10 + k, x = (n * 37) % 2300, y = ((n * 53) % 1600) + 10;
      areas.push({ page: 1, poly: [[x, y], [x + 30, y], [x + 30, y + 20], [x, y + 20]] });
    }
    out.push({ id: `m${i}`, name: `مساحة ${i + 1}`, kind: "area", color: "#2563eb", areas });
  }
  return out;
}

function Harness({ session, doc, image, out }: { session: TakeoffSession; doc: PdfDoc; image: string | null; out: { m: Measure | null } }) {
  const [view, setView] = useState<View>({ zoom: 0.5, cx: sheet.width / 2, cy: sheet.height / 2 });
  const m = useMeasure({
    session, doc, page: 1, sheet, view, rot: 0, viewSize: { w: W, h: H }, scale: 100, setView,
    fitView: () => undefined, rotateLeft: () => undefined, notify: () => undefined,
  });
  out.m = m;
  const transform = `translate(${W / 2}px, ${H / 2}px) scale(${view.zoom}) translate(${-view.cx}px, ${-view.cy}px)`;
  return (
    <div id="canvas" style={{ width: W, height: H, position: "relative", overflow: "hidden" }}
      onPointerMove={(e) => { const r = e.currentTarget.getBoundingClientRect(); m.move(toPage(view, 0, W, H, e.clientX - r.left, e.clientY - r.top)); }}
      onWheel={(e) => { const r = e.currentTarget.getBoundingClientRect(); setView((v) => zoomAt(v, 0, W, H, wheelFactor(e.deltaY, e.deltaMode, e.ctrlKey), e.clientX - r.left, e.clientY - r.top)); }}>
      <div style={{ width: sheet.width, height: sheet.height, transform, transformOrigin: "0 0", position: "absolute" }}>
        {image && <img src={image} alt="" width={sheet.width} height={sheet.height} />}
        <Profiler id="overlay" onRender={(_id, _phase, actual) => { profile.shapes += actual; }}>
          <div style={{ position: "absolute", inset: 0 }}>{m.overlay}</div>
        </Profiler>
      </div>
    </div>
  );
}

// The work of one event: React's render and commit, then the style and layout of the page.
async function settle(): Promise<void> {
  await new Promise((r) => setTimeout(r, 0));
  await new Promise((r) => setTimeout(r, 0));
  void document.body.getBoundingClientRect();
}

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;

async function mount(doc: PdfDoc, meas: Meas[], image: string | null) {
  const host = document.getElementById("root")!;
  const root = createRoot(host);
  const session = await TakeoffSession.open({ key: null, store: memoryTakeoffs(), drawing: { pages: [1], layers: [], page: 1 } });
  session.change({ meas }, null);
  const out: { m: Measure | null } = { m: null };
  root.render(<Harness session={session} doc={doc} image={image} out={out} />);
  for (let i = 0; i < 50 && !out.m; i++) await settle();
  await new Promise((r) => setTimeout(r, 300));
  return { root, out };
}

async function pointerMoves(doc: PdfDoc, shapes: number): Promise<number> {
  const { root, out } = await mount(doc, items(shapes), null);
  const el = document.getElementById("canvas")!;
  const r = el.getBoundingClientRect();
  out.m!.setTool("line");
  await settle();
  out.m!.down([100, 100], { button: 0, shiftKey: false });
  await settle();
  const times: number[] = [];
  for (let i = 0; i < 60; i++) {
    const t0 = performance.now();
    el.dispatchEvent(new PointerEvent("pointermove", { bubbles: true, clientX: r.left + 200 + (i % 30) * 17, clientY: r.top + 150 + (i % 7) * 23 }));
    await settle();
    times.push(performance.now() - t0);
    // The next move comes after the browser has painted this one.
    await new Promise((res) => requestAnimationFrame(() => requestAnimationFrame(res)));
  }
  root.unmount();
  return median(times.slice(10));
}

async function wheelZooms(doc: PdfDoc, image: string): Promise<{ frame: number; shapes: number }> {
  const { root } = await mount(doc, items(2000), image);
  const el = document.getElementById("canvas")!;
  const r = el.getBoundingClientRect();
  const frames: number[] = [], layer: number[] = [];
  for (let i = 0; i < 40; i++) {
    profile.shapes = 0;
    const t0 = performance.now();
    el.dispatchEvent(new WheelEvent("wheel", { bubbles: true, cancelable: true, clientX: r.left + 600, clientY: r.top + 400, deltaY: i % 2 ? 100 : -100 }));
    await settle();
    frames.push(performance.now() - t0);
    await new Promise((res) => requestAnimationFrame(() => requestAnimationFrame(res)));
    layer.push(profile.shapes);
  }
  root.unmount();
  return { frame: median(frames.slice(5)), shapes: median(layer.slice(5)) };
}

async function runBench(dense: string): Promise<{ small: number; large: number; zoom: { frame: number; shapes: number }; segments: number }> {
  const doc = await openPdf(Uint8Array.from(atob(dense), (c) => c.charCodeAt(0)));
  const segments = (await pageSegments(doc, 1)).length;
  const image = (await renderPage(doc, 1, 3000)).toDataURL("image/jpeg", 0.9);
  const small = await pointerMoves(doc, 200);
  const large = await pointerMoves(doc, 20_000);
  const zoom = await wheelZooms(doc, image);
  return { small, large, zoom, segments };
}

(window as unknown as { runBench: typeof runBench; benchReady: boolean }).runBench = runBench;
(window as unknown as { benchReady: boolean }).benchReady = true;
