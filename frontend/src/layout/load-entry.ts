import { afterFirstPaint } from '../util/after-first-paint';

// A window that does not paint (hidden at start) gets the page this long after
// the document was read, as does an engine that reports no paint.
const unpaintedMs = 1000;

/**
 * Loads the page's entry module `src` once the engine has painted the first
 * screen written into the document, so that compiling and running the page's
 * script never holds that paint back. The screen takes typing meanwhile; the
 * page keeps what was typed when it takes the screen over.
 */
export function loadEntryAfterFirstPaint(src: string): void {
  afterFirstPaint(() => {
    const script = document.createElement('script');
    script.type = 'module';
    script.crossOrigin = '';
    script.src = src;
    document.head.append(script);
  }, unpaintedMs);
}
