# Where Python modules go on install: the folder where Debian's python3 finds them for the
# prefix (PREFIX/lib/python3/dist-packages for /usr, PREFIX/lib/python3.X/dist-packages for
# any other prefix, /usr/local among them). The prefix is known only at install time
# (`cmake --install --prefix`, or the package's /usr), so the folder is chosen then: an
# install rule's DESTINATION "${TRIMORA_PYTHON_DESTINATION}" names the variable that the
# code of trimora_python_destination() sets at install time.
set(_python_minor "")
if(EXISTS /usr/bin/python3)
  execute_process(COMMAND /usr/bin/python3 -c "import sys; print(sys.version_info[1])"
                  OUTPUT_VARIABLE _python_minor OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
set(TRIMORA_PYTHON_MINOR "${_python_minor}" CACHE STRING
    "python3 minor version whose dist-packages folder takes the Python modules outside /usr")
set(TRIMORA_PYTHON_DESTINATION "\${_trimora_python_folder}")

# Both folders lie three levels below the prefix, so a module's RPATH to the libraries is
# the same from either: this is it, for INSTALL_RPATH.
file(RELATIVE_PATH _python_to_lib "/prefix/lib/python3/dist-packages"
     "/prefix/${CMAKE_INSTALL_LIBDIR}")
set(TRIMORA_PYTHON_RPATH "$ORIGIN/${_python_to_lib}")

# Call before the install rules that use TRIMORA_PYTHON_DESTINATION, in the same folder.
function(trimora_python_destination)
  install(CODE "
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\" OR \"${TRIMORA_PYTHON_MINOR}\" STREQUAL \"\")
      set(_trimora_python_folder lib/python3/dist-packages)
    else()
      set(_trimora_python_folder lib/python3.${TRIMORA_PYTHON_MINOR}/dist-packages)
    endif()
  ")
endfunction()
