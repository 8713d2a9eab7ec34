# tabparse_generate_parser: emits a grammar as a C++ header at build time.
#
#   tabparse_generate_parser(<target>
#     GRAMMAR <source>...        defines tabparse::emit_grammar, or emit_grammars (engine/emit_host.h)
#     [EMIT <grammar>]           the grammar of that name among emit_grammars' several
#     NAME <name>                the generated struct
#     OUTPUT <header>            relative to the current build directory
#     [NAMESPACE <namespace>]    that holds the struct ("a::b")
#     [LIBRARIES <library>...]   what the grammar source links besides the engine
#     [PROFILE <file>]           a typical input; orders each row's tests
#     [NO_RESTRICT])             handlers may write the text during a run
#
# Builds a host program from the engine's emit_host.cpp and the grammar source,
# runs it to write the header, and adds the header to <target>, with the current
# build directory on <target>'s include path, so that <target> includes it as
# "<header>". The header is written again whenever the grammar source, a library
# it links, the engine or the profile changes.
#
# Without EMIT, each call builds a host of its own from a source of one grammar.
# With EMIT, the source defines several grammars by name, and the calls that give
# the same GRAMMAR sources and LIBRARIES share one host program, which each runs to
# write its own header: several parsers from one grammar library cost one host.

function(tabparse_generate_parser target)
  cmake_parse_arguments(ARG "NO_RESTRICT" "NAME;OUTPUT;NAMESPACE;PROFILE;EMIT" "GRAMMAR;LIBRARIES" ${ARGN})
  foreach(required GRAMMAR NAME OUTPUT)
    if(NOT ARG_${required})
      message(FATAL_ERROR "tabparse_generate_parser(${target}): ${required} is missing")
    endif()
  endforeach()
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tabparse_generate_parser(${target}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "tabparse_generate_parser: ${target} is not a target")
  endif()
  get_property(host_source GLOBAL PROPERTY TABPARSE_EMIT_HOST_SOURCE)

  if(ARG_EMIT)
    # One host for every call with these sources and libraries, wherever it is made.
    set(sources)
    foreach(source IN LISTS ARG_GRAMMAR)
      get_filename_component(source ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      list(APPEND sources ${source})
    endforeach()
    string(SHA1 key "${sources}|${ARG_LIBRARIES}")
    get_property(host GLOBAL PROPERTY TABPARSE_EMIT_HOST_${key})
    if(NOT host)
      set(host ${target}_emit_grammars)
      set(n 1)
      while(TARGET ${host})
        math(EXPR n "${n} + 1")
        set(host ${target}_emit_grammars_${n})
      endwhile()
      add_executable(${host} ${sources} ${host_source})
      target_compile_definitions(${host} PRIVATE TABPARSE_EMIT_GRAMMARS)
      target_link_libraries(${host} PRIVATE tabparse::engine ${ARG_LIBRARIES})
      set_property(GLOBAL PROPERTY TABPARSE_EMIT_HOST_${key} ${host})
    endif()
  else()
    set(host ${target}_emit_${ARG_NAME})
    add_executable(${host} ${ARG_GRAMMAR} ${host_source})
    target_link_libraries(${host} PRIVATE tabparse::engine ${ARG_LIBRARIES})
  endif()

  set(output ${CMAKE_CURRENT_BINARY_DIR}/${ARG_OUTPUT})
  get_filename_component(output_dir ${output} DIRECTORY)
  set(arguments --output ${output} --name ${ARG_NAME})
  set(depends ${host})
  if(ARG_EMIT)
    list(APPEND arguments --grammar ${ARG_EMIT})
  endif()
  if(ARG_NAMESPACE)
    list(APPEND arguments --namespace ${ARG_NAMESPACE})
  endif()
  if(ARG_PROFILE)
    get_filename_component(profile ${ARG_PROFILE} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND arguments --profile ${profile})
    list(APPEND depends ${profile})
  endif()
  if(ARG_NO_RESTRICT)
    list(APPEND arguments --no-restrict)
  endif()
  set(what ${ARG_GRAMMAR})
  if(ARG_EMIT)
    set(what "${ARG_EMIT} of ${ARG_GRAMMAR}")
  endif()
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
    COMMAND ${host} ${arguments}
    DEPENDS ${depends}
    COMMENT "Generating ${ARG_OUTPUT} from ${what}"
    VERBATIM)

  target_sources(${target} PRIVATE ${output})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${CMAKE_CURRENT_BINARY_DIR})
    target_link_libraries(${target} INTERFACE tabparse::engine)
  else()
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_BINARY_DIR})
    target_link_libraries(${target} PUBLIC tabparse::engine)
  endif()
endfunction()
