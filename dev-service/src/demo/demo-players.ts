import { createRandom, type Random } from '../random.ts';

/** A generated player of the demo account, the same for the same seed. */
export interface DemoPlayer {
  readonly key: string;
  readonly xuid: string;
  readonly gamertag: string;
  readonly name: string;
  readonly tribe: string;
  /** Servers of the account the player was seen on, the first being where they play most. */
  readonly serverIds: readonly string[];
  readonly implant: string;
}

const FIRST = ['Rex', 'Dodo', 'Ptera', 'Raptor', 'Argent', 'Trike', 'Bronto', 'Spino', 'Giga', 'Anky', 'Mosa', 'Quetz',
  'Thyla', 'Yuty', 'Owl', 'Wyvern', 'Griffin', 'Mana', 'Shadow', 'Frost', 'Ember', 'Stone', 'River', 'Iron'];
const SECOND = ['Hunter', 'Tamer', 'Rider', 'Breeder', 'Builder', 'Slayer', 'Runner', 'Keeper', 'Walker', 'Smith',
  'Fang', 'Claw', 'Storm', 'Blade', 'Heart', 'Wing'];
const TRIBES = ['Dino Dynasty', 'Alpha Pack', 'The Survivors', 'Obsidian Order', 'Night Raiders', 'Peaceful Farmers',
  'Tek Lords', 'Island Kings', 'Cave Dwellers', 'Swamp Rats', 'Sky Clan', '<b>Raid</b> & Co'];

/** The fixture's players: names with markup and odd characters among them, since they are outside text. */
export function demoPlayers(count: number, serverIds: readonly string[], seed = 11): DemoPlayer[] {
  const random: Random = createRandom(seed);
  const players: DemoPlayer[] = [];
  for (let i = 0; i < count; i += 1) {
    const xuid = String(2535400000000000 + i * 7919);
    const base = `${random.pick(FIRST)}${random.pick(SECOND)}`;
    const gamertag = i === 3 ? '<img src=x onerror=alert(1)>' : i === 7 ? 'Zoë & "Quotes"' : `${base}${i}`;
    const first = random.pick(serverIds);
    const others = serverIds.filter((id) => id !== first && random.chance(0.08));
    players.push({
      key: `x:${xuid}`,
      xuid,
      gamertag,
      name: random.chance(0.2) ? `${base} the Bold` : base,
      tribe: random.chance(0.15) ? '' : random.pick(TRIBES),
      serverIds: [first, ...others],
      implant: String(100_000_000 + random.between(0, 899_999_999)),
    });
  }
  return players;
}
