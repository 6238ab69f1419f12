// Channel names are built from numeric ids only (never uuids), written in decimal.

export const enterpriseChannel = (enterpriseId: number) => `private-enterprise.${enterpriseId}`;

export const memberChannel = (enterpriseId: number, userId: number) =>
  `private-enterprise.${enterpriseId}.user.${userId}`;

export const userChannel = (userId: number) => `private-user.${userId}`;

export const environmentChannel = (enterpriseId: number, environmentId: number) =>
  `private-enterprise.${enterpriseId}.environment.${environmentId}`;

/** A usable id: a positive whole number. 0, NaN and missing ids subscribe to nothing. */
export function isChannelId(id: number | null | undefined): id is number {
  return typeof id === "number" && Number.isInteger(id) && id > 0;
}
