import { useState, type InputHTMLAttributes } from "react";
import { useTranslation } from "react-i18next";

export function PasswordInput(props: InputHTMLAttributes<HTMLInputElement>) {
  const { t } = useTranslation();
  const [visible, setVisible] = useState(false);
  return (
    <div className="password-input">
      <input {...props} type={visible ? "text" : "password"} />
      <button
        type="button"
        className="link-button"
        aria-label={visible ? t("hide_password") : t("show_password")}
        onClick={() => setVisible((v) => !v)}
      >
        {visible ? t("hide_password") : t("show_password")}
      </button>
    </div>
  );
}
