import type { FileHandle } from 'node:fs/promises';
import type { ServerResponse } from 'node:http';

/** An answer sent as JSON (`body`), or without a body for 204. */
export interface JsonReply {
  readonly status: number;
  /** Sent as JSON; left out for 204. */
  readonly body?: unknown;
}

/** Bytes sent as they stand with their own content type (a published file that must reach the client unchanged). */
export interface BytesReply {
  readonly status: number;
  readonly bytes: Buffer;
  readonly contentType: string;
}

/** An open file streamed to the client; its length was taken from the open file, so it matches what is sent. */
export interface FileReply {
  readonly status: number;
  readonly file: FileHandle;
  readonly size: number;
  readonly contentType: string;
}

/** What a route handler answers; the server turns it into the HTTP response. */
export type Reply = JsonReply | BytesReply | FileReply;

export function ok(body: unknown): Reply {
  return { status: 200, body };
}

export function noContent(): Reply {
  return { status: 204 };
}

export function sendJson(
  res: ServerResponse,
  status: number,
  body: unknown,
  headers: Readonly<Record<string, string>> = {},
): void {
  const text = JSON.stringify(body);
  res.writeHead(status, {
    ...headers,
    'content-type': 'application/json; charset=utf-8',
    'content-length': Buffer.byteLength(text),
    // Account data must never be kept by a cache between the app and the service.
    'cache-control': 'no-store',
  });
  res.end(text);
}

/** Published files are looked up again on every request, so a new release shows at once. */
function downloadHeaders(contentType: string, length: number): Record<string, string | number> {
  return {
    'content-type': contentType,
    'content-length': length,
    'cache-control': 'no-store',
    'x-content-type-options': 'nosniff',
  };
}

function sendFile(res: ServerResponse, reply: FileReply): void {
  res.writeHead(reply.status, downloadHeaders(reply.contentType, reply.size));
  const stream = reply.file.createReadStream({ start: 0, end: Math.max(reply.size - 1, 0), autoClose: true });
  if (reply.size === 0) {
    stream.destroy();
    res.end();
    return;
  }
  // A file that shrank or failed while it was read cannot be answered with an error any more: the length is sent.
  stream.on('error', () => res.destroy());
  res.on('close', () => stream.destroy());
  stream.pipe(res);
}

export function sendReply(res: ServerResponse, reply: Reply): void {
  if ('file' in reply) {
    sendFile(res, reply);
    return;
  }
  if ('bytes' in reply) {
    res.writeHead(reply.status, downloadHeaders(reply.contentType, reply.bytes.length));
    res.end(reply.bytes);
    return;
  }
  if (reply.status === 204) {
    res.writeHead(204, { 'cache-control': 'no-store' });
    res.end();
    return;
  }
  sendJson(res, reply.status, reply.body ?? null);
}

export function sendError(
  res: ServerResponse,
  status: number,
  message: string,
  headers: Readonly<Record<string, string>> = {},
): void {
  sendJson(res, status, { error: message }, headers);
}
