import { readFileSync } from 'node:fs';

/** The log's checkpoint sequence: it counts the times the log started afresh at the front of its file. */
export const restartsOfLog = (walFile: string): number => readFileSync(walFile).subarray(0, 32).readUInt32BE(12);
