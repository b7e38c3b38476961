# Read by cpack for each generator. Without dpkg-shlibdeps the Debian
# package would come out without its library dependencies, and without
# file(1) CPack stops with a message that names neither package: say which.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(_vantorel_file file)
  find_program(_vantorel_shlibdeps dpkg-shlibdeps)
  if(NOT _vantorel_file OR NOT _vantorel_shlibdeps)
    message(FATAL_ERROR "the Debian package needs the packages file and dpkg-dev "
                        "(apt-get install file dpkg-dev); tools/package.sh installs them")
  endif()
endif()
