#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks an installed Balsorine, either installed from a build tree into a
# staging root or unpacked from its Debian package:
#   verifier_installation.sh --installation BUILD VERSION SOURCES
#   verifier_installation.sh --paquet FICHIER.deb VERSION SOURCES
#   verifier_installation.sh --cpack BUILD VERSION SOURCES
# (--cpack: the package made by CPack from BUILD, in a scratch folder.)
# Every file in its place and nothing else, --version, the validators of the
# desktop entry and the AppStream file (when they are there), the icons'
# sizes, the manual pages and the completion against the console's own help.
set -uo pipefail
mode=$1 quoi=$2 version=$3 sources=$4
racine=$(mktemp -d)
travail=$(mktemp -d)
trap 'rm -rf "$racine" "$travail"' EXIT
echecs=0
echec() { echo "ÉCHEC : $*"; echecs=$((echecs + 1)); }

if [[ $mode == --cpack ]]; then
  if ! cpack --config "$quoi/CPackConfig.cmake" -B "$travail" >"$travail/cpack.log" 2>&1; then
    cat "$travail/cpack.log"
    exit 1
  fi
  mode=--paquet quoi=$travail/balsorine_${version}_amd64.deb
fi

case $mode in
  --installation)
    cmake --install "$quoi" --prefix "$racine/usr" >/dev/null || { echo "ÉCHEC : cmake --install"; exit 1; } ;;
  --paquet)
    dpkg-deb -x "$quoi" "$racine" || { echo "ÉCHEC : dpkg-deb -x $quoi"; exit 1; }
    [[ $(basename "$quoi") == "balsorine_${version}_amd64.deb" ]] || echec "nom du paquet $(basename "$quoi")"
    for champ in "Package:balsorine" "Version:$version" "Architecture:amd64"; do
      [[ $(dpkg-deb -f "$quoi" "${champ%%:*}") == "${champ#*:}" ]] || echec "champ ${champ%%:*} : $(dpkg-deb -f "$quoi" "${champ%%:*}")"
    done
    depends=$(dpkg-deb -f "$quoi" Depends)
    # The libraries the programs link, as dpkg-shlibdeps finds them, and the
    # screen plugins of the toolkit.
    noms=$(sed 's/ ([^)]*)//g; s/, /\n/g' <<<"$depends")
    for p in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libqt6charts6 qt6-qpa-plugins; do
      grep -qxF "$p" <<<"$noms" || echec "dépendance $p absente de : $depends"
    done
    grep -Eq -- '-dev$' <<<"$noms" && echec "dépendance de développement : $depends"
    ;;
  *) echo "Utilisation : $0 --installation BUILD | --paquet FICHIER.deb, VERSION SOURCES"; exit 1 ;;
esac

