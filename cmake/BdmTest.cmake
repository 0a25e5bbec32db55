# bdm_add_test(<name> SOURCES ... [LIBS ...] [SERVERS nginx ...] [SERIAL])
# One CTest test per executable. With SERVERS the test harness starts those servers on
# 127.0.0.1 around the run and passes their ports and folders in the environment. SERIAL
# runs it alone: for tests that measure how the message loop shares its time, or that need
# the activation for a while.
set(BDM_HARNESS ${CMAKE_SOURCE_DIR}/tests/harness/run_with_servers.py)

function(bdm_add_test name)
    cmake_parse_arguments(T "SERIAL" "" "SOURCES;LIBS;SERVERS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    if(T_SERVERS)
        add_test(NAME ${name}
                 COMMAND /usr/bin/python3 ${BDM_HARNESS} --work ${CMAKE_CURRENT_BINARY_DIR}/${name}.servers
                         --servers ${T_SERVERS} -- ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${name}>)
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT 600 RUN_SERIAL ${T_SERIAL})
endfunction()
