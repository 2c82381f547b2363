# Runs demo_assets on a manifest with one entry of each kind and checks that
# every file came out in its format; then that a wrong manifest fails and
# names its line.
execute_process(COMMAND fc-match -f "%{file}" "DejaVu Sans" OUTPUT_VARIABLE font RESULT_VARIABLE found)
if(NOT found EQUAL 0 OR NOT EXISTS "${font}")
  message(FATAL_ERROR "fontconfig found no DejaVu Sans (tools/setup installs fonts-dejavu-core)")
endif()
get_filename_component(font_folder "${font}" DIRECTORY)
get_filename_component(font_file "${font}" NAME)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(WRITE "${WORK_DIR}/source.txt" "copied as it is\n")
file(WRITE "${WORK_DIR}/anim.xml" "<animation type=\"complex\"><objs><obj name=\"a\" res=\"a\"/></objs></animation>")
file(WRITE "${WORK_DIR}/fx.xml" "<ps type=\"rnd\" ver=\"1.3\"><emit res=\"spark\"/></ps>")
file(WRITE "${WORK_DIR}/vell.xml" "<ps type=\"vell\"/>")
file(WRITE "${WORK_DIR}/good.txt" "# one entry of each kind
png pics/bg 64 48
  vgradient 203040 6080a0
  disc 32 24 10 ffcc00
  ring 32 24 14 2 ffffff80
  line 0 0 63 47 2 ff0000
  glyph 2 2 2 ffffff OK
  border 1 000000
jpg pics/photo 32 32
  checker 4 ff0000 0000ff
ogg sounds/tone 0.25 440 0.3
ogg sounds/stereo 0.25 440 0.3 660
ogv video/clip 40 30 10 4 alpha
  fill 00ff00
  rect 0 0 20 30 ff0000
  move 2 0
font fonts/main ${font_file} ${font_file}
copy texts/source.txt source.txt
anm anim/walk anim.xml
prst fx/sparks fx.xml
")
execute_process(COMMAND "${DEMO_ASSETS}" "${WORK_DIR}/good.txt" "${WORK_DIR}/out" "${font_folder}"
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "demo_assets failed on a good manifest (${rc}): ${err}")
endif()

# The first bytes of each file: PNG, JPEG and Ogg signatures.
function(expect_magic path hex)
  if(NOT EXISTS "${WORK_DIR}/out/${path}")
    message(FATAL_ERROR "demo_assets made no ${path}")
  endif()
  string(LENGTH "${hex}" hex_length)
  math(EXPR byte_count "${hex_length} / 2")
  file(READ "${WORK_DIR}/out/${path}" head LIMIT ${byte_count} HEX)
  if(NOT head STREQUAL "${hex}")
    message(FATAL_ERROR "${path} starts with ${head}, not ${hex}")
  endif()
endfunction()
expect_magic(pics/bg.png 89504e470d0a1a0a)
expect_magic(pics/photo.jpg ffd8ff)
expect_magic(sounds/tone.ogg 4f676753)
expect_magic(sounds/stereo.ogg 4f676753)
expect_magic(video/clip.ogg 4f676753)
# The typed-file header: flag, presence, the type's length and name.
expect_magic(anim/walk.anm 010107636f6d706c6578)
expect_magic(fx/sparks.prst 010103726e64)
file(READ "${WORK_DIR}/out/texts/source.txt" copied)
if(NOT copied STREQUAL "copied as it is\n")
  message(FATAL_ERROR "the copy differs: ${copied}")
endif()
# Four alpha planes of a 48 x 32 coded frame, each behind its length.
file(SIZE "${WORK_DIR}/out/video/clip.zalpha" alpha_size)
if(alpha_size LESS 16)
  message(FATAL_ERROR "the alpha file is too short: ${alpha_size}")
endif()
file(SIZE "${font}" font_size)
foreach(packed main.zrfnt main_b.zrfnt)
  file(SIZE "${WORK_DIR}/out/fonts/${packed}" packed_size)
  if(packed_size LESS_EQUAL font_size)
    message(FATAL_ERROR "${packed} is not a packed font: ${packed_size} bytes")
  endif()
endforeach()

file(WRITE "${WORK_DIR}/bad.txt" "png pics/a 8 8
  fill 00ff00
  smudge 1 2 3
png ../outside 8 8
prst fx/vell vell.xml
")
execute_process(COMMAND "${DEMO_ASSETS}" "${WORK_DIR}/bad.txt" "${WORK_DIR}/bad" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "line 3: unknown drawing: smudge" OR NOT err MATCHES "line 4: a path outside"
   OR NOT err MATCHES "line 5: vell.xml: not a curve-driven particle system")
  message(FATAL_ERROR "a wrong manifest gave ${rc}: ${err}")
endif()
if(EXISTS "${WORK_DIR}/outside.png")
  message(FATAL_ERROR "demo_assets wrote outside its output folder")
endif()
message(STATUS "demo_assets made every kind of asset")
