import { derivedToken } from '../auth/tokens.ts';

/** A game server as Nitrado lists it for a long-life token. */
export interface NitradoGameServer {
  readonly serviceId: number;
  readonly name: string;
  readonly map: string | null;
  readonly status: string;
}

export interface DemoNitradoToken {
  readonly label: string;
  readonly token: string;
  readonly servers: readonly NitradoGameServer[];
}

/** Nitrado's own wording when it refuses a token; the service passes it on. */
export const NITRADO_REFUSAL = 'Nitrado refused the token: The provided access token is not valid.';

const MAIN_SERVERS: readonly NitradoGameServer[] = [
  { serviceId: 13370001, name: 'The Island PvE', map: 'TheIsland', status: 'started' },
  { serviceId: 13370002, name: 'Scorched Earth PvP', map: 'ScorchedEarth', status: 'started' },
  { serviceId: 13370003, name: 'Ragnarok Cluster', map: 'Ragnarok', status: 'started' },
  { serviceId: 13370004, name: 'Aberration Hardcore', map: 'Aberration', status: 'started' },
  { serviceId: 13370005, name: 'Extinction Weekend', map: 'Extinction', status: 'started' },
  { serviceId: 13370006, name: 'Genesis Breeding', map: 'Genesis', status: 'started' },
  { serviceId: 13370007, name: 'Valguero Events', map: 'Valguero', status: 'started' },
  { serviceId: 13370008, name: 'Crystal Isles Test', map: 'CrystalIsles', status: 'stopped' },
  { serviceId: 13370009, name: 'Fjordur Adventures', map: 'Fjordur', status: 'started' },
  { serviceId: 13370010, name: 'Astraeos Builders', map: 'Astraeos', status: 'started' },
  { serviceId: 13370011, name: 'Lost Island PvP', map: 'LostIsland', status: 'started' },
  { serviceId: 13370012, name: 'Svartalfheim Trial', map: 'Svartalfheim', status: 'started' },
];

const SIDE_SERVERS: readonly NitradoGameServer[] = [
  { serviceId: 13370020, name: 'Club Ark Arena', map: 'ClubArk', status: 'started' },
  { serviceId: 13370021, name: 'Gen2 Weekend', map: 'Genesis2', status: 'restarting' },
  { serviceId: 13370022, name: 'Valguero Backup', map: 'Valguero', status: 'stopped' },
];

const EMPTY_SERVERS: readonly NitradoGameServer[] = [];

/**
 * The demo's long-life tokens, derived from the seed like the demo sign-ins: "main" holds the demo account's game
 * servers and one more, "side" three servers of another Nitrado account, "empty" none.
 */
export function demoNitradoTokens(seed: number): DemoNitradoToken[] {
  const key = `demo-nitrado:${seed}`;
  const make = (label: string, servers: readonly NitradoGameServer[]) => ({ label, token: derivedToken('nlt_', key, label), servers });
  return [make('main', MAIN_SERVERS), make('side', SIDE_SERVERS), make('empty', EMPTY_SERVERS)];
}

/** Nitrado's side of a link: the game servers a token holds, or its refusal. */
export class NitradoStandIn {
  private readonly byToken: ReadonlyMap<string, readonly NitradoGameServer[]>;

  constructor(tokens: readonly DemoNitradoToken[]) {
    this.byToken = new Map(tokens.map((entry) => [entry.token, entry.servers]));
  }

  gameServers(token: string): { ok: true; servers: readonly NitradoGameServer[] } | { ok: false; error: string } {
    const servers = this.byToken.get(token);
    return servers ? { ok: true, servers } : { ok: false, error: NITRADO_REFUSAL };
  }
}
