// Starts the native test host once for the whole run: the real dispatcher and the built page behind
// loopback HTTP. Its first stdout line is {"port": N, "token": "..."}. The host talks to the fake
// online service (built beside it) and is signed in there before the tests, since the page shows its
// screens only inside an account.
import { spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { createInterface } from "node:readline";
import { signInDirectly } from "./service";

async function startFakeService(exe: string): Promise<{ child: ChildProcess; origin: string }> {
  const script = process.env.BRS_FAKE_SERVICE ?? join(dirname(exe), "fake-service", "server.js");
  // Its standard input stays open: the stand-in ends when the run closes it.
  const child = spawn(process.execPath, [script, "--port", "0"], { stdio: ["pipe", "pipe", "inherit"] });
  const line = await new Promise<string>((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`${script} printed no port within 15 s`)), 15_000);
    createInterface({ input: child.stdout! }).once("line", (l) => { clearTimeout(timer); resolve(l); });
    child.once("error", (e) => reject(new Error(`cannot start ${script}: ${e.message}`)));
    child.once("exit", (code) => reject(new Error(`${script} ended before it was ready (${code})`)));
  });
  const port = /^listening (\d+)$/.exec(line)?.[1];
  if (!port) {
    child.kill();
    throw new Error(`${script} printed an unexpected first line: ${line}`);
  }
  return { child, origin: `http://127.0.0.1:${port}` };
}

export default async function globalSetup(): Promise<() => Promise<void>> {
  const exe = process.env.BRS_TESTHOST;
  if (!exe) {
    throw new Error(
      "BRS_TESTHOST is not set: the browser tests need the native test host. " +
        "Run them with `make test-e2e`, or set BRS_TESTHOST to the built brs_testhost executable.",
    );
  }

  const service = await startFakeService(exe);
  process.env.BRS_FAKE_ORIGIN = service.origin;

  // Fresh data, configuration and runtime folders: the tests never see a real user's data.
  const home = mkdtempSync(join(tmpdir(), "brs-e2e-"));
  // Tests that plant damaged files look for them under the host's data folder.
  process.env.BRS_E2E_DATA = join(home, "data");
  const child = spawn(exe, [], {
    stdio: ["ignore", "pipe", "inherit"],
    env: {
      ...process.env,
      BRS_SERVICE_ORIGIN: service.origin,
      XDG_DATA_HOME: join(home, "data"),
      XDG_CONFIG_HOME: join(home, "config"),
      XDG_RUNTIME_DIR: join(home, "run"),
      XDG_CACHE_HOME: join(home, "cache"),
      // DWG drawings go through a stand-in of LibreDWG's converter that writes the DXF they carry.
      BRS_TEST_DWG_CONVERTER: join(dirname(fileURLToPath(import.meta.url)), "plans", "dwg2dxf"),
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
  try {
    await signInDirectly(process.env.BRS_BASE_URL);
  } catch (e) {
    child.kill();
    service.child.kill();
    throw e;
  }

  return async () => {
    if (child.exitCode === null) {
      const ended = new Promise((r) => child.once("exit", r));
      child.kill("SIGTERM");
      await ended;
    }
    service.child.stdin?.end();
    rmSync(home, { recursive: true, force: true });
  };
}
