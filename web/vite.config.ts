import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";

// The page is served from the program's own scheme: relative asset paths, no inline scripts
// (the content security policy allows only script-src 'self').
export default defineConfig({
  base: "./",
  plugins: [react()],
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    target: "es2022",
  },
  worker: { format: "es" },
  test: {
    include: ["src/**/*.test.{ts,tsx}"],
    exclude: ["e2e/**", "node_modules/**", "dist/**"],
    environment: "node",
  },
});
