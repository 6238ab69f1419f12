// The subscription signature for a private channel, asked of the service directly (not through
// the service client, whose interceptors would redirect or toast on failure).
import { config } from "../config";
import { readText } from "../storage";

export interface ChannelAuthorisation {
  auth: string;
  channel_data?: string;
  shared_secret?: string;
}

export async function requestChannelAuthorisation(
  socketId: string,
  channelName: string,
  fetchImpl: typeof fetch = fetch,
): Promise<ChannelAuthorisation> {
  const headers: Record<string, string> = { "Content-Type": "application/json" };
  const token = readText("local", "token");
  if (token) headers.Authorization = `Bearer ${token}`;
  const response = await fetchImpl(`${config.apiBaseUrl}/broadcasting/auth`, {
    method: "POST",
    headers,
    body: JSON.stringify({ socket_id: socketId, channel_name: channelName }),
  });
  // A refusal is a JSON body without `auth`: the push endpoint then rejects the subscription.
  const body: unknown = await response.json();
  if (!response.ok) {
    throw new Error(`channel ${channelName} refused with status ${response.status}`);
  }
  return body as ChannelAuthorisation;
}
