cmake_minimum_required(VERSION 3.25)
# Fails when a C++ file of the tree differs from what clang-format makes of it with the root
# .clang-format. Run by ctest:
#   cmake -DSOURCE_DIR=<tree> -DCLANG_FORMAT=<program> -P check_format.cmake
if(NOT CLANG_FORMAT)
    message(FATAL_ERROR "clang-format was not found: install the clang-format package "
        "(bash scripts/install-deps.sh) and configure again")
endif()

set(files)
foreach(folder src tests bench scripts)
    file(GLOB_RECURSE found ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
    list(APPEND files ${found})
endforeach()
list(SORT files)

execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${files}
    WORKING_DIRECTORY ${SOURCE_DIR}
    RESULT_VARIABLE result
    ERROR_VARIABLE report)
if(NOT result EQUAL 0)
    string(REGEX MATCHALL "[^\n]*: error: [^\n]*" lines "${report}")
    set(misformatted)
    foreach(line ${lines})
        string(REGEX REPLACE ":[0-9]+:[0-9]+: error: .*" "" path "${line}")
        file(RELATIVE_PATH path ${SOURCE_DIR} ${path})
        list(APPEND misformatted ${path})
    endforeach()
    list(REMOVE_DUPLICATES misformatted)
    list(JOIN misformatted "\n  " listed)
    message(NOTICE "${report}")
    message(FATAL_ERROR "Not formatted (run clang-format -i on them):\n  ${listed}")
endif()
list(LENGTH files count)
message(STATUS "${count} files are formatted")
