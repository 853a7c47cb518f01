// The browser half of tools/compare-render: renders one .glb with the
// reference web viewer from the studio camera the player uses, renders a
// material id picture for the masks, writes the side-by-side PNG and prints
// the per-material colour figures.
//
//   node compare-render.js MODEL.glb OURS.png OUT_DIR WxH
//
// COMPARE_CACHE names the scratch folder holding node_modules, and
// COMPARE_CHROMIUM the browser. Run it through tools/compare-render.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');

const cache = process.env.COMPARE_CACHE;
const chromium = process.env.COMPARE_CHROMIUM || 'chromium';
const viewerVersion = process.env.COMPARE_VIEWER_VERSION || '';
const puppeteer = require(path.join(cache, 'node_modules', 'puppeteer-core'));
const viewerScript = path.join(cache, 'node_modules', '@google', 'model-viewer', 'dist', 'model-viewer-umd.min.js');

// The player's studio camera (engine/render/StudioStage): vertical field of
// view, share of the view the model may fill, direction from the model
// toward the camera, in the engine's left-handed axes (z = -glTF z).
const Studio = { fieldOfView: 30.0, margin: 0.9, viewDirection: [0.75, 0.38, 1.0], skip: 'Shadow' };

// ---------------------------------------------------------------------------
// glTF binary files.

function readGlb(file) {
    const data = fs.readFileSync(file);
    if (data.readUInt32LE(0) !== 0x46546c67) {
        throw new Error(`${file} is not a binary glTF file`);
    }
    let json = null;
    let bin = Buffer.alloc(0);
    for (let at = 12; at + 8 <= data.length;) {
        const length = data.readUInt32LE(at);
        const type = data.readUInt32LE(at + 4);
        const chunk = data.subarray(at + 8, at + 8 + length);
        if (type === 0x4e4f534a) {
            json = JSON.parse(chunk.toString('utf8'));
        } else if (type === 0x004e4942) {
            bin = Buffer.from(chunk);
        }
        at += 8 + length;
    }
    if (!json) {
        throw new Error(`${file} has no JSON chunk`);
    }
    return { json, bin };
}

function writeGlb(file, json, bin) {
    const pad = (buffer, fill) => Buffer.concat([buffer, Buffer.alloc((4 - (buffer.length % 4)) % 4, fill)]);
    const text = pad(Buffer.from(JSON.stringify(json), 'utf8'), 0x20);
    const body = pad(bin, 0);
    const chunks = [text, body];
    const types = [0x4e4f534a, 0x004e4942];
    const parts = [];
    let total = 12;
    chunks.forEach((chunk, i) => {
        if (i === 1 && chunk.length === 0) {
            return;
        }
        const header = Buffer.alloc(8);
        header.writeUInt32LE(chunk.length, 0);
        header.writeUInt32LE(types[i], 4);
        parts.push(header, chunk);
        total += 8 + chunk.length;
    });
    const head = Buffer.alloc(12);
    head.writeUInt32LE(0x46546c67, 0);
    head.writeUInt32LE(2, 4);
    head.writeUInt32LE(total, 8);
    fs.writeFileSync(file, Buffer.concat([head, ...parts]));
}

// ---------------------------------------------------------------------------
// Small 3D maths on column-major 4x4 matrices, as glTF stores them.

function multiply(a, b) {
    const m = new Array(16).fill(0);
    for (let c = 0; c < 4; ++c) {
        for (let r = 0; r < 4; ++r) {
            for (let k = 0; k < 4; ++k) {
                m[c * 4 + r] += a[k * 4 + r] * b[c * 4 + k];
            }
        }
    }
    return m;
}

function nodeMatrix(node) {
    if (node.matrix) {
        return node.matrix.slice();
    }
    const [tx, ty, tz] = node.translation || [0, 0, 0];
    const [x, y, z, w] = node.rotation || [0, 0, 0, 1];
    const [sx, sy, sz] = node.scale || [1, 1, 1];
    return [
        (1 - 2 * (y * y + z * z)) * sx, 2 * (x * y + z * w) * sx, 2 * (x * z - y * w) * sx, 0,
        2 * (x * y - z * w) * sy, (1 - 2 * (x * x + z * z)) * sy, 2 * (y * z + x * w) * sy, 0,
        2 * (x * z + y * w) * sz, 2 * (y * z - x * w) * sz, (1 - 2 * (x * x + y * y)) * sz, 0,
        tx, ty, tz, 1,
    ];
}

