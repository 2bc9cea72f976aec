/** One bot as the operator board lists it (GET /admin/instances). */
export interface AdminBotRecord {
  readonly id: string;
  readonly windowsUser: string;
  readonly machine: string;
  /** null while the bot is in the pool. */
  readonly accountId: string | null;
  readonly account: string | null;
  readonly serverId: string | null;
  readonly server: string | null;
  readonly serverStatus: string | null;
  readonly state: string;
  readonly online: boolean;
  readonly live: {
    readonly state?: string | null;
    readonly spawn?: string | null;
    readonly playerCount?: number | null;
    readonly detail?: string | null;
  };
  readonly autoJoin: boolean;
  readonly startRequested: boolean;
  readonly uptime7d: number | null;
  readonly crashes24h: number;
}

/** A server of the selected bot's customer. */
export interface CustomerServer {
  readonly id: string;
  readonly name: string;
  readonly instances: readonly { readonly id: string }[];
  /** Empty when the server is not on Nitrado. */
  readonly nitradoServiceId: string;
  /** "started" when up; may be empty. */
  readonly nitradoStatus: string;
}

/** One entry of a bot's log. */
export interface BotEvent {
  readonly id: string;
  readonly at: string;
  readonly kind: string;
  readonly detail: string;
  readonly by: string;
}
