import { isolateText } from '../util/bidi';

/**
 * `text` isolated left to right, for a version or a path inside a sentence:
 * in Persian the sentence reads right to left while "1.3.0" keeps its order.
 */
export const leftToRight = (text: string) => isolateText(text, 'ltr');
