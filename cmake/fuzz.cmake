# The fuzz targets under tests/fuzz: one <name>_fuzz.cpp per parser, each defining
# LLVMFuzzerTestOneInput, with a small corpus in tests/fuzz/corpus/<name>/.
#
# - With the tests (any compiler): fuzz_replay_<name> feeds every corpus file to the entry
#   function; ctest runs it as fuzz_corpus.<name>, so the corpora are regression cases.
# - With VOXPILE_FUZZ (clang): fuzz_<name> is the libFuzzer executable that scripts/fuzz runs.
#
# Included from CMakeLists.txt after voxpile_app is defined.

file(GLOB VOXPILE_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*_fuzz.cpp)
foreach(source IN LISTS VOXPILE_FUZZ_SOURCES)
  get_filename_component(name "${source}" NAME_WE)
  string(REGEX REPLACE "_fuzz$" "" name "${name}")
  if(VOXPILE_BUILD_TESTS AND NOT VOXPILE_FUZZ)
    add_executable(fuzz_replay_${name} "${source}" ${CMAKE_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
    target_link_libraries(fuzz_replay_${name} PRIVATE voxpile_app)
    set_target_properties(fuzz_replay_${name} PROPERTIES AUTOMOC OFF)
    add_test(NAME fuzz_corpus.${name}
             COMMAND fuzz_replay_${name} ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${name})
    set_tests_properties(fuzz_corpus.${name} PROPERTIES TIMEOUT ${VOXPILE_TEST_TIMEOUT})
  endif()
  if(VOXPILE_FUZZ)
    add_executable(fuzz_${name} "${source}")
    target_link_libraries(fuzz_${name} PRIVATE voxpile_app)
    set_target_properties(fuzz_${name} PROPERTIES AUTOMOC OFF)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  endif()
endforeach()
