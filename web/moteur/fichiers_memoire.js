// Appended to the module's loader (--post-js): the working folder's files
// live in memory, and a trace of tens of megabytes is written a few
// kilobytes at a time. The memory file system grows a large file by an
// eighth each time, copying it whole again and again (the trace of the
// heaviest run about eight times over, a third of the run's time);
// doubling copies each byte about once, for at most as much again unused.
MEMFS.expandFileStorage = function (node, capacite) {
  capacite >>>= 0;
  const avant = node.contents ? node.contents.length : 0;
  if (avant >= capacite) return;
  capacite = Math.max(capacite, avant < 1024 * 1024 ? avant * 2 : avant * 2, 256);
  const anciens = node.contents;
  node.contents = new Uint8Array(capacite);
  if (node.usedBytes > 0) node.contents.set(anciens.subarray(0, node.usedBytes), 0);
};

