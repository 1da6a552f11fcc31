#pragma once
// The best of a benchmark's turns, among those alone that did the whole work: a turn that
// left another tree, fewer files or other records did less, so its time would pass for a
// faster one. Such a turn is said and kept out of the figures.

#include <cstdio>
#include <string>
#include <utility>

template <typename Turn>
class Best_Turn {
public:
    explicit Best_Turn(std::string what) : what(std::move(what)) {}

    void Offer(const Turn &turn, double seconds, bool whole)
    {
        if (!whole) {
            ++left_out;
            std::printf("  %s: %.3f s, left out of the figures (the turn did not do the whole work)\n", what.c_str(),
                        seconds);
            return;
        }
        if (!known || seconds < best_seconds) {
            best = turn;
            best_seconds = seconds;
        }
        known = true;
    }
    // false when no turn did the whole work: there is no figure
    bool Known() const { return known; }
    double Seconds() const { return best_seconds; }
    const Turn &Best() const { return best; }
    int Left_Out() const { return left_out; }
    // said under the figures, so that a figure of fewer turns is read as one
    void Tell_Left_Out() const
    {
        if (!known)
            std::printf("%s: no turn did the whole work, so there is no figure\n", what.c_str());
        else if (left_out)
            std::printf("%s: %d turn%s left out of the figures\n", what.c_str(), left_out, left_out == 1 ? "" : "s");
    }

private:
    std::string what;
    Turn best{};
    double best_seconds = 0;
    bool known = false;
    int left_out = 0;
};

// a turn that is its time alone
struct Timed {};
using Best_Time = Best_Turn<Timed>;
