/**
 * Whether a server's map is the named one: lower case, a trailing "_p" dropped and anything but a-z and 0-9 removed,
 * so "Ragnarok", "ragnarok" and "Extinction_P" all match. A server without a map matches nothing.
 */
export function mapIs(map: string | null, name: 'ragnarok' | 'extinction'): boolean {
  if (map === null) return false;
  return map.toLowerCase().replace(/_p$/, '').replace(/[^a-z0-9]/g, '') === name;
}
