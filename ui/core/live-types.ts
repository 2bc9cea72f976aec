import type { PersistentMap } from './persistent-map.ts';

export type SectionRecord = Readonly<Record<string, unknown>>;

/** Live state of one bot as the feed reports it; further fields pass through as the service sends them. */
export interface InstanceSection {
  readonly state?: string;
  readonly spawn?: string;
  readonly playerCount?: number;
  readonly detail?: string;
  readonly rawDetail?: string;
  readonly [field: string]: unknown;
}

export interface InstanceSections {
  readonly instance: InstanceSection;
  readonly players?: SectionRecord;
  readonly game?: SectionRecord;
  readonly [section: string]: SectionRecord | undefined;
}

export interface InstanceView {
  readonly instanceId: string;
  readonly serverId: string | null;
  readonly online: boolean;
  readonly sections: InstanceSections;
}

/** Instance id to view; a change makes a new map that shares every untouched view. */
export type InstanceMap = PersistentMap<InstanceView>;

export interface LiveState {
  /** A snapshot was loaded or the service said "ready". */
  readonly ready: boolean;
  /** The socket is open. */
  readonly connected: boolean;
  readonly instances: InstanceMap;
  /** "connection error" after a socket error; null again after a successful open. */
  readonly lastError: string | null;
}
