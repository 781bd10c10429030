// The browser test: the page in the distribution's headless Chromium (real
// time: virtual time runs too few frames and never fires IndexedDB callbacks),
// driven through its automation driver, against the native game's offscreen
// screenshots of the same moments.
//   node web/test.mjs [--dir build-web/src/app] [--native build-test/src/app/cupdrop] [--shots DIR] [--loads N]
// Prints one line a check and "N passed, N failed"; exits 1 when one failed.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';
import { serve } from './serve.mjs';

const args = process.argv.slice(2);
const opt = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const here = path.dirname(new URL(import.meta.url).pathname);
const root = path.resolve(here, '..');
const buildDir = path.resolve(opt('--dir', path.join(root, 'build-web', 'src', 'app')));
const nativeGame = path.resolve(opt('--native', path.join(root, 'build-test', 'src', 'app', 'cupdrop')));
const shots = path.resolve(opt('--shots', fs.mkdtempSync(path.join(os.tmpdir(), 'cupdrop-web-shots-'))));
const loads = Number(opt('--loads', '5'));
fs.mkdirSync(shots, { recursive: true });

const W = 540, H = 960;
const START_TIMEOUT = 30000;
// The screenshot rule of the native tests: pictures averaged over 8x8 blocks;
// a block differs when a channel moved more than 24; a picture when more than
// this share of its blocks did (a label drawn without its glyphs is more).
const BLOCK = 8, BLOCK_TOLERANCE = 24, MAX_SHARE = 0.01;

let passed = 0, failed = 0;
const began = Date.now();
function check(name, ok, detail = '') {
  if (ok) passed++; else failed++;
  console.log(`${ok ? 'ok' : 'not ok'} - ${name}${detail ? ': ' + detail : ''}`);
  return ok;
}

// --- the served folder ------------------------------------------------------
// The build's files, and remote configurations for the page to be given:
// one by URL parameter, a bad one, and a folder with one next to its page.
const site = fs.mkdtempSync(path.join(os.tmpdir(), 'cupdrop-web-site-'));
const buildFiles = ['cupdrop.html', 'cupdrop.js', 'cupdrop.wasm', 'cupdrop.data'];
const packagedConfig = JSON.parse(fs.readFileSync(path.join(root, 'assets', 'sdk', 'remote_config.json'), 'utf8'));
for (const f of buildFiles) fs.symlinkSync(path.join(buildDir, f), path.join(site, f));
fs.writeFileSync(path.join(site, 'by-param.json'), JSON.stringify({ ...packagedConfig, levelPercent: 2 }));
fs.writeFileSync(path.join(site, 'not-an-object.json'), '[1, 2]');
fs.mkdirSync(path.join(site, 'next'));
for (const f of buildFiles) fs.symlinkSync(path.join(buildDir, f), path.join(site, 'next', f));
fs.writeFileSync(path.join(site, 'next', 'remote_config.json'), JSON.stringify({ ...packagedConfig, levelPercent: 4 }));


// --- the native game --------------------------------------------------------
// Runs a script in the native game, offscreen at the page's size; its answers.
function native(lines, window = `${W}x${H}`, extra = []) {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'cupdrop-web-native-'));
  return new Promise((resolve, reject) => {
    const p = spawn(nativeGame, ['--script', '-', '--data-dir', data, '--window', window, '--seed', '1', ...extra], {
      stdio: ['pipe', 'pipe', 'pipe'],
      env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy' },
    });
    let out = '', err = '';
    p.stdout.on('data', (c) => { out += c; });
    p.stderr.on('data', (c) => { err += c; });
    p.on('error', reject);
    p.on('close', (code) => {
      fs.rmSync(data, { recursive: true, force: true });
      if (code !== 0) reject(new Error(`native game exited ${code}: ${err.slice(-2000)}`));
      else resolve(out.trim().split('\n').map((l) => JSON.parse(l)));
    });
    p.stdin.end(lines.join('\n') + '\nquit\n');
  });
}

