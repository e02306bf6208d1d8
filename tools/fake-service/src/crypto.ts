// Independent checks of what the program signs: Node's own Ed25519, SHA-256 and base64.
import { createHash, createPublicKey, randomBytes, verify } from "node:crypto";

export function sha256Hex(bytes: Buffer | string): string {
  return createHash("sha256").update(bytes).digest("hex");
}

export function base64url(bytes: Buffer): string {
  return bytes.toString("base64url");
}

export function token(prefix: string): string {
  return prefix + randomBytes(18).toString("base64url");
}

// Strict standard base64 with padding of exactly `size` bytes; null otherwise.
export function decodeBase64(text: string, size: number): Buffer | null {
  if (!/^[A-Za-z0-9+/]*={0,2}$/.test(text) || text.length % 4 !== 0) return null;
  const bytes = Buffer.from(text, "base64");
  if (bytes.length !== size || bytes.toString("base64") !== text) return null;
  return bytes;
}

export function signingString(method: string, path: string, timestamp: string, body: Buffer): string {
  return [method, path, timestamp, sha256Hex(body)].join("\n");
}

export function verifyEd25519(publicKey: Buffer, message: string, signature: Buffer): boolean {
  try {
    const key = createPublicKey({ key: { kty: "OKP", crv: "Ed25519", x: base64url(publicKey) }, format: "jwk" });
    return verify(null, Buffer.from(message, "utf8"), key, signature);
  } catch {
    return false;
  }
}

// RFC 7636 S256.
export function pkceMatches(verifier: string, challenge: string): boolean {
  if (!/^[A-Za-z0-9\-._~]{43,128}$/.test(verifier)) return false;
  return base64url(createHash("sha256").update(verifier, "ascii").digest()) === challenge;
}
