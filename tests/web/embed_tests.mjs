// The page in other places: what a shared link shows in chat programs and social sites (its
// preview tags and picture), and the page inside another one (?embed=1).
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { decodeIndexedPng, decodeRgbPng } from './files.mjs';
import { check, env, test, workDir } from './harness.mjs';
import { serveSite } from './static_server.mjs';

const source = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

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
}
