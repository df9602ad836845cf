// Sample attachments of the demo customer's tickets, and the content type a
// stored file is served with: taken from its name, as a real service does,
// never from what the uploader claimed.

const typesByExtension = {
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  png: 'image/png',
  webp: 'image/webp',
  pdf: 'application/pdf',
};

/** The served type of an attachment named `name`; null for a kind the service does not take. */
export function attachmentType(name) {
  const extension = name.slice(name.lastIndexOf('.') + 1).toLowerCase();
  return Object.hasOwn(typesByExtension, extension) ? typesByExtension[extension] : null;
}

// A small picture of a speed test: a dark bar over a progress bar.
const speedTestPng =
  'iVBORw0KGgoAAAANSUhEUgAAAGAAAABACAIAAABqVuVZAAAAhElEQVR42u3QsQmAMBBA0Yxhl9oJ3L9wlJDCOnUcIHDVCUHe50/wSj0vBxcEgAABAgQIECBABgToA6CpMECAAAECBAgQIEBr4z72v/UnZUCAAAECBAgQIECAAAECBAgQIECAAAECBAgQoP8CCRAgQIAAAQIECJAAAQIECBAgQIAECFBmL1wNJ8ADfxLjAAAAAElFTkSuQmCC';

export const speedTestScreenshot = () => ({ name: 'speed-test.png', contentType: 'image/png', bytes: Buffer.from(speedTestPng, 'base64') });

/** A one-page PDF showing `line`, its cross-reference table counted from the text. */
function onePagePdf(line) {
  const content = `BT /F1 18 Tf 72 720 Td (${line}) Tj ET`;
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>',
    `<< /Length ${content.length} >>\nstream\n${content}\nendstream`,
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>',
  ];
  let text = '%PDF-1.4\n';
  const offsets = objects.map((body, i) => {
    const offset = text.length;
    text += `${i + 1} 0 obj\n${body}\nendobj\n`;
    return offset;
  });
  const xref = text.length;
  text += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  text += offsets.map((offset) => `${String(offset).padStart(10, '0')} 00000 n \n`).join('');
  text += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(text, 'latin1');
}

export const receiptPdf = () => ({ name: 'receipt.pdf', contentType: 'application/pdf', bytes: onePagePdf('Payment receipt') });
