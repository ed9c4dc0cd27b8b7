#!/usr/bin/env bash
# Fichier - Importer... in the real program, on a real X server (Xvfb),
# driven from the keyboard with xdotool as a user would; the files it writes
# are compared with the converter's expected files for the same case.
#   importe_sous_x11.sh ARBRELIO CAS TRAVAIL [CAPTURE_ECRAN]
# CAS holds source.csv, attendu.ged, attendu_Trace_AR.txt and
# attendu_Liens_AR.txt; the arguments as x11_commun.sh says.
set -euo pipefail
source "$(dirname "$0")/x11_commun.sh" "$@"


lance_programme
principale=$(attend_fenetre Arbrelio)
importe source.csv
image navigateur

# Outils - Fiche familiale... from the keyboard opens the chart of the
# individual selected in the browser; Up then Return centres it on the
# father, whose name the picture saved from the keyboard then carries.
touches "$principale" alt+f
sleep 0.3
xdotool key Right
sleep 0.3
xdotool key f
fiche=$(attend_fenetre "Fiche familiale" "$principale")
sleep 0.5
# The chart fits the screen; where the screen has room beside the main
# window, it stands there, over none of it.
read -r ecran_l ecran_h < <(xdotool getdisplaygeometry)
read -r fx fy fl fh < <(geometrie "$fiche")
read -r px py pl ph < <(geometrie "$principale")
[ "$fx" -ge 0 ] && [ "$fy" -ge 0 ] && [ $((fx + fl)) -le "$ecran_l" ] && [ $((fy + fh)) -le "$ecran_h" ] ||
  echec "la fiche ($fl x $fh en $fx,$fy) dépasse l'écran ($ecran_l x $ecran_h)"
if [ $((ecran_l - pl)) -ge 600 ]; then
  [ $((fx + fl)) -le "$px" ] || [ "$fx" -ge $((px + pl)) ] ||
    echec "la fiche ($fx..$((fx + fl))) couvre la fenêtre principale ($px..$((px + pl)))"
fi
image fFiche_ouverte
touches "$fiche" Up Return
sleep 0.3
image fFiche
touches "$fiche" alt+e
enregistrer=$(attend_fenetre "Enregistrer l'image" "$principale" "$fiche")
touches "$enregistrer" ctrl+a
xdotool type --delay 30 "$travail/fiche.svg"
xdotool key Return
attend_fermeture "$enregistrer"
for _ in $(seq 50); do
  [ -s "$travail/fiche.svg" ] && break
  sleep 0.1
done
grep -q "<desc>DUPONT Louis" "$travail/fiche.svg" 2>/dev/null ||
  echec "l'image enregistrée n'est pas celle de la fiche de DUPONT Louis"
touches "$fiche" Escape
attend_fermeture "$fiche"

quitte

compare_aux_attendus
echo "import par les fenêtres sous X11 : fichiers conformes"
