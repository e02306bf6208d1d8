// Colour index and true colours as RGB on white paper.

const FIXED: Record<number, number> = {
  1: 0xff0000, 2: 0xffff00, 3: 0x00ff00, 4: 0x00ffff, 5: 0x0000ff, 6: 0xff00ff, 7: 0xffffff, 8: 0x808080, 9: 0xc0c0c0,
};

function hsv(h: number, s: number, v: number): number {
  const f = (n: number) => {
    const k = (n + h / 60) % 6;
    return Math.round(255 * (v - v * s * Math.max(0, Math.min(k, 4 - k, 1))));
  };
  return (f(5) << 16) | (f(3) << 8) | f(1);
}

// Indices 10 to 249: 24 hues in 15-degree steps, each with five brightness levels and two saturations.
export function aciRgb(i: number): number {
  if (FIXED[i] !== undefined) return FIXED[i];
  if (i >= 250 && i <= 255) {
    const g = Math.round(51 + ((i - 250) * (255 - 51)) / 5);
    return (g << 16) | (g << 8) | g;
  }
  if (i >= 10 && i <= 249) {
    const k = i - 10;
    const hue = Math.floor(k / 10) * 15;
    const level = Math.floor((k % 10) / 2);
    const sat = k % 2 === 0 ? 1 : 0.5;
    return hsv(hue, sat, [1, 0.8, 0.6, 0.5, 0.3][level]);
  }
  return 0xffffff;
}

// What the colour becomes on paper: bright greys dark (lines) or light (fills), bright colours darkened to 0.55.
export function paperRgb(rgb: number, fill: boolean): [number, number, number] {
  let r = ((rgb >> 16) & 255) / 255, g = ((rgb >> 8) & 255) / 255, b = (rgb & 255) / 255;
  const max = Math.max(r, g, b), min = Math.min(r, g, b);
  if (max - min < 0.08 && max > 0.6) return fill ? [0.78, 0.78, 0.78] : [0.1, 0.1, 0.1];
  const lum = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  if (lum > 0.55) {
    const k = 0.55 / lum;
    r *= k; g *= k; b *= k;
  }
  return [r, g, b];
}
