// The page on its own, against the stand-in freeride.js (tests/web/fixtures): the loader and its bar, the
// canvas's size on a phone, the portrait hint, console forwarding, and the messages that replace a blank
// page when WebGL2 is missing or the download fails.
import fs from 'node:fs';
import path from 'node:path';
import { MAX_PIXEL_RATIO, PHONE, PHONE_PORTRAIT, phonePage, sleep, until } from './lib/browser.mjs';

// The stand-in's files beside the page: a tiny valid wasm module and a few MB of assets, so the bar
// has something to count.
export function makeStandIn(dir, pageDir, fixturesDir) {
  fs.mkdirSync(dir, { recursive: true });
  fs.copyFileSync(path.join(pageDir, 'index.html'), path.join(dir, 'index.html'));
  fs.copyFileSync(path.join(fixturesDir, 'freeride.js'), path.join(dir, 'freeride.js'));
  fs.writeFileSync(path.join(dir, 'freeride.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
  const data = Buffer.alloc(4 << 20);
  for (let i = 0; i < data.length; i += 4096) data[i] = i & 255;
  fs.writeFileSync(path.join(dir, 'freeride.data'), data);
}

function visible(page, selector) {
  return page.$eval(selector, (e) => !e.hidden && getComputedStyle(e).display !== 'none' &&
                                     getComputedStyle(e).opacity !== '0');
}

// Everything the status line showed, in order.
function recordStatus() {
  window.__statusSeen = [];
  new MutationObserver(() => {
    const s = document.getElementById('status');
    if (s) window.__statusSeen.push(s.textContent);
  }).observe(document, { subtree: true, childList: true, characterData: true });
}

export const pageTests = [
  {
    name: 'page: loads with a counting bar, then a full-window canvas at a capped pixel ratio',
    async run({ browser, standInUrl }) {
      const page = await phonePage(browser, { beforeLoad: recordStatus });
      try {
        const cdp = await page.createCDPSession();
        // About 2 s for the 4 MB, so the bar is seen moving.
        await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 20,
                                                             downloadThroughput: 2 << 20, uploadThroughput: -1 });
        await page.goto(standInUrl);
        await until(() => page.evaluate(() => window.Module && window.Module.freerideState &&
                                              document.getElementById('loader').hidden),
                    { timeout: 30000, what: () => 'the loader to give way to the game' });
        const seen = await page.evaluate(() => window.__statusSeen);
        const percents = seen.map((t) => /(\d+)%/.exec(t)).filter(Boolean).map((m) => Number(m[1]));
        if (!percents.some((p) => p > 0 && p < 100)) {
          throw new Error(`the bar never showed a part-way figure; the status line showed: ${JSON.stringify(seen)}`);
        }
        for (let i = 1; i < percents.length; ++i) {
          if (percents[i] < percents[i - 1]) throw new Error(`the bar went back: ${percents.join(', ')}`);
        }
        if (!seen.some((t) => /Starting/.test(t))) throw new Error(`no "Starting" after the download: ${JSON.stringify(seen)}`);

        const size = await page.evaluate(() => {
          const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
          return { css: [r.width, r.height], backing: [c.width, c.height], ratio: window.devicePixelRatio };
        });
        const want = [PHONE.width * MAX_PIXEL_RATIO, PHONE.height * MAX_PIXEL_RATIO];
        if (size.css[0] !== PHONE.width || size.css[1] !== PHONE.height) {
          throw new Error(`the canvas is ${size.css.join('x')} CSS pixels, not the window's ${PHONE.width}x${PHONE.height}`);
        }
        if (size.backing[0] !== want[0] || size.backing[1] !== want[1]) {
          throw new Error(`the canvas's backing store is ${size.backing.join('x')}, want ${want.join('x')} ` +
                          `(CSS size x ${MAX_PIXEL_RATIO}; the phone's ratio is ${PHONE.deviceScaleFactor})`);
        }
        if (await visible(page, '#rotate')) throw new Error('the "turn your phone" hint shows in landscape');
        const logs = page.consoleLines;
        if (!logs.some((l) => l.type === 'log' && /^stand-in: started, 4194304 bytes of assets$/.test(l.text))) {
          throw new Error(`Module.print did not reach console.log whole: ${JSON.stringify(logs)}`);
        }
        if (!logs.some((l) => l.type === 'error' && l.text === 'stand-in: a line for stderr')) {
          throw new Error(`Module.printErr did not reach console.error: ${JSON.stringify(logs)}`);
        }
        // Turned to portrait: the hint covers the game, and the canvas follows the new size.
        await page.setViewport(PHONE_PORTRAIT);
        await sleep(300);
        if (!(await visible(page, '#rotate'))) throw new Error('no "turn your phone" hint in portrait');
        const backing = await page.evaluate(() => [canvas.width, canvas.height]);
        const wantPortrait = [PHONE_PORTRAIT.width * MAX_PIXEL_RATIO, PHONE_PORTRAIT.height * MAX_PIXEL_RATIO];
        if (backing[0] !== wantPortrait[0] || backing[1] !== wantPortrait[1]) {
          throw new Error(`after the turn the backing store is ${backing.join('x')}, want ${wantPortrait.join('x')}`);
        }
      } finally {
        await page.closeAll();
      }
    },
  },
  {
    name: 'page: without WebGL2 it says so and downloads nothing',
    async run({ browser, standInUrl }) {
      const page = await phonePage(browser, {
        beforeLoad: () => {
          const real = HTMLCanvasElement.prototype.getContext;
          HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
            return kind === 'webgl2' ? null : real.call(this, kind, ...rest);
          };
        },
      });
      try {
        const asked = [];
        page.on('request', (r) => asked.push(path.basename(new URL(r.url()).pathname)));
        await page.goto(standInUrl);
        await sleep(500);
        if (!(await visible(page, '#failure'))) throw new Error('no message shown without WebGL2');
        const text = await page.$eval('#failure', (e) => e.innerText);
        if (!/WebGL 2/.test(text)) throw new Error(`the message does not name WebGL 2: ${JSON.stringify(text)}`);
        if (await visible(page, '#loader')) throw new Error('the loader still shows beside the message');
        const fetched = asked.filter((f) => /^freeride\./.test(f));
        if (fetched.length) throw new Error(`the game's files were fetched all the same: ${fetched.join(', ')}`);
      } finally {
        await page.closeAll();
      }
    },
  },
  {
    name: 'page: a failed download says which file, and Try again loads the game',
    async run({ browser, standInUrl }) {
      const page = await phonePage(browser);
      try {
        await page.setRequestInterception(true);
        let refuse = true;
        page.on('request', (r) => {
          if (refuse && r.url().endsWith('/freeride.data')) r.respond({ status: 404, body: 'gone' });
          else r.continue();
        });
        await page.goto(standInUrl);
        await until(() => visible(page, '#failure'), { timeout: 10000, what: () => 'the download failure message' });
        const text = await page.$eval('#failure', (e) => e.innerText);
        if (!/could not be downloaded/.test(text) || !/freeride\.data: HTTP 404/.test(text)) {
          throw new Error(`the message does not say what failed: ${JSON.stringify(text)}`);
        }
        refuse = false;
        await Promise.all([page.waitForNavigation(), page.tap('#failure-retry')]);
        await until(() => page.evaluate(() => !!(window.Module && window.Module.freerideState)),
                    { timeout: 20000, what: () => 'the game after Try again' });
      } finally {
        await page.closeAll();
      }
    },
  },
];
