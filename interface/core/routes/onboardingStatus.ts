// Whether the user finished onboarding in the current organisation.
import { useQuery } from "@tanstack/react-query";
import { api } from "../api/client";
import { bodyOf } from "../api/request";

export interface OnboardingStatus {
  is_completed?: boolean;
  [field: string]: unknown;
}

export const onboardingStatusKey = (enterpriseId: string | number | null) =>
  ["onboarding-status", enterpriseId === null ? "" : String(enterpriseId)] as const;

export function useOnboardingStatus(enterpriseId: string | number | null, enabled: boolean) {
  return useQuery({
    queryKey: onboardingStatusKey(enterpriseId),
    queryFn: () => bodyOf(api.get<OnboardingStatus>("onboarding/status")),
    enabled,
  });
}