// The local box of a mesh: the union of its primitives' POSITION ranges.
function meshBox(json, bin, mesh) {
    let min = [Infinity, Infinity, Infinity];
    let max = [-Infinity, -Infinity, -Infinity];
    for (const primitive of mesh.primitives || []) {
        const accessor = json.accessors[primitive.attributes.POSITION];
        let lo = accessor.min;
        let hi = accessor.max;
        if (!lo || !hi) {
            // Writers must give the range; read the floats when one did not.
            const view = json.bufferViews[accessor.bufferView];
            const stride = view.byteStride || 12;
            const start = (view.byteOffset || 0) + (accessor.byteOffset || 0);
            lo = [Infinity, Infinity, Infinity];
            hi = [-Infinity, -Infinity, -Infinity];
            for (let i = 0; i < accessor.count; ++i) {
                for (let a = 0; a < 3; ++a) {
                    const v = bin.readFloatLE(start + i * stride + a * 4);
                    lo[a] = Math.min(lo[a], v);
                    hi[a] = Math.max(hi[a], v);
                }
            }
        }
        min = min.map((v, a) => Math.min(v, lo[a]));
        max = max.map((v, a) => Math.max(v, hi[a]));
    }
    return { min, max };
}

// The model's box as the studio measures it (StudioStage::ModelBounds): each
// mesh's local box carried into the world with the absolute matrix (Arvo's
// method), joined, leaving out the node named `skip`. In glTF axes.
function modelBounds(json, bin, skip) {
    let min = [Infinity, Infinity, Infinity];
    let max = [-Infinity, -Infinity, -Infinity];
    const scene = json.scenes ? json.scenes[json.scene || 0] : { nodes: json.nodes.map((_, i) => i) };
    const walk = (index, parent) => {
        const node = json.nodes[index];
        const world = multiply(parent, nodeMatrix(node));
        if (node.mesh !== undefined && node.name !== skip) {
            const box = meshBox(json, bin, json.meshes[node.mesh]);
            const center = [0, 1, 2].map((a) => (box.min[a] + box.max[a]) / 2);
            const extents = [0, 1, 2].map((a) => (box.max[a] - box.min[a]) / 2);
            for (let r = 0; r < 3; ++r) {
                let c = world[12 + r];
                let e = 0;
                for (let k = 0; k < 3; ++k) {
                    c += world[k * 4 + r] * center[k];
                    e += Math.abs(world[k * 4 + r]) * extents[k];
                }
                min[r] = Math.min(min[r], c - e);
                max[r] = Math.max(max[r], c + e);
            }
        }
        for (const child of node.children || []) {
            walk(child, world);
        }
    };
    const identity = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];
    for (const root of scene.nodes || []) {
        walk(root, identity);
    }
    if (!isFinite(min[0])) {
        return { center: [0, 0, 0], extents: [0.5, 0.5, 0.5] };
    }
    return { center: [0, 1, 2].map((a) => (min[a] + max[a]) / 2), extents: [0, 1, 2].map((a) => (max[a] - min[a]) / 2) };
}

