# SPDX-License-Identifier: GPL-3.0-or-later
# Bash completion of balsorine-cli: its options, its actions, the orders and
# the steps, the client of "intervalle", folders and files where asked.

_balsorine_cli_liste() {
  # Completes the last item of a comma-separated list among "$@".
  local cur=$1; shift
  local debut="" fin=$cur
  if [[ $cur == *,* ]]; then
    debut=${cur%,*},
    fin=${cur##*,}
  fi
  local IFS=$'\n'
  COMPREPLY=($(compgen -P "$debut" -W "$*" -- "$fin"))
  [[ ${#COMPREPLY[@]} -gt 0 ]] && compopt -o nospace 2>/dev/null
  return 0
}

_balsorine_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prec=${COMP_WORDS[COMP_CWORD-1]}
  local ordres="aleatoires croissant decroissant"
  local actions="executer verifier convergence intervalle rapport suivre"
  local options="--cles --ordre --trace --arbres --partition --doubles --graine --dossier --evenements --silencieux --aide --version"
  local optionsExperience="--cles --ordre --graines --etapes --arbres --partition --doubles --jobs --sortie --garder --tranche --etude --capacites --clients --echantillon --convergence --aide"
  COMPREPLY=()

  # "experience" comes first or not at all; after "--" only actions follow.
  local i fin=0
  for ((i = 1; i < COMP_CWORD; i++)); do
    [[ ${COMP_WORDS[i]} == -- ]] && fin=1
  done

  if [[ $COMP_CWORD -ge 2 && ${COMP_WORDS[1]} == experience ]]; then
    case $prec in
      --ordre) _balsorine_cli_liste "$cur" $ordres; return 0 ;;
      --etapes) _balsorine_cli_liste "$cur" executer verifier convergence; return 0 ;;
      --sortie) COMPREPLY=($(compgen -f -- "$cur")); return 0 ;;
      --garder) COMPREPLY=($(compgen -d -- "$cur")); return 0 ;;
      --cles | --graines | --jobs | --tranche | --capacites | --clients | --echantillon) return 0 ;;
    esac
    COMPREPLY=($(compgen -W "$optionsExperience" -- "$cur"))
    return 0
  fi

  # "fusionner": slice files, and the merged file.
  if [[ $COMP_CWORD -ge 2 && ${COMP_WORDS[1]} == fusionner ]]; then
    if [[ $cur == -* ]]; then
      COMPREPLY=($(compgen -W "--sortie --aide" -- "$cur"))
    else
      COMPREPLY=($(compgen -f -- "$cur"))
    fi
    return 0
  fi

  # The client, then the text, of a range query; the client, then the key,
  # of a road.
  if [[ $prec == intervalle || $prec == suivre ]]; then
    COMPREPLY=($(compgen -W "1 2 3 4" -- "$cur"))
    return 0
  fi
  if [[ $COMP_CWORD -ge 3 && ( ${COMP_WORDS[COMP_CWORD-2]} == intervalle || ${COMP_WORDS[COMP_CWORD-2]} == suivre ) ]]; then
    return 0
  fi
  case $prec in
    --ordre) COMPREPLY=($(compgen -W "$ordres" -- "$cur")); return 0 ;;
    --dossier) COMPREPLY=($(compgen -d -- "$cur")); return 0 ;;
    --evenements) COMPREPLY=($(compgen -f -- "$cur")); return 0 ;;
    --cles | --graine) return 0 ;;
    # --aide ACTION: the help of one action.
    --aide | --help | -h) COMPREPLY=($(compgen -W "experience fusionner $actions" -- "$cur")); return 0 ;;
  esac
  if [[ $cur == -* && $fin -eq 0 ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  else
    local mots=$actions
    [[ $COMP_CWORD -eq 1 ]] && mots="experience fusionner $actions"
    COMPREPLY=($(compgen -W "$mots" -- "$cur"))
  fi
  return 0
}

complete -F _balsorine_cli balsorine-cli
