// The desktop around the program under Xvfb: a tray host, and the mouse on the
// program's tray icon and its menu (xdotool).
import { spawn, spawnSync } from 'node:child_process';
import { setTimeout as sleep } from 'node:timers/promises';

function x(display, tool, args) {
  return spawnSync(tool, args, { env: { ...process.env, DISPLAY: display }, encoding: 'utf8' });
}

// A system tray along the top edge, where tray icons are embedded.
export async function startTrayHost(display) {
  const trayer = spawn('trayer', ['--edge', 'top', '--align', 'right', '--widthtype', 'pixel', '--width', '120'], {
    env: { ...process.env, DISPLAY: display },
    stdio: 'ignore',
  });
  await sleep(500);
  return { stop: () => trayer.kill() };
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

export async function trayIcon(display) {
  for (let i = 0; i < 50; i++) {
    const icon = programWindows(display).find((w) => w.width <= 64 && w.height <= 64 && w.y < 64);
    if (icon) return icon;
    await sleep(100);
  }
  throw new Error('the tray icon was not embedded');
}

export function click(display, window, button, at = { x: window.width / 2, y: window.height / 2 }) {
  x(display, 'xdotool', [
    'mousemove', '--window', window.id, String(Math.round(at.x)), String(Math.round(at.y)),
    'click', String(button),
  ]);
}

// Opens the tray menu with a right click; the menu's window. On a loaded
// machine a click can be lost: a second one follows when nothing opened.
export async function openTrayMenu(display) {
  for (let attempt = 0; attempt < 2; attempt++) {
    const icon = await trayIcon(display);
    const before = new Set(programWindows(display).map((w) => w.id));
    click(display, icon, 3);
    for (let i = 0; i < 50; i++) {
      const menu = programWindows(display).find((w) => !before.has(w.id) && w.width < 400 && w.height < 200);
      if (menu) return menu;
      await sleep(100);
    }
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
