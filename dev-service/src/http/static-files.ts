import { createReadStream } from 'node:fs';
import { realpath, stat } from 'node:fs/promises';
import type { IncomingMessage, ServerResponse } from 'node:http';
import path from 'node:path';

const CONTENT_TYPES: Readonly<Record<string, string>> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.map': 'application/json; charset=utf-8',
  '.txt': 'text/plain; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.jpeg': 'image/jpeg',
  '.gif': 'image/gif',
  '.webp': 'image/webp',
  '.ico': 'image/x-icon',
  '.woff': 'font/woff',
  '.woff2': 'font/woff2',
  '.ttf': 'font/ttf',
  '.wasm': 'application/wasm',
};

export const UI_NOT_BUILT_TEXT =
  'The UI is not built yet. Run "npm run build:ui", then reload this page. The service itself is running.';

export function contentTypeFor(file: string): string {
  return CONTENT_TYPES[path.extname(file).toLowerCase()] ?? 'application/octet-stream';
}

function sendText(res: ServerResponse, status: number, text: string, head: boolean): void {
  res.writeHead(status, {
    'content-type': 'text/plain; charset=utf-8',
    'content-length': Buffer.byteLength(text),
    'x-content-type-options': 'nosniff',
  });
  res.end(head ? undefined : text);
}

async function isDirectory(dir: string): Promise<boolean> {
  try {
    return (await stat(dir)).isDirectory();
  } catch {
    return false;
  }
}

function isInside(root: string, target: string): boolean {
  return target === root || target.startsWith(root + path.sep);
}

/** The real file for a request path inside the root, or null; symbolic links may not lead out of the root. */
async function resolveFile(root: string, requestPath: string): Promise<string | null> {
  // path.join resolves "." and ".." segments; the containment check below is what keeps us in the root.
  const target = path.join(root, requestPath);
  if (!isInside(root, target)) return null;
  try {
    const real = await realpath(target);
    if (!isInside(root, real)) return null;
    return (await stat(real)).isFile() ? real : null;
  } catch {
    return null;
  }
}

async function sendFile(res: ServerResponse, file: string, head: boolean): Promise<void> {
  const info = await stat(file);
  res.writeHead(200, {
    'content-type': contentTypeFor(file),
    'content-length': info.size,
    // A rebuilt UI must show up on the next reload.
    'cache-control': 'no-cache',
    'x-content-type-options': 'nosniff',
  });
  if (head) {
    res.end();
    return;
  }
  await new Promise<void>((resolve, reject) => {
    const stream = createReadStream(file);
    stream.on('error', reject);
    res.on('close', resolve);
    stream.pipe(res);
  });
}

/**
 * Serves the built UI: a file that exists under the UI folder, else index.html so the page's own routes work
 * on reload. The folder is looked up on every request, so a build made while the service runs is picked up.
 */
export async function serveUi(req: IncomingMessage, res: ServerResponse, uiDir: string, pathname: string): Promise<void> {
  const head = req.method === 'HEAD';
  if (req.method !== 'GET' && !head) {
    res.setHeader('allow', 'GET, HEAD');
    sendText(res, 405, 'Only GET and HEAD are answered here.', head);
    return;
  }
  let requestPath: string;
  try {
    requestPath = decodeURIComponent(pathname);
  } catch {
    sendText(res, 400, 'The address is not valid.', head);
    return;
  }
  if (requestPath.includes('\0')) {
    sendText(res, 400, 'The address is not valid.', head);
    return;
  }
  if (!(await isDirectory(uiDir))) {
    sendText(res, requestPath === '/' ? 200 : 404, UI_NOT_BUILT_TEXT, head);
    return;
  }
  const root = await realpath(uiDir);
  const file = (await resolveFile(root, requestPath)) ?? (await resolveFile(root, '/index.html'));
  if (!file) {
    sendText(res, requestPath === '/' ? 200 : 404, UI_NOT_BUILT_TEXT, head);
    return;
  }
  await sendFile(res, file, head);
}
