import { notFound } from '../http/errors.ts';
import type { Reply } from '../http/reply.ts';
import type { Router } from '../http/router.ts';
import { MANIFEST_NAME, type UpdateDownloads } from '../updates.ts';

/** Where the desktop host looks for updates, below the service base URL. */
export const DOWNLOAD_PREFIX = '/download/app';

const MANIFEST_TYPE = 'application/json';
const FILE_TYPE = 'application/octet-stream';

async function publishedFile(downloads: UpdateDownloads, name: string, contentType: string): Promise<Reply> {
  const found = await downloads.openFile(name);
  if (found.kind === 'missing') {
    throw notFound(downloads.dir === null ? 'No updates are published here.' : "There's no published file with this name.");
  }
  return { status: 200, file: found.file, size: found.size, contentType };
}

/**
 * The update manifest and the files it names. The desktop host fetches them itself, without a session token, so
 * these answer anyone; they only ever read plain file names inside the updates folder.
 */
export function registerDownloadRoutes(router: Router, downloads: UpdateDownloads): void {
  router.get(`${DOWNLOAD_PREFIX}/${MANIFEST_NAME}`, () => {
    const replaced = downloads.replacedManifest();
    if (replaced !== null) return { status: 200, bytes: replaced, contentType: MANIFEST_TYPE };
    return publishedFile(downloads, MANIFEST_NAME, MANIFEST_TYPE);
  });

  router.get(`${DOWNLOAD_PREFIX}/:file`, (ctx) => publishedFile(downloads, ctx.params.file ?? '', FILE_TYPE));
}
