// Word lists are edited as plain text: entries are separated by line breaks and commas. An entry that itself holds
// a comma is shown in double quotes and read back whole, so saving a list never splits a stored phrase.

/** The list as the text area shows it, one entry per line. */
export function wordListText(words: readonly string[]): string {
  return words.map((word) => (word.includes(',') || word.startsWith('"') ? `"${word.replaceAll('"', '""')}"` : word)).join('\n');
}

/** The text as a list: split at line breaks and at commas outside quotes, trimmed, no empty entries, no repeats. */
export function wordListOf(text: string): string[] {
  const entries: string[] = [];
  for (const line of text.split(/\r\n|\r|\n/)) {
    let current = '';
    let quoted = false;
    let wasQuoted = false;
    for (let index = 0; index < line.length; index += 1) {
      const char = line[index];
      if (quoted) {
        if (char === '"' && line[index + 1] === '"') {
          current += '"';
          index += 1;
        } else if (char === '"') {
          quoted = false;
        } else {
          current += char;
        }
      } else if (char === '"' && current.trim() === '' && !wasQuoted) {
        quoted = true;
        wasQuoted = true;
        current = '';
      } else if (char === ',') {
        entries.push(current);
        current = '';
        wasQuoted = false;
      } else {
        current += char;
      }
    }
    entries.push(current);
  }
  const result: string[] = [];
  for (const entry of entries) {
    const trimmed = entry.trim();
    if (trimmed !== '' && !result.includes(trimmed)) result.push(trimmed);
  }
  return result;
}
