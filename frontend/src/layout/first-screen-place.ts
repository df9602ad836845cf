import { storedLocale } from '../i18n/stored-locale';
import type { LocaleCode } from '../i18n/locales';

// The build writes the page's first screen, the window's frame with the
// spinner shown until the stored session has been read, into the document as
// templates, one for each language; the inline script after the root element
// puts the one for the stored language into it before the first paint, and
// the page's script hydrates it.

const templateAttribute = 'data-first-screen';
const placedAttribute = 'data-first-screen-placed';

/** The HTML of the template that holds the first screen in `locale`. */
export const firstScreenTemplate = (locale: LocaleCode, markup: string): string =>
  `<template ${templateAttribute}="${locale}">${markup}</template>`;

/**
 * Puts the first screen in the stored language into `root` and drops the
 * templates. A document without the templates is left as it is.
 */
export function placeFirstScreen(root: HTMLElement): void {
  const wanted = storedLocale();
  for (const template of document.querySelectorAll<HTMLTemplateElement>(`template[${templateAttribute}]`)) {
    if (template.getAttribute(templateAttribute) === wanted && root.childNodes.length === 0) {
      root.append(template.content);
      root.setAttribute(placedAttribute, '');
    }
    template.remove();
  }
}

/** Whether `placeFirstScreen` put a first screen into `root`, for the page to hydrate. */
export const holdsFirstScreen = (root: HTMLElement): boolean => root.hasAttribute(placedAttribute);
