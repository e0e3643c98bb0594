# Each folder builds one library from every source file in it, so adding a class needs no CMake edit.

# vantor_library(<name> [SUBFOLDERS dirs...] [EXCLUDE files...] [PUBLIC_DEPS deps...] [PRIVATE_DEPS deps...])
# SUBFOLDERS names the folder's sub-folders, one per job (playback/format, playback/site, ...): their
# sources join the folder's one library and each is a public include directory, so that includes
# stay flat (#include "SSFile.h" wherever in playback/ the header lives). A sub-folder with a
# CMakeLists.txt of its own (common/widgets) builds a library of its own and is not named here.
# EXCLUDE names files of the folder that stay out of the library (a program's main.cpp).
function(vantor_library name)
  cmake_parse_arguments(ARG "" "" "SUBFOLDERS;EXCLUDE;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(sub IN LISTS ARG_SUBFOLDERS)
    if(NOT IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${sub})
      message(FATAL_ERROR "vantor_library(${name}): no sub-folder ${sub}")
    endif()
    list(APPEND dirs ${CMAKE_CURRENT_SOURCE_DIR}/${sub})
  endforeach()
  # A sub-folder left out would drop its sources without a word until the link fails.
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child IN LISTS children)
    get_filename_component(child_name ${child} NAME)
    if(IS_DIRECTORY ${child} AND NOT EXISTS ${child}/CMakeLists.txt AND NOT child_name IN_LIST ARG_SUBFOLDERS)
      message(FATAL_ERROR "vantor_library(${name}): sub-folder ${child_name} is not named in SUBFOLDERS")
    endif()
  endforeach()
  set(sources "")
  foreach(dir IN LISTS dirs)
    file(GLOB found CONFIGURE_DEPENDS
      ${dir}/*.cpp ${dir}/*.c ${dir}/*.h ${dir}/*.ui ${dir}/*.qrc)
    list(APPEND sources ${found})
  endforeach()
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${dirs})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# vantor_test(<folder> DEPS libs... [ENVIRONMENT VAR=value...] [THREADED])
# One GoogleTest program per folder, tests_<folder>, from every .cpp in tests/<folder>/.
# THREADED programs also run in the ThreadSanitizer tree (label "tsan", target tsan_tests).
function(vantor_test folder)
  cmake_parse_arguments(ARG "THREADED" "" "DEPS;ENVIRONMENT;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(target tests_${folder})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE test_support ${ARG_DEPS})
  target_compile_definitions(${target} PRIVATE
    TEST_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # An empty value would vanish when the list is expanded and shift the pairs after it.
  set(props "")
  if(ARG_ENVIRONMENT)
    list(APPEND props ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  if(ARG_THREADED)
    list(APPEND ARG_LABELS tsan)
    if(NOT TARGET tsan_tests)
      add_custom_target(tsan_tests)
    endif()
    add_dependencies(tsan_tests ${target})
  endif()
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120 PROPERTIES ${props})
endfunction()

# vantor_stage_runtime(<program>)
# Copies what the program's start-up reads from its own folder next to it in the build tree, in
# the flat layout: "ostrel.dat", "css/" (the program's style sheets) and "res/lang/*.qm". Building
# the program stages them; resources/ defines what they are.
function(vantor_stage_runtime program)
  get_property(branding GLOBAL PROPERTY VANTOR_BRANDING_FILE)
  get_property(sheets GLOBAL PROPERTY VANTOR_SHEETS_${program})
  get_property(translations GLOBAL PROPERTY VANTOR_QM_FILES)
  if(NOT branding OR NOT sheets)
    message(FATAL_ERROR "vantor_stage_runtime(${program}): resources/ gives no runtime files for it")
  endif()
  get_target_property(dir ${program} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT dir)
    get_target_property(source_dir ${program} SOURCE_DIR)
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source_dir})
    set(dir ${CMAKE_BINARY_DIR}/${relative})
  endif()

  set(staged ${dir}/ostrel.dat)
  set(commands COMMAND ${CMAKE_COMMAND} -E copy_if_different ${branding} ${dir}/ostrel.dat
               COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}/css ${dir}/res/lang)
  foreach(sheet IN LISTS sheets)
    get_filename_component(name ${sheet} NAME)
    list(APPEND staged ${dir}/css/${name})
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy_if_different ${sheet} ${dir}/css/${name})
  endforeach()
  # With no translation yet the folder stays empty and the programs keep their English texts.
  foreach(qm IN LISTS translations)
    get_filename_component(name ${qm} NAME)
    list(APPEND staged ${dir}/res/lang/${name})
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy_if_different ${qm} ${dir}/res/lang/${name})
  endforeach()
  add_custom_command(OUTPUT ${staged} ${commands}
    DEPENDS ${branding} ${sheets} ${translations}
    COMMENT "Staging the runtime files of ${program}"
    VERBATIM)
  add_custom_target(${program}_runtime DEPENDS ${staged})
  # The branding file and the translations are made by resources/ (another folder's commands).
  add_dependencies(${program}_runtime vantor_runtime_files)
  add_dependencies(${program} ${program}_runtime)
  set_property(TARGET ${program} PROPERTY VANTOR_RUNTIME_DIR ${dir})
endfunction()
