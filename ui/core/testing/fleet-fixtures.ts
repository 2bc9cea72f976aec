import type { InstanceMap, InstanceSection, InstanceView } from '../live-types.ts';
import type { BotRecord, ServerRecord } from '../overview-types.ts';
import { PersistentMap } from '../persistent-map.ts';

// Small records for the fleet's tests: only what a case changes is spelled out.

export function botRecord(id: string, fields: Partial<BotRecord> = {}): BotRecord {
  return {
    id,
    serverId: null,
    state: 'running',
    online: true,
    autoJoin: true,
    startRequested: false,
    startsAt: null,
    lastStateAt: null,
    uptime7d: null,
    crashes24h: 0,
    ...fields,
  };
}

export function serverRecord(id: string, name: string, fields: Partial<ServerRecord> = {}): ServerRecord {
  return { id, name, map: null, nitradoServiceId: 1000, nitradoStatus: 'started', ...fields };
}

export function liveView(id: string, instance: InstanceSection, fields: Partial<Omit<InstanceView, 'sections'>> = {}): InstanceView {
  return { instanceId: id, serverId: null, online: true, ...fields, sections: { instance } };
}

export function instanceMap(...views: InstanceView[]): InstanceMap {
  return PersistentMap.of(views.map((view) => [view.instanceId, view] as const));
}
