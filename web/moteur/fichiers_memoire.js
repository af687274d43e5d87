// SPDX-License-Identifier: GPL-3.0-or-later
// Appended to the module's loader (--post-js): the working folder's files
// live in memory, and a trace of tens of megabytes is written a few
// kilobytes at a time, run after run.
//
// Growth. The memory file system grows a large file by an eighth each
// time, copying it whole again and again (the trace of the heaviest run
// some thirty times over). Here a file at least doubles each time it
// grows, and past a megabyte it moves into a resizable buffer, which then
// grows in place: its view follows the buffer's length, and nothing is
// copied any more. TextDecoder refuses a view of a resizable buffer (copy
// the bytes with slice first). After a run, Module.rendrePlace gives back
// the room that the doubling left over.
//
// Reuse. A run creates its files again, and the memory file system then
// drops each file's bytes and starts it anew: the heaviest run's 85 MB go
// to memory never touched, and the system's first touch of each page costs
// as much again as the writing itself. Here a file emptied by its creation
// keeps its room, and the next run writes into it. A file keeps the room
// of the largest size it had, so that a light run between two heavy ones
// does not give back what the next heavy one needs.
//
// Views. Whoever reads the bytes of a file in place, and means to keep them
// as they are, takes them through Module.vueFichier and gives them up
// through Module.lacherVue: while a view is held, the file is written into
// other room, and the bytes in view stay those read. The page holds the
// trace in view while the next run rewrites it; the buffer that view
// leaves, once given up, is kept in reserve for the file that next needs
// room, so that from the third run on two buffers take turns.
const GrandFichier = 1 << 20;
// Far above the 80 MB trace of the heaviest run; the buffer reserves this
// much address space, not memory.
const TailleMaxFichier = 1 << 30;
const TamponsRedimensionnables = typeof ArrayBuffer.prototype.resize === 'function';

// Each buffer that a view handed out lies in, and how many of those views
// are held.
const VuesTenues = new Map();
// The buffers that files left while a view held them: once the last view
// is given up, they go to the reserve.
const Quittes = new Set();
// Large buffers that no file and no view uses, already touched.
const Reserve = [];
const MaxReserve = 2;

function vueTenue(node) {
  const c = node.contents;
  return c instanceof Uint8Array && VuesTenues.has(c.buffer);
}

// A resizable buffer of at least `taille` bytes, from the reserve (the
// largest) when it has one.
function nouveauTampon(taille) {
  if (Reserve.length > 0) {
    const t = Reserve.pop();
    if (t.byteLength < taille) t.resize(taille);
    return new Uint8Array(t);
  }
  return new Uint8Array(new ArrayBuffer(taille, { maxByteLength: TailleMaxFichier }));
}

function mettreEnReserve(tampon) {
  Reserve.push(tampon);
  Reserve.sort((a, b) => a.byteLength - b.byteLength);
  if (Reserve.length > MaxReserve) Reserve.shift();
}

// The file leaves the buffer of a held view: its first `garder` bytes are
// copied to room of its own.
function quitterVue(node, garder) {
  const anciens = node.contents;
  Quittes.add(anciens.buffer);
  node.contents = null;
  node.usedBytes = 0;
  if (garder > 0) {
    MEMFS.expandFileStorage(node, garder);
    node.contents.set(anciens.subarray(0, garder), 0);
    node.usedBytes = garder;
  }
}

MEMFS.expandFileStorage = function (node, capacite) {
  capacite >>>= 0;
  const anciens = node.contents;
  const avant = anciens ? anciens.length : 0;
  if (avant >= capacite) return;
  const voulu = Math.max(capacite, avant * 2, 256);
  if (anciens instanceof Uint8Array && anciens.buffer.resizable && voulu <= anciens.buffer.maxByteLength) {
    anciens.buffer.resize(voulu);
    return;
  }
  node.contents = TamponsRedimensionnables && voulu > GrandFichier && voulu <= TailleMaxFichier
    ? nouveauTampon(voulu)
    : new Uint8Array(voulu);
  if (anciens && node.usedBytes > 0) node.contents.set(anciens.subarray(0, node.usedBytes), 0);
};

