// Freeride's browser tests: serves the web build (build/web), the session scripts (at /scenarios/ and
// /fixtures/), a configuration server (at /rc/) and the page with a stand-in game on 127.0.0.1, drives
// headless Chromium on a phone's screen, and closes with "N passed, N failed" (exit status 1 on a failure).
//
//   node tests/web/run.mjs [--web DIR] [--freeride BIN] [--only REGEX] [--jobs N] [--page-only]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from './lib/server.mjs';
import { launch } from './lib/browser.mjs';
import { makeStandIn, pageTests } from './page.test.mjs';
import { gameTests } from './game.test.mjs';
import { configService, remoteConfigTests } from './remote_config.test.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..', '..');

function parseArgs(argv) {
  const o = { web: path.join(repo, 'build', 'web'), freeride: path.join(repo, 'build', 'default', 'src', 'freeride'),
              only: null, jobs: 2, pageOnly: false };
  for (let i = 0; i < argv.length; ++i) {
    const a = argv[i], next = () => {
      if (i + 1 >= argv.length) throw new Error(`${a} needs a value`);
      return argv[++i];
    };
    if (a === '--web') o.web = path.resolve(next());
    else if (a === '--freeride') o.freeride = path.resolve(next());
    else if (a === '--only') o.only = new RegExp(next());
    else if (a === '--jobs') o.jobs = Math.max(1, Number(next()) || 1);
    else if (a === '--page-only') o.pageOnly = true;
    else throw new Error(`unknown argument ${a}`);
  }
  return o;
}

async function main() {
  const opts = parseArgs(process.argv.slice(2));
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'freeride-web-tests-'));
  const standInDir = path.join(scratch, 'stand-in');
  makeStandIn(standInDir, path.join(repo, 'src', 'app', 'web'), path.join(here, 'fixtures'));
  const remoteConfig = configService();
  const server = await serve([
    { prefix: '/', dir: opts.web },
    { prefix: '/scenarios/', dir: path.join(repo, 'tests', 'scenarios') },
    { prefix: '/fixtures/', dir: path.join(here, 'fixtures') },
    { prefix: '/stand-in/', dir: standInDir },
    { prefix: '/scratch/', dir: scratch },  // files a test makes (a recording for the page)
    remoteConfig.mount,
  ]);
  const browser = await launch();
  const ctx = { browser, url: server.url, standInUrl: `${server.url}stand-in/index.html`, repo, scratch,
                webDir: opts.web, freeride: opts.freeride };

  let tests = [...pageTests];
  if (!opts.pageOnly) tests.push(...gameTests(ctx), ...remoteConfigTests(ctx, remoteConfig));
  if (opts.only) tests = tests.filter((t) => opts.only.test(t.name));

  let passed = 0, failed = 0;
  // Tests marked parallel (the scenarios) run a few pages at a time; the rest one by one.
  async function runOne(t) {
    const start = Date.now();
    try {
      await t.run(ctx);
      ++passed;
      console.log(`ok   ${t.name} (${((Date.now() - start) / 1000).toFixed(1)} s)`);
    } catch (e) {
      ++failed;
      console.log(`FAIL ${t.name} (${((Date.now() - start) / 1000).toFixed(1)} s)\n     ${String(e && e.message || e).replace(/\n/g, '\n     ')}`);
    }
  }
  const parallel = tests.filter((t) => t.parallel), serial = tests.filter((t) => !t.parallel);
  for (const t of serial) await runOne(t);
  const queue = [...parallel];
  await Promise.all(Array.from({ length: opts.jobs }, async () => {
    while (queue.length) await runOne(queue.shift());
  }));

  await browser.close();
  server.close();
  fs.rmSync(scratch, { recursive: true, force: true });
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.error(`web tests: ${e && e.stack || e}`);
  console.log('0 passed, 1 failed');
  process.exit(1);
});
