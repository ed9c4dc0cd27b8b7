# Shared by the end-to-end tests: a private X server (Xvfb), the real
# program on it, and a user's keys through xdotool. Sourced with the test's
# arguments: ARBRELIO CAS TRAVAIL [CAPTURE_ECRAN]
#   ARBRELIO       the program
#   CAS            the case whose source.csv is copied into TRAVAIL
#   TRAVAIL        the test's folder (emptied here)
#   CAPTURE_ECRAN  the screenshot program; pictures go to TRAVAIL/images
# The screen is 1280x1024 unless ECRAN_X11 says otherwise (1024x700...).
# Exit status 77 (skipped) when Xvfb or xdotool is missing. The whole test
# fails after DELAI_X11 seconds (90 by default) rather than hang.

arbrelio=$1
cas=$2
travail=$3
capture=${4:-}

for outil in Xvfb xdotool; do
  if ! command -v "$outil" >/dev/null 2>&1; then
    echo "$outil est absent : test sauté" >&2
    exit 77
  fi
done

rm -rf "$travail"
mkdir -p "$travail/config/Arbrelio" "$travail/run" "$travail/images"
chmod 700 "$travail/run"
cp "$cas/source.csv" "$travail/"
# A settings store and a runtime folder of the test's own.
cat >"$travail/config/Arbrelio/Arbrelio.conf" <<FIN
[Dossier]
Source=$travail
Gedcom=$travail
FIN
export XDG_CONFIG_HOME="$travail/config" XDG_RUNTIME_DIR="$travail/run"
export LC_ALL=C.UTF-8 TZ=UTC QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY SESSION_MANAGER

pid_x=""
pid_programme=""
pid_garde=""
termine() {
  [ -n "$pid_garde" ] && kill "$pid_garde" 2>/dev/null || true
  [ -n "$pid_programme" ] && kill "$pid_programme" 2>/dev/null || true
  [ -n "$pid_x" ] && kill "$pid_x" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap termine EXIT

image() {
  if [ -n "$capture" ]; then "$capture" "$travail/images/$1.png" || true; fi
}
# The picture of window $2 alone.
image_fenetre() {
  if [ -n "$capture" ]; then
    # shellcheck disable=SC2046
    "$capture" "$travail/images/$1.png" $(geometrie "$2") || true
  fi
}
echec() {
  echo "ÉCHEC : $*" >&2
  image echec
  [ -f "$travail/arbrelio.log" ] && sed 's/^/  arbrelio : /' "$travail/arbrelio.log" >&2
  exit 1
}

# Xvfb takes a free display and writes its number once it accepts clients;
# -noreset: no reset (and refused connections) each time the last client leaves.
Xvfb -displayfd 3 -screen 0 "${ECRAN_X11:-1280x1024}x24" -nolisten tcp -noreset 3>"$travail/affichage" 2>"$travail/xvfb.log" &
pid_x=$!
for _ in $(seq 100); do
  [ -s "$travail/affichage" ] && break
  kill -0 "$pid_x" 2>/dev/null || { cat "$travail/xvfb.log" >&2; exit 1; }
  sleep 0.1
done
[ -s "$travail/affichage" ] || { echo "Xvfb ne démarre pas" >&2; exit 1; }
export DISPLAY=":$(head -1 "$travail/affichage")"
for _ in $(seq 100); do
  xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.1
done
xdotool getdisplaygeometry >/dev/null 2>&1 || { echo "Xvfb ($DISPLAY) ne répond pas" >&2; cat "$travail/xvfb.log" >&2; exit 1; }

# The watch: past the delay, a picture of the screen, the test told to fail,
# then the server stopped, which ends any xdotool still waiting on it.
delai=${DELAI_X11:-90}
trap 'echec "délai de $delai s dépassé"' TERM
(
  trap 'kill "$attente" 2>/dev/null; exit 0' TERM
  sleep "$delai" &
  attente=$!
  wait "$attente"
  if [ -n "$capture" ]; then "$capture" "$travail/images/delai.png" || true; fi
  kill -TERM $$
  sleep 5
  kill "$pid_x"
) >/dev/null 2>&1 &
pid_garde=$!

lance_programme() {
  "$arbrelio" >"$travail/arbrelio.log" 2>&1 &
  pid_programme=$!
}

# The visible window named exactly $1 that is none of the ids given after
# it, waited for by polling (20 s at most).
# A window's place and size on the screen: "X Y LARGEUR HAUTEUR".
geometrie() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$X $Y $WIDTH $HEIGHT"
}

