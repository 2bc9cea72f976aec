import { act, fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { ErrorBanner } from './ErrorBanner.tsx';
import { FormField } from './FormField.tsx';
import { InlineConfirm } from './InlineConfirm.tsx';
import { LeaveQuestion } from './LeaveQuestion.tsx';
import { ListRow } from './ListRow.tsx';
import { ListWithPanel } from './ListWithPanel.tsx';
import { LogsLink } from './LogsLink.tsx';
import { RawLine } from './RawLine.tsx';
import { ServerName } from './ServerName.tsx';
import { SidePanel } from './SidePanel.tsx';
import { SkeletonRows } from './SkeletonRows.tsx';
import { Switch } from './Switch.tsx';
import { columnWidths, TableColumns, type TableColumn } from './TableColumns.tsx';
import { useRowSelection } from './use-row-selection.ts';

describe('SkeletonRows', () => {
  it('draws columns x rows bars whose widths follow 45 + ((7 i + 13 j) mod 40) on every render', () => {
    const widths = () =>
      Array.from(document.querySelectorAll<HTMLElement>('.skeleton-bar')).map((bar) => bar.style.width);
    const view = render(
      <table>
        <tbody>
          <SkeletonRows columns={5} />
        </tbody>
      </table>,
    );
    const first = widths();
    expect(first).toHaveLength(25);
    expect(document.querySelectorAll('tr')).toHaveLength(5);
    // Row 0: 45, 58, 71, 84, 57; row 1 starts at 52; row 4, column 4: (28 + 52) mod 40 = 0.
    expect(first.slice(0, 6)).toEqual(['45%', '58%', '71%', '84%', '57%', '52%']);
    expect(first[24]).toBe('45%');
    view.rerender(
      <table>
        <tbody>
          <SkeletonRows columns={5} />
        </tbody>
      </table>,
    );
    expect(widths()).toEqual(first);
  });
});

describe('TableColumns', () => {
  const drawn = (columns: readonly TableColumn[]) => {
    const { container } = render(
      <table>
        <TableColumns columns={columns} />
      </table>,
    );
    const cols = Array.from(container.querySelectorAll('col')).map((col) => `${col.className}|${col.style.width}`);
    const heads = Array.from(container.querySelectorAll('th')).map((th) => `${th.getAttribute('scope')}|${th.className}|${th.innerHTML}`);
    return { cols, heads };
  };

  it.each<[string, readonly TableColumn[], string[]]>([
    ['no width anywhere: no column group', [{ label: 'Stat' }, { label: 'Wild' }], []],
    ['pixel and percent widths, the free column left bare', [{ label: 'When', width: 120 }, { label: 'What' }, { label: 'By', width: '14%' }], ['|120px', '|', '|14%']],
    ['col classes', [{ label: 'User' }, { label: 'Can', colClass: 'users-col-can' }], ['|', 'users-col-can|']],
  ])('%s', (_, columns, cols) => {
    expect(drawn(columns).cols).toEqual(cols);
  });

  it.each<[string, readonly TableColumn[], (string | undefined)[]]>([
    ['no minimum on the free column: the widths as given', [{ label: 'When', width: 120, minWidth: 96 }, { label: 'What' }], ['120px', undefined]],
    [
      'pixel columns with minimums give way in proportion to what they can spare; others keep theirs',
      [{ label: 'When', width: 120 }, { label: 'Player', minWidth: 140 }, { label: 'Command', width: 140, minWidth: 100 }, { label: 'Server', width: 180, minWidth: 100 }],
      // 120 px of spare width: Command a third, Server two thirds. Floor: 140 + 120 + 100 + 100 = 460 px.
      ['120px', undefined, 'clamp(100px, calc(33.33cqw - 53.33px), 140px)', 'clamp(100px, calc(66.67cqw - 206.67px), 180px)'],
    ],
    [
      'percent columns are taken off the width the pixel columns share',
      [{ label: 'Player', minWidth: 100 }, { label: 'Result', width: '50%' }, { label: 'Server', width: 200, minWidth: 100 }],
      [undefined, '50%', 'clamp(100px, calc(50cqw - 100px), 200px)'],
    ],
  ])('%s', (_, columns, widths) => {
    expect(columnWidths(columns)).toEqual(widths);
  });

  it('the free column keeps its minimum until the others reach theirs, and the given widths hold where they fit', () => {
    const columns: TableColumn[] = [{ label: 'When', width: 120, minWidth: 80 }, { label: 'Player', minWidth: 140 }, { label: 'Server', width: 180, minWidth: 100 }];
    // Evaluate the clamp(min, calc(a cqw - b px), max) lengths for a table `width` pixels wide.
    const at = (width: number) =>
      columnWidths(columns).map((css) => {
        const [, min, a, b, max] = /clamp\(([\d.]+)px, calc\(([\d.]+)cqw - ([\d.-]+)px\), ([\d.]+)px\)/.exec(css ?? '') ?? [];
        return css === undefined ? undefined : Math.min(Math.max(Number(min), (Number(a) * width) / 100 - Number(b)), Number(max));
      });
    const free = (width: number) => width - at(width).reduce<number>((sum, each) => sum + (each ?? 0), 0);
    expect(at(1000)).toEqual([120, undefined, 180]);
    expect(free(440)).toBeCloseTo(140, 1);
    expect(free(360)).toBeCloseTo(140, 1);
    expect(at(300)).toEqual([80, undefined, 100]);
  });

  it('draws one column head a column, its class kept, a hidden label for screen readers only', () => {
    const { heads } = drawn([
      { label: 'Bots', className: 'pcs-number' },
      { label: 'Actions', hiddenLabel: true },
    ]);
    expect(heads).toEqual(['col|pcs-number|Bots', 'col||<span class="visually-hidden">Actions</span>']);
    expect(screen.getByRole('columnheader', { name: 'Actions' })).toBeInTheDocument();
  });
});

describe('ServerName', () => {
  it.each([
    ['stopped', 'server-dot-down', 'Server is stopped on Nitrado'],
    ['started', 'server-dot-up', 'Server is up'],
    [null, 'server-dot-unknown', 'Server status not known yet'],
    [undefined, 'server-dot-unknown', 'Server status not known yet'],
  ])('status %s: %s titled "%s"', (status, dotClass, text) => {
    render(<ServerName name="Island PvE" status={status} secondLine="The Island" />);
    const dot = screen.getByRole('img', { name: text });
    expect(dot).toHaveAttribute('title', text);
    expect(dot).toHaveClass(dotClass);
    expect(screen.getByText('The Island')).toBeInTheDocument();
  });
});

describe('LogsLink', () => {
  it('links to the logs with the filter as query keys, and follows it through the router', async () => {
    render(<LogsLink filter={{ types: 'bot', botId: 'ab12' }} />);
    const link = screen.getByRole('link', { name: 'See all in Logs' });
    expect(link).toHaveAttribute('href', '#/logs?types=bot&botId=ab12');
    await userEvent.setup().click(link);
    expect(window.location.hash).toBe('#/logs?types=bot&botId=ab12');
  });

  it('encodes values so a filter cannot add keys of its own', () => {
    render(<LogsLink filter={{ q: 'a&types=signin' }} label="Search" />);
    expect(screen.getByRole('link', { name: 'Search' })).toHaveAttribute('href', '#/logs?q=a%26types%3Dsignin');
  });
});

describe('texts from the service', () => {
  it('are drawn as text, never as markup', () => {
    const markup = '<img src=x onerror=alert(1)><b>bold</b>';
    render(
      <>
        <ServerName name={markup} status={markup} />
        <ErrorBanner message={markup} />
        <RawLine raw={markup} />
        <SidePanel title={markup} onClose={() => undefined} error={markup}>
          {markup}
        </SidePanel>
      </>,
    );
    expect(document.querySelector('img, b')).toBeNull();
    expect(screen.getAllByText(markup).length).toBeGreaterThanOrEqual(5);
  });
});

describe('LeaveQuestion', () => {
  it('takes the keyboard on "Keep editing", so a stray Enter keeps the work', async () => {
    const user = userEvent.setup();
    const stay = vi.fn();
    const leave = vi.fn();
    render(<LeaveQuestion onStay={stay} onLeave={leave} />);
    expect(screen.getByRole('group', { name: 'Leave without saving your changes?' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Keep editing' })).toHaveFocus();
    await user.keyboard('{Enter}');
    expect(stay).toHaveBeenCalledTimes(1);
    await user.click(screen.getByRole('button', { name: 'Leave' }));
    expect(leave).toHaveBeenCalledTimes(1);
  });
});

describe('small blocks', () => {
  it('Switch reports the opposite of checked, and nothing while disabled', async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    const view = render(<Switch checked={false} onChange={onChange} label="Points on" />);
    await user.click(screen.getByRole('switch', { name: 'Points on' }));
    view.rerender(<Switch checked onChange={onChange} label="Points on" />);
    expect(screen.getByRole('switch')).toHaveAttribute('aria-checked', 'true');
    await user.click(screen.getByRole('switch'));
    view.rerender(<Switch checked onChange={onChange} label="Points on" disabled />);
    await user.click(screen.getByRole('switch'));
    expect(onChange.mock.calls).toEqual([[true], [false]]);
  });

  it('RawLine draws nothing without text and the whole text as tooltip with it', () => {
    const { container } = render(<RawLine raw="" />);
    expect(container).toBeEmptyDOMElement();
    render(<RawLine raw="LogLine: Player died" />);
    expect(screen.getByText('LogLine: Player died')).toHaveAttribute('title', 'LogLine: Player died');
  });

  it('ErrorBanner offers "Try again" only with a retry', async () => {
    const retry = vi.fn();
    const view = render(<ErrorBanner message="GET /account/kits failed (500)" />);
    expect(screen.getByRole('alert')).toHaveTextContent('GET /account/kits failed (500)');
    expect(screen.queryByRole('button')).toBeNull();
    view.rerender(<ErrorBanner message="x" retry={retry} />);
    await userEvent.setup().click(screen.getByRole('button', { name: 'Try again' }));
    expect(retry).toHaveBeenCalledOnce();

    // A retry on its way keeps the button busy until it settles.
    let settle = () => undefined as void;
    view.rerender(<ErrorBanner message="x" retry={() => new Promise<void>((resolve) => (settle = resolve))} />);
    await userEvent.setup().click(screen.getByRole('button', { name: 'Try again' }));
    expect(screen.getByRole('button', { name: 'Try again' })).toBeDisabled();
    await act(async () => settle());
    expect(screen.getByRole('button', { name: 'Try again' })).toBeEnabled();
  });

  it('FormField names its control by the label alone and focuses it from the label', async () => {
    render(
      <FormField label="Name" hint="Shown to players">
        <input className="text-field" />
      </FormField>,
    );
    const field = screen.getByRole('textbox', { name: 'Name' });
    await userEvent.setup().click(screen.getByText('Name'));
    expect(field).toHaveFocus();
    expect(screen.getByText('Shown to players')).toBeInTheDocument();
  });
});

function KitList() {
  const selection = useRowSelection<string>();
  return (
    <ListWithPanel
      list={['Starter', 'Builder'].map((name) => (
        <ListRow
          key={name}
          title={name}
          secondLine="All servers"
          off={name === 'Builder'}
          active={selection.selected === name}
          onPress={() => selection.toggle(name)}
        />
      ))}
      panel={selection.selected && <SidePanel title={selection.selected} onClose={selection.clear}>details</SidePanel>}
    />
  );
}

describe('list with a side panel', () => {
  it('opens the panel for a row, closes it on a second click on that row or on Close', async () => {
    const user = userEvent.setup();
    render(<KitList />);
    const starter = screen.getByRole('button', { name: /Starter/ });
    expect(within(screen.getByRole('button', { name: /Builder/ })).getByText('Off')).toBeInTheDocument();
    await user.click(starter);
    expect(starter).toHaveAttribute('aria-current', 'true');
    expect(screen.getByRole('region', { name: 'Starter' })).toBeInTheDocument();
    await user.click(starter);
    expect(screen.queryByRole('region')).toBeNull();
    expect(starter).not.toHaveAttribute('aria-current');

    await user.click(screen.getByRole('button', { name: /Builder/ }));
    await user.click(screen.getByRole('button', { name: 'Close' }));
    expect(screen.queryByRole('region')).toBeNull();
  });

  it('below the side-by-side width the panel opened from a row is scrolled to and takes the focus', async () => {
    const scrolled = vi.fn();
    Element.prototype.scrollIntoView = scrolled;
    try {
      const user = userEvent.setup();
      render(<KitList />);
      await user.click(screen.getByRole('button', { name: /Starter/ }));
      expect(scrolled).toHaveBeenCalledWith({ block: 'start' });
      expect(screen.getByRole('region', { name: 'Starter' })).toHaveFocus();
    } finally {
      // jsdom has none of its own.
      delete (Element.prototype as Partial<Element>).scrollIntoView;
    }
  });
});

describe('InlineConfirm', () => {
  it('asks in place with "Keep" focused; Keep and Escape go back, the red button acts once', async () => {
    const user = userEvent.setup();
    const onConfirm = vi.fn();
    render(<InlineConfirm label="Delete" question="Delete this kit?" onConfirm={onConfirm} />);
    await user.click(screen.getByRole('button', { name: 'Delete' }));
    expect(screen.getByText('Delete this kit?')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Keep' })).toHaveFocus();
    await user.keyboard('{Enter}');
    expect(onConfirm).not.toHaveBeenCalled();
    expect(screen.getByRole('button', { name: 'Delete' })).toHaveFocus();

    await user.click(screen.getByRole('button', { name: 'Delete' }));
    await user.keyboard('{Escape}');
    expect(screen.queryByText('Delete this kit?')).toBeNull();

    await user.click(screen.getByRole('button', { name: 'Delete' }));
    const red = screen.getByRole('button', { name: 'Delete' });
    expect(red).toHaveClass('button-danger');
    await user.click(red);
    expect(onConfirm).toHaveBeenCalledOnce();
    expect(screen.queryByText('Delete this kit?')).toBeNull();
  });

  it('keeps the question with its buttons disabled while a returned promise runs', async () => {
    let finish: () => void = () => undefined;
    render(
      <InlineConfirm
        label="Stop"
        question="Stop the bot?"
        onConfirm={() => new Promise<void>((resolve) => (finish = resolve))}
      />,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Stop' }));
    fireEvent.click(screen.getByRole('button', { name: 'Stop' }));
    expect(screen.getByRole('button', { name: 'Stop' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Keep' })).toBeDisabled();
    await act(async () => finish());
    expect(screen.queryByText('Stop the bot?')).toBeNull();
    expect(screen.getByRole('button', { name: 'Stop' })).toBeEnabled();
  });
});
