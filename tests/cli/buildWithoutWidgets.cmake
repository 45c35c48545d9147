# Configures Corvane afresh with CORVANE_WITH_GUI=OFF, builds only corvane_core
# and corvane-cli, and checks that the program loads neither Qt Widgets nor Qt
# Gui and that the configuration never looked for them. Run by ctest with
# cmake -P; the build folder is its own and is removed at the end.
foreach(required SOURCE_DIR WORK_PARENT)
    if(NOT ${required})
        message(FATAL_ERROR "${required} is not set")
    endif()
endforeach()

string(RANDOM LENGTH 8 suffix)
set(work "${WORK_PARENT}/without-widgets-${suffix}")
file(REMOVE_RECURSE "${work}")

# The same compiler and compiler launcher as the build that runs the test.
# With a launcher (a compiler cache) the build type is the same too, so the
# cache serves this build; without one, a build type of its own with no flags
# (no optimisation, no debug information) compiles fastest, and what is checked
# here, what the program links, does not depend on it.
set(configure_arguments -S "${SOURCE_DIR}" -B "${work}" -DCORVANE_WITH_GUI=OFF)
if(GENERATOR)
    list(APPEND configure_arguments -G "${GENERATOR}")
endif()
if(CXX_COMPILER)
    list(APPEND configure_arguments "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}")
endif()
if(CXX_LAUNCHER)
    list(APPEND configure_arguments "-DCMAKE_CXX_COMPILER_LAUNCHER=${CXX_LAUNCHER}")
    if(BUILD_TYPE)
        list(APPEND configure_arguments "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}")
    endif()
else()
    list(APPEND configure_arguments "-DCMAKE_BUILD_TYPE=LinkCheck")
endif()

function(run_step what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT result EQUAL 0)
        file(REMOVE_RECURSE "${work}")
        message(FATAL_ERROR "${what} failed (${result}):\n${out}")
    endif()
    set(step_output "${out}" PARENT_SCOPE)
endfunction()

run_step("Configuring without the window library" "${CMAKE_COMMAND}" ${configure_arguments})
run_step("Building corvane_core and corvane-cli"
    "${CMAKE_COMMAND}" --build "${work}" --target corvane_core corvane-cli --parallel 2)

set(problems "")
file(STRINGS "${work}/CMakeCache.txt" cache)
foreach(line IN LISTS cache)
    if(line MATCHES "^Qt6(Widgets|Gui|Svg)_DIR:")
        list(APPEND problems "the configuration looked for Qt6${CMAKE_MATCH_1}")
    endif()
endforeach()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${work}" --target help
                OUTPUT_VARIABLE targets ERROR_QUIET)
foreach(target corvane_gui corvane_app corvane)
    if(targets MATCHES "(^|[ \n])${target}([ \n:]|$)")
        list(APPEND problems "the window target ${target} is defined")
    endif()
endforeach()

set(program "${work}/Corvane/corvane-cli")
if(NOT EXISTS "${program}")
    list(APPEND problems "${program} was not built")
else()
    run_step("ldd" ldd "${program}")
    if(step_output MATCHES "libQt6(Widgets|Gui|Svg)")
        list(APPEND problems "corvane-cli loads libQt6${CMAKE_MATCH_1}:\n${step_output}")
    endif()
    if(NOT step_output MATCHES "libQt6Core")
        list(APPEND problems "ldd does not list libQt6Core for corvane-cli:\n${step_output}")
    endif()
    # It runs, too: the help text needs no application folder contents.
    run_step("corvane-cli --help" "${program}" --help)
    if(NOT step_output MATCHES "^Usage: corvane-cli ")
        list(APPEND problems "corvane-cli --help printed:\n${step_output}")
    endif()
endif()

file(REMOVE_RECURSE "${work}")
if(problems)
    string(REPLACE ";" "\n" problems "${problems}")
    message(FATAL_ERROR "${problems}")
endif()
message(STATUS "corvane_core and corvane-cli build and run without Qt Widgets and Qt Gui")
