#!/usr/bin/env bash
# Correspondance des champs in the real program, on a real X server (Xvfb),
# with the keyboard alone (xdotool): a column put on the wrong field, which
# Vérifier shows; the mapping done again, Vérifier's summary the converter's
# own; nothing written by either check; then Appliquer imports, and the files
# are the converter's expected files for the case.
#   verifie_sous_x11.sh ARBRELIO CAS TRAVAIL [CAPTURE_ECRAN]
# CAS holds source.csv and the expected files, as for importe_sous_x11.sh;
# the arguments as x11_commun.sh says. The converter is ARBRELIO_CONVERT, or
# arbrelio-convert beside ARBRELIO. The summaries are read from the
# clipboard with xclip (skipped without it).
set -euo pipefail
if ! command -v xclip >/dev/null 2>&1; then
  echo "xclip est absent : test sauté" >&2
  exit 77
fi
source "$(dirname "$0")/x11_commun.sh" "$@"
convertisseur=${ARBRELIO_CONVERT:-$(dirname "$arbrelio")/arbrelio-convert}

# What the converter's check says of the same source, mapped by Synchroniser;
# on a copy, since the dialog holds the source's lock.
mkdir "$travail/convertisseur"
cp "$cas/source.csv" "$travail/convertisseur/"
code=0
"$convertisseur" "$travail/convertisseur/source.csv" --synchroniser --verifier \
  >"$travail/bilan_attendu.txt" 2>"$travail/convertisseur.log" || code=$?
[ "$code" -eq 4 ] || echec "arbrelio-convert --verifier : code $code au lieu de 4 : $(cat "$travail/convertisseur.log")"

# The summary Vérifier copied (Ctrl+C in its list), waited for.
bilan_copie() {
  local texte=""
  for _ in $(seq 50); do
    texte=$(xclip -selection clipboard -o 2>/dev/null || true)
    [ -n "$texte" ] && break
    sleep 0.1
  done
  printf '%s\n' "$texte"
}
rien_d_ecrit() {
  local f
  for f in source.ged source_Trace_AR.txt source_Liens_AR.txt; do
    [ -e "$travail/$f" ] && echec "$f écrit par Vérifier"
  done
  return 0
}

lance_programme
principale=$(attend_fenetre Arbrelio)
touches "$principale" alt+f
sleep 0.3
xdotool key i
choix=$(attend_fenetre "Ouvrir fichier Source" "$principale")
touches "$choix" ctrl+a
xdotool type --delay 30 source.csv
xdotool key Return
champs=$(attend_fenetre "Correspondance des champs" "$principale")

# The mistake: the source list has the focus on its first column; Tab three
# times reaches the fields, nine Down "Date naissance"; back on the source
# list, nine Down "Ville naissance", Entrée assigns it there.
touches "$champs" Tab Tab Tab Down Down Down Down Down Down Down Down Down
touches "$champs" shift+Tab shift+Tab shift+Tab Down Down Down Down Down Down Down Down Down Return
# Synchroniser the rest (Tab five times from the source list).
touches "$champs" Tab Tab Tab Tab Tab space
synchro=$(attend_fenetre "Synchronisation automatique des champs" "$principale")
touches "$synchro" Return
attend_fermeture "$synchro"

# Vérifier (Alt+V); the focus, back on Synchroniser, reaches the list in four
# Tab (Appliquer, the preview, Vérifier, the list), where Ctrl+C copies the
# summary.
xclip -selection clipboard -i /dev/null
touches "$champs" alt+v
sleep 1
touches "$champs" Tab Tab Tab Tab ctrl+c
bilan=$(bilan_copie)
for attendu in "Vérification de « source.csv » : 11 ligne(s) lue(s), aucun fichier écrit." \
  "  Dates illisibles (Date naissance) : 4" '      ligne 2 : "Nantes"' '      ligne 6 : "Angers"'; do
  grep -qxF -- "$attendu" <<<"$bilan" || echec "« $attendu » absent du bilan de Vérifier :
$bilan"
done
# The first unreadable date (after the four parents not found) shown in
# the preview, for the documentation's picture.
xdotool key Down Down Down Down Down Down Down
sleep 0.5
image_fenetre fChamps_verification "$champs"
rien_d_ecrit

# Mapped again: Effacer (Shift+Tab five times from the list), Synchroniser.
touches "$champs" shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab space
sleep 0.5
touches "$champs" Tab space
synchro=$(attend_fenetre "Synchronisation automatique des champs" "$principale")
touches "$synchro" Return
attend_fermeture "$synchro"

# Vérifier again: the converter's summary, word for word.
xclip -selection clipboard -i /dev/null
touches "$champs" alt+v
sleep 1
touches "$champs" Tab Tab Tab Tab ctrl+c
bilan=$(bilan_copie)
[ "$bilan" = "$(cat "$travail/bilan_attendu.txt")" ] || echec "le bilan de Vérifier diffère de celui d'arbrelio-convert :
$(diff <(printf '%s\n' "$bilan") "$travail/bilan_attendu.txt")"
rien_d_ecrit

# Appliquer (Shift+Tab three times from the list): the import.
touches "$champs" shift+Tab shift+Tab shift+Tab space
fin_d_import
quitte

compare_aux_attendus
echo "vérification puis import par les fenêtres sous X11 : bilans et fichiers conformes"
