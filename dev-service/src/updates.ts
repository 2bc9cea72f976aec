import { constants } from 'node:fs';
import { open, realpath, type FileHandle } from 'node:fs/promises';
import path from 'node:path';

/** The manifest the desktop host asks for; the release script writes it under this name. */
export const MANIFEST_NAME = 'latest.json';

/**
 * What may be asked for: one plain file name in the folder. No separators, no "..", no hidden files, nothing that
 * a shell or a file system would treat in a way of its own.
 */
const PLAIN_NAME = /^[A-Za-z0-9_][A-Za-z0-9._+-]{0,199}$/;

export function isPlainFileName(name: string): boolean {
  return PLAIN_NAME.test(name) && !name.includes('..');
}

export type PublishedFile =
  | { readonly kind: 'file'; readonly file: FileHandle; readonly size: number }
  | { readonly kind: 'missing' };

function isInside(root: string, target: string): boolean {
  return target.startsWith(root + path.sep);
}

/**
 * The published program updates: the manifest and the files it names, read from a folder given at start and looked
 * up on every request, so a release made while the service runs is served at once. In test mode the manifest served
 * can be replaced by a text of the test's own.
 */
export class UpdateDownloads {
  private manifestOverride: Buffer | null = null;

  /** `dir` null: nothing is published and every download answers 404. */
  constructor(readonly dir: string | null) {}

  /** Serves this text as the manifest instead of the folder's file (test mode). */
  replaceManifest(text: Buffer): void {
    this.manifestOverride = text;
  }

  /** Serves the folder's manifest again. */
  useManifestFile(): void {
    this.manifestOverride = null;
  }

  /** The replaced manifest text, or null when the folder's file is served. */
  replacedManifest(): Buffer | null {
    return this.manifestOverride;
  }

  /**
   * Opens a published file for reading. Anything but a plain name of a regular file inside the folder counts as
   * missing, also a symbolic link that leads out of the folder. The caller closes the handle (streaming does).
   */
  async openFile(name: string): Promise<PublishedFile> {
    if (this.dir === null || !isPlainFileName(name)) return { kind: 'missing' };
    let file: FileHandle | null = null;
    try {
      const root = await realpath(this.dir);
      const real = await realpath(path.join(root, name));
      if (!isInside(root, real)) return { kind: 'missing' };
      // O_NONBLOCK: opening a FIFO someone left in the folder must not hang the request.
      file = await open(real, constants.O_RDONLY | constants.O_NONBLOCK);
      const info = await file.stat();
      if (!info.isFile()) {
        await file.close();
        return { kind: 'missing' };
      }
      return { kind: 'file', file, size: info.size };
    } catch {
      await file?.close().catch(() => undefined);
      return { kind: 'missing' };
    }
  }
}
