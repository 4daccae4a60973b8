// The README's pictures of the web page: in play on a desktop (1280 x 800, the keys shown on
// F1) and on a phone upright (390 x 844), as docs/web-desktop.png and docs/web-phone.png.
//   node tests/web/docs_pictures.mjs SITE_DIR OUT_DIR      (scripts/docs-web-pictures)
import { serveSite } from './static_server.mjs';
import { findChromium } from './harness.mjs';
import { chromium } from 'playwright-core';

const [siteDir, out] = process.argv.slice(2);
const { server, base } = await serveSite(siteDir);
const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args: ['--disable-gpu'] });
try {
  for (const [name, device] of [
    ['web-desktop', { viewport: { width: 1280, height: 800 } }],
    ['web-phone', { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true }],
  ]) {
    const context = await browser.newContext(device);
    const page = await context.newPage();
    await page.goto(base + '?sound=off&time=42');
    await page.waitForFunction(() => document.getElementById('output').textContent.includes('exit!'));
    await page.keyboard.press('Space');
    await page.waitForTimeout(2500);
    if (name === 'web-desktop') await page.keyboard.press('F1');
    await page.screenshot({ path: `${out}/${name}.png` });
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
}
