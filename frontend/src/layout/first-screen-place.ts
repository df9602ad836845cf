import { storedSessionAbsent } from '../auth/stored-session-mark';
import { storedLocale } from '../i18n/stored-locale';
import type { LocaleCode } from '../i18n/locales';

// The build writes the page's first screen into the document as templates,
// one for each language and face: the window's frame with the spinner shown
// until the stored session has been read, and the frame with the sign-in form
// for when the program found no session stored as it served the document. The
// inline script after the root element puts the one for the stored language
// and what the program found into it before the first paint, and the page's
// script hydrates it.

export type FirstScreenFace = 'loading' | 'signedOut';

const templateAttribute = 'data-first-screen';
const faceAttribute = 'data-first-face';
const placedAttribute = 'data-first-screen-placed';

/** The HTML of the template that holds the first screen in `locale` with `face`. */
export const firstScreenTemplate = (locale: LocaleCode, face: FirstScreenFace, markup: string): string =>
  `<template ${templateAttribute}="${locale}" ${faceAttribute}="${face}">${markup}</template>`;

/** The face the page's first render shows for what the program found in the session store. */
export const firstScreenFace = (): FirstScreenFace => (storedSessionAbsent() ? 'signedOut' : 'loading');

/**
 * Puts the first screen in the stored language and the face the page will
 * first render into `root`, drops the templates, and focuses the sign-in form's
 * first field. A document without the templates is left as it is.
 */
export function placeFirstScreen(root: HTMLElement): void {
  const locale = storedLocale();
  const face = firstScreenFace();
  for (const template of document.querySelectorAll<HTMLTemplateElement>(`template[${templateAttribute}]`)) {
    const wanted = template.getAttribute(templateAttribute) === locale && template.getAttribute(faceAttribute) === face;
    if (wanted && root.childNodes.length === 0) {
      root.append(template.content);
      root.setAttribute(placedAttribute, '');
    }
    template.remove();
  }
  if (!holdsFirstScreen(root)) return;
  // The form takes typing from its first paint; until the page's script has
  // taken it over, sending it would load the document anew with the number
  // and password in its address, so it is held here (the page's own handler
  // sends it once the script runs).
  root.addEventListener('submit', (event) => event.preventDefault(), true);
  root.querySelector<HTMLElement>('[data-first-focus]')?.focus();
}

/** Whether `placeFirstScreen` put a first screen into `root`, for the page to hydrate. */
export const holdsFirstScreen = (root: HTMLElement): boolean => root.hasAttribute(placedAttribute);
