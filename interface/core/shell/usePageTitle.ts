import { useEffect } from "react";

export const TITLE_SUFFIX = " | Vorn";

/** Sets the document title to the page's own title followed by " | Vorn". */
export function usePageTitle(title: string): void {
  useEffect(() => {
    document.title = `${title}${TITLE_SUFFIX}`;
  }, [title]);
}
