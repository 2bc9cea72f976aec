/** The service's time source. Tests drive it; the test-mode control surface can move it forward. */
export interface Clock {
  now(): number;
  /** Moves the service's time forward (test mode only), e.g. to let sessions or plans run out. */
  advance(ms: number): void;
  /** How far the service's time has been moved ahead of the source, so a restart can carry it on. */
  offset(): number;
}

export function createClock(source: () => number = Date.now): Clock {
  let offset = 0;
  return {
    now: () => source() + offset,
    advance: (ms) => {
      offset += ms;
    },
    offset: () => offset,
  };
}

export function iso(ms: number): string {
  return new Date(ms).toISOString();
}

export function isoOrNull(ms: number | null): string | null {
  return ms === null ? null : iso(ms);
}
