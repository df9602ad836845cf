// The desktop around the program under Xvfb: a tray host, the mouse on the
// program's tray icon and its menu (xdotool), and what the screen shows.
import { spawn, spawnSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { crc32, deflateSync } from 'node:zlib';
import { until } from './program.mjs';

function x(display, tool, args) {
  return spawnSync(tool, args, { env: { ...process.env, DISPLAY: display }, encoding: 'utf8' });
}

// A system tray along the top edge, where tray icons are embedded. On a
// loaded machine the tray host (GTK's trayer) now and then fails to open a
// display that other clients reach at the same moment ("cannot open display",
// about one start in ten with every CPU busy); it is started again then, as
// often as `attempts` allows, and its own words are in the error.
export async function startTrayHost(display, attempts = 3) {
  for (let attempt = 1; ; attempt++) {
    const trayer = spawn('trayer', ['--edge', 'top', '--align', 'right', '--widthtype', 'pixel', '--width', '120'], {
      env: { ...process.env, DISPLAY: display },
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    let said = '';
    trayer.stderr.on('data', (chunk) => (said += chunk));
    // 'close' comes once what it wrote has been read, after 'exit'.
    let ended = null;
    trayer.on('close', (code, signal) => (ended = code ?? signal));
    // The program looks for a tray once, at start: the tray is there first.
    const shown = await until(() => {
      if (ended !== null) return 'ended';
      return x(display, 'xdotool', ['search', '--classname', 'trayer']).stdout.trim();
    }, 'the tray host shows');
    if (shown !== 'ended') return { stop: () => trayer.kill() };
    if (attempt === attempts) throw new Error(`the tray host ended (${ended}) before it showed: ${said.trim()}`);
  }
}

function geometry(display, id) {
  const out = x(display, 'xdotool', ['getwindowgeometry', '--shell', id]).stdout;
  const value = (key) => Number(new RegExp(`${key}=(-?\\d+)`).exec(out)?.[1]);
  return { id, x: value('X'), y: value('Y'), width: value('WIDTH'), height: value('HEIGHT') };
}

// The program's mapped windows, by their class.
export function programWindows(display) {
  const ids = x(display, 'xdotool', ['search', '--onlyvisible', '--classname', 'halvicor']).stdout.split('\n');
  return ids.filter(Boolean).map((id) => geometry(display, id));
}

export function trayIcon(display) {
  return until(
    () => programWindows(display).find((w) => w.width <= 64 && w.height <= 64 && w.y < 64),
    'the tray icon is embedded',
  );
}

export function click(display, window, button, at = { x: window.width / 2, y: window.height / 2 }) {
  x(display, 'xdotool', [
    'mousemove', '--window', window.id, String(Math.round(at.x)), String(Math.round(at.y)),
    'click', String(button),
  ]);
}

// Opens the tray menu with a right click; the menu's window. On a loaded
// machine a click can be lost: a second one follows when nothing opened
// within 20 s.
export async function openTrayMenu(display) {
  for (let attempt = 0; attempt < 2; attempt++) {
    const icon = await trayIcon(display);
    const before = new Set(programWindows(display).map((w) => w.id));
    click(display, icon, 3);
    const menu = await until(
      () => programWindows(display).find((w) => !before.has(w.id) && w.width < 400 && w.height < 200),
      'the tray menu opens',
      20_000,
    ).catch(() => null);
    if (menu) return menu;
  }
  throw new Error('the tray menu did not open');
}

// Chooses the item at `index` of the `count` items of an open menu.
export function chooseItem(display, menu, index, count = 2) {
  click(display, menu, 1, { x: menu.width / 2, y: ((index + 0.5) * menu.height) / count });
}

export async function chooseTrayItem(display, index, count = 2) {
  chooseItem(display, await openTrayMenu(display), index, count);
}

export function pressKey(display, key) {
  x(display, 'xdotool', ['key', key]);
}

// Moves the pointer to the screen's lower left corner, off any menu, so that
// no item stays highlighted under it.
export function movePointerAway(display) {
  x(display, 'xdotool', ['mousemove', '0', '899']);
}

// The pixels of `area` (screen coordinates) as rows of [r, g, b], read from
// the framebuffer file of a display started with `framebuffer` (an XWD image).
export function screenPixels(display, area) {
  const file = readFileSync(join(display.framebuffer, 'Xvfb_screen0'));
  const field = (index) => file.readUInt32BE(index * 4);
  const [headerSize, byteOrder, bitsPerPixel, bytesPerLine, colours] = [0, 7, 11, 12, 19].map(field);
  if (bitsPerPixel !== 32) throw new Error(`a framebuffer of ${bitsPerPixel} bits per pixel`);
  const start = headerSize + colours * 12;
  const rows = [];
  for (let y = area.y; y < area.y + area.height; y++) {
    const row = [];
    for (let at = start + y * bytesPerLine + area.x * 4, end = at + area.width * 4; at < end; at += 4) {
      const value = byteOrder === 0 ? file.readUInt32LE(at) : file.readUInt32BE(at);
      row.push([(value >> 16) & 255, (value >> 8) & 255, value & 255]);
    }
    rows.push(row);
  }
  return rows;
}

// Writes rows of [r, g, b] as a PNG file.
export function writePng(path, rows) {
  const chunk = (type, data) => {
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const check = Buffer.alloc(4);
    check.writeUInt32BE(crc32(body));
    return Buffer.concat([length, body, check]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(rows[0].length, 0);
  header.writeUInt32BE(rows.length, 4);
  header.set([8, 2, 0, 0, 0], 8); // 8 bits, RGB
  const raw = Buffer.concat(rows.map((row) => Buffer.from([0, ...row.flat()])));
  const signature = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);
  const chunks = [chunk('IHDR', header), chunk('IDAT', deflateSync(raw)), chunk('IEND', Buffer.alloc(0))];
  writeFileSync(path, Buffer.concat([signature, ...chunks]));
}

// Where the text of each of the `count` items of an open menu begins and ends,
// in pixels from the menu's left edge: the columns that hold a pixel far from
// the menu's background, which is its most common colour.
export function itemInk(display, menu, count = 2) {
  const rows = screenPixels(display, menu);
  const tally = new Map();
  for (const row of rows) for (const pixel of row) tally.set(pixel.join(), (tally.get(pixel.join()) ?? 0) + 1);
  const background = [...tally].sort((a, b) => b[1] - a[1])[0][0].split(',').map(Number);
  const isInk = (pixel) => pixel.reduce((sum, value, i) => sum + Math.abs(value - background[i]), 0) > 200;
  // The frame's few pixels at the edges are not text.
  const edge = 3;
  return Array.from({ length: count }, (_, item) => {
    const top = Math.round((item * rows.length) / count);
    const bottom = Math.round(((item + 1) * rows.length) / count);
    let left = Infinity;
    let right = -Infinity;
    for (const row of rows.slice(Math.max(top, edge), Math.min(bottom, rows.length - edge))) {
      for (let column = edge; column < row.length - edge; column++) {
        if (!isInk(row[column])) continue;
        left = Math.min(left, column);
        right = Math.max(right, column);
      }
    }
    return { left, right };
  });
}
