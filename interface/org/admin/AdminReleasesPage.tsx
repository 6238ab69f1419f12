// "/admin/releases": the desktop releases, their files, and publishing a draft.
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { adminApi, adminKeys, type Release } from "./adminApi";
import {
  STATUS_LABELS,
  formatDateTime,
  formatSize,
  platformFamily,
  platformLabel,
  sortAssets,
} from "./releaseFormat";
import "./admin.css";

const FILTERS = {};
const COLUMNS = [
  "Versão",
  "Status",
  "Assets",
  "Crítica",
  "Rollout",
  "Criada em",
  "Publicada em",
  "Ações",
];

export default function AdminReleasesPage() {
  const releases = useQuery({
    queryKey: adminKeys.releases(FILTERS),
    queryFn: () => adminApi.listReleases(FILTERS),
    staleTime: 10_000,
    refetchInterval: 10_000,
    refetchOnWindowFocus: true,
  });
  const [publishing, setPublishing] = useState<Release | null>(null);

  return (
    <section>
      <h1 className="admin-title">Releases</h1>
      <p className="admin-muted">
        Gerencie versões do app desktop. Publicar libera a atualização pra todos os clientes.
      </p>
      <table className="admin-table">
        <thead>
          <tr>
            {COLUMNS.map((c) => (
              <th key={c}>{c}</th>
            ))}
          </tr>
        </thead>
        <tbody>
          {releases.isPending &&
            Array.from({ length: 5 }, (_, row) => (
              <tr key={row} className="admin-placeholder">
                {COLUMNS.map((c) => (
                  <td key={c}>
                    <span />
                  </td>
                ))}
              </tr>
            ))}
          {/* A failed re-read keeps the list it has; the error row is for having none. */}
          {releases.isError && !releases.data && (
            <tr>
              <td colSpan={COLUMNS.length}>
                Falha ao carregar releases.{" "}
                <button
                  type="button"
                  className="admin-button"
                  onClick={() => void releases.refetch()}
                >
                  Tentar de novo
                </button>
              </td>
            </tr>
          )}
          {releases.data && releases.data.data.length === 0 && (
            <tr>
              <td colSpan={COLUMNS.length}>Nenhuma release ainda.</td>
            </tr>
          )}
          {releases.data &&
            [...releases.data.data]
              .sort((a, b) => b.id - a.id)
              .map((release) => (
                <ReleaseRow key={release.id} release={release} onPublish={setPublishing} />
              ))}
        </tbody>
      </table>
      {publishing && <PublishDialog release={publishing} onClose={() => setPublishing(null)} />}
    </section>
  );
}

function ReleaseRow({
  release,
  onPublish,
}: {
  release: Release;
  onPublish: (release: Release) => void;
}) {
  return (
    <tr data-release={release.version}>
      <td className="admin-mono">{release.version}</td>
      <td>
        <span className={`admin-badge admin-badge--${release.status}`}>
          {STATUS_LABELS[release.status]}
        </span>
      </td>
      <td>{release.assets.length}</td>
      <td>{release.is_critical ? "Sim" : "Não"}</td>
      <td>{release.rollout_percent}%</td>
      <td>{formatDateTime(release.created_at)}</td>
      <td>{formatDateTime(release.published_at)}</td>
      <td className="admin-actions">
        {release.assets.length === 0 ? (
          <span className="admin-muted">Sem assets</span>
        ) : (
          <DownloadMenu release={release} />
        )}
        {release.status === "draft" && release.assets.length > 0 && (
          <button
            type="button"
            className="admin-button admin-button--primary"
            onClick={() => onPublish(release)}
          >
            Publicar
          </button>
        )}
      </td>
    </tr>
  );
}

/** Outline icons drawn here: font glyphs (such as Apple's private-use logo) show as boxes elsewhere. */
function PlatformIcon({ family }: { family: "darwin" | "linux" | "other" }) {
  const paths = {
    // a laptop
    darwin: "M5 6.5A1.5 1.5 0 0 1 6.5 5h11A1.5 1.5 0 0 1 19 6.5V15H5zM3 17h18l-1 2H4z",
    // a terminal prompt
    linux: "M4 5h16v14H4zM7.5 9.5 10 12l-2.5 2.5M12 15h4",
    // a window
    other: "M4 5h16v14H4zM4 9h16M12 9v10",
  } as const;
  return (
    <svg
      className="admin-platform-icon"
      data-platform={family}
      viewBox="0 0 24 24"
      width="16"
      height="16"
      aria-hidden="true"
    >
      <path
        d={paths[family]}
        fill="none"
        stroke="currentColor"
        strokeWidth="1.6"
        strokeLinejoin="round"
      />
    </svg>
  );
}

function DownloadMenu({ release }: { release: Release }) {
  const [open, setOpen] = useState(false);
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    const close = (event: MouseEvent) => {
      if (!ref.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", close);
    return () => document.removeEventListener("mousedown", close);
  }, [open]);
  return (
    <div className="admin-menu" ref={ref}>
      <button
        type="button"
        className="admin-button"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
      >
        Download
      </button>
      {open && (
        <div role="menu" className="admin-menu__list">
          <div className="admin-menu__heading">Versão {release.version}</div>
          {sortAssets(release.assets).map((asset) => (
            <button
              key={asset.id}
              type="button"
              role="menuitem"
              className="admin-menu__item"
              onClick={() => {
                window.open(asset.installer_url, "_blank", "noopener");
                setOpen(false);
              }}
            >
              <PlatformIcon family={platformFamily(asset.target)} />
              <span>{platformLabel(asset.target)}</span>
              <span className="admin-badge">{asset.kind}</span>
              <span className="admin-muted">{formatSize(asset.file_size)}</span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

function PublishDialog({ release, onClose }: { release: Release; onClose: () => void }) {
  const queryClient = useQueryClient();
  const publish = useMutation({
    mutationFn: () => adminApi.updateRelease(release.id, { status: "published" }),
    onSuccess: async () => {
      onClose();
      await queryClient.invalidateQueries({ queryKey: adminKeys.all });
    },
  });
  return (
    <div className="admin-dialog-backdrop">
      <div role="dialog" aria-modal="true" aria-labelledby="publish-title" className="admin-dialog">
        <h2 id="publish-title">Publicar versão {release.version}?</h2>
        <p>
          Depois de publicada, esta versão fica disponível para todos os clientes instalados, que
          serão atualizados automaticamente na próxima verificação. Esta ação não pode ser desfeita:
          a release pode ser arquivada depois, mas os clientes que já atualizaram continuam nessa
          versão.
        </p>
        <div className="admin-dialog__buttons">
          <button
            type="button"
            className="admin-button"
            disabled={publish.isPending}
            onClick={onClose}
          >
            Cancelar
          </button>
          <button
            type="button"
            className="admin-button admin-button--primary"
            disabled={publish.isPending}
            onClick={() => publish.mutate()}
          >
            {publish.isPending && <span className="admin-spinner" aria-hidden="true" />}
            Confirmar e publicar
          </button>
        </div>
      </div>
    </div>
  );
}
