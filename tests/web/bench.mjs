// The web build's benchmark, for docs/performance.md: download size, navigation to the first drawn
// frames, GamePlay frame time at 1280x720 on SwiftShader beside the desktop's on llvmpipe, and the wasm
// heap after ten minutes of play. Pinned to two cores (it runs itself under `taskset -c 0,1`). Prints a
// markdown table.
//
//   node tests/web/bench.mjs [--web DIR] [--freeride BIN] [--runs N]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { execFileSync, spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { serve } from './lib/server.mjs';
import { findChromium, gameState, launch, phonePage, sleep, until } from './lib/browser.mjs';
import { Player } from './lib/game.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..', '..');
const argv = process.argv.slice(2);
const arg = (name, fallback) => (argv.includes(name) ? argv[argv.indexOf(name) + 1] : fallback);
const webDir = path.resolve(arg('--web', path.join(repo, 'build', 'web')));
const freeride = path.resolve(arg('--freeride', path.join(repo, 'build', 'default', 'src', 'freeride')));
const runs = Number(arg('--runs', 3));

if (!process.env.FREERIDE_BENCH_PINNED) {
  const r = spawnSync('taskset', ['-c', '0,1', process.execPath, ...process.argv.slice(1)],
                      { stdio: 'inherit', env: { ...process.env, FREERIDE_BENCH_PINNED: '1' } });
  process.exit(r.status ?? 1);
}
for (const f of ['freeride.js', 'freeride.wasm', 'freeride.data']) {
  if (!fs.existsSync(path.join(webDir, f))) throw new Error(`${webDir}/${f} is missing: scripts/web --build`);
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? (s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2) : NaN;
};
const pct = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];
const MB = (n) => (n / 1e6).toFixed(2);

// 1. What a static host sends: each file gzip -9'd.
const sizes = {};
for (const f of ['freeride.wasm', 'freeride.data', 'freeride.js']) {
  const raw = fs.readFileSync(path.join(webDir, f));
  sizes[f] = { raw: raw.length, gz: zlib.gzipSync(raw, { level: 9 }).length };
}
const download = sizes['freeride.wasm'].gz + sizes['freeride.data'].gz;

const server = await serve([{ prefix: '/', dir: webDir }, { prefix: '/bench/', dir: path.join(repo, 'bench') },
                            { prefix: '/fixtures/', dir: path.join(here, 'fixtures') }]);
// Frames as fast as they come, not at the display's 60 Hz, so a frame's time is its work.
const browser = await launch({ extraArgs: ['--disable-frame-rate-limit', '--disable-gpu-vsync'] });
const DESKTOP = { width: 1280, height: 720, deviceScaleFactor: 1 };

// 2. Navigation to the first drawn frame (the splash) and to the first menu frame, which comes after
// the splash's five seconds.
const firstFrame = [], firstMenu = [];
for (let i = 0; i < runs; ++i) {
  const page = await phonePage(browser, { viewport: DESKTOP });
  await page.goto(`${server.url}index.html`, { waitUntil: 'domcontentloaded' });
  const t = await page.evaluate(() => new Promise((resolve) => {
    let first = null;
    (function poll() {
      let s = null;
      try {
        s = window.Module && window.Module.calledRun && JSON.parse(window.Module.freerideState());
      } catch { /* not started yet */ }
      if (s && s.frame > 0 && first === null) first = performance.now();
      if (s && s.scene === 'Menu' && s.frame > 0) resolve({ first, menu: performance.now() });
      else requestAnimationFrame(poll);
    })();
  }));
  firstFrame.push(t.first);
  firstMenu.push(t.menu);
  await page.closeAll();
}

// 3. GamePlay frames at 1280x720. (a) The rendering benchmark's script drawn in the page
// (`?script=bench/render_gameplay.frs&render=1`) and by the desktop (`run --render`, llvmpipe, as
// bench/render runs it), each timed whole: wall time over frames drawn, the same measure on both.
// (b) Played in the page: the browser's animation frames over 20 s of GamePlay.
async function scriptedRender() {
  const page = await phonePage(browser, { viewport: DESKTOP });
  try {
    const start = Date.now();
    await page.goto(`${server.url}index.html?script=bench/render_gameplay.frs&render=1`);
    // The frame count as last seen while it ran (the session's World is gone once it ends).
    let frames = 0;
    await until(async () => {
      const s = await gameState(page);
      if (s) frames = Math.max(frames, s.frame);
      return page.consoleLines.find((l) => /^freeride: exit \d+$/.test(l.text));
    }, { timeout: 600000, every: 50, what: () => 'the rendering script to end' });
    return { wall: Date.now() - start, frames };
  } finally {
    await page.closeAll();
  }
}
let web = null, webFailure = '';
try {
  web = await scriptedRender();
} catch (e) {
  webFailure = String(e.message || e).split('\n')[0].slice(0, 160);
}
const deskStart = Date.now();
const desktopRender = spawnSync(freeride, ['run', path.join(repo, 'bench', 'render_gameplay.frs'), '--render', '--size',
                                           '1280x720', '--frame-times'],
                                { encoding: 'utf8', env: { ...process.env, LP_NUM_THREADS: '2', SDL_VIDEODRIVER: 'offscreen' } });
