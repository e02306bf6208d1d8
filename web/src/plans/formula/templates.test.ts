import { describe, expect, it } from "vitest";
import { BUILTIN_TEMPLATES, builtinTemplate, templateForDivision } from "./builtins";
import { copyTemplate, newCustomTemplate, newField, newOutput } from "./custom";
import { checkTemplate, evaluateTemplate, fieldValues, mostlyElongated, sizeLabel, type QtyTemplate } from "./templates";
import { importedMessage, mergeTemplates, readTemplatesFile, TemplatesFileError, writeTemplatesFile } from "./templatesFile";

const tpl = (outs: QtyTemplate["outs"], kind: QtyTemplate["kind"] = "length"): QtyTemplate => ({
  id: "c:t", label: "t", kind, fields: [{ k: "h", label: "h", unit: "m", def: 3 }], outs,
});

describe("template evaluation", () => {
  it("bills outputs in order, refuses later and failed outputs, and never bills a negative", () => {
    const rows = evaluateTemplate(tpl([
      { k: "a", name: "جدار {h} م", unit: "م²", f: "ط * h" },
      { k: "b", name: "يسبق", unit: "م²", f: "c + 1" },
      { k: "c", name: "c", unit: "م²", f: "a - 100" },
      { k: "d", name: "d", unit: "م²", f: "zz" },
      { k: "e", name: "e", unit: "م²", f: "d * 2" },
      { k: "g", name: "g", unit: "م", f: "a - 100", aux: true },
      { k: "i", name: "i", unit: "م", f: "L / 3" },
    ]), { len: 10 });
    expect(rows[0]).toEqual({ k: "a", name: "جدار 3 م", unit: "م²", qty: 30, note: "10 × 3" });
    expect(rows[1]).toMatchObject({ qty: 0, note: "", err: "الناتج «c» معرّف بعد هذا السطر، ولا يُستعمل إلا ما فوقه", at: 0 });
    expect(rows[2]).toMatchObject({ qty: 0, note: "30 − 100" });
    expect(rows[3]).toMatchObject({ err: "اسم غير معروف «zz»", at: 0 });
    expect(rows[4]).toMatchObject({ err: "الناتج «d» فيه خطأ" });
    expect(rows[5]).toMatchObject({ qty: -70, aux: true });
    expect(rows[6]).toMatchObject({ qty: 3.33, note: "10 ÷ 3" });
  });

  it("offers only the measurement letters of the template's kind", () => {
    const [area] = evaluateTemplate(tpl([{ k: "x", name: "x", unit: "", f: "A + P" }], "area"), { area: 20, per: 18 });
    expect(area.qty).toBe(38);
    const [len] = evaluateTemplate(tpl([{ k: "x", name: "x", unit: "", f: "م" }], "length"), { area: 20 });
    expect(len.err).toBe("اسم غير معروف «م»");
    const [absent] = evaluateTemplate(tpl([{ k: "x", name: "x", unit: "", f: "ب + 1" }]), {});
    expect(absent.qty).toBe(1);
  });

  it("counts field values that are not positive numbers as 0 and falls back to defaults", () => {
    const t = tpl([{ k: "x", name: "x", unit: "", f: "h * 2" }]);
    expect(evaluateTemplate(t, {}, { h: -4 })[0].qty).toBe(0);
    expect(evaluateTemplate(t, {}, { h: 5 })[0].qty).toBe(10);
    expect(evaluateTemplate(t, {}, JSON.parse('{"__proto__": {"h": 9}}'))[0].qty).toBe(6);
    expect(fieldValues(t, { h: "7" })).toEqual(new Map([["h", 3]]));
  });

  it("evaluates every built-in without problems and bills the opening size", () => {
    for (const t of BUILTIN_TEMPLATES) expect(checkTemplate(t)).toEqual([]);
    const opening = builtinTemplate("opening")!;
    const rows = evaluateTemplate(opening, { q: 4 }, { w: 100, h: 200 });
    expect(rows.map((r) => [r.k, r.qty])).toEqual([["area", 8], ["frame", 20]]);
    expect(sizeLabel(opening, fieldValues(opening, { w: 100 }))).toBe("100×210 سم");
    expect(sizeLabel(builtinTemplate("stair")!, new Map())).toBe("");
    const layers = evaluateTemplate(builtinTemplate("layers")!, { q: 50 });
    expect(layers.map((r) => r.name)).toContain("أسفلت رابط سماكة 7 سم");
    expect(layers.at(-1)).toMatchObject({ name: "طبقة أساس مساعد", qty: 10 });
  });

  it("lists invalid and duplicate keys and failing outputs", () => {
    const t: QtyTemplate = {
      id: "c:x", label: "x", kind: "count",
      fields: [{ k: "1a", label: "", unit: "", def: 1 }, { k: "w", label: "", unit: "", def: 1 }],
      outs: [{ k: "w", name: "", unit: "", f: "1" }, { k: "o", name: "ناتج", unit: "", f: "ط" }],
    };
    expect(checkTemplate(t)).toEqual(["مفتاح غير صالح «1a»", "مفتاح مكرر «w»", "ناتج: اسم غير معروف «ط»"]);
  });
});