const dot = (a, b) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
const cross = (a, b) => [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
const normalize = (v) => {
    const l = Math.hypot(...v);
    return v.map((x) => x / l);
};

// Where the studio camera stands (StudioStage::Frame), worked in the engine's
// axes, and given back as the viewer's orbit around the box centre in glTF
// axes: azimuth from +z toward +x, polar angle from +y, distance.
function studioCamera(boxGltf, aspect) {
    const center = [boxGltf.center[0], boxGltf.center[1], -boxGltf.center[2]];
    const extents = boxGltf.extents;
    const tanV = Math.tan((Studio.fieldOfView * 0.5 * Math.PI) / 180) * Studio.margin;
    const tanH = tanV * aspect;
    const direction = normalize(Studio.viewDirection);
    // The camera's axes, as Math::LookRotation builds them for -direction.
    const z = direction.map((v) => -v);
    const x = normalize(cross([0, 1, 0], z));
    const y = cross(z, x);
    let distance = 0;
    for (let corner = 0; corner < 8; ++corner) {
        const offset = [corner & 1 ? extents[0] : -extents[0], corner & 2 ? extents[1] : -extents[1], corner & 4 ? extents[2] : -extents[2]];
        const p = [dot(offset, x), dot(offset, y), dot(offset, z)];
        distance = Math.max(distance, Math.abs(p[0]) / tanH - p[2], Math.abs(p[1]) / tanV - p[2]);
    }
    const g = [direction[0], direction[1], -direction[2]];
    return {
        target: boxGltf.center,
        theta: (Math.atan2(g[0], g[2]) * 180) / Math.PI,
        phi: (Math.acos(g[1]) * 180) / Math.PI,
        radius: distance,
        fieldOfView: Studio.fieldOfView,
        position: center.map((c, a) => c + direction[a] * distance),
    };
}

// ---------------------------------------------------------------------------
// The copies of the file the viewer renders.

function withoutLamps(json) {
    const copy = JSON.parse(JSON.stringify(json));
    const drop = (owner) => {
        if (owner && owner.extensions) {
            delete owner.extensions.KHR_lights_punctual;
            if (Object.keys(owner.extensions).length === 0) {
                delete owner.extensions;
            }
        }
    };
    drop(copy);
    (copy.nodes || []).forEach(drop);
    for (const key of ['extensionsUsed', 'extensionsRequired']) {
        if (copy[key]) {
            copy[key] = copy[key].filter((e) => e !== 'KHR_lights_punctual');
            if (copy[key].length === 0) {
                delete copy[key];
            }
        }
    }
    return copy;
}

const toLinear = (c) => (c <= 0.04045 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4));
const toSrgb = (c) => (c <= 0.0031308 ? c * 12.92 : 1.055 * Math.pow(c, 1 / 2.4) - 0.055);

// Distinct sRGB colours for the id picture, black kept for "no material":
// a few levels per channel, as few as the count of materials allows, so
// neighbouring ids stay far apart.
function idColours(count) {
    let levels = 2;
    while (levels ** 3 - 1 < count) {
        ++levels;
    }
    const colours = [];
    for (let i = 1; colours.length < count; ++i) {
        const r = i % levels;
        const g = Math.floor(i / levels) % levels;
        const b = Math.floor(i / levels / levels) % levels;
        colours.push([r, g, b].map((v) => Math.round((v * 255) / (levels - 1))));
    }
    return colours;
}

const isSeeThrough = (m) => m.alphaMode === 'BLEND' || !!(m.extensions && m.extensions.KHR_materials_transmission);

// A copy with every material flat and unlit in its id colour; the
// see-through ones are opaque when `glassOpaque`, left out otherwise, so the
// opaque materials' masks reach through the glass.
function idCopy(json, colours, glassOpaque) {
    const copy = withoutLamps(json);
    const none = copy.materials ? copy.materials.length : 0;
    copy.materials = (json.materials || []).map((m, i) => {
        const hidden = isSeeThrough(m) && !glassOpaque;
        return {
            name: m.name,
            doubleSided: !!m.doubleSided,
            alphaMode: hidden ? 'BLEND' : 'OPAQUE',
            pbrMetallicRoughness: { baseColorFactor: [...colours[i].map((c) => toLinear(c / 255)), hidden ? 0 : 1] },
            extensions: { KHR_materials_unlit: {} },
        };
    });
    // Primitives without a material draw black, as the background.
    copy.materials.push({ name: '(none)', pbrMetallicRoughness: { baseColorFactor: [0, 0, 0, 1] }, extensions: { KHR_materials_unlit: {} } });
    for (const mesh of copy.meshes || []) {
        for (const primitive of mesh.primitives || []) {
            if (primitive.material === undefined) {
                primitive.material = none;
            }
        }
    }
    copy.extensionsUsed = [...new Set([...(copy.extensionsUsed || []), 'KHR_materials_unlit'])];
    return copy;
}

