// The shell's arrow as the browser's cursor over the picture, where the
// browser shows it exactly as the picture would: then a move of the mouse
// costs the page no drawing at all. The arrow is an image of the site for
// each whole factor (make_cursors), 16x16 picture pixels of factor device
// pixels each, given to the browser at the device-pixel ratio, with the
// arrow's hot spot. Chromium refuses a cursor above 128 CSS pixels and
// silently drops one above 32 that would reach outside the viewport (full
// screen, over the taskbar), without telling the page; and it takes the hot
// spot in whole CSS pixels, dropping a fraction: so the cursor is an arrow
// of at most 32 CSS pixels whose hot spot lies on whole CSS pixels, on a
// crisp picture, and the arrow is drawn in the picture otherwise (pure).
import {kHeight, kWidth} from './scale.js';

export const kArrowSide = 16;
export const kLargestCursorCss = 32;
// The site's images: cursor-1.png to cursor-8.png (web/CMakeLists.txt).
export const kCursorFactors = 8;

// Whether the pixels the arrow covers (left, top, width, height from the
// position's pixel) lie wholly within the picture with the position at (x, y).
export function arrowInside(x, y, left, top, width, height) {
  return x + left >= 0 && y + top >= 0 && x + left + width <= kWidth && y + top + height <= kHeight;
}

// Whether the page shows the shell's pointer as its cursor:
// - factor, ratio, crisp: the picture's device pixels a picture pixel, the
//   device-pixel ratio, and whether every picture pixel is whole device pixels;
// - mouse: the viewer's pointer is a mouse, not a finger or a pen;
// - over: it is over the picture;
// - moved: the host took a move of the viewer's since the shell last put the
//   pointer somewhere itself (the page cannot move the viewer's cursor);
// - visible, arrow, inside: the shell shows its pointer, as the site's arrow,
//   wholly inside the picture;
// - hotX, hotY: its position's pixel in the arrow's square;
// - ready: the browser has the image for the factor.
export function cursorShows(s) {
  return s.visible && s.arrow && s.inside && s.crisp && s.mouse && s.over && s.moved && s.ready &&
    Number.isInteger(s.factor) && s.factor >= 1 && s.factor <= kCursorFactors &&
    (kArrowSide * s.factor) / s.ratio <= kLargestCursorCss &&
    cursorHotSpot(s.factor, s.ratio, s.hotX, s.hotY) !== null;
}

// The hot spot in CSS pixels from the image's corner, for f device pixels
// a picture pixel at ratio device pixels to a CSS pixel: the position's
// picture pixel (hotX, hotY) starts f * hot / ratio CSS pixels in. Null
// where that is no whole number of CSS pixels.
export function cursorHotSpot(factor, ratio, hotX, hotY) {
  const css = (hot) => {
    const at = (hot * factor) / ratio;
    const whole = Math.round(at);
    return Math.abs(at - whole) < 1e-6 ? whole : null;
  };
  const x = css(hotX);
  const y = css(hotY);
  return x === null || y === null ? null : [x, y];
}

// The site's image for the factor, named by file(name).
export function cursorFile(factor) {
  return `cursor-${factor}.png`;
}

// The CSS cursor of the image at url, given at the device-pixel ratio, so
// that each of its pixels is a device pixel, with its hot spot (in CSS
// pixels). The system's arrow stands in should the browser refuse the image.
export function cursorStyle(url, ratio, [x, y]) {
  return `image-set(url("${url}") ${ratio}x) ${x} ${y}, default`;
}
