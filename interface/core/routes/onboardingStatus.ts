// Whether the user finished onboarding in the current organisation.
import { useQuery } from "@tanstack/react-query";
import { api } from "../api/client";
import { bodyOf } from "../api/request";
import { onboardingStatusKeys } from "../query/keys";

export interface OnboardingStatus {
  is_completed?: boolean;
  [field: string]: unknown;
}

export function useOnboardingStatus(enterpriseId: string | number | null, enabled: boolean) {
  return useQuery({
    queryKey: onboardingStatusKeys.of(enterpriseId),
    queryFn: () => bodyOf(api.get<OnboardingStatus>("onboarding/status")),
    enabled,
  });
}
