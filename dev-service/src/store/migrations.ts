/**
 * The database layout, one numbered step after another. A database records how many steps it has taken
 * (`PRAGMA user_version`); at open the missing ones run, each in its own transaction. Never change a step that has
 * shipped: add the next one (new tables for a new screen's records, new columns, indexes).
 *
 * Times are whole milliseconds since the epoch; flags are 0 or 1; free-form records (a bot's live fields, its
 * players and game sections, a user's permission keys and servers) are JSON texts.
 */
export const MIGRATIONS: readonly string[] = [
  // 1: accounts, users, servers, bots, activity, sessions and their tokens, sign-in attempts, and small settings.
  `
  CREATE TABLE meta (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
  ) STRICT;

  CREATE TABLE accounts (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    plan TEXT NOT NULL,
    plan_ends_at INTEGER,
    max_instances INTEGER NOT NULL,
    max_users INTEGER NOT NULL,
    disabled INTEGER NOT NULL,
    crashes_hourly TEXT NOT NULL,
    uptime_daily TEXT NOT NULL
  ) STRICT;

  CREATE TABLE users (
    id TEXT PRIMARY KEY,
    username TEXT NOT NULL UNIQUE,
    account_id TEXT REFERENCES accounts (id),
    admin INTEGER NOT NULL,
    owner INTEGER NOT NULL,
    permissions TEXT NOT NULL,
    server_ids TEXT,
    disabled INTEGER NOT NULL,
    token_hash BLOB NOT NULL
  ) STRICT;

  CREATE TABLE user_devices (
    user_id TEXT NOT NULL REFERENCES users (id),
    device_id TEXT NOT NULL,
    PRIMARY KEY (user_id, device_id)
  ) STRICT, WITHOUT ROWID;

  CREATE TABLE servers (
    id TEXT PRIMARY KEY,
    account_id TEXT NOT NULL REFERENCES accounts (id),
    name TEXT NOT NULL,
    map TEXT,
    nitrado_service_id INTEGER,
    nitrado_status TEXT
  ) STRICT;

  CREATE TABLE bots (
    id TEXT PRIMARY KEY,
    account_id TEXT REFERENCES accounts (id),
    server_id TEXT,
    state TEXT NOT NULL,
    online INTEGER NOT NULL,
    auto_join INTEGER NOT NULL,
    start_requested INTEGER NOT NULL,
    starts_at INTEGER,
    last_state_at INTEGER,
    uptime_7d REAL,
    crashes_24h INTEGER NOT NULL,
    machine TEXT NOT NULL,
    windows_user TEXT NOT NULL,
    live TEXT NOT NULL,
    players TEXT NOT NULL,
    game TEXT NOT NULL
  ) STRICT;

  -- seq gives the order of events recorded in the same millisecond.
  CREATE TABLE activity (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    id TEXT NOT NULL UNIQUE,
    account_id TEXT,
    bot_id TEXT NOT NULL,
    at INTEGER NOT NULL,
    kind TEXT NOT NULL,
    detail TEXT NOT NULL,
    by TEXT NOT NULL
  ) STRICT;
  CREATE INDEX activity_by_account ON activity (account_id, seq);

  CREATE TABLE sessions (
    id TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users (id),
    created_at INTEGER NOT NULL,
    expires_at INTEGER NOT NULL,
    revoked INTEGER NOT NULL
  ) STRICT;
  CREATE INDEX sessions_by_user ON sessions (user_id);

  -- Only the SHA-256 of a token (hex) is kept, never the token.
  CREATE TABLE session_tokens (
    hash TEXT PRIMARY KEY,
    session_id TEXT NOT NULL REFERENCES sessions (id) ON DELETE CASCADE,
    retired_at INTEGER
  ) STRICT;
  CREATE INDEX session_tokens_by_session ON session_tokens (session_id);

  CREATE TABLE sign_ins (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    id TEXT NOT NULL UNIQUE,
    at INTEGER NOT NULL,
    account_id TEXT,
    username TEXT NOT NULL,
    device_name TEXT,
    device_id TEXT,
    new_device INTEGER NOT NULL,
    ip TEXT,
    ok INTEGER NOT NULL,
    reason TEXT
  ) STRICT;
  `,
  // 2: the event screens' records (hunts, giveaways, loot pools) and the runs of hunts and giveaways. A record's
  // fields are its JSON text, as the screens edit it; seq keeps the order of creation.
  `
  CREATE TABLE hunts (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    id TEXT NOT NULL UNIQUE,
    account_id TEXT NOT NULL REFERENCES accounts (id),
    record TEXT NOT NULL
  ) STRICT;
  CREATE INDEX hunts_by_account ON hunts (account_id, seq);

  CREATE TABLE giveaways (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    id TEXT NOT NULL UNIQUE,
    account_id TEXT NOT NULL REFERENCES accounts (id),
    record TEXT NOT NULL
  ) STRICT;
  CREATE INDEX giveaways_by_account ON giveaways (account_id, seq);

  CREATE TABLE loot_pools (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    id TEXT NOT NULL UNIQUE,
    account_id TEXT NOT NULL REFERENCES accounts (id),
    record TEXT NOT NULL
  ) STRICT;
  CREATE INDEX loot_pools_by_account ON loot_pools (account_id, seq);

  CREATE TABLE event_runs (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    id TEXT NOT NULL UNIQUE,
    account_id TEXT NOT NULL REFERENCES accounts (id),
    kind TEXT NOT NULL,
    ref_id TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    record TEXT NOT NULL
  ) STRICT;
  CREATE INDEX event_runs_by_account ON event_runs (account_id, seq);
  `,
  // 3: the account's change history and its sign-in alert. seq keeps the order of changes made in the same
  // millisecond.
  `
  CREATE TABLE audit (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    id TEXT NOT NULL UNIQUE,
    account_id TEXT,
    at INTEGER NOT NULL,
    by TEXT NOT NULL,
    action TEXT NOT NULL,
    detail TEXT NOT NULL
  ) STRICT;
  CREATE INDEX audit_by_account ON audit (account_id, seq);

  CREATE TABLE sign_in_alerts (
    account_id TEXT PRIMARY KEY REFERENCES accounts (id),
    webhook_url TEXT
  ) STRICT;
  `,
  // 4: what players can do in game: the account's economy settings (one record), its kits, its built-in chat commands
  // (in their fixed order) and its teleport places. Each record is its JSON text; seq keeps the order of creation.
  `
  CREATE TABLE economy_settings (
    account_id TEXT PRIMARY KEY REFERENCES accounts (id),
    record TEXT NOT NULL
  ) STRICT;

  CREATE TABLE kits (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    id TEXT NOT NULL UNIQUE,
    account_id TEXT NOT NULL REFERENCES accounts (id),
    record TEXT NOT NULL
  ) STRICT;
  CREATE INDEX kits_by_account ON kits (account_id, seq);

  CREATE TABLE chat_commands (
    account_id TEXT NOT NULL REFERENCES accounts (id),
    name TEXT NOT NULL,
    position INTEGER NOT NULL,
    record TEXT NOT NULL,
    PRIMARY KEY (account_id, name)
  ) STRICT;

  CREATE TABLE teleport_places (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    id TEXT NOT NULL UNIQUE,
    account_id TEXT NOT NULL REFERENCES accounts (id),
    record TEXT NOT NULL
  ) STRICT;
  CREATE INDEX teleport_places_by_account ON teleport_places (account_id, seq);
  `,
  // 5: the account's merged log, its player directory (with the servers each player was seen on), the points
  // wallets and their ledger, and the players' chat-command requests. Lists are read page by page on these indexes,
  // newest first by time (seq orders entries of the same millisecond; every index ends in it, as the rowid).
  `
  CREATE TABLE log_entries (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    account_id TEXT NOT NULL,
    type TEXT NOT NULL,
    at INTEGER NOT NULL,
    server_id TEXT NOT NULL,
    bot_id TEXT NOT NULL,
    player TEXT NOT NULL,
    by TEXT NOT NULL,
    data TEXT NOT NULL
  ) STRICT;
  -- The free-text search of the log: trigrams of each entry's lowercased texts, rowid = the entry's seq.
  CREATE VIRTUAL TABLE log_search USING fts5(search, tokenize = 'trigram');
  CREATE INDEX log_entries_by_time ON log_entries (account_id, at);
  CREATE INDEX log_entries_by_type ON log_entries (account_id, type, at);
  CREATE INDEX log_entries_by_server ON log_entries (account_id, server_id, at);
  CREATE INDEX log_entries_by_player ON log_entries (account_id, player, at);
  CREATE INDEX log_entries_by_bot ON log_entries (account_id, bot_id, at);

  CREATE TABLE players (
    account_id TEXT NOT NULL,
    key TEXT NOT NULL,
    xuid TEXT,
    gamertag TEXT,
    name TEXT,
    tribe TEXT,
    online INTEGER NOT NULL,
    first_seen INTEGER NOT NULL,
    last_seen INTEGER NOT NULL,
    search TEXT NOT NULL,
    tribes TEXT NOT NULL,
    PRIMARY KEY (account_id, key)
  ) STRICT;
  CREATE INDEX players_by_last_seen ON players (account_id, last_seen);
  CREATE INDEX players_online ON players (account_id, online, last_seen);

  CREATE TABLE player_servers (
    account_id TEXT NOT NULL,
    key TEXT NOT NULL,
    server_id TEXT NOT NULL,
    online INTEGER NOT NULL,
    implant TEXT NOT NULL,
    name TEXT NOT NULL,
    tribe TEXT NOT NULL,
    last_seen INTEGER NOT NULL,
    PRIMARY KEY (account_id, key, server_id)
  ) STRICT;
  CREATE INDEX player_servers_by_server ON player_servers (account_id, server_id, key);

  CREATE TABLE wallets (
    account_id TEXT NOT NULL,
    xuid TEXT NOT NULL,
    gamertag TEXT NOT NULL,
    points INTEGER NOT NULL,
    playtime_minutes INTEGER NOT NULL,
    PRIMARY KEY (account_id, xuid)
  ) STRICT;
  CREATE INDEX wallets_by_points ON wallets (account_id, points);
  CREATE INDEX wallets_by_playtime ON wallets (account_id, playtime_minutes);

  CREATE TABLE ledger (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    id TEXT NOT NULL UNIQUE,
    account_id TEXT NOT NULL,
    xuid TEXT NOT NULL,
    at INTEGER NOT NULL,
    kind TEXT NOT NULL,
    amount INTEGER NOT NULL,
    balance INTEGER NOT NULL,
    reason TEXT NOT NULL,
    by TEXT NOT NULL
  ) STRICT;
  CREATE INDEX ledger_by_account ON ledger (account_id, seq);
  CREATE INDEX ledger_by_player ON ledger (account_id, xuid, seq);
  CREATE INDEX ledger_by_kind ON ledger (account_id, kind, seq);

  CREATE TABLE requests (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    id TEXT NOT NULL UNIQUE,
    account_id TEXT NOT NULL,
    server_id TEXT NOT NULL,
    player TEXT NOT NULL,
    at INTEGER NOT NULL,
    record TEXT NOT NULL
  ) STRICT;
  CREATE INDEX requests_by_account ON requests (account_id, seq);
  CREATE INDEX requests_by_player ON requests (account_id, player, seq);
  `,
  // 6: past seasons of the points economy (the boards kept at a wipe) and the ledger by time, for the playtime
  // boards of a period.
  `
  CREATE TABLE seasons (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    id TEXT NOT NULL UNIQUE,
    account_id TEXT NOT NULL,
    record TEXT NOT NULL
  ) STRICT;
  CREATE INDEX seasons_by_account ON seasons (account_id, seq);
  CREATE INDEX ledger_by_kind_time ON ledger (account_id, kind, at);
  `,
  // 7: the Nitrado long-life tokens linked to accounts, each sealed with the service's key, with the service ids it
  // held at its last read.
  `
  CREATE TABLE nitrado_links (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    id TEXT NOT NULL UNIQUE,
    account_id TEXT NOT NULL REFERENCES accounts (id),
    label TEXT NOT NULL,
    last4 TEXT NOT NULL,
    token_sealed TEXT NOT NULL,
    service_ids TEXT NOT NULL,
    created_at INTEGER NOT NULL
  ) STRICT;
  CREATE INDEX nitrado_links_by_account ON nitrado_links (account_id, seq);
  `,
  // 8: the community screens' records: one settings record per account and kind (cross-chat, chat and name filters,
  // trackers), and the boosts, kept in the order of creation.
  `
  CREATE TABLE community_settings (
    account_id TEXT NOT NULL,
    kind TEXT NOT NULL,
    record TEXT NOT NULL,
    PRIMARY KEY (account_id, kind)
  ) STRICT;
  CREATE TABLE boosts (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    id TEXT NOT NULL UNIQUE,
    account_id TEXT NOT NULL,
    record TEXT NOT NULL
  ) STRICT;
  CREATE INDEX boosts_by_account ON boosts (account_id, seq);
  `,
  // 9: API keys (hashes only), outgoing webhooks (signing secrets sealed with the service's key) and the call log.
  `
  CREATE TABLE api_keys (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    id TEXT NOT NULL UNIQUE,
    account_id TEXT NOT NULL REFERENCES accounts (id),
    token_hash TEXT NOT NULL UNIQUE,
    record TEXT NOT NULL
  ) STRICT;
  CREATE INDEX api_keys_by_account ON api_keys (account_id, seq);

  CREATE TABLE api_webhooks (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    id TEXT NOT NULL UNIQUE,
    account_id TEXT NOT NULL REFERENCES accounts (id),
    secret_sealed TEXT NOT NULL,
    record TEXT NOT NULL
  ) STRICT;
  CREATE INDEX api_webhooks_by_account ON api_webhooks (account_id, seq);

  CREATE TABLE api_calls (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    id TEXT NOT NULL UNIQUE,
    account_id TEXT NOT NULL REFERENCES accounts (id),
    record TEXT NOT NULL
  ) STRICT;
  CREATE INDEX api_calls_by_account ON api_calls (account_id, seq);
  `,
  // 10: the account's past wipes, and the server each ledger entry was earned on (playtime is cleared per server;
  // entries from before have none and go only with a wipe of every server).
  `
  CREATE TABLE wipes (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    id TEXT NOT NULL UNIQUE,
    account_id TEXT NOT NULL,
    record TEXT NOT NULL
  ) STRICT;
  CREATE INDEX wipes_by_account ON wipes (account_id, seq);
  ALTER TABLE ledger ADD COLUMN server_id TEXT NOT NULL DEFAULT '';
  `,
  // 11: the PCs that run bots (the agent's token kept as a hash only), and each bot's events by bot across the
  // account it had at the time, for the operators' bot log.
  `
  CREATE TABLE machines (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    id TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL,
    status TEXT NOT NULL,
    token_hash BLOB NOT NULL UNIQUE,
    created_at INTEGER NOT NULL,
    last_seen INTEGER,
    connected INTEGER NOT NULL,
    windows_users TEXT NOT NULL,
    metrics TEXT
  ) STRICT;
  CREATE INDEX activity_by_bot ON activity (bot_id, seq);
  `,
  // 12: chat-command requests that are still being carried out (a kit's dinos arrive one by one) are marked, so the
  // delivery steps find them without reading the whole table; a user limited to some servers reads the feed by server.
  `
  ALTER TABLE requests ADD COLUMN open INTEGER NOT NULL DEFAULT 0;
  CREATE INDEX requests_open ON requests (seq) WHERE open = 1;
  CREATE INDEX requests_by_server ON requests (account_id, server_id, seq);
  `,
  // 13: samples for the trend charts, taken every few minutes and kept for 7 days: players online per server (as its
  // bot counts them) and, per bot that is meant to run, whether it was running; the ledger by time, for points per day.
  `
  CREATE TABLE server_player_samples (
    server_id TEXT NOT NULL,
    at INTEGER NOT NULL,
    players INTEGER NOT NULL,
    PRIMARY KEY (server_id, at)
  ) STRICT, WITHOUT ROWID;
  CREATE INDEX server_player_samples_by_time ON server_player_samples (at);

  CREATE TABLE bot_run_samples (
    bot_id TEXT NOT NULL,
    at INTEGER NOT NULL,
    running INTEGER NOT NULL,
    PRIMARY KEY (bot_id, at)
  ) STRICT, WITHOUT ROWID;
  CREATE INDEX bot_run_samples_by_time ON bot_run_samples (at);

  CREATE INDEX ledger_by_time ON ledger (account_id, at);
  `,
  // 14: the version of each record the screens save whole (kits, places, events, users, keys, settings …), so a save
  // made from an older copy is refused instead of undoing someone else's. A record without a row is at version 1.
  `
  CREATE TABLE record_versions (
    account_id TEXT NOT NULL REFERENCES accounts (id),
    kind TEXT NOT NULL,
    id TEXT NOT NULL,
    version INTEGER NOT NULL,
    PRIMARY KEY (account_id, kind, id)
  ) STRICT, WITHOUT ROWID;
  `,
  // 15: every change prunes its account's changes older than a year; without the time in an index that read the
  // account's whole change history on every change (tens of thousands of rows after a busy day).
  `
  CREATE INDEX audit_by_account_time ON audit (account_id, at);
  `,
  // 16: the log's search index merges its segments in small steps between requests (see \`LogSearchMerges\`), not in
  // the commit that adds one.
  `
  INSERT INTO log_search (log_search, rank) VALUES ('automerge', 0);
  `,
  // 17: an account's log entries in the order written, so its oldest are found without reading the rest.
  `
  CREATE INDEX log_entries_by_account ON log_entries (account_id);
  `,
];
