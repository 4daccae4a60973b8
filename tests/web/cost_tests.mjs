// What the page costs the browser: no loop while nothing moves (the title, the last screen,
// a hidden page), and the page's own time a frame, in the sharp and the CRT look. The
// browser's whole cost beside a reference page is measured by bench/web_cost.mjs.
import { atTitle, check, ended, env, figure, frames, query, stats, test } from './harness.mjs';

// Turns given to the browser, writes to the canvas and frames over ms of waiting.
async function over(page, ms) {
  const a = await stats(page), fa = await frames(page);
  await page.waitForTimeout(ms);
  const b = await stats(page), fb = await frames(page);
  return { turns: b.turns - a.turns, writes: b.canvasWrites - a.canvasWrites, frames: fb - fa };
}

// The page's main-thread time a play frame, over n frames.
async function frameCost(page, n) {
  const a = { frames: await frames(page), busy: (await stats(page)).busyMs };
  await page.waitForFunction((from) => window.zapnikModule._page_frames() >= from, a.frames + n, { timeout: 60000 });
  const b = { frames: await frames(page), busy: (await stats(page)).busyMs };
  return (b.busy - a.busy) / (b.frames - a.frames);
}

export async function run() {
  await test('the title and the last screen run no loop, sound on; a hidden page does no frame work and goes on when shown', async (page) => {
    // Headless pages are never hidden: the test hides this one as the browser would.
    await page.addInitScript(() => {
      let hidden = false;
      Object.defineProperty(Document.prototype, 'hidden', { get: () => hidden, configurable: true });
      Object.defineProperty(Document.prototype, 'visibilityState', { get: () => (hidden ? 'hidden' : 'visible'), configurable: true });
      window.zapnikTestHide = (on) => { hidden = on; document.dispatchEvent(new Event('visibilitychange')); };
    });
    await page.goto(env.base + query({ time: 42, fps: 60 }));
    await atTitle(page);
    await page.keyboard.press('Space');
    await page.waitForFunction(() => window.zapnikModule._page_frames() > 30 && window.zapnikStats.audioPath !== null);
    await page.evaluate(() => window.zapnikTestHide(true));
    await page.waitForTimeout(50);
    const hidden = await over(page, 500);
    check(hidden.frames === 0 && hidden.writes === 0 && hidden.turns <= 1,
          `hidden: ${hidden.frames} frames, ${hidden.writes} canvas writes, ${hidden.turns} turns in 0.5 s`);
    await page.evaluate(() => window.zapnikTestHide(false));
    const shown = await over(page, 300);
    check(shown.frames > 5 && shown.writes > 0, `shown again: ${shown.frames} frames`);

    await page.keyboard.press('q');
    await ended(page);
    await page.waitForTimeout(100);
    const last = await over(page, 500);
    check(last.turns === 0 && last.writes === 0, `at the last screen: ${last.turns} turns, ${last.writes} canvas writes in 0.5 s`);

    // The next run's title, with the sound running all along.
    await page.keyboard.press('Space');
    await page.waitForFunction(() => window.zapnikStats.runs === 2 && document.getElementById('output').textContent.includes('exit!'));
    await page.waitForTimeout(100);
    const title = await over(page, 1000);
    check(title.turns <= 2 && title.writes === 0, `at the title: ${title.turns} turns and ${title.writes} canvas writes in 1 s`);
  });

  await test('the page\'s own time a frame, sharp and CRT', async (page) => {
    // The screen at 1280 x 960, where the CRT look has pixels to work on.
    await page.setViewportSize({ width: 1400, height: 1150 });
    const costs = {};
    for (const look of ['sharp', 'crt']) {
      await page.goto(env.base + query({ time: 42, sound: 'off', look }));
      await atTitle(page);
      await page.keyboard.press('Space');
      await page.waitForFunction(() => window.zapnikModule._page_frames() > 30);
      costs[look] = await frameCost(page, 300);
      check(costs[look] > 0, `no time measured for ${look}`);
    }
    const size = await page.evaluate(() => [document.getElementById('screen').width, document.getElementById('screen').height]);
    figure(`the page's main-thread time a play frame at ${size.join('x')}: ${costs.sharp.toFixed(3)} ms sharp, ` +
           `${costs.crt.toFixed(3)} ms in the CRT look (${(costs.crt / costs.sharp).toFixed(1)}x)`);
  });
}
