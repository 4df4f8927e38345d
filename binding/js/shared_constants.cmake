# The constants that the helpers of this folder and the native code reading
# their output must agree on, defined here only: the build writes them into
# the generated header both as C++ constants and as the object each helper's
# factory receives.
set(SORVIK_SHARED_CONSTANTS
  # Token reader: header cells of its Int32Array, then one length per token.
  # Native code writes NEXT_SIDE, NEXT_INDEX and CAPACITY before each call.
  TOKEN_STATUS=0
  TOKEN_NEXT_SIDE=1
  TOKEN_NEXT_INDEX=2
  TOKEN_COUNT=3
  TOKEN_REF_COUNT=4
  TOKEN_CAPACITY=5
  TOKEN_HEADER_CELLS=6
  TOKEN_DONE=0
  TOKEN_FULL=1
  TOKEN_NOT_A_STRING=2
  # A batch ends once its joined text is longer than this many UTF-16 units,
  # far below the longest string the host can make.
  TOKEN_MAX_BATCH_UNITS=1048576
  # Beam-input reader: header cells, then the numbers read. Native code
  # writes NEXT_INDEX, CAPACITY and PAIRS before each call.
  NUMBERS_STATUS=0
  NUMBERS_NEXT_INDEX=1
  NUMBERS_COUNT=2
  NUMBERS_CAPACITY=3
  NUMBERS_PAIRS=4
  NUMBERS_HEADER_CELLS=5
  NUMBERS_DONE=0
  NUMBERS_FULL=1
  NUMBERS_NOT_A_NUMBER=2
  NUMBERS_NO_OBJECT=3
  # Row builder: header cells of its typed array, then the rows' cells.
  ROW_FIRST=0
  ROW_COUNT=1
  ROW_COLS=2
  ROW_OFFSET=3
  ROW_EXTENT=4
  ROW_HEADER_CELLS=5
)
