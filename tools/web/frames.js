// Reading the frames the tests compare (8-bit RGB or RGBA PNG, as the browser's screenshots
// and the game's own are) and counting the pixels where two frames differ.
'use strict';
const fs = require('fs');
const zlib = require('zlib');

// { width, height, rgb } of a PNG file; throws with the file's name on anything else.
function readPng(file) {
  const bytes = fs.readFileSync(file);
  if (bytes.length < 8 || bytes.readUInt32BE(0) !== 0x89504e47) throw new Error(`${file}: not a PNG`);
  let at = 8;
  let width = 0, height = 0, depth = 0, type = 0, interlace = 0;
  const data = [];
  while (at + 8 <= bytes.length) {
    const length = bytes.readUInt32BE(at);
    const kind = bytes.toString('ascii', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      [depth, type, interlace] = [body[8], body[9], body[12]];
    } else if (kind === 'IDAT') {
      data.push(body);
    } else if (kind === 'IEND') {
      break;
    }
    at += 12 + length;
  }
  const channels = { 2: 3, 6: 4 }[type];
  if (depth !== 8 || !channels || interlace) throw new Error(`${file}: not an 8-bit RGB or RGBA PNG without interlace`);
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  if (raw.length < height * (stride + 1)) throw new Error(`${file}: the picture data is cut short`);
  const rgb = Buffer.alloc(width * height * 3);
  let previous = Buffer.alloc(stride), line = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const source = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const left = i >= channels ? line[i - channels] : 0;
      const up = previous[i];
      const corner = i >= channels ? previous[i - channels] : 0;
      let value = source[i];
      if (filter === 1) value += left;
      else if (filter === 2) value += up;
      else if (filter === 3) value += (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - corner;
        const [pa, pb, pc] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - corner)];
        value += pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      }
      line[i] = value & 255;
    }
    for (let x = 0; x < width; x++) line.copy(rgb, (y * width + x) * 3, x * channels, x * channels + 3);
    [previous, line] = [line, previous];
  }
  return { width, height, rgb };
}

// Pixels of `a` and `b` (the same size) that differ by more than `tolerance` in a colour
// channel. With `nearby`, a pixel that matches one of its neighbours in the other frame counts
// as the same: an edge drawn half a pixel over is not a difference.
function differingPixels(a, b, tolerance, nearby) {
  const close = (img, x, y, other, j) => {
    const reach = nearby ? 1 : 0;
    for (let dy = -reach; dy <= reach; dy++) {
      for (let dx = -reach; dx <= reach; dx++) {
        const [xx, yy] = [x + dx, y + dy];
        if (xx < 0 || yy < 0 || xx >= img.width || yy >= img.height) continue;
        const i = (yy * img.width + xx) * 3;
        if (Math.abs(img.rgb[i] - other[j]) <= tolerance && Math.abs(img.rgb[i + 1] - other[j + 1]) <= tolerance &&
            Math.abs(img.rgb[i + 2] - other[j + 2]) <= tolerance) return true;
      }
    }
    return false;
  };
  let count = 0;
  for (let y = 0; y < a.height; y++) {
    for (let x = 0; x < a.width; x++) {
      const j = (y * a.width + x) * 3;
      if (!close(b, x, y, a.rgb, j) || !close(a, x, y, b.rgb, j)) count++;
    }
  }
  return count;
}

module.exports = { readPng, differingPixels };