// --- the browser ------------------------------------------------------------
const problems = [];
function watch(page, label) {
  page.on('pageerror', (e) => problems.push(`${label}: ${e.stack || e.message}`));
  page.on('response', (r) => {
    // No favicon, no configuration next to a page that has none, and the missing one asked for.
    if (r.status() >= 400 && !/\/(favicon\.ico|remote_config\.json|missing\.json)$/.test(r.url()))
      problems.push(`${label}: http ${r.status()} ${r.url()}`);
  });
  page.on('console', (m) => {
    if (/progress is not being saved|could not be saved|cannot go on/.test(m.text())) problems.push(`${label}: ${m.text()}`);
  });
  return page;
}

async function open(context, url, label, viewport = { width: W, height: H }) {
  const page = watch(await context.newPage(), label);
  await page.setViewport(viewport);
  await page.goto(url, { waitUntil: 'load' });
  return page;
}

// Waits until the page has run its first frame, been refused or failed.
async function settled(page) {
  await page.waitForFunction(() => window.cupdrop && cupdrop.status.state !== 'loading',
                             { timeout: START_TIMEOUT, polling: 20 });
  return page.evaluate(() => ({ ...cupdrop.status }));
}

async function cmd(page, line) {
  const answer = await page.evaluate((l) => cupdrop.command(l), line);
  if (!answer || !answer.ok) throw new Error(`"${line}" answered ${JSON.stringify(answer)}`);
  return answer;
}

async function canvasShot(page, file) {
  const canvas = await page.$('canvas');
  await canvas.screenshot({ path: file });
  return file;
}

// Where level 1 is pressed to turn it: the equipped container skin's bottom.
async function pressPath(run) {
  const level = await run('dump /LevelParent/level01');
  const skin = level.object.children.find((c) => c.startsWith('char_'));
  return `/LevelParent/level01/${skin}/Bottom`;
}

// Compares two PNGs by the screenshot rule, decoding them in the browser.
let comparePage;
async function compare(a, b) {
  const [pa, pb] = [a, b].map((f) => 'data:image/png;base64,' + fs.readFileSync(f).toString('base64'));
  return comparePage.evaluate(async (pa, pb, BLOCK, TOL) => {
    const pixels = async (src) => {
      const img = new Image();
      img.src = src;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return { w: img.width, h: img.height, d: g.getImageData(0, 0, img.width, img.height).data };
    };
    const [x, y] = [await pixels(pa), await pixels(pb)];
    if (x.w !== y.w || x.h !== y.h) return { sizes: `${x.w}x${x.h} against ${y.w}x${y.h}`, share: 1 };
    const bw = Math.floor(x.w / BLOCK), bh = Math.floor(x.h / BLOCK);
    let different = 0;
    for (let by = 0; by < bh; by++)
      for (let bx = 0; bx < bw; bx++) {
        for (let ch = 0; ch < 3; ch++) {
          let sx = 0, sy = 0;
          for (let j = 0; j < BLOCK; j++)
            for (let i = 0; i < BLOCK; i++) {
              const k = (((by * BLOCK + j) * x.w) + bx * BLOCK + i) * 4 + ch;
              sx += x.d[k];
              sy += y.d[k];
            }
          if (Math.abs(Math.floor(sx / 64) - Math.floor(sy / 64)) > TOL) { different++; break; }
        }
      }
    return { different, blocks: bw * bh, share: different / (bw * bh) };
  }, pa, pb, BLOCK, BLOCK_TOLERANCE);
}