it.each([
  ["درج", "stair"], [" أبواب ", "opening"], ["نوافذ ألمنيوم", "opening"], ["خزانات أرضية", "box"], ["مسابح", "box"],
  ["صفايات وتفتيش", "manhole"], ["مناهل", "manhole"], ["عزل", "upturn"], ["أسفلت الطرق", "layers"],
  ["عزل مائي", undefined], ["أبواب خشب", undefined],
])("templateForDivision(%s) = %s", (name, want) => {
  expect(templateForDivision(name)).toBe(want);
});

it("tells a stair drawn as lines by its elongated shapes", () => {
  const box = (w: number, h: number) => ({ box: { x0: 0, y0: 0, x1: w, y1: h } });
  expect(mostlyElongated([box(70, 10), box(10, 0), box(5, 5)])).toBe(true);
  expect(mostlyElongated([box(70, 10), box(5, 5)])).toBe(false);
  expect(mostlyElongated([])).toBe(false);
});

describe("editor helpers", () => {
  it("starts a wall-finish template in either language that checks clean", () => {
    for (const lang of ["ar", "en"] as const) {
      const t = newCustomTemplate(lang, 5);
      expect(t.id).toMatch(/^c:/);
      expect(checkTemplate(t)).toEqual([]);
      const rows = evaluateTemplate(t, { len: 10, doors: 1 });
      expect(rows.map((r) => r.qty)).toEqual([28.11, 28.11, 9.1]);
    }
    expect(newCustomTemplate("ar").outs.map((o) => o.k)).toEqual(["ل", "د", "و"]);
  });

  it("adds fields and outputs under free keys and copies under a new id", () => {
    const t = newCustomTemplate("en");
    t.fields.push({ ...newField(t, "en") });
    expect(newField(t, "en").k).toBe("F2");
    expect(newOutput(t, "ar")).toEqual({ k: "ن_1", name: "ناتج", unit: "م²", f: "ك" });
    const c = copyTemplate(t);
    expect(c.id).not.toBe(t.id);
    expect(c.outs).toEqual(t.outs);
    expect(c.outs).not.toBe(t.outs);
  });
});

describe("templates file", () => {
  it("round-trips custom templates", () => {
    const t = newCustomTemplate("ar", 1700000000000);
    const opening = { ...builtinTemplate("opening")!, id: "c:op", rev: 1 };
    const text = writeTemplatesFile([t, opening]);
    expect(JSON.parse(text)).toMatchObject({ kind: "brisotane-qty-templates", v: 1 });
    expect(text).toContain('\n  "kind"');
    expect(readTemplatesFile(text)).toEqual([t, opening]);
  });

  it("prefixes ids, normalises values, drops bad templates and keeps names off prototypes", () => {
    const file = JSON.stringify({
      kind: "brisotane-qty-templates", v: 1, templates: [
        { id: "wall", kind: "length", label: "", fields: [{ k: "__proto__", label: 5, unit: "م", def: "x", step: 2 }],
          outs: [{ k: "constructor", name: "n".repeat(300), unit: "م", f: "__proto__ * 2", aux: "yes" }], bill: "all" },
        { id: 7, kind: "length", fields: [], outs: [] },
        { id: "k", kind: "volume", fields: [], outs: [] },
        { id: "bad", kind: "area", fields: [{ k: "1x" }], outs: [] },
        { id: "c:n", kind: "count", fields: {}, outs: [] },
      ],
    });
    const [wall, ...rest] = readTemplatesFile(file);
    expect(rest).toEqual([]);
    expect(wall).toEqual({
      id: "c:wall", label: "قالب", kind: "length",
      fields: [{ k: "__proto__", label: "", unit: "م", def: 0, step: 2 }],
      outs: [{ k: "constructor", name: "n".repeat(200), unit: "م", f: "__proto__ * 2" }],
    });
    // A field named "__proto__" is an ordinary name: its stored value is used, and it feeds the output.
    const [row] = evaluateTemplate(wall, {}, JSON.parse('{"__proto__": 4}'));
    expect(row).toMatchObject({ k: "constructor", qty: 8, note: "4 × 2" });
  });

  it("reports nothing new when the same file is imported twice", () => {
    const file = JSON.stringify({ kind: "brisotane-qty-templates", v: 1, templates: [
      { id: "wall", label: "جدار", kind: "length", fields: [], outs: [{ k: "a", name: "a", unit: "م²", f: "L" }] },
    ] });
    const first = mergeTemplates([], readTemplatesFile(file));
    expect([first.added, first.updated, first.list[0].id]).toEqual([1, 0, "c:wall"]);
    const again = mergeTemplates(first.list, readTemplatesFile(file));
    expect([again.added, again.updated]).toEqual([0, 0]);
    const newer = mergeTemplates(first.list, [{ ...first.list[0], label: "جديد", rev: 10 }]);
    expect([newer.added, newer.updated, newer.list[0].label]).toEqual([0, 1, "جديد"]);
    expect(importedMessage(newer)).toBe("استُورد 0 وحُدِّث 1.");
  });

  it.each([
    ["not json", "الملف ليس ملف قوالب كميات."],
    ['{"kind": "other", "templates": []}', "الملف لا يحوي قائمة قوالب كميات."],
    ['{"kind": "brisotane-qty-templates"}', "الملف لا يحوي قائمة قوالب كميات."],
  ])("refuses %s", (text, message) => {
    expect(() => readTemplatesFile(text)).toThrow(new TemplatesFileError(message));
  });
});
