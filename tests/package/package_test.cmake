# Builds the consumer project twice: against the source tree (add_subdirectory),
# and against an install of the engine that the first build compiled (find_package),
# each time generating its grammar's parser with tabparse_generate_parser; checks
# that a changed grammar source generates it again, and that the install holds
# exactly the public headers, each of which compiles alone. Run with cmake -P and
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
if(NOT EXISTS ${WORK_DIR}/prefix/share/tabparse/emit_host.cpp)
  message(FATAL_ERROR "install left out share/tabparse/emit_host.cpp")
endif()

# The installed include tree holds the public headers and the run room's headers
# that their templates compile, and nothing of construction, the emitter's plan
# or the text of symbols.
set(expected_headers
  engine/automaton.h engine/callback.h engine/check_choices.h engine/combinators.h engine/compact.h
  engine/compile.h engine/diagnose.h engine/dump.h engine/emit.h engine/emit_host.h engine/error.h
  engine/generated.h engine/keywords.h engine/method.h engine/outcome.h engine/parser.h engine/resumable.h engine/runner.h
  engine/tables.h engine/run/built.h engine/run/captures.h engine/run/data_rows.h engine/run/fingerprint.h engine/run/program.h
  engine/run/program_pieces.h engine/run/skip_run.h)
set(include_root ${WORK_DIR}/prefix/include/tabparse)
file(GLOB_RECURSE installed_headers LIST_DIRECTORIES false RELATIVE ${include_root} ${WORK_DIR}/prefix/include/*)
list(SORT installed_headers)
list(SORT expected_headers)
if(NOT installed_headers STREQUAL expected_headers)
  set(extra ${installed_headers})
  list(REMOVE_ITEM extra ${expected_headers})
  set(missing ${expected_headers})
  list(REMOVE_ITEM missing ${installed_headers})
  message(FATAL_ERROR "the installed include tree differs from the public set:\n"
                      "  not expected: ${extra}\n  missing: ${missing}")
endif()
message(STATUS "installed include tree holds exactly the public set: ok")

# Each installed header compiles by itself from the installed tree: none needs a
# header that was left out.
foreach(header IN LISTS expected_headers)
  string(MAKE_C_IDENTIFIER ${header} name)
  file(WRITE ${WORK_DIR}/alone/${name}.cpp "#include \"${header}\"\n")
  step("compile ${header} alone"
       ${CXX_COMPILER} -std=c++20 -fsyntax-only -I${include_root} ${WORK_DIR}/alone/${name}.cpp)
endforeach()

step("configure consumer with find_package"
     ${CMAKE_COMMAND} -S ${consumer} -B ${WORK_DIR}/from-package ${tools} -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix)
step("build consumer with find_package" ${CMAKE_COMMAND} --build ${WORK_DIR}/from-package -j2)
step("run consumer built with find_package" ${WORK_DIR}/from-package/consumer)
