// Teleport places: the map names, how two map texts are told apart, the map choices, and the place editor's rules.

export interface TeleportPlace {
  id: string;
  name: string;
  map: string;
  x: number;
  y: number;
  z: number;
  delaySec: number;
  cooldownSec: number;
  cost: number;
  enabled: boolean;
}

export type PlaceBody = Omit<TeleportPlace, 'id'>;

export const knownMaps: readonly (readonly [string, string])[] = [
  ['TheIsland', 'The Island'],
  ['TheCenter', 'The Center'],
  ['ScorchedEarth_P', 'Scorched Earth'],
  ['Ragnarok', 'Ragnarok'],
  ['Aberration_P', 'Aberration'],
  ['Extinction', 'Extinction'],
  ['Valguero_P', 'Valguero'],
  ['Genesis', 'Genesis Part 1'],
  ['CrystalIsles', 'Crystal Isles'],
  ['Gen2', 'Genesis Part 2'],
  ['LostIsland', 'Lost Island'],
  ['Fjordur', 'Fjordur'],
];

export const coordinateLimit = 10_000_000;
export const placeNamePattern = /^[a-z0-9_-]{1,32}$/;

/** Lower case, one trailing "_p" off, then only a-z and 0-9: equal keys name the same map. */
export function mapKey(map: string): string {
  return map.toLowerCase().replace(/_p$/, '').replace(/[^a-z0-9]/g, '');
}

export function mapLabel(map: string): string {
  const key = mapKey(map);
  return knownMaps.find(([name]) => mapKey(name) === key)?.[1] ?? map;
}

export function serversOnMap(map: string, servers: readonly { map?: string | null }[]): number {
  const key = mapKey(map);
  return servers.filter((server) => server.map && mapKey(server.map) === key).length;
}

/** Known maps that servers run, then the servers' other maps, then the known maps nobody runs. */
export function mapChoices(servers: readonly { map?: string | null }[]): string[] {
  const runKeys = new Set(servers.flatMap((server) => (server.map ? [mapKey(server.map)] : [])));
  const knownKeys = new Set(knownMaps.map(([name]) => mapKey(name)));
  const run = knownMaps.filter(([name]) => runKeys.has(mapKey(name))).map(([name]) => name);
  const others: string[] = [];
  const seen = new Set<string>();
  for (const server of servers) {
    if (!server.map) continue;
    const key = mapKey(server.map);
    if (knownKeys.has(key) || seen.has(key)) continue;
    seen.add(key);
    others.push(server.map);
  }
  const idle = knownMaps.filter(([name]) => !runKeys.has(mapKey(name))).map(([name]) => name);
  return [...run, ...others, ...idle];
}

/** The editor's list: the choices, preceded by the place's own map when no choice has its key. */
export function editorMapList(choices: readonly string[], map: string): string[] {
  const key = mapKey(map);
  return choices.some((choice) => mapKey(choice) === key) ? [...choices] : [map, ...choices];
}

export function newPlace(choices: readonly string[]): PlaceBody {
  return { name: '', map: choices[0] ?? knownMaps[0]?.[0] ?? '', x: 0, y: 0, z: 0, delaySec: 5, cooldownSec: 600, cost: 0, enabled: true };
}

export function typedPlaceName(text: string): string {
  return text.toLowerCase().replace(/\s+/g, '').slice(0, 32);
}

/** A decimal number written plainly ("-12.5", "3", ".5"); hex, exponents and "" are not numbers here. */
const plainNumber = /^[+-]?(?:\d+(?:\.\d*)?|\.\d+)$/;

function strictNumber(text: string): number | null {
  if (!plainNumber.test(text)) return null;
  const value = Number(text);
  return Number.isFinite(value) ? value : null;
}

const clamp = (value: number) => Math.min(coordinateLimit, Math.max(-coordinateLimit, value)) + 0;

/** x, y and z from pasted text when it starts with three plain numbers (each kept within the world), else null. */
export function pastedPosition(text: string): { x: number; y: number; z: number } | null {
  const parts = text.trim().split(/[\s,]+/).filter((part) => part !== '');
  if (parts.length < 3) return null;
  const [x, y, z] = parts.slice(0, 3).map(strictNumber);
  if (x == null || y == null || z == null) return null;
  return { x: clamp(x), y: clamp(y), z: clamp(z) };
}

/** "None", or whole hours, minutes and seconds each left out when 0: 5,400 gives "1 h 30 min". */
export function cooldownText(seconds: number): string {
  if (seconds === 0) return 'None';
  const hours = Math.floor(seconds / 3600);
  const minutes = Math.floor((seconds % 3600) / 60);
  const rest = seconds % 60;
  return [hours > 0 ? `${hours} h` : '', minutes > 0 ? `${minutes} min` : '', rest > 0 ? `${rest} s` : ''].filter((part) => part !== '').join(' ');
}

export function placeBody(place: PlaceBody): PlaceBody {
  const { name, map, x, y, z, delaySec, cooldownSec, cost, enabled } = place;
  return { name, map, x, y, z, delaySec, cooldownSec, cost, enabled };
}
