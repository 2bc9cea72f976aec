/**
 * The names a request may be addressed to: the listening address and `localhost`, with the port. A page elsewhere
 * whose own name was made to point at 127.0.0.1 (DNS rebinding) sends that name, and is refused.
 */
export function allowedHosts(port: number): ReadonlySet<string> {
  return new Set([`127.0.0.1:${port}`, `localhost:${port}`]);
}

export function isAllowedHost(header: string | undefined, allowed: ReadonlySet<string>): boolean {
  return header !== undefined && allowed.has(header.trim().toLowerCase());
}
