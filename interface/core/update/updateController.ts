// The update controller: asks the host whether a newer release exists, downloads it in the
// background, and either waits for the user (ready) or installs at once (critical release).
// Free of React and of the host bridge so the state machine can be driven by small fakes.

/**
 * "manual": a newer release exists but this installation cannot take it itself (the program runs
 * from a folder the package manager or another program owns); the banner says so.
 */
export type UpdateStatus =
  "idle" | "checking" | "downloading" | "ready" | "installing" | "manual" | "error";

export interface UpdateState {
  status: UpdateStatus;
  version: string | null;
  notes: string | null;
  progress: number;
  error: string | null;
  isCritical: boolean;
}

export const INITIAL_UPDATE_STATE: UpdateState = {
  status: "idle",
  version: null,
  notes: null,
  progress: 0,
  error: null,
  isCritical: false,
};

/** An offer from the host's check: a resource id plus what the manifest said. */
export interface UpdateOffer {
  rid: number;
  version: string;
  body?: string | null;
  /** False when the host refuses to install here; `installRefusal` then says why. */
  installable?: boolean;
  installRefusal?: string;
}

export type DownloadEvent =
  | { event: "Started"; data?: { contentLength?: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished"; data?: unknown };

/** What the controller needs from the outside world. */
export interface UpdatePort {
  insideHost(): boolean;
  installId(): Promise<string>;
  check(headers: [string, string][]): Promise<UpdateOffer | null>;
  /** The service's word on the offered release; any failure counts as not critical. */
  isCritical(version: string): Promise<boolean>;
  /** Resolves with the resource id of the verified bytes. */
  download(offer: UpdateOffer, onEvent: (event: DownloadEvent) => void): Promise<number>;
  /** Installs; the host lets go of the offer and the bytes afterwards. */
  install(offer: UpdateOffer, bytesRid: number): Promise<void>;
  /** Lets the host free an offer or downloaded bytes the controller no longer holds. */
  release(rid: number): Promise<void>;
  restart(): Promise<void>;
  log(level: "info" | "error", message: string): void;
}

const TAG = "[useDesktopUpdate]";

function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  return typeof error === "string" ? error : String(error);
}

export class UpdateController {
  private current: UpdateState = INITIAL_UPDATE_STATE;
  private offer: UpdateOffer | null = null;
  private bytesRid: number | null = null;
  private readonly listeners = new Set<(state: UpdateState) => void>();

  constructor(private readonly port: UpdatePort) {}

  get state(): UpdateState {
    return this.current;
  }

  subscribe(listener: (state: UpdateState) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  private set(next: Partial<UpdateState> | UpdateState): void {
    this.current = { ...this.current, ...next };
    for (const listener of this.listeners) listener(this.current);
  }

  /** Frees the held offer and bytes in the host (an archive can be hundreds of megabytes). */
  private dropHandles(): void {
    for (const rid of [this.offer?.rid, this.bytesRid]) {
      if (rid !== undefined && rid !== null) void this.port.release(rid).catch(() => undefined);
    }
    this.offer = null;
    this.bytesRid = null;
  }

  /** After an install the host has let go of both handles itself. */
  private forgetHandles(): void {
    this.offer = null;
    this.bytesRid = null;
  }

  async checkAndDownload(): Promise<void> {
    const { port } = this;
    port.log("info", `${TAG} checkAndDownload chamado`);
    if (!port.insideHost()) {
      port.log("info", `${TAG} fora do host, nada a verificar`);
      return;
    }
    const status = this.current.status;
    if (status === "downloading" || status === "ready" || status === "installing") {
      port.log("info", `${TAG} status atual e ${status}, abortando`);
      return;
    }
    this.set({ status: "checking", error: null });
    try {
      port.log("info", `${TAG} pegando installId`);
      const installId = await port.installId();
      port.log("info", `${TAG} installId obtido: ${installId.slice(0, 8)}...`);

      port.log("info", `${TAG} chamando check()`);
      const offer = await port.check([["X-Vorn-Install-Id", installId]]);
      this.dropHandles();
      if (offer === null) {
        port.log("info", `${TAG} check() retornou null (sem update)`);
        this.set(INITIAL_UPDATE_STATE);
        return;
      }
      port.log("info", `${TAG} update disponivel: ${offer.version}`);
      if (offer.installable === false) {
        // Nothing is downloaded that could not be installed.
        const reason = offer.installRefusal ?? "installation managed elsewhere";
        port.log("info", `${TAG} update ${offer.version} nao pode ser instalado aqui: ${reason}`);
        void port.release(offer.rid).catch(() => undefined);
        this.set({
          ...INITIAL_UPDATE_STATE,
          status: "manual",
          version: offer.version,
          notes: offer.body ?? null,
          error: reason,
        });
        return;
      }
      const isCritical = await port.isCritical(offer.version).catch(() => false);
      port.log("info", `${TAG} is_critical: ${isCritical}`);

      this.offer = offer;
      this.set({
        status: "downloading",
        version: offer.version,
        notes: offer.body ?? null,
        progress: 0,
        error: null,
        isCritical,
      });

      let total = 0;
      let received = 0;
      const bytesRid = await port.download(offer, (event) => {
        if (event.event === "Started") {
          total = event.data?.contentLength ?? 0;
          port.log("info", `${TAG} download started, size: ${total}`);
        } else if (event.event === "Progress") {
          received += event.data.chunkLength;
          if (total > 0) this.set({ progress: Math.min(received / total, 1) });
        }
      });
      this.bytesRid = bytesRid;

      if (isCritical) {
        port.log("info", `${TAG} critico, aplicando automaticamente`);
        this.set({ status: "installing", progress: 1 });
        await port.install(offer, bytesRid);
        this.forgetHandles();
        await port.restart();
        return;
      }
      port.log("info", `${TAG} download concluido, status ready`);
      this.set({ status: "ready", progress: 1 });
    } catch (error) {
      const message = messageOf(error);
      port.log("error", `${TAG} erro no checkAndDownload: ${message}`);
      this.dropHandles();
      this.set({ status: "error", error: message });
    }
  }

  async apply(): Promise<void> {
    const { offer, bytesRid } = this;
    if (offer === null || bytesRid === null) return;
    this.set({ status: "installing" });
    try {
      await this.port.install(offer, bytesRid);
      this.forgetHandles();
      await this.port.restart();
    } catch (error) {
      const message = messageOf(error);
      this.port.log("error", `${TAG} erro no apply: ${message}`);
      this.dropHandles();
      this.set({ status: "error", error: message });
    }
  }
}
