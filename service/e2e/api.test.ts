// The HTTP API of the service over real loopback connections: every request of accounts and
// sessions, their bad-input cases, transport limits and the served interface.
import { connect } from "node:net";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { freePort, startService, type RunningService } from "../../e2e-support/service";
import { call, mailedToken, outboxText } from "./support";

let service: RunningService;
let base: string;
let demoToken: string;
let demoId: number;

beforeAll(async () => {
  service = await startService({
    port: await freePort(),
    seedDemo: true,
    extraArgs: ["--fast-password-hashing", "--body-limit", "65536"],
  });
  base = service.url;
  const signIn = await call(base, "POST", "/api/auth", {
    body: { email: "demo@vorn.local", password: "vorn-demo-2026", lang: "pt-BR" },
  });
  expect(signIn.status).toBe(200);
  demoToken = signIn.body.token as string;
  demoId = (signIn.body.user as { id: number }).id;
});

afterAll(async () => {
  await service?.stop();
});

interface Case {
  name: string;
  method: string;
  path: string | (() => string);
  body?: unknown | (() => unknown);
  raw?: string;
  auth?: boolean;
  status: number;
  fields?: string[]; // reply fields that must be present
  errors?: string[]; // field names expected under `errors`
}

describe("requests and their answers", () => {
  const cases: Case[] = [
    { name: "health", method: "GET", path: "/api/health", status: 200, fields: ["status"] },
    {
      name: "sign in",
      method: "POST",
      path: "/api/auth",
      body: { email: "DEMO@vorn.local", password: "vorn-demo-2026", lang: "en", invite: "abc" },
      status: 200,
      fields: ["user", "token", "role", "permissions", "invite_accepted", "invited_enterprise"],
    },
    {
      name: "sign in, wrong password",
      method: "POST",
      path: "/api/auth",
      body: { email: "demo@vorn.local", password: "wrong-pass-1" },
      status: 401,
      fields: ["message"],
    },
    {
      name: "sign in, unknown address",
      method: "POST",
      path: "/api/auth",
      body: { email: "ghost@vorn.local", password: "vorn-demo-2026" },
      status: 401,
      fields: ["message"],
    },
    {
      name: "sign in, missing fields",
      method: "POST",
      path: "/api/auth",
      body: {},
      status: 422,
      errors: ["email", "password"],
    },
    {
      name: "sign in, malformed JSON",
      method: "POST",
      path: "/api/auth",
      raw: '{"email": "demo@',
      status: 400,
      fields: ["message"],
    },
    {
      name: "sign in, JSON that is not an object",
      method: "POST",
      path: "/api/auth",
      raw: "[1,2,3]",
      status: 400,
      fields: ["message"],
    },
    {
      name: "sign up, every field wrong",
      method: "POST",
      path: "/api/user",
      body: { name: " ", email: "nope", password: "short", token: null, lang: "pt-BR" },
      status: 422,
      errors: ["name", "email", "password"],
      fields: ["message", "error"],
    },
    {
      name: "sign up, password without digit",
      method: "POST",
      path: "/api/user",
      body: { name: "A", email: "a1@example.com", password: "abcdefghij", token: null },
      status: 422,
      errors: ["password"],
    },
    {
      name: "sign up, address taken",
      method: "POST",
      path: "/api/user",
      body: { name: "A", email: "demo@VORN.local", password: "abcdefg12" },
      status: 422,
      errors: ["email"],
    },
    {
      name: "exchange, unknown code",
      method: "POST",
      path: "/api/auth/exchange-code",
      body: { code: "unknown" },
      status: 422,
      fields: ["message", "error"],
    },
    {
      name: "exchange, no code",
      method: "POST",
      path: "/api/auth/exchange-code",
      body: {},
      status: 422,
      errors: ["code"],
    },
    {
      name: "reset request, unknown address answers alike",
      method: "POST",
      path: "/api/auth/reset-password",
      body: { email: "ghost@vorn.local", lang: "pt-BR" },
      status: 200,
      fields: ["success", "message"],
    },
    {
      name: "new password, bad token",
      method: "POST",
      path: "/api/auth/change-password",
      body: { token_reset_password: "nope", password: "another-1" },
      status: 422,
      fields: ["message"],
    },
    {
      name: "new password, too short",
      method: "POST",
      path: "/api/auth/change-password",
      body: { token_reset_password: "nope", password: "12345" },
      status: 422,
      errors: ["password"],
    },
    {
      name: "role, no organisation yet",
      method: "GET",
      path: "/api/auth/permission?enterprise_id=7",
      auth: true,
      status: 404,
      fields: ["message"],
    },
    {
      name: "role, bad id",
      method: "GET",
      path: "/api/auth/permission?enterprise_id=x7",
      auth: true,
      status: 422,
      errors: ["enterprise_id"],
    },
    {
      name: "role, signed out",
      method: "GET",
      path: "/api/auth/permission?enterprise_id=7",
      status: 401,
    },
    {
      name: "last enterprise",
      method: "GET",
      path: "/api/users/last-enterprise",
      auth: true,
      status: 200,
      fields: [
        "last_enterprise_uuid",
        "current_enterprise_uuid",
        "user",
        "invite_accepted",
        "invited_enterprise",
      ],
    },
    {
      name: "verify currents",
      method: "GET",
      path: "/api/users/verify-currents",
      auth: true,
      status: 200,
      fields: ["last_enterprise_uuid", "user"],
    },
    {
      name: "last enterprise, signed out",
      method: "GET",
      path: "/api/users/last-enterprise",
      status: 401,
    },
    {
      name: "reload own user",
      method: "GET",
      path: () => `/api/user/${demoId}`,
      auth: true,
      status: 200,
      fields: ["user"],
    },
    {
      name: "reload another user",
      method: "GET",
      path: () => `/api/user/${demoId + 1000}`,
      auth: true,
      status: 404,
    },
    { name: "reload, bad token", method: "GET", path: () => `/api/user/${demoId}`, status: 401 },
    {
      name: "verification mail, already verified",
      method: "POST",
      path: "/api/email/verification-notification",
      auth: true,
      status: 200,
      fields: ["message"],
    },
    {
      name: "change e-mail, already verified",
      method: "PUT",
      path: "/api/user/email",
      body: { email: "x@example.com" },
      auth: true,
      status: 403,
    },
    {
      name: "language, read",
      method: "GET",
      path: "/api/user-language",
      auth: true,
      status: 200,
      fields: ["message"],
    },
    {
      name: "language, unsupported",
      method: "POST",
      path: "/api/user-language",
      body: { language: "klingon" },
      auth: true,
      status: 422,
      errors: ["language"],
    },
    {
      name: "language, signed out",
      method: "POST",
      path: "/api/user-language",
      body: { language: "en" },
      status: 401,
    },
    {
      name: "channel auth, own user channel",
      method: "POST",
      path: "/api/broadcasting/auth",
      body: () => ({ socket_id: "123.456", channel_name: `private-user.${demoId}` }),
      auth: true,
      status: 200,
      fields: ["auth"],
    },
    {
      name: "channel auth, someone else's channel",
      method: "POST",
      path: "/api/broadcasting/auth",
      body: () => ({ socket_id: "123.456", channel_name: `private-user.${demoId + 1}` }),
      auth: true,
      status: 403,
    },
    {
      name: "channel auth, the caller's own organisation",
      method: "POST",
      path: "/api/broadcasting/auth",
      body: { socket_id: "1.2", channel_name: "private-enterprise.1" },
      auth: true,
      status: 200,
    },
    {
      name: "channel auth, channel of an organisation the caller is not in",
      method: "POST",
      path: "/api/broadcasting/auth",
      body: { socket_id: "1.2", channel_name: "private-enterprise.999" },
      auth: true,
      status: 403,
    },
    {
      name: "channel auth, bad socket id",
      method: "POST",
      path: "/api/broadcasting/auth",
      body: { socket_id: "abc", channel_name: "private-user.1" },
      auth: true,
      status: 422,
      errors: ["socket_id"],
    },
    {
      name: "channel auth, signed out",
      method: "POST",
      path: "/api/broadcasting/auth",
      body: { socket_id: "1.2", channel_name: "private-user.1" },
      status: 401,
    },
    {
      name: "unknown route",
      method: "GET",
      path: "/api/nowhere",
      status: 404,
      fields: ["message"],
    },
    {
      name: "wrong method",
      method: "DELETE",
      path: "/api/user-language",
      auth: true,
      status: 405,
      fields: ["message"],
    },
  ];

  it.each(cases)("$name", async (c) => {
    const path = typeof c.path === "function" ? c.path() : c.path;
    const body = typeof c.body === "function" ? (c.body as () => unknown)() : c.body;
    const reply = await call(base, c.method, path, {
      body,
      raw: c.raw,
      token: c.auth ? demoToken : c.status === 401 ? "not-a-real-token" : undefined,
    });
    expect(reply.status, JSON.stringify(reply.body)).toBe(c.status);
    expect(reply.headers.get("content-type")).toContain("application/json");
    if (c.status >= 400) expect(typeof reply.body.message).toBe("string");
    for (const f of c.fields ?? []) expect(reply.body, f).toHaveProperty(f);
    for (const f of c.errors ?? [])
      expect((reply.body.errors as Record<string, string[]>)[f]?.length, f).toBeGreaterThan(0);
  });
});

