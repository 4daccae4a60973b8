// The page in other places: what a shared link shows in chat programs and social sites (its
// preview tags and picture), and the page inside another one (?embed=1).
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { deflateSync } from 'node:zlib';
import { decodeIndexedPng, decodeRgbPng, shownOutput } from './files.mjs';
import { check, env, runNative, test, workDir } from './harness.mjs';
import { serveSite } from './static_server.mjs';

const source = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const runFragment = (text) => '#run=' + deflateSync(text.split('\n').filter((line) => !line.startsWith('#')).join('\n')).toString('base64url');

// The HTML that the page's Embed button gives, put in a page of another site (another
// server on this machine): the frame it makes there.
async function embedded(page) {
  await page.click('#embed');
  await page.waitForFunction(() => document.getElementById('share-link').value !== '');
  const code = await page.inputValue('#share-link');
  check(/^<iframe src="[^"]*(\?|&amp;)embed=1[^"]*" width="640" height="480" title="Zapnik" allow="fullscreen; autoplay" style="border: 0"><\/iframe>$/.test(code),
        'the Embed button gave ' + code);
  const html = `<!doctype html><html lang="en"><title>Another site</title><body style="margin: 8px">${code}</body></html>`;
  const server = http.createServer((request, response) => response.end(html));
  await new Promise((listening) => server.listen(0, '127.0.0.1', listening));
  try {
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
  } finally {
    server.close();
  }
  const frame = await (await page.waitForSelector('iframe')).contentFrame();
  await frame.waitForFunction(() => window.zapnikStats && window.zapnikStats.firstPictureMs !== null);
  return { frame, code };
}

// The page's <meta> tags by property or name, each given once: their content.
function metaTags(html) {
  const tags = {};
  for (const [tag] of html.matchAll(/<meta\b[^>]*>/g)) {
    const key = /\b(?:property|name)="([^"]+)"/.exec(tag);
    if (!key) continue;
    check(!(key[1] in tags), `${key[1]} is given twice`);
    tags[key[1]] = (/\bcontent="([^"]*)"/.exec(tag) || [null, null])[1];
  }
  return tags;
}

