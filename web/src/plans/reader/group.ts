// Per-room proposals of one kind merged by room type: ten bedrooms give one line with its breakdown.
import type { Room } from "../cad/facts";
import type { Proposal } from "./neutral";

const PLACEHOLDER = "\u0000room\u0000";
export function cleanRoomType(name: string): string {
  return name
    .replace(/\s*\([^()]*\)\s*$/, "")
    .replace(/_/g, " ")
    .split(/\s+/)
    .filter((w) => w && !/\d/.test(w))
    .join(" ")
    .replace(/[.\-]+$/, "")
    .trim();
}

export function groupByRoomType(proposals: Proposal[], rooms: Room[]): Proposal[] {
  const groups = new Map<string, { members: { p: Proposal; room: Room }[]; template: string; type: string }>();
  const order: (Proposal | string)[] = [];
  for (const p of proposals) {
    const m = /^room(\d+)-(.+)$/.exec(p.key);
    const room = m ? rooms[Number(m[1]) - 1] : undefined;
    if (!m || !room || !room.name || !p.description.includes(room.name)) {
      order.push(p);
      continue;
    }
    const template = p.description.split(room.name).join(PLACEHOLDER);
    const type = cleanRoomType(room.name);
    const key = [m[2], template, p.unit ?? "", p.code ?? "", type].join("\u0001");
    let g = groups.get(key);
    if (!g) {
      groups.set(key, (g = { members: [], template, type }));
      order.push(key);
    }
    g.members.push({ p, room });
  }
  const out: Proposal[] = [];
  for (const item of order) {
    if (typeof item !== "string") {
      out.push(item);
      continue;
    }
    const g = groups.get(item)!;
    if (g.members.length < 2) {
      out.push(g.members[0].p);
      continue;
    }
    const first = g.members[0].p;
    const qty = Math.round(g.members.reduce((a, m) => a + (m.p.qty ?? 0), 0) * 100 + 1e-7) / 100;
    const confidences = g.members.map((m) => m.p.confidence).filter((c): c is number => typeof c === "number");
    const merged: Proposal = {
      ...first,
      key: `${first.key}-g`,
      qty,
      description: `${g.template.split(PLACEHOLDER).join(g.type || g.members[0].room.name)} (${g.members.length})`,
      basis: g.members.map((m) => `${m.room.name}: ${m.p.qty ?? 0}`).join("، "),
    };
    if (confidences.length) merged.confidence = Math.min(...confidences);
    out.push(merged);
  }
  return out;
}
