// The page as a web app: the keyboard and its focus, offline play and installing, runs
// shared as links, the player's own pictures, and downloads under any name.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib, { deflateSync, inflateSync } from 'node:zlib';
import { decodeIndexedPng, encodeIndexedPng, shownOutput } from './files.mjs';
import { atTitle, check, downloaded, ended, env, frames, launch, output, query, runNative, test, workDir } from './harness.mjs';
import { serveSite } from './static_server.mjs';

const source = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const withoutComments = (text) => text.split('\n').filter((line) => !line.startsWith('#')).join('\n');
const runFragment = (text) => '#run=' + deflateSync(withoutComments(text)).toString('base64url');
const fragmentText = (address) => inflateSync(Buffer.from(/#run=(.*)$/.exec(address)[1], 'base64url')).toString();
const focused = (page) => page.evaluate(() => document.activeElement.id || document.activeElement.tagName.toLowerCase());
const ringShown = (page) => page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle !== 'none');

export async function run() {
  await test('Tab goes from the screen through every control in order and back, each with a ring; Escape leaves the screen; F1 shows the keys; the game gets none of these', async (page, downloads) => {
    await page.goto(env.base + query({ sound: 'off', time: 42, trace: 'tab.txt' }));
    await atTitle(page);
    check((await focused(page)) === 'screen', 'the screen does not have the focus at load, ' + (await focused(page)) + ' has');
    const order = ['pause', 'sound', 'volume', 'look', 'bugs', 'fullscreen', 'screenshot', 'copy-link', 'embed', 'summary', 'summary',
                   'picture-backdrop', 'picture-bug', 'picture-fried', 'reset-pictures'];
    const went = [];
    for (const _ of order) {
      await page.keyboard.press('Tab');
      went.push(await focused(page));
      check(await ringShown(page), `${went.at(-1)} shows no focus ring`);
    }
    check(JSON.stringify(went) === JSON.stringify(order), 'Tab went ' + went.join(', '));
    const back = [];
    for (const _ of order) {
      await page.keyboard.press('Shift+Tab');
      back.push(await focused(page));
    }
    check(JSON.stringify(back) === JSON.stringify([...order.slice(0, -1).reverse(), 'screen']), 'Shift+Tab went ' + back.join(', '));
    check(await ringShown(page), 'the screen shows no focus ring');

    await page.keyboard.press('Escape');
    check((await focused(page)) === 'pause', 'Escape went to ' + (await focused(page)));
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('F1');
    check(await page.isVisible('#keys-overlay'), 'F1 shows no keys');
    check((await page.textContent('#keys-overlay')).includes('Ctrl+F7'), 'the keys shown lack Ctrl+F7');
    await page.keyboard.press('x');  // hides the keys, and only that
    check(!(await page.isVisible('#keys-overlay')), 'the next key leaves the keys shown');
    await page.waitForTimeout(100);
    check((await frames(page)) === 0 && (await output(page)).endsWith('exit!'), 'a key of these reached the program');

    await page.keyboard.press('Space');
    await page.waitForFunction(() => window.zapnikModule._page_frames() > 10);
    await page.keyboard.press('q');
    const keys = (await downloaded(downloads, ['tab.txt']))['tab.txt'].toString().split('\n').filter((l) => l.startsWith('getch'));
    check(keys[0] === 'getch = 32' && !keys.some((l) => /= (9|27|120)$/.test(l)), 'the program got ' + keys.join(', '));
    // The list under the screen: the page's keys of the table that the window shows on F1.
    const listed = await page.$$eval('#keys dt', (items) => items.map((i) => i.textContent));
    for (const key of ['any key', 'gamepad', 'Pause', 'Alt+Enter', 'Ctrl+F5', 'Ctrl+F7', 'F1', 'Tab, Esc'])
      check(listed.includes(key), `the page's list of keys lacks ${key}: ${listed.join(', ')}`);
    for (const key of ['Ctrl+F6', 'Ctrl+F8']) check(!listed.includes(key), `the page lists ${key}, which it has not`);
  });

  await test('after one visit the page plays offline; Chrome finds it installable; a new build replaces its cache', async () => {
    // A second build: the same site with one byte of the page changed, its service worker
    // made anew by the build's own script.
    const rebuilt = workDir('rebuilt');
    fs.cpSync(env.siteDir, rebuilt, { recursive: true });
    const finish = (dir) => spawnSync('cmake', [`-DSITE=${dir}`, `-DTEMPLATE=${source}/pc/backends/web/site/sw.js`,
                                                '-P', `${source}/pc/backends/web/finish_site.cmake`]);
    const cacheOf = (dir) => /const CACHE = '(zapnik-[0-9a-f]+)'/.exec(fs.readFileSync(path.join(dir, 'sw.js'), 'utf8'))[1];
    check(finish(rebuilt).status === 0, 'the site\'s last step failed on a copy');
    check(cacheOf(rebuilt) === cacheOf(env.siteDir), 'the same files give another cache name');
    fs.appendFileSync(path.join(rebuilt, 'index.html'), '\n');
    check(finish(rebuilt).status === 0, 'the site\'s last step failed on a changed copy');
    const oldCache = cacheOf(env.siteDir), newCache = cacheOf(rebuilt);
    check(newCache !== oldCache, 'a changed page keeps its cache name');

    let root = env.siteDir;
    const { server, base } = await serveSite(() => root);
    const profile = workDir('offline-profile');
    const context = await launch(profile);
    try {
      await test('(offline) the first visit keeps the site; offline, a reload plays', async (page) => {
        await page.goto(base + query({ sound: 'off' }));
        await atTitle(page);
        await page.evaluate(() => navigator.serviceWorker.ready);
        await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
        const cdp = await context.newCDPSession(page);
        const installable = await cdp.send('Page.getInstallabilityErrors');
        check(installable.installabilityErrors.length === 0, 'not installable: ' + JSON.stringify(installable.installabilityErrors));
        const manifest = await cdp.send('Page.getAppManifest');
        check(manifest.errors.length === 0, 'the manifest has errors: ' + JSON.stringify(manifest.errors));
        await cdp.detach();

        await context.setOffline(true);
        await page.reload();
        await atTitle(page);
        await page.keyboard.press('Space');
        await page.waitForFunction(() => window.zapnikModule._page_frames() > 30, null, { timeout: 10000 });
        const elsewhere = await page.evaluate(() => fetch('not-in-the-site.txt').then(() => 'served', () => 'failed'));
        check(elsewhere === 'failed', 'a file the site does not have was ' + elsewhere + ' offline: the network was up');
        await context.setOffline(false);

        root = rebuilt;
        await page.reload();
        await atTitle(page);
        const deadline = Date.now() + 15000;
        let caches = [];
        while (Date.now() < deadline) {
          caches = await page.evaluate(() => caches.keys());
          if (caches.length === 1 && caches[0] === newCache) break;
          await page.waitForTimeout(100);
        }
        check(caches.length === 1 && caches[0] === newCache, `caches after the new build: ${caches.join(', ')} (old ${oldCache}, new ${newCache})`);
      }, context);
    } finally {
      await context.close();
      server.close();
    }
  });

  await test('a shared run\'s address replays the run as the native replay does; the page\'s own links hold its settings and its run', async (page, downloads) => {
    const dir = workDir('shared');
    const settings = { clock: 'virtual', time: 7, keys: '0:32 600:113' };
    const recorded = runNative({ ...settings, record: path.join(dir, 'run.txt') }, ['7']);
    check(recorded.status === 0, 'the native run failed: ' + recorded.stderr);
    const runText = fs.readFileSync(path.join(dir, 'run.txt'), 'utf8');
    const replayed = runNative({ clock: 'virtual', replay: path.join(dir, 'run.txt'), trace: path.join(dir, 'replay.txt') });
    check(replayed.status === 0, 'the native replay failed: ' + replayed.stderr);

    await page.goto(env.base + query({ clock: 'virtual', trace: 'replay.txt' }) + runFragment(runText));
    await ended(page);
    const trace = (await downloaded(downloads, ['replay.txt']))['replay.txt'];
    check(trace.equals(fs.readFileSync(path.join(dir, 'replay.txt'))), 'the page\'s replay traced another run than the native replay');
    check((await output(page)) === shownOutput(replayed.stdout), 'the page\'s score is not the native replay\'s');
    check((await page.isVisible('#replaying')), 'the page does not say it replays a shared run');
    check(!page.url().includes('#'), 'the address keeps the run: ' + page.url());

    // The same run played in the page gives a link that holds the same recording.
    await page.goto(env.base + query({ ...settings, bugs: 7, trace: 'own.txt' }));
    await ended(page);
    await page.click('#share');
    await page.waitForFunction(() => document.getElementById('share-link').value !== '');
    const link = await page.inputValue('#share-link');
    check(fragmentText(link) === withoutComments(runText), 'the page\'s link holds ' + fragmentText(link));
    const params = new URL(link).searchParams;
    check(params.get('bugs') === '7' && params.get('time') === '7' && !params.has('trace'), 'the link\'s settings: ' + link);
    await page.click('#copy-link');
    await page.waitForFunction((l) => document.getElementById('share-link').value !== l, link);
    const settingsLink = await page.inputValue('#share-link');
    check(!settingsLink.includes('#') && new URL(settingsLink).searchParams.get('keys') === settings.keys, 'Copy link gave ' + settingsLink);

    // A run too long for an address says so and gives no link.
    let seed = 1;
    const noise = Array.from({ length: 9000 }, () => (seed = (Math.imul(seed, 1103515245) + 12345) >>> 0) >>> 24);
    const long = Buffer.from(noise).toString('base64url');  // compresses little
    await page.goto(env.base + query({ clock: 'virtual', keys: '0:32 5:113', bugs: long }));
    await ended(page);
    await page.click('#share');
    await page.waitForFunction(() => document.getElementById('share-note').textContent !== '');
    const note = await page.textContent('#share-note');
    check(/too long to share as a link \(\d+ KB\)/.test(note) && (await page.inputValue('#share-link')) === '', 'a long run gave: ' + note);
  });

  await test('a run shared from an address with settings replays as recorded from that address and from one that says otherwise; a run the program refuses is said on the page', async (page, downloads) => {
    const dir = workDir('shared-anywhere');
    const settings = { clock: 'virtual', time: 7, keys: '0:32 600:113' };
    check(runNative({ ...settings, record: path.join(dir, 'run.txt') }, ['9']).status === 0, 'the native run failed');
    const replayed = runNative({ clock: 'virtual', replay: path.join(dir, 'run.txt'), trace: path.join(dir, 'replay.txt') });
    check(replayed.status === 0, 'the native replay failed: ' + replayed.stderr);

    // Played from the address Copy link gives (its settings in the query), and shared.
    await page.goto(env.base + query({ ...settings, bugs: 9 }));
    await ended(page);
    await page.click('#share');
    await page.waitForFunction(() => document.getElementById('share-link').value !== '');
    const link = new URL(await page.inputValue('#share-link'));
    check(link.searchParams.get('bugs') === '9' && link.searchParams.get('keys') === settings.keys, 'the link\'s settings: ' + link);
    // The same run opened where the address gives other settings, one of them no setting at all.
    const other = new URL(link);
    for (const [name, value] of [['adapter', 'ega'], ['time', '5'], ['keys', 'none'], ['bugs', '3']]) other.searchParams.set(name, value);
    for (const address of [link, other]) {
      address.searchParams.set('trace', 'replay.txt');
      const from = downloads.length;
      await page.goto(address.href);
      await ended(page);
      const status = (await page.evaluate(() => window.zapnikStats.exitStatus));
      check(status === 0, `${address.search}: status ${status}, the page said: ${await page.textContent('#messages')}`);
      const trace = (await downloaded(downloads, ['replay.txt'], from))['replay.txt'];
      check(trace.equals(fs.readFileSync(path.join(dir, 'replay.txt'))), `${address.search}: the page replayed another run than the native replay`);
      check((await output(page)) === shownOutput(replayed.stdout), `${address.search}: the score is not the native replay's`);
    }

    // A run the program refuses is said on the page, in the page's words, and no replay is said to go on.
    await page.goto(env.base + query({ clock: 'virtual' }) + runFragment('zapnik-run 9\n'));
    await ended(page);
    const said = await page.textContent('#messages');
    check(said.startsWith('zapnik: the link\'s run, line 1: ') && !/ZAPNIK_|shared-run/.test(said), 'the page said: ' + said);
    check(!(await page.isVisible('#replaying')), 'the page says it replays a run it refused');
  });

  await test('a link whose run cannot be read says why on the page at once and plays anew: too large once inflated, not base64url, not deflate, cut short', async (page) => {
    // 1 GiB of zeros deflates to 1 MB: the link is 1.4 MB long.
    const zeros = zlib.createDeflate({ level: 9, strategy: zlib.constants.Z_RLE });
    const parts = [];
    zeros.on('data', (part) => parts.push(part));
    const mib = Buffer.alloc(1 << 20);
    for (let i = 0; i < 1024; i++) zeros.write(mib);
    zeros.end();
    await new Promise((done) => zeros.on('end', done));
    const real = runFragment('zapnik-run 2\ntime 7\nadapter vga\nkeys 0:32 60:113\nend 60 key\n');
    const cannot = 'This link\'s run cannot be read: ';
    for (const [fragment, why] of [
      ['#run=' + Buffer.concat(parts).toString('base64url'), 'it inflates to more than a recorded run can be (16 MiB).'],
      ['#run=abc$', 'the text after #run= is not base64url (letters, digits, - and _). Copy the whole link again.'],
      ['#run=A', 'the text after #run= is not base64url (letters, digits, - and _). Copy the whole link again.'],
      ['#run=' + Buffer.from('not deflated').toString('base64url'), 'it is not deflate data, or it was cut short. Copy the whole link again.'],
      [real.slice(0, '#run='.length + 4 * Math.floor((real.length - '#run='.length) / 4) - 8), 'it is not deflate data, or it was cut short. Copy the whole link again.'],
    ]) {
      await page.goto('about:blank');  // else only the fragment changes, and the page stays
      await page.goto(env.base + query({ sound: 'off' }) + fragment);
      await atTitle(page);
      const said = await page.textContent('#messages');
      check(said === cannot + why + '\n', `${fragment.slice(0, 30)}: the page said: ${said}`);
      check(!(await page.isVisible('#replaying')), `${fragment.slice(0, 30)}: a replay is said to go on`);
    }
  });

  await test('a bug picture dropped or chosen shows in the next run as the native program shows it; a bad one gets the tool\'s message; Reset brings back the built-in one', async (page, downloads) => {
    const dir = workDir('pictures');
    const tool = path.join(path.dirname(env.nativeProgram), 'zapnik-image');
    const bug = decodeIndexedPng(fs.readFileSync(path.join(source, 'art', 'bug.png')));
    const recoloured = encodeIndexedPng(bug.width, bug.height, bug.palette, bug.pixels.map((p) => (p === 11 ? 14 : p)));
    const tooMany = encodeIndexedPng(bug.width, bug.height, [...bug.palette, [1, 2, 3]], bug.pixels.map((p, i) => (i === 20 ? 16 : p)));
    // The native program with the same picture in its data folder, and the tool's own complaint.
    const data = workDir('pictures-data');
    fs.cpSync(env.dataDir, data, { recursive: true });
    fs.writeFileSync(path.join(dir, 'my-bug.png'), recoloured);
    check(spawnSync(tool, ['encode', path.join(dir, 'my-bug.png'), path.join(data, 'znk.002')]).status === 0, 'the native tool refused the picture');
    fs.writeFileSync(path.join(dir, 'bug.png'), tooMany);
    const refused = spawnSync(tool, ['encode', 'bug.png', 'out'], { cwd: dir });
    check(refused.status === 1, 'the native tool took a colour 16');
    const settings = { clock: 'virtual', time: 7, keys: '0:32 60:113' };
    const nativeSnapshot = (cwd, name) => {
      check(runNative({ ...settings, snapshot: path.join(dir, name) }, [], cwd).status === 0, 'the native run failed');
      return decodeIndexedPng(fs.readFileSync(path.join(dir, name))).pixels;
    };
    const builtIn = nativeSnapshot(env.dataDir, 'built-in.png'), own = nativeSnapshot(data, 'own.png');
    check(!Buffer.from(builtIn).equals(Buffer.from(own)), 'the recoloured bug does not show in the native snapshot');

    let from = 0;
    const nextSnapshot = async () => {
      const files = await downloaded(downloads, ['s.png'], from);
      from = downloads.length;
      return decodeIndexedPng(files['s.png']).pixels;
    };
    const playAgain = async () => {
      await page.focus('#screen');
      await page.keyboard.press('Space');
    };
    try {
      await page.goto(env.base + query({ ...settings, snapshot: 's.png' }));
      check(Buffer.from(await nextSnapshot()).equals(Buffer.from(builtIn)), 'the first run is not the built-in one');
      await page.setInputFiles('#picture-bug', { name: 'my-bug.png', mimeType: 'image/png', buffer: recoloured });
      await page.waitForFunction(() => document.getElementById('picture-note').textContent.includes('taken'));
      check((await page.textContent('#picture-note')).includes('is taken') && (await page.isVisible('#pictures-kept')),
            'the picture was not taken: ' + (await page.textContent('#picture-note')) + (await page.textContent('#picture-messages')));
      await playAgain();
      check(Buffer.from(await nextSnapshot()).equals(Buffer.from(own)), 'the next run does not show the picture as the native program does');

      // Dropped on the page, named as the bug's picture: the tool's complaint, word for word.
      await page.evaluate(([bytes]) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0))], 'bug.png', { type: 'image/png' }));
        document.getElementById('about').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
      }, [tooMany.toString('base64')]);
      await page.waitForFunction(() => document.getElementById('picture-note').textContent.includes('not taken'));
      check((await page.textContent('#picture-messages')) === refused.stderr.toString().trimEnd(),
            'the page said: ' + (await page.textContent('#picture-messages')) + ' | the tool: ' + refused.stderr);
      await playAgain();
      check(Buffer.from(await nextSnapshot()).equals(Buffer.from(own)), 'a refused picture changed the next run');

      await page.click('#reset-pictures');
      check(!(await page.isVisible('#pictures-kept')), 'the pictures are still said to be kept');
      await playAgain();
      check(Buffer.from(await nextSnapshot()).equals(Buffer.from(builtIn)), 'Reset pictures did not bring back the built-in bug');
    } finally {
      await page.evaluate(() => localStorage.clear());
    }
  });

  await test('a data file the picture tool refuses shows the tool\'s own words, as it writes them natively', async (page) => {
    const dir = workDir('refused-data');
    const tool = path.join(path.dirname(env.nativeProgram), 'zapnik-image');
    const wide = Buffer.alloc(4 + 10000);
    wide.writeUInt16LE(699, 0);  // 700 pixels wide, 2 high: it loads, but no backdrop is that wide
    wide.writeUInt16LE(1, 2);
    const bug = fs.readFileSync(path.join(env.dataDir, 'znk.002'));
    for (const [input, name, bytes, args] of [['#picture-backdrop', 'wide.001', wide, ['--backdrop']],
                                              ['#picture-bug', 'znk.002', bug.subarray(0, 50), []]]) {
      fs.writeFileSync(path.join(dir, name), bytes);
      const native = spawnSync(tool, ['info', ...args, name], { cwd: dir });
      check(native.status === 1, `the native tool took ${name}`);
      await page.goto('about:blank');
      await page.goto(env.base + query({ sound: 'off' }));
      await page.setInputFiles(input, { name, mimeType: 'application/octet-stream', buffer: bytes });
      await page.waitForFunction(() => document.getElementById('picture-note').textContent.includes('not taken'));
      const said = await page.textContent('#picture-messages');
      check(said === (native.stdout.toString() + native.stderr.toString()).trimEnd(), `${name}: the page said: ${said}`);
    }
  });

  await test('outputs with any Unicode name download under that name, unsafe characters replaced', async (page, downloads) => {
    const dir = workDir('names');
    const settings = { clock: 'virtual', time: 7, keys: '0:32 60:113' };
    await page.goto(env.base + query({ ...settings, wav: 'é.wav', trace: 'a:b?.txt' }));
    const files = await downloaded(downloads, ['é.wav', 'a_b_.txt']);
    check(runNative({ ...settings, wav: path.join(dir, 'w.wav'), trace: path.join(dir, 't.txt') }).status === 0, 'the native run failed');
    check(files['é.wav'].equals(fs.readFileSync(path.join(dir, 'w.wav'))), 'é.wav is not the native WAV');
    check(files['a_b_.txt'].equals(fs.readFileSync(path.join(dir, 't.txt'))), 'a_b_.txt is not the native trace');
    const listed = await page.$$eval('#downloads a', (links) => links.map((a) => a.download));
    check(JSON.stringify(listed) === JSON.stringify(['é.wav', 'a_b_.txt']), 'listed: ' + listed.join(', '));
  });
}
