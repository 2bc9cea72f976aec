/** The four colour tones in which states, badges and notices are drawn. */
export type Tone = 'ok' | 'warn' | 'err' | 'idle';
