// Toasts of the whole interface: success, error, warning, info and loading, 4 s by default; a toast
// given an id replaces the one showing with that id.
import { toast } from "sonner";

export interface ToastOptions {
  id?: string | number;
  description?: string;
  duration?: number;
  action?: { label: string; onClick: () => void };
}

export const TOAST_DURATION_MS = 4000;

export const notify = {
  success: (title: string, options?: ToastOptions) => toast.success(title, options),
  error: (title: string, options?: ToastOptions) => toast.error(title, options),
  warning: (title: string, options?: ToastOptions) => toast.warning(title, options),
  info: (title: string, options?: ToastOptions) => toast.info(title, options),
  loading: (title: string, options?: ToastOptions) => toast.loading(title, options),
  dismiss: (id?: string | number) => toast.dismiss(id),
};
