// Runs the page's one update controller and puts its banner on top of the pages.
import type { ReactNode } from "react";
import { UpdateBanner } from "./UpdateBanner";
import { useDesktopUpdate } from "./useDesktopUpdate";

export function UpdateFrame({ children }: { children: ReactNode }) {
  const update = useDesktopUpdate();
  return (
    <>
      <UpdateBanner {...update} />
      {children}
    </>
  );
}
