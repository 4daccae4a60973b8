// Game controllers in the page: a scripted navigator.getGamepads stands for a pad. A button
// starts play and ends it as a key does; the pads are read only while one is connected, so
// a page without one does no work for them.
import { check, env, query, test } from './harness.mjs';

// A pad of 17 buttons whose buttons the test presses, and how often the page read the pads.
function scriptedPad() {
  window.padReads = 0;
  window.pad = { index: 0, id: 'scripted', connected: true, buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
  window.padConnected = false;
  Object.defineProperty(Navigator.prototype, 'getGamepads', {
    value: () => { window.padReads++; return window.padConnected ? [window.pad] : []; },
  });
  window.plugPad = (on) => {
    window.padConnected = on;
    window.dispatchEvent(new Event(on ? 'gamepadconnected' : 'gamepaddisconnected'));
  };
  window.pressPad = (button, on) => { window.pad.buttons[button] = { pressed: on, value: on ? 1 : 0 }; };
}

const reads = (page) => page.evaluate(() => window.padReads);
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function run() {
  await test('a controller\'s button starts play and ends it, as a key does', async (page) => {
    await page.addInitScript(scriptedPad);
    await page.goto(env.base + query({ time: 42, sound: 'off' }));
    await page.waitForFunction(() => document.getElementById('output').textContent.includes('Press any key to exit!'));
    // Held while it is plugged in: no press.
    await page.evaluate(() => { window.pressPad(3, true); window.plugPad(true); });
    await pause(300);
    check((await page.evaluate(() => window.zapnikModule._page_frames())) === 0, 'a button held as the pad came started play');
    await page.evaluate(() => window.pressPad(3, false));
    await pause(100);
    await page.evaluate(() => window.pressPad(0, true));
    await page.waitForFunction(() => window.zapnikModule._page_frames() > 30, null, { timeout: 20000 });
    await page.evaluate(() => window.pressPad(0, false));
    await pause(100);
    await page.evaluate(() => window.pressPad(9, true));  // Start, say
    await page.waitForFunction(() => document.getElementById('output').textContent.includes('You fried'), null, { timeout: 20000 });
  });

  await test('the pads are read only while one is connected', async (page) => {
    await page.addInitScript(scriptedPad);
    await page.goto(env.base + query({ sound: 'off' }));
    await page.waitForFunction(() => document.getElementById('output').textContent.includes('exit!'));
    const idle = await reads(page);
    await pause(500);
    check((await reads(page)) === idle && idle <= 1, `the pads were read ${await reads(page)} times with none connected`);
    await page.evaluate(() => window.plugPad(true));
    await pause(500);
    const connected = (await reads(page)) - idle;
    check(connected >= 10, `the pads were read only ${connected} times in half a second with one connected`);
    await page.evaluate(() => window.plugPad(false));
    await pause(200);
    const after = await reads(page);
    await pause(500);
    check((await reads(page)) === after, 'the pads were still read once none was connected');
  });
}
