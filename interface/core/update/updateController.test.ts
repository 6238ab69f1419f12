import { describe, expect, it, vi } from "vitest";
import {
  INITIAL_UPDATE_STATE,
  UpdateController,
  type DownloadEvent,
  type UpdateOffer,
  type UpdatePort,
} from "./updateController";

interface FakeOptions {
  offer?: UpdateOffer | null;
  critical?: boolean | Error;
  events?: DownloadEvent[];
  checkError?: string;
  downloadError?: string;
}

function fakePort(options: FakeOptions = {}) {
  const lines: string[] = [];
  let releaseDownload: () => void = () => {};
  const downloadGate = { held: false };
  const port = {
    insideHost: vi.fn(() => true),
    installId: vi.fn(async () => "0123456789abcdef"),
    check: vi.fn(async (_headers: [string, string][]) => {
      if (options.checkError) throw options.checkError;
      return options.offer === undefined
        ? { rid: 1, version: "1.0.3", body: "notas" }
        : options.offer;
    }),
    isCritical: vi.fn(async (_version: string) => {
      if (options.critical instanceof Error) throw options.critical;
      return options.critical ?? false;
    }),
    download: vi.fn(async (_offer: UpdateOffer, onEvent: (e: DownloadEvent) => void) => {
      if (downloadGate.held) await new Promise<void>((resolve) => (releaseDownload = resolve));
      for (const event of options.events ?? []) onEvent(event);
      if (options.downloadError) throw new Error(options.downloadError);
      return 7;
    }),
    install: vi.fn(async (_offer: UpdateOffer, _bytesRid: number) => {}),
    release: vi.fn(async (_rid: number) => {}),
    restart: vi.fn(async () => {}),
    log: vi.fn((level: "info" | "error", message: string) => lines.push(`${level} ${message}`)),
  } satisfies UpdatePort;
  return { port, lines, downloadGate, release: () => releaseDownload() };
}

