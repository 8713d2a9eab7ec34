# Builds the consumer project twice: against the source tree (add_subdirectory),
# and against an install of the engine that the first build compiled (find_package). Run with cmake -P and
#   SOURCE_DIR  the engine's source tree        WORK_DIR   a scratch directory
#   GENERATOR, MAKE_PROGRAM, CXX_COMPILER       the tools of the calling build

function(step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${out}")
  endif()
  message(STATUS "${what}: ok")
endfunction()

set(consumer ${SOURCE_DIR}/tests/package/consumer)
set(tools -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
          -DCMAKE_BUILD_TYPE=Release)
file(REMOVE_RECURSE ${WORK_DIR})

step("configure consumer with add_subdirectory"
     ${CMAKE_COMMAND} -S ${consumer} -B ${WORK_DIR}/from-source ${tools} -DTABPARSE_SOURCE_DIR=${SOURCE_DIR})
step("build consumer with add_subdirectory" ${CMAKE_COMMAND} --build ${WORK_DIR}/from-source -j2)
step("run consumer built with add_subdirectory" ${WORK_DIR}/from-source/consumer)

# The engine that the first build compiled as a subproject is installed as it is,
# so the second build only compiles the consumer.
step("install engine" ${CMAKE_COMMAND} --install ${WORK_DIR}/from-source/tabparse --prefix ${WORK_DIR}/prefix)
foreach(installed include/tabparse/engine/automaton.h include/tabparse/engine/compile.h)
  if(NOT EXISTS ${WORK_DIR}/prefix/${installed})
    message(FATAL_ERROR "install left out ${installed}")
  endif()
endforeach()

step("configure consumer with find_package"
     ${CMAKE_COMMAND} -S ${consumer} -B ${WORK_DIR}/from-package ${tools} -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix)
step("build consumer with find_package" ${CMAKE_COMMAND} --build ${WORK_DIR}/from-package -j2)
step("run consumer built with find_package" ${WORK_DIR}/from-package/consumer)
