// Apps started so that a test can find their processes: each gets a marker argument of its own
// (arguments beginning with "-" are not paths), so the test can see the process WebKitWebDriver
// started end, or kill it like a crash would.
import { randomUUID } from 'node:crypto';
import { readdirSync, readFileSync } from 'node:fs';
import { launch } from './harness.mjs';

/** The processes started with `marker` among their arguments. */
export function appPids(marker) {
  const pids = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const argv = readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0');
      if (argv.includes(marker)) pids.push(Number(entry));
    } catch {
      // The process ended while the list was read.
    }
  }
  return pids;
}

/** Launches the app with a fresh marker and waits for its command bridge. */
export async function start(home, { args = [], env = {}, shown = true } = {}) {
  const marker = `--e2e-run-${randomUUID()}`;
  const app = await launch({ home, args: [marker, ...args], env, shown });
  await app.waitForBridge();
  return { app, marker };
}
