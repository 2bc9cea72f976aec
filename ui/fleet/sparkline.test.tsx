import { render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { sparklinePoints } from './sparkline.ts';
import { Sparkline } from './Sparkline.tsx';

describe('sparkline geometry', () => {
  it.each([
    ['nothing to draw', [], null],
    ['one value', [5], null],
    ['one value left after the gaps', [null, 4, null], null],
    ['min at the bottom (y 22), max at the top (y 4)', [0, 10], '0,22 100,4'],
    ['positions count the gaps', [2, null, 4, 6, null], '0,22 50,13 75,4'],
    ['flat values: range 1, all at the bottom', [3, 3, 3], '0,22 50,22 100,22'],
  ] as const)('%s', (_, values, points) => {
    expect(sparklinePoints(values)).toBe(points);
  });

  it('draws a 1.5 px line with round joins that keeps its width when stretched, without fill', () => {
    const { container } = render(<Sparkline values={[1, 2, 3]} colour="var(--err)" />);
    const svg = container.querySelector('svg');
    expect(svg).toHaveAttribute('viewBox', '0 0 100 24');
    expect(svg).toHaveAttribute('preserveAspectRatio', 'none');
    const line = container.querySelector('polyline');
    expect(line).toHaveAttribute('points', '0,22 50,13 100,4');
    expect(line).toHaveAttribute('stroke-width', '1.5');
    expect(line).toHaveAttribute('stroke-linejoin', 'round');
    expect(line).toHaveAttribute('vector-effect', 'non-scaling-stroke');
    expect(line).toHaveAttribute('fill', 'none');
  });

  it('keeps the 24 px place empty without a trend', () => {
    const { container } = render(<Sparkline values={[null, 7]} colour="red" />);
    expect(container.querySelector('svg')).toBeNull();
    expect(container.querySelector('.sparkline')).not.toBeNull();
  });
});
