// Everything the stand-in remembers: accounts, devices, codes, tokens, jobs, tickets, the release.
import { token } from "./crypto.js";

export interface Device {
  id: string;
  accountId: string;
  publicKey: string; // standard base64
  name: string;
  platform: string;
  fingerprint: string;
  installId: string;
  createdAt: number;
  lastSeen: number;
  refreshToken: string | null;
}

export interface AuthCode {
  kind: "service" | "google";
  challenge: string;
  redirectUri: string;
  used: boolean;
}

export interface ManageGrant {
  accountId: string;
  publicKey: string;
  expiresAt: number;
  consumed: boolean;
}

export interface Job {
  id: string;
  kind: "takeoff" | "boq";
  polls: number;
  status: "queued" | "running" | "done" | "cancelled" | "failed";
  // What the take-off request asked for, so the answer can be built from it.
  request?: unknown;
}

export interface Injection {
  method?: string;
  path: string;
  status?: number;
  body?: unknown;
  text?: string;
  delayMs?: number;
  drop?: boolean;
  oversize?: number;
  headers?: Record<string, string>;
  times: number;
}

export interface Config {
  maxDevices: number;
  accessTtl: number;
  manageTtl: number;
  timestampWindow: number;
  authorizeMode: "ok" | "deny" | "wrong_state";
  googleClientId: string;
  rotateRefresh: boolean;
}

export interface Release {
  latest: string;
  min_supported: string;
  notes_ar: string;
  notes_en: string;
  released_at: string;
  installer: Buffer;
  name: string;
  // How /downloads answers: with its size, without one (chunked), slowly, or cut off halfway.
  download_mode: "sized" | "unsized" | "slow" | "cut";
  // A content-length to announce instead of the real one (the body is then cut off).
  announce: number | null;
}

export const account = {
  id: "acc-1",
  email: "estimator@example.com",
  name: "مهندس التسعير",
  plan: "pro",
};

export class Store {
  config: Config = defaultConfig();
  devices = new Map<string, Device>();
  codes = new Map<string, AuthCode>();
  access = new Map<string, { deviceId: string; expiresAt: number }>();
  manage = new Map<string, ManageGrant>();
  seenSignatures = new Map<string, number>();
  jobs = new Map<string, Job>();
  tickets = new Map<string, { id: string; messages: unknown[] }>();
  injections: Injection[] = [];
  release: Release = defaultRelease();
  private nextDevice = 1;
  private nextJob = 1;

  constructor() {
    this.tickets.set("BRS-1", { id: "BRS-1", messages: [{ from: "support", text: "أهلاً بك" }] });
  }

  now(): number {
    return Date.now() / 1000;
  }

  accountDevices(accountId: string): Device[] {
    return [...this.devices.values()].filter((d) => d.accountId === accountId);
  }

  deviceByKey(accountId: string, publicKey: string): Device | undefined {
    return this.accountDevices(accountId).find((d) => d.publicKey === publicKey);
  }

  addDevice(accountId: string, info: Omit<Device, "id" | "accountId" | "createdAt" | "lastSeen" | "refreshToken">): Device {
    const d: Device = { ...info, id: `dev-${this.nextDevice++}`, accountId, createdAt: this.now(), lastSeen: this.now(), refreshToken: null };
    this.devices.set(d.id, d);
    return d;
  }

  removeDevice(id: string): void {
    this.devices.delete(id);
    for (const [t, a] of this.access) if (a.deviceId === id) this.access.delete(t);
  }

  issueTokens(device: Device): { access_token: string; expires_in: number; refresh_token: string; device_id: string } {
    const access = token("at-");
    this.access.set(access, { deviceId: device.id, expiresAt: this.now() + this.config.accessTtl });
    device.refreshToken = token("rt-");
    return { access_token: access, expires_in: this.config.accessTtl, refresh_token: device.refreshToken, device_id: device.id };
  }

  issueAccess(device: Device): string {
    const access = token("at-");
    this.access.set(access, { deviceId: device.id, expiresAt: this.now() + this.config.accessTtl });
    return access;
  }

  grantManage(accountId: string, publicKey: string): string {
    const t = token("mt-");
    this.manage.set(t, { accountId, publicKey, expiresAt: this.now() + this.config.manageTtl, consumed: false });
    return t;
  }

  newJob(kind: Job["kind"]): Job {
    const job: Job = { id: `job-${kind}-${this.nextJob++}`, kind, polls: 0, status: "queued" };
    this.jobs.set(job.id, job);
    return job;
  }

  // A job moves one stage per poll: queued, running, done.
  poll(job: Job): Job {
    if (job.status === "queued" || job.status === "running") {
      job.polls += 1;
      job.status = job.polls >= 2 ? "done" : "running";
    }
    return job;
  }

  takeInjection(method: string, path: string): Injection | undefined {
    const i = this.injections.findIndex((x) => x.path === path && (!x.method || x.method === method));
    if (i < 0) return undefined;
    const inj = this.injections[i];
    inj.times -= 1;
    if (inj.times <= 0) this.injections.splice(i, 1);
    return inj;
  }
}

export function defaultConfig(): Config {
  return {
    maxDevices: 2,
    accessTtl: 900,
    manageTtl: 600,
    timestampWindow: 300,
    authorizeMode: "ok",
    googleClientId: "fake-google-client",
    rotateRefresh: false,
  };
}

export function defaultRelease(): Release {
  const installer = Buffer.from("#!/bin/sh\n# Brisotane installer stand-in\nexit 0\n");
  return {
    latest: "0.15.224",
    min_supported: "0.15.0",
    notes_ar: "إصلاحات وتحسينات.",
    notes_en: "Fixes and improvements.",
    released_at: "2025-01-01",
    installer,
    name: "Brisotane-Setup.exe",
    download_mode: "sized",
    announce: null,
  };
}
