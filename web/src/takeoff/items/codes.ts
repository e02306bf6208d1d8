// Keeping an item code's definition (description, colour, marker) the same across the drawings of a
// project: checked 700 ms after the item list changes, passed to the stored documents of the other
// drawings and, through a window event, to a workspace that has one of them open.
import { translate } from "../../i18n";
import { parseDocument, type Meas, type TakeoffState } from "../document";
import { applyCodeDefinition, type CodeDefinition } from "../events";
import { checkDefinitions, codeKey, codeVariants, definitionsOf, defOf, type CodeDef } from "./codeDefs";

export const CODE_DEF_EVENT = "brs-takeoff-codedef";
export const CODE_CHECK_MS = 700;

export interface CodeDefDetail { key: string; code: string; def: CodeDefinition }

export interface OtherDrawing { key: string; name: string }

export interface CodeStore {
  load(key: string): Promise<string | null>;
  save(key: string, json: string): Promise<unknown>;
}

export interface CodeWatchOptions {
  key: string;
  /** The project's other drawings with their take-off keys. */
  others: () => readonly OtherDrawing[];
  store: CodeStore;
  notify: (message: string) => void;
  events?: EventTarget;
  delay?: number;
  now?: () => number;
}

interface Session {
  state: TakeoffState;
  subscribe(listener: () => void): () => void;
  change(next: Partial<TakeoffState>, undo: "m" | null): void;
}

async function othersMeas(opts: CodeWatchOptions): Promise<{ d: OtherDrawing; meas: Meas[]; doc: Record<string, unknown> }[]> {
  const out: { d: OtherDrawing; meas: Meas[]; doc: Record<string, unknown> }[] = [];
  for (const d of opts.others()) {
    if (d.key === opts.key) continue;
    const doc = parseDocument(await opts.store.load(d.key).catch(() => null));
    if (!doc || !Array.isArray(doc.meas)) continue;
    out.push({ d, doc, meas: doc.meas.filter((m): m is Meas => typeof m === "object" && m !== null && typeof (m as Meas).id === "string") });
  }
  return out;
}

const asDefinition = (d: CodeDef): CodeDefinition => ({ desc: d.desc, color: d.color, mk: d.mk, mks: d.mks });

/** Gives every item with the code the definition; an item that already has it (defaults counted) is left alone. */
function applyDef(meas: readonly Meas[], d: CodeDef): { meas: Meas[]; changed: number } {
  let changed = 0;
  const out = meas.map((m) => {
    const own = defOf(m);
    if (!own || codeKey(own.code) !== codeKey(d.code)) return m;
    if (own.desc === d.desc && own.color === d.color && own.mk === d.mk && own.mks === d.mks) return m;
    changed++;
    return { ...m, ...asDefinition(d) };
  });
  return { meas: out, changed };
}

/** Writes definitions into the other drawings' documents; answers the number of items changed. */
export async function passDefinitions(defs: readonly CodeDef[], opts: CodeWatchOptions): Promise<number> {
  if (!defs.length) return 0;
  let changed = 0;
  const target = opts.events ?? (typeof window !== "undefined" ? window : null);
  for (const o of await othersMeas(opts)) {
    let meas = o.meas;
    let n = 0;
    for (const d of defs) {
      const r = applyDef(meas, d);
      meas = r.meas;
      n += r.changed;
    }
    if (n === 0) continue;
    changed += n;
    await opts.store.save(o.d.key, JSON.stringify({ ...o.doc, meas, saved_at: (opts.now ?? Date.now)() }));
    for (const d of defs) target?.dispatchEvent(new CustomEvent<CodeDefDetail>(CODE_DEF_EVENT, { detail: { key: o.d.key, code: d.code, def: asDefinition(d) } }));
  }
  return changed;
}

