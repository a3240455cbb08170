// Reads the user's settings with a coding agent's own settings loader, as the agent's command
// would: the loader is found by following the imports from the command's entry file. HOME is
// the temp home whose settings it reads; the argument after the entry is the working folder.
// Prints one line of JSON: {"hooks": what the agent read of "hooks", or null} or
// {"refused": why the agent would not read the file}.
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [, , entry, workspace] = process.argv;

function findLoader(start) {
  const seen = new Set();
  const queue = [fs.realpathSync(start)];
  while (queue.length > 0) {
    const file = queue.shift();
    // Import-like text inside a bundled string may name no file.
    if (seen.has(file) || !fs.existsSync(file)) continue;
    seen.add(file);
    const text = fs.readFileSync(file, 'utf8');
    if (/export\s*\{[^}]*\bloadSettings\b/.test(text)) return file;
    for (const m of text.matchAll(/(?:from|import)\s*\(?\s*["'](\.{1,2}\/[^"']+\.js)["']/g))
      queue.push(path.resolve(path.dirname(file), m[1]));
  }
  throw new Error(`no settings loader is reachable from ${start}`);
}

let out;
try {
  const found = findLoader(entry);
  process.stderr.write(`settings loader: ${found}\n`);
  const loader = await import(pathToFileURL(found).href);
  const settings = loader.loadSettings(workspace);
  const errors = (settings.errors ?? []).filter((e) => e.severity !== 'warning');
  out = errors.length > 0
    ? { refused: errors.map((e) => e.message).join('; ') }
    : { hooks: settings.user.settings.hooks ?? null };
} catch (error) {
  out = { refused: String(error) };
}
process.stdout.write(JSON.stringify(out) + '\n');
process.exit(0);
