// "/admin": signed-in administrators get the console frame; others go to "/admin/login".
import { Navigate, Outlet, useLocation, useNavigate } from "react-router";
import { useAdminAuth } from "./AdminAuthProvider";
import "./admin.css";

export function AdminGuard() {
  const { isAuthenticated, isLoading } = useAdminAuth();
  const location = useLocation();
  if (isLoading) {
    return (
      <div className="admin-loading">
        <span className="admin-spinner admin-spinner--dark" aria-label="Carregando" />
      </div>
    );
  }
  if (!isAuthenticated) {
    return (
      <Navigate
        to="/admin/login"
        replace
        state={{ from: `${location.pathname}${location.search}` }}
      />
    );
  }
  return <AdminFrame />;
}

function AdminFrame() {
  const { user, logout } = useAdminAuth();
  const navigate = useNavigate();
  return (
    <div className="admin-frame">
      <header className="admin-header">
        <strong>Painel Vorn</strong>
        <span className="admin-header__user">{user?.email}</span>
        <button
          type="button"
          className="admin-button"
          onClick={() => {
            void logout().then(() => navigate("/admin/login", { replace: true }));
          }}
        >
          Sair
        </button>
      </header>
      <main className="admin-content">
        <Outlet />
      </main>
    </div>
  );
}

export default AdminGuard;
