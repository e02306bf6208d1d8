import { describe, expect, it } from "vitest";
import { drawingKeyOf, fileKey, isLegacyTakeoffKey, isProjectTakeoffKey, projectPart, takeoffKey, takeoffProjectPart } from "./keys";

describe("take-off keys", () => {
  it("takes the first 16 bytes of the SHA-256 of the file", async () => {
    // SHA-256("abc") = ba7816bf8f01cfea414140de5dae2223 b00361a396177a9cb410ff61f20015ad
    expect(await fileKey(new TextEncoder().encode("abc"))).toBe("ba7816bf8f01cfea414140de5dae2223");
  });

  it.each([
    ["a UUID loses its dashes", "3f2b8c1e-9a4d-4e7b-8c2a-1b2c3d4e5f60", "3f2b8c1e9a4d4e7b8c2a1b2c3d4e5f60"],
    ["a 32-digit file key stays as it is", "ba7816bf8f01cfea414140de5dae2223", "ba7816bf8f01cfea414140de5dae2223"],
  ])("%s", (_, id, part) => {
    expect(projectPart(id)).toBe(part);
  });

  it("hashes other ids with cyrb128 into 32 hex digits, the same every time", () => {
    const a = projectPart("p1");
    expect(a).toMatch(/^[0-9a-f]{32}$/);
    expect(projectPart("p1")).toBe(a);
    expect(projectPart("p2")).not.toBe(a);
    // Upper-case hex is not a UUID the program makes: it is hashed, not passed through.
    expect(projectPart("3F2B8C1E-9A4D-4E7B-8C2A-1B2C3D4E5F60")).not.toBe("3f2b8c1e9a4d4e7b8c2a1b2c3d4e5f60");
    expect(takeoffProjectPart).toBe(projectPart);
  });

  it("gives two projects using one drawing two keys with the same first 32 digits", () => {
    const drawing = "ba7816bf8f01cfea414140de5dae2223";
    const k1 = takeoffKey("3f2b8c1e-9a4d-4e7b-8c2a-1b2c3d4e5f60", drawing);
    const k2 = takeoffKey("sample-project", drawing);
    expect(k1).toBe(drawing + "3f2b8c1e9a4d4e7b8c2a1b2c3d4e5f60");
    expect(k2).toMatch(/^[0-9a-f]{64}$/);
    expect(k2.slice(0, 32)).toBe(drawing);
    expect(k1).not.toBe(k2);
    expect(drawingKeyOf(k2)).toBe(drawing);
  });

  it.each([
    ["ba7816bf8f01cfea414140de5dae2223", true, false],
    ["ba7816bf8f01cfea414140de5dae2223".repeat(2), false, true],
    ["BA7816BF8F01CFEA414140DE5DAE2223", false, false],
    ["ba7816bf8f01cfea414140de5dae222", false, false],
    [42, false, false],
  ])("%s: legacy %s, project %s", (key, legacy, proj) => {
    expect(isLegacyTakeoffKey(key)).toBe(legacy);
    expect(isProjectTakeoffKey(key)).toBe(proj);
  });
});
