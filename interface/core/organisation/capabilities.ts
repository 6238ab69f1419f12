// What each role may do in the interface. The service enforces its own rules; these only decide
// which controls and pages are offered.
import type { RoleFlags } from "../session/roles";

export interface Capabilities {
  /** The organisation settings area (`/c/{uuid}/profile/...`). */
  settingsArea: boolean;
  /** Workspace profile and danger-zone pages. */
  ownerPages: boolean;
  inviteMembers: boolean;
  removeMembers: boolean;
  changeRoles: boolean;
  /** Settings and invite entries of the user menu, "Manage Team" on the workspace manager. */
  organisationMenu: boolean;
  /** Folders, environments, forms, exports and templates in the sidebar. */
  manageStructure: boolean;
}

const NOTHING: Capabilities = {
  settingsArea: false,
  ownerPages: false,
  inviteMembers: false,
  removeMembers: false,
  changeRoles: false,
  organisationMenu: false,
  manageStructure: false,
};

/** `known` is false while the role is loading or failed to load: nothing role-bound is offered. */
export function capabilitiesOf(flags: RoleFlags, known: boolean): Capabilities {
  if (!known) return NOTHING;
  const owner = flags.isOwner;
  const managing = owner || flags.isManager;
  return {
    settingsArea: !flags.isMember || owner,
    ownerPages: owner,
    inviteMembers: managing,
    removeMembers: managing,
    changeRoles: owner,
    organisationMenu: managing,
    manageStructure: managing,
  };
}
