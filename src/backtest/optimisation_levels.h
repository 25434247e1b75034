#pragma once
// The six nested loops of the optimisation sweep and the combinations they give, in the order a
// sweep runs them. Every level counts in single precision, as the original did, so a range whose
// steps should meet its end exactly can miss it: 0 To 1 Step 0.1 gives ten values, 0 to 0.9.

#include "backtest/optimisation_list.h"
#include "common/result.h"
#include "strategy/runtime/strategy_runtime.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace kavo {

// par<k> of a level the sweep does not vary: beyond the rows in use, or with a reference that
// points outside the loops.
inline constexpr float kUnvariedParameter = -543.0f;
// The sweep counts its combinations in 16 bits: the next one is a run fault.
inline constexpr int kCombinationsMax = 32767;

using OptimisationValues = std::array<float, kOptimisationLevels + 1>;

struct Combination {
    int number = 0;       // its place in the sweep, from 1
    int rows = 0;         // the rows in use
    OptimisationValues levels{};  // entries 1 to 6: the levels' values, par1 to par6

    // What fn::SystemParameter reads during the combination: the levels in use, 0 beyond them.
    OptimisationValues values() const;
};

// "最佳化參數 : " and the values of the levels in use, separated by " , ".
QString optimisation_status_line(const Combination& combination);

class CombinationCursor {
public:
    // The rows in use, at most six.
    explicit CombinationCursor(std::vector<OptimisationRow> rows);

    enum class Step {
        Combination,  // the next combination
        End,          // level 1 ran out, or could not be entered: nothing more runs
        Stopped,      // the stop check answered yes
        Failed,       // a run fault of the loops; the combinations before it stand
    };
    struct Next {
        Step step = Step::End;
        Combination combination;  // Combination; also Failed at the combination after the last
        Error failure;
    };
    // `stop` is asked whenever a level has run out, before its outer level advances. After End,
    // Stopped or Failed every call answers End.
    Next next(const std::function<bool()>& stop = {});

    int combinations() const { return made_; }

private:
    struct Level {
        float value = 0;
        float end = 0;
        float step = 0;
        int pass_start = 0;  // the combinations made when the current pass began
        std::optional<OptimisationValues> idle_state;
    };
    enum class Entry { Entered, Quiet, Failed };

    Entry enter(int level, Error& failure);
    bool advance(int level, Error& failure);
    bool within(int level) const;
    Next finish(Step step, Error failure = {});
    Combination current() const;

    std::vector<OptimisationRow> rows_;
    std::array<Level, kOptimisationLevels + 1> levels_{};
    bool started_ = false;
    bool over_ = false;
    int made_ = 0;
};

}  // namespace kavo
