import type { AdminBotRecord } from '../board-types.ts';

/** A board record of a running bot of customer "Alpha"; fields given replace the defaults. */
export function adminBot(id: string, fields: Partial<AdminBotRecord> = {}): AdminBotRecord {
  return {
    id,
    windowsUser: 'bot01',
    machine: 'PC-ALPHA',
    accountId: 'acc_a',
    account: 'Alpha',
    serverId: null,
    server: null,
    serverStatus: null,
    state: 'running',
    online: true,
    live: { state: 'running', spawn: 'alive', playerCount: 3, detail: null },
    autoJoin: true,
    startRequested: false,
    uptime7d: 99.1,
    crashes24h: 0,
    ...fields,
  };
}
