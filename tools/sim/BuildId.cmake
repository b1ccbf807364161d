# Writes BuildId.h: the commit the simulator was built from and a hash of the sources its
# figures depend on, so that shards played by different builds are never merged. Run at every
# build; the header is rewritten only when its content changes.
execute_process(COMMAND git -C ${SOURCE_DIR} describe --always --dirty --abbrev=12
                OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE git_result ERROR_QUIET)
if(NOT git_result EQUAL 0 OR commit STREQUAL "")
    set(commit "unknown")
endif()
file(GLOB sources ${SOURCE_DIR}/engine/*.h ${SOURCE_DIR}/engine/*.cpp
                  ${SOURCE_DIR}/common/*.h ${SOURCE_DIR}/tools/sim/*.h ${SOURCE_DIR}/tools/sim/*.cpp)
list(SORT sources)
set(all "")
foreach(source ${sources})
    file(SHA256 ${source} one)
    string(APPEND all "${one}")
endforeach()
string(SHA256 digest "${all}")
string(SUBSTRING ${digest} 0 16 digest)
set(content "#pragma once\n#define SELVA_BUILD_COMMIT \"${commit}\"\n#define SELVA_BUILD_SOURCES \"${digest}\"\n")
if(EXISTS ${OUTPUT})
    file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL content)
    file(WRITE ${OUTPUT} "${content}")
endif()
