// "Criar canal": name (1 to 30 characters), visibility, a random colour or a picture, and
// for private channels the first members.
import { useQueryClient } from "@tanstack/react-query";
import { useMemo, useState } from "react";
import { useNavigate, useParams } from "react-router";
import type { ServiceError } from "../../../core/api/errors";
import { useEnterpriseContext } from "../../../core/organisation/EnterpriseProvider";
import { useAuth } from "../../../core/session/AuthProvider";
import { notify } from "../../../core/shell/toast";
import { chatKeys } from "../api/keys";
import { createChannel } from "../api/requests";
import { useEnterpriseUsers } from "../hooks/useEnterpriseUsers";
import { ACCENT_SHADES } from "../logic/media";
import { MemberPicker } from "./MemberPicker";
import { Modal } from "./Modal";

export const CHANNEL_NAME_MAX = 30;

export function CreateChannelDialog({ onClose }: { onClose: () => void }) {
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const { enterprise_id: enterpriseUuid } = useParams();
  const { enterprise } = useEnterpriseContext();
  const { user } = useAuth();
  const users = useEnterpriseUsers().filter((candidate) => candidate.id !== user?.id);
  const color = useMemo(() => ACCENT_SHADES[Math.floor(Math.random() * ACCENT_SHADES.length)], []);
  const [name, setName] = useState("");
  const [visibility, setVisibility] = useState<"public" | "private">("public");
  const [image, setImage] = useState<File | null>(null);
  const [members, setMembers] = useState<number[]>([]);
  const [running, setRunning] = useState(false);
  const preview = useMemo(() => (image ? URL.createObjectURL(image) : null), [image]);

  const submit = async () => {
    if (!name.trim()) return;
    setRunning(true);
    try {
      const created = await createChannel({ name: name.trim(), visibility, color, image, members });
      notify.success("Canal criado");
      if (enterprise)
        await queryClient.invalidateQueries({ queryKey: chatKeys.list(enterprise.id) });
      onClose();
      navigate(`/c/${enterpriseUuid}/chat/${created.id}/messages`);
    } catch (failure) {
      notify.error((failure as ServiceError).message || "Erro ao criar canal");
    } finally {
      setRunning(false);
    }
  };

  return (
    <Modal title="Criar canal" onClose={onClose}>
      <form
        className="chat-form"
        onSubmit={(event) => {
          event.preventDefault();
          void submit();
        }}
      >
        <div className="channel-preview">
          {preview ? (
            <img
              src={preview}
              alt=""
              className="chat-avatar square"
              style={{ width: 48, height: 48 }}
            />
          ) : (
            <span
              className="chat-avatar square"
              style={{ width: 48, height: 48, background: color, fontSize: 22 }}
            >
              {(name.trim()[0] ?? "#").toUpperCase()}
            </span>
          )}
          <label className="button">
            Imagem
            <input
              type="file"
              accept="image/*"
              hidden
              onChange={(event) => setImage(event.target.files?.[0] ?? null)}
            />
          </label>
        </div>
        <label className="chat-label">
          Nome
          <input
            className="chat-field"
            value={name}
            maxLength={CHANNEL_NAME_MAX}
            placeholder="ex: marketing"
            onChange={(event) => setName(event.target.value.slice(0, CHANNEL_NAME_MAX))}
            autoFocus
          />
          <span className="muted counter">
            {name.length}/{CHANNEL_NAME_MAX}
          </span>
        </label>
        <fieldset className="visibility-choice">
          <label className={visibility === "public" ? "chosen" : ""}>
            <input
              type="radio"
              name="visibility"
              checked={visibility === "public"}
              onChange={() => setVisibility("public")}
            />
            <strong>Público</strong>
            <span className="muted">Qualquer pessoa pode entrar.</span>
          </label>
          <label className={visibility === "private" ? "chosen" : ""}>
            <input
              type="radio"
              name="visibility"
              checked={visibility === "private"}
              onChange={() => setVisibility("private")}
            />
            <strong>Privado</strong>
            <span className="muted">Só membros convidados.</span>
          </label>
        </fieldset>
        {visibility === "private" && (
          <div>
            <span className="chat-label">Membros (opcional)</span>
            <MemberPicker
              users={users}
              chosen={members}
              onChange={setMembers}
              placeholder="Buscar por nome ou email"
              emptyText="Nenhum usuário encontrado"
            />
          </div>
        )}
        <footer className="chat-dialog-footer">
          <button type="button" className="button" onClick={onClose}>
            Cancelar
          </button>
          <button type="submit" className="button primary" disabled={running || !name.trim()}>
            {running ? "Criando..." : "Criar canal"}
          </button>
        </footer>
      </form>
    </Modal>
  );
}
