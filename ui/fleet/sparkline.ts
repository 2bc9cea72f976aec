// The small trend line under a summary figure, drawn on a 100 x 24 area that is stretched to the tile's width.

export const sparklineWidth = 100;
export const sparklineHeight = 24;

/**
 * The line's points as "x,y" pairs, or null when fewer than two values are known. Gaps (null) are left out, but
 * every value keeps its place in time: x follows its position among all values.
 */
export function sparklinePoints(values: readonly (number | null)[]): string | null {
  const known: { position: number; value: number }[] = [];
  values.forEach((value, position) => {
    if (typeof value === 'number' && Number.isFinite(value)) known.push({ position, value });
  });
  if (known.length < 2) return null;
  let min = Infinity;
  let max = -Infinity;
  for (const { value } of known) {
    min = Math.min(min, value);
    max = Math.max(max, value);
  }
  const range = max - min || 1;
  const last = values.length - 1;
  return known
    .map(({ position, value }) => {
      const x = (position / last) * sparklineWidth;
      const y = 22 - ((value - min) / range) * 18;
      return `${x},${y}`;
    })
    .join(' ');
}
