# pellworth_library(NAME SOURCES... DEPS ...): one library per folder; the link graph is the layering.
function(pellworth_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# pellworth_test(NAME SOURCES... DEPS ...): one GoogleTest program per folder, registered with CTest.
function(pellworth_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE PELLWORTH_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "PELLWORTH_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# An end-to-end test: it runs the built `pellworth` (PELLWORTH_BINARY), with the scripts of its
# folder's scripts/ (PELLWORTH_E2E_SCRIPTS) when there are any.
function(pellworth_e2e_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT TARGET pellworth)
    return()
  endif()
  pellworth_test(${name} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS})
  target_compile_definitions(${name} PRIVATE PELLWORTH_BINARY="$<TARGET_FILE:pellworth>")
  if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/scripts")
    target_compile_definitions(${name} PRIVATE PELLWORTH_E2E_SCRIPTS="${CMAKE_CURRENT_SOURCE_DIR}/scripts")
  endif()
  add_dependencies(${name} pellworth)
endfunction()

# Component types register themselves from static initialisers in their own source files; a
# static library would drop those objects, so game and platform component libraries are linked whole.
function(pellworth_link_whole target)
  foreach(lib ${ARGN})
    # The archive goes whole onto the link line once, ahead of everything (link options come
    # first); the plain occurrences that other libraries' dependencies add later (repeated for
    # libraries that depend on each other) then find nothing left to pull, so nothing is twice.
    target_link_libraries(${target} PRIVATE ${lib})
    target_link_options(${target} PRIVATE "LINKER:--whole-archive,$<TARGET_FILE:${lib}>,--no-whole-archive")
  endforeach()
endfunction()
