import { useMemo } from 'react';
import { FieldBlock } from '../../core/blocks/FieldBlock.tsx';
import { LoadedView } from '../../core/blocks/LoadedView.tsx';
import { PageHeader } from '../../core/blocks/PageHeader.tsx';
import { SaveBar } from '../../core/blocks/SaveBar.tsx';
import { useLiveOverview } from '../../core/live-context.ts';
import { useAccess } from '../../core/use-access.ts';
import { useServiceData } from '../../core/use-service-data.ts';
import type { WorkingCopy } from '../../core/use-working-copy.ts';
import { currencyName, economyPath, type EconomyAnswer, type EconomySettings } from '../../shared/economy/economy-types.ts';
import { OnOffSwitch } from '../settings-kit/OnOffSwitch.tsx';
import { useSwitchedCopy } from '../settings-kit/use-switched-copy.ts';
import { PlayerCommandsPanel, LeaderboardPanel } from './CommandsAndPostPanels.tsx';
import { EarningPanel } from './EarningPanel.tsx';
import { EconomyPanel } from './EconomyPanel.tsx';
import { PointsPerDay } from './PointsPerDay.tsx';
import { economyInvalid, economyTexts, normaliseEconomy, statsLine, timeZoneNames } from './economy-form.ts';
import './economy-screen.css';

const noServers: never[] = [];

/** Points and playtime: the account's one economy settings record, edited as a whole and saved with the SaveBar. */
export function EconomyScreen() {
  const loaded = useServiceData<EconomyAnswer>(economyPath);
  const { servers } = useLiveOverview();
  const access = useAccess();
  const gate = access.gate('editEconomy');
  const mayEdit = gate.allowed;

  // The "Points on" switch saves at once, the rest with the SaveBar.
  const { bar: form, storedEnabled, switching, setEnabled } = useSwitchedCopy<EconomySettings>(loaded.data?.settings, economyPath, normaliseEconomy, loaded.reload);

  const zones = useMemo(() => new Set(timeZoneNames()), []);
  const zoneList = useMemo(() => [...zones], [zones]);
  const invalid = form.copy !== undefined && economyInvalid(normaliseEconomy(form.copy, storedEnabled), zones);

  const savedCurrency = form.saved?.currency ?? '';
  const status = loaded.data === undefined ? economyTexts.loading : statsLine(loaded.data.stats, savedCurrency);

  return (
    <div className="page-body economy-screen">
      <PageHeader title={economyTexts.title} status={status} />
      {access.can('viewRequests') && <PointsPerDay currency={currencyName(savedCurrency)} />}
      <LoadedView loaded={loaded} placeholder={null}>
        {() =>
          form.copy === undefined ? null : (
            <>
              {gate.holds && gate.scoped && <p className="economy-scope-note tinted tinted-warn">{economyTexts.scopedNote}</p>}
              <EconomyForm
                copy={form.copy}
                edit={form.edit}
                readOnly={!mayEdit}
                storedEnabled={storedEnabled}
                switching={switching}
                onEnabled={setEnabled}
                zoneList={zoneList}
                servers={servers ?? noServers}
              />
              {mayEdit && <SaveBar form={form} invalid={invalid} />}
            </>
          )
        }
      </LoadedView>
    </div>
  );
}

function EconomyForm({
  copy,
  edit,
  readOnly,
  storedEnabled,
  switching,
  onEnabled,
  zoneList,
  servers,
}: {
  copy: EconomySettings;
  edit: WorkingCopy<EconomySettings>['edit'];
  readOnly: boolean;
  storedEnabled: boolean;
  switching: boolean;
  onEnabled: (enabled: boolean) => void;
  zoneList: readonly string[];
  servers: NonNullable<ReturnType<typeof useLiveOverview>['servers']>;
}) {
  const currency = currencyName(copy.currency);
  const panelProps = { copy, edit, readOnly, currency };
  return (
    <div className="economy-panels">
      <EconomyPanel
        title={economyTexts.pointsTitle}
        description={storedEnabled ? economyTexts.pointsOnDescription : economyTexts.pointsOffDescription}
        aside={<OnOffSwitch checked={storedEnabled} label={economyTexts.pointsOn} disabled={readOnly || switching} onChange={onEnabled} />}
      >
        <div className="economy-fields">
          <FieldBlock label={economyTexts.currencyLabel} hint={economyTexts.currencyHint}>
            <input
              className="text-field"
              aria-label={economyTexts.currencyField}
              maxLength={24}
              value={copy.currency}
              disabled={readOnly}
              onChange={(event) => {
                const currencyText = event.target.value;
                edit((c) => ({ ...c, currency: currencyText }));
              }}
            />
          </FieldBlock>
          <FieldBlock label={economyTexts.timezoneLabel} hint={economyTexts.timezoneHint}>
            <input
              className="text-field"
              aria-label={economyTexts.timezoneLabel}
              list="economy-time-zones"
              value={copy.timezone}
              disabled={readOnly}
              autoComplete="off"
              spellCheck={false}
              onChange={(event) => {
                const timezone = event.target.value;
                edit((c) => ({ ...c, timezone }));
              }}
            />
            <datalist id="economy-time-zones">
              {zoneList.map((zone) => (
                <option key={zone} value={zone} />
              ))}
            </datalist>
          </FieldBlock>
        </div>
      </EconomyPanel>
      <EarningPanel {...panelProps} servers={servers} />
      <PlayerCommandsPanel {...panelProps} />
      <LeaderboardPanel {...panelProps} />
    </div>
  );
}