// ---------------------------------------------------------------------------
// Colour figures.

function hsv(rgb) {
    const [r, g, b] = rgb;
    const max = Math.max(r, g, b);
    const min = Math.min(r, g, b);
    const d = max - min;
    let hue = 0;
    if (d > 0) {
        if (max === r) {
            hue = 60 * (((g - b) / d + 6) % 6);
        } else if (max === g) {
            hue = 60 * ((b - r) / d + 2);
        } else {
            hue = 60 * ((r - g) / d + 4);
        }
    }
    return { sat: max > 0 ? d / max : 0, hue };
}

// Which id each pixel shows, or -1: only pixels whose whole 3x3 neighbourhood
// shows the same opaque id colour count, so antialiased edges, where two
// materials blend, stay out of every mask.
function labelPixels(ids, width, height, colours) {
    const raw = new Int16Array(width * height).fill(-1);
    for (let p = 0; p < width * height; ++p) {
        if (ids[p * 4 + 3] !== 255) {
            continue;
        }
        for (let i = 0; i < colours.length; ++i) {
            const c = colours[i];
            if (Math.abs(ids[p * 4] - c[0]) <= 3 && Math.abs(ids[p * 4 + 1] - c[1]) <= 3 && Math.abs(ids[p * 4 + 2] - c[2]) <= 3) {
                raw[p] = i;
                break;
            }
        }
    }
    const label = new Int16Array(width * height).fill(-1);
    label.raw = raw;
    for (let y = 1; y < height - 1; ++y) {
        for (let x = 1; x < width - 1; ++x) {
            const id = raw[y * width + x];
            if (id < 0) {
                continue;
            }
            let same = true;
            for (let dy = -1; dy <= 1 && same; ++dy) {
                for (let dx = -1; dx <= 1 && same; ++dx) {
                    same = raw[(y + dy) * width + x + dx] === id;
                }
            }
            if (same) {
                label[y * width + x] = id;
            }
        }
    }
    return label;
}

// How far our picture sits from the viewer's, in pixels: the shift of our
// picture's luma edges that best lines them up with the outlines between
// materials in the id picture. 0,0 means the two cameras frame alike.
function framingShift(image, raw, width, height, reach) {
    const luma = new Float32Array(width * height);
    for (let p = 0; p < luma.length; ++p) {
        luma[p] = 0.299 * image[p * 4] + 0.587 * image[p * 4 + 1] + 0.114 * image[p * 4 + 2];
    }
    const edges = new Float32Array(width * height);
    for (let y = 1; y < height - 1; ++y) {
        for (let x = 1; x < width - 1; ++x) {
            const p = y * width + x;
            edges[p] = Math.abs(luma[p + 1] - luma[p - 1]) + Math.abs(luma[p + width] - luma[p - width]);
        }
    }
    const outline = [];
    for (let y = reach + 1; y < height - reach - 1; ++y) {
        for (let x = reach + 1; x < width - reach - 1; ++x) {
            const p = y * width + x;
            if (raw[p] !== raw[p + 1] || raw[p] !== raw[p + width]) {
                outline.push(p);
            }
        }
    }
    let best = { dx: 0, dy: 0, score: -1 };
    for (let dy = -reach; dy <= reach; ++dy) {
        for (let dx = -reach; dx <= reach; ++dx) {
            const offset = dy * width + dx;
            let score = 0;
            for (const p of outline) {
                score += edges[p + offset];
            }
            if (score > best.score) {
                best = { dx, dy, score };
            }
        }
    }
    return best;
}

