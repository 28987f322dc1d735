# Configures the project with the Unix Makefiles generator (CMake's default, which
# packagers use) in a scratch folder, builds only the step that places the data
# files beside the executable, and checks that every file got there whole. Unlike
# Ninja, Make makes no folders for a command's outputs, so a step that counts on
# them breaks only here.
#   cmake -DSOURCE=<project> -DWORK=<scratch folder> -P data_step_makefiles.cmake

file(REMOVE_RECURSE "${WORK}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${WORK}" -G "Unix Makefiles"
          -DDEROVAR_TESTS=OFF -DDEROVAR_BENCH=OFF -DDEROVAR_FUZZ_SMOKE=OFF
  RESULT_VARIABLE configured OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configuring with Unix Makefiles failed:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build "${WORK}" --target derovar_data
                RESULT_VARIABLE built OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "building the data step with Unix Makefiles failed:\n${out}")
endif()

file(GLOB_RECURSE data RELATIVE "${SOURCE}/data" "${SOURCE}/data/*")
foreach(f IN LISTS data)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${SOURCE}/data/${f}" "${WORK}/${f}" RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "the data step did not place ${f} beside the executable")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
