// Query-cache keys of organisations.
export const enterpriseKeys = {
  memberships: (userId: number | string) => ["enterprises", String(userId)] as const,
  allMemberships: ["enterprises"] as const,
  listing: ["all-enterprises"] as const,
  listingPages: ["all-enterprises-infinite"] as const,
  restorePreview: (uuid: string) => ["recover-data", uuid] as const,
  folders: (enterpriseId: number | string) => ["folders", String(enterpriseId)] as const,
  onboardingStatus: ["onboarding-status"] as const,
};
