cmake_minimum_required(VERSION 3.25)
# A genealogy written in UTF-8 by the converter reads back with every
# character through an independent GEDCOM reader, and passes that reader's
# GEDCOM 5.5.1 grammar check.   CONVERT, PERL, LIRE (lit_gedcom.pl), SOURCE, TRAVAIL
file(REMOVE_RECURSE ${TRAVAIL})
file(MAKE_DIRECTORY ${TRAVAIL}/config)
file(COPY_FILE ${SOURCE} ${TRAVAIL}/famille.csv)
set(ENV{XDG_CONFIG_HOME} ${TRAVAIL}/config)
set(ENV{LC_ALL} C.UTF-8)
execute_process(
  COMMAND ${CONVERT} ${TRAVAIL}/famille.csv --synchroniser --codage UTF-8 --choix-parent inconnu
          --dossier-gedcom ${TRAVAIL} --horodatage "05/03/2025 14:07:09"
  INPUT_FILE /dev/null OUTPUT_QUIET ERROR_VARIABLE erreurs RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "conversion : code ${code}\n${erreurs}")
endif()
file(READ ${TRAVAIL}/famille_Trace_AR.txt trace)
if(NOT trace MATCHES "code : +UTF-8")
  message(FATAL_ERROR "la trace ne dit pas UTF-8 :\n${trace}")
endif()
execute_process(COMMAND ${PERL} ${LIRE} ${TRAVAIL}/famille.ged 5.5.1
                OUTPUT_VARIABLE noms ERROR_VARIABLE remarques RESULT_VARIABLE code)
if(code EQUAL 77)
  message(STATUS "${remarques}")
  return()
endif()
if(NOT code EQUAL 0)
  message(FATAL_ERROR "grammaire GEDCOM 5.5.1 : ${remarques}")
endif()
if(NOT noms STREQUAL "Ægidius /CŒUR/\nZoé /CŒUR/\nZoé /ŒUVRE/\n")
  message(FATAL_ERROR "noms relus :\n${noms}")
endif()
file(READ ${TRAVAIL}/famille.ged contenu)
foreach(attendu "1 NOTE Légué 3 € à l’église" "2 PLAC SAINT-ÉTIENNE" "2 PLAC NÎMES")
  string(FIND "${contenu}" "${attendu}" trouve)
  if(trouve EQUAL -1)
    message(FATAL_ERROR "« ${attendu} » absent de :\n${contenu}")
  endif()
endforeach()
