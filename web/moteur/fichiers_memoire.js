// SPDX-License-Identifier: GPL-3.0-or-later
// Appended to the module's loader (--post-js): the working folder's files
// live in memory, and a trace of tens of megabytes is written a few
// kilobytes at a time. The memory file system grows a large file by an
// eighth each time, copying it whole again and again (the trace of the
// heaviest run some thirty times over, a third of the run's time).
//
// Here a file at least doubles each time it grows. Past a megabyte it
// moves into a resizable buffer, which then grows in place: its view
// follows the buffer's length, and nothing is copied any more. Whoever
// reads these bytes through a view must know that TextDecoder refuses a
// view of a resizable buffer (FS.readFile gives a plain copy). The room
// left over after a run can be given back with buffer.resize(usedBytes).
const GrandFichier = 1 << 20;
// Far above the 80 MB trace of the heaviest run; the buffer reserves this
// much address space, not memory.
const TailleMaxFichier = 1 << 30;
const TamponsRedimensionnables = typeof ArrayBuffer.prototype.resize === 'function';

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
    ? new Uint8Array(new ArrayBuffer(voulu, { maxByteLength: TailleMaxFichier }))
    : new Uint8Array(voulu);
  if (anciens && node.usedBytes > 0) node.contents.set(anciens.subarray(0, node.usedBytes), 0);
};
