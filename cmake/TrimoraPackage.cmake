# The Debian package: `cpack -G DEB` in a build folder makes trimora_VERSION_ARCH.deb with
# everything the install rules put under /usr: the library with its headers, pkg-config
# and CMake files, `trimora`, `TrimoraDemo` with its .desktop file and icons, the manual
# page, the Python module and the OCRmyPDF plugin (in /usr/lib/python3/dist-packages).
# Its dependencies on shared libraries come from dpkg-shlibdeps; the Python module adds
# the python3 it was built for and numpy, which it hands pages in and out as.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trimora)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Trimora developers <trimora@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "takes the dark bands off scanned pages")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Trimora removes the dark bands that scanning leaves along the edges of pages.\n\
It holds trimora, a batch tool for folders, multi-page TIFFs and scanned PDFs, \
TrimoraDemo, a viewer that cleans, shows and prints scans, the Trimora library with \
its C interface, the Python module trimora (numpy and Pillow pages) and an OCRmyPDF \
plugin that cleans pages before OCR.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
# The install rules run with the prefix /usr and the package's folder as DESTDIR, so that
# the rules that choose a folder by the prefix (the Python modules') see /usr. cpack adds
# the scripts that run ldconfig when the library comes and goes; the package has no
# configuration files, so nothing of it outlives `apt-get remove` but dpkg's record of
# those scripts, which `apt-get purge` drops.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The package's own libraries (libTrimora, libglobalmem), which the programs and the
# module need, are found in the package itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    "${CMAKE_BINARY_DIR}/library;${CMAKE_BINARY_DIR}/platform/globalmem")
math(EXPR _next_python_minor "${Python3_VERSION_MINOR} + 1")
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}~), python3 (<< ${Python3_VERSION_MAJOR}.${_next_python_minor}), python3-numpy")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "ocrmypdf, python3-pil")
# Built with tesseract, --rotate auto asks it about the pages Leptonica cannot tell; it
# needs tesseract's orientation data for that, and leaves those pages as they are without.
if(TESSERACT_FOUND)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "tesseract-ocr-osd")
endif()
include(CPack)
