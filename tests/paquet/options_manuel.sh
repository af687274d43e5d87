#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The manual pages and the programs' own help list the same options, and
# neither shows the window's accelerator marks (« &Exécuter »):
#   options_manuel.sh BALSORINE-CLI PAGE-CLI.1 [BALSORINE PAGE.1]
set -uo pipefail
cli=$1 page_cli=$2 fenetre=${3:-} page_fenetre=${4:-}
echecs=0
echec() { echo "ÉCHEC : $*"; echecs=$((echecs + 1)); }

# The long options a text names, one a line, sorted.
options() { grep -oE -- '(^|[^-[:alnum:]])--[a-z][a-z-]*' | grep -oE -- '--[a-z][a-z-]*' | sed 's/-$//' | LC_ALL=C sort -u; }
# A page's source as its reader sees the names: \- is a hyphen.
source_page() { sed 's/\\-/-/g; s/\\e/\\/g' "$1"; }
marques() { grep -nE '&[[:alpha:]ÉÈÀÇéèàç]' || true; }

aides=$({
  "$cli" --aide
  "$cli" experience --aide
  "$cli" fusionner --aide
  "$cli" etude --aide
  for a in executer verifier convergence intervalle rapport suivre; do "$cli" --aide "$a"; done
})
[[ -n $aides ]] || echec "aucune aide de balsorine-cli"
diff_options=$(diff <(options <<<"$aides") <(source_page "$page_cli" | options))
[[ -z $diff_options ]] || echec "options de l'aide (<) et de balsorine-cli(1) (>) :"$'\n'"$diff_options"
# (grep without -q after the page's pipe: a grep that stops at its first
# match would end sed by SIGPIPE, which pipefail counts as a failure.)
grep -q -- '-h, --aide, --help' <<<"$aides" && source_page "$page_cli" | grep -F -- '-h ", " --aide ", " --help' >/dev/null ||
  echec "-h, --aide, --help absents de l'aide ou de balsorine-cli(1)"
m=$(marques <<<"$aides"); [[ -z $m ]] || echec "marques de raccourci dans l'aide de balsorine-cli : $m"
m=$(source_page "$page_cli" | marques); [[ -z $m ]] || echec "marques de raccourci dans balsorine-cli(1) : $m"

if [[ -n $page_fenetre ]]; then
  m=$(source_page "$page_fenetre" | marques); [[ -z $m ]] || echec "marques de raccourci dans balsorine(1) : $m"
  # The window's help, when it answers without opening the window.
  if aide=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen timeout 5 "$fenetre" --help 2>/dev/null) &&
     [[ -n $aide ]]; then
    section=$(source_page "$page_fenetre" | sed -n '/^\.SH OPTIONS/,/^\.SH [^O]/p')
    diff_options=$(diff <(options <<<"$aide") <(options <<<"$section"))
    [[ -z $diff_options ]] || echec "options de balsorine --help (<) et de balsorine(1) (>) :"$'\n'"$diff_options"
    m=$(marques <<<"$aide"); [[ -z $m ]] || echec "marques de raccourci dans balsorine --help : $m"
  else
    echo "balsorine --help ne répond pas sans écran : seule la page balsorine(1) est vérifiée"
  fi
fi

[[ $echecs -eq 0 ]] && echo "Pages de manuel et aides d'accord."
exit $((echecs > 0))
