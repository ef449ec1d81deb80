# Renders the scene's interference check (every two solids' common volume,
# for all 24 poses, from three sides) and fails, naming the pair and the
# frames, when any two solids share volume.  Writes only under OUT_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/povray.cmake)
run_povray(+O${OUT_DIR}/check.ppm +FP +W768 +H768 -A +WT2 File_Gamma=1.0
           Declare=CHECK=1 +KFI1 +KFF72)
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
