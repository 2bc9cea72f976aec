import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { LiveContextValue } from './live-context.ts';
import { LiveStore } from './live-store.ts';
import { instanceMap, liveView } from './testing/fleet-fixtures.ts';
import { liveFixture } from './testing/live-fixture.ts';

const withBots = (...states: string[]) =>
  liveFixture({ instances: instanceMap(...states.map((state, i) => liveView(`bot-${i}`, { state }))) });
const connectedOf = (value: LiveContextValue) => value.live.connected;
const botCountOf = (value: LiveContextValue) => ({ count: value.live.instances.size });
const sameCount = (a: { count: number }, b: { count: number }) => a.count === b.count;

/** A store with a reader of the connection and one of the bot count, and what each heard. */
function storeWithReaders(first = withBots('running')) {
  const store = new LiveStore(first);
  const heard = { connected: 0, botCount: 0 };
  store.watch(() => heard.connected++, store.picker(connectedOf, Object.is));
  store.watch(() => heard.botCount++, store.picker(botCountOf, sameCount));
  return { store, heard };
}

beforeEach(() => {
  vi.useFakeTimers();
});

describe('live store', () => {
  it('takes each change at once and tells each reader whose pick changed once, in the next frame', () => {
    const { store, heard } = storeWithReaders();
    const last = withBots('crashed', 'running', 'joining');
    store.publishInFrame(withBots('joining', 'running'));
    store.publishInFrame(last);
    expect(store.current()).toBe(last);
    expect(heard).toEqual({ connected: 0, botCount: 0 });
    vi.advanceTimersByTime(16);
    expect(heard).toEqual({ connected: 0, botCount: 1 });
    store.publishInFrame(withBots('running', 'running', 'running'));
    vi.advanceTimersByTime(16);
    expect(heard).toEqual({ connected: 0, botCount: 1 });
  });

  it('asks for no frame while no reader\'s pick changes, and a follower still hears every value as it comes', () => {
    const { store, heard } = storeWithReaders();
    const followed: LiveContextValue[] = [];
    store.follow((value) => followed.push(value));
    const changes = [withBots('crashed'), withBots('joining'), withBots('running')];
    for (const change of changes) store.publishInFrame(change);
    expect(vi.getTimerCount()).toBe(0);
    expect(followed).toEqual(changes);
    expect(heard).toEqual({ connected: 0, botCount: 0 });
  });

  it('a reader that heard of a pick is not told again for a later value with the same pick', () => {
    const { store, heard } = storeWithReaders();
    store.publishInFrame(withBots('running', 'running'));
    vi.advanceTimersByTime(16);
    store.publishInFrame(withBots('crashed', 'running'));
    expect(vi.getTimerCount()).toBe(0);
    expect(heard.botCount).toBe(1);
  });

  it('a change told at once also tells what waited for the frame, and leaves no frame behind', () => {
    const { store, heard } = storeWithReaders();
    store.publishInFrame(withBots('running', 'running'));
    store.publish({ ...withBots('running', 'running'), live: { ...withBots().live, connected: false } });
    expect(heard).toEqual({ connected: 1, botCount: 1 });
    expect(vi.getTimerCount()).toBe(0);
  });

  it('stopped, it draws nothing and leaves no frame behind; started again, it draws what came meanwhile', () => {
    const { store, heard } = storeWithReaders();
    store.publishInFrame(withBots('running', 'running'));
    store.stop();
    expect(vi.getTimerCount()).toBe(0);
    store.publishInFrame(withBots('running', 'running', 'running'));
    vi.advanceTimersByTime(50);
    expect(heard.botCount).toBe(0);
    store.start();
    vi.advanceTimersByTime(16);
    expect(heard.botCount).toBe(1);
  });
});
