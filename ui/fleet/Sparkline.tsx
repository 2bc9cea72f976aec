import { memo } from 'react';
import { sparklineHeight, sparklinePoints, sparklineWidth } from './sparkline.ts';

/**
 * A trend line without axes or fill; an empty block of the same height when there is no trend to draw. Memoised: the
 * summary around it redraws with live figures, the trend only with a new overview.
 */
export const Sparkline = memo(function Sparkline({ values, colour }: { values: readonly (number | null)[]; colour: string }) {
  const points = sparklinePoints(values);
  if (points === null) return <div className="sparkline" aria-hidden="true" />;
  return (
    <svg
      className="sparkline"
      viewBox={`0 0 ${sparklineWidth} ${sparklineHeight}`}
      preserveAspectRatio="none"
      aria-hidden="true"
      focusable="false"
    >
      <polyline
        points={points}
        fill="none"
        stroke={colour}
        strokeWidth={1.5}
        strokeLinejoin="round"
        vectorEffect="non-scaling-stroke"
      />
    </svg>
  );
});
