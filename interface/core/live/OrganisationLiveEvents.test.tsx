import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeLiveClient } from "./fakeLiveClient";
import { setLiveClientForTests } from "./liveClient";
import { OrganisationLiveEvents } from "./OrganisationLiveEvents";

const organisation = {
  enterprise: { id: 4, uuid: "org-4" } as { id: number; uuid: string } | null,
  loseAccess: vi.fn(),
  isAccessLossPending: false,
};

vi.mock("../session/AuthProvider", () => ({ useAuth: () => ({ user: { id: 9 } }) }));
vi.mock("../organisation/EnterpriseProvider", () => ({
  useEnterpriseContext: () => organisation,
}));

let client: FakeLiveClient;
let queryClient: QueryClient;
const member = "private-enterprise.4.user.9";

function mount() {
  render(
    <QueryClientProvider client={queryClient}>
      <OrganisationLiveEvents />
    </QueryClientProvider>,
  );
}

beforeEach(() => {
  client = new FakeLiveClient();
  setLiveClientForTests(client);
  queryClient = new QueryClient();
  organisation.enterprise = { id: 4, uuid: "org-4" };
  organisation.isAccessLossPending = false;
});
afterEach(() => {
  setLiveClientForTests(null);
  vi.clearAllMocks();
});

describe("organisation live events", () => {
  it("joins the organisation, member and user channels", () => {
    mount();
    expect(client.allChannels().map((c) => c.name)).toEqual([
      "private-enterprise.4",
      member,
      "private-user.9",
    ]);
  });

  it.each([
    [
      "with a suggestion",
      { removed: true, suggested_enterprise: { id: 5, uuid: "org-5" } },
      { id: 5, uuid: "org-5" },
    ],
    ["without one", { is_deleted: true }, null],
    ["with one lacking its uuid", { removed: true, suggested_enterprise: { id: 5 } }, null],
  ])("a removal %s takes the organisation holder's access-loss path", (_what, event, suggested) => {
    mount();
    client.deliver(member, ".enterprise.role.updated", event);
    expect(organisation.loseAccess).toHaveBeenCalledTimes(1);
    expect(organisation.loseAccess).toHaveBeenCalledWith({ suggested });
  });

  it("role pushes and removals are ignored while the access-removed dialog leads away", () => {
    organisation.isAccessLossPending = true;
    mount();
    client.deliver(member, "enterprise.role.updated", { removed: true });
    client.deliver(member, "enterprise.role.updated", { role: "owner" });
    expect(organisation.loseAccess).not.toHaveBeenCalled();
    expect(queryClient.getQueryData(["role", "4"])).toBeUndefined();
  });

  it("a role change is stored under the organisation's role key", () => {
    mount();
    client.deliver(member, "enterprise.role.updated", { role: "manager" });
    expect(queryClient.getQueryData(["role", "4"])).toBe("manager");
    expect(organisation.loseAccess).not.toHaveBeenCalled();
  });

  it("environment updates raise the window event; events without their record are dropped", () => {
    const seen: unknown[] = [];
    const listener = (event: Event) => seen.push((event as CustomEvent).detail);
    window.addEventListener("vorn:environment-updated", listener);
    mount();
    client.deliver("private-enterprise.4", "environment.updated", { environment: { id: 7 } });
    client.deliver("private-enterprise.4", "environment.updated", {});
    client.deliver("private-enterprise.4", ".environment.updated", { environment: { id: 8 } });
    client.deliver("private-user.9", ".environment.permission.updated", { environment_id: 3 });
    client.deliver("private-user.9", "environment.permission.updated", {});
    window.removeEventListener("vorn:environment-updated", listener);
    expect(seen).toEqual([{ id: 7 }, { id: 3 }]);
  });
});