export async function run() {
  await test('link previews: the page carries its title, description, type and card; made for the site\'s address, a picture of play at 1200 x 630 that its server gives; without one, no tag that needs it', async () => {
    const ownHtml = fs.readFileSync(path.join(env.siteDir, 'index.html'), 'utf8');
    const own = metaTags(ownHtml);
    for (const [name, value] of [['og:type', 'website'], ['og:title', 'Zapnik'], ['twitter:card', 'summary_large_image']])
      check(own[name] === value, `${name} is ${own[name]}`);
    check(own['og:description'] && own['og:description'].length >= 50, 'og:description is ' + own['og:description']);
    check(!Object.keys(own).some((name) => name.startsWith('og:image')) && !ownHtml.includes('rel="canonical"'),
          'a tag that needs the site\'s address, in a build without one');

    // The same site made for an address, and served there.
    const published = workDir('published');
    fs.cpSync(env.siteDir, published, { recursive: true });
    const { server, base } = await serveSite(published);
    try {
      const keys = path.join(env.work, 'key-list.html');
      const list = spawnSync(path.join(env.dataDir, '..', 'tools', 'page_key_list'));
      check(list.status === 0, 'the host build\'s page_key_list failed');
      fs.writeFileSync(keys, list.stdout);
      const made = spawnSync('cmake', [`-DTEMPLATE=${source}/pc/backends/web/site/index.html`, `-DKEYS=${keys}`, `-DURL=${base}`,
                                       `-DOUT=${published}/index.html`, '-P', `${source}/pc/backends/web/make_page.cmake`]);
      check(made.status === 0, 'make_page.cmake failed: ' + made.stderr);
      const finished = spawnSync('cmake', [`-DSITE=${published}`, `-DTEMPLATE=${source}/pc/backends/web/site/sw.js`,
                                           '-P', `${source}/pc/backends/web/finish_site.cmake`]);
      check(finished.status === 0, 'finish_site.cmake failed: ' + finished.stderr);
      const html = await (await fetch(base)).text();
      const tags = metaTags(html);
      check(html.includes(`<link rel="canonical" href="${base}">`), 'no canonical link to ' + base);
      for (const name of ['og:type', 'og:title', 'og:description', 'twitter:card']) check(tags[name] === own[name], `${name} differs with an address`);
      const images = Object.entries(tags).filter(([name]) => name === 'og:image' || name === 'og:image:url' || name === 'og:image:secure_url');
      check(images.length === 1 && images[0][1] === new URL('preview.png', base).href, 'og:image: ' + JSON.stringify(images));
      const answer = await fetch(images[0][1]);
      check(answer.status === 200 && answer.headers.get('content-type') === tags['og:image:type'] && tags['og:image:type'] === 'image/png',
            `the picture came with ${answer.status}, ${answer.headers.get('content-type')}`);
      const shown = decodeRgbPng(Buffer.from(await answer.arrayBuffer()));
      check(shown.width === 1200 && shown.height === 630 && tags['og:image:width'] === '1200' && tags['og:image:height'] === '630',
            `the picture is ${shown.width} x ${shown.height}, its tags say ${tags['og:image:width']} x ${tags['og:image:height']}`);
      check(tags['og:image:alt'] && tags['og:image:alt'].length > 10, 'no og:image:alt');
      // A seeded run in play (the host build's screenshot), each pixel twice its size.
      const shot = decodeIndexedPng(fs.readFileSync(path.join(env.dataDir, '..', 'desktop', 'screenshot.png')));
      let differ = 0;
      for (let y = 0; y < 630; y++)
        for (let x = 0; x < 1200; x++) {
          const c = shot.palette[shot.pixels[(y >> 1) * shot.width + ((x + 40) >> 1)]];
          for (let k = 0; k < 3; k++) if (shown.rgb[(y * 1200 + x) * 3 + k] !== c[k]) differ++;
        }
      check(differ === 0, `${differ} samples of the picture are not the seeded run's screen`);
    } finally {
      server.close();
    }
  });

  await test('?embed=1 in the 640 x 480 frame that the Embed button gives: the picture alone fills it, with a small sound and full-screen control, no scroll bars, and a click starts play', async (page) => {
    await page.goto(env.base + '?sound=off&time=7');
    const { frame, code } = await embedded(page);
    check(new URL(/src="([^"]*)"/.exec(code)[1].replace(/&amp;/g, '&')).search === '?sound=off&time=7&embed=1', 'the frame shows ' + code);
    const seen = await frame.evaluate(() => {
      const root = document.documentElement;
      const box = document.getElementById('screen').getBoundingClientRect();
      // Every text that shows, and the element it is in.
      const texts = [];
      const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const rect = node.parentElement.getBoundingClientRect();
        if (node.textContent.trim() && rect.width > 1 && rect.height > 1 && node.parentElement.checkVisibility({ visibilityProperty: true }))
          texts.push(node.textContent.trim());
      }
      const controls = ['sound', 'fullscreen'].map((id) => document.getElementById(id).getBoundingClientRect().toJSON());
      return { scroll: [root.scrollWidth, root.clientWidth, root.scrollHeight, root.clientHeight], screen: box.toJSON(), texts, controls,
               focused: document.activeElement.id };
    });
    const [sw, cw, sh, ch] = seen.scroll;
    check(sw <= cw && sh <= ch && cw === 640 && ch === 480, `the frame's page is ${sw} x ${sh} in ${cw} x ${ch}: scroll bars`);
    check(seen.screen.x === 0 && seen.screen.y === 0 && seen.screen.width === 640 && seen.screen.height === 480,
          'the picture is at ' + JSON.stringify(seen.screen));
    check(JSON.stringify(seen.texts) === JSON.stringify(['Sound off', 'Full screen']), 'the frame shows ' + JSON.stringify(seen.texts));
    for (const c of seen.controls)
      check(c.height <= 32 && c.width <= 120 && c.x >= 0 && c.y >= 0 && c.x + c.width <= 640 && c.y + c.height <= 480, 'a control at ' + JSON.stringify(c));
    check(seen.focused !== 'screen', 'the frame took the focus from the page around it');

    await page.waitForTimeout(300);
    check((await frame.evaluate(() => window.zapnikModule._page_frames())) === 0, 'play started before a click');
    await frame.click('#screen');
    await frame.waitForFunction(() => window.zapnikModule._page_frames() > 10, null, { timeout: 10000 });
    await frame.click('#sound');
    check((await frame.textContent('#sound')) === 'Sound on', 'the sound control did not switch');
  });

  await test('the Embed button of a page opened with a shared run gives that run: the frame replays it as the native replay does', async (page) => {
    const dir = workDir('embedded-run');
    check(runNative({ clock: 'virtual', time: 7, keys: '0:32 300:113', record: path.join(dir, 'run.txt') }, ['4']).status === 0, 'the native run failed');
    const replayed = runNative({ clock: 'virtual', replay: path.join(dir, 'run.txt') });
    check(replayed.status === 0, 'the native replay failed: ' + replayed.stderr);
    await page.goto(env.base + '?clock=virtual' + runFragment(fs.readFileSync(path.join(dir, 'run.txt'), 'utf8')));
    await page.waitForFunction(() => window.zapnikStats.exitStatus !== null);
    const { frame, code } = await embedded(page);
    check(code.includes('#run='), 'the HTML holds no run: ' + code);
    await frame.waitForFunction(() => window.zapnikStats.exitStatus !== null, null, { timeout: 20000 });
    check((await frame.evaluate(() => window.zapnikStats.exitStatus)) === 0, 'the frame\'s replay failed: ' + (await frame.textContent('#messages')));
    check((await frame.textContent('#output')) === shownOutput(replayed.stdout), 'the frame\'s replay is not the native one');
  });
}
