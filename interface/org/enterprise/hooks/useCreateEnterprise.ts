// Creating an organisation in one step outside onboarding: it becomes current and opens.
import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useState } from "react";
import { useNavigate } from "react-router";
import { toServiceError } from "../../../core/api/errors";
import { useAuth } from "../../../core/session/AuthProvider";
import { notify } from "../../../core/shell/toast";
import { createEnterprise } from "../api/requests";
import { useEnterpriseContext } from "../../../core/organisation/EnterpriseProvider";
import { forgetEnvironment } from "../../../core/organisation/environmentReset";
import { invalidateEnterpriseLists } from "./invalidate";

export function useCreateEnterprise() {
  const { user } = useAuth();
  const { applyEnterpriseState } = useEnterpriseContext();
  const queryClient = useQueryClient();
  const navigate = useNavigate();
  const [creating, setCreating] = useState(false);

  const create = useCallback(async () => {
    if (creating) return;
    setCreating(true);
    try {
      const enterprise = await createEnterprise(user?.id);
      forgetEnvironment();
      applyEnterpriseState(enterprise);
      invalidateEnterpriseLists(queryClient);
      navigate(`/c/${enterprise.uuid}`);
    } catch (failure) {
      notify.error(toServiceError(failure).message);
    } finally {
      setCreating(false);
    }
  }, [creating, user?.id, applyEnterpriseState, queryClient, navigate]);

  return { create, creating };
}
