/*
 * Builds and names the readings of a tick: the judgement from a controller's lamps, ready-made
 * fresh and silent readings, and the texts of judgements and reading states.
 */
#include "tick/live_tick.h"

namespace tavimo::sinks {

Judgement judgementOf(bool hi, bool go, bool lo, bool alarm)
{
    // Alarm wins over every lamp, then HI, then LO, then GO: with the HI and GO lamps both lit the
    // result is Hi.
    if (alarm) return Judgement::Alarm;
    if (hi) return Judgement::Hi;
    if (lo) return Judgement::Lo;
    if (go) return Judgement::Go;
    return Judgement::None;
}

LiveReading freshReading(double value, Judgement judgement, bool volt)
{
    LiveReading r;
    r.state = ReadingState::Fresh;
    r.value = value;
    r.judgement = judgement;
    r.volt = volt;
    // The lamps follow from the judgement, so an Alarm or None reading has all three lamps off.
    r.hi = judgement == Judgement::Hi;
    r.go = judgement == Judgement::Go;
    r.lo = judgement == Judgement::Lo;
    r.ageMs = 0;
    return r;
}

LiveReading silentReading(bool volt)
{
    LiveReading r;
    r.state = ReadingState::Silent;
    r.volt = volt;
    return r;
}

const char* judgementText(Judgement j)
{
    switch (j) {
    case Judgement::Hi: return "HI";
    case Judgement::Go: return "GO";
    case Judgement::Lo: return "LO";
    case Judgement::Alarm: return "ALARM";
    case Judgement::None: break;
    }
    return "-";
}

const char* streamJudgement(const LiveReading& r)
{
    if (r.fresh()) return judgementText(r.judgement);
    // A held reading gets an empty cell; silent, lost and off readings get "-".
    return r.state == ReadingState::Held ? "" : "-";
}

const char* readingStateText(ReadingState s)
{
    switch (s) {
    case ReadingState::Fresh: return "fresh";
    case ReadingState::Held: return "held";
    case ReadingState::Silent: return "silent";
    case ReadingState::Lost: return "lost";
    case ReadingState::Off: break;
    }
    return "off";
}

} // namespace tavimo::sinks
