// The open card of this window: the stack of opened cards (the last one shown), how the detail
// opens (side panel, modal or full page), the address to go back to, the remembered titles of
// the stack's breadcrumb and whether the field panel shows. The address drives it (`task_id`,
// `tab`, `open_subtask`, or `/t/<uuid>/card` for the full page, and a related card over it);
// every feature opens a card through `useOpenCard().open(uuid)`.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from "react";
import { useTranslation } from "react-i18next";
import { useLocation, useNavigate } from "react-router";
import { useEnvironmentContext } from "../../environment/EnvironmentProvider";
import { useEnterpriseContext } from "../../organisation/EnterpriseProvider";
import { panelPreferenceKeys } from "../../query/keys";
import { notify } from "../../shell/toast";
import type { CardPanelSize } from "../types";
import { CURRENT_SUBTASK_KEY, CURRENT_TASK_KEY, currentTaskOf, storeCurrent } from "./currentTask";
import {
  RELATED_ADDRESS_KEYS,
  relatedViewOf,
  withoutRelatedView,
  withRelatedView,
  type RelatedView,
} from "./relatedView";
import {
  fetchPanelPreferences,
  saveEnvironmentPanelSize,
  savePanelPreferences,
  type PanelPreferences,
} from "./panelPreferences";
import {
  addressWithoutCard,
  cardInAddress,
  layoutFor,
  loadOnStack,
  openOnStack,
  panelAreaOf,
  popStack,
  syncWithAddress,
  topOf,
  type CardStack,
} from "./stack";

export type CardTabSlug = "inputs" | "subtasks" | "checklists" | "notes";

export interface OpenCardValue {
  stack: CardStack;
  /** The card shown (the top of the stack). */
  top: string | null;
  /** A subtask opened over it (`open_subtask`). */
  subtask: string | null;
  /** A card a relation field points at, opened over it (`relation_view`). */
  related: RelatedView | null;
  tab: CardTabSlug;
  layout: CardPanelSize;
  /** Whether the detail is the full page (the address ends in `/card`). */
  fullPage: boolean;
  titles: Readonly<Record<string, string>>;
  panelOpen: boolean;
  open: (uuid: string, options?: { tab?: CardTabSlug }) => void;
  load: (uuid: string) => void;
  pop: () => void;
  close: () => void;
  openSubtask: (uuid: string, card?: unknown) => void;
  closeSubtask: () => void;
  /** Opens the related card over the one whose title is `fromTitle`. */
  openRelated: (cardId: number, fromTitle: string) => void;
  closeRelated: () => void;
  setTab: (tab: CardTabSlug) => void;
  togglePanel: () => void;
  rememberTitles: (entries: readonly { uuid: string; title: string }[]) => void;
  /** Fills `current_task` from a loaded detail's card. */
  rememberCard: (card: unknown) => void;
  setLayout: (size: CardPanelSize) => Promise<void>;
}

const OpenCardContext = createContext<OpenCardValue | null>(null);

const TABS: readonly CardTabSlug[] = ["inputs", "subtasks", "checklists", "notes"];

function tabOf(search: URLSearchParams): CardTabSlug {
  const tab = search.get("tab");
  return TABS.find((known) => known === tab) ?? "inputs";
}

function withQuery(path: string, change: (query: URLSearchParams) => void): string {
  const [pathname = "", query = ""] = path.split("?");
  const params = new URLSearchParams(query);
  change(params);
  const text = params.toString();
  return text ? `${pathname}?${text}` : pathname;
}

