#!/usr/bin/env bash
# Outils - Préférences... and Outils - Options... in the real program, on a
# real X server (Xvfb), with the keyboard alone (xdotool): a character set
# and the surnames' case changed, the GEDCOM folder changed through
# Modifier... and the folder picker; then the settings store holds them and
# the next import, in the same run, follows them.
#   reglages_sous_x11.sh ARBRELIO CAS TRAVAIL [CAPTURE_ECRAN]
# CAS holds source.csv; the arguments as x11_commun.sh says.
set -euo pipefail
source "$(dirname "$0")/x11_commun.sh" "$@"

mkdir "$travail/sortie"
reglages="$travail/config/Arbrelio/Arbrelio.conf"

# Line $2 (exact) in section $1 of the settings store, as Qt writes it:
# keys outside ASCII percent-encoded in Latin-1.
verifie_reglage() {
  awk -v section="[$1]" -v ligne="$2" '
    /^\[/ { dedans = ($0 == section); next }
    dedans && $0 == ligne { trouve = 1 }
    END { exit !trouve }' "$reglages" ||
    echec "réglage « $2 » absent de la section $1 :
$(cat "$reglages")"
}

lance_programme
principale=$(attend_fenetre Arbrelio)

# Préférences: the list of character sets has the focus; Home then three
# Down select MACINTOSH, Tab reaches the surnames' box, Space unticks it,
# Return is Ok.
menu_outils 0
preferences=$(attend_fenetre "Préférences" "$principale")
touches "$preferences" Home Down Down Down Tab space
sleep 0.3
image fPreferences
touches "$preferences" Return
attend_fermeture "$preferences"
verifie_reglage "Pr%E9f%E9rences" "Caract%E8res=4"
verifie_reglage "Pr%E9f%E9rences" "Nom_Majuscules=N"
verifie_reglage "Pr%E9f%E9rences" "Ville_Majuscules=O"

# Options: OK has the focus; Shift+Tab twice reaches the grid (its first
# row then current), Down the GEDCOM row, Return opens Modifier...
menu_outils 1
options=$(attend_fenetre "Options" "$principale")
touches "$options" shift+Tab shift+Tab Down
sleep 0.3
image fOptions
xdotool key Return
# The picker opens on the GEDCOM folder, current and expanded, with the
# focus; typing a name goes to that subfolder, Tab to OK, Space presses it.
# The tree reads its folders in the background: time for it to list the
# subfolders first.
dossier=$(attend_fenetre "Changer de dossier" "$principale" "$options")
sleep 2
touches "$dossier" s o r t i e
sleep 0.5
image fDossier
xdotool key Tab space
attend_fermeture "$dossier"
# Back on the grid: Tab to Modifier..., Tab to OK, Space.
touches "$options" Tab Tab space
attend_fermeture "$options"
verifie_reglage Dossier "Gedcom=$travail/sortie"
verifie_reglage Dossier "Source=$travail"

# The next import, in the same run, writes where and how it was told.
importe source.csv
quitte

ged="$travail/sortie/source.ged"
trace="$travail/source_Trace_AR.txt"
[ -f "$ged" ] || echec "source.ged n'a pas été écrit dans le dossier choisi ($travail/sortie)"
[ -e "$travail/source.ged" ] && echec "source.ged écrit dans l'ancien dossier GEDCOM"
[ -f "$trace" ] || echec "la trace n'a pas été écrite"
LC_ALL=C grep -qx $'1 CHAR MACINTOSH\r' "$ged" || echec "en-tête GEDCOM sans « 1 CHAR MACINTOSH »"
LC_ALL=C grep -qx $'1 NAME Pierre Jean Marie/Dupont/\r' "$ged" ||
  echec "nom patronymique mis en majuscules malgré la préférence"
LC_ALL=C grep -q $'^2 PLAC NANTES,' "$ged" || echec "nom de commune plus en majuscules"
LC_ALL=C grep -Eq $'^- S.lection code : +MACINTOSH\r$' "$trace" || echec "trace : code des caractères"
LC_ALL=C grep -Eq $'^- Nom patronymique en majuscules : Non\r$' "$trace" || echec "trace : nom patronymique"
LC_ALL=C grep -Fq "$ged" "$trace" || echec "trace : chemin du GEDCOM"
echo "préférences et options au clavier sous X11 : réglages enregistrés et suivis par l'import"
