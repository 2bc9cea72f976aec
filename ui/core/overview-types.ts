// The account overview: the account's bots, servers, fleet statistics and recent bot activity.

export interface BotRecord {
  id: string;
  serverId: string | null;
  state: string;
  online: boolean;
  autoJoin: boolean;
  startRequested: boolean;
  startsAt: string | null;
  lastStateAt: string | null;
  uptime7d: number | null;
  crashes24h: number;
}

export interface ServerRecord {
  id: string;
  name: string;
  map: string | null;
  nitradoServiceId: string | number | null;
  nitradoStatus: string | null;
}

export interface FleetStats {
  crashes24h: number;
  crashesHourly: (number | null)[];
  uptime7d: number | null;
  uptimeDaily: (number | null)[];
}

export interface ActivityEvent {
  id: string;
  botId: string;
  at: string;
  kind: string;
  detail: string;
  by: string;
}

export interface OverviewAnswer {
  bots?: BotRecord[];
  servers?: ServerRecord[];
  stats?: FleetStats | null;
  activity?: ActivityEvent[];
}
