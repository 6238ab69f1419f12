// Read marks: groups report when half visible; a group further down than any reported before
// (re)starts a 1 s timer, and when it fires the newest such group's last message is marked.
// So marks go out at most once per second per conversation, and only forward.

export const READ_MARK_DELAY_MS = 1000;

export function createReadMarker(mark: (messageId: number) => void) {
  let highest = -1;
  let pending: number | null = null;
  let timer: ReturnType<typeof setTimeout> | null = null;
  const cancel = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
    pending = null;
  };
  return {
    /** A group became half visible: its last index in the list and its last message's id. */
    seen(lastIndex: number, lastMessageId: number | string) {
      if (lastIndex <= highest) return;
      // A pending message has no service id yet; nothing to mark.
      if (typeof lastMessageId !== "number") return;
      highest = lastIndex;
      pending = lastMessageId;
      if (timer !== null) clearTimeout(timer);
      timer = setTimeout(() => {
        const id = pending;
        timer = null;
        pending = null;
        if (id !== null) mark(id);
      }, READ_MARK_DELAY_MS);
    },
    /** The conversation changed: the memory starts again. */
    reset() {
      cancel();
      highest = -1;
    },
  };
}
