# The resources of the Windows executables: the icon Explorer shows, the
# version information its Properties give, and a manifest.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(ICOTOOL icotool REQUIRED)

# Adds them to TARGET, described as DESCRIPTION. Each directory renders the
# icon itself: a custom command's output serves only its own directory.
function(quorvel_windows_resources target description)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/windows-resources)
  set(svg ${PROJECT_SOURCE_DIR}/app/pictures/quorvel.svg)
  set(pngs)
  set(commands)
  foreach(side IN ITEMS 16 24 32 48 64 256)
    list(APPEND pngs ${dir}/quorvel-${side}.png)
    list(APPEND commands COMMAND ${RSVG_CONVERT} -w ${side} -h ${side} -o ${dir}/quorvel-${side}.png ${svg})
  endforeach()
  # Sizes up to 64 as bitmaps, which every Windows reads; 256 as PNG, as
  # Windows' own icons keep it (a bitmap of that size would be 256 KB).
  list(POP_BACK pngs big)
  add_custom_command(OUTPUT ${dir}/quorvel.ico
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    ${commands}
    COMMAND ${ICOTOOL} -c -o ${dir}/quorvel.ico ${pngs} -r ${big}
    DEPENDS ${svg} VERBATIM)

  set(QUORVEL_RC_ICON ${dir}/quorvel.ico)
  set(QUORVEL_RC_MANIFEST ${PROJECT_SOURCE_DIR}/packaging/windows/quorvel.manifest)
  set(QUORVEL_RC_DESCRIPTION "${description}")
  set(QUORVEL_RC_FILENAME "${target}.exe")
  set(QUORVEL_RC_VENDOR "${QUORVEL_VENDOR}")
  string(REPLACE "." "," QUORVEL_RC_VERSION_COMMAS
         "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0")
  set(rc ${dir}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/quorvel.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES
    OBJECT_DEPENDS "${dir}/quorvel.ico;${QUORVEL_RC_MANIFEST}")
  target_sources(${target} PRIVATE ${rc} ${dir}/quorvel.ico)
endfunction()
