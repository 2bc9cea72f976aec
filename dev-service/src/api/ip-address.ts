import { isIP } from 'node:net';
import ipaddr from 'ipaddr.js';

/** IPv6 forms that carry an IPv4 address in their last 32 bits (mapped, translated, NAT64 well-known prefix). */
const CARRY_LAST_32 = new Set(['ipv4Mapped', 'rfc6145']);

/**
 * The IPv4 address an IPv6 address carries, when it is one of the forms that reach that IPv4 host: IPv4-mapped
 * (`::ffff:a.b.c.d`), IPv4-translated, NAT64 (`64:ff9b::a.b.c.d`), 6to4 (`2002:AABB:CCDD::`) and the old
 * IPv4-compatible form (`::a.b.c.d`).
 */
function carriedIpv4(address: ipaddr.IPv6): ipaddr.IPv4 | null {
  const parts = address.parts;
  const fromWords = (high: number, low: number) => new ipaddr.IPv4([high >> 8, high & 0xff, low >> 8, low & 0xff]);
  const last32 = () => fromWords(parts[6] ?? 0, parts[7] ?? 0);
  if (CARRY_LAST_32.has(address.range())) return last32();
  if (address.match(ipaddr.IPv6.parse('64:ff9b::'), 96)) return last32();
  if (address.range() === '6to4') return fromWords(parts[1] ?? 0, parts[2] ?? 0);
  // ::/96 other than :: and ::1 (which are judged as themselves).
  if (parts.slice(0, 6).every((part) => part === 0) && !['unspecified', 'loopback'].includes(address.range())) return last32();
  return null;
}

/**
 * Only plain public unicast addresses may be reached: never this machine, private networks, link-local (cloud
 * metadata), shared, reserved, documentation or multicast ranges, nor an IPv6 form of any of them. An IPv6 address
 * that carries an IPv4 address is judged by the IPv4 address it reaches.
 */
export function isPublicAddress(text: string): boolean {
  if (isIP(text) === 0) return false;
  const address = ipaddr.parse(text);
  if (address.kind() === 'ipv4') return address.range() === 'unicast';
  const v6 = address as ipaddr.IPv6;
  const carried = carriedIpv4(v6);
  if (carried) return carried.range() === 'unicast';
  return v6.range() === 'unicast';
}

/**
 * One spelling per address, for comparing addresses written differently: an IPv4-mapped IPv6 address
 * (`::ffff:a.b.c.d`, as a dual-stack socket reports an IPv4 caller) as the IPv4 address, IPv6 in its short form.
 * Text that is no address is answered as it is.
 */
export function canonicalAddress(text: string): string {
  if (isIP(text) === 0) return text;
  return ipaddr.process(text).toString();
}
