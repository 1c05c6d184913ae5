// Pictures of the page for a person to look at: the loader, the portrait hint and the failure message
// at a phone's size and a desktop's, against the stand-in game (or the real build with --web DIR).
//
//   node tests/web/shots.mjs OUTDIR [--web DIR]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from './lib/server.mjs';
import { launch, phonePage, PHONE, PHONE_PORTRAIT, sleep } from './lib/browser.mjs';
import { makeStandIn } from './page.test.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..', '..');
const out = path.resolve(process.argv[2] || 'web-shots');
const webArg = process.argv.indexOf('--web');
fs.mkdirSync(out, { recursive: true });
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'freeride-shots-'));
const dir = webArg > 0 ? path.resolve(process.argv[webArg + 1]) : path.join(scratch, 'site');
if (webArg < 0) makeStandIn(dir, path.join(repo, 'src', 'app', 'web'), path.join(here, 'fixtures'));
const server = await serve([{ prefix: '/', dir }]);
const browser = await launch();
const DESKTOP = { width: 1280, height: 720, deviceScaleFactor: 1 };

async function shot(name, viewport, { slow = false, beforeLoad, wait = 1500 } = {}) {
  const page = await phonePage(browser, { viewport, beforeLoad });
  if (slow) {
    const cdp = await page.createCDPSession();
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 50,
                                                         downloadThroughput: 1 << 20, uploadThroughput: -1 });
  }
  await page.goto(`${server.url}index.html`);
  await sleep(wait);
  await page.screenshot({ path: path.join(out, `${name}.png`) });
  await page.closeAll();
}
const noWebGL2 = () => {
  const real = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
    return kind === 'webgl2' ? null : real.call(this, kind, ...rest);
  };
};
await shot('loading-phone-landscape', PHONE, { slow: true });
await shot('loading-phone-portrait', PHONE_PORTRAIT, { slow: true });
await shot('loading-desktop', DESKTOP, { slow: true });
await shot('no-webgl2-phone', PHONE, { beforeLoad: noWebGL2, wait: 500 });
await shot('no-webgl2-desktop', DESKTOP, { beforeLoad: noWebGL2, wait: 500 });
if (webArg < 0) {
  fs.rmSync(path.join(dir, 'freeride.data'));  // the stand-in's copy, never a real build's
  await shot('download-failed-phone', PHONE, { wait: 800 });
}
await browser.close();
server.close();
fs.rmSync(scratch, { recursive: true, force: true });
console.log(`pictures in ${out}`);
