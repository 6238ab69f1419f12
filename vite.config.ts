import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import { fileURLToPath } from "node:url";

const here = (p: string) => fileURLToPath(new URL(p, import.meta.url));

// The entry page and static files live in assets/; the code in interface/.
export default defineConfig({
  root: here("./assets"),
  publicDir: here("./assets/public"),
  plugins: [react()],
  // The development server passes the service's requests and push connections on to the local
  // service, since a page served over http talks to its own origin.
  server: {
    port: 5174,
    fs: { allow: [here(".")] },
    proxy: {
      "/api": "http://127.0.0.1:8787",
      "/app": { target: "ws://127.0.0.1:8787", ws: true },
    },
  },
  build: { outDir: here("./build/interface"), emptyOutDir: true },
});
