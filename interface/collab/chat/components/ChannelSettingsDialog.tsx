// Channel settings: "Geral" (name, description, visibility, who may post) and, for private
// channels, "Membros" (roles, removal, adding). Changes show at once and go back on failure.
import { useState } from "react";
import type { ServiceError } from "../../../core/api/errors";
import { useAuth } from "../../../core/session/AuthProvider";
import { notify } from "../../../core/shell/toast";
import {
  addMembers,
  removeMember,
  setMemberRole,
  updateChannel,
  updateSettings,
} from "../api/requests";
import type { Chat, Participant } from "../api/types";
import { useChatContext } from "../hooks/ChatProvider";
import { participantsOf, useChat, useChatPatch } from "../hooks/useChat";
import { useEnterpriseUsers } from "../hooks/useEnterpriseUsers";
import { ChatAvatar, PersonAvatar } from "./ChatAvatar";
import { MemberPicker } from "./MemberPicker";
import { Modal } from "./Modal";

const ROLE_BADGES = { owner: "Dono", admin: "Admin", member: "Membro" } as const;

function General({ chat, patch }: { chat: Chat; patch: (change: (chat: Chat) => Chat) => void }) {
  const { updateChat } = useChatContext();
  const [editingName, setEditingName] = useState(false);
  const [name, setName] = useState(chat.name);
  const [description, setDescription] = useState(chat.description ?? "");
  const [savingDescription, setSavingDescription] = useState(false);

  const saveName = async () => {
    const next = name.trim();
    setEditingName(false);
    if (!next || next === chat.name) {
      setName(chat.name);
      return;
    }
    const old = chat.name;
    patch((was) => ({ ...was, name: next }));
    updateChat(chat.id, { name: next });
    try {
      await updateChannel(chat.id, { name: next });
      notify.success("Nome atualizado");
    } catch {
      patch((was) => ({ ...was, name: old }));
      updateChat(chat.id, { name: old });
      setName(old);
      notify.error("Erro ao salvar nome");
    }
  };

  const saveDescription = async () => {
    const next = description.trim() || null;
    if (next === (chat.description ?? null)) return;
    setSavingDescription(true);
    try {
      const saved = await updateChannel(chat.id, { description: next });
      patch((was) => ({ ...was, description: saved?.description ?? next }));
      notify.success("Descrição atualizada");
    } catch {
      notify.error("Erro ao salvar descrição");
    } finally {
      setSavingDescription(false);
    }
  };

  const setting = async (
    change: { visibility: "public" | "private" } | { only_admins_can_post: boolean },
    failure: string,
  ) => {
    const before = chat.settings ?? {};
    patch((was) => ({ ...was, settings: { ...was.settings, ...change } }));
    try {
      await updateSettings(chat.id, change);
      updateChat(chat.id, { settings: { ...before, ...change } });
    } catch {
      patch((was) => ({ ...was, settings: before }));
      notify.error(failure);
    }
  };

  return (
    <div className="chat-form">
      <label className="chat-label">
        Nome
        {editingName ? (
          <span className="row">
            <input
              className="chat-field"
              autoFocus
              value={name}
              maxLength={30}
              onChange={(event) => setName(event.target.value)}
              onKeyDown={(event) => {
                if (event.key === "Enter") void saveName();
                if (event.key === "Escape") {
                  event.stopPropagation();
                  setName(chat.name);
                  setEditingName(false);
                }
              }}
            />
            <button type="button" className="button primary" onClick={() => void saveName()}>
              Salvar
            </button>
          </span>
        ) : (
          <button
            type="button"
            className="link-button channel-name"
            onClick={() => setEditingName(true)}
          >
            {chat.name}
          </button>
        )}
      </label>
      <label className="chat-label">
        Descrição
        <textarea
          className="chat-field"
          value={description}
          placeholder="Descreva o propósito deste canal"
          onChange={(event) => setDescription(event.target.value)}
          onBlur={() => void saveDescription()}
          onKeyDown={(event) => {
            if (event.key === "Escape") {
              event.stopPropagation();
              setDescription(chat.description ?? "");
            }
          }}
        />
        {savingDescription && <span className="muted">Salvando...</span>}
      </label>
      <fieldset className="visibility-choice">
        <label className={chat.settings?.visibility !== "private" ? "chosen" : ""}>
          <input
            type="radio"
            name="settings-visibility"
            checked={chat.settings?.visibility !== "private"}
            onChange={() => void setting({ visibility: "public" }, "Erro ao alterar visibilidade")}
          />
          <strong>Público</strong>
        </label>
        <label className={chat.settings?.visibility === "private" ? "chosen" : ""}>
          <input
            type="radio"
            name="settings-visibility"
            checked={chat.settings?.visibility === "private"}
            onChange={() => void setting({ visibility: "private" }, "Erro ao alterar visibilidade")}
          />
          <strong>Privado</strong>
        </label>
      </fieldset>
      <label className="checkbox">
        <input
          type="checkbox"
          checked={Boolean(chat.settings?.only_admins_can_post)}
          onChange={(event) =>
            void setting(
              { only_admins_can_post: event.target.checked },
              "Erro ao salvar configuração",
            )
          }
        />
        Apenas admins podem enviar mensagens
      </label>
    </div>
  );
}

