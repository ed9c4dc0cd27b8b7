cmake_minimum_required(VERSION 3.25)
# The converter run as a script may run it: standard streams closed, a limit
# on file sizes. SOURCE has a parent to choose among several.
#   CONVERT, SOURCE, TRAVAIL
file(REMOVE_RECURSE ${TRAVAIL})
file(MAKE_DIRECTORY ${TRAVAIL}/config ${TRAVAIL}/ged)
set(ENV{XDG_CONFIG_HOME} ${TRAVAIL}/config)
set(ENV{LC_ALL} C.UTF-8)
get_filename_component(nom ${SOURCE} NAME)
get_filename_component(base ${SOURCE} NAME_WE)
set(source ${TRAVAIL}/${nom})
file(COPY_FILE ${SOURCE} ${source})
set(options --synchroniser --dossier-gedcom ${TRAVAIL}/ged)

# A first import, answered 0 unasked: the files a failed run must leave.
execute_process(COMMAND ${CONVERT} ${source} ${options} --choix-parent inconnu
  INPUT_FILE /dev/null OUTPUT_QUIET ERROR_VARIABLE erreurs RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "premier import : code ${code}\n${erreurs}")
endif()
file(READ ${TRAVAIL}/ged/${base}.ged ged_avant HEX)
file(READ ${TRAVAIL}/${base}_Trace_AR.txt trace_avant HEX)
file(READ ${source} source_avant HEX)

# Killed (SIGKILL) while it waits at a parent question: the earlier trace
# and mapping file are still in place, and no temporary is left.
file(READ ${TRAVAIL}/${base}_Liens_AR.txt liens_avant HEX)
execute_process(COMMAND sh -c "
  mkfifo \"$1/entree\"
  \"$0\" \"$2\" --synchroniser --dossier-gedcom \"$1/ged\" --choix-parent demander <\"$1/entree\" >\"$1/questions\" 2>&1 &
  p=$!
  exec 3>\"$1/entree\"
  n=0
  until grep -q 'Votre choix' \"$1/questions\" 2>/dev/null || [ $n -ge 600 ]; do sleep 0.1; n=$((n+1)); done
  kill -9 $p
  wait $p
  exec 3>&-
  rm -f \"$1/entree\"
  [ $n -lt 600 ]" ${CONVERT} ${TRAVAIL} ${source}
  RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "SIGKILL : la question n'est jamais venue")
endif()
file(READ ${TRAVAIL}/${base}_Trace_AR.txt trace_apres HEX)
file(READ ${TRAVAIL}/${base}_Liens_AR.txt liens_apres HEX)
if(NOT trace_apres STREQUAL trace_avant OR NOT liens_apres STREQUAL liens_avant)
  message(FATAL_ERROR "SIGKILL : la trace ou les correspondances précédentes ont été remplacées")
endif()
file(GLOB restes ${TRAVAIL}/.arbrelio-* ${TRAVAIL}/ged/.arbrelio-*)
if(restes)
  message(FATAL_ERROR "SIGKILL : fichiers temporaires restés : ${restes}")
endif()
file(REMOVE ${TRAVAIL}/questions)

# Standard input and output closed: the questions are not written into a
# file the converter opened, nor answered from one; no answer ends the import.
execute_process(COMMAND sh -c "exec <&- >&-; exec \"$0\" \"$@\"" ${CONVERT} ${source} ${options}
                        --choix-parent demander
  ERROR_VARIABLE erreurs RESULT_VARIABLE code)
if(NOT code EQUAL 3)
  message(FATAL_ERROR "entrée et sortie fermées : code ${code} au lieu de 3\n${erreurs}")
endif()
file(READ ${source} source_apres HEX)
file(READ ${TRAVAIL}/${base}_Trace_AR.txt trace)
if(NOT source_apres STREQUAL source_avant)
  message(FATAL_ERROR "entrée et sortie fermées : la source a changé")
endif()
foreach(question "Votre choix" "est-il")
  string(FIND "${trace}" "${question}" trouve)
  if(NOT trouve EQUAL -1)
    message(FATAL_ERROR "entrée et sortie fermées : la question est dans la trace\n${trace}")
  endif()
endforeach()

# A limit on file sizes below the trace's: an ordinary write failure, in
# French, the earlier files kept and nothing left behind.
file(READ ${TRAVAIL}/${base}_Trace_AR.txt trace_avant HEX)
execute_process(COMMAND sh -c "ulimit -f 1; exec \"$0\" \"$@\"" ${CONVERT} ${source} ${options}
                        --choix-parent inconnu
  INPUT_FILE /dev/null OUTPUT_QUIET ERROR_VARIABLE erreurs RESULT_VARIABLE code)
if(NOT code EQUAL 1)
  message(FATAL_ERROR "ulimit -f : code ${code} au lieu de 1\n${erreurs}")
endif()
string(FIND "${erreurs}" "le fichier est trop grand" dit)
if(dit EQUAL -1)
  message(FATAL_ERROR "ulimit -f : message inattendu\n${erreurs}")
endif()
file(READ ${TRAVAIL}/ged/${base}.ged ged_apres HEX)
file(READ ${TRAVAIL}/${base}_Trace_AR.txt trace_apres HEX)
if(NOT ged_apres STREQUAL ged_avant OR NOT trace_apres STREQUAL trace_avant)
  message(FATAL_ERROR "ulimit -f : un fichier précédent a été remplacé")
endif()
file(GLOB restes ${TRAVAIL}/.arbrelio-* ${TRAVAIL}/ged/.arbrelio-* ${TRAVAIL}/*.tmp* ${TRAVAIL}/ged/*.tmp*)
if(restes)
  message(FATAL_ERROR "ulimit -f : fichiers temporaires restés : ${restes}")
endif()

# Help into a full device: a failure, said on standard error.
execute_process(COMMAND sh -c "exec \"$0\" --help >/dev/full" ${CONVERT}
  ERROR_VARIABLE erreurs RESULT_VARIABLE code)
string(FIND "${erreurs}" "le disque est plein" dit)
if(NOT code EQUAL 1 OR dit EQUAL -1)
  message(FATAL_ERROR "--help vers /dev/full : code ${code}\n${erreurs}")
endif()