export function OpenCardProvider({ children }: { children: ReactNode }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const location = useLocation();
  const queryClient = useQueryClient();
  const { enterprise } = useEnterpriseContext();
  const { environment, setEnvironment, isRouteEnvironmentResolving } = useEnvironmentContext();
  const search = useMemo(() => new URLSearchParams(location.search), [location.search]);
  const addressCard = cardInAddress(location.pathname, search);
  const related = useMemo(() => relatedViewOf(search), [search]);
  const fullPage = /\/t\/[^/]+\/card\/?$/.test(location.pathname);
  const [stack, setStack] = useState<CardStack>(() => (addressCard ? [addressCard] : []));
  const [titles, setTitles] = useState<Record<string, string>>({});
  const [panelOpen, setPanelOpen] = useState(true);
  const returnPath = useRef<string | null>(null);

  const enterpriseId = enterprise?.id ?? null;
  const preferences = useQuery({
    queryKey: panelPreferenceKeys.of(enterpriseId ?? 0),
    queryFn: ({ signal }) => fetchPanelPreferences(signal),
    enabled: enterpriseId !== null,
    staleTime: Infinity,
  });
  const underPath = fullPage ? (search.get("from") ?? "") : location.pathname;
  const layout = layoutFor(
    underPath || location.pathname,
    environment?.card_painel_size,
    preferences.data ?? null,
  );

  // The address decides which card shows; a card that is not the top replaces the stack.
  useEffect(() => {
    setStack((current) => syncWithAddress(current, addressCard));
    if (!addressCard) {
      setTitles({});
      storeCurrent(CURRENT_TASK_KEY, null);
      storeCurrent(CURRENT_SUBTASK_KEY, null);
    }
  }, [addressCard]);

  const here = useCallback(
    () => addressWithoutCard(location.pathname, search),
    [location.pathname, search],
  );

  const showCard = useCallback(
    (uuid: string, base: string, tab?: CardTabSlug) => {
      navigate(
        withQuery(base, (query) => {
          query.set("task_id", uuid);
          for (const name of RELATED_ADDRESS_KEYS) query.delete(name);
          if (tab && tab !== "inputs") query.set("tab", tab);
          else query.delete("tab");
        }),
      );
    },
    [navigate],
  );

  const fullPageAddress = useCallback(
    (uuid: string, from: string) => {
      const environmentPart = /\/e\/([^/]+)/.exec(from)?.[1];
      const base = environmentPart
        ? `/c/${enterprise?.uuid ?? ""}/e/${environmentPart}/t/${uuid}/card`
        : `/c/${enterprise?.uuid ?? ""}/t/${uuid}/card`;
      return withQuery(base, (query) => query.set("from", from));
    },
    [enterprise?.uuid],
  );

  const open = useCallback(
    (uuid: string, options?: { tab?: CardTabSlug }) => {
      if (isRouteEnvironmentResolving) return;
      const from = fullPage ? (search.get("from") ?? here()) : here();
      returnPath.current = from;
      if (layout === "full") {
        setStack([]);
        navigate(fullPageAddress(uuid, from));
        return;
      }
      setStack((current) => openOnStack(current, uuid));
      showCard(uuid, from, options?.tab);
    },
    [
      fullPage,
      fullPageAddress,
      here,
      isRouteEnvironmentResolving,
      layout,
      navigate,
      search,
      showCard,
    ],
  );

  const close = useCallback(() => {
    setStack([]);
    setTitles({});
    storeCurrent(CURRENT_TASK_KEY, null);
    storeCurrent(CURRENT_SUBTASK_KEY, null);
    if (fullPage) {
      const back = search.get("from") ?? returnPath.current;
      navigate(back || (enterprise?.uuid ? `/c/${enterprise.uuid}` : "/"));
      return;
    }
    navigate(here());
  }, [enterprise?.uuid, fullPage, here, navigate, search]);

  const load = useCallback(
    (uuid: string) => {
      setStack((current) => loadOnStack(current, uuid));
      if (fullPage) navigate(fullPageAddress(uuid, search.get("from") ?? here()));
      else showCard(uuid, here());
    },
    [fullPage, fullPageAddress, here, navigate, search, showCard],
  );

  const pop = useCallback(() => {
    if (stack.length <= 1) {
      close();
      return;
    }
    const next = popStack(stack);
    setStack(next);
    const shown = topOf(next);
    if (shown) showCard(shown, fullPage ? location.pathname + location.search : here());
  }, [close, fullPage, here, location.pathname, location.search, showCard, stack]);

  const openSubtask = useCallback(
    (uuid: string, card?: unknown) => {
      if (card) storeCurrent(CURRENT_SUBTASK_KEY, currentTaskOf(card, environment?.id ?? null));
      navigate(
        withQuery(location.pathname + location.search, (q) => {
          for (const name of RELATED_ADDRESS_KEYS) q.delete(name);
          q.set("open_subtask", uuid);
        }),
      );
    },
    [environment?.id, location.pathname, location.search, navigate],
  );

  const closeSubtask = useCallback(() => {
    storeCurrent(CURRENT_SUBTASK_KEY, null);
    navigate(withQuery(location.pathname + location.search, (q) => q.delete("open_subtask")));
  }, [location.pathname, location.search, navigate]);

  const openRelated = useCallback(
    (cardId: number, fromTitle: string) => {
      const query = withRelatedView(search, { cardId, fromTitle });
      navigate(`${location.pathname}?${query.toString()}`);
    },
    [location.pathname, navigate, search],
  );

  const closeRelated = useCallback(() => {
    const query = withoutRelatedView(search).toString();
    navigate(query ? `${location.pathname}?${query}` : location.pathname);
  }, [location.pathname, navigate, search]);

  const setTab = useCallback(
    (tab: CardTabSlug) => {
      navigate(
        withQuery(location.pathname + location.search, (q) => {
          if (tab === "inputs") q.delete("tab");
          else q.set("tab", tab);
        }),
        { replace: true },
      );
    },
    [location.pathname, location.search, navigate],
  );

  const rememberTitles = useCallback((entries: readonly { uuid: string; title: string }[]) => {
    setTitles((current) => {
      let next = current;
      for (const { uuid, title } of entries) {
        if (next[uuid] === title) continue;
        if (next === current) next = { ...current };
        next[uuid] = title;
      }
      return next;
    });
  }, []);

  const rememberCard = useCallback(
    (card: unknown) => storeCurrent(CURRENT_TASK_KEY, currentTaskOf(card, environment?.id ?? null)),
    [environment?.id],
  );

  const setLayout = useCallback(
    async (size: CardPanelSize) => {
      if (size === layout) return;
      const inEnvironment = /\/e\/[^/]+/.test(underPath || location.pathname) && environment;
      try {
        if (inEnvironment) {
          const previous = environment;
          setEnvironment({ ...environment, card_painel_size: size });
          try {
            await saveEnvironmentPanelSize(size);
          } catch (error) {
            setEnvironment(previous);
            throw error;
          }
        } else if (enterpriseId !== null) {
          const key = panelPreferenceKeys.of(enterpriseId);
          const previous = queryClient.getQueryData<PanelPreferences>(key) ?? {};
          const next: PanelPreferences = {
            ...previous,
            [panelAreaOf(underPath || location.pathname)]: { card_painel_size: size },
          };
          queryClient.setQueryData(key, next);
          try {
            await savePanelPreferences(next);
          } catch (error) {
            queryClient.setQueryData(key, previous);
            throw error;
          }
        }
      } catch {
        notify.error(t("something_went_wrong"));
        return;
      }
      // The card opens again in the new form, over the page it was opened from.
      const uuid = topOf(stack) ?? addressCard;
      if (!uuid) return;
      const from = fullPage ? (search.get("from") ?? here()) : here();
      if (size === "full") {
        setStack([]);
        navigate(fullPageAddress(uuid, from));
      } else if (fullPage) {
        showCard(uuid, from);
      }
    },
    [
      addressCard,
      enterpriseId,
      environment,
      fullPage,
      fullPageAddress,
      here,
      layout,
      location.pathname,
      navigate,
      queryClient,
      search,
      setEnvironment,
      showCard,
      stack,
      t,
      underPath,
    ],
  );

  const value = useMemo<OpenCardValue>(
    () => ({
      stack,
      top: topOf(stack) ?? addressCard,
      subtask: related ? null : search.get("open_subtask"),
      related,
      tab: tabOf(search),
      layout,
      fullPage,
      titles,
      panelOpen,
      open,
      load,
      pop,
      close,
      openSubtask,
      closeSubtask,
      openRelated,
      closeRelated,
      setTab,
      togglePanel: () => setPanelOpen((was) => !was),
      rememberTitles,
      rememberCard,
      setLayout,
    }),
    [
      addressCard,
      close,
      closeRelated,
      closeSubtask,
      fullPage,
      layout,
      load,
      open,
      openRelated,
      openSubtask,
      panelOpen,
      pop,
      related,
      rememberCard,
      rememberTitles,
      search,
      setLayout,
      setTab,
      stack,
      titles,
    ],
  );

  return <OpenCardContext.Provider value={value}>{children}</OpenCardContext.Provider>;
}

/** The open-card state, or null outside its holder (a field editor shown elsewhere). */
export function useOpenCardIfAny(): OpenCardValue | null {
  return useContext(OpenCardContext);
}

export function useOpenCard(): OpenCardValue {
  const value = useContext(OpenCardContext);
  if (!value) throw new Error("useOpenCard must be used inside OpenCardProvider");
  return value;
}
