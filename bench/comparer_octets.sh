#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every file a table of console commands writes, by two builds of the
# program, compared byte for byte: the working files, the event logs, the
# experience grids' CSV, standard output and the exit status.
#
#   bench/comparer_octets.sh AVANT_CLI APRES_CLI [DOSSIER]
#
# Each build runs in a folder of its own under DOSSIER (a memory file system
# by default), with the same relative paths, so that the messages that name
# a file are the same too. Exit status 0 when every file is the same.
set -uo pipefail
avant=$(realpath "$1")
apres=$(realpath "$2")
base=${3:-${XDG_RUNTIME_DIR:-/dev/shm}}/balsorine-octets-$$
mkdir -p "$base"
trap 'rm -rf "$base"' EXIT

# One command a line: the arguments after the program (no argument holds a
# blank). In the folder "pris", fichier.pas is a folder: the command fails
# and its log ends on the error.
commandes=(
  "--graine 1 --cles 3 --silencieux --evenements e.jsonl executer suivre 2 abc"
  "--graine 777 --cles 3000 --evenements e.jsonl executer"
  "--graine 777 --cles 3000 --trace --arbres --partition --evenements e.jsonl executer"
  "--graine 777 --cles 3000 --ordre croissant --evenements e.jsonl executer"
  "--graine 777 --cles 3000 --ordre decroissant --evenements e.jsonl executer"
  "--graine 3 --cles 3000 --doubles --silencieux --evenements e.jsonl executer intervalle 1 a-z intervalle 2 ||-||| verifier"
  "--graine 5 --cles 1500 --silencieux --evenements e.jsonl executer verifier convergence rapport suivre 5 kxq intervalle 3 b-m"
  "--graine 9 --cles 200 --silencieux --evenements - executer suivre 1 abcdefghij suivre 2 zz suivre 3 a"
  "--graine 11 --cles 50 --silencieux --dossier pris --evenements e.jsonl executer"
  "experience --cles 100,500 --ordre aleatoires,croissant,decroissant --graines 1-4 --jobs 3 --sortie grille.csv"
  "experience --cles 300 --ordre aleatoires,decroissant --graines 1-3 --etapes verifier,convergence --arbres --partition --doubles --jobs 2 --garder g"
  "experience --cles 200 --ordre croissant --graines 2-7 --tranche 2/3 --jobs 4 --sortie t.csv"
)

ecart=0
n=0
for c in "${commandes[@]}"; do
  n=$((n + 1))
  read -r -a args <<<"$c"
  for cote in avant apres; do
    d="$base/$cote/$n"
    mkdir -p "$d/pris/fichier.pas"
    prog=$avant
    [[ $cote == apres ]] && prog=$apres
    (cd "$d" && "$prog" "${args[@]}" >sortie.txt 2>erreurs.txt; echo $? >statut.txt)
  done
  if ! diff -r "$base/avant/$n" "$base/apres/$n" >/dev/null; then
    echo "DIFFÉRENT : $c"
    diff -rq "$base/avant/$n" "$base/apres/$n"
    ecart=1
  else
    echo "identique ($(find "$base/apres/$n" -type f | wc -l) fichiers, statut $(cat "$base/apres/$n/statut.txt")) : $c"
  fi
done
exit $ecart
