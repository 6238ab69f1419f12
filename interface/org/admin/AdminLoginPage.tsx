// "/admin/login": the console's own sign-in.
import { useState, type FormEvent } from "react";
import { Navigate, useLocation, useNavigate } from "react-router";
import { useAdminAuth } from "./AdminAuthProvider";
import "./admin.css";

interface RememberedLocation {
  from?: string;
}

export default function AdminLoginPage() {
  const { isAuthenticated, isLoading, login } = useAdminAuth();
  const navigate = useNavigate();
  const location = useLocation();
  const target = (location.state as RememberedLocation | null)?.from ?? "/admin/releases";
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  if (!isLoading && isAuthenticated && !busy) return <Navigate to={target} replace />;

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    setBusy(true);
    setError(null);
    try {
      await login(email, password);
      navigate(target, { replace: true });
    } catch (failure) {
      setError(failure instanceof Error && failure.message ? failure.message : "Falha no login.");
    } finally {
      setBusy(false);
    }
  };

  return (
    <main className="admin-login">
      <form className="admin-login__card" onSubmit={(e) => void submit(e)}>
        <h1>Painel Vorn</h1>
        <p className="admin-muted">Acesso restrito a administradores</p>
        {error && (
          <div role="alert" className="admin-alert">
            {error}
          </div>
        )}
        <label>
          E-mail
          <input
            type="email"
            autoFocus
            autoComplete="username"
            value={email}
            disabled={busy}
            onChange={(e) => setEmail(e.target.value)}
          />
        </label>
        <label>
          Senha
          <input
            type="password"
            autoComplete="current-password"
            value={password}
            disabled={busy}
            onChange={(e) => setPassword(e.target.value)}
          />
        </label>
        <button type="submit" className="admin-button admin-button--primary" disabled={busy}>
          {busy ? (
            <>
              <span className="admin-spinner" aria-hidden="true" /> Entrando…
            </>
          ) : (
            "Entrar no painel"
          )}
        </button>
      </form>
    </main>
  );
}