// Mean 8-bit sRGB of `image` over each id's pixels, and the pixel counts.
function meansByLabel(image, label, count) {
    const sums = Array.from({ length: count }, () => [0, 0, 0, 0]);
    for (let p = 0; p < label.length; ++p) {
        const id = label[p];
        if (id >= 0) {
            const s = sums[id];
            // Transparent pixels (the viewer's empty background) read as white, as shown.
            const a = image[p * 4 + 3] / 255;
            for (let c = 0; c < 3; ++c) {
                s[c] += image[p * 4 + c] * a + 255 * (1 - a);
            }
            s[3] += 1;
        }
    }
    return sums.map((s) => ({ rgb: s[3] ? [s[0] / s[3], s[1] / s[3], s[2] / s[3]] : null, pixels: s[3] }));
}

const fmtRgb = (rgb) => rgb.map((v) => Math.round(v)).join(',');
const fmtSide = (label, rgb) => {
    const { sat, hue } = hsv(rgb);
    return `${label} rgb=${fmtRgb(rgb)} sat=${sat.toFixed(3)} hue=${hue.toFixed(1)}`;
};

// ---------------------------------------------------------------------------
// The browser.

function serve(files) {
    const server = http.createServer((req, res) => {
        const file = files[decodeURIComponent(req.url.split('?')[0])];
        if (!file) {
            res.writeHead(404);
            res.end();
            return;
        }
        const type = file.endsWith('.js') ? 'text/javascript' : file.endsWith('.glb') ? 'model/gltf-binary' : file.endsWith('.png') ? 'image/png' : 'text/html';
        res.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-store' });
        fs.createReadStream(file).pipe(res);
    });
    return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function viewerPage(width, height) {
    return `<!doctype html><html><head><meta charset="utf-8">
<style>html,body{margin:0;padding:0;background:#fff;overflow:hidden}
model-viewer{width:${width}px;height:${height}px;display:block;--poster-color:transparent}</style>
<script src="/model-viewer.js"></script></head><body></body></html>`;
}

// Renders `glb` in the viewer from `camera` and returns the PNG bytes and
// the seconds to the first frame. The viewer widens a field of view that
// would crop the model at some orbit; the camera here must match ours
// exactly, so the asked value is corrected until the camera has it.
async function renderInViewer(browser, base, glb, camera, width, height, attributes) {
    const page = await browser.newPage();
    await page.setViewport({ width, height, deviceScaleFactor: 1 });
    const start = Date.now();
    await page.goto(`${base}/viewer.html`);
    const result = await page.evaluate(
        async (src, camera, attributes) => {
            const mv = document.createElement('model-viewer');
            const fov = (v) => `${v}deg`;
            const set = (asked) => {
                mv.setAttribute('field-of-view', fov(asked));
                mv.setAttribute('min-field-of-view', fov(Math.min(asked, 1)));
                mv.setAttribute('max-field-of-view', fov(179));
            };
            mv.setAttribute('camera-orbit', `${camera.theta}deg ${camera.phi}deg ${camera.radius}m`);
            mv.setAttribute('min-camera-orbit', `auto 0deg 0m`);
            mv.setAttribute('max-camera-orbit', `auto 180deg ${camera.radius * 10}m`);
            mv.setAttribute('camera-target', `${camera.target[0]}m ${camera.target[1]}m ${camera.target[2]}m`);
            mv.setAttribute('interaction-prompt', 'none');
            mv.setAttribute('interpolation-decay', '1');
            for (const [k, v] of Object.entries(attributes)) {
                mv.setAttribute(k, v);
            }
            set(camera.fieldOfView);
            const loaded = new Promise((resolve, reject) => {
                mv.addEventListener('load', resolve, { once: true });
                mv.addEventListener('error', (e) => reject(new Error('viewer error: ' + JSON.stringify(e.detail))), { once: true });
            });
            mv.setAttribute('src', src);
            document.body.appendChild(mv);
            await loaded;
            const frames = (n) => new Promise((resolve) => {
                const step = () => (n-- <= 0 ? resolve() : requestAnimationFrame(step));
                requestAnimationFrame(step);
            });
            const half = (deg) => Math.tan((deg * Math.PI) / 360);
            let asked = camera.fieldOfView;
            for (let i = 0; i < 4; ++i) {
                mv.jumpCameraToGoal();
                await frames(2);
                const got = mv.getFieldOfView();
                if (Math.abs(got - camera.fieldOfView) < 1e-3) {
                    break;
                }
                asked = (Math.atan(half(asked) * (half(camera.fieldOfView) / half(got))) * 360) / Math.PI;
                set(asked);
            }
            await frames(3);
            const orbit = mv.getCameraOrbit();
            const blob = await mv.toBlob({ mimeType: 'image/png' });
            const bytes = new Uint8Array(await blob.arrayBuffer());
            let text = '';
            for (let i = 0; i < bytes.length; i += 0x8000) {
                text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
            }
            return {
                png: btoa(text),
                fieldOfView: mv.getFieldOfView(),
                orbit: { theta: (orbit.theta * 180) / Math.PI, phi: (orbit.phi * 180) / Math.PI, radius: orbit.radius },
            };
        },
        glb, camera, attributes);
    const seconds = (Date.now() - start) / 1000;
    await page.close();
    return { png: Buffer.from(result.png, 'base64'), seconds, fieldOfView: result.fieldOfView, orbit: result.orbit };
}

// Decodes PNG files to RGBA bytes in the browser, as stored (no colour
// conversion), and lays out the side-by-side picture.
async function withCanvasPage(browser, base, fn, ...args) {
    const page = await browser.newPage();
    await page.goto(`${base}/blank.html`);
    const result = await page.evaluate(fn, ...args);
    await page.close();
    return result;
}

async function decodePngs(browser, base, pngs) {
    const decoded = await withCanvasPage(browser, base, async (list) => {
        const out = [];
        for (const b64 of list) {
            const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
            const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }), { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
            const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
            const ctx = canvas.getContext('2d', { colorSpace: 'srgb' });
            ctx.drawImage(bitmap, 0, 0);
            const data = ctx.getImageData(0, 0, bitmap.width, bitmap.height).data;
            let text = '';
            for (let i = 0; i < data.length; i += 0x8000) {
                text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
            }
            out.push({ width: bitmap.width, height: bitmap.height, rgba: btoa(text) });
        }
        return out;
    }, pngs.map((p) => p.toString('base64')));
    return decoded.map((d) => ({ width: d.width, height: d.height, rgba: Buffer.from(d.rgba, 'base64') }));
}

