// Shared by the benchmarks that compare whole applications: the processes of an app (its process
// tree, plus the helpers that left it), their memory read from /proc (PSS, USS, RSS, and PSS by
// kind of mapping), the environment of an app run in a home of its own, and the switches of
// Chromium in --app mode as they run it.
import { closeSync, openSync, readFileSync, readSync, readdirSync } from "node:fs";
import { join } from "node:path";

function pids() {
  return readdirSync("/proc")
    .filter((name) => /^\d+$/.test(name))
    .map(Number);
}

function parentOf(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  return Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
}

export function processTree(root) {
  const children = new Map();
  for (const pid of pids()) {
    try {
      const ppid = parentOf(pid);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(pid);
    } catch {}
  }
  const all = [];
  const queue = [root];
  while (queue.length) {
    const pid = queue.shift();
    all.push(pid);
    queue.push(...(children.get(pid) ?? []));
  }
  return all;
}

function environOf(pid) {
  try {
    return readFileSync(`/proc/${pid}/environ`, "utf8").split("\0");
  } catch {
    return [];
  }
}

/**
 * The process tree under `root` and every other process started with HOME=`home`: Chromium's
 * crash handlers detach from the browser (their parent becomes init) but still belong to it.
 * Each benchmark gives each app a HOME of its own, so nothing of another app is counted.
 */
export function appProcesses(root, home) {
  const tree = new Set(processTree(root));
  for (const pid of pids()) {
    if (!tree.has(pid) && environOf(pid).includes(`HOME=${home}`)) tree.add(pid);
  }
  return [...tree];
}

// Chromium rewrites its command line into one space-separated string.
function commandOf(pid) {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, "utf8").split(/[\0 ]/).filter(Boolean);
  } catch {
    return [];
  }
}

/** What a process does in its app: "web", "network", "renderer", "gpu-process", ... */
export function roleOf(pid) {
  const args = commandOf(pid);
  const program = (args[0] ?? "").split("/").pop();
  if (program.startsWith("WebKitWebProcess")) return "web";
  if (program.startsWith("WebKitNetworkProcess")) return "network";
  if (program.startsWith("WebKitGPUProcess")) return "gpu";
  if (program === "chrome_crashpad_handler") return "crashpad";
  const type = args.find((a) => a.startsWith("--type="))?.slice(7);
  if (type === "utility") {
    const sub = args.find((a) => a.startsWith("--utility-sub-type="))?.slice(19) ?? "";
    return `utility ${sub.split(".")[0]}`;
  }
  if (type === "renderer" && args.includes("--top-chrome-webui")) return "renderer (browser UI)";
  if (type) return type;
  return program === "chromium" ? "browser" : program;
}

