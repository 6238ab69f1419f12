import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import { fileURLToPath } from "node:url";

const here = (p: string) => fileURLToPath(new URL(p, import.meta.url));

// The entry page and static files live in assets/; the code in interface/.
export default defineConfig({
  root: here("./assets"),
  publicDir: here("./assets/public"),
  plugins: [react()],
  server: { port: 5174, fs: { allow: [here(".")] } },
  build: { outDir: here("./build/interface"), emptyOutDir: true },
});
