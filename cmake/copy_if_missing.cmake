# Copies SRC to DST unless DST exists already. Help pages are program files, not
# user data, so everything under help/ is always refreshed.
if(NOT EXISTS "${DST}" OR "${DST}" MATCHES "/help/")
  get_filename_component(dir "${DST}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(COPY_FILE "${SRC}" "${DST}")
endif()
