// The web demo in a real browser: tools/web-demo with a door and a BBS tree of its own, its
// page opened in headless Chromium, the terminal's screen read from xterm.js. Two visitors at
// once get a node each and both reach the menu; one plays a word to a score, finds it in the
// top 10 and quits with "4". Screenshots go to BUILD/web/ (web-demo.png is the README's).
//   node web_demo_test.mjs BUILD_DIR
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { copyFileSync, mkdtempSync, rmSync } from 'node:fs';
import net from 'node:net';
import os, { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { Browser } from './browser.mjs';

const source = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const build = resolve(process.argv[2] ?? process.env.RAPTOETS_BUILD_DIR ?? join(source, 'build'));

// A port nobody listens on now.
function freePort() {
  return new Promise((res, rej) => {
    const s = net.createServer();
    s.on('error', rej);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => res(port));
    });
  });
}

// tools/web-demo in a process group of its own; what it prints is kept, and until() waits for
// it (looking again at each new output and at the end).
class Demo {
  constructor(args) {
    this.out = '';
    this.watchers = new Set();
    this.proc = spawn(join(source, 'tools/web-demo'), args,
                      { cwd: source, detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
    const take = (d) => {
      this.out += d;
      for (const w of [...this.watchers]) w();
    };
    this.proc.stdout.on('data', take);
    this.proc.stderr.on('data', take);
    // The demo never outlives the test, however the test ends.
    const end = () => this.kill('SIGTERM');
    process.on('exit', end);
    for (const sig of ['SIGINT', 'SIGTERM', 'SIGHUP']) process.once(sig, () => process.exit(128 + os.constants.signals[sig]));
    this.exited = new Promise((res) => this.proc.on('exit', (code, signal) => {
      process.off('exit', end);
      this.code = code ?? signal;
      take('');
      res();
    }));
  }

  until(check, ms) {
    return new Promise((res, rej) => {
      const look = () => {
        if (!check(this.out) && this.code === undefined) return;
        this.watchers.delete(look);
        clearTimeout(timer);
        if (check(this.out)) res();
        else rej(new Error(`web-demo ended (${this.code}):\n${this.out}`));
      };
      const timer = setTimeout(() => {
        this.watchers.delete(look);
        rej(new Error(`timed out; web-demo printed:\n${this.out}`));
      }, ms);
      this.watchers.add(look);
      look();
    });
  }

  // A signal to the whole group.
  kill(signal) {
    try {
      process.kill(-this.proc.pid, signal);
    } catch {}
  }

  // SIGTERM: the stand-in ends its doors properly, the bridge stops; whatever of the group is
  // still there once the demo has ended (a bridge that let the TERM pass) gets SIGKILL.
  async stop() {
    if (this.code === undefined) {
      this.kill('SIGTERM');
      const timer = setTimeout(() => this.kill('SIGKILL'), 20000);
      await this.exited;
      clearTimeout(timer);
    }
    this.kill('SIGKILL');
  }
}

// What a page's terminal shows; each runs in the page and resolves when it holds.
const has = (text) => `demo.rows().some((r) => r.includes(${JSON.stringify(text)}))`;
const menuShown = `(demo.rows()[20].includes('1. Start spel') && demo.rows()[20].includes('4. Stoppen'))`;
const scoreShown = `(Number(/Score : (\\d+)/.exec(demo.rows()[21])?.[1] ?? -1))`;
// The start of the game-over banner's first row.
const bannerShown = `demo.rows()[9].includes('▄█████▄ ▄')`;
// The word in the playfield (rows 6 to 17 inside the frame), once it is whole: seen twice, one
// column apart, clear of the right edge it slides in from.
const wholeWord = `(() => {
  let last = null;
  return () => {
    const rows = demo.rows();
    for (let r = 5; r <= 16; ++r) {
      const m = /^║( *)([A-Z]+) *║$/.exec(rows[r]);
      if (!m) continue;
      const w = { text: m[2], col: m[1].length + 1 };
      const whole = last && last.text === w.text && w.col === last.col - 1 && w.col + w.text.length < 79;
      if (!last || last.col !== w.col || last.text !== w.text) last = w;
      return whole ? w.text : null;
    }
    return null;
  };
})()`;

async function until(page, check, ms) {
  return page.evaluate(`demo.until(() => demo.term && (${check}), ${ms})`);
}

let tmp, demo, browser, url;

before(async () => {
  tmp = mkdtempSync(join(process.env.TMPDIR ?? tmpdir(), 'raptoets-web-'));
  // A copy of the door, so its score table is this test's own.
  for (const f of ['raptoets', 'raptoets.dat']) copyFileSync(join(build, f), join(tmp, f));
  const [port, standinPort] = [await freePort(), await freePort()];
  demo = new Demo(['--build', build, '--port', String(port), '--standin-port', String(standinPort),
                   '--', '--root', join(tmp, 'bbs'), '--door', join(tmp, 'raptoets')]);
  await demo.until((out) => out.includes(`listening on ${standinPort}\n`), 240000);
  url = `http://127.0.0.1:${port}/`;
  browser = await Browser.launch();
});

after(async () => {
  try {
    await demo?.stop();
  } finally {
    try {
      await browser?.close();
    } finally {
      if (tmp) rmSync(tmp, { recursive: true, force: true });
    }
  }
});

let first;  // the first visitor's page, still at the menu for the game

test('two visitors at once get a node each, on a raw line in UTF-8, and both reach the menu', async () => {
  const pages = [];
  for (const node of [1, 2]) {
    const page = await browser.open(url);
    await until(page, `demo.connection === 'open' && ${has('What is your name?')}`, 15000);
    assert.ok(await page.evaluate(has(`BIXO BBS stand-in, node ${node}`)));
    pages.push(page);
  }
  [first] = pages;
  const names = ['Web One', 'Web Two'];
  await Promise.all(pages.map((p, i) => p.type(`${names[i]}\r`)));
  await Promise.all(pages.map((p) => until(p, menuShown, 30000)));
  await demo.until((out) => out.includes('node 1: Web One connected\n') &&
                            out.includes('node 2: Web Two connected\n'), 5000);
  for (const [i, page] of pages.entries()) {
    const rows = await page.evaluate('demo.rows()');
    // The frames arrive as UTF-8, and nothing of telnet reaches the terminal.
    assert.match(rows[4], /^╔═+╗$/);
    assert.equal(await page.evaluate('demo.strayBytes'), 0);
    await page.screenshot('main', join(build, 'web', `web-demo-node${i + 1}.png`));
  }
  const second = pages[1];
  await second.type('4');
  await until(second, `demo.connection === 'closed'`, 20000);
  await demo.until((out) => out.includes('node 2: exit code 0\n'), 10000);
});

test('a visitor plays a word to a score, finds it in the top 10 and quits with 4', async () => {
  assert.ok(first, 'no visitor at the menu');
  await first.type('1');
  const word = await first.evaluate(`demo.until(${wholeWord}, 30000)`);
  await first.type(word.toLowerCase());
  // A point a letter and ten for the whole word.
  const score = word.length + 10;
  await until(first, `${scoreShown} === ${score}`, 15000);
  // The README's picture: the next word on its way, the score in its box.
  await first.evaluate(`demo.until(${wholeWord}, 30000)`);
  await first.screenshot('main', join(build, 'web', 'web-demo.png'));
  // Nothing typed: the word reaches the left edge and the game ends.
  await until(first, bannerShown, 60000);
  await until(first, `!${bannerShown} && ${menuShown}`, 15000);
  await first.type('2');
  await until(first, `demo.rows().some((r) => /Web One +${score}\\b/.test(r))`, 15000);
  await until(first, `!${has('Naam ')}`, 15000);
  await first.type('4');
  await until(first, `demo.connection === 'closed'`, 20000);
  await demo.until((out) => out.includes('node 1: exit code 0\n'), 10000);
});
