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

int side(double z) { return z > 0 ? 1 : (z < 0 ? -1 : 0); }

} // namespace

std::vector<int> RunRules::judge(double x)
{
    head_ = (head_ + 1) % kWindow;
    values_[head_] = x;
    window_[head_] = sigma_ > 0 ? (x - centre_) / sigma_ : 0;
    if (count_ < kWindow) ++count_;
    std::vector<int> broken;
    for (int rule = 1; rule <= kRuleCount; ++rule)
        if (rules_.has(rule) && breaks(rule)) broken.push_back(rule);
    return broken;
}

bool RunRules::breaks(int rule) const
{
    // `of` of the newest `in` points beyond `limit` sigma on this point's side.
    auto beyondOnSide = [this](std::size_t of, std::size_t in, double limit) {
        if (count_ < in) return false;
        const int s = side(z(0));
        if (s == 0 || std::fabs(z(0)) <= limit) return false;
        std::size_t n = 0;
        for (std::size_t i = 0; i < in; ++i)
            if (side(z(i)) == s && std::fabs(z(i)) > limit) ++n;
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
    case 4: return side(z(0)) != 0 && run(8, [&](std::size_t i) { return side(z(i)) == side(z(0)); });
    case 5: {
        // Six points: five steps all up or all down.
        const int dir = side(value(0) - value(1));
        return count_ >= 6 && dir != 0 &&
               run(5, [&](std::size_t i) { return side(value(i) - value(i + 1)) == dir; });
    }
    case 6:
        // Fourteen points: thirteen steps, each against the one before.
        return count_ >= 14 && run(13, [&](std::size_t i) {
                   const int step = side(value(i) - value(i + 1));
                   return step != 0 && (i == 0 || step == -side(value(i - 1) - value(i)));
               });
    case 7: return run(15, [&](std::size_t i) { return std::fabs(z(i)) < 1; });
    case 8: return run(8, [&](std::size_t i) { return std::fabs(z(i)) > 1; });
    }
    return false;
}

} // namespace tavimo::spc