usr=$racine/usr
attendus="bin/balsorine
bin/balsorine-cli
share/applications/balsorine.desktop
share/balsorine/balsorine.hlp
share/bash-completion/completions/balsorine-cli
share/doc/balsorine/NEWS
share/doc/balsorine/README.md
share/doc/balsorine/copyright
share/icons/hicolor/128x128/apps/balsorine.png
share/icons/hicolor/256x256/apps/balsorine.png
share/icons/hicolor/48x48/apps/balsorine.png
share/icons/hicolor/scalable/apps/balsorine.svg
share/man/man1/balsorine-cli.1.gz
share/man/man1/balsorine.1.gz
share/metainfo/org.balsorine.balsorine.metainfo.xml"
# Every document of docs/, pictures included, under the package's doc folder.
attendus+=$'\n'$(cd "$sources/docs" && find . -type f | sed 's|^\./|share/doc/balsorine/docs/|')
trouves=$(cd "$racine" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[[ $trouves == "$(sed 's|^|usr/|' <<<"$attendus" | LC_ALL=C sort)" ]] ||
  echec "fichiers installés :"$'\n'"$(diff <(sed 's|^|usr/|' <<<"$attendus" | LC_ALL=C sort) <(echo "$trouves"))"

# The programs answer --version without a screen.
for prog in balsorine balsorine-cli; do
  [[ -x $usr/bin/$prog ]] || echec "$prog n'est pas exécutable"
  sortie=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$usr/bin/$prog" --version 2>&1)
  [[ $sortie == "$prog $version" ]] || echec "$prog --version : « $sortie »"
done
cmp -s "$usr/share/balsorine/balsorine.hlp" "$sources/ui/balsorine.hlp" || echec "fichier d'aide différent des sources"

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$usr/share/applications/balsorine.desktop" | grep -v ': hint: ' | grep . && echec "desktop-file-validate"
else
  echo "desktop-file-validate absent : entrée de bureau non validée"
fi
grep -qx 'Exec=balsorine %F' "$usr/share/applications/balsorine.desktop" || echec "Exec de l'entrée de bureau"
grep -qx 'MimeType=text/csv;' "$usr/share/applications/balsorine.desktop" || echec "MimeType de l'entrée de bureau"
grep -qx 'Icon=balsorine' "$usr/share/applications/balsorine.desktop" || echec "Icon de l'entrée de bureau"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$usr/share/metainfo/org.balsorine.balsorine.metainfo.xml" >/dev/null ||
    echec "appstreamcli validate : $(appstreamcli validate --no-net "$usr/share/metainfo/org.balsorine.balsorine.metainfo.xml")"
else
  echo "appstreamcli absent : fichier AppStream non validé"
fi
grep -q "<release version=\"$version\"" "$usr/share/metainfo/org.balsorine.balsorine.metainfo.xml" || echec "version du fichier AppStream"

# The papers: the machine-readable copyright file names the licence of the
# sources (the one of LICENSE), and the documents are those of the sources.
doc=$usr/share/doc/balsorine
head -1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  echec "en-tête du fichier copyright"
grep -qx 'License: GPL-3.0+' "$doc/copyright" && grep -q '/usr/share/common-licenses/GPL-3' "$doc/copyright" ||
  echec "licence du fichier copyright"
grep -q 'GNU GENERAL PUBLIC LICENSE' "$sources/LICENSE" && grep -q 'Version 3, 29 June 2007' "$sources/LICENSE" ||
  echec "LICENSE n'est pas la GPL version 3"
for f in README.md NEWS; do cmp -s "$doc/$f" "$sources/$f" || echec "$f différent des sources"; done
diff -r "$doc/docs" "$sources/docs" >/dev/null || echec "docs/ différent des sources"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$usr/share/metainfo/org.balsorine.balsorine.metainfo.xml" ||
  echec "licence du fichier AppStream"

for t in 48 128 256; do
  f=$usr/share/icons/hicolor/${t}x$t/apps/balsorine.png
  file -b "$f" | grep -q "PNG image data, $t x $t, 8-bit/color RGBA" || echec "icône $t : $(file -b "$f")"
done

# The manual pages: well formed, of this version, and naming every option
# of the console's help.
options=$({ "$usr/bin/balsorine-cli" --aide; "$usr/bin/balsorine-cli" experience --aide; } | grep -oE -- '--[a-z]+' | sort -u)
[[ -n $options ]] || echec "aucune option dans l'aide de balsorine-cli"
for page in balsorine balsorine-cli; do
  texte=$(gzip -dc "$usr/share/man/man1/$page.1.gz")
  grep -q "^\.TH .* \"balsorine $version\"" <<<"$texte" || echec "version de la page $page(1)"
  if command -v groff >/dev/null; then
    avis=$(groff -man -Tutf8 -K utf8 -ww -z <<<"$texte" 2>&1)
    [[ -z $avis ]] || echec "page $page(1) : $avis"
  fi
done
page=$(gzip -dc "$usr/share/man/man1/balsorine-cli.1.gz" | sed 's/\\-/-/g')
completion=$(cat "$usr/share/bash-completion/completions/balsorine-cli")
for o in $options; do
  [[ $o == --help ]] && continue
  grep -q -- "$o" <<<"$page" || echec "option $o absente de balsorine-cli(1)"
  grep -q -- "$o" <<<"$completion" || echec "option $o absente de la complétion"
done

# The completion: what a tab offers after each command line (the last word
# is the one being typed).
source "$usr/share/bash-completion/completions/balsorine-cli"
mkdir -p "$racine/essai/sous"
completer() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _balsorine_cli
  echo "${COMPREPLY[*]}"
}
actions="executer verifier convergence intervalle rapport suivre"
cas=(
  "|experience fusionner $actions"
  "--or|--ordre"
  "--ordre |aleatoires croissant decroissant"
  "--ordre d|decroissant"
  "--aide |experience fusionner $actions"
  "--aide s|suivre"
  "--graine 3 --s|--silencieux"
  "executer |$actions"
  "executer intervalle |1 2 3 4"
  "executer intervalle 3 |"
  "executer intervalle 3 a-b |$actions"
  "-- |$actions"
  "--cles |"
  "--dossier $racine/essai/s|$racine/essai/sous"
  "experience --g|--graines --garder"
  "experience --ordre aleatoires,c|aleatoires,croissant"
  "experience --etapes executer,|executer,executer executer,verifier executer,convergence"
  "experience --jobs |"
  "fusionner --s|--sortie"
  "experience --garder $racine/essai/s|$racine/essai/sous"
)
for c in "${cas[@]}"; do
  ligne=${c%%|*} attendu=${c#*|}
  read -ra mots <<<"$ligne"
  [[ $ligne == *" " || -z $ligne ]] && mots+=("")
  obtenu=$(completer balsorine-cli "${mots[@]}")
  [[ $obtenu == "$attendu" ]] || echec "complétion de « balsorine-cli $ligne » : « $obtenu » au lieu de « $attendu »"
done

[[ $echecs -eq 0 ]] && echo "Installation complète ($mode)."
exit $((echecs > 0))
