#pragma once
// Times on the DSP clock (samples at the output rate, 64 bits). A clock plus
// a span saturates at the farthest clock: a delay beyond the clock's range
// stays pending for good instead of wrapping round to now.

// clock + ticks, at most the farthest clock.
inline unsigned long long ClockPlus(unsigned long long clock, unsigned long long ticks)
{
    return ticks > ~0ull - clock ? ~0ull : clock + ticks;
}

// clock + seconds x rate; a span that is NaN or not above 0 adds nothing.
inline unsigned long long ClockAfter(unsigned long long clock, double seconds, int rate)
{
    const double ticks = seconds * double(rate);
    if (!(ticks > 0))
        return clock;
    // 2^64: the first double the conversion below could not take.
    if (ticks >= 18446744073709551616.0)
        return ~0ull;
    return ClockPlus(clock, (unsigned long long)ticks);
}
