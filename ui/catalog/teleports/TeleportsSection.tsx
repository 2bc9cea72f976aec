import { Fragment, useState } from 'react';
import { Section } from '../../core/blocks/Section.tsx';
import { TableColumns, type TableColumn } from '../../core/blocks/TableColumns.tsx';
import { groupedNumber } from '../../core/number-format.ts';
import { servicePath } from '../../core/service-path.ts';
import { versionOf } from '../../core/record-version.ts';
import { useServiceAction } from '../../core/use-service-action.ts';
import { counted } from '../../shared/kit-item/kit-item.ts';
import { PlaceEditor } from './PlaceEditor.tsx';
import { cooldownText, mapChoices, mapLabel, newPlace, placeBody, serversOnMap, type PlaceBody, type TeleportPlace } from './teleport-form.ts';
import './teleports.css';

interface Editing {
  id: string | null;
  place: PlaceBody;
  /** The place's version as opened: a save names it, so it never undoes someone else's save unseen. */
  version?: number;
}

const columns: readonly TableColumn[] = [
  { label: 'Place' },
  { label: 'Map' },
  { label: 'Position' },
  { label: 'Wait' },
  { label: 'Cooldown' },
  { label: 'Cost' },
  { label: 'Status', hiddenLabel: true },
];

/** The teleport places of the commands screen: a table, and one place at a time in the editor. */
export function TeleportsSection({
  places,
  mayEdit,
  currency,
  servers,
  reload,
}: {
  /** Undefined until the screen's data arrives. */
  places: readonly TeleportPlace[] | undefined;
  mayEdit: boolean;
  currency: string;
  servers: readonly { map?: string | null }[];
  reload: () => Promise<void>;
}) {
  const [editing, setEditing] = useState<Editing | null>(null);
  const actions = useServiceAction(reload);
  const busy = actions.running.has('save') || actions.running.has('delete');
  const choices = mapChoices(servers);

  const open = (next: Editing) => {
    actions.clearError();
    setEditing(next);
  };
  const save = () => {
    if (!editing) return;
    const path = editing.id === null ? '/account/teleports' : servicePath`/account/teleports/${editing.id}`;
    actions.run('save', editing.id === null ? 'POST' : 'PATCH', path, placeBody(editing.place), { version: editing.version }).then(
      () => setEditing(null),
      () => undefined,
    );
  };
  const remove = () => {
    if (!editing || editing.id === null) return Promise.resolve();
    return actions.run('delete', 'DELETE', servicePath`/account/teleports/${editing.id}`).then(
      () => setEditing(null),
      () => undefined,
    );
  };

  const editor = (isNew: boolean) =>
    editing && (
      <PlaceEditor
        place={editing.place}
        isNew={isNew}
        choices={choices}
        servers={servers}
        currency={currency}
        busy={busy}
        error={actions.error}
        onChange={(place) => setEditing((previous) => (previous === null ? previous : { ...previous, place }))}
        onSave={save}
        onCancel={() => setEditing(null)}
        onDelete={remove}
      />
    );

  return (
    <Section
      title="Teleports"
      note={places === undefined ? undefined : counted(places.length, 'place')}
      action={mayEdit && (
        <button type="button" className="button button-secondary button-small" onClick={() => open({ id: null, place: newPlace(choices) })}>
          Add place
        </button>
      )}
    >
      <p className="teleports-text">
        Players type <span className="mono">/tp &lt;place&gt;</span>. They&apos;re told how long to wait, then the bot goes to the place, brings the player to it and comes back. A place only shows on servers running its map.
      </p>
      {editing?.id === null && editor(true)}
      {places !== undefined &&
        (places.length === 0 ? (
          editing?.id !== null && <p className="teleports-empty">No places yet. Add one for each spot players should reach, like the green obelisk.</p>
        ) : (
          <table className="table teleports-table">
            <TableColumns columns={columns} />
            <tbody>
              {places.map((place) =>
                editing !== null && editing.id === place.id ? (
                  <tr key={place.id}>
                    <td colSpan={columns.length}>{editor(false)}</td>
                  </tr>
                ) : (
                  <Fragment key={place.id}>
                    <tr
                      className={mayEdit ? 'teleports-row teleports-row-open' : 'teleports-row'}
                      tabIndex={mayEdit ? 0 : undefined}
                      onClick={mayEdit ? () => open({ id: place.id, place: placeBody(place), version: versionOf(place) }) : undefined}
                      onKeyDown={
                        mayEdit
                          ? (event) => {
                              if (event.key === 'Enter') open({ id: place.id, place: placeBody(place), version: versionOf(place) });
                            }
                          : undefined
                      }
                    >
                      <td className="mono">/tp {place.name}</td>
                      <td>
                        {mapLabel(place.map)}
                        {serversOnMap(place.map, servers) === 0 && <span className="muted"> (no servers)</span>}
                      </td>
                      <td className="mono">{[place.x, place.y, place.z].map((value) => Math.round(value)).join(', ')}</td>
                      <td>{place.delaySec === 0 ? 'None' : `${place.delaySec} s`}</td>
                      <td>{cooldownText(place.cooldownSec)}</td>
                      <td>{place.cost === 0 ? 'Free' : groupedNumber(place.cost)}</td>
                      <td>{!place.enabled && <span className="teleports-off">Off</span>}</td>
                    </tr>
                  </Fragment>
                ),
              )}
            </tbody>
          </table>
        ))}
    </Section>
  );
}
