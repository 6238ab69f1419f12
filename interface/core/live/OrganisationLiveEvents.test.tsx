import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { render } from "@testing-library/react";
import type { ReactElement } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeLiveClient } from "./fakeLiveClient";
import { setLiveClientForTests } from "./liveClient";
import { OrganisationLiveEvents } from "./OrganisationLiveEvents";

const organisation = {
  enterprise: { id: 4, uuid: "org-4" } as { id: number; uuid: string } | null,
  applyEnterpriseState: vi.fn(),
  setEnterprise: vi.fn(),
};
const openDialog = vi.fn();
let activeDialog: { id: string } | null = null;

vi.mock("../session/AuthProvider", () => ({ useAuth: () => ({ user: { id: 9 } }) }));
vi.mock("../shell/DialogProvider", () => ({ useDialog: () => ({ openDialog, activeDialog }) }));
vi.mock("../../org/enterprise/EnterpriseProvider", () => ({
  useOptionalEnterpriseContext: () => organisation,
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
  window.history.replaceState(null, "", "/c/org-4/settings");
  sessionStorage.clear();
  activeDialog = null;
});
afterEach(() => {
  setLiveClientForTests(null);
  vi.clearAllMocks();
});

const dialogTarget = () =>
  (openDialog.mock.calls[0][0] as { content: ReactElement<{ target: string }> }).content.props
    .target;

describe("organisation live events", () => {
  it("joins the organisation, member and user channels", () => {
    mount();
    expect(client.allChannels().map((c) => c.name)).toEqual([
      "private-enterprise.4",
      member,
      "private-user.9",
    ]);
  });

  it("a removal opens one dialog; a second removal while it is pending does nothing", () => {
    mount();
    client.deliver(member, "enterprise.role.updated", {
      removed: true,
      suggested_enterprise: { id: 5, uuid: "org-5" },
    });
    client.deliver(member, ".enterprise.role.updated", { is_deleted: true });
    expect(openDialog).toHaveBeenCalledTimes(1);
    expect(dialogTarget()).toBe("/c/org-5/settings");
    expect(organisation.applyEnterpriseState).toHaveBeenCalledWith({ id: 5, uuid: "org-5" });
    expect(organisation.setEnterprise).not.toHaveBeenCalled();
    client.deliver(member, "enterprise.role.updated", { role: "owner" });
    expect(queryClient.getQueryData(["role", "4"])).toBeUndefined();
  });

  it("role pushes and removals are ignored while the access-removed dialog is already up", () => {
    activeDialog = { id: "access-removed" };
    mount();
    client.deliver(member, "enterprise.role.updated", { removed: true });
    client.deliver(member, "enterprise.role.updated", { role: "owner" });
    expect(openDialog).not.toHaveBeenCalled();
    expect(queryClient.getQueryData(["role", "4"])).toBeUndefined();
  });

  it("a removal without a suggestion clears the organisation and leads to onboarding", () => {
    sessionStorage.setItem("selectedEnvironment", "{}");
    mount();
    client.deliver(member, ".enterprise.role.updated", { is_deleted: true });
    expect(organisation.setEnterprise).toHaveBeenCalledWith(null);
    expect(sessionStorage.getItem("selectedEnvironment")).toBeNull();
    expect(dialogTarget()).toBe("/onboarding");
  });

  it("a role change is stored under the organisation's role key", () => {
    mount();
    client.deliver(member, "enterprise.role.updated", { role: "manager" });
    expect(queryClient.getQueryData(["role", "4"])).toBe("manager");
    expect(openDialog).not.toHaveBeenCalled();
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
