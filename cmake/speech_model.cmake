# Where the US English speech model is installed, asked of the package that installed it, and
# pocketsphinx's include folders as system folders (their headers are not warning-clean).
# Writes generated/voxpile/speech_model.h.

set(VOXPILE_POCKETSPHINX_ISYSTEM "")
foreach(dir IN LISTS POCKETSPHINX_INCLUDE_DIRS)
  list(APPEND VOXPILE_POCKETSPHINX_ISYSTEM "-isystem" "${dir}")
endforeach()

set(VOXPILE_SPEECH_ACOUSTIC_MODEL "")
set(VOXPILE_SPEECH_DICTIONARY "")
find_program(VOXPILE_DPKG dpkg)
if(VOXPILE_DPKG)
  execute_process(COMMAND ${VOXPILE_DPKG} -L pocketsphinx-en-us
                  OUTPUT_VARIABLE speech_model_files RESULT_VARIABLE speech_model_listed
                  ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(speech_model_listed EQUAL 0)
    string(REPLACE "\n" ";" speech_model_files "${speech_model_files}")
    foreach(file IN LISTS speech_model_files)
      if(file MATCHES "/mdef$" AND NOT VOXPILE_SPEECH_ACOUSTIC_MODEL)
        get_filename_component(VOXPILE_SPEECH_ACOUSTIC_MODEL "${file}" DIRECTORY)
      elseif(file MATCHES "\\.dict$" AND NOT VOXPILE_SPEECH_DICTIONARY)
        set(VOXPILE_SPEECH_DICTIONARY "${file}")
      endif()
    endforeach()
  endif()
endif()
# Without dpkg (or the package), the folder pocketsphinx itself names for its models.
if(NOT VOXPILE_SPEECH_ACOUSTIC_MODEL OR NOT VOXPILE_SPEECH_DICTIONARY)
  pkg_get_variable(speech_model_root pocketsphinx modeldir)
  set(VOXPILE_SPEECH_ACOUSTIC_MODEL "${speech_model_root}/en-us/en-us")
  set(VOXPILE_SPEECH_DICTIONARY "${speech_model_root}/en-us/cmudict-en-us.dict")
  message(STATUS "Speech model: package pocketsphinx-en-us not listed; expecting ${VOXPILE_SPEECH_ACOUSTIC_MODEL}")
endif()
message(STATUS "Speech model: ${VOXPILE_SPEECH_ACOUSTIC_MODEL}, ${VOXPILE_SPEECH_DICTIONARY}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/speech_model.h.in
               ${CMAKE_BINARY_DIR}/generated/voxpile/speech_model.h @ONLY)
