// Inviting people by e-mail: one or several addresses (separated by commas or spaces), each
// checked, a known user's address sent as stored.
import { useQuery } from "@tanstack/react-query";
import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { describe, log } from "../../../core/logging";
import { notify } from "../../../core/shell/toast";
import { knownUserKeys } from "../api/keys";
import { fetchKnownUsers, inviteByEmail } from "../api/requests";
import { isValidEmail, storedAddress, typedAddresses } from "../logic/roster";

export function InviteDialog({
  enterpriseId,
  onClose,
  onSent,
}: {
  enterpriseId: number;
  onClose: () => void;
  onSent: () => void;
}) {
  const { t } = useTranslation();
  const known = useQuery({ queryKey: knownUserKeys.all, queryFn: fetchKnownUsers });
  const [text, setText] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [sending, setSending] = useState(false);

  const send = async (event: FormEvent) => {
    event.preventDefault();
    if (sending) return;
    const typed = typedAddresses(text);
    if (typed.length === 0 || !typed.every(isValidEmail)) {
      setError(t("enter_a_valid_email"));
      return;
    }
    setError(null);
    setSending(true);
    try {
      await inviteByEmail(
        typed.map((email) => storedAddress(email, known.data ?? [])),
        enterpriseId,
      );
      notify.success(t("innvitation_sent_successfully"));
      setText("");
      onSent();
    } catch (caught) {
      log("error", `[InviteDialog] invitation not sent: ${describe(caught)}`);
      setSending(false);
    }
  };

  return (
    <div className="dialog-backdrop" role="presentation">
      <form
        className="dialog members-dialog"
        role="dialog"
        aria-modal="true"
        aria-label={t("invite_member")}
        onSubmit={(event) => void send(event)}
        noValidate
      >
        <h2>{t("invite_member")}</h2>
        <label className="members-field">
          {t("user_email")}
          <textarea
            name="invite-emails"
            rows={3}
            value={text}
            placeholder={t("user_email_placeholder")}
            onChange={(e) => {
              setText(e.target.value);
              setError(null);
            }}
          />
        </label>
        <p className="muted members-hint">{t("invite_several_hint")}</p>
        {error && (
          <p className="field-error" role="alert">
            {error}
          </p>
        )}
        <div className="dialog-actions">
          <button type="button" className="button" onClick={onClose}>
            {t("cancel_action")}
          </button>
          <button type="submit" className="button primary" disabled={sending}>
            {sending ? t("sending_text") : t("send-invite")}
          </button>
        </div>
      </form>
    </div>
  );
}
