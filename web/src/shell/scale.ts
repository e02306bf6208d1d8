// The interface scale: one of three sizes, stored in local storage.
export const SCALE_KEY = "brs-ui-scale";
export const SCALES = [1, 1.15, 1.3] as const;

export function readScale(stored: string | null): number {
  const n = Number(stored);
  return (SCALES as readonly number[]).includes(n) ? n : 1;
}

export interface ScaleTarget {
  // The desktop program zooms the web view; a plain browser zooms the root element.
  setZoom?: (factor: number) => Promise<unknown>;
  root: HTMLElement;
}

export function applyScale(scale: number, target: ScaleTarget): void {
  if (target.setZoom) {
    target.setZoom(scale).catch(() => undefined);
    return;
  }
  target.root.style.setProperty("zoom", scale === 1 ? "" : String(scale));
}
