// Headless Chromium driven over the DevTools protocol on a pipe (--remote-debugging-pipe:
// commands go in on its descriptor 3, answers and events come out on 4, each message JSON
// ended by a NUL), so a test needs nothing but Node and Debian's chromium. A Browser opens
// Pages; a Page evaluates script, types keys and takes screenshots.
import { spawn } from 'node:child_process';
import { accessSync, constants, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';

// CHROMIUM names the program; otherwise the first chromium on PATH.
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      try {
        accessSync(join(dir, name), constants.X_OK);
        return join(dir, name);
      } catch {}
    }
  }
  throw new Error('no chromium on PATH (tools/install-deps --web-test installs it; CHROMIUM names another)');
}

export class Browser {
  // Starts Chromium headless with a new empty profile; resolves once it answers.
  static async launch() {
    const profile = mkdtempSync(join(process.env.TMPDIR ?? tmpdir(), 'raptoets-chromium-'));
    const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                  '--disable-background-networking', '--disable-component-update', '--disable-sync',
                  `--user-data-dir=${profile}`, '--remote-debugging-pipe', 'about:blank'];
    // Chromium's sandbox refuses to run as root.
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    // A process group of its own, so that its helpers can be ended with it.
    const proc = spawn(findChromium(), args,
                       { detached: true, stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    const b = new Browser(proc, profile);
    const end = () => { try { process.kill(-proc.pid, 'SIGKILL'); } catch {} };
    process.on('exit', end);
    b.exited.then(() => process.off('exit', end));
    await b.send('Browser.getVersion');
    return b;
  }

  constructor(proc, profile) {
    this.proc = proc;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();   // command id -> {resolve, reject, method}
    this.listeners = new Set(); // each gets every event
    this.stderr = '';
    this.exited = new Promise((resolve) => proc.on('exit', resolve));
    proc.stderr.on('data', (d) => { this.stderr = (this.stderr + d).slice(-4000); });
    let partial = '';
    proc.stdio[4].on('data', (d) => {
      partial += d;
      for (let end; (end = partial.indexOf('\0')) >= 0; partial = partial.slice(end + 1))
        this.receive(JSON.parse(partial.slice(0, end)));
    });
    proc.on('exit', () => {
      for (const p of this.pending.values())
        p.reject(new Error(`chromium ended during ${p.method}:\n${this.stderr}`));
      this.pending.clear();
    });
  }

  receive(msg) {
    if (msg.method) {
      for (const l of [...this.listeners]) l(msg);
      return;
    }
    const p = this.pending.get(msg.id);
    if (!p) return;
    this.pending.delete(msg.id);
    if (msg.error) p.reject(new Error(`${p.method}: ${msg.error.message}`));
    else p.resolve(msg.result);
  }

  // One command, to the browser or (with sessionId) to a page; resolves with its result.
  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.proc.stdio[3].write(JSON.stringify({ id, method, params, sessionId }) + '\0');
    });
  }

  // A new page of width x height CSS pixels at url.
  async open(url, width = 1000, height = 700) {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId);
    await page.send('Page.enable');
    // Pages in the background keep their focus, so each one's terminal takes its own keys.
    await page.send('Emulation.setFocusEmulationEnabled', { enabled: true });
    await page.send('Emulation.setDeviceMetricsOverride',
                    { width, height, deviceScaleFactor: 1, mobile: false });
    const loaded = page.next('Page.loadEventFired', 15000);
    const nav = await page.send('Page.navigate', { url });
    if (nav.errorText) {
      loaded.catch(() => {});
      throw new Error(`${url}: ${nav.errorText}`);
    }
    await loaded;
    return page;
  }

  // Ends the browser and every helper process of its group, then removes the profile.
  async close() {
    let timer;
    const bound = new Promise((res) => { timer = setTimeout(res, 5000); });
    await Promise.race([this.send('Browser.close').catch(() => {}), this.exited, bound]);
    clearTimeout(timer);
    try {
      process.kill(-this.proc.pid, 'SIGKILL');
    } catch {}
    await this.exited;
    // A helper may still be ending when the browser has gone.
    rmSync(this.profile, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  }
}

// The key events a typed character makes on a US keyboard.
function keyOf(ch) {
  if (ch === '\r') return { key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, text: '\r' };
  if (ch === ' ') return { key: ' ', code: 'Space', windowsVirtualKeyCode: 32, text: ' ' };
  if (/[0-9]/.test(ch)) return { key: ch, code: `Digit${ch}`, windowsVirtualKeyCode: ch.charCodeAt(0), text: ch };
  if (/[a-zA-Z]/.test(ch)) {
    const up = ch.toUpperCase();
    return { key: ch, code: `Key${up}`, windowsVirtualKeyCode: up.charCodeAt(0), text: ch,
             modifiers: ch === up ? 8 : 0 };
  }
  throw new Error(`no key for ${JSON.stringify(ch)}`);
}

export class Page {
  constructor(browser, sessionId) {
    this.browser = browser;
    this.sessionId = sessionId;
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  // The next event of that name on this page, within ms.
  next(method, ms) {
    return new Promise((resolve, reject) => {
      const l = (msg) => {
        if (msg.method !== method || msg.sessionId !== this.sessionId) return;
        done();
        resolve(msg.params);
      };
      const timer = setTimeout(() => {
        done();
        reject(new Error(`no ${method} within ${ms} ms`));
      }, ms);
      const done = () => {
        clearTimeout(timer);
        this.browser.listeners.delete(l);
      };
      this.browser.listeners.add(l);
    });
  }

  // The value of a script expression (a promise is awaited); a thrown error rejects.
  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) {
      const e = r.exceptionDetails;
      throw new Error(e.exception?.description ?? e.text);
    }
    return r.result.value;
  }

  // Types text key by key, as a person at the keyboard does.
  async type(text) {
    for (const ch of text) {
      const k = keyOf(ch);
      await this.send('Input.dispatchKeyEvent', { type: 'keyDown', ...k });
      await this.send('Input.dispatchKeyEvent', { type: 'keyUp', ...k, text: undefined });
    }
  }

  // Saves a PNG of the element that selector names.
  async screenshot(selector, path) {
    const clip = await this.evaluate(`(() => {
      const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height, scale: 1 };
    })()`);
    const { data } = await this.send('Page.captureScreenshot', { format: 'png', clip });
    writeFileSync(path, Buffer.from(data, 'base64'));
  }
}
