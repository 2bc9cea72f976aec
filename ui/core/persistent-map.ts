// An immutable map from text keys to values (a hash array mapped trie). Changing a few keys copies only the
// trie nodes on their paths, so a change costs what it touches, not what the map holds, and untouched values keep
// their identity. Iteration follows the key hashes, not insertion order; callers sort what they show.

const BITS = 5;
const FANOUT_MASK = (1 << BITS) - 1;

/** Marks the nodes made during one batch of changes, which that batch may still change in place. */
interface Edit {
  open: boolean;
}

interface Leaf<V> {
  readonly kind: 'leaf';
  readonly hash: number;
  readonly key: string;
  value: V;
  readonly edit: Edit | null;
}

interface Collision<V> {
  readonly kind: 'collision';
  readonly hash: number;
  readonly leaves: Leaf<V>[];
  readonly edit: Edit | null;
}

interface Branch<V> {
  readonly kind: 'branch';
  bitmap: number;
  readonly children: TrieNode<V>[];
  readonly edit: Edit | null;
}

type TrieNode<V> = Leaf<V> | Collision<V> | Branch<V>;

function hashKey(key: string): number {
  // FNV-1a over the UTF-16 code units; spread well enough for ids and cheap to compute.
  let hash = 0x811c9dc5;
  for (let i = 0; i < key.length; i++) {
    hash ^= key.charCodeAt(i);
    hash = Math.imul(hash, 0x01000193);
  }
  return hash >>> 0;
}

function popcount(n: number): number {
  let v = n - ((n >>> 1) & 0x55555555);
  v = (v & 0x33333333) + ((v >>> 2) & 0x33333333);
  return (Math.imul((v + (v >>> 4)) & 0x0f0f0f0f, 0x01010101) >>> 24) & 0xff;
}

function fragment(hash: number, shift: number): number {
  return (hash >>> shift) & FANOUT_MASK;
}

function owned(node: { edit: Edit | null }, edit: Edit): boolean {
  return node.edit === edit && edit.open;
}

function leafOf<V>(hash: number, key: string, value: V, edit: Edit): Leaf<V> {
  return { kind: 'leaf', hash, key, value, edit };
}

/** A branch holding two nodes whose hashes differ; hashes differ somewhere in their 32 bits, so this ends. */
function branchOfTwo<V>(shift: number, a: TrieNode<V>, aHash: number, b: TrieNode<V>, bHash: number, edit: Edit): Branch<V> {
  const fa = fragment(aHash, shift);
  const fb = fragment(bHash, shift);
  if (fa === fb) {
    return { kind: 'branch', bitmap: 1 << fa, children: [branchOfTwo(shift + BITS, a, aHash, b, bHash, edit)], edit };
  }
  return { kind: 'branch', bitmap: (1 << fa) | (1 << fb), children: fa < fb ? [a, b] : [b, a], edit };
}

interface Insertion {
  added: boolean;
}

function insert<V>(node: TrieNode<V>, shift: number, hash: number, key: string, value: V, edit: Edit, result: Insertion): TrieNode<V> {
  switch (node.kind) {
    case 'branch': {
      const bit = 1 << fragment(hash, shift);
      const index = popcount(node.bitmap & (bit - 1));
      if (node.bitmap & bit) {
        const child = node.children[index] as TrieNode<V>;
        const changed = insert(child, shift + BITS, hash, key, value, edit, result);
        if (changed === child) return node;
        if (owned(node, edit)) {
          node.children[index] = changed;
          return node;
        }
        const children = node.children.slice();
        children[index] = changed;
        return { kind: 'branch', bitmap: node.bitmap, children, edit };
      }
      result.added = true;
      const leaf = leafOf(hash, key, value, edit);
      if (owned(node, edit)) {
        node.children.splice(index, 0, leaf);
        node.bitmap |= bit;
        return node;
      }
      const children = node.children.slice();
      children.splice(index, 0, leaf);
      return { kind: 'branch', bitmap: node.bitmap | bit, children, edit };
    }
    case 'leaf': {
      if (node.key === key) {
        if (Object.is(node.value, value)) return node;
        if (owned(node, edit)) {
          node.value = value;
          return node;
        }
        return leafOf(hash, key, value, edit);
      }
      result.added = true;
      const leaf = leafOf(hash, key, value, edit);
      if (node.hash === hash) return { kind: 'collision', hash, leaves: [node, leaf], edit };
      return branchOfTwo(shift, node, node.hash, leaf, hash, edit);
    }
    case 'collision': {
      if (node.hash !== hash) {
        result.added = true;
        return branchOfTwo(shift, node, node.hash, leafOf(hash, key, value, edit), hash, edit);
      }
      const at = node.leaves.findIndex((leaf) => leaf.key === key);
      if (at >= 0 && Object.is((node.leaves[at] as Leaf<V>).value, value)) return node;
      if (at < 0) result.added = true;
      const leaves = owned(node, edit) ? node.leaves : node.leaves.slice();
      const leaf = leafOf(hash, key, value, edit);
      if (at >= 0) leaves[at] = leaf;
      else leaves.push(leaf);
      return leaves === node.leaves ? node : { kind: 'collision', hash, leaves, edit };
    }
  }
}

function lookup<V>(root: TrieNode<V> | null, hash: number, key: string): Leaf<V> | undefined {
  let node = root;
  let shift = 0;
  while (node) {
    switch (node.kind) {
      case 'leaf':
        return node.key === key ? node : undefined;
      case 'collision':
        return node.hash === hash ? node.leaves.find((leaf) => leaf.key === key) : undefined;
      case 'branch': {
        const bit = 1 << fragment(hash, shift);
        if (!(node.bitmap & bit)) return undefined;
        node = node.children[popcount(node.bitmap & (bit - 1))] as TrieNode<V>;
        shift += BITS;
      }
    }
  }
  return undefined;
}

