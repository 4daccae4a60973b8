// The page's audits: axe-core at the title, in play and at the end, on a desktop, a phone and
// embedded (with the layout shift measured there too), and Lighthouse's mobile and desktop
// presets for the page and the embed,
// which must give 100 in accessibility, best practices and SEO and 95 or more in
// performance. Lighthouse 12 has no installability audit: the offline test asks Chrome's
// own check (Page.getInstallabilityErrors), the one that audit used.
import fs from 'node:fs';
import { createRequire } from 'node:module';
import * as chromeLauncher from 'chrome-launcher';
import lighthouse from 'lighthouse';
import desktopConfig from 'lighthouse/core/config/desktop-config.js';
import { chromium } from 'playwright-core';
import { atTitle, check, ended, env, figure, findChromium, test } from './harness.mjs';

const require = createRequire(import.meta.url);
const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
const lighthouseVersion = require('lighthouse/package.json').version;

// Where the page is audited: on a desktop and a phone, and embedded (?embed=1) in a frame of 640 x 480.
const devices = {
  desktop: { viewport: { width: 1280, height: 720 } },
  phone: { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  'embedded, 640 x 480': { viewport: { width: 640, height: 480 }, query: '&embed=1' },
};

async function violations(page) {
  await page.addScriptTag({ content: axeSource });
  const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
  return result.violations.map((v) => `${v.id} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`);
}

// One Lighthouse run of the preset in a Chromium of its own.
async function audit(url, preset) {
  const flags = ['--headless=new', '--disable-gpu', '--no-first-run', '--disable-dev-shm-usage'];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  const chrome = await chromeLauncher.launch({ chromePath: findChromium(), chromeFlags: flags });
  try {
    const { lhr } = await lighthouse(url, {
      port: chrome.port, output: 'json', logLevel: 'error',
      onlyCategories: ['performance', 'accessibility', 'best-practices', 'seo'],
    }, preset === 'desktop' ? desktopConfig : undefined);
    return lhr;
  } finally {
    await chrome.kill();
  }
}

const score = (lhr, category) => (lhr.categories[category].score === null ? null : Math.round(lhr.categories[category].score * 100));

// The audits that cost a category points, for the failure's message.
function losses(lhr, category) {
  return lhr.categories[category].auditRefs
    .filter((ref) => ref.weight > 0 && lhr.audits[ref.id].score !== null && lhr.audits[ref.id].score < 1)
    .map((ref) => `${ref.id} ${lhr.audits[ref.id].displayValue || lhr.audits[ref.id].score}`).join(', ');
}

export async function run() {
  const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args: ['--disable-gpu'] });
  try {
    for (const [name, { query = '', ...device }] of Object.entries(devices)) {
      const context = await browser.newContext(device);
      try {
        await test(`axe-core finds nothing at the title, in play and at the end, and nothing moves as the page loads (${name})`, async (page) => {
          await page.addInitScript(() => {
            window.zapnikShift = 0;
            new PerformanceObserver((list) => {
              for (const entry of list.getEntries()) if (!entry.hadRecentInput) window.zapnikShift += entry.value;
            }).observe({ type: 'layout-shift', buffered: true });
          });
          await page.goto(env.base + '?sound=off' + query);
          await atTitle(page);
          await page.waitForTimeout(1000);
          const shift = await page.evaluate(() => window.zapnikShift);
          figure(`layout shift while the page loads (${name}): ${shift.toFixed(4)}`);
          check(shift < 0.02, `the layout shifts by ${shift.toFixed(4)}`);
          const found = { title: await violations(page) };
          await page.focus('#screen');
          await page.keyboard.press('Space');
          await page.waitForFunction(() => window.zapnikModule._page_frames() > 30);
          found.play = await violations(page);
          await page.keyboard.press('q');
          await ended(page);
          found.end = await violations(page);
          const all = Object.entries(found).filter(([, v]) => v.length).map(([when, v]) => `${when}: ${v.join('; ')}`);
          check(all.length === 0, all.join(' | '));
        }, context);
      } finally {
        await context.close();
      }
    }
  } finally {
    await browser.close();
  }

  for (const [shown, address] of [['the page', env.base], ['the embed', env.base + '?embed=1']]) for (const preset of ['mobile', 'desktop']) {
    await test(`Lighthouse ${lighthouseVersion} (${shown}, ${preset}): 100 in accessibility, best practices and SEO, 95 or more in performance`, async () => {
      // Performance varies from run to run: two more when the first falls short, and the median.
      const runs = [await audit(address, preset)];
      if (!runs[0].runtimeError && score(runs[0], 'performance') < 95) runs.push(await audit(address, preset), await audit(address, preset));
      for (const lhr of runs) check(!lhr.runtimeError, `Lighthouse failed: ${lhr.runtimeError && lhr.runtimeError.message}`);
      const first = runs[0];
      for (const category of ['performance', 'accessibility', 'best-practices', 'seo'])
        check(score(first, category) !== null, `no ${category} score from Lighthouse ${first.lighthouseVersion} with ${first.environment.hostUserAgent}`);
      const performance = runs.map((lhr) => score(lhr, 'performance')).sort((a, b) => a - b)[Math.floor(runs.length / 2)];
      const metric = (id) => first.audits[id].displayValue;
      figure(`Lighthouse ${first.lighthouseVersion} ${shown}, ${preset}: performance ${performance}` +
             (runs.length > 1 ? ` (median of ${runs.map((lhr) => score(lhr, 'performance')).join(', ')})` : '') +
             ` (LCP ${metric('largest-contentful-paint')}, CLS ${metric('cumulative-layout-shift')}, TBT ${metric('total-blocking-time')}),` +
             ` accessibility ${score(first, 'accessibility')}, best practices ${score(first, 'best-practices')}, SEO ${score(first, 'seo')}`);
      for (const category of ['accessibility', 'best-practices', 'seo'])
        check(score(first, category) === 100, `${category} ${score(first, category)}: ${losses(first, category)}`);
      check(performance >= 95, `performance ${performance}: ${losses(runs[0], 'performance')}`);
    });
  }
}
