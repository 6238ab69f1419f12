// Holder of the administrator session: who is signed in to the release console.
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useState,
  type ReactNode,
} from "react";
import { AdminRequestError, onAdminSignedOut } from "./adminClient";
import { adminApi, loginFailureMessage, type AdminUser } from "./adminApi";
import { clearAdminSession, storeAdminSession, storedAdminToken } from "./adminSession";

export class AdminLoginError extends Error {
  constructor(
    readonly status: number,
    message: string,
  ) {
    super(message);
    this.name = "AdminLoginError";
  }
}

interface AdminAuth {
  user: AdminUser | null;
  isAuthenticated: boolean;
  isLoading: boolean;
  login: (email: string, password: string) => Promise<void>;
  logout: () => Promise<void>;
  refresh: () => Promise<void>;
}

const AdminAuthContext = createContext<AdminAuth | null>(null);

export function AdminAuthProvider({ children }: { children: ReactNode }) {
  const [user, setUser] = useState<AdminUser | null>(null);
  const [isLoading, setLoading] = useState(true);

  const refresh = useCallback(async () => {
    try {
      if (!storedAdminToken()) {
        clearAdminSession();
        setUser(null);
        return;
      }
      const reply = await adminApi.me();
      setUser(reply.user);
    } catch {
      clearAdminSession();
      setUser(null);
    } finally {
      setLoading(false);
    }
  }, []);

  useEffect(() => {
    void refresh();
    return onAdminSignedOut(() => setUser(null));
  }, [refresh]);

  const login = useCallback(async (email: string, password: string) => {
    try {
      const reply = await adminApi.login(email, password);
      storeAdminSession(reply.token, reply.expires_at);
      setUser(reply.user);
    } catch (error) {
      clearAdminSession();
      setUser(null);
      const status = error instanceof AdminRequestError ? error.status : 0;
      const message = error instanceof AdminRequestError ? error.message : "";
      throw new AdminLoginError(status, loginFailureMessage(status, message));
    }
  }, []);

  const logout = useCallback(async () => {
    if (storedAdminToken()) {
      await adminApi.logout().catch(() => undefined);
    }
    clearAdminSession();
    setUser(null);
  }, []);

  const value = useMemo(
    () => ({ user, isAuthenticated: user !== null, isLoading, login, logout, refresh }),
    [user, isLoading, login, logout, refresh],
  );
  return <AdminAuthContext.Provider value={value}>{children}</AdminAuthContext.Provider>;
}

export function useAdminAuth(): AdminAuth {
  const auth = useContext(AdminAuthContext);
  if (!auth) throw new Error("useAdminAuth outside AdminAuthProvider");
  return auth;
}
