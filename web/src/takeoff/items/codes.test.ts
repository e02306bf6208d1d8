import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { emptyState, type Meas } from "../document";
import { memoryTakeoffs } from "../testing";
import { CODE_DEF_EVENT, projectVariants, unifyCodes, watchCodes, type CodeWatchOptions } from "./codes";
import { FakeSession as Session } from "./testing";


const item = (id: string, extra: Partial<Meas>): Meas => ({ id, name: id, kind: "count", ...extra });
const doc = (meas: Meas[]) => JSON.stringify({ v: 1, meas, scales: { 1: 50 }, saved_at: 1 });
const flush = () => vi.advanceTimersByTimeAsync(0);

let store: ReturnType<typeof memoryTakeoffs>;
let events: EventTarget;
let notices: string[];
const opts = (): CodeWatchOptions => ({ key: "here", others: () => [{ key: "here", name: "هنا" }, { key: "b", name: "الدور الأول" }], store, notify: (m) => notices.push(m), events, now: () => 5 });

beforeEach(() => {
  vi.useFakeTimers();
  store = memoryTakeoffs({ b: doc([item("x", { code: "D1", color: "#111111" }), item("y", { code: "W1", color: "#333333" })]) });
  events = new EventTarget();
  notices = [];
});
afterEach(() => vi.useRealTimers());

describe("code definitions across the project", () => {
  it("a colour change of D1 recolours D1 items here and in the project's other drawings", async () => {
    const session = new Session({ ...emptyState(), meas: [item("a", { code: "D1", color: "#111111" }), item("c", { code: "d1", color: "#111111" })] });
    const heard: unknown[] = [];
    events.addEventListener(CODE_DEF_EVENT, (e) => heard.push((e as CustomEvent).detail));
    const stop = watchCodes(session, opts());
    await flush();
    session.change({ meas: session.state.meas.map((m) => (m.id === "a" ? { ...m, color: "#aa0000" } : m)) });
    await vi.advanceTimersByTimeAsync(699);
    expect(session.state.meas[1]!.color).toBe("#111111");
    await vi.advanceTimersByTimeAsync(1);
    expect(session.state.meas.map((m) => m.color)).toEqual(["#aa0000", "#aa0000"]);
    const other = JSON.parse(store.docs.get("b")!) as { meas: Meas[]; scales: unknown; saved_at: number };
    expect(other.meas.map((m) => m.color)).toEqual(["#aa0000", "#333333"]);
    expect(other).toMatchObject({ scales: { 1: 50 }, saved_at: 5 });
    expect(heard).toEqual([{ key: "b", code: "D1", def: { desc: "", color: "#aa0000", mk: "sq", mks: "m" } }]);
    expect(notices.at(-1)).toMatch(/^تغيّر تعريف بندين|^تغيّر تعريف .* بالرمز نفسه\.$/);
    stop();
  });

  it("an item given a code used in another drawing takes that drawing's definition, and says where from", async () => {
    const session = new Session({ ...emptyState(), meas: [item("a", {})] });
    const stop = watchCodes(session, opts());
    await flush();
    session.change({ meas: [{ ...session.state.meas[0]!, code: "W1" }] });
    await vi.advanceTimersByTimeAsync(700);
    expect(session.state.meas[0]).toMatchObject({ code: "W1", color: "#333333" });
    expect(notices.at(-1)).toContain("الدور الأول");
    stop();
  });

  it("reports differing definitions at opening and takes a definition sent by another drawing", async () => {
    const session = new Session({ ...emptyState(), meas: [item("a", { code: "D1", color: "#222222" }), item("b", { code: "Z" })] });
    const stop = watchCodes(session, opts());
    await flush();
    expect(notices[0]).toMatch(/توحيد الرموز في المشروع/);
    events.dispatchEvent(new CustomEvent(CODE_DEF_EVENT, { detail: { key: "here", code: "z ", def: { desc: "باب", color: "#00ff00" } } }));
    expect(session.state.meas[1]).toMatchObject({ desc: "باب", color: "#00ff00" });
    events.dispatchEvent(new CustomEvent(CODE_DEF_EVENT, { detail: { key: "elsewhere", code: "D1", def: { color: "#000000" } } }));
    expect(session.state.meas[0]!.color).toBe("#222222");
    stop();
  });

  it("unifies the chosen variants everywhere", async () => {
    const session = new Session({ ...emptyState(), meas: [item("a", { code: "D1", color: "#222222" })] });
    const variants = await projectVariants(session.state.meas, "هنا", opts());
    expect(variants.map((v) => [v.code, v.variants.length])).toEqual([["D1", 2]]);
    const chosen = variants[0]!.variants.find((v) => v.def.color === "#222222")!.def;
    expect(await unifyCodes(session, [chosen], opts())).toEqual({ codes: 1, items: 1 });
    expect((JSON.parse(store.docs.get("b")!) as { meas: Meas[] }).meas[0]!.color).toBe("#222222");
  });
});
