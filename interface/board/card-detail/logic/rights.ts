// What the signed-in user may do on the open card, known before they try. The detail answer's
// `permission` is the right the service checks the card's changes with (the best one among the
// environments the card is shown in), so it holds wherever the card was opened from: my tasks, a
// notification, a relation, or an address while another environment is open. An answer without
// it falls back to the open environment's grant when the card is shown there; with neither,
// nothing is offered. The organisation's owner and manager pass every check, as everywhere.
import type { CardPermission } from "../../../core/work/cardDetail";
import {
  grantOf,
  passesEveryRankCheck,
  readEnvironmentRole,
  roleRank,
} from "../../../core/work/rights";
import type { Role } from "../../../core/session/types";
import type { Environment, EnvironmentRole } from "../../../core/work/types";

export interface CardRights {
  /** Title, description, fields, labels, subtasks, checklist and notes. */
  canEdit: boolean;
  canComment: boolean;
}

export function cardRights(
  permission: CardPermission | undefined,
  sessionRole: Role | undefined,
  open: {
    environment: Pick<Environment, "id" | "user_permission"> | null;
    cardEnvironmentId: number | null;
  },
): CardRights {
  let grant: EnvironmentRole | null = null;
  if (
    permission &&
    permission.role_environment !== undefined &&
    permission.role_environment !== null
  )
    grant = readEnvironmentRole(permission.role_environment);
  else if (open.environment && open.environment.id === open.cardEnvironmentId)
    grant = grantOf(open.environment);
  const allows = (minimum: EnvironmentRole) =>
    passesEveryRankCheck(sessionRole) || (grant !== null && roleRank(grant) >= roleRank(minimum));
  return { canEdit: allows("edit"), canComment: allows("comment") };
}