async function same(name, browserPng, nativePng) {
  const r = await compare(browserPng, nativePng);
  return check(name, r.share <= MAX_SHARE,
               r.sizes || `${r.different} of ${r.blocks} blocks differ (${(100 * r.share).toFixed(2)} %, at most ${100 * MAX_SHARE} %)`);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const { server, port } = await serve(site);
const base = `http://127.0.0.1:${port}`;
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
         '--autoplay-policy=no-user-gesture-required'],
});
try {
  comparePage = await browser.newPage();

  // The native game's pictures of the same moments.
  const press = '/LevelParent/level01/char_1001/Bottom';
  const nat = await native(['frames 2', `screenshot ${shots}/native-play.png`, `drag ${press} 0.6 0 0.5`, 'wait 12',
                            `screenshot ${shots}/native-complete.png`]);
  check('native game plays level 1 for the reference pictures', nat.every((a) => a.ok));
  await native(['frames 2', `screenshot ${shots}/native-wide.png`], `${H}x${W}`);
  await native(['frames 2', `screenshot ${shots}/native-en.png`], `${W}x${H}`, ['--language', 'en']);

  // --- play level 1 --------------------------------------------------------
  const ctx = browser.defaultBrowserContext();
  const url = `${base}/cupdrop.html?seed=1`;
  const page = await open(ctx, url, 'game');
  let st = await settled(page);
  check('the page starts and draws its first frame', st.state === 'running', JSON.stringify(st));
  await page.evaluate(() => cupdrop.pause());
  const size = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height, innerWidth, innerHeight]);
  check('the canvas fills the window', size[0] === W && size[1] === H, size.join(' '));
  let s = await cmd(page, 'state');
  check('a new player starts at level 1', s.level === 0 && s.template === 'levels/level01' && s.coins === 0,
        `level ${s.level}, ${s.template}, ${s.coins} coins`);
  await cmd(page, 'frames 2');
  await same('level 1 looks as in the native game', await canvasShot(page, `${shots}/web-play.png`), `${shots}/native-play.png`);

  for (const line of (await fs.promises.readFile(path.join(root, 'assets/levels/solutions/level01.txt'), 'utf8')).split('\n')) {
    if (!line.trim() || line.trim().startsWith('#')) continue;
    await cmd(page, line.replace('{press}', await pressPath((l) => cmd(page, l))));
  }
  s = await cmd(page, 'state');
  check('the recorded solution wins level 1', s.completed && s.screens.levelCompleted && !s.failed,
        `completed ${s.completed}, level-complete screen ${s.screens.levelCompleted}`);
  await same('the level-complete screen looks as in the native game',
             await canvasShot(page, `${shots}/web-complete.png`), `${shots}/native-complete.png`);
  const wrong = await compare(`${shots}/web-complete.png`, `${shots}/native-play.png`);
  check('the comparison tells a wrong picture apart', wrong.share > MAX_SHARE,
        `${(100 * wrong.share).toFixed(1)} % of blocks differ`);

  await cmd(page, 'tap /Canvas/LvlCompletedMenu/Panel/btn_continute');
  await cmd(page, 'frames 60');
  const before = await cmd(page, 'state');
  check('continuing credits the coins and moves to level 2', before.level === 1 && before.coins > 0,
        `level ${before.level}, ${before.coins} coins`);
  await page.evaluate(() => cupdrop.saved());
  st = await page.evaluate(() => ({ ...cupdrop.status }));
  check('the data folder was copied into IndexedDB', st.syncs > 0 && !st.syncError, JSON.stringify(st));

  // --- a second tab on the same game -----------------------------------------
  const second = await open(ctx, url, 'second tab');
  const st2 = await settled(second);
  const message = await second.$eval('#message', (m) => (m.hidden ? '' : m.textContent));
  await second.screenshot({ path: `${shots}/web-second-tab.png` });
  check('a second tab is refused with a message', st2.state === 'refused' && st2.frames === 0 &&
        /another tab/.test(message), `${st2.state}, ${st2.frames} frames, "${message}"`);
  await second.close();
  check('the first tab plays on', (await cmd(page, 'state')).level === 1);

  // --- reload: the progress is kept --------------------------------------------
  await page.evaluate(() => cupdrop.resume());
  await page.reload({ waitUntil: 'load' });
  st = await settled(page);
  check('the reloaded page starts', st.state === 'running', JSON.stringify(st));
  await page.evaluate(() => cupdrop.pause());
  s = await cmd(page, 'state');
  check('after a reload the player is where they were', s.level === before.level && s.coins === before.coins &&
        s.template === 'levels/level02', `level ${s.level}, ${s.coins} coins, ${s.template}`);
  await canvasShot(page, `${shots}/web-after-reload.png`);

  // Many commits: the store's last-good copy is made now and then (in the
  // page, where no thread can start, at once).
  const commits = await page.evaluate(() => {
    for (let i = 0; i < 60; i++) {
      const a = cupdrop.command(`pref set web_test_count int ${i}`);
      const b = cupdrop.command('frames 1');
      if (!a.ok || !b.ok) return JSON.stringify([a, b]);
    }
    return cupdrop.command('pref get web_test_count');
  });
  let backup = false;
  try { backup = await page.evaluate(() => !!FS.stat('/data/prefs.db.bak')); } catch (e) { backup = false; }
  check('sixty commits in a row, with the backup copy', commits.value === 59 && backup, JSON.stringify(commits));

  // A value set with no frame after it, then the tab hidden (another one
  // brought to the front) and then killed: the page saved it when hidden.
  await cmd(page, 'pref set web_test_hidden int 7');
  const other = await ctx.newPage();
  await other.bringToFront();
  await page.waitForFunction(() => document.visibilityState === 'hidden', { timeout: 5000 });
  await sleep(300);
  const session = await page.createCDPSession();
  session.send('Page.crash').catch(() => {});  // never answers: the tab is gone
  await sleep(1000);
  const after = await open(ctx, url, 'after the crash');
  st = await settled(after);
  s = st.state === 'running' ? await cmd(after, 'pref get web_test_hidden') : st;
  check('what was set just before the tab was hidden and killed is kept', s.value === 7, JSON.stringify(s));
  await after.close();
  await other.close();

  // --- input and shape, each on a fresh game of its own ------------------------
  async function fresh(query, label, viewport) {
    const c = await browser.createBrowserContext();
    const p = await open(c, `${base}/${query}`, label, viewport);
    return { c, p, st: await settled(p) };
  }
  const rotation = async (p) => (await cmd(p, 'dump /LevelParent/level01/char_1001')).object.components
    .find((c) => c.type === 'Transform').rotation[2];
  for (const kind of ['touch', 'mouse']) {
    const { c, p } = await fresh('cupdrop.html?seed=1', kind, { width: W, height: H, hasTouch: kind === 'touch' });
    await sleep(300);
    const r0 = await rotation(p);
    const x0 = W * 0.55, y = H * 0.31;
    if (kind === 'touch') await p.touchscreen.touchStart(x0, y); else { await p.mouse.move(x0, y); await p.mouse.down(); }
    for (let i = 1; i <= 15; i++) {
      const x = W * (0.55 + 0.015 * i);
      if (kind === 'touch') await p.touchscreen.touchMove(x, y); else await p.mouse.move(x, y);
      await sleep(30);
    }
    if (kind === 'touch') await p.touchscreen.touchEnd(); else await p.mouse.up();
    await sleep(200);
    const r1 = await rotation(p);
    check(`a ${kind} drag turns the container`, Math.abs(r1 - r0) > 5, `rotation ${r0.toFixed(1)} -> ${r1.toFixed(1)}`);
    await canvasShot(p, `${shots}/web-${kind}.png`);
    await c.close();
  }
  {
    // Turned to landscape while running: the game lays itself out again.
    const { c, p } = await fresh('cupdrop.html?seed=1', 'resize');
    await p.setViewport({ width: H, height: W });
    await p.waitForFunction((w) => document.getElementById('canvas').width === w, { timeout: 5000 }, H);
    const before = await p.evaluate(() => cupdrop.status.frames);
    await p.waitForFunction((n) => cupdrop.status.frames > n + 5, { timeout: 5000 }, before);
    await p.evaluate(() => cupdrop.pause());
    await cmd(p, 'frames 2');
    await same('after a turn to landscape the page looks as the native game started wide',
               await canvasShot(p, `${shots}/web-wide.png`), `${shots}/native-wide.png`);
    await c.close();
  }

  {
    // English texts: the packed font holds their characters too.
    const { c, p } = await fresh('cupdrop.html?seed=1&lang=en', 'english');
    await p.evaluate(() => cupdrop.pause());
    await cmd(p, 'frames 2');
    await same('in English the page looks as the native game in English',
               await canvasShot(p, `${shots}/web-en.png`), `${shots}/native-en.png`);
    await c.close();
  }

  // --- remote configuration ----------------------------------------------------
  async function prizeStep(query) {
    // A small window: twelve seconds of frames are drawn, and size does not matter here.
    const { c, p, st } = await fresh(query, query, { width: 180, height: 320 });
    if (st.state !== 'running') { await c.close(); return st; }
    await p.evaluate(() => cupdrop.pause());
    await cmd(p, `drag ${await pressPath((l) => cmd(p, l))} 0.6 0 0.5`);
    await cmd(p, 'wait 12');
    const s = await cmd(p, 'state');
    await c.close();
    return s.levelComplete.percent;
  }
  check('the packaged remote configuration by default', (await prizeStep('cupdrop.html?seed=1')) === '20%');
  check('a remote configuration next to the page', (await prizeStep('next/cupdrop.html?seed=1')) === '25%');
  check('a remote configuration by URL parameter',
        (await prizeStep('cupdrop.html?seed=1&remote-config=by-param.json')) === '50%');
  for (const [query, why] of [['remote-config=not-an-object.json', /must be a JSON object/],
                              ['remote-config=missing.json', /404/],
                              ['remote-config=http://192.0.2.1/c.json', /this site/],
                              ['seed=-1', /seed/]]) {
    const { c, p, st } = await fresh(`cupdrop.html?${query}`, query);
    const text = await p.$eval('#message', (m) => (m.hidden ? '' : m.textContent));
    check(`refused with a message: ${query}`, st.state === 'failed' && why.test(text), `${st.state}: "${text}"`);
    await c.close();
  }

  // --- start-up time and size (figures, not checks) ------------------------------
  const times = [];
  for (let i = 0; i < loads; i++) {
    const { c, st } = await fresh('cupdrop.html', `load ${i}`);
    if (st.firstFrameMs) times.push(Math.round(st.firstFrameMs));
    await c.close();
  }
  times.sort((a, b) => a - b);
  const gz = (f) => zlib.gzipSync(fs.readFileSync(path.join(buildDir, f)), { level: 9 }).length;
  const mb = (n) => (n / 1e6).toFixed(2) + ' MB';
  console.log(`# first frame from navigation over ${times.length} loads: median ${times[times.length >> 1]} ms, ` +
              `fastest ${times[0]} ms, slowest ${times[times.length - 1]} ms`);
  for (const f of ['cupdrop.wasm', 'cupdrop.data', 'cupdrop.js'])
    console.log(`# ${f}: ${mb(fs.statSync(path.join(buildDir, f)).size)}, ${mb(gz(f))} gzip`);
  check('the .wasm is under 3 MB gzip', gz('cupdrop.wasm') < 3e6);
} catch (e) {
  check('the browser test ran to its end', false, e.stack || String(e));
} finally {
  for (const p of problems) check('no error in the page', false, p);
  await browser.close();
  server.kill();
  fs.rmSync(site, { recursive: true, force: true });
}
console.log(`# screenshots in ${shots}; ${Math.round((Date.now() - began) / 1000)} s`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
