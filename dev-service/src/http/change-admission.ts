import type { IncomingMessage } from 'node:http';
import { CHANGE_CAPS, CHANGE_LIMIT_TEXTS, CHANGE_RETRY_AFTER_S, SessionAndAccountLimits, type Caps } from './limits.ts';

/**
 * Counts the changes each session (or API key) and account has under way, up to a cap: beyond it, 429 with
 * Retry-After. A change holds its place from the guard that let it in until its answer has left.
 */
export class ChangeAdmission {
  private readonly limits: SessionAndAccountLimits;
  private readonly held = new WeakMap<IncomingMessage, () => void>();

  constructor(caps: Caps = CHANGE_CAPS) {
    this.limits = new SessionAndAccountLimits(caps, CHANGE_LIMIT_TEXTS, CHANGE_RETRY_AFTER_S);
  }

  /** Lets a change in, or throws the 429; reads (GET) always pass. */
  admit(req: IncomingMessage, caller: string, accountId: string): void {
    if (req.method === 'GET' || req.method === 'HEAD' || this.held.has(req)) return;
    this.held.set(req, this.limits.take(caller, accountId));
  }

  /** The change's answer has left (or it failed): its place is free. */
  answered(req: IncomingMessage): void {
    const release = this.held.get(req);
    this.held.delete(req);
    release?.();
  }
}
