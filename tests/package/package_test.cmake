# Builds the consumer project twice: against the source tree (add_subdirectory),
# and against an install of the engine that the first build compiled (find_package),
# each time generating its grammar's parser with tabparse_generate_parser; and
# checks that a changed grammar source generates it again. Run with cmake -P and
#   SOURCE_DIR  the engine's source tree        WORK_DIR   a scratch directory
#   GENERATOR, MAKE_PROGRAM, CXX_COMPILER       the tools of the calling build

function(step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${out}")
  endif()
  message(STATUS "${what}: ok")
endfunction()

# A copy of the consumer, so that its grammar source can be touched.
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${SOURCE_DIR}/tests/package/consumer DESTINATION ${WORK_DIR})
set(consumer ${WORK_DIR}/consumer)
set(tools -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
          -DCMAKE_BUILD_TYPE=Release)

step("configure consumer with add_subdirectory"
     ${CMAKE_COMMAND} -S ${consumer} -B ${WORK_DIR}/from-source ${tools} -DTABPARSE_SOURCE_DIR=${SOURCE_DIR})
step("build consumer with add_subdirectory" ${CMAKE_COMMAND} --build ${WORK_DIR}/from-source -j2)
step("run consumer built with add_subdirectory" ${WORK_DIR}/from-source/consumer)

# A grammar source newer than the header makes the build write the header again.
set(header ${WORK_DIR}/from-source/generated/integers_parser.h)
file(TIMESTAMP ${header} written_before "%s")
execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
file(TOUCH ${consumer}/grammar_emit.cpp)
step("rebuild after the grammar source changed" ${CMAKE_COMMAND} --build ${WORK_DIR}/from-source -j2)
file(TIMESTAMP ${header} written_after "%s")
if(NOT written_after GREATER written_before)
  message(FATAL_ERROR "the generated header was not written again after its grammar source changed")
endif()
message(STATUS "generated header written again after the grammar source changed: ok")

# The engine that the first build compiled as a subproject is installed as it is,
# so the second build only compiles the consumer.
step("install engine" ${CMAKE_COMMAND} --install ${WORK_DIR}/from-source/tabparse --prefix ${WORK_DIR}/prefix)
foreach(installed include/tabparse/engine/automaton.h include/tabparse/engine/parser.h
                  include/tabparse/engine/generated.h share/tabparse/emit_host.cpp)
  if(NOT EXISTS ${WORK_DIR}/prefix/${installed})
    message(FATAL_ERROR "install left out ${installed}")
  endif()
endforeach()

step("configure consumer with find_package"
     ${CMAKE_COMMAND} -S ${consumer} -B ${WORK_DIR}/from-package ${tools} -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix)
step("build consumer with find_package" ${CMAKE_COMMAND} --build ${WORK_DIR}/from-package -j2)
step("run consumer built with find_package" ${WORK_DIR}/from-package/consumer)
