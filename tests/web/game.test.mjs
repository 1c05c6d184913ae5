// The game itself in the page (build/web): every session script gives the trail `freeride run` gives on
// the desktop.
import fs from 'node:fs';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import { phonePage, until } from './lib/browser.mjs';

const EXIT_LINE = /^freeride: exit (\d+)$/;

function needBuild(ctx) {
  if (!fs.existsSync(path.join(ctx.webDir, 'freeride.js'))) {
    throw new Error(`${ctx.webDir} has no freeride.js: build it first (scripts/web --build)`);
  }
}

// The desktop's trail for a script, its reference.
function desktopTrail(ctx, script) {
  if (!fs.existsSync(ctx.freeride)) {
    throw new Error(`no desktop build at ${ctx.freeride} for the reference trails (cmake --build --preset default)`);
  }
  const r = spawnSync(ctx.freeride, ['run', script], { encoding: 'utf8', maxBuffer: 64 << 20 });
  if (r.error) throw new Error(`${ctx.freeride} run ${script}: ${r.error.message}`);
  return { lines: r.stdout.split('\n').filter((l, i, all) => i < all.length - 1 || l !== ''), status: r.status,
           stderr: r.stderr };
}

// Runs a script in the page; resolves with its console lines (log = trail, error = stderr) and status.
export async function pageTrail(ctx, browser, scriptUrl, { render = false, timeout = 300000 } = {}) {
  const page = await phonePage(browser);
  try {
    await page.goto(`${ctx.url}index.html?script=${encodeURIComponent(scriptUrl)}${render ? '&render=1' : ''}`);
    const exit = await until(() => page.consoleLines.find((l) => l.type === 'log' && EXIT_LINE.test(l.text)),
                             { timeout, every: 200,
                               what: () => `"freeride: exit N"; the console's last lines: ${
                                 JSON.stringify(page.consoleLines.slice(-8).map((l) => l.text))}` });
    const at = page.consoleLines.indexOf(exit);
    const before = page.consoleLines.slice(0, at);
    return { lines: before.filter((l) => l.type === 'log').map((l) => l.text),
             errors: before.filter((l) => l.type !== 'log').map((l) => `${l.type}: ${l.text}`),
             status: Number(EXIT_LINE.exec(exit.text)[1]), page };
  } catch (e) {
    await page.closeAll();
    throw e;
  }
}

export function firstDifference(want, got) {
  const n = Math.max(want.length, got.length);
  for (let i = 0; i < n; ++i) {
    if (want[i] !== got[i]) {
      const show = (l) => (l === undefined ? '(the trail ends)' : JSON.stringify(l));
      return `line ${i + 1} differs:\n  desktop: ${show(want[i])}\n  page:    ${show(got[i])}`;
    }
  }
  return null;
}

function scenarioTests(ctx) {
  const dir = path.join(ctx.repo, 'tests', 'scenarios');
  return fs.readdirSync(dir).filter((f) => f.endsWith('.frs')).sort().map((file) => ({
    name: `scenario: ${file}`,
    parallel: true,
    async run({ browser }) {
      needBuild(ctx);
      const want = desktopTrail(ctx, path.join(dir, file));
      const got = await pageTrail(ctx, browser, `scenarios/${file}`);
      await got.page.closeAll();
      const diff = firstDifference(want.lines, got.lines);
      const problems = [];
      if (got.status !== want.status) problems.push(`exit ${got.status} in the page, ${want.status} on the desktop`);
      if (diff) problems.push(`${diff}\n  (${want.lines.length} lines on the desktop, ${got.lines.length} in the page)`);
      if (problems.length) {
        if (got.errors.length) problems.push(`the page's errors:\n  ${got.errors.slice(0, 10).join('\n  ')}`);
        throw new Error(problems.join('\n'));
      }
    },
  }));
}

export function gameTests(ctx) {
  return [...scenarioTests(ctx)];
}
