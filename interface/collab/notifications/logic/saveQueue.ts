// Saving preferences, one queue per group: one save of a group runs at a time; while it runs,
// newer changes replace the waiting payload; when it ends the waiting one is sent next. A failed
// save stops the queue unless a newer payload arrived meanwhile.

export type Save<P> = (payload: P) => Promise<void>;

export interface SaveQueueEvents<P> {
  saved?: (payload: P) => void;
  failed?: (payload: P, error: unknown) => void;
}

export class SaveQueue<P> {
  private running = false;
  private waiting: { payload: P } | null = null;

  constructor(
    private readonly save: Save<P>,
    private readonly events: SaveQueueEvents<P> = {},
  ) {}

  get busy(): boolean {
    return this.running;
  }

  push(payload: P): void {
    this.waiting = { payload };
    if (!this.running) void this.drain();
  }

  private async drain(): Promise<void> {
    this.running = true;
    while (this.waiting) {
      const { payload } = this.waiting;
      this.waiting = null;
      try {
        await this.save(payload);
        this.events.saved?.(payload);
      } catch (error) {
        this.events.failed?.(payload, error);
        if (!this.waiting) break;
      }
    }
    this.running = false;
  }
}

/** One queue per key (the preference group), made on first use. */
export class GroupedSaveQueues<K extends string, P> {
  private readonly queues = new Map<K, SaveQueue<P>>();

  constructor(private readonly make: (group: K) => SaveQueue<P>) {}

  push(group: K, payload: P): void {
    let queue = this.queues.get(group);
    if (!queue) {
      queue = this.make(group);
      this.queues.set(group, queue);
    }
    queue.push(payload);
  }
}
