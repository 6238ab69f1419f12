// Uploads over real connections: a chat file of exactly 50 MiB is stored whole, one byte more is
// refused with 413, and neither a refusal nor a client that hangs up mid-body leaves a file or an
// open descriptor behind.
import { readdirSync, readlinkSync } from "node:fs";
import { connect } from "node:net";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  callApi,
  freePort,
  signInByApi,
  startService,
  type RunningService,
} from "../../e2e-support/service";

const LIMIT = 50 * 1024 * 1024;
const BOUNDARY = "vorn-upload-probe";

let service: RunningService;
let token: string;
let chatId: number;

beforeAll(async () => {
  service = await startService({
    port: await freePort(),
    seedDemo: true,
    extraArgs: ["--fast-password-hashing"],
  });
  const me = await signInByApi(service, "demo@vorn.local");
  token = me.token;
  const { body } = await callApi<{ enterprises: { id: number }[] }>(
    service,
    `/enterprise/user?user_id=${me.id}`,
    token,
  );
  const list = await callApi<{ data: Record<string, { id: number; name: string }[]> }>(
    service,
    `/chats?enterprise_id=${body.enterprises[0].id}`,
    token,
  );
  const chats = Object.values(list.body.data).flat();
  chatId = chats.find((chat) => chat.name === "geral")!.id;
}, 60_000);

afterAll(async () => {
  await service?.stop();
});

const multipartHead = () =>
  Buffer.from(
    `--${BOUNDARY}\r\nContent-Disposition: form-data; name="content[medias][]"; filename="big.bin"\r\n` +
      "Content-Type: application/octet-stream\r\n\r\n",
  );

function multipart(size: number): Buffer {
  const tail = Buffer.from(`\r\n--${BOUNDARY}--\r\n`);
  return Buffer.concat([multipartHead(), Buffer.alloc(size, 0x61), tail]);
}

async function send(body: Buffer) {
  const reply = await fetch(`${service.url}/api/chats/${chatId}/messages`, {
    method: "POST",
    headers: {
      Authorization: `Bearer ${token}`,
      "Content-Type": `multipart/form-data; boundary=${BOUNDARY}`,
    },
    body: new Uint8Array(body),
  });
  return { status: reply.status, body: (await reply.json()) as Record<string, unknown> };
}

const entries = (dir: string) => readdirSync(join(service.dataDir, dir)).sort();

/** Descriptors the service holds on a received body. */
function openBodies(): string[] {
  const dir = `/proc/${service.process.pid}/fd`;
  return readdirSync(dir)
    .map((fd) => {
      try {
        return readlinkSync(join(dir, fd));
      } catch {
        return "";
      }
    })
    .filter((target) => target.includes("/incoming/"));
}

async function settled(check: () => boolean) {
  for (let i = 0; i < 100 && !check(); i++) await new Promise((r) => setTimeout(r, 50));
}

describe("chat uploads", () => {
  it("stores a file of exactly 50 MiB whole", async () => {
    const reply = await send(multipart(LIMIT));
    expect(reply.status).toBe(201);
    const media = (reply.body.data as { content: { medias: { url: string; size: number }[] } })
      .content.medias[0];
    expect(media.size).toBe(LIMIT);
    const download = await fetch(media.url, { headers: { Authorization: `Bearer ${token}` } });
    expect((await download.arrayBuffer()).byteLength).toBe(LIMIT);
    expect(entries("incoming")).toEqual([]);
  }, 60_000);

  it("refuses one byte more with 413 and keeps nothing", async () => {
    const before = entries("uploads");
    const reply = await send(multipart(LIMIT + 1));
    expect(reply.status).toBe(413);
    expect(entries("uploads")).toEqual(before);
    expect(entries("incoming")).toEqual([]);
    await settled(() => openBodies().length === 0);
    expect(openBodies()).toEqual([]);
  }, 60_000);

  it("lets go of a body whose client hangs up halfway", async () => {
    const before = entries("uploads");
    const total = 20 * 1024 * 1024;
    let spooling = 0;
    await new Promise<void>((resolve) => {
      const socket = connect(service.port, "127.0.0.1", () => {
        socket.write(
          `POST /api/chats/${chatId}/messages HTTP/1.1\r\nHost: x\r\n` +
            `Authorization: Bearer ${token}\r\n` +
            `Content-Type: multipart/form-data; boundary=${BOUNDARY}\r\n` +
            `Content-Length: ${total}\r\n\r\n`,
        );
        socket.write(Buffer.concat([multipartHead(), Buffer.alloc(4 * 1024 * 1024, 0x62)]));
        // The body goes to a file as it arrives: the service holds one while it is read.
        void settled(() => openBodies().length > 0).then(() => {
          spooling = openBodies().length;
          socket.destroy();
        });
      });
      socket.on("close", () => resolve());
    });
    expect(spooling).toBeGreaterThan(0);
    await settled(() => openBodies().length === 0);
    expect(openBodies()).toEqual([]);
    expect(entries("incoming")).toEqual([]);
    expect(entries("uploads")).toEqual(before);
    expect((await fetch(`${service.url}/api/health`)).status).toBe(200);
  }, 60_000);
});
