import type { IncomingMessage } from 'node:http';
import { HttpError, badRequest } from './errors.ts';

/** Bodies are small JSON records; anything larger is a mistake or an attack. */
export const MAX_BODY_BYTES = 1024 * 1024;

export function isJsonContentType(header: string | undefined): boolean {
  if (!header) return false;
  const [type] = header.split(';');
  return type?.trim().toLowerCase() === 'application/json';
}

async function readRaw(req: IncomingMessage): Promise<Buffer> {
  const declared = Number(req.headers['content-length']);
  if (Number.isFinite(declared) && declared > MAX_BODY_BYTES) {
    throw new HttpError(413, `The request body is too large (at most ${MAX_BODY_BYTES} bytes).`);
  }
  const chunks: Buffer[] = [];
  let size = 0;
  for await (const chunk of req) {
    const piece = chunk as Buffer;
    size += piece.length;
    if (size > MAX_BODY_BYTES) {
      throw new HttpError(413, `The request body is too large (at most ${MAX_BODY_BYTES} bytes).`);
    }
    chunks.push(piece);
  }
  return Buffer.concat(chunks);
}

/**
 * Reads the text of a body sent as "application/json" without decoding it. Only such bodies are read, which also
 * keeps other web pages from posting form data here without a preflight.
 */
export async function readJsonText(req: IncomingMessage): Promise<string> {
  if (!isJsonContentType(req.headers['content-type'])) {
    throw new HttpError(415, 'Send the request body as JSON with the content type "application/json".');
  }
  return (await readRaw(req)).toString('utf8');
}

/** Reads the request body as JSON (see `readJsonText`). */
export async function readJsonBody(req: IncomingMessage): Promise<unknown> {
  const text = (await readJsonText(req)).trim();
  if (text === '') throw badRequest('The request needs a JSON body.');
  try {
    return JSON.parse(text) as unknown;
  } catch {
    throw badRequest('The request body is not valid JSON.');
  }
}
