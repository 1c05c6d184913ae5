// The game itself in the page (build/web): every session script gives the trail `freeride run` gives on
// the desktop; a phone plays it by touch from the splash to driving; progress survives a reload, and a
// refused IndexedDB only costs the progress.
import fs from 'node:fs';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import { Fingers, MAX_PIXEL_RATIO, PHONE, Picture, colourDistance, fmtColour, gameState, phonePage, sleep, uiRect,
         until } from './lib/browser.mjs';
import { Player, trailSince, waitForTrail } from './lib/game.mjs';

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
// remoteConfig: the configuration server's address for ?remote-config=.
// param: 'replay' gives the page a recording instead.
export async function pageTrail(ctx, browser, scriptUrl, { render = false, remoteConfig = null, timeout = 300000,
                                                          param = 'script' } = {}) {
  const page = await phonePage(browser);
  try {
    await page.goto(`${ctx.url}index.html?${param}=${encodeURIComponent(scriptUrl)}${render ? '&render=1' : ''}${
      remoteConfig ? `&remote-config=${encodeURIComponent(remoteConfig)}` : ''}`);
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

// Every session script, and one whose expectation fails (the page must end it with exit 1, as
// `freeride run` does, not hang on the failure): the same trail and exit status as on the desktop.
function scenarioTests(ctx) {
  const dir = path.join(ctx.repo, 'tests', 'scenarios');
  const scripts = fs.readdirSync(dir).filter((f) => f.endsWith('.frs')).sort()
                    .map((file) => ({ file, local: path.join(dir, file), url: `scenarios/${file}` }));
  scripts.push({ file: 'expectation_fails.frs', local: path.join(ctx.repo, 'tests', 'web', 'fixtures', 'scripts', 'expectation_fails.frs'),
                 url: 'fixtures/scripts/expectation_fails.frs' });
  return scripts.map(({ file, local, url }) => ({
    name: `scenario: ${file}`,
    parallel: true,
    async run({ browser }) {
      needBuild(ctx);
      const want = desktopTrail(ctx, local);
      const got = await pageTrail(ctx, browser, url);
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

async function walkIntoCar(player) {
  const page = player.page;
  const start = await gameState(page);
  // The car's door is a couple of metres to the character's right.
  await player.hold('GamePlay', 'WalkRightButton', 1200);
  const walked = await gameState(page);
  const moved = Math.hypot(walked.player[0] - start.player[0], walked.player[2] - start.player[2]);
  if (moved < 1) {
    throw new Error(`WalkRightButton held 1.2 s moved the character ${moved.toFixed(2)} m (from ${
      JSON.stringify(start.player)} to ${JSON.stringify(walked.player)})`);
  }
  const from = page.consoleLines.length;
  for (let attempt = 0; attempt < 6; ++attempt) {
    await sleep(200);
    await player.tap('GamePlay', 'EnterVehicleButton');
    try {
      return await waitForTrail(page, from, /^log info Player entered vehicle Car\d+$/, 1500);
    } catch {
      await player.hold('GamePlay', 'WalkRightButton', 250);  // not at the door yet
    }
  }
  throw new Error(`the character did not get in: state ${JSON.stringify(await gameState(page))}, trail ${
    JSON.stringify(trailSince(page, from).slice(-6))}`);
}

// A test that plays from a fresh load to GamePlay by touch on the phone, then runs body(player).
function playTest(ctx, name, body, beforeLoad) {
  return {
    name,
    async run({ browser }) {
      needBuild(ctx);
      const page = await phonePage(browser, { beforeLoad });
      try {
        const player = new Player(page, PHONE);
        await player.toGamePlay(`${ctx.url}index.html`);
        await body(player, page);
      } finally {
        await page.closeAll();
      }
    },
  };
}

function touchTest(ctx) {
  return playTest(ctx, 'touch: splash, menu, Play, walk to a car, in, hold Gas, and GamePlay is drawn',
                  async (player, page) => {
    // The first tap asked for full screen and started the sound.
    const firstTap = await page.evaluate(() => ({
      fullscreen: !!document.fullscreenElement,
      audio: window.Module.SDL2 && window.Module.SDL2.audioContext && window.Module.SDL2.audioContext.state,
    }));
    if (!firstTap.fullscreen) throw new Error('the first tap did not take the page full screen');
    if (firstTap.audio !== 'running') throw new Error(`the game's sound is ${firstTap.audio} after the first tap, not running`);
    const backing = await page.evaluate(() => [canvas.width, canvas.height]);
    const want = [PHONE.width * MAX_PIXEL_RATIO, PHONE.height * MAX_PIXEL_RATIO];
    if (backing[0] !== want[0] || backing[1] !== want[1]) {
      throw new Error(`the game's canvas is ${backing.join('x')}, want ${want.join('x')} (CSS size x ${MAX_PIXEL_RATIO})`);
    }
    await sleep(500);
    await walkIntoCar(player);

    // Gas and steering held together, two fingers.
    const gas = await player.fingers.press(await player.at('GamePlay', 'GasPedal'));
    const speeds = [];
    for (let i = 0; i < 12; ++i) {
      await sleep(250);
      speeds.push((await gameState(page)).speedKmh);
    }
    const steer = await player.fingers.press(await player.at('GamePlay', 'SteerLeftButton'));
    await sleep(300);
    const picture = await Picture.of(page, PHONE);
    await player.fingers.release(steer);
    await player.fingers.release(gas);
    const state = await gameState(page);
    const fmt = speeds.map((v) => v.toFixed(1)).join(', ');
    if (!(speeds[speeds.length - 1] > 5 && speeds[speeds.length - 1] > speeds[0] + 3)) {
      throw new Error(`holding Gas for 3 s did not speed the car up: ${fmt} km/h`);
    }
    if (!state.driving || state.scene !== 'GamePlay') throw new Error(`not driving any more: ${JSON.stringify(state)}`);

    // The drawn frame: a sky over the world, not one flat colour; the held pedal and the steering
    // button show on it.
    const sky = picture.mean({ x: 200, y: 900, width: 1400, height: 120 });
    const world = { x: 300, y: 300, width: 1300, height: 500 };
    const problems = [];
    if (!(sky[2] > sky[0] + 0.1)) problems.push(`the top of the screen is not sky blue: ${fmtColour(sky)}`);
    if (picture.spread(world) < 0.15) problems.push(`the middle of the screen is flat: ${fmtColour(picture.mean(world))}`);
    const pedalEdge = await uiRect(page, 'GasPedal');
    const green = picture.mean({ x: pedalEdge.x + 8, y: pedalEdge.y + 40, width: 12, height: 60 });
    if (!(green[1] > green[0] + 0.3 && green[1] > green[2] + 0.2)) {
      problems.push(`the Gas pedal's edge is not green: ${fmtColour(green)}`);
    }
    for (const name of ['GasPedal', 'SteerLeftButton']) {
      const r = await uiRect(page, name);
      const inside = picture.mean({ x: r.x + r.width * 0.3, y: r.y + r.height * 0.3, width: r.width * 0.4,
                                    height: r.height * 0.4 });
      const beside = picture.mean({ x: r.x + r.width * 0.3, y: r.y + r.height + 30, width: r.width * 0.4, height: 40 });
      if (colourDistance(inside, beside) < 0.1) {
        problems.push(`${name} is not drawn where it sits: ${fmtColour(inside)} inside, ${fmtColour(beside)} above`);
      }
    }
    if (problems.length) {
      const file = path.join(ctx.scratch, '..', `freeride-touch-${process.pid}.png`);
      await page.screenshot({ path: file });
      throw new Error(`${problems.join('\n')}\n(the screen is in ${file})`);
    }

    // The page's recording of all of it (fingers, full screen, the canvas's size, Play's interstitial), as
    // F9 downloads it, given back to the page, plays back frame for frame.
    const bytes = await page.evaluate(() => Array.from(window.Module.freerideRecording() || []));
    const file = path.join(ctx.scratch, 'touch.replay');
    fs.writeFileSync(file, Buffer.from(bytes));
    const got = await pageTrail(ctx, ctx.browser, 'scratch/touch.replay', { param: 'replay' });
    await got.page.closeAll();
    const verdict = got.lines.find((l) => l.startsWith('replay: ')) || '(none)';
    if (got.status !== 0 || !/matched the recording$/.test(verdict)) {
      throw new Error(`the page's recording (${bytes.length} bytes) did not play back in the page: exit ${
        got.status}: ${verdict}\n  ${got.errors.slice(0, 10).join('\n  ')}`);
    }
  });
}

// A recording made on the desktop, given to the page, plays back there frame for frame (this one: its
// maths libraries agree with the desktop's on everything driving.frs computes).
// driving.frs recorded by the desktop into the scratch directory as NAME; its address for the page.
function desktopRecording(ctx, name) {
  needBuild(ctx);
  const file = path.join(ctx.scratch, name);
  const rec = spawnSync(ctx.freeride, ['run', path.join(ctx.repo, 'tests', 'scenarios', 'driving.frs'), '--record',
                                       file], { encoding: 'utf8' });
  if (rec.status !== 0) throw new Error(`${ctx.freeride} run --record: exit ${rec.status}\n${rec.stderr}`);
  return `scratch/${name}`;
}

function replayTest(ctx) {
  return {
    name: 'replay: a desktop recording given to the page plays back there frame for frame',
    async run({ browser }) {
      const got = await pageTrail(ctx, browser, desktopRecording(ctx, 'driving.replay'), { param: 'replay' });
      await got.page.closeAll();
      const verdict = got.lines.find((l) => l.startsWith('replay: ')) || '(none)';
      if (got.status !== 0 || !/matched the recording$/.test(verdict)) {
        throw new Error(`exit ${got.status}: ${verdict}\n  ${got.errors.slice(0, 10).join('\n  ')}`);
      }
    },
  };
}

// Watching in the page: Space pauses, a tap on the panel's Step button steps one frame, and played on at 4x
// the recording ends where driving.frs ends (in the car, stopped on the handbrake) with every checkpoint
// (the positions of the cars and characters) matched; the player's IndexedDB is never opened.
function watchTest(ctx) {
  return {
    name: 'replay: the page watches a recording with pause and step, to its end, storing nothing',
    async run({ browser }) {
      const url = desktopRecording(ctx, 'watch.replay');
      const page = await phonePage(browser);
      try {
        await page.goto(`${ctx.url}index.html?replay=${encodeURIComponent(url)}&watch=1`);
        const watched = async () => {
          const s = await gameState(page);
          return s && s.watch ? s : null;
        };
        let seen = null;
        const wait = (ok, what, timeout = 60000) =>
          until(async () => ((seen = await watched()) && ok(seen) ? seen : null),
                { timeout, what: () => `${what} (state: ${JSON.stringify(seen)})` });
        await wait((s) => s.driving && s.speedKmh > 20, 'the recording playing, the car driving');
        await page.keyboard.press('Space');
        const paused = await wait((s) => s.watch.paused, 'Space to pause it', 5000);
        await sleep(500);
        const still = await watched();
        if (still.watch.frame !== paused.watch.frame) {
          throw new Error(`paused, it played on: frame ${paused.watch.frame}, then ${still.watch.frame}`);
        }
        // The Step button: the third of the panel's six, 88 x 40 points, 8 apart, centred, 60 points up.
        const stepCentre = { x: PHONE.width / 2 - 48, y: PHONE.height - 80 };
        await new Fingers(page).tap(stepCentre);
        const stepped = await wait((s) => s.watch.frame !== still.watch.frame, 'a tap on Step', 5000);
        if (stepped.watch.frame !== still.watch.frame + 1 || stepped.frame !== still.frame + 1 || !stepped.watch.paused) {
          throw new Error(`Step went from ${JSON.stringify(still)} to ${JSON.stringify(stepped)}`);
        }
        await page.keyboard.press('ArrowUp');
        await page.keyboard.press('ArrowUp');
        await page.keyboard.press('Space');
        const end = await wait((s) => s.watch.frame === s.watch.frames, 'the recording\'s end', 120000);
        const problems = [];
        if (end.watch.speed !== 4) problems.push(`Up twice played at ${end.watch.speed}x, not 4x`);
        if (end.watch.diverged) problems.push(`diverged at ${end.watch.diverged}`);
        if (end.frame !== end.watch.frames) problems.push(`the game's frame is ${end.frame}`);
        if (end.scene !== 'GamePlay' || !end.driving || end.speedKmh >= 0.1) {
          problems.push('not where driving.frs ends (in the car, stopped)');
        }
        // What every IndexedDB database of the page holds (the fetch library opens an empty one of its own).
        const stored = await page.evaluate(async () => {
          const held = {};
          for (const { name } of await indexedDB.databases()) {
            const db = await new Promise((ok, no) => Object.assign(indexedDB.open(name), {
              onsuccess: (e) => ok(e.target.result), onerror: no }));
            for (const store of db.objectStoreNames) {
              const count = await new Promise((ok, no) => Object.assign(
                db.transaction(store).objectStore(store).count(), { onsuccess: (e) => ok(e.target.result), onerror: no }));
              if (count) held[`${name}/${store}`] = count;
            }
            db.close();
          }
          return held;
        });
        if (Object.keys(stored).length) problems.push(`IndexedDB holds ${JSON.stringify(stored)}`);
        const errors = page.consoleLines.filter((l) => l.type !== 'log' && l.type !== 'warn').map((l) => l.text);
        if (errors.length) problems.push(`errors: ${JSON.stringify(errors.slice(0, 8))}`);
        if (problems.length) throw new Error(`${problems.join('\n')}\n(the end: ${JSON.stringify(end)})`);
      } finally {
        await page.closeAll();
      }
    },
  };
}

function progressTests(ctx) {
  return [
    playTest(ctx, 'progress: a car unlocked by a rewarded ad is still unlocked after a reload', async (player, page) => {
      await sleep(500);
      await player.tap('GamePlay', 'GarageButton');
      await sleep(500);
      let from = page.consoleLines.length;
      await player.tap('GamePlay', 'CarButton2');
      // A rewarded video earns its reward when its countdown ends and the close button shows.
      await waitForTrail(page, from, /^ad \w+ rewarded show$/, 5000).catch(() => {
        throw new Error(`tapping the locked CarButton2 in the garage showed no rewarded video; the trail since: ${
          JSON.stringify(trailSince(page, from))}, before: ${JSON.stringify(trailSince(page, 0).slice(-8))}`);
      });
      await player.closeAd(player.openAd(from).at, 'rewarded', 15500);
      await waitForTrail(page, from, /^ad \w+ rewarded reward$/, 5000);
      await waitForTrail(page, from, /^log info Added Car 2 to unlocked list\.$/, 5000);
      await sleep(1000);  // the store's write-through to IndexedDB is asynchronous

      from = page.consoleLines.length;
      await player.toGamePlay(`${ctx.url}index.html`);
      await waitForTrail(page, from, /^log info 🔁 Loading \| Car:2,/, 5000);
      await sleep(500);
      await player.tap('GamePlay', 'GarageButton');
      await sleep(500);
      const tapped = page.consoleLines.length;
      await player.tap('GamePlay', 'CarButton2');
      await sleep(1500);
      const after = trailSince(page, tapped);
      if (after.some((l) => /^ad \w+ rewarded (show|open)$/.test(l))) {
        throw new Error(`after the reload Car 2 asks for an ad again: ${JSON.stringify(after)}`);
      }
    }),
    playTest(ctx, 'progress: a refused IndexedDB says once that progress is not kept, and the game plays on',
             async (player, page) => {
      const said = page.consoleLines.filter((l) => /not be kept/i.test(l.text));
      if (said.length !== 1) {
        throw new Error(`want one message that progress will not be kept, got ${said.length}: ${
          JSON.stringify(said.map((l) => l.text))}`);
      }
      // Played on: the menu and Play by touch brought it here; the frames keep coming.
      const a = (await gameState(page)).frame;
      await sleep(500);
      const b = (await gameState(page)).frame;
      if (!(b > a)) throw new Error(`the game stopped after the refusal: frame ${a}, then ${b}`);
    }, () => {
      // As a private window or a full quota does: every open fails.
      IDBFactory.prototype.open = function () {
        throw new DOMException('refused by the test', 'InvalidStateError');
      };
    }),
  ];
}

export function gameTests(ctx) {
  return [touchTest(ctx), replayTest(ctx), watchTest(ctx), ...progressTests(ctx), ...scenarioTests(ctx)];
}