describe("UpdateController.checkAndDownload", () => {
  it.each([
    {
      name: "no update (204) returns to the initial state",
      options: { offer: null },
      expected: INITIAL_UPDATE_STATE,
      installs: false,
    },
    {
      name: "an ordinary release waits for the user",
      options: { critical: false },
      expected: {
        status: "ready",
        version: "1.0.3",
        notes: "notas",
        progress: 1,
        isCritical: false,
      },
      installs: false,
    },
    {
      name: "a failed criticality request counts as not critical",
      options: { critical: new Error("offline") },
      expected: { status: "ready", isCritical: false },
      installs: false,
    },
    {
      name: "a critical release installs and restarts at once",
      options: { critical: true },
      expected: { status: "installing", progress: 1, isCritical: true },
      installs: true,
    },
    {
      name: "a failed verification ends in error with its message",
      options: { downloadError: "The signature verification failed" },
      expected: { status: "error", error: "The signature verification failed" },
      installs: false,
    },
    {
      name: "a failed check ends in error (host error strings are kept)",
      options: { checkError: "the update endpoint answered with status 500" },
      expected: { status: "error", error: "the update endpoint answered with status 500" },
      installs: false,
    },
  ])("$name", async ({ options, expected, installs }) => {
    const { port } = fakePort(options as FakeOptions);
    const controller = new UpdateController(port);
    await controller.checkAndDownload();
    expect(controller.state).toMatchObject(expected);
    expect(port.install).toHaveBeenCalledTimes(installs ? 1 : 0);
    expect(port.restart).toHaveBeenCalledTimes(installs ? 1 : 0);
  });

  it("sends the install id header and writes every step to the log", async () => {
    const { port, lines } = fakePort({
      events: [{ event: "Started", data: { contentLength: 10 } }, { event: "Finished" }],
    });
    await new UpdateController(port).checkAndDownload();
    expect(port.check).toHaveBeenCalledWith([["X-Vorn-Install-Id", "0123456789abcdef"]]);
    expect(port.isCritical).toHaveBeenCalledWith("1.0.3");
    expect(lines).toEqual([
      "info [useDesktopUpdate] checkAndDownload chamado",
      "info [useDesktopUpdate] pegando installId",
      "info [useDesktopUpdate] installId obtido: 01234567...",
      "info [useDesktopUpdate] chamando check()",
      "info [useDesktopUpdate] update disponivel: 1.0.3",
      "info [useDesktopUpdate] is_critical: false",
      "info [useDesktopUpdate] download started, size: 10",
      "info [useDesktopUpdate] download concluido, status ready",
    ]);
  });

  it("an installation that cannot update itself says so and downloads nothing", async () => {
    const { port, lines } = fakePort({
      offer: {
        rid: 4,
        version: "1.0.3",
        installable: false,
        installRefusal: "the update must be installed by the package manager",
      },
    });
    const controller = new UpdateController(port);
    await controller.checkAndDownload();
    expect(controller.state).toEqual({
      ...INITIAL_UPDATE_STATE,
      status: "manual",
      version: "1.0.3",
      error: "the update must be installed by the package manager",
    });
    expect(port.download).not.toHaveBeenCalled();
    expect(port.release).toHaveBeenCalledWith(4);
    expect(lines).toContain(
      "info [useDesktopUpdate] update 1.0.3 nao pode ser instalado aqui: the update must be installed by the package manager",
    );
  });

  it("frees the handles it drops, and none the host already let go of", async () => {
    const options: FakeOptions = { downloadError: "network down" };
    const { port } = fakePort(options);
    const controller = new UpdateController(port);
    // A download that failed after the check: its offer is freed.
    await controller.checkAndDownload();
    expect(port.release.mock.calls).toEqual([[1]]);

    // A failed install: the offer and the downloaded bytes are freed.
    port.release.mockClear();
    options.downloadError = undefined;
    options.critical = true;
    port.install.mockRejectedValueOnce(new Error("disk full"));
    await controller.checkAndDownload();
    expect(controller.state).toMatchObject({ status: "error", error: "disk full" });
    expect(port.release.mock.calls).toEqual([[1], [7]]);

    // Installed: the host let go of both itself, nothing is left to free.
    port.release.mockClear();
    await controller.checkAndDownload();
    expect(port.install).toHaveBeenCalledTimes(2);
    expect(port.restart).toHaveBeenCalledTimes(1);
    expect(port.release).not.toHaveBeenCalled();
  });

  it("retries after an error on the next run", async () => {
    const options: FakeOptions = { downloadError: "network down" };
    const { port, lines } = fakePort(options);
    const controller = new UpdateController(port);
    await controller.checkAndDownload();
    expect(controller.state.status).toBe("error");
    expect(lines).toContain("error [useDesktopUpdate] erro no checkAndDownload: network down");
    options.downloadError = undefined;
    await controller.checkAndDownload();
    expect(controller.state).toMatchObject({ status: "ready", error: null });
  });

  it("does not start a second download while one runs or waits", async () => {
    const fake = fakePort();
    fake.downloadGate.held = true;
    const controller = new UpdateController(fake.port);
    const first = controller.checkAndDownload();
    await vi.waitFor(() => expect(controller.state.status).toBe("downloading"));
    await controller.checkAndDownload();
    expect(fake.lines).toContain("info [useDesktopUpdate] status atual e downloading, abortando");
    fake.release();
    await first;
    await controller.checkAndDownload();
    expect(fake.lines).toContain("info [useDesktopUpdate] status atual e ready, abortando");
    expect(fake.port.download).toHaveBeenCalledTimes(1);
  });

  it.each([
    {
      name: "unknown size keeps progress at 0 until done",
      events: [
        { event: "Started", data: {} },
        { event: "Progress", data: { chunkLength: 500 } },
      ] as DownloadEvent[],
      during: [0],
    },
    {
      name: "known size moves progress with the chunks",
      events: [
        { event: "Started", data: { contentLength: 1000 } },
        { event: "Progress", data: { chunkLength: 250 } },
        { event: "Progress", data: { chunkLength: 750 } },
      ] as DownloadEvent[],
      during: [0, 0.25, 1],
    },
  ])("$name", async ({ events, during }) => {
    const { port } = fakePort({ events });
    const controller = new UpdateController(port);
    const seen: number[] = [];
    controller.subscribe((s) => {
      if (s.status === "downloading") seen.push(s.progress);
    });
    await controller.checkAndDownload();
    expect([...new Set(seen)]).toEqual(during);
    expect(controller.state.progress).toBe(1);
  });

  it("outside the host asks nothing", async () => {
    const { port } = fakePort();
    port.insideHost.mockReturnValue(false);
    const controller = new UpdateController(port);
    await controller.checkAndDownload();
    expect(port.installId).not.toHaveBeenCalled();
    expect(port.check).not.toHaveBeenCalled();
    expect(controller.state).toEqual(INITIAL_UPDATE_STATE);
  });
});

describe("UpdateController.apply", () => {
  it("installs the held download and restarts", async () => {
    const { port } = fakePort();
    const controller = new UpdateController(port);
    await controller.checkAndDownload();
    await controller.apply();
    expect(port.install).toHaveBeenCalledWith({ rid: 1, version: "1.0.3", body: "notas" }, 7);
    expect(port.restart).toHaveBeenCalledTimes(1);
    expect(port.release).not.toHaveBeenCalled();
  });

  it("a failed install becomes the error and frees the download", async () => {
    const { port } = fakePort();
    const controller = new UpdateController(port);
    await controller.checkAndDownload();
    port.install.mockRejectedValueOnce(new Error("disk full"));
    await controller.apply();
    expect(controller.state).toMatchObject({ status: "error", error: "disk full" });
    expect(port.release.mock.calls).toEqual([[1], [7]]);
    expect(port.restart).not.toHaveBeenCalled();
  });

  it("does nothing without a downloaded update", async () => {
    const { port } = fakePort({ offer: null });
    const controller = new UpdateController(port);
    await controller.checkAndDownload();
    await controller.apply();
    expect(port.install).not.toHaveBeenCalled();
    expect(controller.state.status).toBe("idle");
  });
});
