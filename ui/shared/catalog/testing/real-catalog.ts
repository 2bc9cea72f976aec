import { readFileSync } from 'node:fs';
import path from 'node:path';
import type { Catalog } from '../catalog-types.ts';
import { catalogLoader } from '../load-catalog.ts';

const arkFolder = path.join(import.meta.dirname, '../../../../assets/ark/');

/** The catalog files the archive ships, read from assets/ark/ through the real loader. */
export function realCatalog(): Promise<Catalog> {
  return catalogLoader(async (path) => new Response(readFileSync(`${arkFolder}${path.replace(/^ark\//, '')}`)))();
}
