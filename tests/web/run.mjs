// The web page's tests, in headless Chromium through playwright-core, against the page
// served on 127.0.0.1, compared with the native program's headless runs of the same
// settings; then the page's audits (Lighthouse, axe-core). Prints the page's measured
// figures and a closing "N passed, N failed" line.
//   node run.mjs SITE_DIR NATIVE_PROGRAM DATA_DIR [SUITE...]
// SUITE: page, app, embed, video, cost, audit (all by default). The browser is the chromium found on
// PATH, or ZAPNIK_CHROMIUM; ZAPNIK_WEB_TESTS=PATTERN runs only the tests whose names match it.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { env, launch, tempRoot } from './harness.mjs';
import { serveSite } from './static_server.mjs';

const [siteDir, nativeProgram, dataDir, ...chosen] = process.argv.slice(2);
Object.assign(env, { siteDir: path.resolve(siteDir), nativeProgram: path.resolve(nativeProgram), dataDir: path.resolve(dataDir) });
env.work = tempRoot();
const suites = chosen.length ? chosen : ['page', 'app', 'gamepad', 'embed', 'video', 'cost', 'audit'];

const { server, base } = await serveSite(env.siteDir);
env.base = base;
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zapnik-chromium-'));
try {
  // The offline tests have browsers of their own: here every page loads from the server.
  env.context = await launch(profile, { serviceWorkers: 'block' });
  for (const suite of suites) await (await import(`./${suite}_tests.mjs`)).run();
} finally {
  if (env.context) await env.context.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
  fs.rmSync(env.work, { recursive: true, force: true });
}

for (const f of env.figures) console.log('figure: ' + f);
console.log(`${env.passed} passed, ${env.failed} failed`);
process.exit(env.failed === 0 ? 0 : 1);
