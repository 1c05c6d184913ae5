// Playing the real game in the page by touch, as a player would: shared by the tests and the benchmark.
import { Fingers, gameState, rectCentre, sleep, uiRect, until, waitForScene } from './browser.mjs';

// Where a full-screen ad's close button sits (canvas units), as the desktop's screenshot scripts click it.
export const AD_CLOSE = { x: 1829, y: 989 };

export function trailSince(page, from) {
  return page.consoleLines.slice(from).filter((l) => l.type === 'log').map((l) => l.text);
}

export async function waitForTrail(page, from, pattern, timeout = 20000) {
  return until(() => trailSince(page, from).find((l) => pattern.test(l)),
               { timeout, what: () => `a trail line matching ${pattern}; the last lines: ${
                 JSON.stringify(trailSince(page, from).slice(-6))}` });
}

export class Player {
  constructor(page, viewport, assetsDir) {
    this.page = page;
    this.viewport = viewport;
    this.assetsDir = assetsDir;
    this.fingers = new Fingers(page);
  }
  at(scene, name) {
    return rectCentre(this.viewport, uiRect(this.assetsDir, scene, name));
  }
  point(p) {
    return rectCentre(this.viewport, { x: p.x, y: p.y, width: 0, height: 0 });
  }
  tap(scene, name) {
    return this.fingers.tap(this.at(scene, name));
  }
  async hold(scene, name, ms) {
    const id = await this.fingers.press(this.at(scene, name));
    await sleep(ms);
    await this.fingers.release(id);
  }

  // Waits out a full-screen ad that has opened since `from`: its close button shows after a countdown
  // (a rewarded one earns its reward then), and a tap on it closes the ad.
  async closeAd(from, format, countdownMs) {
    await waitForTrail(this.page, from, new RegExp(`^ad \\w+ ${format} open$`));
    await sleep(countdownMs);
    for (let i = 0; i < 10; ++i) {
      await this.fingers.tap(this.point(AD_CLOSE));
      if (trailSince(this.page, from).some((l) => new RegExp(`^ad \\w+ ${format} closed$`).test(l))) return;
      await sleep(500);
    }
    throw new Error(`the ${format} ad did not close on a tap on its close button; the last lines: ${
      JSON.stringify(trailSince(this.page, from).slice(-6))}`);
  }

  // From a fresh load: the first tap (full screen, sound), the splash, the menu, Play (and its
  // interstitial, when the network fills one), the loading bar, GamePlay.
  async toGamePlay(url) {
    const from = this.page.consoleLines.length;
    await this.page.goto(url);
    await until(() => gameState(this.page), { timeout: 60000, what: () => 'the game to start (Module.freerideState)' });
    await this.fingers.tap({ x: this.viewport.width / 2, y: this.viewport.height / 2 });
    await waitForScene(this.page, 'Menu', 20000);
    await sleep(300);
    const beforePlay = this.page.consoleLines.length;
    await this.tap('Menu', 'PlayButton');
    await until(() => trailSince(this.page, beforePlay).some((l) => /^ad \w+ interstitial open$|^scene GamePlay$/.test(l)),
                { timeout: 10000, what: () => `an interstitial or GamePlay after Play; the last lines: ${
                  JSON.stringify(trailSince(this.page, from).slice(-6))}` });
    if (trailSince(this.page, beforePlay).some((l) => /^ad \w+ interstitial open$/.test(l))) {
      await this.closeAd(beforePlay, 'interstitial', 3200);
    }
    return waitForScene(this.page, 'GamePlay', 20000);
  }
}
