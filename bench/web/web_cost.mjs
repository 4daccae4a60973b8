// What the web page costs the browser, measured side by side in one run: all of Chromium's
// processes for the page during play, beside the reference page (reference.html: the floor
// for a picture that changes every frame), the page in the CRT look, and the page at its
// title; and the page's own main-thread time a frame. Each page has a headless Chromium of
// its own, at a 1280 x 960 canvas; CPU is utime + stime of the browser's process tree.
//   node bench/web/web_cost.mjs SITE_DIR [SECONDS]     (scripts/web builds SITE_DIR)
// Exits 1 when the page costs more than 1.2 times the reference or more than 0.5 ms of its
// main thread a frame. Needs tests/web's packages (scripts/web test installs them).
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../../tests/web/package.json'));
const { chromium } = require('playwright-core');
const { serveSite } = await import(path.join(here, '../../tests/web/static_server.mjs'));

const [siteDir, secondsArg] = process.argv.slice(2);
if (!siteDir) {
  console.error('usage: node bench/web/web_cost.mjs SITE_DIR [SECONDS]');
  process.exit(2);
}
const seconds = Number(secondsArg || 10);
const ticksPerSecond = 100;

function parentOf(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
}
// The process and all of its descendants.
function tree(root) {
  const children = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const parent = parentOf(Number(name));
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(name));
    } catch { /* ended meanwhile */ }
  }
  const all = [root];
  for (let i = 0; i < all.length; i++) all.push(...(children.get(all[i]) || []));
  return all;
}
// CPU seconds of each process.
function cpu(pids) {
  const out = new Map();
  for (const pid of pids) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      out.set(pid, (Number(fields[11]) + Number(fields[12])) / ticksPerSecond);
    } catch { /* ended meanwhile */ }
  }
  return out;
}
const browsersOfMine = () => new Set(fs.readdirSync('/proc').filter((n) => /^\d+$/.test(n)).map(Number).filter((pid) => {
  try { return parentOf(pid) === process.pid && fs.readFileSync(`/proc/${pid}/comm`, 'utf8').startsWith('chrom'); } catch { return false; }
}));

async function open(url) {
  const before = browsersOfMine();
  const browser = await chromium.launch({
    executablePath: process.env.ZAPNIK_CHROMIUM || '/usr/bin/chromium', headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  const page = await browser.newPage({ viewport: { width: 1280, height: 1120 } });
  await page.goto(url);
  const pid = [...browsersOfMine()].find((p) => !before.has(p));
  return { browser, page, pid };
}

const site = await serveSite(siteDir);
const bench = await serveSite(here);
const game = `${site.base}?fps=60&sound=off&time=4`;
const pages = {
  game: await open(game),
  reference: await open(`${bench.base}reference.html`),
  crt: await open(game + '&look=crt'),
  title: await open(game),
};
await new Promise((r) => setTimeout(r, 2000));
for (const name of ['game', 'crt']) await pages[name].page.keyboard.press('Space');
await new Promise((r) => setTimeout(r, 1000));

const own = async (name) => pages[name].page.evaluate(() => ({ busy: window.zapnikStats.busyMs, frames: window.zapnikModule._page_frames() }));
const start = {}, startOwn = {};
for (const name of Object.keys(pages)) start[name] = cpu(tree(pages[name].pid));
for (const name of ['game', 'crt']) startOwn[name] = await own(name);
const t0 = performance.now();
await new Promise((r) => setTimeout(r, seconds * 1000));
const wall = (performance.now() - t0) / 1000;

const share = {};
for (const [name, p] of Object.entries(pages)) {
  let used = 0;
  for (const [pid, t] of cpu(tree(p.pid))) if (start[name].has(pid)) used += t - start[name].get(pid);
  share[name] = 100 * used / wall;
}
const frameMs = {};
for (const name of ['game', 'crt']) {
  const end = await own(name);
  frameMs[name] = (end.busy - startOwn[name].busy) / (end.frames - startOwn[name].frames);
}
const canvas = await pages.game.page.evaluate(() => `${document.getElementById('screen').width}x${document.getElementById('screen').height}`);
for (const p of Object.values(pages)) await p.browser.close();
site.server.close();
bench.server.close();

const ratio = share.game / share.reference;
console.log(`all of Chromium over ${seconds} s, canvas ${canvas}, % of a core:`);
console.log(`  the page in play         ${share.game.toFixed(1)} %`);
console.log(`  the reference page       ${share.reference.toFixed(1)} %`);
console.log(`  the page in the CRT look ${share.crt.toFixed(1)} % (${(share.crt / share.game).toFixed(2)}x the sharp look)`);
console.log(`  the page at its title    ${share.title.toFixed(1)} %`);
console.log(`the page / the reference: ${ratio.toFixed(2)}x (at most 1.2x)`);
console.log(`the page's own main-thread time a frame: ${frameMs.game.toFixed(3)} ms sharp (at most 0.5 ms), ${frameMs.crt.toFixed(3)} ms in the CRT look`);
process.exit(ratio <= 1.2 && frameMs.game < 0.5 ? 0 : 1);
