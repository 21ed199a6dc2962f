# Installs the build into a scratch prefix and checks what lands there: the
# executable, the manual page, the examples (the sweep scripts runnable) and
# the message catalogs, and that the installed program runs the default
# example to its end.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

foreach(path bin/quimeral share/man/man1/quimeral.1 share/doc/quimeral/examples/Quimeral.ini
             share/doc/quimeral/examples/referencia.ini share/locale/es/LC_MESSAGES/quimeral.mo)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()

foreach(script merge parallel slurm-array)
  execute_process(COMMAND test -x "${PREFIX}/share/doc/quimeral/examples/sweep/${script}.sh"
                  RESULT_VARIABLE runnable)
  if(NOT runnable EQUAL 0)
    message(FATAL_ERROR "installed without its run bits: examples/sweep/${script}.sh")
  endif()
endforeach()

execute_process(COMMAND "${PREFIX}/bin/quimeral"
                WORKING_DIRECTORY "${PREFIX}/share/doc/quimeral/examples"
                RESULT_VARIABLE status OUTPUT_VARIABLE output TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed program ended with ${status}")
endif()
if(NOT output MATCHES "\n\nSobreviven: \n$")
  message(FATAL_ERROR "the installed program's run did not end with an empty survivors line")
endif()
