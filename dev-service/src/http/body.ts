import type { IncomingMessage } from 'node:http';
import { HttpError, badRequest } from './errors.ts';

/** Bodies are small JSON records; anything larger is a mistake or an attack. */
export const MAX_BODY_BYTES = 1024 * 1024;

function isJsonContentType(header: string | undefined): boolean {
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
 * Reads the request body as JSON. Only "application/json" bodies are read, which also keeps other web pages
 * from posting form data here without a preflight.
 */
export async function readJsonBody(req: IncomingMessage): Promise<unknown> {
  if (!isJsonContentType(req.headers['content-type'])) {
    throw new HttpError(415, 'Send the request body as JSON with the content type "application/json".');
  }
  const raw = await readRaw(req);
  const text = raw.toString('utf8').trim();
  if (text === '') throw badRequest('The request needs a JSON body.');
  try {
    return JSON.parse(text) as unknown;
  } catch {
    throw badRequest('The request body is not valid JSON.');
  }
}