attend_fenetre() {
  local nom=$1
  shift
  local id
  for _ in $(seq 200); do
    kill -0 "$pid_programme" 2>/dev/null || echec "le programme s'est arrêté en attendant « $nom »"
    for id in $(xdotool search --onlyvisible --name "^$nom\$" 2>/dev/null || true); do
      if [[ " $* " != *" $id "* ]]; then
        echo "$id"
        return 0
      fi
    done
    sleep 0.1
  done
  echec "fenêtre « $nom » attendue en vain"
}

# Waits until window $1 is no longer shown.
attend_fermeture() {
  for _ in $(seq 200); do
    xdotool search --onlyvisible --name "." 2>/dev/null | grep -qx "$1" || return 0
    sleep 0.1
  done
  echec "la fenêtre $1 ne se ferme pas"
}

# Keys to window $1 (given the keyboard focus first: there is no window
# manager to do it).
touches() {
  local id=$1
  shift
  xdotool windowfocus --sync "$id"
  sleep 0.2
  xdotool key --delay 80 "$@"
}

# An entry of the main window's Outils menu, reached with the arrow keys
# (its entries have no access key): $1 is the number of Down presses from
# the first entry.
menu_outils() {
  touches "$principale" alt+f
  sleep 0.3
  xdotool key Right
  sleep 0.3
  local n
  for ((n = 0; n < $1; n++)); do xdotool key Down; done
  xdotool key Return
}

# Fichier - Importer... of source $1 (in the source folder), its columns
# assigned by Synchroniser, then Non to viewing the trace.
importe() {
  touches "$principale" alt+f
  sleep 0.3
  xdotool key i
  # The chooser opens on the source folder; its name box has the focus.
  local choix champs synchro
  choix=$(attend_fenetre "Ouvrir fichier Source" "$principale")
  touches "$choix" ctrl+a
  xdotool type --delay 30 "$1"
  xdotool key Return
  # The mapping dialog: Tab from the source list to Synchroniser, then Appliquer.
  champs=$(attend_fenetre "Correspondance des champs" "$principale")
  touches "$champs" Tab Tab Tab Tab Tab space
  synchro=$(attend_fenetre "Synchronisation automatique des champs" "$principale")
  image fChamps
  touches "$synchro" Return
  attend_fermeture "$synchro"
  touches "$champs" Tab space
  fin_d_import
}

# The end of an import: "Le fichier Gedcom : ... a été créé." then
# "Voulez-vous visualiser ... ?" (Non).
fin_d_import() {
  local cree visualiser
  cree=$(attend_fenetre Arbrelio "$principale")
  touches "$cree" Return
  attend_fermeture "$cree"
  visualiser=$(attend_fenetre Arbrelio "$principale" "$cree")
  touches "$visualiser" Escape
  attend_fermeture "$visualiser"
  sleep 0.5
}

# Fichier - Quitter, and the program's end with status 0.
quitte() {
  touches "$principale" alt+f
  sleep 0.3
  xdotool key q
  for _ in $(seq 100); do
    kill -0 "$pid_programme" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid_programme" 2>/dev/null && echec "Fichier - Quitter n'arrête pas le programme"
  wait "$pid_programme" || echec "le programme s'est terminé avec le code $?"
  pid_programme=""
}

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
# The files an import of the case writes: those of the converter, but for
# the date and time of the run.
compare_aux_attendus() {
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
}
