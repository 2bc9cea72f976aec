// The built-in chat commands the screen has texts for; any other command the service lists shows as its name.

export interface ChatCommand {
  name: string;
  enabled: boolean;
  cooldownSec: number;
  cost: number;
  /** Only for "imprint": grown tamed dinos too. */
  anyTamed?: boolean;
  /** The service's version of the command, named by a save of its cooldown and cost. */
  version?: number;
}

export const COMMAND_CHANGED_ELSEWHERE = 'Someone else changed this command meanwhile. Save puts yours over theirs; Undo shows theirs.';

const ownTribe = "The bot goes to the player and only touches dinos of the player's own tribe.";

const known: Readonly<Record<string, { usage?: string; description: string; second?: string }>> = {
  suicide: { description: "Kills the player who types it, for when they're stuck." },
  cryopod: { description: 'Gives the player who types it one empty cryopod.' },
  mindwipe: { description: 'Gives the player who types it a Mindwipe Tonic, to reset their stat points and engrams.' },
  color: {
    usage: '/color <region>:<colour>',
    description: "Recolours the player's nearest dino. /color 0:12 3:55 sets region 0 to colour 12 and region 3 to 55.",
    second: ownTribe,
  },
  imprint: { description: "Imprints the player's nearest baby dino to 100%.", second: ownTribe },
};

export function commandTexts(name: string): { usage: string; description: string | null; second: string | null } {
  const entry = Object.prototype.hasOwnProperty.call(known, name) ? known[name] : undefined;
  return { usage: entry?.usage ?? `/${name}`, description: entry?.description ?? null, second: entry?.second ?? null };
}

export const maxCommandCooldown = 604_800;