function Members({ chat, patch }: { chat: Chat; patch: (change: (chat: Chat) => Chat) => void }) {
  const { user } = useAuth();
  const users = useEnterpriseUsers();
  const [filter, setFilter] = useState("");
  const [adding, setAdding] = useState(false);
  const [chosen, setChosen] = useState<number[]>([]);
  const [running, setRunning] = useState(false);
  const [removing, setRemoving] = useState<Participant | null>(null);
  const [menu, setMenu] = useState<number | null>(null);
  const people = participantsOf(chat);
  const needle = filter.trim().toLowerCase();
  const shown = people.filter(
    (p) =>
      p.user.name.toLowerCase().includes(needle) ||
      (p.user.email ?? "").toLowerCase().includes(needle),
  );
  const memberIds = new Set(people.map((p) => p.user.id));
  const candidates = users.filter((u) => !memberIds.has(u.id) && u.id !== user?.id);

  const changeRole = async (participant: Participant, role: "admin" | "member") => {
    setMenu(null);
    try {
      const returned = await setMemberRole(chat.id, participant.user.id, role);
      patch((was) => ({
        ...was,
        participants: was.participants?.map((p) =>
          p?.user.id === participant.user.id ? (returned ?? { ...p, role }) : p,
        ),
      }));
      notify.success(role === "admin" ? "Promovido a admin" : "Rebaixado a membro");
    } catch {
      notify.error("Erro ao alterar cargo");
    }
  };

  const remove = async (participant: Participant) => {
    setRemoving(null);
    try {
      await removeMember(chat.id, participant.user.id);
      patch((was) => ({
        ...was,
        participants: was.participants?.filter((p) => p?.user.id !== participant.user.id),
      }));
      notify.success(`${participant.user.name} removido`);
    } catch {
      notify.error("Erro ao remover");
    }
  };

  const add = async () => {
    setRunning(true);
    try {
      const participants = await addMembers(chat.id, chosen);
      if (participants) patch((was) => ({ ...was, participants }));
      notify.success(
        chosen.length === 1 ? "Membro adicionado" : `${chosen.length} membros adicionados`,
      );
      setChosen([]);
      setAdding(false);
    } catch (failure) {
      notify.error((failure as ServiceError).message || "Erro ao adicionar membro");
    } finally {
      setRunning(false);
    }
  };

  if (adding) {
    return (
      <div className="chat-form">
        <p className="muted">Convide pessoas da sua equipe</p>
        <MemberPicker
          users={candidates}
          chosen={chosen}
          onChange={setChosen}
          placeholder="Buscar usuário"
          emptyText="Todos os usuários já estão no canal"
        />
        <footer className="chat-dialog-footer">
          <button type="button" className="button" onClick={() => setAdding(false)}>
            Cancelar
          </button>
          <button
            type="button"
            className="button primary"
            disabled={running || chosen.length === 0}
            onClick={() => void add()}
          >
            {running ? "Adicionando..." : `Adicionar (${chosen.length})`}
          </button>
        </footer>
      </div>
    );
  }

  return (
    <div className="chat-form">
      <div className="row">
        <input
          className="chat-field grow"
          placeholder="Buscar membro"
          value={filter}
          onChange={(event) => setFilter(event.target.value)}
        />
        <button type="button" className="button primary" onClick={() => setAdding(true)}>
          Adicionar membro
        </button>
      </div>
      <ul className="member-list">
        {shown.length === 0 && <li className="muted">Nenhum membro encontrado</li>}
        {shown.map((p) => {
          const role = p.role ?? "member";
          const me = p.user.id === user?.id;
          return (
            <li key={p.user.id}>
              <PersonAvatar name={p.user.name} photo={p.user.photo} color={p.color} size={28} />
              <span className="grow">
                {p.user.name}
                {me && " (você)"}
                {p.user.email && <span className="muted member-email">{p.user.email}</span>}
              </span>
              <span className={`role-badge ${role}`}>{ROLE_BADGES[role] ?? "Membro"}</span>
              {!me && role !== "owner" && (
                <span className="member-menu">
                  <button
                    type="button"
                    className="icon-button"
                    aria-label="⋯"
                    onClick={() => setMenu(menu === p.user.id ? null : p.user.id)}
                  >
                    ⋯
                  </button>
                  {menu === p.user.id && (
                    <span className="chat-popover menu" role="menu">
                      <button
                        type="button"
                        role="menuitem"
                        onClick={() => void changeRole(p, role === "admin" ? "member" : "admin")}
                      >
                        {role === "admin" ? "Rebaixar a membro" : "Promover a admin"}
                      </button>
                      <button
                        type="button"
                        role="menuitem"
                        onClick={() => {
                          setMenu(null);
                          setRemoving(p);
                        }}
                      >
                        Remover do canal
                      </button>
                    </span>
                  )}
                </span>
              )}
            </li>
          );
        })}
      </ul>
      {removing && (
        <Modal title="Remover do canal?" onClose={() => setRemoving(null)}>
          <p>
            {removing.user.name} não receberá mais mensagens deste canal. Esta ação pode ser
            desfeita adicionando o membro novamente.
          </p>
          <footer className="chat-dialog-footer">
            <button type="button" className="button" onClick={() => setRemoving(null)}>
              Cancelar
            </button>
            <button type="button" className="button danger" onClick={() => void remove(removing)}>
              Remover do canal
            </button>
          </footer>
        </Modal>
      )}
    </div>
  );
}

export function ChannelSettingsDialog({
  chatId,
  onClose,
}: {
  chatId: number;
  onClose: () => void;
}) {
  const chat = useChat(chatId).data;
  const patch = useChatPatch(chatId);
  const [tab, setTab] = useState<"general" | "members">("general");
  if (!chat) return null;
  const isPrivate = chat.settings?.visibility === "private";
  const shownTab = isPrivate ? tab : "general";
  return (
    <Modal
      title={
        <span className="row">
          <ChatAvatar chat={chat} size={28} /> {chat.name}
        </span>
      }
      onClose={onClose}
      wide
    >
      <nav className="chat-tabs">
        <button
          type="button"
          className={`chat-tab${shownTab === "general" ? " active" : ""}`}
          onClick={() => setTab("general")}
        >
          Geral
        </button>
        {isPrivate && (
          <button
            type="button"
            className={`chat-tab${shownTab === "members" ? " active" : ""}`}
            onClick={() => setTab("members")}
          >
            Membros
          </button>
        )}
      </nav>
      {shownTab === "general" ? (
        <General chat={chat} patch={patch} />
      ) : (
        <Members chat={chat} patch={patch} />
      )}
    </Modal>
  );
}
