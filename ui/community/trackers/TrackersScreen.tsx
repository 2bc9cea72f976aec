import { useEffect, useState, type ReactNode } from 'react';
import { ErrorBanner } from '../../core/blocks/ErrorBanner.tsx';
import { LogsLink } from '../../core/blocks/LogsLink.tsx';
import { PageHeader } from '../../core/blocks/PageHeader.tsx';
import { Section } from '../../core/blocks/Section.tsx';
import { StatusBadge } from '../../core/blocks/StatusBadge.tsx';
import { TableColumns, type TableColumn } from '../../core/blocks/TableColumns.tsx';
import { mayBeStale } from '../../core/record-version.ts';
import { servicePath } from '../../core/service-path.ts';
import { useAccess } from '../../core/use-access.ts';
import { useServiceAction } from '../../core/use-service-action.ts';
import { useServiceData } from '../../core/use-service-data.ts';
import { fullTimeStamp } from '../../shared/short-time-stamp.ts';
import { TrackerRow, type TrackerChange } from './TrackerRow.tsx';
import {
  bossCell,
  crateLabel,
  crates,
  gameServerName,
  isCrate,
  lastCheckedAt,
  latLonText,
  runsMap,
  serverCountNote,
  sinceText,
  toggleCrate,
  trackersPath,
  trackerTexts as texts,
  type BossKind,
  type BossStatus,
  type Drop,
  type Tracker,
  type TrackerKind,
  type TrackersAnswer,
  type TrackerServer,
} from './trackers-form.ts';
import './trackers-screen.css';

const dropColumns: readonly TableColumn[] = [texts.seen, texts.server, texts.crate, texts.latLon].map((label) => ({ label }));
const bossColumns: readonly TableColumn[] = [texts.server, texts.golem, texts.icequeen, texts.lastChecked].map((label) => ({ label }));

/** The time-since and time-left texts move on with this clock, between reads. */
const CLOCK_MS = 15_000;

function useMinuteClock(): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), CLOCK_MS);
    return () => clearInterval(timer);
  }, []);
  return now;
}

const noTracker = (kind: TrackerKind): Tracker => ({ kind, enabled: false, webhookUrl: null, webhookSet: false });

/** Trackers: the supply drop tracker with the latest drops, and the two boss trackers with every Ragnarok server's timers. */
export function TrackersScreen() {
  const loaded = useServiceData<TrackersAnswer>(trackersPath, { pollMs: 60_000 });
  const gate = useAccess().gate('editTrackers');
  const readOnly = !gate.allowed;
  const actions = useServiceAction();
  const now = useMinuteClock();
  // A save's answer stands in for its tracker until the next read brings the whole record again.
  const [saved, setSaved] = useState<{ from: TrackersAnswer | undefined; trackers: Readonly<Record<string, Tracker>> }>({ from: undefined, trackers: {} });
  const savedNow = saved.from === loaded.data ? saved.trackers : {};
  const trackerOf = (kind: TrackerKind) => savedNow[kind] ?? loaded.data?.trackers.find((tracker) => tracker.kind === kind) ?? noTracker(kind);

  const save = (kind: TrackerKind) => (change: TrackerChange) => {
    // The crates and the address are built on what was read, so they name its version; the switch says what it means.
    const version = 'enabled' in change ? undefined : trackerOf(kind).version;
    return actions.run<Tracker>(`save-${kind}`, 'PUT', servicePath`/account/trackers/${kind}`, change, { version }).then(
      (tracker) => {
        if (tracker) setSaved((previous) => ({ from: loaded.data, trackers: { ...(previous.from === loaded.data ? previous.trackers : {}), [kind]: tracker } }));
      },
      // The failure shows on the screen's banner. Refused as made from an older version: the newer one loads (a
      // typed address stays in its field).
      (failure: unknown) => {
        if (mayBeStale(failure, version)) void loaded.reload();
      },
    );
  };

  const failure = actions.error ?? loaded.error;
  const data = loaded.data;
  const servers = data?.servers ?? [];
  const extinction = servers.filter((server) => runsMap(server.map, 'extinction'));
  const ragnarok = servers.filter((server) => runsMap(server.map, 'ragnarok'));
  const row = (kind: TrackerKind, title: string, description?: string, children?: ReactNode) => (
    <TrackerRow tracker={trackerOf(kind)} title={title} description={description} readOnly={readOnly} saving={actions.running.has(`save-${kind}`)} onSave={save(kind)}>
      {children}
    </TrackerRow>
  );

  return (
    <div className="page-body trackers-screen">
      <PageHeader title={texts.title} status={texts.status} />
      {failure !== null && (
        <ErrorBanner
          message={failure}
          takeFocus={actions.error !== null}
          retry={() => {
            actions.clearError();
            loaded.retry();
          }}
        />
      )}
      {gate.holds && gate.scoped && <p className="tinted tinted-warn trackers-note">{texts.scopedNote}</p>}
      <div className="panel trackers-panel" aria-label={texts.dropsPanel} role="region">
        <Section title={texts.dropsTitle} note={data && serverCountNote(extinction.length, 'Extinction')} action={<LogsLink filter={{ types: 'osd' }} label={texts.allDrops} />}>
          {data === undefined ? (
            <p className="tracker-muted trackers-loading">{texts.loading}</p>
          ) : (
            <>
              {row(
                'osd',
                texts.osdTitle,
                texts.osdText,
                <CrateChooser rarities={trackerOf('osd').rarities ?? []} disabled={readOnly || actions.running.has('save-osd')} onChange={(rarities) => void save('osd')({ rarities })} />,
              )}
              <DropsTable drops={data.drops} now={now} />
            </>
          )}
        </Section>
      </div>
      <div className="panel trackers-panel" aria-label={texts.bossPanel} role="region">
        <Section title={texts.bossTitle} note={data && serverCountNote(ragnarok.length, 'Ragnarok')}>
          {data === undefined ? (
            <p className="tracker-muted trackers-loading">{texts.loading}</p>
          ) : (
            <>
              <p className="tracker-muted trackers-text">{texts.bossText}</p>
              {row('golem', texts.golem)}
              {row('icequeen', texts.icequeen)}
              <BossTable servers={ragnarok} bosses={data.bosses} now={now} />
            </>
          )}
        </Section>
      </div>
    </div>
  );
}

