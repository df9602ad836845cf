import { afterFirstPaint } from '../util/after-first-paint';

// An engine that reports no paint gets the page this long after the document
// was read.
const unreportedPaintMs = 1000;

/**
 * Loads the page's entry module `src` once the engine has painted the first
 * screen written into the document, so that compiling and running the page's
 * script never holds that paint back; at once when the window is hidden and
 * nothing will be painted.
 */
export function loadEntryAfterFirstPaint(src: string): void {
  const load = () => {
    const script = document.createElement('script');
    script.type = 'module';
    script.crossOrigin = '';
    script.src = src;
    document.head.append(script);
  };
  if (document.visibilityState === 'hidden') load();
  else afterFirstPaint(load, unreportedPaintMs);
}