/** Watches the session's items; answers the function that stops it. */
export function watchCodes(session: Session, opts: CodeWatchOptions): () => void {
  let seen = definitionsOf(session.state.meas);
  let lastMeas = session.state.meas;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let elsewhere = new Map<string, { def: CodeDef; name: string }>();
  let live = true;

  // The definitions of the other drawings, and the first report of differing ones.
  void othersMeas(opts).then((list) => {
    if (!live) return;
    const map = new Map<string, { def: CodeDef; name: string }>();
    for (const o of list) for (const m of o.meas) {
      const d = defOf(m);
      if (d && !map.has(codeKey(d.code))) map.set(codeKey(d.code), { def: d, name: o.d.name });
    }
    elsewhere = map;
    const differing = session.state.meas.filter((m) => {
      const d = defOf(m);
      const e = d ? map.get(codeKey(d.code)) : undefined;
      return d && e && (e.def.desc !== d.desc || e.def.color !== d.color || e.def.mk !== d.mk || e.def.mks !== d.mks);
    }).length;
    if (differing > 0) opts.notify(translate("{n} بنداً رمزها معرّف بغير هذا في مخططات أخرى من المشروع: وحّدها من «توحيد الرموز في المشروع…».", { n: differing }));
  }, () => undefined);

  const check = () => {
    timer = null;
    let from = "";
    const r = checkDefinitions(seen, session.state.meas, (code) => {
      const e = elsewhere.get(codeKey(code));
      if (e) from = e.name;
      return e?.def ?? null;
    });
    if (r.meas.some((m, i) => m !== session.state.meas[i])) {
      lastMeas = r.meas;
      session.change({ meas: r.meas }, null);
    }
    seen = definitionsOf(session.state.meas);
    lastMeas = session.state.meas;
    if (r.adopted > 0) opts.notify(from ? translate("أخذ {n} بنداً تعريف رمزه من «{d}».", { n: r.adopted, d: from }) : translate("أخذ {n} بنداً تعريف رمزه من بند آخر بالرمز نفسه.", { n: r.adopted }));
    for (const d of r.changed) elsewhere.set(codeKey(d.code), { def: d, name: "" });
    if (r.changed.length) {
      void passDefinitions(r.changed, opts).then((n) => {
        if (r.followed + n > 0) opts.notify(translate("تغيّر تعريف {n} بنداً بالرمز نفسه.", { n: r.followed + n }));
      }, () => undefined);
    }
  };
  const stop = session.subscribe(() => {
    if (session.state.meas === lastMeas) return;
    lastMeas = session.state.meas;
    if (timer) clearTimeout(timer);
    timer = setTimeout(check, opts.delay ?? CODE_CHECK_MS);
  });

  // A definition changed in another drawing of the project.
  const target = opts.events ?? (typeof window !== "undefined" ? window : null);
  const onDef = (e: Event) => {
    const detail = (e as CustomEvent<CodeDefDetail>).detail;
    if (!detail || detail.key !== opts.key || typeof detail.code !== "string") return;
    const r = applyCodeDefinition(session.state.meas, detail.code, detail.def ?? {});
    if (r.changed === 0) return;
    lastMeas = r.meas;
    session.change({ meas: r.meas }, null);
    seen = definitionsOf(session.state.meas);
    lastMeas = session.state.meas;
    opts.notify(translate("تغيّر تعريف {n} بنداً بالرمز نفسه.", { n: r.changed }));
  };
  target?.addEventListener(CODE_DEF_EVENT, onDef);
  return () => {
    live = false;
    if (timer) {
      clearTimeout(timer);
      check();
    }
    stop();
    target?.removeEventListener(CODE_DEF_EVENT, onDef);
  };
}

/** The variants of each code across this drawing and the others, for the unify dialog. */
export async function projectVariants(meas: readonly Meas[], name: string, opts: CodeWatchOptions) {
  const others = await othersMeas(opts);
  return codeVariants([{ name, meas }, ...others.map((o) => ({ name: o.d.name, meas: o.meas }))]);
}

/** Applies the chosen variant of each code here and in the other drawings. */
export async function unifyCodes(session: Session, chosen: readonly CodeDef[], opts: CodeWatchOptions): Promise<{ codes: number; items: number }> {
  let meas = session.state.meas;
  let here = 0;
  for (const d of chosen) {
    const r = applyDef(meas, d);
    meas = r.meas;
    here += r.changed;
  }
  if (here > 0) session.change({ meas }, "m");
  const there = await passDefinitions(chosen, opts);
  return { codes: chosen.length, items: here + there };
}