function CrateDot({ code }: { code: string }) {
  return <span className={isCrate(code) ? `crate-dot crate-${code}` : 'crate-dot crate-none'} aria-hidden="true" />;
}

/** The crate chips; disabled while a save of the drop tracker runs, so no press is lost behind it. */
function CrateChooser({ rarities, disabled, onChange }: { rarities: readonly string[]; disabled: boolean; onChange: (rarities: string[]) => void }) {
  return (
    <div className="crate-chooser">
      <div className="tracker-muted text-12">{texts.cratesCaption}</div>
      <div className="crate-chips" role="group" aria-label={texts.cratesCaption}>
        {crates.map((crate) => (
          <button key={crate.code} type="button" className="chip" aria-pressed={rarities.includes(crate.code)} disabled={disabled} onClick={() => onChange(toggleCrate(rarities, crate.code))}>
            <CrateDot code={crate.code} />
            {crate.label}
          </button>
        ))}
      </div>
      {rarities.length === 0 && <p className="tracker-warn tracker-line">{texts.noCrates}</p>}
    </div>
  );
}

function DropsTable({ drops, now }: { drops: readonly Drop[]; now: number }) {
  if (drops.length === 0) return <p className="tracker-muted trackers-empty">{texts.noDrops}</p>;
  return (
    <table className="table trackers-table">
      <TableColumns columns={dropColumns} />
      <tbody>
        {drops.map((drop) => (
          <tr key={drop.id}>
            <td title={fullTimeStamp(drop.at)}>{sinceText(drop.at, now)}</td>
            <td>{drop.server}</td>
            <td>
              <span className="crate-label">
                {isCrate(drop.rarity) && <CrateDot code={drop.rarity} />}
                {crateLabel(drop.rarity)}
              </span>
            </td>
            <td className="mono">{latLonText(drop.lat, drop.lon)}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function BossTable({ servers, bosses, now }: { servers: readonly TrackerServer[]; bosses: readonly BossStatus[]; now: number }) {
  if (servers.length === 0) return <p className="tracker-muted trackers-empty">{texts.noRagnarok}</p>;
  return (
    <table className="table trackers-table">
      <TableColumns columns={bossColumns} />
      <tbody>
        {servers.map((server) => {
          const inGame = gameServerName(bosses, server);
          const checked = lastCheckedAt(bosses, server.id);
          return (
            <tr key={server.id}>
              <td>
                {server.name}
                {inGame !== null && <span className="tracker-muted text-12"> {inGame}</span>}
              </td>
              <td>
                <BossCellView bosses={bosses} serverId={server.id} boss="golem" now={now} />
              </td>
              <td>
                <BossCellView bosses={bosses} serverId={server.id} boss="icequeen" now={now} />
              </td>
              <td title={checked === null ? undefined : fullTimeStamp(checked)}>{checked === null ? texts.never : sinceText(checked, now)}</td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}

function BossCellView({ bosses, serverId, boss, now }: { bosses: readonly BossStatus[]; serverId: string; boss: BossKind; now: number }) {
  const cell = bossCell(bosses, serverId, boss, now);
  if (cell.kind === 'unknown') return <span className="tracker-muted">{texts.notChecked}</span>;
  if (cell.kind === 'ready') return <StatusBadge label={texts.ready} tone="ok" />;
  const at = new Date(cell.readyAt).toLocaleTimeString([], { hour: '2-digit', minute: '2-digit' });
  return <span title={`Ready at ${at}`}>Ready in {cell.left}</span>;
}