describe("account flows", () => {
  it("signs up, verifies through the mailed link, signs in and reloads the user", async () => {
    const email = "nova.pessoa@example.com";
    const password = "segredo-123";
    const signUp = await call(base, "POST", "/api/user", {
      body: { name: "Nova Pessoa", email, password, token: null, lang: "pt-BR" },
    });
    expect(signUp.status).toBe(201);
    const code = mailedToken(service.dataDir, email, "/email-verified");
    expect(code).toBeTruthy();
    expect(outboxText(service.dataDir)).not.toContain(password);
    expect(service.output()).not.toContain(password);
    expect(service.output()).not.toContain(code!);

    const exchanged = await call(base, "POST", "/api/auth/exchange-code", { body: { code } });
    expect(exchanged.status).toBe(200);
    const again = await call(base, "POST", "/api/auth/exchange-code", { body: { code } });
    expect(again.status).toBe(422);

    const signIn = await call(base, "POST", "/api/auth", {
      body: { email, password, lang: "pt-BR" },
    });
    expect(signIn.status).toBe(200);
    const token = signIn.body.token as string;
    const user = signIn.body.user as { id: number; email_verified_at: string | null };
    expect(user.email_verified_at).toBeTruthy();
    const reloaded = await call(base, "GET", `/api/user/${user.id}`, { token });
    expect(reloaded.status).toBe(200);
    expect((reloaded.body.user as { email: string }).email).toBe(email);
    expect(reloaded.body.user).not.toHaveProperty("password_hash");

    const language = await call(base, "POST", "/api/user-language", {
      token,
      body: { language: "en" },
    });
    expect(language.status).toBe(200);
    expect((await call(base, "GET", "/api/user-language", { token })).body.message).toBe("en");
  });

  it("changes the unverified address and resends the verification", async () => {
    const signUp = await call(base, "POST", "/api/user", {
      body: {
        name: "Troca",
        email: "troca@example.com",
        password: "segredo-123",
        token: null,
        lang: "en",
      },
    });
    expect(signUp.status).toBe(201);
    const oldCode = mailedToken(service.dataDir, "troca@example.com", "/email-verified");
    const token = (
      await call(base, "POST", "/api/auth", {
        body: { email: "troca@example.com", password: "segredo-123" },
      })
    ).body.token as string;
    const changed = await call(base, "PUT", "/api/user/email", {
      token,
      body: { email: "troca2@example.com" },
    });
    expect(changed.status).toBe(200);
    expect(
      (await call(base, "POST", "/api/email/verification-notification", { token })).status,
    ).toBe(200);
    expect(
      (await call(base, "POST", "/api/auth/exchange-code", { body: { code: oldCode } })).status,
    ).toBe(422);
    const newCode = mailedToken(service.dataDir, "troca2@example.com", "/email-verified");
    expect(
      (await call(base, "POST", "/api/auth/exchange-code", { body: { code: newCode } })).status,
    ).toBe(200);
  });

  it("resets a password once through the mailed link", async () => {
    await call(base, "POST", "/api/user", {
      body: { name: "Reset", email: "reset@example.com", password: "segredo-123" },
    });
    const oldToken = (
      await call(base, "POST", "/api/auth", {
        body: { email: "reset@example.com", password: "segredo-123" },
      })
    ).body.token as string;
    expect(
      (
        await call(base, "POST", "/api/auth/reset-password", {
          body: { email: "reset@example.com", lang: "pt-BR" },
        })
      ).status,
    ).toBe(200);
    const code = mailedToken(service.dataDir, "reset@example.com", "/reset-password");
    const change = { token_reset_password: code, password: "nova-senha" };
    expect((await call(base, "POST", "/api/auth/change-password", { body: change })).status).toBe(
      200,
    );
    expect((await call(base, "POST", "/api/auth/change-password", { body: change })).status).toBe(
      422,
    );
    expect((await call(base, "GET", "/api/user-language", { token: oldToken })).status).toBe(401);
    expect(
      (
        await call(base, "POST", "/api/auth", {
          body: { email: "reset@example.com", password: "nova-senha" },
        })
      ).status,
    ).toBe(200);
  });
});

