#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every console command of a Markdown page, so that a tutorial cannot
# rot: each line of its ```sh blocks (a line ending with \ goes on on the
# next) runs in one scratch folder, in the order of the page, and must exit
# with status 0 (every command of a pipeline). The window's own command
# (balsorine ...) is left out. Its links to pictures and pages must lead to
# files that exist.
#   commandes_markdown.sh PAGE.md DOSSIER_DE_BALSORINE-CLI
set -uo pipefail
page=$1 programmes=$2
travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT
export PATH="$(cd "$programmes" && pwd):$PATH"
echecs=0 n=0

commandes=$(awk '
  /^[[:space:]]*```sh[[:space:]]*$/ { dedans = 1; next }
  /^[[:space:]]*```/ { dedans = 0; next }
  dedans {
    sub(/^[[:space:]]+/, "")
    if (suite != "") { $0 = suite " " $0; suite = "" }
    if ($0 ~ /\\$/) { sub(/\\$/, ""); suite = $0; next }
    if ($0 != "" && $0 !~ /^#/) print
  }' "$page")
[[ -n $commandes ]] || { echo "ÉCHEC : aucune commande dans $page"; exit 1; }

while IFS= read -r c; do
  [[ $c == "balsorine "* ]] && continue
  n=$((n + 1))
  # Every command of a pipeline must succeed; one stopped by the end of a
  # reader that has read enough (| head) is fine.
  (cd "$travail" && bash -c "set -o pipefail; $c" >"$travail/.sortie" 2>&1 </dev/null)
  statut=$?
  if [[ $statut -ne 0 && $statut -ne 141 ]]; then
    echo "ÉCHEC : $c"
    sed 's/^/    /' "$travail/.sortie" | head -20
    echecs=$((echecs + 1))
  fi
done <<<"$commandes"

# Every picture and every page the page links to, by a path relative to it
# (a picture made again under another name, a page renamed), must exist.
dossier_page=$(cd "$(dirname "$page")" && pwd)
while IFS= read -r lien; do
  cible=${lien%%#*}
  [[ -z $cible || $cible == *://* || $cible == mailto:* ]] && continue
  if [[ ! -e $dossier_page/$cible ]]; then
    echo "ÉCHEC : lien vers « $cible », qui n'existe pas"
    echecs=$((echecs + 1))
  fi
done < <(grep -o '](\([^)]*\))' "$page" | sed 's/^](//; s/)$//')

[[ $echecs -eq 0 ]] && echo "$n commandes de $(basename "$page") : toutes réussies ; ses liens mènent à des fichiers qui existent."
exit $((echecs > 0))
