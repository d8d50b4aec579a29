#pragma once
// Millimetres in an inch, for the reader and the planner: the moves are kept in inches, the
// controller reads and plans in millimetres. For toolpath's own sources: the engine's program
// writer, which a caller of toolpath may include too, has a constant of the same name.

constexpr double kMmPerInch = 25.4;
