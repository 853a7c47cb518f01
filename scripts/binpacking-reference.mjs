// Packs the bench's box lists with the reference box packer and writes the
// placed volume of each set. Run by scripts/bench-binpacking.sh:
//   node binpacking-reference.mjs SCRATCH BOXES.json RESULTS.json
// where SCRATCH is the folder the reference package was installed into.
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [scratch, boxesFile, resultsFile] = process.argv.slice(2);
if (!scratch || !boxesFile || !resultsFile) {
  console.error('usage: node binpacking-reference.mjs SCRATCH BOXES.json RESULTS.json');
  process.exit(2);
}
// The package is an ES module installed outside the tree: its 3D entry is
// found through its own export map.
const pkgDir = path.join(path.resolve(scratch), 'node_modules', 'binpackingjs');
const pkg = JSON.parse(fs.readFileSync(path.join(pkgDir, 'package.json'), 'utf8'));
const entry = pkg.exports['./3d'].import.default;
const { pack3D } = await import(pathToFileURL(path.join(pkgDir, entry)).href);

const doc = JSON.parse(fs.readFileSync(boxesFile, 'utf8'));
const bin = { name: 'boot', width: doc.bin.width, height: doc.bin.height, depth: doc.bin.depth, maxWeight: 1e9 };
const sets = doc.sets.map((set) => {
  const items = set.boxes.map((b, i) => ({ name: `box${i}`, width: b[0], height: b[1], depth: b[2], weight: 1 }));
  const result = pack3D({ bins: [bin], items });
  const placed = result.packedBins.length > 0 ? result.packedBins[0].items : [];
  const placedVolume = placed.reduce((sum, p) => {
    const s = p.sourceItem;
    return sum + s.width * s.height * s.depth;
  }, 0);
  return { name: set.name, placed: placed.length, total: items.length, placedVolume };
});
fs.writeFileSync(resultsFile, JSON.stringify({ sets }, null, 1) + '\n');
console.log(`reference packed ${sets.length} sets into ${resultsFile}`);
