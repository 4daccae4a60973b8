// What the page's browser tests share: the site's address, the browser, the native program
// to compare with, a folder for files, and the small helpers that read the page.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

// Set by run.mjs: siteDir, nativeProgram, dataDir, base (the site's address), context (the
// browser's shared context), work (a folder removed at the end), figures (printed at the end).
export const env = { figures: [], passed: 0, failed: 0 };

export function findChromium() {
  if (process.env.ZAPNIK_CHROMIUM) return process.env.ZAPNIK_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error('no chromium on PATH (set ZAPNIK_CHROMIUM)');
}

// A browser with a fresh profile of its own (playwright adds --no-sandbox itself).
export function launch(profile, options = {}) {
  return chromium.launchPersistentContext(profile, {
    executablePath: findChromium(),
    headless: true,
    acceptDownloads: true,
    viewport: { width: 1280, height: 720 },
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
    ...options,
  });
}

// A folder of the test run's own, removed at the end.
export function workDir(name) {
  const dir = path.join(env.work, name);
  fs.mkdirSync(dir, { recursive: true });
  return dir;
}

// The native program, headless, in the data folder (or cwd): its standard output, error and status.
export function runNative(settings, args = [], cwd = env.dataDir) {
  const options = Object.entries(settings).map(([name, value]) => `--${name}=${value}`);
  const result = spawnSync(env.nativeProgram, ['--display=headless', ...options, ...args], { cwd, timeout: 60000 });
  return { stdout: result.stdout, stderr: result.stderr.toString(), status: result.status };
}

export function query(settings) {
  return '?' + Object.entries(settings).map(([k, v]) => `${k}=${encodeURIComponent(v)}`).join('&');
}

export function check(condition, what) {
  if (!condition) throw new Error(what);
}

export const figure = (text) => env.figures.push(text);

// ZAPNIK_WEB_TESTS: a pattern; only the tests whose names match it run (for working on a few).
const chosenTests = process.env.ZAPNIK_WEB_TESTS ? new RegExp(process.env.ZAPNIK_WEB_TESTS) : null;

// One test: a new page of the shared context (or of the context given), failing on any error
// the page throws (unless allowed: a test of what the page says about such an error).
export async function test(name, body, context = env.context, { allowPageErrors = false } = {}) {
  if (chosenTests && !chosenTests.test(name)) return;
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const downloads = [];
  page.on('download', (d) => downloads.push(d));
  try {
    await body(page, downloads);
    check(allowPageErrors || errors.length === 0, 'errors in the page: ' + errors.join('; '));
    env.passed++;
    console.log(`ok - ${name}`);
  } catch (e) {
    env.failed++;
    console.log(`FAILED - ${name}: ${e.message}`);
  } finally {
    await page.close();
  }
}

export const output = (page) => page.textContent('#output');
export const frames = (page) => page.evaluate(() => window.zapnikModule._page_frames ? window.zapnikModule._page_frames() : 0);
export const stats = (page) => page.evaluate(() => window.zapnikStats);
export const ended = (page) => page.waitForFunction(() => window.zapnikStats.exitStatus !== null, null, { timeout: 30000 });
export const atTitle = (page) => page.waitForFunction(() => document.getElementById('output').textContent.includes('Press any key to exit!'));

// The canvas's pixels, sampled back to w x h: [r, g, b] of each.
export async function canvasPixels(page, w, h) {
  const encoded = await page.evaluate(([w, h]) => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const out = new Uint8Array(w * h * 3);
    for (let y = 0; y < h; y++)
      for (let x = 0; x < w; x++) {
        const sx = Math.floor((x + 0.5) * c.width / w), sy = Math.floor((y + 0.5) * c.height / h);
        for (let k = 0; k < 3; k++) out[(y * w + x) * 3 + k] = d[(sy * c.width + sx) * 4 + k];
      }
    let s = '';
    for (let i = 0; i < out.length; i += 0x8000) s += String.fromCharCode.apply(null, out.subarray(i, i + 0x8000));
    return btoa(s);
  }, [w, h]);
  return Buffer.from(encoded, 'base64');
}

// The files the page offered when the program ended, by name (the last of each name).
export async function downloaded(downloads, names, from = 0, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  const offered = () => downloads.slice(from);
  while (Date.now() < deadline && !names.every((n) => offered().some((d) => d.suggestedFilename() === n)))
    await new Promise((r) => setTimeout(r, 100));
  const files = {};
  for (const name of names) {
    const d = offered().findLast((x) => x.suggestedFilename() === name);
    check(d, `no download of ${name}`);
    files[name] = fs.readFileSync(await d.path());
  }
  return files;
}

export const textGrey = [170, 170, 170];

export const tempRoot = () => fs.mkdtempSync(path.join(os.tmpdir(), 'zapnik-web-'));