/** PSS, USS (private pages), RSS and swap of one process, in KiB; zeros once it is gone. */
export function memoryOf(pid) {
  const figures = { pss: 0, uss: 0, rss: 0, swap: 0 };
  try {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+)`, "m").exec(rollup)?.[1] ?? 0);
    figures.pss = field("Pss");
    figures.rss = field("Rss");
    figures.uss = field("Private_Clean") + field("Private_Dirty");
    figures.swap = field("Swap");
  } catch {}
  return figures;
}

export function pssKb(pids) {
  return pids.reduce((total, pid) => total + memoryOf(pid).pss, 0);
}

// Kinds of mapping, first match wins; anonymous memory is the heaps (JavaScript, malloc, WebKit's
// own allocators), which smaps cannot tell apart.
const MAPPING_KINDS = [
  ["JS/WebKit/Chromium code", /libjavascriptcoregtk|libwebkit2gtk|\/chromium\/chromium$/],
  [
    "GL driver (Mesa, LLVM)",
    /dri\/|libLLVM|libgallium|libEGL|libGL|libglapi|swiftshader|libvulkan/,
  ],
  ["other libraries", /\.so(\.[\d.]+)?$/],
  ["fonts", /\.(ttf|otf|ttc|pfb)$|fontconfig/],
  ["shared memory", /^\/memfd:|^\/dev\/shm|SYSV|^\/dev\/dri|^\/dev\/zero|^\/shmem/],
  ["stacks", /^\[stack/],
  ["heap (brk)", /^\[heap\]/],
  ["anonymous (heaps, JIT)", /^$|^\[anon/],
];

/** PSS in KiB per kind of mapping of one process (see MAPPING_KINDS); "other" for the rest. */
export function pssByMapping(pid) {
  const kinds = new Map();
  let text = "";
  try {
    text = readFileSync(`/proc/${pid}/smaps`, "utf8");
  } catch {
    return kinds;
  }
  let kind = "other";
  for (const line of text.split("\n")) {
    const header = /^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$/.exec(line);
    if (header) {
      const name = header[1].trim();
      kind = MAPPING_KINDS.find(([, pattern]) => pattern.test(name))?.[0] ?? "other";
      continue;
    }
    const pss = /^Pss:\s+(\d+)/.exec(line);
    if (pss) kinds.set(kind, (kinds.get(kind) ?? 0) + Number(pss[1]));
  }
  return kinds;
}

/** Resident address ranges of a process: [start, end) page numbers of mappings with Rss > 0. */
function residentRanges(pid) {
  const ranges = [];
  let range;
  for (const line of readFileSync(`/proc/${pid}/smaps`, "utf8").split("\n")) {
    const header = /^([0-9a-f]+)-([0-9a-f]+) /.exec(line);
    if (header) {
      range = [parseInt(header[1], 16) / 4096, parseInt(header[2], 16) / 4096];
      continue;
    }
    const rss = /^Rss:\s+(\d+)/.exec(line);
    if (rss && Number(rss[1]) > 0) ranges.push(range);
  }
  return ranges;
}

/**
 * The app's own resident memory in KiB: the distinct physical pages its processes map, as if it
 * ran alone. PSS splits a page shared with any process on the machine, so another app's copy of
 * the same browser engine running at the same time (tests, other benchmarks) lowers it; this does
 * not. Needs root (page frame numbers); null otherwise.
 */
export function residentAloneKb(pids) {
  const frames = new Set();
  const pageSize = 4096;
  const chunk = Buffer.alloc(8 * 4096);
  for (const pid of pids) {
    let fd;
    try {
      fd = openSync(`/proc/${pid}/pagemap`, "r");
      for (const [start, end] of residentRanges(pid)) {
        for (let page = start; page < end; page += chunk.length / 8) {
          const count = Math.min(chunk.length / 8, end - page);
          const read = readSync(fd, chunk, 0, count * 8, page * 8);
          for (let i = 0; i + 8 <= read; i += 8) {
            const high = chunk.readUInt32LE(i + 4);
            if (!(high & 0x80000000)) continue; // not present
            const frame = (high & 0x7fffff) * 2 ** 32 + chunk.readUInt32LE(i);
            if (frame === 0) return null; // frame numbers are hidden from this user
            frames.add(frame);
          }
        }
      }
    } catch {
      // the process ended meanwhile
    } finally {
      if (fd !== undefined) closeSync(fd);
    }
  }
  return (frames.size * pageSize) / 1024;
}

/** Memory of every process of an app: one row per process, and the totals. */
export function appMemory(pids) {
  const rows = pids
    .map((pid) => ({ pid, role: roleOf(pid), ...memoryOf(pid) }))
    .filter((row) => row.rss > 0);
  const total = (field) => rows.reduce((sum, row) => sum + row[field], 0);
  return {
    rows,
    pss: total("pss"),
    uss: total("uss"),
    rss: total("rss"),
    swap: total("swap"),
    alone: residentAloneKb(rows.map((row) => row.pid)),
  };
}

/**
 * This process's environment for an app run in `home`, with `extra` added: its files go there,
 * and the helpers that leave its process tree are known by it (see appProcesses).
 */
export function homeEnv(home, extra = {}) {
  return {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: join(home, "data"),
    XDG_CONFIG_HOME: join(home, "config"),
    XDG_CACHE_HOME: join(home, "cache"),
    ...extra,
  };
}

/** Chromium --app on `url` with its own profile and a debugging port, nothing else running. */
export function chromiumAppArgs(url, profileDir, debuggingPort) {
  return [
    `--app=${url}`,
    `--user-data-dir=${profileDir}`,
    `--remote-debugging-port=${debuggingPort}`,
    // Chromium's sandbox cannot start as root (the benchmark machines); users run it sandboxed.
    ...(process.getuid?.() === 0 ? ["--no-sandbox"] : []),
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--password-store=basic",
  ];
}

// Neutral values of the host's environment defaults (host/core/engine_environment.cpp) that keep
// the GL driver out of its UI process: the toolkit and WebKit read them as "not asked for".
export const GL_DRIVER_BACK = {
  GDK_GL: "",
  WEBKIT_DISABLE_DMABUF_RENDERER: "0",
  WEBKIT_WEB_RENDER_DEVICE_FILE: "",
};
