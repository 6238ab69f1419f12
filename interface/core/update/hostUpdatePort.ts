// The controller's port to the real world: the host's updater and process commands, the install
// id, the service's criticality answer and the log bridge.
import { config } from "../config";
import { Channel, invoke, isInsideHost } from "../native/bridge";
import { getInstallId } from "../native/installId";
import { log } from "../native/log";
import type { DownloadEvent, UpdateOffer, UpdatePort } from "./updateController";

interface LatestRelease {
  is_critical?: unknown;
}

export const hostUpdatePort: UpdatePort = {
  insideHost: isInsideHost,
  installId: getInstallId,
  check: (headers) => invoke<UpdateOffer | null>("plugin:updater|check", { headers }),
  async isCritical(version) {
    // The web view's plain fetch: no bearer token and no scope headers. The offered version is
    // named, since the newest release may not be the one offered to this platform or bucket.
    const query = new URLSearchParams({ version });
    const response = await fetch(`${config.apiBaseUrl}/releases/latest?${query}`, {
      headers: { Accept: "application/json" },
    });
    if (!response.ok) return false;
    const body = (await response.json()) as LatestRelease;
    return body.is_critical === true;
  },
  async download(offer, onEvent) {
    const channel = new Channel<DownloadEvent>(onEvent);
    try {
      return await invoke<number>("plugin:updater|download", { rid: offer.rid, onEvent: channel });
    } finally {
      channel.close();
    }
  },
  async install(offer, bytesRid) {
    await invoke("plugin:updater|install", { updateRid: offer.rid, bytesRid });
  },
  async release(rid) {
    await invoke("plugin:resources|close", { rid });
  },
  async restart() {
    await invoke("plugin:process|restart");
  },
  log,
};
