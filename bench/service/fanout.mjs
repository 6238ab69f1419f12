// Push fan-out benchmark: 1,000 WebSocket clients subscribe to one private channel, then events
// are published one at a time through the signed HTTP API; for each event the time from the
// publish call to delivery on the last socket is measured. Loopback only, bounded in count and
// time. Usage: node fanout.mjs PORT SECRET_FILE USER_ID
import { createHmac } from "node:crypto";
import { readFileSync } from "node:fs";
import PusherServer from "pusher";
import WebSocket from "ws";

const [port, secretFile, userId] = process.argv.slice(2);
const KEY =
  "Qm7rTz2vKp9sLx4cNw8bHd3fJg6yRt1uVe5oXa0iMk7qPz3hYc9nBw2jLs8dFv4gTr6xKm1eHu5pNa0oZq7lWi";
const SOCKETS = 1000;
const EVENTS = 100;
const channel = `private-user.${userId}`;
const secret = readFileSync(secretFile, "utf8").trim();
const deadline = setTimeout(() => {
  console.error("fan-out benchmark did not finish within 120 s");
  process.exit(1);
}, 120_000);

function open() {
  return new Promise((resolve, reject) => {
    const ws = new WebSocket(`ws://127.0.0.1:${port}/app/${KEY}?protocol=7&client=bench`, {
      perMessageDeflate: false,
      skipUTF8Validation: true,
    });
    ws.on("error", reject);
    ws.on("message", function first(raw) {
      const frame = JSON.parse(raw.toString());
      if (frame.event === "pusher:connection_established") {
        const { socket_id } = JSON.parse(frame.data);
        const auth = `${KEY}:${createHmac("sha256", secret).update(`${socket_id}:${channel}`).digest("hex")}`;
        ws.send(JSON.stringify({ event: "pusher:subscribe", data: { channel, auth } }));
      } else if (frame.event === "pusher_internal:subscription_succeeded") {
        ws.off("message", first);
        resolve(ws);
      } else if (frame.event === "pusher:subscription_error") {
        reject(new Error("subscription refused"));
      }
    });
  });
}

const sockets = [];
for (let i = 0; i < SOCKETS; i += 100) {
  sockets.push(...(await Promise.all(Array.from({ length: Math.min(100, SOCKETS - i) }, open))));
}

const publisher = new PusherServer({
  appId: "vorn",
  key: KEY,
  secret,
  host: "127.0.0.1",
  port: String(port),
  useTLS: false,
});
const lastDelivery = [];
const perSocket = [];
// One listener per socket for the whole run; it only looks for the event name, so the client
// spends as little as possible per frame and the figures reflect the service.
let started = 0;
let remaining = 0;
let allDelivered = () => {};
for (const ws of sockets) {
  ws.on("message", (raw) => {
    if (!raw.includes('"bench.tick"')) return;
    perSocket.push(performance.now() - started);
    if (--remaining === 0) allDelivered();
  });
}
for (let n = 0; n < EVENTS; n++) {
  remaining = sockets.length;
  const all = new Promise((resolve) => (allDelivered = resolve));
  started = performance.now();
  await publisher.trigger(channel, "bench.tick", { n });
  await all;
  lastDelivery.push(performance.now() - started);
  await new Promise((r) => setTimeout(r, 50));
}

const pct = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)].toFixed(2);
};
console.log(`${SOCKETS} sockets, ${EVENTS} events (time includes the signed HTTP publish request)`);
console.log(
  `  publish -> last socket:  p50 ${pct(lastDelivery, 50)} ms   p99 ${pct(lastDelivery, 99)} ms   max ${pct(lastDelivery, 100)} ms`,
);
console.log(
  `  publish -> each socket:  p50 ${pct(perSocket, 50)} ms   p99 ${pct(perSocket, 99)} ms`,
);
for (const ws of sockets) ws.terminate();
clearTimeout(deadline);
