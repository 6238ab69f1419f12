import { defineConfig } from "vitest/config";

// The Debian packages' test (make package-test): needs build/packages from scripts/package.sh and
// an X display (xvfb-run) for the desktop window.
export default defineConfig({
  test: {
    include: ["packaging/tests/**/*.test.ts"],
    exclude: ["**/node_modules/**"],
    environment: "node",
    fileParallelism: false,
    testTimeout: 120_000,
    hookTimeout: 120_000,
  },
});