describe("transport", () => {
  it("answers 413 to a body over the limit and keeps serving", async () => {
    const big = JSON.stringify({ name: "x".repeat(70_000) });
    const reply = await call(base, "POST", "/api/user", { raw: big });
    expect(reply.status).toBe(413);
    expect((await call(base, "GET", "/api/health")).status).toBe(200);
  });

  it("holds multipart bodies to the ordinary limit off the upload routes and before sign-in", async () => {
    const boundary = "vorn-probe";
    const multipart =
      `--${boundary}\r\nContent-Disposition: form-data; name="file"; filename="a.bin"\r\n\r\n` +
      "x".repeat(200_000) +
      `\r\n--${boundary}--\r\n`;
    const headers = { "Content-Type": `multipart/form-data; boundary=${boundary}` };
    for (const [path, token] of [
      ["/api/auth", undefined],
      ["/api/user", undefined],
      ["/api/enterprise", demoToken],
      ["/api/admin/releases", undefined],
      ["/api/admin/releases", demoToken],
    ] as const) {
      const reply = await call(base, "POST", path, { raw: multipart, headers, token });
      expect(reply.status, `${path} ${token ? "with a user token" : "signed out"}`).toBe(413);
    }
    expect((await call(base, "GET", "/api/health")).status).toBe(200);
  });

  // WebKit sends a request's whole body before it reads the reply. A refusal answered early
  // must still be readable then: the service keeps reading (and dropping) the rest of the body
  // instead of resetting the connection under the client, and the refusal names the page's
  // origin, or the page would only see a failed request.
  it.each([
    ["declared too large", (size: number) => `Content-Length: ${size}`, 413],
    ["found too large while read", () => "Transfer-Encoding: chunked", 413],
    ["sent to an unreadable target", (size: number) => `Content-Length: ${size}`, 400],
  ])(
    "a refused body %s reaches a client that reads only after sending",
    async (_what, length, status) => {
      const size = 8 * 1024 * 1024;
      const chunked = length(size).startsWith("Transfer-Encoding");
      const body = Buffer.alloc(size, 0x61);
      const path = status === 400 ? "/api/x%zz" : "/api/user";
      const text = await new Promise<string>((resolve) => {
        let data = "";
        const socket = connect(service.port, "127.0.0.1", () => {
          socket.pause();
          socket.write(
            `POST ${path} HTTP/1.1\r\nHost: x\r\nOrigin: app://localhost\r\n` +
              `Content-Type: application/json\r\n${length(size)}\r\n\r\n`,
          );
          const payload = chunked
            ? Buffer.concat([
                Buffer.from(`${size.toString(16)}\r\n`),
                body,
                Buffer.from("\r\n0\r\n\r\n"),
              ])
            : body;
          socket.write(payload, () => socket.resume());
        });
        socket.on("data", (d) => (data += d.toString()));
        socket.on("error", () => resolve(data));
        socket.on("close", () => resolve(data));
      });
      expect(text).toMatch(new RegExp(`^HTTP/1\\.1 ${status} `));
      expect(text).toMatch(/\r\nAccess-Control-Allow-Origin: app:\/\/localhost\r\n/i);
      expect(text).toMatch(/\r\nAccess-Control-Allow-Credentials: true\r\n/i);
      expect((await call(base, "GET", "/api/health")).status).toBe(200);
    },
  );

  it("survives a client that disconnects mid-request and writes nothing", async () => {
    await new Promise<void>((resolve) => {
      const socket = connect(service.port, "127.0.0.1", () => {
        socket.write(
          "POST /api/user HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 500\r\n\r\n" +
            '{"name":"Half","email":"half@example.com","password":"segredo-123"',
        );
        setTimeout(() => socket.destroy(), 50);
      });
      socket.on("close", () => resolve());
    });
    expect((await call(base, "GET", "/api/health")).status).toBe(200);
    const taken = await call(base, "POST", "/api/user", {
      body: { name: "Half", email: "half@example.com", password: "segredo-123" },
    });
    expect(taken.status).toBe(201);
  });

  it("answers garbage on the socket with 400", async () => {
    const text = await new Promise<string>((resolve) => {
      let data = "";
      const socket = connect(service.port, "127.0.0.1", () =>
        socket.write("NOT HTTP AT ALL\r\n\r\n"),
      );
      socket.on("data", (d) => (data += d.toString()));
      socket.on("close", () => resolve(data));
    });
    expect(text).toMatch(/^HTTP\/1\.1 400/);
  });

  it("allows the app origin and loopback development origins, with preflight", async () => {
    for (const origin of ["app://localhost", "http://127.0.0.1:5173", "http://localhost:3000"]) {
      const pre = await fetch(`${base}/api/auth`, {
        method: "OPTIONS",
        headers: {
          Origin: origin,
          "Access-Control-Request-Method": "POST",
          "Access-Control-Request-Headers": "authorization,content-type,x-enterprise-id",
        },
      });
      expect(pre.status, origin).toBe(204);
      expect(pre.headers.get("access-control-allow-origin")).toBe(origin);
      expect(pre.headers.get("access-control-allow-credentials")).toBe("true");
      expect(pre.headers.get("access-control-allow-headers")).toContain("X-Environment-Id");
    }
    const foreign = await fetch(`${base}/api/health`, {
      headers: { Origin: "https://evil.example" },
    });
    expect(foreign.headers.get("access-control-allow-origin")).toBeNull();
  });

  it("serves the interface with index.html for client routes", async () => {
    for (const path of ["/", "/login", "/reset-password?token=abc"]) {
      const res = await fetch(`${base}${path}`);
      // Without a built interface the service answers 404 with a JSON message instead.
      expect([200, 404], path).toContain(res.status);
      if (res.status === 200) expect(res.headers.get("content-type")).toContain("text/html");
    }
  });
});
