// Headless Chromium (the system's, never a downloaded one) with WebGL through SwiftShader, a phone's
// screen and touch, and the helpers the tests share: the console, the game's state, taps on UI objects.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import pngjs from 'pngjs';

export const PHONE = { width: 915, height: 412, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true,
                       isLandscape: true };
export const PHONE_PORTRAIT = { ...PHONE, width: 412, height: 915, isLandscape: false };
export const MAX_PIXEL_RATIO = 2;

export function findChromium() {
  const wanted = process.env.FREERIDE_CHROMIUM;
  if (wanted) {
    if (!fs.existsSync(wanted)) throw new Error(`FREERIDE_CHROMIUM=${wanted}: no such file`);
    return wanted;
  }
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir, name);
      if (fs.existsSync(file)) return file;
    }
  }
  throw new Error('no chromium on PATH (scripts/deps web installs it; or set FREERIDE_CHROMIUM)');
}

export async function launch({ extraArgs = [] } = {}) {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
                '--disable-background-timer-throttling',
                '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows',
                ...extraArgs];
  // Chromium's sandbox refuses to start as root; anyone else keeps it.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'freeride-chromium-'));
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args,
                                           userDataDir, protocolTimeout: 300000 });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  };
  return browser;
}

// A page in a context of its own (its own IndexedDB, kept across reloads of that page), phone-sized,
// recording every console message.
export async function phonePage(browser, { viewport = PHONE, beforeLoad } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  const consoleLines = [];
  page.on('console', (msg) => consoleLines.push({ type: msg.type(), text: msg.text() }));
  page.on('pageerror', (err) => consoleLines.push({ type: 'pageerror', text: String(err && err.message) }));
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  page.consoleLines = consoleLines;
  page.closeAll = () => context.close();
  return page;
}

export function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// Polls fn until it returns something truthy, or fails with what(), told the last value seen.
export async function until(fn, { timeout = 30000, every = 100, what = () => 'the condition' } = {}) {
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    last = await fn();
    if (last) return last;
    if (Date.now() > end) throw new Error(`timed out after ${timeout / 1000} s waiting for ${what(last)}`);
    await sleep(every);
  }
}

export async function gameState(page) {
  // null until the game's runtime is up and its first World exists.
  const json = await page.evaluate(() => {
    try {
      return window.Module && window.Module.calledRun ? window.Module.freerideState() : null;
    } catch {
      return null;
    }
  });
  const state = json ? JSON.parse(json) : null;
  return state && state.scene ? state : null;
}

export async function waitForScene(page, scene, timeout = 30000) {
  let seen = null;
  await until(async () => {
    seen = await gameState(page);
    return seen && seen.scene === scene;
  }, { timeout, what: () => `scene ${scene} (state: ${JSON.stringify(seen)})` });
  return seen;
}

// UI rectangles from the scenes' data: canvas units (1920x1080, origin bottom left), as the game lays
// them out, so a tap lands where the game draws the object.
// Where the UI element `name` lies now in the running game, in canvas units (origin bottom left), as its
// anchor puts it on this screen shape; waits a while for it to show, as a player waits to see a button.
export async function uiRect(page, name, timeout = 5000) {
  return until(() => uiRectNow(page, name), { timeout, what: () => `the UI element ${name} to show` });
}

// The same without waiting: null when the element is not showing now.
export async function uiRectNow(page, name) {
  const json = await page.evaluate((n) => window.Module.freerideUiRect(n), name);
  return json ? JSON.parse(json) : null;
}

// The canvas laid into the viewport as the game fits it: uniform scale, centred.
export function canvasToCss(viewport, x, y) {
  const scale = Math.min(viewport.width / 1920, viewport.height / 1080);
  const offX = (viewport.width - 1920 * scale) / 2, offY = (viewport.height - 1080 * scale) / 2;
  return { x: offX + x * scale, y: viewport.height - (offY + y * scale) };
}
export function rectCentre(viewport, r) {
  return canvasToCss(viewport, r.x + r.width / 2, r.y + r.height / 2);
}

// Fingers through the DevTools protocol, so several can be down at once (steer and gas together).
export class Fingers {
  constructor(page) {
    this.page = page;
    this.down = new Map();
    this.nextId = 1;
  }
  async session() {
    if (!this.cdp) this.cdp = await this.page.createCDPSession();
    return this.cdp;
  }
  async send(type) {
    const touchPoints = [...this.down.entries()].map(([id, p]) => ({ x: p.x, y: p.y, id, radiusX: 4,
                                                                       radiusY: 4, force: 1 }));
    await (await this.session()).send('Input.dispatchTouchEvent', { type, touchPoints });
  }
  async press(point) {
    const id = this.nextId++;
    this.down.set(id, point);
    await this.send('touchStart');
    return id;
  }
  async release(id) {
    this.down.delete(id);
    if (this.down.size) await this.send('touchEnd');
    else await (await this.session()).send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }
  async tap(point, holdMs = 80) {
    const id = await this.press(point);
    await sleep(holdMs);
    await this.release(id);
  }
}

// A screenshot's picture, read in canvas units as the desktop's screenshot tests do.
export class Picture {
  constructor(png, viewport) {
    this.width = png.width;
    this.height = png.height;
    this.pixels = png.data;  // RGBA
    this.viewport = viewport;
    this.ratio = png.width / viewport.width;
  }
  static async of(page, viewport) {
    return new Picture(pngjs.PNG.sync.read(Buffer.from(await page.screenshot({ type: 'png' }))), viewport);
  }
  mean(r) {
    const a = canvasToCss(this.viewport, r.x, r.y + r.height), b = canvasToCss(this.viewport, r.x + r.width, r.y);
    const x0 = Math.round(a.x * this.ratio), x1 = Math.round(b.x * this.ratio);
    const y0 = Math.round(a.y * this.ratio), y1 = Math.round(b.y * this.ratio);
    const sum = [0, 0, 0];
    let n = 0;
    for (let y = y0; y < y1; ++y) {
      for (let x = x0; x < x1; ++x) {
        const i = (y * this.width + x) * 4;
        for (let c = 0; c < 3; ++c) sum[c] += this.pixels[i + c] / 255;
        ++n;
      }
    }
    return sum.map((s) => s / Math.max(n, 1));
  }
  // How much the colours of a rectangle vary: a drawn scene has shapes, a blank canvas none.
  spread(r) {
    const cells = [];
    for (let i = 0; i < 4; ++i) {
      for (let j = 0; j < 4; ++j) {
        cells.push(this.mean({ x: r.x + (i * r.width) / 4, y: r.y + (j * r.height) / 4, width: r.width / 4,
                               height: r.height / 4 }));
      }
    }
    let max = 0;
    for (const p of cells) for (const q of cells) max = Math.max(max, colourDistance(p, q));
    return max;
  }
}
export function colourDistance(a, b) {
  return Math.abs(a[0] - b[0]) + Math.abs(a[1] - b[1]) + Math.abs(a[2] - b[2]);
}
export function fmtColour(c) {
  return `(${c.map((v) => v.toFixed(2)).join(', ')})`;
}