async function sideBySide(browser, base, left, right, labels) {
    const b64 = await withCanvasPage(browser, base, async (left, right, labels) => {
        const load = async (b64) => {
            const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
            return createImageBitmap(new Blob([bytes], { type: 'image/png' }));
        };
        const a = await load(left);
        const b = await load(right);
        const bar = 36;
        const canvas = document.createElement('canvas');
        canvas.width = a.width + b.width;
        canvas.height = Math.max(a.height, b.height) + bar;
        const ctx = canvas.getContext('2d');
        ctx.fillStyle = '#fff';
        ctx.fillRect(0, 0, canvas.width, canvas.height);
        ctx.drawImage(a, 0, bar);
        ctx.drawImage(b, a.width, bar);
        ctx.fillStyle = '#202020';
        ctx.fillRect(0, 0, canvas.width, bar);
        ctx.fillRect(a.width - 1, 0, 2, canvas.height);
        ctx.fillStyle = '#fff';
        ctx.font = '20px sans-serif';
        ctx.textBaseline = 'middle';
        ctx.fillText(labels[0], 12, bar / 2);
        ctx.fillText(labels[1], a.width + 12, bar / 2);
        return canvas.toDataURL('image/png').split(',')[1];
    }, left.toString('base64'), right.toString('base64'), labels);
    return Buffer.from(b64, 'base64');
}

