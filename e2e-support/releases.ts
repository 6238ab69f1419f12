// What release end-to-end tests share: a service with a console administrator and an update key,
// throw-away minisign keys and signatures made by the real minisign tool.
import { spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { startService, type RunningService } from "./service";

export const ADMIN = { email: "admin@vorn.local", password: "admin-pass-e2e" };

export interface SigningKey {
  pub: string; // path of the public-key file
  key: string; // path of the unencrypted secret key
  /** The public key as the host and the service take it: base64 of the .pub file. */
  setting: string;
}

function run(command: string, args: string[]): string {
  const result = spawnSync(command, args, { encoding: "utf8", stdio: "pipe" });
  if (result.status !== 0) {
    throw new Error(`${command} ${args.join(" ")} failed:\n${result.stdout}\n${result.stderr}`);
  }
  return result.stdout;
}

export function makeSigningKey(dir: string, name: string): SigningKey {
  const pub = join(dir, `${name}.pub`);
  const key = join(dir, `${name}.key`);
  run("minisign", ["-G", "-W", "-f", "-p", pub, "-s", key]);
  return { pub, key, setting: readFileSync(pub).toString("base64") };
}

/** The upload's `signature` field for `file`: base64 of its .minisig. */
export function signFile(file: string, key: SigningKey): string {
  run("minisign", ["-S", "-s", key.key, "-m", file, "-x", `${file}.minisig`]);
  return readFileSync(`${file}.minisig`).toString("base64");
}

/**
 * The service with the administrator and update key, on a port of its own; the desktop window's
 * tests pass DEFAULT_PORT, the port its interface has compiled in.
 */
export async function startReleaseService(
  updateKey: SigningKey,
  options: { port?: number } = {},
): Promise<RunningService> {
  process.env.VORN_ADMIN_PASSWORD = ADMIN.password;
  for (;;) {
    try {
      return await startService({
        port: options.port,
        extraArgs: [
          "--admin-email",
          ADMIN.email,
          "--fast-password-hashing",
          "--update-public-key",
          updateKey.setting,
        ],
      });
    } catch (error) {
      // Another run holds the port the built interface talks to: wait for it.
      if (!String(error).includes("Address already in use")) throw error;
      await new Promise((r) => setTimeout(r, 2000));
    }
  }
}
