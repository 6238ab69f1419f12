// The page of an older link without the organisation: finds the organisation and opens the same
// page under it; without one, the start page takes over.
import { useEffect } from "react";
import { useLocation, useNavigate } from "react-router";
import { describe, log } from "../logging";
import { useAuth } from "../session/AuthProvider";
import { LoadingScreen } from "../shell/LoadingScreen";
import { organisationForOlderPath, underOrganisation } from "./olderLinks";

export default function OlderLinkRedirect() {
  const { user } = useAuth();
  const location = useLocation();
  const navigate = useNavigate();
  const userId = user?.id;

  useEffect(() => {
    if (userId === undefined) return undefined;
    let cancelled = false;
    organisationForOlderPath(location.pathname, userId)
      .then((uuid) => {
        if (cancelled) return;
        navigate(uuid ? underOrganisation(uuid, location) : "/", { replace: true });
      })
      .catch((failure: unknown) => {
        log("info", `[OlderLinkRedirect] ${describe(failure)}`);
        if (!cancelled) navigate("/", { replace: true });
      });
    return () => {
      cancelled = true;
    };
  }, [location, userId, navigate]);

  return <LoadingScreen />;
}
