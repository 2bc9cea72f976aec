import { RefreshCw } from 'lucide-react';
import { useMemo } from 'react';
import { EmptyState } from '../../core/blocks/EmptyState.tsx';
import { ErrorBanner } from '../../core/blocks/ErrorBanner.tsx';
import { LogsLink } from '../../core/blocks/LogsLink.tsx';
import { PageHeader } from '../../core/blocks/PageHeader.tsx';
import { useLiveOverview } from '../../core/live-context.ts';
import { withQuery } from '../../core/service-path.ts';
import { useAccess } from '../../core/use-access.ts';
import { useServiceData } from '../../core/use-service-data.ts';
import { RequestsTable } from './RequestsTable.tsx';
import { REQUEST_FEED_SIZE, REQUESTS_POLL_MS, type RequestRecord } from './request-rules.ts';
import './requests-screen.css';

const STATUS = `The last ${REQUEST_FEED_SIZE} chat commands players used: who asked, on which server, and how it went.`;

/** The latest chat commands on the account's servers with how they went, refreshing while open. */
export function RequestsScreen() {
  const allowed = useAccess().can('viewRequests');
  return allowed ? (
    <RequestsFeed />
  ) : (
    <>
      <PageHeader title="Requests" status={STATUS} />
      <div className="page-body">
        <div className="panel">
          <EmptyState title="Not available" text={'Seeing requests needs the "requests" permission. The account owner can give it to you.'} />
        </div>
      </div>
    </>
  );
}

function RequestsFeed() {
  const { servers } = useLiveOverview();
  // A failed poll keeps the list on show beside the error; the next poll or "Try again" loads again.
  const feed = useServiceData<RequestRecord[]>(withQuery('/account/requests', { limit: REQUEST_FEED_SIZE }), { pollMs: REQUESTS_POLL_MS });
  const serverNames = useMemo(() => (servers === null ? null : new Map(servers.map((server) => [server.id, server.name]))), [servers]);
  const requests = feed.data;

  return (
    <>
      <PageHeader
        title="Requests"
        status={STATUS}
        actions={
          <>
            <LogsLink filter={{ types: 'request' }} />
            <button type="button" className="button button-secondary" onClick={() => void feed.reload()}>
              <RefreshCw size={14} aria-hidden="true" />
              Refresh
            </button>
          </>
        }
      />
      <div className="page-body">
        {feed.error !== null && <ErrorBanner message={feed.error} retry={feed.retry} />}
        <div className="panel">
          {requests !== undefined && requests.length === 0 ? (
            <EmptyState title="No requests yet" text="When a player types a command like /kit <name> or /tp <place> on one of your servers, it shows up here." />
          ) : (
            <RequestsTable requests={requests ?? null} serverNames={serverNames} />
          )}
        </div>
      </div>
    </>
  );
}