const deskWall = Date.now() - deskStart;
const desk = /frames (\d+) median ([\d.]+) p99 ([\d.]+)/.exec(desktopRender.stdout || '');

let played = null, playedFailure = '';
try {
  const page = await phonePage(browser, { viewport: { ...DESKTOP, isMobile: false, hasTouch: true } });
  try {
    const player = new Player(page, DESKTOP);
    await player.toGamePlay(`${server.url}index.html`);
    await sleep(2000);
    played = await page.evaluate(() => new Promise((resolve) => {
      const out = [];
      let last = performance.now();
      const end = last + 20000;
      (function tick(now) {
        out.push(now - last);
        last = now;
        if (now < end) requestAnimationFrame(tick);
        else resolve(out.slice(1));
      })(last);
    }));
  } finally {
    await page.closeAll();
  }
} catch (e) {
  playedFailure = String(e.message || e).split('\n')[0].slice(0, 160);
}

// 4. The wasm heap after ten simulated minutes of a scripted session (render off).
let heap = NaN, heapStatus = '';
{
  const page = await phonePage(browser, { viewport: DESKTOP });
  await page.goto(`${server.url}index.html?script=fixtures/ten_minutes.frs`);
  const exit = await until(() => page.consoleLines.find((l) => /^freeride: exit \d+$/.test(l.text)),
                           { timeout: 600000, every: 500, what: () => 'the ten-minute session to end' });
  heapStatus = exit.text;
  heap = await page.evaluate(() => (window.Module && window.Module.HEAP8 ? window.Module.HEAP8.buffer.byteLength : NaN));
  await page.closeAll();
}
const deskHeap = spawnSync('/usr/bin/time', ['-f', '%M', freeride, 'run', path.join(here, 'fixtures', 'ten_minutes.frs')],
                           { encoding: 'utf8' });
const deskRssKb = Number((deskHeap.stderr || '').trim().split('\n').pop());

await browser.close();
server.close();

const met = (ok) => (ok ? 'met' : '**missed**');
const webMean = web ? web.wall / web.frames : NaN, deskMean = desk ? deskWall / Number(desk[1]) : NaN;
const rows = [
  ['download, wasm + data (gzip -9)', '<= 8 MB', `${MB(download)} MB (wasm ${MB(sizes['freeride.wasm'].gz)}, data ${MB(sizes['freeride.data'].gz)}; uncompressed ${MB(sizes['freeride.wasm'].raw + sizes['freeride.data'].raw)}; freeride.js ${MB(sizes['freeride.js'].gz)} more)`, '', met(download <= 8e6)],
  ['navigation to the first drawn frame (splash)', '<= 2.5 s', `${(median(firstFrame) / 1000).toFixed(2)} s (median of ${runs}: ${firstFrame.map((v) => (v / 1000).toFixed(2)).join(', ')})`, '', met(median(firstFrame) <= 2500)],
  ['navigation to the first menu frame (after the 5 s splash)', '', `${(median(firstMenu) / 1000).toFixed(2)} s`, '', ''],
  ['render_gameplay.frs at 1280x720, wall time per drawn frame', '<= 1.5x desktop', web ? `${webMean.toFixed(1)} ms (SwiftShader, ${web.frames} frames in ${(web.wall / 1000).toFixed(1)} s)` : `n/a: ${webFailure}`, desk ? `${deskMean.toFixed(1)} ms (llvmpipe, ${desk[1]} frames in ${(deskWall / 1000).toFixed(1)} s; median ${desk[2]}, p99 ${desk[3]} ms)` : `desktop run failed: ${(desktopRender.stderr || '').trim().split('\n').pop()}`, met(webMean <= 1.5 * deskMean)],
  ['GamePlay played, animation frame median / p99', '', played ? `${median(played).toFixed(1)} / ${pct(played, 0.99).toFixed(1)} ms (${played.length} frames)` : `n/a: ${playedFailure}`, '', ''],
  ['wasm heap after ten simulated minutes (render off)', '<= 256 MB', `${MB(heap)} MB (${heapStatus})`, `${(deskRssKb / 1000).toFixed(1)} MB peak RSS`, met(heap <= 256e6)],
];
console.log(`Measured ${new Date().toISOString()}, taskset -c 0,1, headless ${execFileSync(findChromium(), ['--version'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim()}\n`);
console.log('| | goal | web | desktop | |');
console.log('| --- | --- | --- | --- | --- |');
for (const r of rows) console.log(`| ${r.join(' | ')} |`);
