# Shared build settings for our own targets.

# Off only in the fuzz preset: clang warns where GCC does not, and the fuzz build is no gate.
option(BACKLINE_WARNINGS_AS_ERRORS "Fail the build on a warning" ON)

add_library(backline_warnings INTERFACE)
target_compile_options(backline_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough
  $<$<BOOL:${BACKLINE_WARNINGS_AS_ERRORS}>:-Werror>
  # GCC 12's flow warnings misfire inside the standard library at -O3.
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<CONFIG:Release>>:-Wno-restrict -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread>)

set(BACKLINE_LIBRARIES "" CACHE INTERNAL "")

# backline_library(NAME SOURCES... [DEPS ...] [PRIVATE_DEPS ...])
# Our libraries are object libraries: every executable links the object files of every
# library it names and of all they depend on, so the registrations in static initialisers
# are never dropped by the linker.
function(backline_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE backline_warnings)
  # Private dependencies still have to reach the final link.
  foreach(dep ${ARG_PRIVATE_DEPS})
    target_link_libraries(${name} PRIVATE ${dep})
    target_link_libraries(${name} INTERFACE $<LINK_ONLY:${dep}>)
  endforeach()
  set(ours "")
  foreach(dep ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
    if(dep MATCHES "^backline_")
      list(APPEND ours ${dep})
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY BACKLINE_DEPS_${name} "${ours}")
  set(BACKLINE_LIBRARIES ${BACKLINE_LIBRARIES} ${name} CACHE INTERNAL "")
endfunction()

function(backline_closure out)
  set(todo ${ARGN})
  set(done "")
  while(todo)
    list(POP_FRONT todo lib)
    if(lib IN_LIST done)
      continue()
    endif()
    list(APPEND done ${lib})
    get_property(deps GLOBAL PROPERTY BACKLINE_DEPS_${lib})
    list(APPEND todo ${deps})
  endwhile()
  set(${out} ${done} PARENT_SCOPE)
endfunction()

# Links the given libraries, and the ones they depend on, into an executable.
function(backline_link_whole target)
  backline_closure(libs ${ARGN})
  foreach(lib ${libs})
    target_link_libraries(${target} PRIVATE ${lib})
  endforeach()
endfunction()

# backline_test(NAME SOURCES... LIBS ...): one GoogleTest executable registered with ctest.
function(backline_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE backline_warnings GTest::gtest GTest::gtest_main GTest::gmock)
  backline_link_whole(${name} ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE
    BACKLINE_CONTENT_DIR="${BACKLINE_CONTENT_DIR}"
    BACKLINE_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
