// The PCs screen's readings of a PC record: which list it belongs to, what its columns say, the header line.

export interface PcMetrics {
  /** Milliseconds since the Unix epoch. */
  readonly at: number;
  readonly cpuPct: number;
  readonly freeRamMB: number;
}

export interface PcRecord {
  readonly id: string;
  readonly name: string;
  /** "waiting", "approved" or "disabled". */
  readonly status: string;
  readonly connected: boolean;
  readonly createdAt: string;
  readonly lastSeen: string | null;
  readonly bots: number;
  readonly queue: { readonly launching: readonly unknown[]; readonly waiting: readonly unknown[] };
  readonly metrics: PcMetrics | null;
}

export const PC_NAME_MAX = 64;

/** A load sample older than this says nothing about the PC now. */
export const METRICS_FRESH_MS = 60_000;

export const pcTexts = {
  title: 'PCs',
  loading: 'Loading…',
  waitingHeading: 'Waiting for approval',
  warning: '. Only approve a PC you set up yourself.',
  approve: 'Approve',
  turnDown: 'Turn down',
  removeQuestion: 'Remove it?',
  remove: 'Remove',
  keep: 'Keep',
  turnOn: 'Turn on',
  turnOffAsk: 'Turn off…',
  turnOff: 'Turn off',
  saveName: 'Save name',
  cancel: 'Cancel',
  off: 'Off',
  connected: 'Connected',
  notConnected: 'Not connected',
  nothing: 'Nothing',
  never: 'Never',
  emptyTitle: 'No PCs yet',
  emptyText: 'Run the agent on a PC. It registers itself and shows up above, waiting for your approval.',
  note: 'Turning a PC off disconnects its agents and its token stops working. Turning it back on lets the same token work again.',
} as const;

export function isWaiting(pc: PcRecord): boolean {
  return pc.status === 'waiting';
}

export function splitPcs(pcs: readonly PcRecord[]): { waiting: PcRecord[]; others: PcRecord[] } {
  return { waiting: pcs.filter(isWaiting), others: pcs.filter((pc) => !isWaiting(pc)) };
}

/** The line under the title: connected of approved, and the waiting ones when there are any. */
export function pcHeaderStatus(pcs: readonly PcRecord[] | undefined): string {
  if (pcs === undefined) return pcTexts.loading;
  const connected = pcs.filter((pc) => !isWaiting(pc) && pc.connected).length;
  const approved = pcs.filter((pc) => pc.status === 'approved').length;
  const waiting = pcs.filter(isWaiting).length;
  const line = `${connected} of ${approved} connected.`;
  return waiting > 0 ? `${line} ${waiting} waiting for approval.` : line;
}

/** "2 launching, 1 waiting"; null when the queue is empty. */
export function launchQueueText(queue: PcRecord['queue']): string | null {
  const parts: string[] = [];
  if (queue.launching.length > 0) parts.push(`${queue.launching.length} launching`);
  if (queue.waiting.length > 0) parts.push(`${queue.waiting.length} waiting`);
  return parts.length > 0 ? parts.join(', ') : null;
}

/** "37% CPU · 7.5 GB free" from a sample younger than a minute at `now`; null otherwise. */
export function loadText(metrics: PcMetrics | null, now: number): string | null {
  if (metrics === null || !(now - metrics.at < METRICS_FRESH_MS)) return null;
  return `${Math.round(metrics.cpuPct)}% CPU · ${(metrics.freeRamMB / 1024).toFixed(1)} GB free`;
}
