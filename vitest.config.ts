import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

// Unit tests of the interface (and of small node-side helpers): fast, no service, no browser.
export default defineConfig({
  plugins: [react()],
  test: {
    include: ["interface/**/*.test.{ts,tsx}", "assets/**/*.test.ts", "scripts/**/*.test.ts"],
    exclude: ["**/node_modules/**", "**/e2e/**"],
    environment: "jsdom",
  },
});
