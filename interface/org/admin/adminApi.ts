// Console requests and their cache keys.
import { adminRequest } from "./adminClient";

export interface AdminUser {
  id: number;
  email: string;
  name?: string;
}

export interface ReleaseAsset {
  id: number;
  target: string;
  kind: string;
  installer_url: string;
  file_size: number | null;
}

export type ReleaseStatus = "draft" | "published" | "archived";

export interface Release {
  id: number;
  version: string;
  status: ReleaseStatus;
  assets: ReleaseAsset[];
  is_critical: boolean;
  rollout_percent: number;
  created_at: string | null;
  published_at: string | null;
}

export type ReleaseFilters = Record<string, string>;

export const adminKeys = {
  all: ["admin", "releases"] as const,
  releases: (filters: ReleaseFilters) => ["admin", "releases", filters] as const,
};

export const adminApi = {
  login: (email: string, password: string) =>
    adminRequest<{ token: string; expires_at: string; user: AdminUser }>(
      "POST",
      "/admin/auth/login",
      { email: email.trim(), password },
    ),
  me: () => adminRequest<{ user: AdminUser }>("GET", "/admin/auth/me"),
  logout: () => adminRequest<unknown>("POST", "/admin/auth/logout"),
  listReleases: (filters: ReleaseFilters = {}) =>
    adminRequest<{ data: Release[] }>("GET", "/admin/releases", undefined, filters),
  getRelease: (id: number) => adminRequest<Release>("GET", `/admin/releases/${id}`),
  updateRelease: (
    id: number,
    changes: Partial<Pick<Release, "status" | "is_critical" | "rollout_percent">>,
  ) => adminRequest<unknown>("PATCH", `/admin/releases/${id}`, changes),
  deleteRelease: (id: number) => adminRequest<unknown>("DELETE", `/admin/releases/${id}`),
};

/** The sign-in failure message shown to the administrator. */
export function loginFailureMessage(status: number, message: string): string {
  if (message) return message;
  if (status === 401) return "Credenciais inválidas.";
  if (status === 403) return "Acesso restrito a administradores.";
  return "Não foi possível entrar no painel.";
}
