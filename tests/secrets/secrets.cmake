# The secrets check over the whole test run. Tests hand the program recognisable test secrets
# (tests/support/testsecrets.h); after every test of the project has run, the test "secrets" reads what
# the run wrote and fails when one appears in clear: the output of every test, the log folder of the
# staged program, and the files the tests of this folder left in their temporary folders, which are
# kept under the build tree for that (each test's TMPDIR is a folder of its own there, emptied before
# each run by "secrets_prepare").
# VARNEK_TESTRUN_DIR is set by tests/CMakeLists.txt, whose test areas have their cases discovered when
# the tests run: they take the run folder and the fixture through their properties there, each area a
# folder of its own (VARNEK_AREA_RUN_DIRS). The loop below serves tests added as they are.

add_executable(varnek_checksecrets ${CMAKE_CURRENT_LIST_DIR}/check/checksecrets.cpp)
set_target_properties(varnek_checksecrets PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
target_compile_options(varnek_checksecrets PRIVATE ${VARNEK_WARNINGS})

get_property(varnek_area_tests DIRECTORY PROPERTY TESTS)
set(varnek_testrun_dirs "")
foreach(test IN LISTS varnek_area_tests)
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "TMPDIR=${VARNEK_TESTRUN_DIR}/${test}")
  set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED varnek_testrun)
  list(APPEND varnek_testrun_dirs ${VARNEK_TESTRUN_DIR}/${test})
endforeach()
list(APPEND varnek_testrun_dirs ${VARNEK_AREA_RUN_DIRS})
add_test(NAME secrets_prepare COMMAND ${CMAKE_COMMAND} -E rm -rf ${VARNEK_TESTRUN_DIR})
add_test(NAME secrets_prepare_folders COMMAND ${CMAKE_COMMAND} -E make_directory ${varnek_testrun_dirs})
set_tests_properties(secrets_prepare PROPERTIES FIXTURES_SETUP varnek_testrun_clean)
set_tests_properties(secrets_prepare_folders PROPERTIES FIXTURES_SETUP varnek_testrun
  FIXTURES_REQUIRED varnek_testrun_clean)

# Added at the end of the whole project, so that it comes after the tests of every folder, also those
# added later.
function(varnek_add_secrets_check header runDir)
  set(all_tests "")
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(dir_tests DIRECTORY ${dir} PROPERTY TESTS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND all_tests ${dir_tests})
    list(APPEND dirs ${subdirs})
  endwhile()
  list(REMOVE_ITEM all_tests secrets_prepare secrets_prepare_folders)
  add_test(NAME secrets COMMAND varnek_checksecrets ${header} ${CMAKE_BINARY_DIR}/Testing/Temporary ${runDir}
    ${CMAKE_BINARY_DIR}/stage/log)
  set_tests_properties(secrets PROPERTIES DEPENDS "${all_tests}" FIXTURES_CLEANUP varnek_testrun)
endfunction()
cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY \"${CMAKE_SOURCE_DIR}\" CALL varnek_add_secrets_check
  \"${CMAKE_CURRENT_LIST_DIR}/../support/testsecrets.h\" \"${VARNEK_TESTRUN_DIR}\")")