function* leavesOf<V>(node: TrieNode<V> | null): Generator<Leaf<V>, void, undefined> {
  if (!node) return;
  switch (node.kind) {
    case 'leaf':
      yield node;
      return;
    case 'collision':
      yield* node.leaves;
      return;
    case 'branch':
      for (const child of node.children) yield* leavesOf(child);
  }
}

function collectKeys<V>(node: TrieNode<V> | null, out: Set<string>): void {
  for (const leaf of leavesOf(node)) out.add(leaf.key);
}

// Built maps never change, so a subtree both maps share is the same object and can be skipped whole.
function diffNodes<V>(before: TrieNode<V> | null, after: TrieNode<V> | null, out: Set<string>): void {
  if (before === after) return;
  if (!before || !after) {
    collectKeys(before, out);
    collectKeys(after, out);
    return;
  }
  if (before.kind === 'branch' && after.kind === 'branch') {
    const bits = before.bitmap | after.bitmap;
    for (let slot = 0; slot <= FANOUT_MASK; slot++) {
      const bit = 1 << slot;
      if (!(bits & bit)) continue;
      const a = before.bitmap & bit ? (before.children[popcount(before.bitmap & (bit - 1))] ?? null) : null;
      const b = after.bitmap & bit ? (after.children[popcount(after.bitmap & (bit - 1))] ?? null) : null;
      diffNodes(a, b, out);
    }
    return;
  }
  if (before.kind === 'leaf' && after.kind === 'leaf' && before.key === after.key) {
    if (!Object.is(before.value, after.value)) out.add(after.key);
    return;
  }
  // The shape changed here (a leaf grew into a branch, a collision): compare these few keys one by one.
  const old = new Map<string, V>();
  for (const leaf of leavesOf(before)) old.set(leaf.key, leaf.value);
  for (const leaf of leavesOf(after)) {
    if (!old.has(leaf.key) || !Object.is(old.get(leaf.key), leaf.value)) out.add(leaf.key);
    old.delete(leaf.key);
  }
  for (const key of old.keys()) out.add(key);
}

/** Collects changes to a map; `build` gives the new map and ends the batch. */
export class PersistentMapBuilder<V> {
  private root: TrieNode<V> | null;
  private count: number;
  private readonly edit: Edit = { open: true };
  private readonly base: PersistentMap<V>;

  constructor(base: PersistentMap<V>, root: TrieNode<V> | null, count: number) {
    this.base = base;
    this.root = root;
    this.count = count;
  }

  get(key: string): V | undefined {
    return lookup(this.root, hashKey(key), key)?.value;
  }

  set(key: string, value: V): this {
    if (!this.edit.open) throw new Error('This map builder was already built');
    const hash = hashKey(key);
    if (!this.root) {
      this.root = leafOf(hash, key, value, this.edit);
      this.count = 1;
      return this;
    }
    const result: Insertion = { added: false };
    this.root = insert(this.root, 0, hash, key, value, this.edit, result);
    if (result.added) this.count++;
    return this;
  }

  build(): PersistentMap<V> {
    this.edit.open = false;
    // Nothing changed: hand back the same map so callers can tell by identity.
    if (this.root === this.base.rootNode) return this.base;
    return PersistentMap.fromRoot(this.root, this.count);
  }
}

export class PersistentMap<V> implements ReadonlyMap<string, V> {
  private static readonly emptyMap = new PersistentMap<never>(null, 0);

  private constructor(
    /** @internal */ readonly rootNode: TrieNode<V> | null,
    readonly size: number,
  ) {}

  static empty<V>(): PersistentMap<V> {
    return PersistentMap.emptyMap;
  }

  /** @internal */
  static fromRoot<V>(root: TrieNode<V> | null, size: number): PersistentMap<V> {
    return size === 0 ? PersistentMap.empty<V>() : new PersistentMap(root, size);
  }

  static of<V>(entries: Iterable<readonly [string, V]>): PersistentMap<V> {
    const builder = PersistentMap.empty<V>().edit();
    for (const [key, value] of entries) builder.set(key, value);
    return builder.build();
  }

  edit(): PersistentMapBuilder<V> {
    return new PersistentMapBuilder(this, this.rootNode, this.size);
  }

  set(key: string, value: V): PersistentMap<V> {
    return this.edit().set(key, value).build();
  }

  get(key: string): V | undefined {
    return lookup(this.rootNode, hashKey(key), key)?.value;
  }

  has(key: string): boolean {
    return lookup(this.rootNode, hashKey(key), key) !== undefined;
  }

  /**
   * The keys whose value differs between `previous` and this map (compared by identity), including keys only one
   * of them holds. Costs what changed between them, not the size of the map.
   */
  changedKeys(previous: PersistentMap<V>): Set<string> {
    const out = new Set<string>();
    diffNodes(previous.rootNode, this.rootNode, out);
    return out;
  }

  forEach(callback: (value: V, key: string, map: ReadonlyMap<string, V>) => void, thisArg?: unknown): void {
    for (const leaf of leavesOf(this.rootNode)) callback.call(thisArg, leaf.value, leaf.key, this);
  }

  *entries(): MapIterator<[string, V]> {
    for (const leaf of leavesOf(this.rootNode)) yield [leaf.key, leaf.value];
  }

  *keys(): MapIterator<string> {
    for (const leaf of leavesOf(this.rootNode)) yield leaf.key;
  }

  *values(): MapIterator<V> {
    for (const leaf of leavesOf(this.rootNode)) yield leaf.value;
  }

  [Symbol.iterator](): MapIterator<[string, V]> {
    return this.entries();
  }
}
