#pragma once
// The compiled form of a script: a flat list of lines that jump, evaluate or assign, each expression
// already in the parser's postfix form. A jump names its target line by its 0-based index; a target
// at or past the end ends the run.
#include "building/script/parser.h"

#include <cstdint>
#include <string>
#include <vector>

enum TfrLineCode : std::uint8_t {
    lcAssign = 0,     // evaluate the expression and store it under Name
    lcJumpIfZero = 1, // evaluate the expression; when it equals 0 go to Target, else to the next line
    lcJump = 2,       // go to Target
    lcEvaluate = 3,   // evaluate the expression for its effect, or end the run when Exit is set
};

struct TfrCodedLine {
    TfrLineCode Code = lcEvaluate;
    std::int32_t Target = 0; // jumps only
    std::string Name;        // lcAssign: the target as written in the source
    TfrPostfix Expression;   // all but lcJump
    bool Exit = false;       // lcEvaluate whose expression is EXIT(0) in any case

    bool operator==(const TfrCodedLine&) const = default;
};

using TfrCodedScript = std::vector<TfrCodedLine>;
