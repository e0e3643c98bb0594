// The same names again, each in a scope of its own.
#pragma once

#define DECLARE_RECORD(name) struct name { int v; }

namespace two {
struct DAY_RECORD
{
    unsigned char days[31] = {};
};
}

class Other
{
    struct DAY_RECORD {};
};

inline int count()
{
    struct DAY_RECORD { int n; } local{};
    return local.n;
}

struct DAY_RECORD* pointer();
template <> struct Holder<long> {};
