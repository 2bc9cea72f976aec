import { PersistentMap } from './persistent-map.ts';
import type { InstanceMap, InstanceSections, InstanceView, SectionRecord } from './live-types.ts';

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function listOf(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

function viewFromRaw(raw: unknown, serverId: string | null): InstanceView | null {
  if (!isRecord(raw) || typeof raw.id !== 'string') return null;
  const sections = isRecord(raw.sections) ? raw.sections : {};
  const section = isRecord(sections.instance) ? sections.instance : {};
  // The bot's state word travels beside the sections; screens read it from the instance section.
  const instance = section.state === undefined && raw.state !== undefined ? { ...section, state: raw.state } : section;
  return {
    instanceId: raw.id,
    serverId,
    online: raw.online === true,
    sections: { ...(sections as InstanceSections), instance },
  };
}

/** The instance map of a snapshot answer, or null when the answer cannot be read. */
export function instancesFromSnapshot(answer: unknown): InstanceMap | null {
  if (!isRecord(answer) || (!Array.isArray(answer.servers) && !Array.isArray(answer.unassigned))) return null;
  const builder = PersistentMap.empty<InstanceView>().edit();
  for (const server of listOf(answer.servers)) {
    if (!isRecord(server) || typeof server.id !== 'string') continue;
    for (const raw of listOf(server.instances)) {
      const view = viewFromRaw(raw, server.id);
      if (view) builder.set(view.instanceId, view);
    }
  }
  for (const raw of listOf(answer.unassigned)) {
    const view = viewFromRaw(raw, null);
    if (view) builder.set(view.instanceId, view);
  }
  return builder.build();
}

function overlay(previous: SectionRecord | undefined, changes: Record<string, unknown>): SectionRecord {
  return { ...previous, ...changes };
}

function mergeSections(previous: InstanceSections, changes: Record<string, unknown>): InstanceSections {
  const next: Record<string, SectionRecord | undefined> = { ...previous };
  next.instance = isRecord(changes.instance)
    ? overlay(previous.instance, changes.instance)
    : previous.instance;
  if (isRecord(changes.players)) next.players = overlay(previous.players, changes.players);
  if (isRecord(changes.game)) next.game = overlay(previous.game, changes.game);
  return next as InstanceSections;
}

/**
 * Applies the `instances` of a "delta" message: only the fields it carries change, a new id starts unassigned and
 * offline, and nothing is removed. Untouched views keep their identity; a message without usable entries gives
 * back the same map.
 */
export function mergeDelta(instances: InstanceMap, changes: unknown): InstanceMap {
  if (!isRecord(changes)) return instances;
  const builder = instances.edit();
  for (const id of Object.keys(changes)) {
    const partial = changes[id];
    if (!isRecord(partial)) continue;
    const previous: InstanceView = builder.get(id) ?? {
      instanceId: id,
      serverId: null,
      online: false,
      sections: { instance: {} },
    };
    const serverId =
      'serverId' in partial && (partial.serverId === null || typeof partial.serverId === 'string')
        ? partial.serverId
        : previous.serverId;
    const online = typeof partial.online === 'boolean' ? partial.online : previous.online;
    const sections = isRecord(partial.sections) ? mergeSections(previous.sections, partial.sections) : previous.sections;
    builder.set(id, { instanceId: id, serverId, online, sections });
  }
  return builder.build();
}
