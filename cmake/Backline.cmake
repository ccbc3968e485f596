# Shared build settings for our own targets.

add_library(backline_warnings INTERFACE)
target_compile_options(backline_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough
  -Werror)

# All of our libraries register their component types from static initialisers,
# so every object file has to reach the final link.
set(BACKLINE_LIBRARIES "" CACHE INTERNAL "")

# backline_library(NAME SOURCES... [DEPS ...])
function(backline_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE backline_warnings ${ARG_PRIVATE_DEPS})
  set(BACKLINE_LIBRARIES ${BACKLINE_LIBRARIES} ${name} CACHE INTERNAL "")
endfunction()

# Links the given libraries whole, so their registrations survive the linker.
function(backline_link_whole target)
  foreach(lib ${ARGN})
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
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
