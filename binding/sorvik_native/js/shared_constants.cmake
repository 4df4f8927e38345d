# The constants that the helpers of this folder and the native code reading
# their output must agree on, defined here only: the build writes them into
# the generated header both as C++ constants and as the object each helper's
# factory receives.
set(SORVIK_SHARED_CONSTANTS
  # Token reader: header cells of its Int32Array, then one length per token.
  # Native code writes NEXT_SIDE, NEXT_INDEX, CAPACITY and MODE before each
  # call.
  TOKEN_STATUS=0
  TOKEN_NEXT_SIDE=1
  TOKEN_NEXT_INDEX=2
  TOKEN_COUNT=3
  TOKEN_REF_COUNT=4
  TOKEN_CAPACITY=5
  TOKEN_MODE=6
  TOKEN_HEADER_CELLS=7
  # TOKEN_MODE: lengths and joined text, or ids made by the reader itself
  # (when both arguments are arrays); IDS_IF_SHORT as IDS when neither array
  # holds more than TOKEN_SHORT_LENGTH elements, else nothing is read and the
  # status is TOKEN_LONG.
  TOKEN_TEXT=0
  TOKEN_IDS=1
  TOKEN_IDS_IF_SHORT=2
  TOKEN_SHORT_LENGTH=64
  TOKEN_DONE=0
  TOKEN_FULL=1
  TOKEN_NOT_A_STRING=2
  TOKEN_TOO_MANY=3
  TOKEN_LONG=4
  # Ids the reader gives: the two delimiters' packed code points, and the
  # interned range of matrix/token_ids.hpp for every other token. It keeps
  # the words it has seen between calls, and starts afresh once it has kept
  # more than TOKEN_MAX_KEPT_WORDS.
  TOKEN_LESS_THAN_ID=60
  TOKEN_GREATER_THAN_ID=62
  TOKEN_FIRST_INTERNED_ID=16777216
  TOKEN_LAST_INTERNED_ID=2147483647
  TOKEN_MAX_KEPT_WORDS=65536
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
  # Rows up to this many cells are made by the builder's array literals
  # (row_literals.js); wider ones are made natively at their full length and
  # filled by the builder.
  ROW_WIDEST_LITERAL=128
  # Results of up to this many rows (each a row literal) are made as one
  # array literal of rows (matrix_literals.js).
  ROW_MATRIX_LITERAL_ROWS=64
)
