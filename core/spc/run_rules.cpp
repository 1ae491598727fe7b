/*
 * Maps rule-set names to RuleSets and judges each new point against the rules switched on. judge
 * writes the point into three rings of raw values, z-scores and sides, read back from head_.
 * breaks then tests each rule on the newest points. count_ stops at the window size, so a rule
 * needing more points than have been seen does not fire.
 */
#include "spc/run_rules.h"

#include <cmath>

namespace tavimo::spc {

std::vector<std::string> ruleSetNames() { return {"we", "nelson", "none"}; }

std::optional<RuleSet> ruleSetNamed(std::string_view name)
{
    if (name == "we") return RuleSet::westernElectric();
    if (name == "nelson") return RuleSet::all();
    if (name == "none") return RuleSet::none();
    return std::nullopt;
}

namespace {

// The sign of d, 0 within the tie.
int sign(double d, double tie) { return d > tie ? 1 : (d < -tie ? -1 : 0); }

} // namespace

std::vector<int> RunRules::judge(double x)
{
    head_ = (head_ + 1) % kWindow;
    values_[head_] = x;
    // With a sigma of 0 or less, both z and side are stored as 0, so the point counts as lying on
    // the centre line.
    window_[head_] = sigma_ > 0 ? (x - centre_) / sigma_ : 0;
    sides_[head_] = sigma_ > 0 ? sign(x - centre_, ties_.centre) : 0;
    if (count_ < kWindow) ++count_;
    std::vector<int> broken;
    for (int rule = 1; rule <= kRuleCount; ++rule)
        if (rules_.has(rule) && breaks(rule)) broken.push_back(rule);
    return broken;
}

int RunRules::step(std::size_t i) const
{
    return sign(value(i) - value(i + 1), ties_.step);
}

bool RunRules::breaks(int rule) const
{
    // `of` of the newest `in` points beyond `limit` sigma on this point's side.
    auto beyondOnSide = [this](std::size_t of, std::size_t in, double limit) {
        if (count_ < in) return false;
        const int s = side(0);
        // Rule 2 example: a newest z of 2.1 with earlier z of 0.5 and 2.4 gives n = 2 of 3 and
        // fires. A newest z of 0.5 does not fire, even with two earlier points beyond.
        if (s == 0 || std::fabs(z(0)) <= limit) return false;
        std::size_t n = 0;
        for (std::size_t i = 0; i < in; ++i)
            if (side(i) == s && std::fabs(z(i)) > limit) ++n;
        return n >= of;
    };
    // The newest `in` points all pass `test`.
    auto run = [this](std::size_t in, auto test) {
        if (count_ < in) return false;
        for (std::size_t i = 0; i < in; ++i)
            if (!test(i)) return false;
        return true;
    };
    switch (rule) {
    case 1: return std::fabs(z(0)) > 3;
    case 2: return beyondOnSide(2, 3, 2);
    case 3: return beyondOnSide(4, 5, 1);
    case 4: return side(0) != 0 && run(8, [&](std::size_t i) { return side(i) == side(0); });
    case 5: {
        // Six points: five steps all up or all down.
        const int dir = step(0);
        // run(5) checks steps 0..4, which span points 0..5, so six points must have been seen as
        // well.
        return count_ >= 6 && dir != 0 && run(5, [&](std::size_t i) { return step(i) == dir; });
    }
    case 6:
        // Fourteen points: thirteen steps, each against the one before.
        return count_ >= 14 && run(13, [&](std::size_t i) {
                   const int s = step(i);
                   return s != 0 && (i == 0 || s == -step(i - 1));
               });
    case 7: return run(15, [&](std::size_t i) { return std::fabs(z(i)) < 1; });
    case 8: return run(8, [&](std::size_t i) { return std::fabs(z(i)) > 1; });
    }
    return false;
}

} // namespace tavimo::spc
