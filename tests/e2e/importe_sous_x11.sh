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

# The files: those of the converter, but for the date and time of the run.
verifie_ligne() {  # file, line, pattern
  LC_ALL=C sed -n "$2p" "$1" | LC_ALL=C grep -Eq "$3" || echec "ligne $2 de $(basename "$1") : $(sed -n "$2p" "$1")"
}
# The date of each record's last change ("1 CHAN" / "2 DATE ...") is the
# run's: it must be the header's date, and is then put aside.
dates_de_modification() {  # file, header date
  LC_ALL=C awk -v date="$2" '
    chan && /^2 DATE / { if ($0 != "2 DATE " date "\r") faux = 1; print "2 DATE @DATE@\r"; chan = 0; next }
    { print; chan = ($0 == "1 CHAN\r") }
    END { exit faux }' "$1"
}
compare() {  # expected, produced, sed expression removing the date lines
  local attendu=$1 produit=$2 retrait=$3
  [ -f "$produit" ] || echec "$(basename "$produit") n'a pas été écrit"
  LC_ALL=C sed -e "$retrait" "$attendu" >"$travail/attendu.tmp"
  LC_ALL=C sed -e "$retrait" -e "s|$travail|@TRAVAIL@|g" "$produit" >"$travail/produit.tmp"
  if [[ "$produit" == *.ged ]]; then
    dates_de_modification "$travail/attendu.tmp" "5 MAR 2025" >"$travail/attendu.ged.tmp" ||
      echec "dates de modification de $(basename "$attendu")"
    dates_de_modification "$travail/produit.tmp" "$date_entete" >"$travail/produit.ged.tmp" ||
      echec "une date de modification de $(basename "$produit") n'est pas celle de l'en-tête ($date_entete)"
    mv "$travail/attendu.ged.tmp" "$travail/attendu.tmp"
    mv "$travail/produit.ged.tmp" "$travail/produit.tmp"
  fi
  cmp -s "$travail/attendu.tmp" "$travail/produit.tmp" ||
    echec "$(basename "$produit") diffère de $(basename "$attendu") :
$(diff "$travail/attendu.tmp" "$travail/produit.tmp" | head -20)"
}
for f in source.ged source_Trace_AR.txt source_Liens_AR.txt; do
  [ -f "$travail/$f" ] || echec "$f n'a pas été écrit"
done
verifie_ligne "$travail/source.ged" 7 $'^1 DATE [0-9]{1,2} [A-Z]{3} [0-9]{4}\r$'
verifie_ligne "$travail/source.ged" 8 $'^2 TIME [0-9]{2}:[0-9]{2}:[0-9]{2}\r$'
date_entete=$(LC_ALL=C sed -n '7{s/^1 DATE //;s/\r$//;p}' "$travail/source.ged")
compare "$cas/attendu.ged" "$travail/source.ged" '7,8d'
verifie_ligne "$travail/source_Trace_AR.txt" 5 $'^[0-9]{2}/[0-9]{2}/[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}\r$'
compare "$cas/attendu_Trace_AR.txt" "$travail/source_Trace_AR.txt" '5d'
compare "$cas/attendu_Liens_AR.txt" "$travail/source_Liens_AR.txt" ''
echo "import par les fenêtres sous X11 : fichiers conformes"
