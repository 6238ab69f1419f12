// A link's preview, asked once per address for the life of the window; concurrent readers of
// one address share the one request.
import { useQuery } from "@tanstack/react-query";
import { linkPreviewKeys } from "../api/keys";
import { fetchLinkPreview } from "../api/requests";

export function useLinkPreview(url: string) {
  return useQuery({
    queryKey: linkPreviewKeys.of(url),
    queryFn: () => fetchLinkPreview(url),
    staleTime: Infinity,
    gcTime: Infinity,
    retry: false,
  });
}
