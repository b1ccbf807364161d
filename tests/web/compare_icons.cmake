# cmake -DTOOL=selva-icons -DCOMMITTED=web/icons -DOUT=DIR -P compare_icons.cmake
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${TOOL} --web ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "selva-icons --web failed (${rc})")
endif()
foreach(icon icon-192.png icon-512.png)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${icon} ${COMMITTED}/${icon}
                    RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
        message(FATAL_ERROR "web/icons/${icon} is not the emblem drawn now: "
                            "run build/desktop/selva-icons --web web/icons")
    endif()
endforeach()
