// The web demo's page: an 80 x 25 terminal connected, through the WebSocket bridge that served
// this page, to the BBS stand-in, which takes it for a caller on a raw line in UTF-8. The
// bridge carries binary frames only, so what the terminal sends goes out as UTF-8 bytes.
import { Terminal } from './xterm.mjs';
import { AttachAddon } from './addon-attach.mjs';

const font = '"DejaVu Sans Mono", monospace';
const state = document.getElementById('state');

// The PC's sixteen colours, in the terminal's ANSI order.
const theme = {
  background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa',
  black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
  blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
  brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55', brightYellow: '#ffff55',
  brightBlue: '#5555ff', brightMagenta: '#ff55ff', brightCyan: '#55ffff', brightWhite: '#ffffff',
};

// What the page's own test reads: the screen as rows of text, and a wait that looks again at
// every change of the screen or of the connection instead of on a timer.
const watchers = new Set();
function changed() {
  for (const w of [...watchers]) w();
}
window.demo = {
  connection: 'calling',   // then 'open', then 'closed'
  strayBytes: 0,           // bytes received that UTF-8 never has (telnet commands start with 255)
  rows() {
    const b = this.term.buffer.active;
    const rows = [];
    for (let y = 0; y < this.term.rows; ++y) rows.push(b.getLine(b.baseY + y)?.translateToString() ?? '');
    return rows;
  },
  // Resolves with the first truthy value of check(), rejects after ms.
  until(check, ms) {
    return new Promise((resolve, reject) => {
      const look = () => {
        const v = check();
        if (!v) return;
        watchers.delete(look);
        clearTimeout(timer);
        resolve(v);
      };
      const timer = setTimeout(() => {
        watchers.delete(look);
        reject(new Error('timed out; the screen:\n' + this.rows().join('\n')));
      }, ms);
      watchers.add(look);
      look();
    });
  },
};

async function start() {
  // The terminal measures its cells when it opens, so the served font has to be there first.
  await Promise.all([document.fonts.load(`16px ${font}`), document.fonts.load(`bold 16px ${font}`)])
    .catch(() => {});
  const term = new Terminal({ cols: 80, rows: 25, scrollback: 0, fontFamily: font, fontSize: 16, theme });
  window.demo.term = term;
  term.onWriteParsed(changed);
  term.open(document.getElementById('terminal'));

  const socket = new WebSocket(`${location.protocol === 'https:' ? 'wss' : 'ws'}://${location.host}/`, ['binary']);
  socket.binaryType = 'arraybuffer';
  socket.addEventListener('message', (e) => {
    for (const b of new Uint8Array(e.data)) if (b === 0xC0 || b === 0xC1 || b >= 0xF5) ++window.demo.strayBytes;
  });
  const sendFrame = socket.send.bind(socket);
  const utf8 = new TextEncoder();
  socket.send = (data) => sendFrame(typeof data === 'string' ? utf8.encode(data) : data);
  socket.addEventListener('open', () => {
    term.loadAddon(new AttachAddon(socket));
    term.focus();
    state.textContent = 'Connected to the BBS.';
    window.demo.connection = 'open';
    changed();
  });
  socket.addEventListener('close', () => {
    state.textContent = 'The BBS has hung up. Reload the page to call again.';
    window.demo.connection = 'closed';
    changed();
  });
}

start();
