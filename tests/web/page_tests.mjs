// The page's first tests: the title and play as the native program shows them, its
// buttons and keys, its kept choices, its outputs against the native program's, a phone,
// bad settings, and its measured figures.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { decodeIndexedPng, findTones, shownOutput, wavSamples } from './files.mjs';
import { atTitle, canvasPixels, check, downloaded, ended, env, figure, frames, output, query, runNative, stats, test,
         textGrey } from './harness.mjs';

export async function run() {
  await test('the title shows in #output and on the canvas; a key starts play; the scene is the native one', async (page) => {
    const settings = { time: 42, sound: 'off' };
    await page.goto(env.base + query(settings));
    await page.waitForFunction(() => document.getElementById('output').textContent.includes('Press any key to exit!'));
    check((await output(page)).includes('Zapnik  Version 1.0'), 'no title in #output');
    // The title's three lines on the text screen: text rows 2 to 4 have grey pixels, row 10 none.
    const title = await canvasPixels(page, 640, 400);
    const greyIn = (row) => {
      let n = 0;
      for (let y = row * 16; y < row * 16 + 16; y++)
        for (let x = 0; x < 640; x++) if (title[(y * 640 + x) * 3] === textGrey[0] && title[(y * 640 + x) * 3 + 2] === textGrey[2]) n++;
      return n;
    };
    check(greyIn(2) > 100 && greyIn(3) > 100 && greyIn(4) > 100, 'the title is not on the canvas');
    check(greyIn(10) === 0, 'text where the title has none');
    const first = (await stats(page)).firstPictureMs;
    figure(`first picture (the title) ${first.toFixed(0)} ms after the page began loading`);

    await page.keyboard.press('Space');
    await page.waitForFunction(() => window.zapnikModule._page_frames() > 90, null, { timeout: 20000 });
    const shown = await canvasPixels(page, 640, 480);
    const native = runNative({ ...settings, clock: 'virtual', keys: '0:32 90:113', snapshot: path.join(env.work, 'scene.png') });
    check(native.status === 0, 'the native run failed: ' + native.stderr);
    const snap = decodeIndexedPng(fs.readFileSync(path.join(env.work, 'scene.png')));
    let same = 0;
    for (let i = 0; i < 640 * 480; i++) {
      const c = snap.palette[snap.pixels[i]];
      if (c[0] === shown[i * 3] && c[1] === shown[i * 3 + 1] && c[2] === shown[i * 3 + 2]) same++;
    }
    const share = same / (640 * 480);
    figure(`play canvas equal to the native snapshot: ${(share * 100).toFixed(2)} % of pixels`);
    check(share >= 0.95, `only ${(share * 100).toFixed(2)} % of the canvas equals the native snapshot`);
  });

  await test('the screenshot button downloads the picture as shown', async (page, downloads) => {
    await page.goto(env.base + query({ sound: 'off' }));
    await page.waitForFunction(() => document.getElementById('output').textContent.includes('exit!'));
    await page.click('#screenshot');
    const files = await downloaded(downloads, ['zapnik-001.png']);
    const png = files['zapnik-001.png'];
    const size = await page.evaluate(() => [document.getElementById('screen').width, document.getElementById('screen').height]);
    check(png.toString('latin1', 1, 4) === 'PNG', 'not a PNG file');
    check(png.readUInt32BE(16) === size[0] && png.readUInt32BE(20) === size[1], 'not the size shown');
    check(size[0] * 3 === size[1] * 4, 'the canvas is not 4:3');
    await page.keyboard.press('Control+F5');  // as the window's Ctrl+F5, where the browser leaves it to the page
    await downloaded(downloads, ['zapnik-002.png']);
    check((await stats(page)).runs === 1 && (await page.evaluate(() => window.zapnikModule._page_frames())) === 0,
          'Ctrl+F5 reached the program');
  });

  await test('without an AudioWorklet the sound goes through a ScriptProcessor', async (page) => {
    await page.addInitScript(() => {
      Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet', { get: () => undefined });
    });
    await page.goto(env.base + query({ time: 42 }));
    await page.waitForFunction(() => document.getElementById('output').textContent.includes('exit!'));
    await page.keyboard.press('Space');
    await page.waitForFunction(() => window.zapnikStats.audioPushes > 20, null, { timeout: 10000 });
    check((await stats(page)).audioPath === 'script processor', 'the sound went through ' + (await stats(page)).audioPath);
  });

  // The Pause key, or the Pause button (whose second click is a key the hold throws away).
  for (const [how, hold, release] of [
    ['the Pause key', (page) => page.keyboard.press('Pause'), (page) => page.keyboard.press('q')],
    ['the Pause button', (page) => page.click('#pause'), (page) => page.click('#pause')],
  ]) {
    await test(`${how} holds the program until a key, which is thrown away; nothing is drawn meanwhile`, async (page) => {
      await page.goto(env.base + query({ time: 42, sound: 'off' }));
      await page.waitForFunction(() => document.getElementById('output').textContent.includes('exit!'));
      await page.keyboard.press('Space');
      await page.waitForFunction(() => window.zapnikModule._page_frames() > 10);
      await hold(page);
      await page.waitForFunction(() => document.title === 'Zapnik \u2014 Paused');
      check(await page.isVisible('#paused'), 'no line says the program is held');
      check((await page.textContent('#pause')) === 'Paused' && (await page.getAttribute('#pause', 'aria-pressed')) === 'true',
            'the Pause button does not say the program is held');
      const held = await frames(page);
      const before = await stats(page);
      await page.waitForTimeout(300);
      const after = await stats(page);
      check((await frames(page)) === held, 'frames ran while held');
      check(after.canvasWrites === before.canvasWrites, `${after.canvasWrites - before.canvasWrites} writes to the canvas while held`);
      check(after.turns - before.turns <= 2, `${after.turns - before.turns} turns while held`);
      await release(page);  // ends the hold only
      await page.waitForFunction((n) => window.zapnikModule._page_frames() > n + 10, held);
      check((await page.title()) === 'Zapnik' && !(await page.isVisible('#paused')), 'still held');
      check((await page.textContent('#pause')) === 'Pause', 'the Pause button still says Paused');
      check((await stats(page)).exitStatus === null, 'the key that ended the hold ended play');
    });
  }

  await test('the page keeps its volume and sound switch; the address beats them', async (page, downloads) => {
    const run = async (address, name) => {
      await page.goto(env.base + query({ clock: 'virtual', time: 7, keys: '0:32 600:113', wav: name, ...address }));
      return wavSamples((await downloaded(downloads, [name]))[name]).data;
    };
    const native = (volume) => {
      const file = path.join(env.work, `volume-${volume}.wav`);
      runNative({ clock: 'virtual', time: 7, keys: '0:32 600:113', volume, wav: file });
      return wavSamples(fs.readFileSync(file)).data;
    };
    try {
      await page.goto(env.base + query({ sound: 'off' }));
      await page.$eval('#volume', (slider) => { slider.value = '20'; slider.dispatchEvent(new Event('input')); });
      check((await run({}, 'kept.wav')).equals(native(20)), 'the kept volume did not reach the next run');
      check((await page.inputValue('#volume')) === '20', 'the slider does not show the kept volume');
      check((await run({ volume: 70 }, 'given.wav')).equals(native(70)), 'the address did not beat the kept volume');

      await page.goto(env.base);
      check((await page.textContent('#sound')) === 'Sound on', 'sound starts off');
      await page.click('#sound');
      await page.reload();
      await page.waitForFunction(() => document.getElementById('output').textContent.includes('exit!'));
      check((await page.textContent('#sound')) === 'Sound off', 'the sound switch was not kept');
      await page.keyboard.press('Space');
      await page.waitForTimeout(300);
      check((await stats(page)).audioPushes === 0, 'sound played though switched off');
    } finally {
      await page.evaluate(() => localStorage.clear());
    }
  });

  await test('the look button and Ctrl+F7 change the canvas\'s look, which the page keeps', async (page) => {
    const picture = async () => (await canvasPixels(page, 640, 480)).toString('base64');
    try {
      await page.goto(env.base + query({ look: 'crt', sound: 'off' }));
      await page.waitForFunction(() => document.getElementById('output').textContent.includes('exit!'));
      check((await page.textContent('#look')) === 'Look: crt', 'the button shows ' + (await page.textContent('#look')));
      const crt = await picture();
      await page.click('#look');
      await page.waitForFunction(() => document.getElementById('look').textContent === 'Look: crt-green');
      check((await picture()) !== crt, 'the canvas did not change its look');
      await page.keyboard.press('Control+F7');
      await page.waitForFunction(() => document.getElementById('look').textContent === 'Look: crt-amber');
      check((await page.evaluate(() => window.zapnikModule._page_frames())) === 0 &&
            (await output(page)).endsWith('exit!'), 'Ctrl+F7 reached the program');
      await page.goto(env.base + query({ sound: 'off' }));
      await page.waitForFunction(() => document.getElementById('output').textContent.includes('exit!'));
      check((await page.textContent('#look')) === 'Look: crt-amber', 'the look was not kept: ' + (await page.textContent('#look')));
      await page.goto(env.base + query({ look: 'sharp', sound: 'off' }));
      await page.waitForFunction(() => document.getElementById('output').textContent.includes('exit!'));
      check((await page.textContent('#look')) === 'Look: sharp', 'the address did not beat the kept look');
    } finally {
      await page.evaluate(() => localStorage.clear());
    }
  });

  await test('a run that never waits leaves the page responsive', async (page) => {
    await page.addInitScript(() => {
      window.ticks = 0;
      setInterval(() => { window.ticks++; }, 20);
    });
    await page.goto(env.base + query({ clock: 'virtual', fps: 0, keys: '0:32 40000:113' }));
    const started = Date.now();
    await ended(page);
    const seconds = (Date.now() - started) / 1000;
    const ticks = await page.evaluate(() => window.ticks);
    figure(`40,000 unpaced frames took ${seconds.toFixed(1)} s; the page's 20-ms timer ran ${ticks} times meanwhile`);
    check(seconds < 0.3 || ticks >= 5, 'the page was frozen while the program ran');
  });

  for (const [adapter, volume] of [['vga', 50], ['ega', 80], ['ega-200', 50]]) {
    await test(`${adapter}: the downloaded snapshot, WAV, trace and recorded run, and #output, equal the native run's`, async (page, downloads) => {
      const settings = { adapter, clock: 'virtual', time: 7, keys: '0:32 600:113', volume };
      const names = { snapshot: 'snap.png', wav: 'sound.wav', trace: 'trace.txt', record: 'run.txt' };
      await page.goto(env.base + query({ ...settings, ...names, bugs: 7 }));
      const files = await downloaded(downloads, Object.values(names));
      const native = runNative({ ...settings, snapshot: path.join(env.work, `${adapter}.png`), wav: path.join(env.work, `${adapter}.wav`),
                                 trace: path.join(env.work, `${adapter}.txt`), record: path.join(env.work, `${adapter}.run`) }, ['7']);
      check(native.status === 0, 'the native run failed: ' + native.stderr);

      const web = decodeIndexedPng(files['snap.png']);
      const own = decodeIndexedPng(fs.readFileSync(path.join(env.work, `${adapter}.png`)));
      check(web.width === own.width && web.height === own.height, `snapshot ${web.width}x${web.height}, native ${own.width}x${own.height}`);
      check(JSON.stringify(web.palette) === JSON.stringify(own.palette), 'the snapshots\' palettes differ');
      check(Buffer.from(web.pixels).equals(Buffer.from(own.pixels)), 'the snapshots\' pixels differ');
      const webSize = files['snap.png'].length, ownSize = fs.statSync(path.join(env.work, `${adapter}.png`)).size;
      figure(`${adapter} snapshot: ${webSize} bytes from the page, ${ownSize} natively (${(webSize / ownSize).toFixed(2)}x)`);
      check(webSize <= 1.5 * ownSize, `the page's snapshot is ${webSize} bytes, the native one ${ownSize}`);
      check(files['snap.png'][24] === 4, 'the page\'s snapshot is not 4-bit');

      const webWav = wavSamples(files['sound.wav']), ownWav = wavSamples(fs.readFileSync(path.join(env.work, `${adapter}.wav`)));
      check(webWav.format.equals(ownWav.format), 'the WAV formats differ');
      check(webWav.data.equals(ownWav.data), `the WAV samples differ (${webWav.data.length} and ${ownWav.data.length} bytes)`);
      check(ownWav.data.some((b) => b !== 0), 'the run made no sound to compare');

      const webTrace = files['trace.txt'].toString().split('\n');
      const ownTrace = fs.readFileSync(path.join(env.work, `${adapter}.txt`)).toString().split('\n');
      check(webTrace.length === ownTrace.length, `trace of ${webTrace.length} lines, native ${ownTrace.length}`);
      const differs = webTrace.findIndex((line, i) => line !== ownTrace[i]);
      check(differs < 0, `trace line ${differs + 1} differs: '${webTrace[differs]}', native '${ownTrace[differs]}'`);

      check(files['run.txt'].equals(fs.readFileSync(path.join(env.work, `${adapter}.run`))), 'the recorded runs differ');

      await ended(page);
      check((await output(page)) === shownOutput(native.stdout), 'the page\'s #output is not the native standard output');
      check((await page.isVisible('#end')) && (await page.textContent('#end')) === 'Press a key or tap to play again',
            'no line offering another run');
      const listed = await page.$$eval('#downloads a', (links) => links.map((a) => a.download));
      check(JSON.stringify(listed) === JSON.stringify(Object.values(names)), 'downloads listed: ' + listed.join(', '));
    });
  }

  await test('arrow keys give two codes; the page does not scroll; a key after the end plays again', async (page, downloads) => {
    await page.goto(env.base + query({ clock: 'virtual', trace: 'keys.txt' }));
    await page.evaluate(() => { document.body.style.height = '5000px'; });
    await page.waitForFunction(() => document.getElementById('output').textContent.includes('exit!'));
    await page.keyboard.press('ArrowUp');  // at the title: 0, then 72 waits and ends play
    const files = await downloaded(downloads, ['keys.txt']);
    const keys = files['keys.txt'].toString().split('\n').filter((l) => l.startsWith('getch'));
    check(JSON.stringify(keys) === JSON.stringify(['getch = 0', 'getch = 72']), 'getch gave ' + keys.join(', '));
    check((await page.evaluate(() => window.scrollY)) === 0, 'the page scrolled at the arrow key');
    await page.waitForFunction(() => window.zapnikStats.exitStatus !== null);
    await page.keyboard.press('Space');
    check((await page.evaluate(() => window.scrollY)) === 0, 'the page scrolled at the space bar');
    await page.waitForFunction(() => window.zapnikStats.runs === 2 && document.getElementById('output').textContent.includes('Version 1.0'));
    check(!(await page.isVisible('#end')), 'the end line stays in the new run');
  });

  await test('on a phone the canvas fills the width (on its side the height), the touch controls are below it, and "Tap to start" starts play', async (page, downloads) => {
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Emulation.setDeviceMetricsOverride', { width: 390, height: 844, deviceScaleFactor: 3, mobile: true });
    await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 });
    const tapAt = async (box) => {
      const at = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [at] });
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    };
    await page.goto(env.base + query({ clock: 'virtual', trace: 'tap.txt', record: 'tap.run', keys: '50:113' }));
    await page.waitForFunction(() => document.getElementById('output').textContent.includes('exit!'));
    const box = await page.locator('#screen').boundingBox();
    check(Math.abs(box.width - 390) < 1 && Math.abs(box.height - 292.5) < 1, `the canvas is ${box.width}x${box.height}`);
    check(box.y < 1, `the canvas starts ${box.y} px down`);
    // Every control of the bar, and Tap to start, below the picture, inside the width, large.
    const controls = ['#tap-start', '#key', '#pause', '#sound', '#look', '#bugs', '#fullscreen'];
    for (const control of controls) {
      const c = await page.locator(control).boundingBox();
      check(c, `${control} is not shown`);
      check(c.y >= box.y + box.height && c.x >= 0 && c.x + c.width <= 390, `${control} at ${JSON.stringify(c)}, over or beside the picture`);
      check(c.height >= 44, `${control} is ${c.height} px high`);
    }
    await tapAt(await page.locator('#tap-start').boundingBox());
    const files = await downloaded(downloads, ['tap.txt', 'tap.run']);
    const lines = files['tap.txt'].toString().split('\n');
    check(lines.find((l) => l.startsWith('getch')) === 'getch = 32', 'the tap gave ' + lines.find((l) => l.startsWith('getch')));
    check(lines.filter((l) => l.startsWith('kbhit')).length === 50, 'play did not run its 50 frames');
    check((await output(page)).includes('You fried'), 'no score');
    check(!/^argument/m.test(files['tap.run'].toString()), 'an argument without a choice of bugs');

    // The bugs chooser sets the next run's argument; a tap on the screen starts that run.
    await page.selectOption('#bugs', '3');
    check(new URL(page.url()).searchParams.get('bugs') === '3', 'the address does not say bugs=3: ' + page.url());
    const from = downloads.length;
    await tapAt(box);
    await page.waitForFunction(() => window.zapnikStats.runs === 2 && document.getElementById('output').textContent.includes('exit!'));
    await tapAt(box);
    const next = await downloaded(downloads, ['tap.run'], from);
    check(/^argument 3$/m.test(next['tap.run'].toString()), 'the next run\'s record: ' + next['tap.run'].toString().split('\n').filter((l) => !l.startsWith('#')).join(' | '));

    // On its side: the screen fills the phone's height, the controls below it.
    await cdp.send('Emulation.setDeviceMetricsOverride', { width: 844, height: 390, deviceScaleFactor: 3, mobile: true,
                                                           screenOrientation: { type: 'landscapePrimary', angle: 90 } });
    await page.goto(env.base + query({ sound: 'off' }));
    await page.waitForFunction(() => document.getElementById('output').textContent.includes('exit!'));
    const side = await page.locator('#screen').boundingBox();
    check(Math.abs(side.height - 390) < 1 && Math.abs(side.width - 520) < 1 && side.y < 1, `on its side the canvas is ${JSON.stringify(side)}`);
    check((await page.locator('#tap-start').boundingBox()).y >= 390, 'a control is over the picture on its side');
    await cdp.detach();
  });

  for (const [what, name, value] of [['a bad setting', 'fps', 'fast'], ['an output that cannot be made', 'trace', 'no/such/folder.txt']]) {
    await test(`${what} shows the native error in the page's words (${name}=) on the text screen and under it, and stops`, async (page) => {
      await page.goto(env.base + query({ [name]: value }));
      await ended(page);
      check((await stats(page)).exitStatus === 2, 'the status is not 2');
      const own = spawnSync(env.nativeProgram, ['--display=headless'],
                            { cwd: env.work, env: { ...process.env, ['ZAPNIK_' + name.toUpperCase()]: value } });
      const message = own.stderr.toString().trim();
      check(own.status === 2 && message.startsWith(`zapnik: ZAPNIK_${name.toUpperCase()}`), 'the native program said: ' + message);
      // The page's parameter for the program's variable, and the page's list for its --help.
      const words = message.replace('ZAPNIK_' + name.toUpperCase(), name + '=')
                           .replace(' (zapnik --help lists the options)', ' (Settings, under the screen, lists the address\'s settings)');
      check((await page.textContent('#messages')).trim() === words, 'the page said: ' + (await page.textContent('#messages')));
      // The text screen shows the same words: as many rows, the last as long.
      const screen = await canvasPixels(page, 640, 400);
      const lastCell = (row) => {
        for (let x = 639; x >= 0; x--)
          for (let y = row * 16; y < row * 16 + 16; y++) if (screen[(y * 640 + x) * 3] === textGrey[0]) return Math.floor(x / 8);
        return -1;
      };
      const rows = Math.ceil(words.length / 80);
      check(lastCell(rows - 1) === (words.length - 1) % 80 && lastCell(rows) === -1,
            `the text screen's message ends at row ${rows - 1}, cell ${lastCell(rows - 1)} (then ${lastCell(rows)}), not as ${words.length} characters do`);
      check(!(await page.isVisible('#end')), 'a new run is offered');
    });
  }

  await test('the page names its own parameters: one it has not is said and left out; its list is the one it reads; opened as a file it says it must be served', async (page) => {
    await page.goto(env.base + '?bug=5&sound=off&utm_source=chat&fbclid=x1');
    await atTitle(page);
    const said = await page.textContent('#messages');
    check(said === 'zapnik: the address\'s bug= is not a setting of this page, and is left out (Settings, under the screen, lists the address\'s settings)\n',
          'the page said: ' + said);
    const listed = await page.$$eval('#settings dt', (items) => items.map((i) => i.textContent.split('=')[0]));
    const read = await page.evaluate(() => window.ZapnikSettings.names);
    check(JSON.stringify(listed) === JSON.stringify(read), `the list gives ${listed.join(', ')}; the page reads ${read.join(', ')}`);
    await page.click('#copy-link');
    const link = new URL(await page.inputValue('#share-link'));
    check(link.search === '?sound=off', 'Copy link gave ' + link);

    await page.goto(pathToFileURL(path.join(env.siteDir, 'index.html')).href + '?sound=off');
    await page.waitForFunction(() => document.getElementById('messages').textContent !== '', null, { timeout: 10000 });
    const served = await page.textContent('#messages');
    check(served.startsWith('This page must be served by a web server') && served.includes('scripts/web serve'), 'from a file the page said: ' + served);
  });

  for (const file of ['zapnik.wasm', 'zapnik.data']) {
    await test(`a page whose ${file} does not come says so on the page`, async (page) => {
      await page.route('**/' + file, (route) => route.fulfill({ status: 404, body: 'not found' }));
      await page.goto(env.base + query({ sound: 'off' }));
      await page.waitForFunction(() => document.getElementById('messages').textContent !== '', null, { timeout: 10000 });
      const said = await page.textContent('#messages');
      check(said === `The game did not load: ${file} did not come (HTTP 404). Reload the page; if that does not help, the server lacks the file.\n`,
            'the page said: ' + said);
    }, env.context, { allowPageErrors: true });  // the runtime's own throw is what the page answers
  }

  await test('measures: the site\'s size, a play frame\'s main-thread time, the sound\'s delay; blips last 1 ms', async (page, downloads) => {
    let bytes = 0, compressed = 0;
    for (const name of fs.readdirSync(env.siteDir).filter((n) => !n.endsWith('.gz'))) {
      const file = path.join(env.siteDir, name);
      bytes += fs.statSync(file).size;
      compressed += fs.statSync(fs.existsSync(file + '.gz') ? file + '.gz' : file).size;
    }
    figure(`whole site ${(bytes / 1024).toFixed(0)} KiB (${bytes} bytes), ${(compressed / 1024).toFixed(0)} KiB sent compressed`);
    // The whole site, as the service worker keeps it for offline play: the program, the
    // picture tool and the video's muxer (69 KB, loaded only for a first video) among it.
    check(bytes < 1.125 * 1024 * 1024, 'the site is over 1.125 MiB');
    await page.goto(env.base + query({ time: 42, wav: 'live.wav' }));
    await page.waitForFunction(() => document.getElementById('output').textContent.includes('exit!'));
    await page.waitForTimeout(100);
    check(await page.isVisible('#sound-note'), 'no note that sound starts at the first key');
    await page.keyboard.press('Space');
    await page.waitForFunction(() => window.zapnikModule._page_frames() > 30);
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Performance.enable');
    const taskSeconds = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
    const a = { frames: await frames(page), busy: (await stats(page)).busyMs, tasks: await taskSeconds(), at: Date.now() };
    await page.waitForFunction((from) => window.zapnikModule._page_frames() >= from + 600, a.frames, { timeout: 60000 });
    const b = { frames: await frames(page), busy: (await stats(page)).busyMs, tasks: await taskSeconds(), at: Date.now() };
    await cdp.detach();
    figure(`a play frame at 60 fps: ${((b.busy - a.busy) / (b.frames - a.frames)).toFixed(3)} ms of main-thread time (over ${b.frames - a.frames} frames)`);
    figure(`the page's main thread busy ${((b.tasks - a.tasks) * 1000 / (b.at - a.at) * 100).toFixed(1)} % of the time during play, waits and sound included`);
    const s = await stats(page);
    const queued = await page.evaluate(() => window.zapnikModule._page_speaker_delay_ms());
    const latency = (v) => v === null ? 'unknown' : (v * 1000).toFixed(1) + ' ms';
    figure(`sound: ${queued} ms from a sound call to the page's output by design; WebAudio's own ` +
                 `${latency(s.audioBaseLatency)} more, then the output device's ${latency(s.audioOutputLatency)}`);
    check(s.audioPushes > 0, 'no sound reached the page after the first key');
    check(s.audioPath === 'worklet', 'the sound went through ' + s.audioPath);
    check(s.audioLoudPushes > 0, 'the chirps of fried bugs did not reach the page');

    // With the real clock the page's delays end on time: each blip of a chirp lasts 1 ms
    // (48 samples, give or take the edges' ringing), 11 ms after the one before.
    await page.keyboard.press('q');
    const files = await downloaded(downloads, ['live.wav']);
    const tones = findTones(wavSamples(files['live.wav']).data).filter(([a, b]) => b - a < 480);  // not the bell
    check(tones.length >= 24, `only ${tones.length} blips in the recording`);
    const lengths = tones.map(([a, b]) => b - a);
    const good = lengths.filter((n) => n >= 44 && n <= 52).length;
    const spacing = tones.slice(1).map(([a], i) => a - tones[i][0]).filter((d) => d < 1000);
    const onTime = spacing.filter((d) => Math.abs(d - 528) <= 48).length;
    figure(`real clock: ${good} of ${tones.length} blips last 1 ms; ${onTime} of ${spacing.length} follow 11 ms after the one before`);
    // A delay that a busy machine ends more than 10 ms late may stretch one blip; most must be right.
    check(good >= tones.length * 0.9, 'blips of ' + [...new Set(lengths)].join(', ') + ' samples');
    check(onTime >= spacing.length * 0.9, 'blips off their 11-ms pace');
    check(!(await page.isVisible('#sound-note')), 'the sound note stays after the first key');
  });
}
