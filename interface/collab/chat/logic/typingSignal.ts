// The typing signal this window sends: one "typing" at the first keystroke after a pause and
// one "stopped" 2 s after the last keystroke (or at once on emptying, sending or leaving).

export const TYPING_PAUSE_MS = 2000;

export interface TypingSignal {
  keystroke: () => void;
  /** Posts "stopped" now when "typing" was sent. */
  stop: () => void;
}

export function createTypingSignal(post: (isTyping: boolean) => void): TypingSignal {
  let typing = false;
  let timer: ReturnType<typeof setTimeout> | null = null;
  const clear = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };
  const stop = () => {
    clear();
    if (!typing) return;
    typing = false;
    post(false);
  };
  return {
    keystroke() {
      if (!typing) {
        typing = true;
        post(true);
      }
      clear();
      timer = setTimeout(stop, TYPING_PAUSE_MS);
    },
    stop,
  };
}
