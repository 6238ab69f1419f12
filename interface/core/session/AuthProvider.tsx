// The session holder: who is signed in, with which token and role, and the operations that
// change it. The session is restored from local storage at start without asking the service;
// the first 401 reply is what tells an expired token apart.
import { useQueryClient } from "@tanstack/react-query";
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from "react";
import { useNavigate } from "react-router";
import { setLogoutHandler } from "../api/client";
import { clearArea, readText } from "../storage";
import { describe, log } from "../logging";
import { endServiceSession, exchangeCode, signIn } from "./api";
import { readStoredSession, storeSignIn, storeUser } from "./sessionStore";
import { runSignOutHooks } from "./signOutHooks";
import type { Credentials, Role, SessionUser, SignInReply } from "./types";

export interface AuthContextValue {
  user: SessionUser | null;
  token: string | null;
  role: Role;
  permissions: unknown[];
  isAuthenticated: boolean;
  loginUser: (credentials: Credentials) => Promise<boolean>;
  loginUserWithToken: (code: string) => Promise<SignInReply>;
  logoutContext: () => void;
  refreshCurrentUser: () => Promise<void>;
  updateUserContext: (user: SessionUser) => void;
  setRole: (role: Role) => void;
  /** Where the last sign-in went by itself (an accepted invitation), for the page that asked. */
  lastSignIn: { readonly current: { invitedTo: string | null } };
}

const AuthContext = createContext<AuthContextValue | null>(null);

interface SessionState {
  user: SessionUser | null;
  token: string | null;
  role: Role;
  permissions: unknown[];
}

function initialState(): SessionState {
  const stored = readStoredSession();
  // Permissions stay empty until a sign-in in this run.
  return { user: stored.user, token: stored.token, role: stored.role, permissions: [] };
}

const SIGNED_OUT: SessionState = { user: null, token: null, role: null, permissions: [] };

export function AuthProvider({ children }: { children: ReactNode }) {
  const [state, setState] = useState<SessionState>(initialState);
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const refreshRun = useRef<Promise<void> | null>(null);
  const lastSignIn = useRef<{ invitedTo: string | null }>({ invitedTo: null });

  const logoutContext = useCallback(() => {
    // The service forgets the token too; nothing here waits for it or depends on its answer.
    const token = readText("local", "token");
    if (token !== null) {
      endServiceSession(token).catch((failure: unknown) =>
        log("info", `[auth] the service did not end the session: ${describe(failure)}`),
      );
    }
    setState(SIGNED_OUT);
    runSignOutHooks();
    clearArea("local");
    clearArea("session");
    queryClient.clear();
    navigate("/login", { replace: true });
  }, [navigate, queryClient]);

  const applySignIn = useCallback((reply: SignInReply) => {
    storeSignIn(reply);
    setState({
      user: reply.user,
      token: reply.token,
      role: reply.role ?? null,
      permissions: reply.permissions ?? [],
    });
  }, []);

  const loginUser = useCallback(
    async (credentials: Credentials): Promise<boolean> => {
      lastSignIn.current = { invitedTo: null };
      let reply: SignInReply;
      try {
        reply = await signIn(credentials);
      } catch {
        return false;
      }
      if (!reply || typeof reply.token !== "string" || !reply.user) return false;
      applySignIn(reply);
      const invited = reply.invited_enterprise?.uuid;
      if (reply.invite_accepted && invited) {
        lastSignIn.current = { invitedTo: invited };
        navigate(`/c/${invited}/`);
      }
      return true;
    },
    [applySignIn, navigate],
  );

  const loginUserWithToken = useCallback(
    async (code: string): Promise<SignInReply> => {
      const reply = await exchangeCode(code);
      applySignIn(reply);
      return reply;
    },
    [applySignIn],
  );

  const refreshCurrentUser = useCallback((): Promise<void> => {
    if (refreshRun.current) return refreshRun.current;
    const run = (async () => {
      const stored = readStoredSession();
      if (stored.user && stored.token) {
        storeUser(stored.user);
        setState((s) => ({ ...s, user: stored.user, token: stored.token }));
      } else {
        logoutContext();
      }
    })().finally(() => {
      refreshRun.current = null;
    });
    refreshRun.current = run;
    return run;
  }, [logoutContext]);

  const updateUserContext = useCallback((user: SessionUser) => {
    storeUser(user);
    setState((s) => ({ ...s, user }));
  }, []);

  const setRole = useCallback((role: Role) => setState((s) => ({ ...s, role })), []);

  useEffect(() => {
    setLogoutHandler(logoutContext);
    return () => setLogoutHandler(() => {});
  }, [logoutContext]);

  // Restore at start only when there is something to restore; a signed-out start stays quiet.
  const restoredAtStart = useRef(false);
  useEffect(() => {
    if (restoredAtStart.current) return;
    restoredAtStart.current = true;
    const stored = readStoredSession();
    if (stored.user && stored.token) void refreshCurrentUser();
  }, [refreshCurrentUser]);

  const value = useMemo<AuthContextValue>(
    () => ({
      ...state,
      isAuthenticated: state.user !== null && state.token !== null,
      loginUser,
      loginUserWithToken,
      logoutContext,
      refreshCurrentUser,
      updateUserContext,
      setRole,
      lastSignIn,
    }),
    [
      state,
      loginUser,
      loginUserWithToken,
      logoutContext,
      refreshCurrentUser,
      updateUserContext,
      setRole,
    ],
  );

  return <AuthContext.Provider value={value}>{children}</AuthContext.Provider>;
}

export function useAuth(): AuthContextValue {
  const value = useContext(AuthContext);
  if (!value) throw new Error("useAuth must be used inside AuthProvider");
  return value;
}
