import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { UpdateStatus } from "./updateController";
import { UpdateBanner } from "./UpdateBanner";

afterEach(cleanup);

describe("UpdateBanner", () => {
  it.each([
    { status: "idle", isCritical: false, insideHost: true, text: null, tone: null },
    { status: "downloading", isCritical: true, insideHost: true, text: null, tone: null },
    { status: "error", isCritical: false, insideHost: true, text: null, tone: null },
    { status: "ready", isCritical: false, insideHost: false, text: null, tone: null },
    {
      status: "ready",
      isCritical: false,
      insideHost: true,
      text: "Nova versão 1.0.3 pronta para instalar.Aplicar e reiniciar",
      tone: "ready",
    },
    {
      status: "installing",
      isCritical: false,
      insideHost: true,
      text: "Aplicando atualização, o app vai reiniciar…",
      tone: "installing",
    },
    {
      status: "installing",
      isCritical: true,
      insideHost: true,
      text: "Atualização obrigatória — aplicando, o app vai reiniciar…",
      tone: "critical",
    },
    {
      status: "manual",
      isCritical: false,
      insideHost: true,
      text: "Nova versão 1.0.3 disponível. Atualize pelo gerenciador de pacotes.",
      tone: "ready",
    },
    { status: "manual", isCritical: false, insideHost: false, text: null, tone: null },
  ] as const)(
    "$status (critical: $isCritical, inside host: $insideHost)",
    ({ status, isCritical, insideHost, text, tone }) => {
      render(
        <UpdateBanner
          status={status as UpdateStatus}
          version="1.0.3"
          isCritical={isCritical}
          apply={async () => {}}
          insideHost={insideHost}
        />,
      );
      const banner = screen.queryByRole("status");
      if (text === null) {
        expect(banner).toBeNull();
        return;
      }
      expect(banner?.textContent).toBe(text);
      expect(banner?.getAttribute("aria-live")).toBe("polite");
      expect(banner?.className).toContain(`update-banner--${tone}`);
    },
  );

  it("the button applies the update", () => {
    const apply = vi.fn(async () => {});
    render(
      <UpdateBanner status="ready" version="1.0.3" isCritical={false} apply={apply} insideHost />,
    );
    fireEvent.click(screen.getByRole("button", { name: "Aplicar e reiniciar" }));
    expect(apply).toHaveBeenCalledTimes(1);
  });
});
