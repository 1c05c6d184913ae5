// Playing the real game in the page by touch, as a player would: shared by the tests and the benchmark.
import { Fingers, gameState, rectCentre, sleep, uiRect, uiRectNow, until, waitForScene } from './browser.mjs';

// A full-screen ad covers the whole window, not only the 1920x1080 canvas: its close button (110 canvas
// units square, 36 from the edges) sits in the window's top right corner, wherever that falls on a
// screen wider than 16:9. The centre in CSS pixels:
export function adClosePoint(viewport) {
  const scale = Math.min(viewport.width / 1920, viewport.height / 1080), inset = (36 + 110 / 2) * scale;
  return { x: viewport.width - inset, y: inset };
}

export function trailSince(page, from) {
  return page.consoleLines.slice(from).filter((l) => l.type === 'log').map((l) => l.text);
}

export async function waitForTrail(page, from, pattern, timeout = 20000) {
  return until(() => trailSince(page, from).find((l) => pattern.test(l)),
               { timeout, what: () => `a trail line matching ${pattern}; the last lines: ${
                 JSON.stringify(trailSince(page, from).slice(-6))}` });
}

export class Player {
  constructor(page, viewport) {
    this.page = page;
    this.viewport = viewport;
    this.fingers = new Fingers(page);
  }
  // The centre of the element `name` of `scene` where the game shows it now, in CSS pixels.
  async at(scene, name) {
    const rect = await uiRect(this.page, name);
    const state = await gameState(this.page);
    if (!state || state.scene !== scene) throw new Error(`${name} is not on screen: the game is in ${state && state.scene}, not ${scene}`);
    return rectCentre(this.viewport, rect);
  }
  async tap(scene, name) {
    return this.fingers.tap(await this.at(scene, name));
  }
  async hold(scene, name, ms) {
    const id = await this.fingers.press(await this.at(scene, name));
    await sleep(ms);
    await this.fingers.release(id);
  }

  // The full-screen ad shown since `from` and not closed yet: {format, at} (the console index of its
  // "show", the game's own word that it is on screen; the network's "open" may reach the trail later,
  // with the ad's other callbacks), or null.
  openAd(from) {
    let ad = null;
    this.page.consoleLines.forEach((l, i) => {
      if (i < from || l.type !== 'log') return;
      const m = /^ad \w+ (interstitial|rewarded|rewarded-interstitial|app-open) (show|closed)$/.exec(l.text);
      if (m) ad = m[2] === 'show' ? { format: m[1], at: i } : null;
    });
    return ad;
  }

  // Waits out the full-screen ad shown at console index `at`: its close button shows after a countdown
  // (a rewarded one earns its reward then), and a tap on it closes the ad.
  async closeAd(at, format, countdownMs) {
    await waitForTrail(this.page, at, new RegExp(`^ad \\w+ ${format} show$`));
    await sleep(countdownMs);
    const closed = new RegExp(`^ad \\w+ ${format} closed$`);
    // Each tap waits for the ad's word that it closed before the next: a second tap after the ad has gone
    // would land on the game's own button in that corner.
    for (let i = 0; i < 20; ++i) {
      await this.fingers.tap(adClosePoint(this.viewport));
      try {
        await waitForTrail(this.page, at, closed, 700);
        return;
      } catch {
        // not closed yet: the close button may not show
      }
    }
    throw new Error(`the ${format} ad did not close on taps on its close button; the last lines: ${
      JSON.stringify(trailSince(this.page, at).slice(-6))}`);
  }

  // From a fresh load: the first tap (full screen, sound), the splash, the menu, Play, the loading bar,
  // GamePlay; any full-screen ad on the way (an app-open ad for a returning player, Play's
  // interstitial) is watched to its close button and closed.
  async toGamePlay(url) {
    const from = this.page.consoleLines.length;
    await this.page.goto(url);
    await until(() => gameState(this.page), { timeout: 60000, what: () => 'the game to start (Module.freerideState)' });
    await this.fingers.tap({ x: this.viewport.width / 2, y: this.viewport.height / 2 });
    await waitForScene(this.page, 'Menu', 20000);
    const end = Date.now() + 40000;
    let played = 0, state = null;
    while (Date.now() < end) {
      state = await gameState(this.page);
      if (state && state.scene === 'GamePlay') return state;
      const ad = this.openAd(from);
      if (ad) {
        await this.closeAd(ad.at, ad.format, ad.format === 'interstitial' ? 3200 : 0);
        played = 0;  // the ad may have covered the tap on Play
      } else if (state && state.scene === 'Menu' && Date.now() - played > 4000) {
        await sleep(300);
        // Play again only where it shows: after a tap the loading panel hides it until GamePlay loads.
        const play = this.openAd(from) ? null : await uiRectNow(this.page, 'PlayButton');
        if (play) {
          await this.fingers.tap(rectCentre(this.viewport, play));
          played = Date.now();
        }
      }
      await sleep(200);
    }
    throw new Error(`no GamePlay after Play: state ${JSON.stringify(state)}; the last lines: ${
      JSON.stringify(trailSince(this.page, from).slice(-6))}`);
  }
}
