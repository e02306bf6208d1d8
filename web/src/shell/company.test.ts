import { expect, it } from "vitest";
import { defaultView } from "./company";

it.each([
  [{ id: "a" }, null, "price"],
  [{ id: "a", qtyStage: { status: "draft" } }, null, "qty"],
  [{ id: "a", qtyStage: { status: "ready" } }, null, "price"],
  [{ id: "a", qtyStage: { status: "draft" } }, '{"a":"quote"}', "quote"],
  [{ id: "a" }, '{"b":"qty"}', "price"],
  [{ id: "a" }, '{"a":"other"}', "price"],
  [{ id: "a" }, "not json", "price"],
])("project %j with remembered views %s opens on %s", (p, stored, view) => expect(defaultView(p, stored)).toBe(view));
