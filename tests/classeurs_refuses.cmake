cmake_minimum_required(VERSION 3.25)
# Each workbook that cannot be read: the converter names it in French, writes
# nothing beside it nor in the GEDCOM folder, and exits with 1.
#   CONVERT, FIXTURES (tests/data/classeurs), TRAVAIL
file(REMOVE_RECURSE ${TRAVAIL})
file(MAKE_DIRECTORY ${TRAVAIL}/config ${TRAVAIL}/ged)
set(ENV{XDG_CONFIG_HOME} ${TRAVAIL}/config)
set(ENV{LC_ALL} C.UTF-8)
foreach(cas "tronque.xlsx|endommagé" "protege.ods|mot de passe" "texte.ods|n'est pas un classeur"
            "famille.xls|au format .xlsx, .ods ou .csv" "vide.ods|aucune ligne" "vide.xlsx|aucune ligne")
  string(REPLACE "|" ";" cas "${cas}")
  list(GET cas 0 fichier)
  list(GET cas 1 attendu)
  set(ici ${TRAVAIL}/${fichier}.d)
  file(MAKE_DIRECTORY ${ici})
  file(COPY_FILE ${FIXTURES}/${fichier} ${ici}/${fichier})
  execute_process(
    COMMAND ${CONVERT} ${ici}/${fichier} --synchroniser --dossier-gedcom ${TRAVAIL}/ged
    INPUT_FILE /dev/null OUTPUT_VARIABLE sortie ERROR_VARIABLE erreurs RESULT_VARIABLE code)
  if(NOT code EQUAL 1)
    message(FATAL_ERROR "${fichier} : code de sortie ${code} au lieu de 1\n${erreurs}")
  endif()
  string(FIND "${erreurs}" "${ici}/${fichier}" nomme)
  string(FIND "${erreurs}" "${attendu}" dit)
  if(nomme EQUAL -1 OR dit EQUAL -1)
    message(FATAL_ERROR "${fichier} : message inattendu\n${erreurs}")
  endif()
  file(GLOB ecrits ${ici}/* ${TRAVAIL}/ged/*)
  if(NOT ecrits STREQUAL "${ici}/${fichier}")
    message(FATAL_ERROR "${fichier} : fichiers écrits : ${ecrits}")
  endif()
endforeach()
