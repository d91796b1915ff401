// Replays a recorded terminal stream into @xterm/headless and prints the
// screen after every frame, in the form replay_test.cpp compares.
//
// usage: node xterm_replay.js COLS ROWS STREAM
// STREAM holds frames, each a decimal byte count, a newline and the bytes.
'use strict';
const fs = require('fs');
const { Terminal } = require('@xterm/headless');

const [cols, rows, path] = [Number(process.argv[2]), Number(process.argv[3]), process.argv[4]];
const term = new Terminal({ cols, rows, allowProposedApi: true, scrollback: 0 });

function colour(mode, value) {
  if (mode === 0) return 'd';
  if (mode === 0x3000000) return '#' + value.toString(16).padStart(6, '0');
  return 'p' + value;
}

function dump(number) {
  const buf = term.buffer.active;
  const lines = [];
  lines.push(`frame ${number} cursor ${buf.cursorY + 1} ${buf.cursorX + 1}`);
  for (let y = 0; y < rows; y++) {
    const line = buf.getLine(y);
    const cells = [];
    for (let x = 0; x < cols; x++) {
      const c = line.getCell(x);
      const ch = c.getChars() || ' ';
      const flags = (c.isBold() ? 'b' : '') + (c.isInverse() ? 'r' : '');
      cells.push(ch.codePointAt(0).toString(16).toUpperCase().padStart(4, '0') + '/' +
                 colour(c.getFgColorMode(), c.getFgColor()) + '/' +
                 colour(c.getBgColorMode(), c.getBgColor()) + '/' + (flags || '-'));
    }
    lines.push(cells.join(' '));
  }
  process.stdout.write(lines.join('\n') + '\n');
}

const data = fs.readFileSync(path);
const frames = [];
for (let at = 0; at < data.length;) {
  const end = data.indexOf(10, at);
  const length = Number(data.subarray(at, end).toString());
  frames.push(data.subarray(end + 1, end + 1 + length));
  at = end + 1 + length;
}

function feed(i) {
  if (i === frames.length) return;
  term.write(new Uint8Array(frames[i]), () => {
    dump(i);
    feed(i + 1);
  });
}
feed(0);
