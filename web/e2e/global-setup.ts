// Starts the native test host once for the whole run: the real dispatcher and the built page behind
// loopback HTTP. Its first stdout line is {"port": N, "token": "..."}.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";

export default async function globalSetup(): Promise<() => Promise<void>> {
  const exe = process.env.BRS_TESTHOST;
  if (!exe) {
    throw new Error(
      "BRS_TESTHOST is not set: the browser tests need the native test host. " +
        "Run them with `make test-e2e`, or set BRS_TESTHOST to the built brs_testhost executable.",
    );
  }

  // Fresh data, configuration and runtime folders: the tests never see a real user's data.
  const home = mkdtempSync(join(tmpdir(), "brs-e2e-"));
  const child = spawn(exe, [], {
    stdio: ["ignore", "pipe", "inherit"],
    env: {
      ...process.env,
      XDG_DATA_HOME: join(home, "data"),
      XDG_CONFIG_HOME: join(home, "config"),
      XDG_RUNTIME_DIR: join(home, "run"),
      XDG_CACHE_HOME: join(home, "cache"),
    },
  });

  const first = await new Promise<string>((resolve, reject) => {
    const lines = createInterface({ input: child.stdout! });
    const timer = setTimeout(() => reject(new Error(`${exe} printed no {port, token} line within 15 s`)), 15_000);
    lines.once("line", (line) => {
      clearTimeout(timer);
      resolve(line);
    });
    child.once("error", (e) => reject(new Error(`cannot start ${exe}: ${e.message}`)));
    child.once("exit", (code, signal) => reject(new Error(`${exe} ended before it was ready (${code ?? signal})`)));
  });

  let ready: { port?: unknown; token?: unknown };
  try {
    ready = JSON.parse(first);
  } catch {
    child.kill();
    throw new Error(`${exe} printed an unexpected first line: ${first}`);
  }
  if (typeof ready.port !== "number" || typeof ready.token !== "string") {
    child.kill();
    throw new Error(`${exe} printed an unexpected first line: ${first}`);
  }
  process.env.BRS_BASE_URL = `http://127.0.0.1:${ready.port}/`;
  process.env.BRS_TOKEN = ready.token;

  return async () => {
    if (child.exitCode === null) {
      const ended = new Promise((r) => child.once("exit", r));
      child.kill("SIGTERM");
      await ended;
    }
    rmSync(home, { recursive: true, force: true });
  };
}
