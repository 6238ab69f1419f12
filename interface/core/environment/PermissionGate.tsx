// Shows its content only to those whose right in the current environment allows it.
import type { ReactNode } from "react";
import { useAuth } from "../session/AuthProvider";
import { gateAllows } from "../work/rights";
import type { EnvironmentRole } from "../work/types";
import { useEnvironmentContext } from "./EnvironmentProvider";

export function PermissionGate({
  roles,
  minimum,
  children,
}: {
  roles?: EnvironmentRole[];
  minimum?: EnvironmentRole;
  children: ReactNode;
}) {
  const { environment } = useEnvironmentContext();
  const { role } = useAuth();
  return gateAllows(environment, role, { roles, minimum }) ? children : null;
}
