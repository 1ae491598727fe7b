/*
 * Turns a character count into line time from baud and bits per character, and tunes the calling
 * thread's timer slack and scheduling.
 */
#include "sim/pacing.h"

#include <cmath>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>

namespace tavimo::sim {

LinePacer::LinePacer(bool pace, int baud, int bitsPerCharacter)
    : pace_(pace && baud > 0 && bitsPerCharacter > 0),
      nsPerCharacter_(baud > 0 ? 1e9 * bitsPerCharacter / baud : 0)
{
}

Clock::duration LinePacer::characters(std::size_t n) const
{
    if (!pace_) return Clock::duration::zero();
    // The total is rounded once, so 12 characters at 19200 baud and 11 bits take 6875000 ns
    // without adding twelve rounding errors.
    auto ns = std::chrono::nanoseconds(std::llround(nsPerCharacter_ * static_cast<double>(n)));
    return std::chrono::duration_cast<Clock::duration>(ns);
}

void LinePacer::setRate(int baud, int bitsPerCharacter)
{
    if (baud > 0 && bitsPerCharacter > 0) nsPerCharacter_ = 1e9 * bitsPerCharacter / baud;
}

void lowerTimerSlack()
{
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

} // namespace tavimo::sim

namespace tavimo::sim {

void raiseLinePriority()
{
    sched_param p{};
    p.sched_priority = sched_get_priority_min(SCHED_FIFO);
    (void)pthread_setschedparam(pthread_self(), SCHED_FIFO, &p);
}

} // namespace tavimo::sim
