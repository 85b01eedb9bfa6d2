# The icon and cursor are kept as readable pixel maps; the build makes the
# .ico and .cur files that the resource script takes in.
set(TAVIMEL_RES_GEN ${CMAKE_BINARY_DIR}/resources)
file(MAKE_DIRECTORY ${TAVIMEL_RES_GEN})
set(TAVIMEL_ICON_MAP ${CMAKE_SOURCE_DIR}/resources/tavimel_icon.txt)
set(TAVIMEL_CURSOR_MAP ${CMAKE_SOURCE_DIR}/resources/def1_cursor.txt)
# The icon also as PNG files at the icon themes' sizes, for the desktop entry.
set(TAVIMEL_ICON_PNGS)
foreach(side 32 64 128 256)
  list(APPEND TAVIMEL_ICON_PNGS ${TAVIMEL_RES_GEN}/tavimel-icon-${side}.png)
endforeach()
add_custom_command(
  OUTPUT ${TAVIMEL_RES_GEN}/tavimel.ico ${TAVIMEL_RES_GEN}/def1.cur ${TAVIMEL_ICON_PNGS}
  COMMAND python3 ${CMAKE_SOURCE_DIR}/resources/make_images.py
          ${TAVIMEL_ICON_MAP} ${TAVIMEL_CURSOR_MAP}
          ${TAVIMEL_RES_GEN}/tavimel.ico ${TAVIMEL_RES_GEN}/def1.cur ${TAVIMEL_RES_GEN}
  DEPENDS ${CMAKE_SOURCE_DIR}/resources/make_images.py ${TAVIMEL_ICON_MAP} ${TAVIMEL_CURSOR_MAP}
  COMMENT "Making the icon and the cursor from their pixel maps")
add_custom_target(tavimel_resources DEPENDS ${TAVIMEL_RES_GEN}/tavimel.ico ${TAVIMEL_RES_GEN}/def1.cur ${TAVIMEL_ICON_PNGS})

set(TAVIMEL_RESOURCE_SOURCES ${CMAKE_SOURCE_DIR}/resources/tavimel.rc)
set(TAVIMEL_RESOURCE_DEPENDS "${TAVIMEL_RES_GEN}/tavimel.ico;${TAVIMEL_RES_GEN}/def1.cur;${CMAKE_SOURCE_DIR}/resources/tavimel.manifest;${CMAKE_SOURCE_DIR}/resources/dialogs.rc;${CMAKE_SOURCE_DIR}/resources/version.rc;${TAVIMEL_GENERATED}/tavimel_version.h")
# Source properties hold per directory: tests/ sets them again for its module.
set_source_files_properties(${TAVIMEL_RESOURCE_SOURCES} PROPERTIES OBJECT_DEPENDS "${TAVIMEL_RESOURCE_DEPENDS}")
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -I ${TAVIMEL_RES_GEN} -I ${TAVIMEL_GENERATED} -I ${CMAKE_SOURCE_DIR}")
