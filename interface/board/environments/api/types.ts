// Records of environment management as the service sends them.
import type { EnvironmentPrivacy, EnvironmentRole, UserSummary } from "../../../core/work/types";

/** One member of an environment and the right they hold there. */
export interface EnvironmentMembership {
  id: number;
  user: UserSummary;
  role_environment: string;
}

export interface NewEnvironment {
  name: string;
  userId: number;
  enterpriseId: number;
  photo: string;
  color: string;
  folderId: number | null;
  /** Only when it replaces the organisation's last environment. */
  oldEnvironmentId?: number;
}

export interface EnvironmentChanges {
  enterpriseId: number;
  name: string;
  photo: string | null;
  color: string | null;
  folderId: number | null;
}

export interface PrivacyChange {
  environmentId: number;
  permission: EnvironmentPrivacy;
  onlyMember: 0 | 1;
}

export interface NewColumn {
  name: string;
  color: string;
}

export interface MemberGrant {
  environmentId: number;
  userId: number;
  role: EnvironmentRole;
}

/** A card as the organisation-wide search lists it. */
export type { CardSearchPage, SearchCard } from "../../../core/work/cards/destinations";
