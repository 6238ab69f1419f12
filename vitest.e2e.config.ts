import { defineConfig } from "vitest/config";

// End-to-end tests: the real service, Debian's Chromium through playwright-core, the real host
// under Xvfb. Files run one after another: the machine is small, and the desktop window test needs
// the port its interface has compiled in.
export default defineConfig({
  test: {
    include: ["*/e2e/**/*.test.ts"],
    exclude: ["**/node_modules/**"],
    environment: "node",
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 60_000,
  },
});
