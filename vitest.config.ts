import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

// Unit tests of the interface (and of small node-side helpers): fast, no service, no browser.
export default defineConfig({
  plugins: [react()],
  test: {
    include: ["interface/**/*.test.{ts,tsx}", "assets/**/*.test.ts", "scripts/**/*.test.ts"],
    exclude: ["**/node_modules/**", "**/e2e/**"],
    environment: "jsdom",
    // Pages are served by the local service on its default address; the interface takes the
    // service's address from the page's origin.
    environmentOptions: { jsdom: { url: "http://127.0.0.1:8787/" } },
  },
});
