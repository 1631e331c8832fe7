// The picture's size on the page. Whole factors of device pixels keep every
// pixel sharp; where the largest such picture fills less than this share of
// both the width and the height, the picture is scaled smoothly to fit
// instead. Either way it keeps its 4:3 shape.
export const kWidth = 640;
export const kHeight = 480;
export const kLeastCrispShare = 4 / 5;

// The picture's size in CSS pixels for a space of w x h CSS pixels, with
// ratio device pixels to a CSS pixel.
export function pictureSize(w, h, ratio) {
  const fit = Math.min(w / kWidth, h / kHeight);
  // A hair over, for a space that is a whole factor exactly but not in floating point.
  const factor = Math.floor(fit * ratio + 1e-9);
  const crisp = factor / ratio;
  const fills = kWidth * crisp >= kLeastCrispShare * w || kHeight * crisp >= kLeastCrispShare * h;
  if (factor >= 1 && fills) {
    return {width: kWidth * crisp, height: kHeight * crisp, smooth: false};
  }
  return {width: kWidth * fit, height: kHeight * fit, smooth: true};
}

// Where a crisp picture enlarged by factor device pixels starts in a space
// of w x h CSS pixels, in whole device pixels from its corner: in the middle,
// a half device pixel to the right and down as layout rounds it.
export function crispPlace(w, h, ratio, factor) {
  const at = (space, picture) => Math.max(0, Math.round((space * ratio - picture * factor) / 2));
  return [at(w, kWidth), at(h, kHeight)];
}

// The picture pixel under a point of the page, for a picture shown in box
// (a DOMRect), held to the picture's edges.
export function pictureAt(clientX, clientY, box) {
  const x = Math.floor(((clientX - box.left) * kWidth) / box.width);
  const y = Math.floor(((clientY - box.top) * kHeight) / box.height);
  return [Math.min(Math.max(x, 0), kWidth - 1), Math.min(Math.max(y, 0), kHeight - 1)];
}
