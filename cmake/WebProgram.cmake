# wf_web_program(NAME SOURCES...) — the browser's program: NAME.js, NAME.wasm and NAME.data (the
# content and the UI font, which the page's file system serves from /content and /fonts), with
# the page from web/ beside them, all in WF_WEB_SITE_DIR.
set(WF_WEB_SITE_DIR "${CMAKE_BINARY_DIR}/site" CACHE PATH "Where the browser build's page goes")
set(WF_WEB_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" CACHE FILEPATH "The UI font the page ships")
# scripts/build-web packs the content for the page first (scripts/web-content: lighter sounds).
set(WF_WEB_CONTENT_DIR "${CMAKE_SOURCE_DIR}/content" CACHE PATH "The content the page ships")

function(wf_web_program name)
  add_executable(${name} ${ARGN})
  wf_web_uses_em_asm(${ARGN})
  wf_target_defaults(${name})
  target_link_libraries(${name} PRIVATE wf_app)
  wf_link_game(${name})
  set_target_properties(${name} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${WF_WEB_SITE_DIR}")
  target_link_options(${name} PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    -sENVIRONMENT=web
    -sFORCE_FILESYSTEM=1 -lidbfs.js
    "-sEXPORTED_RUNTIME_METHODS=['ccall','UTF8ToString','FS']"
    # SDL's web audio resumes its context on the player's first touch with emscripten's helper,
    # and calls back into the mixer through dynCall (a file: the names begin with a $).
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-functions.json"
    "SHELL:--preload-file ${WF_WEB_CONTENT_DIR}@/content"
    "SHELL:--preload-file ${WF_WEB_FONT}@/fonts/DejaVuSans.ttf"
    -sMINIFY_HTML=0)
  # The content is packed at link time: a changed level must relink.
  file(GLOB_RECURSE content CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/content/*")
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${content} "${WF_WEB_FONT}")

  foreach(page index.html page.js page.css manifest.webmanifest icon.svg)
    configure_file("${CMAKE_SOURCE_DIR}/web/${page}" "${WF_WEB_SITE_DIR}/${page}" COPYONLY)
  endforeach()
endfunction()
