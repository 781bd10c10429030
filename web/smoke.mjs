// Loads the browser build in headless Chromium, waits for its first frames and
// takes a screenshot of the canvas. Real time throughout: virtual time runs too
// few frames and never fires IndexedDB callbacks.
//   node web/smoke.mjs [--dir build-web/src/app] [--out /tmp/cupdrop-web.png] [--frames 60] [--drag]
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { serve } from './serve.mjs';

const args = process.argv.slice(2);
const opt = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const here = path.dirname(new URL(import.meta.url).pathname);
const dir = path.resolve(opt('--dir', path.join(here, '..', 'build-web', 'src', 'app')));
const out = opt('--out', '/tmp/cupdrop-web.png');
const wantFrames = Number(opt('--frames', '60'));
const timeoutMs = Number(opt('--timeout', '30000'));


const { server, port } = await serve(dir);
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
         '--autoplay-policy=no-user-gesture-required'],
});
let failed = false;
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 540, height: 960 });
  const log = [];
  page.on('console', (m) => log.push(`[${m.type()}] ${m.text()}`));
  // The browser asks for a favicon the build has none of, and the page for a remote
  // configuration next to it, which is there only when one was put there; any
  // other missing file counts.
  page.on('response', (r) => {
    if (r.status() >= 400 && !/\/(favicon\.ico|remote_config\.json)$/.test(r.url())) {
      log.push(`[http ${r.status()}] ${r.url()}`);
      failed = true;
    }
  });
  page.on('pageerror', (e) => { log.push(`[pageerror] ${e.stack || e.message}`); failed = true; });
  // Counts the page's animation frames and notes when the first one ended.
  await page.evaluateOnNewDocument(() => {
    window.__frames = 0;
    window.__firstFrameMs = null;
    const raf = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (cb) => raf((t) => {
      cb(t);
      window.__frames++;
      if (window.__firstFrameMs === null) window.__firstFrameMs = performance.now();
    });
  });
  const url = `http://127.0.0.1:${port}/cupdrop.html`;
  await page.goto(url, { waitUntil: 'load' });
  try {
    await page.waitForFunction((n) => window.__frames >= n, { timeout: timeoutMs, polling: 50 }, wantFrames);
  } catch (e) {
    failed = true;
    log.push(`[smoke] fewer than ${wantFrames} frames in ${timeoutMs} ms`);
  }
  const stats = await page.evaluate(() => ({
    frames: window.__frames,
    firstFrameMs: window.__firstFrameMs,
    // When each of the build's files had arrived, from navigation.
    loadedMs: Object.fromEntries(performance.getEntriesByType('resource')
      .filter((r) => /\.(js|wasm|data)$/.test(r.name))
      .map((r) => [r.name.replace(/.*\//, ''), Math.round(r.responseEnd)])),
  }));
  const canvas = await page.$('canvas');
  await (canvas || page).screenshot({ path: out });
  if (args.includes('--drag') && canvas) {
    // A slow drag to the right from level 1's container, as a player turns it: shows
    // that mouse input reaches the game (compare the two pictures).
    const box = await canvas.boundingBox();
    const y = box.y + box.height * 0.31;
    await page.mouse.move(box.x + box.width * 0.55, y);
    await page.mouse.down();
    for (let i = 1; i <= 20; i++) {
      await page.mouse.move(box.x + box.width * (0.55 + 0.015 * i), y);
      await new Promise((r) => setTimeout(r, 30));
    }
    await page.mouse.up();
    await new Promise((r) => setTimeout(r, 300));
    await canvas.screenshot({ path: out.replace(/\.png$/, '') + '-drag.png' });
  }
  console.log(JSON.stringify({ url, ...stats, screenshot: out, failed }, null, 1));
  for (const line of log) console.log(line);
} finally {
  await browser.close();
  server.kill();
}
process.exit(failed ? 1 : 0);
