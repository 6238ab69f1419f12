// The frame around every page: theme, tooltips, the routes, and the toast area last.
import type { ReactNode } from "react";
import { Toaster } from "sonner";
import { ThemeProvider, useTheme } from "./theme";
import { TOAST_DURATION_MS } from "./toast";
import { TooltipProvider } from "./Tooltip";
import { UpdateFrame } from "../update/UpdateFrame";

function Toasts() {
  const { theme } = useTheme();
  return (
    <Toaster
      position="top-right"
      richColors
      closeButton
      duration={TOAST_DURATION_MS}
      theme={theme}
    />
  );
}

export function PageFrame({ children }: { children: ReactNode }) {
  return (
    <ThemeProvider>
      <TooltipProvider delayMs={200}>
        {/* The card-detail holders of later features slot in here. */}
        <UpdateFrame>{children}</UpdateFrame>
        <Toasts />
      </TooltipProvider>
    </ThemeProvider>
  );
}
