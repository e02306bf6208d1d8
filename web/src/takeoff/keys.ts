// Take-off keys: a drawing's file key joined with the project it is measured in, so that two
// projects using the same drawing keep their own measurements. 32-digit keys are the older
// per-drawing keys.

const HEX32 = /^[0-9a-f]{32}$/;
const HEX64 = /^[0-9a-f]{64}$/;

function hex(bytes: Uint8Array): string {
  let out = "";
  for (const b of bytes) out += b.toString(16).padStart(2, "0");
  return out;
}

/** The first 16 bytes of the SHA-256 of the drawing's bytes, as 32 lower-case hex digits. */
export async function fileKey(bytes: Uint8Array | ArrayBuffer): Promise<string> {
  const data = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", data as BufferSource));
  return hex(digest.subarray(0, 16));
}

// The published cyrb128 hash: four 32-bit lanes mixed per UTF-16 code unit.
function cyrb128(text: string): [number, number, number, number] {
  let h1 = 1779033703, h2 = 3144134277, h3 = 1013904242, h4 = 2773480762;
  for (let i = 0; i < text.length; i++) {
    const k = text.charCodeAt(i);
    h1 = h2 ^ Math.imul(h1 ^ k, 597399067);
    h2 = h3 ^ Math.imul(h2 ^ k, 2869860233);
    h3 = h4 ^ Math.imul(h3 ^ k, 951274213);
    h4 = h1 ^ Math.imul(h4 ^ k, 2716044179);
  }
  h1 = Math.imul(h3 ^ (h1 >>> 18), 597399067);
  h2 = Math.imul(h4 ^ (h2 >>> 22), 2869860233);
  h3 = Math.imul(h1 ^ (h3 >>> 17), 951274213);
  h4 = Math.imul(h2 ^ (h4 >>> 19), 2716044179);
  h1 ^= h2 ^ h3 ^ h4;
  h2 ^= h1;
  h3 ^= h1;
  h4 ^= h1;
  return [h1 >>> 0, h2 >>> 0, h3 >>> 0, h4 >>> 0];
}

/** 32 hex digits for an id: a UUID without its dashes, else the cyrb128 of the id's text. */
export function projectPart(id: string): string {
  const bare = String(id).replace(/-/g, "");
  if (HEX32.test(bare)) return bare;
  return cyrb128(String(id)).map((lane) => lane.toString(16).padStart(8, "0")).join("");
}

export const takeoffProjectPart = projectPart;

/** The take-off key of a drawing in a project: 64 hex digits. */
export function takeoffKey(projectId: string, drawingKey: string): string {
  return projectPart(drawingKey) + projectPart(projectId);
}

export function isLegacyTakeoffKey(key: unknown): key is string {
  return typeof key === "string" && HEX32.test(key);
}

export function isProjectTakeoffKey(key: unknown): key is string {
  return typeof key === "string" && HEX64.test(key);
}

/** The drawing's file key inside a take-off key (a project key carries it in its first 32 digits). */
export function drawingKeyOf(key: string): string {
  return isProjectTakeoffKey(key) ? key.slice(0, 32) : key;
}
