# DESTDIR=<same as the install> cmake -DMANIFEST=<build>/install_manifest.txt -P uninstall.cmake
# Removes every file the last install listed in its manifest. The manifest holds paths
# without DESTDIR, so the same DESTDIR must be given again. Folders stay: they may be
# shared with other programs.
if(NOT EXISTS "${MANIFEST}")
    message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} does not exist")
endif()
file(STRINGS "${MANIFEST}" installed_files)
foreach(installed ${installed_files})
    set(path "$ENV{DESTDIR}${installed}")
    if(EXISTS "${path}" OR IS_SYMLINK "${path}")
        message(STATUS "Removing ${path}")
        file(REMOVE "${path}")
        if(EXISTS "${path}" OR IS_SYMLINK "${path}")
            message(FATAL_ERROR "Could not remove ${path}")
        endif()
    endif()
endforeach()
