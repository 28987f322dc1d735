# Installation: the program looks for its data files beside its executable, so the
# executables, the data files and the help go into one folder, by default
# <prefix>/lib/derovar. <prefix>/bin gets relative links to the two executables, and
# <prefix>/share the desktop entry and the icons that put Derovar into a desktop's
# application menu.
#
# The program saves profiles, the screen scale and scenes into that folder, so it
# must be writable by its user: install into a prefix of your own
# (cmake --install build/release --prefix ~/.local) for a personal copy.

set(DEROVAR_INSTALL_DIR "lib/derovar" CACHE STRING "Folder under the prefix for the program and its data files")

install(TARGETS derovar derovar-cli RUNTIME DESTINATION ${DEROVAR_INSTALL_DIR})
# The photograph module, which the programs load from their own folder.
install(TARGETS derovar_photo_cv LIBRARY DESTINATION ${DEROVAR_INSTALL_DIR})

# Help pages and icons belong to the program and are replaced on every install.
install(DIRECTORY ${DEROVAR_DATA_DIR}/help ${DEROVAR_DATA_DIR}/icons DESTINATION ${DEROVAR_INSTALL_DIR})

# Profiles, the screen scale, the demo scene and the cursor pictures are defaults
# the user changes in place: a reinstall must not overwrite what the user saved.
file(GLOB DEROVAR_DEFAULT_FILES LIST_DIRECTORIES false ${DEROVAR_DATA_DIR}/*)
foreach(f IN LISTS DEROVAR_DEFAULT_FILES)
  get_filename_component(name ${f} NAME)
  install(CODE "
    set(dst \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${DEROVAR_INSTALL_DIR}/${name}\")
    if(EXISTS \"\${dst}\")
      message(STATUS \"Keeping: \${dst}\")
    else()
      message(STATUS \"Installing: \${dst}\")
      file(COPY_FILE \"${f}\" \"\${dst}\")
    endif()")
endforeach()

file(RELATIVE_PATH DEROVAR_BIN_TO_PROGRAM /prefix/bin /prefix/${DEROVAR_INSTALL_DIR})
foreach(exe derovar derovar-cli)
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${exe}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    message(STATUS \"Linking: \${link}\")
    file(CREATE_LINK \"${DEROVAR_BIN_TO_PROGRAM}/${exe}\" \"\${link}\" SYMBOLIC)")
endforeach()

# The desktop entry names the launcher by its full path, taken from the prefix
# given at install time (cmake --install --prefix), not the one configured.
install(CODE "
  set(DEROVAR_LAUNCHER \"\${CMAKE_INSTALL_PREFIX}/bin/derovar\")
  configure_file(\"${CMAKE_SOURCE_DIR}/packaging/derovar.desktop.in\"
                 \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/derovar.desktop\" @ONLY)
  message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/derovar.desktop\")")
install(FILES ${DEROVAR_DATA_DIR}/icons/derovar.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${DEROVAR_DATA_DIR}/icons/derovar-48.png DESTINATION share/icons/hicolor/48x48/apps RENAME derovar.png)
install(FILES ${DEROVAR_DATA_DIR}/icons/derovar-128.png DESTINATION share/icons/hicolor/128x128/apps RENAME derovar.png)
