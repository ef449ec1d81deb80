# Renders the scene's interference check (every two solids' common volume,
# for all 24 poses, from three sides) and fails, naming the pair and the
# frames, when any two solids share volume.  Writes only under OUT_DIR.
file(REMOVE_RECURSE "${OUT_DIR}")
file(MAKE_DIRECTORY "${OUT_DIR}/home/.povray/3.7")
file(WRITE "${OUT_DIR}/home/.povray/3.7/povray.conf" "")
set(ENV{HOME} "${OUT_DIR}/home")
execute_process(
  COMMAND "${POVRAY}" -D -GA +L${SCENE_DIR} +I${SCENE_DIR}/engine.pov
          +O${OUT_DIR}/check.ppm +FP +W768 +H768 -A +WT2 File_Gamma=1.0
          Declare=CHECK=1 +KFI1 +KFF72
  WORKING_DIRECTORY "${OUT_DIR}"
  RESULT_VARIABLE rc
  ERROR_VARIABLE log)
if(NOT rc EQUAL 0)
  string(LENGTH "${log}" n)
  if(n GREATER 3000)
    math(EXPR start "${n} - 3000")
    string(SUBSTRING "${log}" ${start} -1 log)
  endif()
  message(FATAL_ERROR "povray failed (${rc}):\n${log}")
endif()
file(GLOB views "${OUT_DIR}/check*.ppm")
list(SORT views)
list(LENGTH views count)
if(NOT count EQUAL 72)
  message(FATAL_ERROR "expected 72 check views, found ${count}")
endif()
execute_process(
  COMMAND "${REPORT}" "${OUT_DIR}/solids.txt" ${views}
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE report)
message("${report}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "solids pass through each other")
endif()
