#!/usr/bin/env bash
# The program started where no display can be reached (no DISPLAY at all,
# or one that answers nobody) says in French what to do and ends with 1.
#   sans_ecran.sh ARBRELIO
set -uo pipefail
arbrelio=$1
travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT
export XDG_RUNTIME_DIR="$travail" XDG_CONFIG_HOME="$travail" LC_ALL=C.UTF-8
for cas in "sans DISPLAY" "DISPLAY injoignable"; do
  if [ "$cas" = "sans DISPLAY" ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$arbrelio" >"$travail/sortie" 2>"$travail/erreurs"
  else
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:987 "$arbrelio" >"$travail/sortie" 2>"$travail/erreurs"
  fi
  code=$?
  [ "$code" = 1 ] || { echo "$cas : code $code" >&2; cat "$travail/erreurs" >&2; exit 1; }
  grep -q "besoin d'une session graphique" "$travail/erreurs" || { echo "$cas : message absent" >&2; cat "$travail/erreurs" >&2; exit 1; }
  grep -q "arbrelio-convert" "$travail/erreurs" || { echo "$cas : conversion non indiquée" >&2; exit 1; }
  if grep -qi "reinstall" "$travail/erreurs"; then echo "$cas : conseil de réinstaller" >&2; exit 1; fi
  # Nothing but the French message: no line of Qt's before it.
  if grep -qv -e "besoin d'une session graphique" -e "arbrelio-convert" "$travail/erreurs"; then
    echo "$cas : lignes en trop :" >&2
    cat "$travail/erreurs" >&2
    exit 1
  fi
done
echo "sans écran : message en français, code 1"
