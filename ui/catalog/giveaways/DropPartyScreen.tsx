import { PageHeader } from '../../core/blocks/PageHeader.tsx';
import '../event-layout.css';
import '../event-screens.css';
import './giveaways.css';

/** Drop party: a feature still to come. No data, no requests. */
export function DropPartyScreen() {
  return (
    <div className="page-body drop-party-screen">
      <PageHeader title="Drop party" status="Coming soon." />
      <div className="panel drop-party-panel">
        <h2 className="drop-party-heading">Supply crates, dropped where you choose</h2>
        <p className="drop-party-text">
          The bot will spawn a set of supply crates at the places you pick, announce it in game and on Discord, and players race to them. This isn&apos;t ready yet.
        </p>
      </div>
    </div>
  );
}
