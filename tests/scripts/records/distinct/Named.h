// One name in several scopes, declared without a body, in comments and in a function: all legal.
#pragma once

struct DAY_RECORD;
// struct DAY_RECORD { int x; };
/* class DAY_RECORD { int y; }; */
const char* const TEXT = "struct DAY_RECORD { int z; };";

namespace one {
struct DAY_RECORD
{
    int count = 0;
};
} // namespace one

class Outer
{
    struct DAY_RECORD
    {
        int a = 0;
    };
};

template <typename T> struct Holder {};
template <> struct Holder<int> {};