// Truncation (a file created again, ftruncate) keeps the room; the bytes
// past the end stay as they were, and are cleared when the file grows over
// them again.
const tronquerMemfs = MEMFS.resizeFileStorage;
MEMFS.resizeFileStorage = function (node, taille) {
  if (vueTenue(node)) quitterVue(node, Math.min(taille, node.usedBytes));
  const c = node.contents;
  if (!(c instanceof Uint8Array) || taille > c.length) {
    tronquerMemfs(node, taille);
    return;
  }
  if (taille > node.usedBytes) c.fill(0, node.usedBytes, taille);
  node.usedBytes = taille;
};

const ecrireMemfs = MEMFS.stream_ops.write;
function ecrire(stream, buffer, offset, length, position, canOwn) {
  const node = stream.node;
  if (length > 0 && vueTenue(node)) quitterVue(node, node.usedBytes);
  const c = node.contents;
  if (c instanceof Uint8Array) {
    // A write past the end: the gap reads as zeros, as it would in a new
    // file, whatever an earlier run left there.
    if (position > node.usedBytes) c.fill(0, node.usedBytes, Math.min(position, c.length));
    if (length > 0 && buffer.subarray && position + length <= c.length) {
      node.timestamp = Date.now();
      c.set(buffer.subarray(offset, offset + length), position);
      node.usedBytes = Math.max(node.usedBytes, position + length);
      return length;
    }
  }
  return ecrireMemfs.call(this, stream, buffer, offset, length, position, canOwn);
}
// Room reserved past the end reads as zeros too.
const reserverMemfs = MEMFS.stream_ops.allocate;
function reserver(stream, offset, length) {
  const node = stream.node;
  if (vueTenue(node)) quitterVue(node, node.usedBytes);
  const avant = node.usedBytes;
  reserverMemfs.call(this, stream, offset, length);
  if (node.usedBytes > avant) node.contents.fill(0, avant, node.usedBytes);
}

MEMFS.stream_ops.write = ecrire;
MEMFS.stream_ops.allocate = reserver;
// The files' table of operations is made when the root folder is mounted,
// before this code runs.
if (MEMFS.ops_table) {
  MEMFS.ops_table.file.stream.write = ecrire;
  MEMFS.ops_table.file.stream.allocate = reserver;
}

// The bytes of the file at chemin where they lie, without a copy, held
// until lacherVue(vue).
Module['vueFichier'] = function (chemin) {
  const node = FS.lookupPath(chemin).node;
  const c = node.contents;
  if (!(c instanceof Uint8Array)) return c ? Uint8Array.from(c.slice(0, node.usedBytes)) : new Uint8Array(0);
  VuesTenues.set(c.buffer, (VuesTenues.get(c.buffer) ?? 0) + 1);
  return c.subarray(0, node.usedBytes);
};

Module['lacherVue'] = function (vue) {
  const n = VuesTenues.get(vue.buffer);
  if (n === undefined) return;
  if (n > 1) {
    VuesTenues.set(vue.buffer, n - 1);
    return;
  }
  VuesTenues.delete(vue.buffer);
  if (Quittes.delete(vue.buffer) && vue.buffer.resizable) mettreEnReserve(vue.buffer);
};

// After a run: each file of the folder keeps room for the largest size it
// had, and gives back the rest (what the doubling left over). The memory of
// a resizable buffer is returned to the system as it shrinks.
Module['rendrePlace'] = function (dossier) {
  const noeud = FS.lookupPath(dossier).node;
  for (const nom of Object.keys(noeud.contents)) {
    const node = noeud.contents[nom];
    const c = node.contents;
    if (!FS.isFile(node.mode) || !(c instanceof Uint8Array)) continue;
    node.plusGrand = Math.max(node.plusGrand ?? 0, node.usedBytes);
    if (c.length <= node.plusGrand) continue;
    if (c.buffer.resizable && !VuesTenues.has(c.buffer)) c.buffer.resize(node.plusGrand);
    else if (!c.buffer.resizable) node.contents = c.slice(0, node.plusGrand);
  }
};
