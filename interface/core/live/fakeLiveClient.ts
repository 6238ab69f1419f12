// A stand-in for the protocol client in unit tests: channel objects shared by name, global
// listeners, and a way to deliver an event as if it came off the socket.
import type { LiveChannel, LiveClient } from "./liveClient";

type Listener = (eventName: string, data: unknown) => void;

export class FakeChannel implements LiveChannel {
  readonly listeners = new Set<Listener>();
  bind_global(callback: Listener) {
    this.listeners.add(callback);
    return this;
  }
  unbind_global(callback?: Listener) {
    if (callback) this.listeners.delete(callback);
    else this.listeners.clear();
    return this;
  }
}

export class FakeLiveClient implements LiveClient {
  readonly channels = new Map<string, FakeChannel>();
  readonly subscribeCalls: string[] = [];
  readonly unsubscribeCalls: string[] = [];

  subscribe(name: string): FakeChannel {
    this.subscribeCalls.push(name);
    let channel = this.channels.get(name);
    if (!channel) {
      channel = new FakeChannel();
      this.channels.set(name, channel);
    }
    return channel;
  }
  unsubscribe(name: string) {
    this.unsubscribeCalls.push(name);
    this.channels.delete(name);
  }
  allChannels() {
    return [...this.channels.keys()].map((name) => ({ name }));
  }
  deliver(channelName: string, eventName: string, data: unknown = {}) {
    for (const listener of [...(this.channels.get(channelName)?.listeners ?? [])]) {
      listener(eventName, data);
    }
  }
}