// The file's own colour of each material: the base colour factor times the
// mean of its base colour texture (averaged in linear light), in sRGB.
async function authoredColours(browser, base, json, bin) {
    const images = (json.materials || []).map((m) => {
        const pbr = m.pbrMetallicRoughness || {};
        const info = pbr.baseColorTexture;
        if (!info || !json.textures || !json.textures[info.index]) {
            return null;
        }
        const image = json.images[json.textures[info.index].source];
        if (!image || image.bufferView === undefined) {
            return null;
        }
        const view = json.bufferViews[image.bufferView];
        return { type: image.mimeType || 'image/png', data: bin.subarray(view.byteOffset || 0, (view.byteOffset || 0) + view.byteLength).toString('base64') };
    });
    const means = await withCanvasPage(browser, base, async (images) => {
        const toLinear = (c) => (c <= 0.04045 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4));
        const out = [];
        for (const image of images) {
            if (!image) {
                out.push(null);
                continue;
            }
            const bytes = Uint8Array.from(atob(image.data), (c) => c.charCodeAt(0));
            const bitmap = await createImageBitmap(new Blob([bytes], { type: image.type }), { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
            const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
            const ctx = canvas.getContext('2d');
            ctx.drawImage(bitmap, 0, 0);
            const data = ctx.getImageData(0, 0, bitmap.width, bitmap.height).data;
            const sum = [0, 0, 0];
            for (let p = 0; p < data.length; p += 4) {
                for (let c = 0; c < 3; ++c) {
                    sum[c] += toLinear(data[p + c] / 255);
                }
            }
            out.push(sum.map((s) => s / (data.length / 4)));
        }
        return out;
    }, images);
    return (json.materials || []).map((m, i) => {
        const factor = (m.pbrMetallicRoughness && m.pbrMetallicRoughness.baseColorFactor) || [1, 1, 1, 1];
        const texture = means[i] || [1, 1, 1];
        return [0, 1, 2].map((c) => toSrgb(Math.min(1, factor[c] * texture[c])) * 255);
    });
}

// ---------------------------------------------------------------------------

async function main() {
    const [glbPath, oursPath, outDir, size] = process.argv.slice(2);
    const [width, height] = size.split('x').map(Number);
    const name = path.basename(glbPath, '.glb');
    const { json, bin } = readGlb(glbPath);
    const box = modelBounds(json, bin, Studio.skip);
    const camera = studioCamera(box, width / height);

    const materials = json.materials || [];
    const colours = idColours(Math.max(materials.length, 1));
    // The copies the viewer loads live in the scratch folder, beside the viewer.
    const copies = path.join(cache, 'models');
    fs.mkdirSync(copies, { recursive: true });
    const stripped = path.join(copies, `${name}-reference.glb`);
    writeGlb(stripped, withoutLamps(json), bin);
    const idsPath = path.join(copies, `${name}-ids.glb`);
    writeGlb(idsPath, idCopy(json, colours, false), bin);
    const glassPath = path.join(copies, `${name}-ids-glass.glb`);
    const hasGlass = materials.some(isSeeThrough);
    if (hasGlass) {
        writeGlb(glassPath, idCopy(json, colours, true), bin);
    }

    const blank = path.join(copies, 'blank.html');
    const viewer = path.join(copies, 'viewer.html');
    fs.writeFileSync(blank, '<!doctype html><html><body></body></html>');
    fs.writeFileSync(viewer, viewerPage(width, height));
    const server = await serve({
        '/model-viewer.js': viewerScript,
        '/viewer.html': viewer,
        '/blank.html': blank,
        '/reference.glb': stripped,
        '/ids.glb': idsPath,
        '/ids-glass.glb': glassPath,
    });
    const base = `http://127.0.0.1:${server.address().port}`;
    const browser = await puppeteer.launch({
        executablePath: chromium,
        headless: true,
        args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--hide-scrollbars', `--window-size=${width},${height}`],
    });
    try {
        // The reference: the viewer's own studio look (neutral room light,
        // neutral tone curve, exposure 1) with its contact shadow, as ours
        // has a floor shadow.
        const look = { 'environment-image': 'neutral', exposure: '1', 'tone-mapping': 'neutral', 'shadow-intensity': '1' };
        const reference = await renderInViewer(browser, base, '/reference.glb', camera, width, height, look);
        // The masks: flat colours, straight to the screen.
        const flat = { 'tone-mapping': 'none', 'shadow-intensity': '0', exposure: '1' };
        const ids = await renderInViewer(browser, base, '/ids.glb', camera, width, height, flat);
        const glass = hasGlass ? await renderInViewer(browser, base, '/ids-glass.glb', camera, width, height, flat) : null;
        const oursPng = fs.readFileSync(oursPath);
        fs.writeFileSync(path.join(outDir, `${name}-ref.png`), reference.png);
        fs.writeFileSync(path.join(outDir, `${name}-ids.png`), ids.png);

        const decoded = await decodePngs(browser, base, [oursPng, reference.png, ids.png, ...(glass ? [glass.png] : [])]);
        const [ours, ref, idImage, glassImage] = decoded;
        if (ours.width !== width || ours.height !== height || ref.width !== width || ref.height !== height) {
            throw new Error(`sizes differ: ours ${ours.width}x${ours.height}, reference ${ref.width}x${ref.height}, asked ${width}x${height}`);
        }
        const labels = labelPixels(idImage.rgba, width, height, colours);
        const glassLabels = glassImage ? labelPixels(glassImage.rgba, width, height, colours) : null;
        const authored = await authoredColours(browser, base, json, bin);

        const picture = await sideBySide(browser, base, oursPng, reference.png, [
            `ours: ${name}`,
            `reference: model-viewer ${viewerVersion}, no lamps`,
        ]);
        const sidePath = path.join(outDir, `${name}-side-by-side.png`);
        fs.writeFileSync(sidePath, picture);

        console.log(`time ${name} ref ${reference.seconds.toFixed(2)}s`);
        console.log(`camera ${name} target=${camera.target.map((v) => v.toFixed(4)).join(',')} theta=${camera.theta.toFixed(3)} phi=${camera.phi.toFixed(3)} ` +
            `radius=${camera.radius.toFixed(4)} fov=${camera.fieldOfView} viewer-fov=${reference.fieldOfView.toFixed(3)} ` +
            `viewer-orbit=${reference.orbit.theta.toFixed(3)},${reference.orbit.phi.toFixed(3)},${reference.orbit.radius.toFixed(4)}`);
        // Image rows run top down: a positive dy means ours sits lower.
        const shift = framingShift(ours.rgba, labels.raw, width, height, 8);
        console.log(`framing ${name} ours-shift=${shift.dx},${shift.dy} px (0,0: the cameras frame alike)`);
        const oursMeans = meansByLabel(ours.rgba, labels, materials.length);
        const refMeans = meansByLabel(ref.rgba, labels, materials.length);
        const oursGlass = glassLabels ? meansByLabel(ours.rgba, glassLabels, materials.length) : null;
        const refGlass = glassLabels ? meansByLabel(ref.rgba, glassLabels, materials.length) : null;
        materials.forEach((m, i) => {
            const seeThrough = isSeeThrough(m);
            const o = seeThrough ? oursGlass[i] : oursMeans[i];
            const r = seeThrough ? refGlass[i] : refMeans[i];
            const label = (m.name || `material_${i}`).replace(/\s+/g, '_');
            const file = fmtSide('file', authored[i]);
            if (!o.rgb) {
                console.log(`material ${label} car=${name} not in view ${file}`);
                return;
            }
            const a = hsv(o.rgb);
            const b = hsv(r.rgb);
            let dhue = a.hue - b.hue;
            dhue -= 360 * Math.round(dhue / 360);
            const dmean = (o.rgb[0] + o.rgb[1] + o.rgb[2] - r.rgb[0] - r.rgb[1] - r.rgb[2]) / 3;
            console.log(`material ${label} ${fmtSide('ours', o.rgb)} ${fmtSide('ref', r.rgb)} dsat=${(a.sat - b.sat).toFixed(3)} ` +
                `dhue=${dhue.toFixed(1)} dmean=${dmean.toFixed(0)} ${file} px=${o.pixels}${seeThrough ? ' glass' : ''} car=${name}`);
        });
        console.log(`wrote ${sidePath}`);
    } finally {
        await browser.close();
        server.close();
    }
}

main().catch((e) => {
    console.error(`[compare-render] ${e.message}`);
    process.exit(1);
});
