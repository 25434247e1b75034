#pragma once
// Generated programs for the differential tests of the compiled pass: assignments over variables,
// constants and bar values, If blocks, For loops, Exit and forward Goto lines, and with their
// options value functions and the statements a back-test carries out.

#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace kavo::testing {

class ProgramMaker {
public:
    // `values`: value functions among the operands too; `statements`: now and then a position
    // signal or change, a signal mark, a Debug row or a bar counter in place of an assignment.
    ProgramMaker(uint32_t seed, bool values, bool statements = false) : rng_(seed), values_(values), statements_(statements) {}

    std::vector<std::string> make() {
        lines_.clear();
        block(0);
        return lines_;
    }

private:
    int pick(int n) { return int(rng_() % uint32_t(n)); }

    std::string operand() {
        static const char* const kOperands[] = {"Va", "Vb", "Vc", "Vd", "Ve", "Vf", "Vg", "#x", "#y", "0", "1", "2", "7",
                                                "0.1", "2.5", "1234567.5", "99999999", "1E+30", "@0340D", "@0320D", "@0330D"};
        return kOperands[pick(int(std::size(kOperands)))];
    }
    // Averages, crosses, a range call and the store reads that take what the last cross or range
    // call left, Rnd, which a second call would tell; now and then a cross without its second
    // field, which fails.
    std::string value_function() {
        static const char* const kValues[] = {"@0600D003", "@0600D005", "@0610D003005", "@0610D005003", "@177",
                                              "@1510D005", "@1570D005", "@165", "@163", "@189"};
        if (pick(40) == 0) return "@0610D001";
        return kValues[pick(int(std::size(kValues)))];
    }
    std::string expression(int depth) {
        static const char* const kOperators[] = {"+", "-", "*", "/", "\\", "Mod", "=", ">", ">=", "<", "<=", "<>", "And", "Or", "Xor"};
        std::string e;
        const int terms = 1 + pick(3);
        for (int t = 0; t < terms; ++t) {
            if (t > 0) e += std::string(" ") + kOperators[pick(int(std::size(kOperators)))] + " ";
            const int form = pick(10);
            if (form == 0 && depth < 2) e += "( " + expression(depth + 1) + " )";
            else if (form == 1) e += "Not " + operand();
            else if (form == 2 && values_) e += value_function();
            else e += operand();
        }
        return e;
    }
    void assignment() {
        static const char* const kTargets[] = {"Va", "Vb", "Vc", "Vd", "Ve", "#x", "#y"};
        const int form = pick(20);
        // A value function, a text and a wait: lines the compiled pass hands to the per-line way
        // and to the runner.
        if (form == 0) lines_.push_back("Vb = @0600D003 + " + operand());
        else if (form == 1) lines_.push_back("S1$ = \"ok\"");
        else if (form == 2) lines_.push_back("@234Vc");
        else if (statements_ && form <= 8) lines_.push_back(statement());
        else lines_.push_back(std::string(kTargets[pick(int(std::size(kTargets)))]) + " = " + expression(0));
    }
    // Signals at Vp, which the program may keep at the close, and at a variable that is mostly
    // refused; changes at the bar's prices; quantities that are whole, all, or a variable that
    // may not fit.
    std::string statement() {
        static const char* const kStatements[] = {
            "@2501.多單建倉/1/Vp", "@2502.空單建倉/2/Vp", "@2503.多單平倉/全數/Vp", "@2504.空單平倉/1/Vp",
            "@2501.多單建倉/1/Va", "@2503.多單平倉/Vb/Vp", "@27699/1.多單建倉/1/收盤價/M/255/0/c:\\cmd.txt/0/s.wav",
            "@27699/5.多單平倉/1/最低價/M/255/0/c:\\cmd.txt/0/s.wav", "@27699/2.空單建倉/1/Vc/M/255/0/c:\\cmd.txt/0/s.wav",
            "@024U▲0", "@024D▼0", "@024U◎0", "@258c/&Va", "@258n/&Vb", "@238x/y/3/1 = Va + 1", "@238x/y/2/1 = Vc * 2",
        };
        return kStatements[pick(int(std::size(kStatements)))];
    }
    void block(int depth) {
        const int count = 1 + pick(depth == 0 ? 12 : 4);
        for (int i = 0; i < count; ++i) {
            const int form = pick(depth < 2 ? 10 : 5);
            if (form < 5) {
                assignment();
            } else if (form < 7) {
                lines_.push_back("If " + expression(0) + " Then");
                block(depth + 1);
                for (int k = pick(3); k > 0; --k) {
                    lines_.push_back("ElseIf " + expression(0) + " Then");
                    block(depth + 1);
                }
                if (pick(2) == 0) {
                    lines_.push_back("Else");
                    block(depth + 1);
                }
                lines_.push_back("EndIf");
            } else if (form < 9) {
                // Bounds that end: the loop variables are never assigned in the bodies.
                lines_.push_back(std::string("For:") + (depth == 0 ? "f" : "g") + (pick(2) == 0 ? ":1/3/1" : ":2.5/0.25/-0.75"));
                block(depth + 1);
                lines_.push_back("Next");
            } else if (pick(3) == 0) {
                lines_.push_back("Exit");
            } else {
                // Forward only, to a line up to three ahead.
                lines_.push_back("Goto:" + std::to_string(10 * (int(lines_.size()) + 2 + pick(3))));
            }
        }
    }

    std::mt19937 rng_;
    bool values_ = false;
    bool statements_ = false;
    std::vector<std::string> lines_;
};

}  // namespace kavo::testing
